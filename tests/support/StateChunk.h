#pragma once

#include "core/VelmoAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace velmo::test
{
// Builds a state chunk around the given XML text. lengthField defaults to the text's size.
inline juce::MemoryBlock makeChunk (const juce::String& xml, std::optional<int> lengthField = {},
                                    juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (magic));
    const auto text = xml.toRawUTF8();
    const auto size = static_cast<int> (xml.getNumBytesAsUTF8());
    out.writeInt (lengthField.value_or (size));
    out.write (text, static_cast<size_t> (size));
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The XML text of a chunk written by getStateInformation.
inline juce::String chunkText (const juce::MemoryBlock& chunk)
{
    return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, static_cast<int> (chunk.getSize()) - 9);
}

// Everything a restore may change: every parameter's value and the display state.
struct ProcessorStateSnapshot
{
    explicit ProcessorStateSnapshot (VelmoAudioProcessor& p)
    {
        for (auto* parameter : static_cast<juce::AudioProcessor&> (p).getParameters())
            values.push_back (parameter->getValue());
        display = p.getDisplayState().toXmlString();
        generation = p.getStateGeneration();
    }

    bool operator== (const ProcessorStateSnapshot& other) const
    {
        return values == other.values && display == other.display && generation == other.generation;
    }

    std::vector<float> values;
    juce::String display;
    int generation = 0;
};

class ChangeCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    // Delivers pending change messages, then returns how many arrived in total.
    int deliver()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return count;
    }

    int count = 0;
};
}
