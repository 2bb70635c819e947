#pragma once

#include "core/IChannelModeStrategy.h"

// The output stays stereo under the primary enable alone; the secondary has no effect.
class MonoSumStrategy final : public IChannelModeStrategy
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
