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

    // Replaces the parameter state by a stored parameter part, then makes the tree hold what
    // the parameters took, so that the next save records exactly what was applied. The
    // framework keeps the tree it is given, and writes a parameter's value back into it only
    // when the parameter moved: a stored value out of range, or a parameter stored twice,
    // would otherwise be saved again as stored rather than as applied.
    static void restoreParameters (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& stored);

    // The parameter tree restoreParameters hands to the framework: one "PARAM" per parameter,
    // in the order of the current tree. A stored value counts once (the first), is limited to
    // the parameter's range, and gives the default when it is not a finite number; a
    // parameter the stored part lacks keeps its current value.
    static juce::ValueTree prepareParameterState (const juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& stored);

private:
    PluginState() = delete;
};
