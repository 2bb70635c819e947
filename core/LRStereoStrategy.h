/*
 * Declares the left/right channel mode, a strategy with nothing to prepare or reset. Its process
 * reads only the two enable flags and leaves the caller's ramps, coefficients and envelopes as
 * they were.
 */
#pragma once

#include "core/IChannelModeStrategy.h"

// Primary enable: the left channel; secondary enable: the right channel.
class LRStereoStrategy final : public IChannelModeStrategy
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (juce::dsp::ProcessContextReplacing<float>& context,
                  std::atomic<bool>& primaryEnabled,
                  std::atomic<bool>& secondaryEnabled,
                  Ramp& primaryGain,
                  Ramp& secondaryGain,
                  float fastCoefficient,
                  float slowCoefficient,
                  float& fastEnvelope,
                  float& slowEnvelope) override;
    void reset() override {}
};
