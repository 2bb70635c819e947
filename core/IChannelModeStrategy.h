#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

// What a channel mode does to the output. Strategies hold no state: the enables, their
// ramps and the envelopes belong to the caller, so a mode change loses nothing.
class IChannelModeStrategy
{
public:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    virtual ~IChannelModeStrategy() = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;
    virtual void process (juce::dsp::ProcessContextReplacing<float>& context,
                          std::atomic<bool>& primaryEnabled,
                          std::atomic<bool>& secondaryEnabled,
                          Ramp& primaryGain,
                          Ramp& secondaryGain,
                          float fastCoefficient,
                          float slowCoefficient,
                          float& fastEnvelope,
                          float& slowEnvelope) = 0;
    virtual void reset() = 0;
};
