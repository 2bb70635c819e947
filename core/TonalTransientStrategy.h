#pragma once

#include "core/IChannelModeStrategy.h"

// Primary enable: the transient part (fast envelope above the slow one); secondary
// enable: the tonal rest. Each fades over the caller's 10 ms ramps.
class TonalTransientStrategy final : public IChannelModeStrategy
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
