/*
 * Declares a stereo channel-mode strategy that holds no state, so prepare and reset do nothing and
 * process needs no setup before its first call.
 */
#pragma once

#include "core/IChannelModeStrategy.h"

// Primary enable: mid (L + R) / 2; secondary enable: side (L - R) / 2.
class MidSideStrategy final : public IChannelModeStrategy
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
