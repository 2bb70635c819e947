#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host state chunk: "VC2!", the length of the XML text, the XML text of a "PluginState"
// tree (version 1) holding the parameter tree and the display tree on one line, a zero byte.
class PluginState
{
public:
    inline static const juce::Identifier stateIdentifier { "PluginState" };
    inline static const juce::Identifier versionIdentifier { "version" };
    inline static const juce::Identifier displayIdentifier { "Display" };
    inline static const juce::Identifier legacyDisplayIdentifier { "DisplaySettings" };

    static constexpr int formatVersion = 1;
    static constexpr juce::uint32 magic = 0x21324356;

    // Replaces the block's contents by the chunk; leaves it untouched when no XML can be made.
    static void serialize (const juce::ValueTree& parameterState, const juce::ValueTree& display, juce::MemoryBlock& destData);

    // Checks the chunk and, only when it is acceptable, replaces the parameter state and (when
    // the chunk has one) the display tree. Returns false when it changed nothing.
    static bool deserialize (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& display, const void* data, int size);

    // A stored parameter part as the framework should take it: a value that is not a finite
    // number gives the parameter its default instead of reaching the signal path, and a
    // parameter that the stored part lacks keeps its current value in the tree as well, so
    // the next save records it.
    static juce::ValueTree prepareParameterState (const juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& stored);

private:
    PluginState() = delete;
};
