/*
 * Holds each parameter's display name, unit suffix and default, plus the string IDs under which
 * the parameters are stored and looked up, for createParameterLayout to combine.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ParameterDefaults
{
    namespace Gain
    {
        inline const juce::String name { "Gain" };
        inline const juce::String suffix { " dB" };
        inline constexpr float defaultValue = 0.0f;
    }
    namespace DryWet
    {
        inline const juce::String name { "Dry/Wet" };
        inline const juce::String suffix { "%" };
        /* Fully wet by default; ParameterListener divides the 0 to 100 value by 100 before passing
           it to the DSP. */
        inline constexpr float defaultValue = 100.0f;
    }
    namespace Bypass
    {
        inline const juce::String name { "Bypass" };
    }
    namespace OutputMid
    {
        /* OutputMid and OutputSide supply the names of the primary and secondary output enables. */
        inline const juce::String name { "mid" };
    }
    namespace OutputSide
    {
        inline const juce::String name { "Side" };
    }
    namespace TransientLength
    {
        inline const juce::String name { "Transient Length" };
        inline const juce::String suffix { " ms" };
        inline constexpr float defaultValue = 1.0f;
    }
    namespace TestSignal
    {
        inline const juce::String enableName { "Test Signal" };
        inline const juce::String typeName { "Test Type" };
        /* A choice parameter holds an index into this list, so inserting or reordering entries
           changes what saved values and the default, index 0, select. */
        inline const juce::StringArray typeChoices { "Sine", "Sweep", "White Noise", "Pink Noise", "Silence" };
        inline const juce::String freqName { "Test Freq" };
        inline const juce::String freqSuffix { " Hz" };
        inline const juce::String levelName { "Test Level" };
        inline const juce::String levelSuffix { " dBFS" };
        inline constexpr float levelDefault = -18.0f;
        inline const juce::String stereoName { "Stereo" };
        inline const juce::StringArray stereoModeChoices { "Mono", "Anti-Phase", "L Only", "R Only", "Decorrelated", "Quadrature" };
        inline const juce::String sweepName { "Sweep Rate" };
        inline const juce::String sweepSuffix { " s/dec" };
        inline constexpr float sweepDefault = 10.0f;
        inline const juce::String dcName { "DC Offset" };
        inline const juce::String dcSuffix { " %" };
        /* Zero offset sits at the centre of the symmetric -10 to 10 range. */
        inline constexpr float dcDefault = 0.0f;
    }
}

namespace ParameterIDs
{
    /* ParameterListener matches incoming IDs against its own identical literals, and PluginState
       finds stored values by ID. Renaming one here must be mirrored in both, or the parameter
       stops driving the DSP and keeps its current value instead of the saved one. */
    inline constexpr const char* gain = "gain";
    inline constexpr const char* dryWet = "dryWet";
    inline constexpr const char* bypass = "bypass";
    inline constexpr const char* outputPrimaryEnable = "outputPrimaryEnable";
    inline constexpr const char* outputSecondaryEnable = "outputSecondaryEnable";
    inline constexpr const char* transientLength = "transientLength";
    inline constexpr const char* testSignalEnable = "testSignalEnable";
    inline constexpr const char* testSignalType = "testSignalType";
    inline constexpr const char* testSignalFreq = "testSignalFreq";
    inline constexpr const char* testSignalLevelDb = "testSignalLevelDb";
    inline constexpr const char* testSignalStereoMode = "testSignalStereoMode";
    inline constexpr const char* testSignalSweepRate = "testSignalSweepRate";
    inline constexpr const char* testSignalDcOffset = "testSignalDcOffset";
}

namespace ParameterLayout
{
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}
