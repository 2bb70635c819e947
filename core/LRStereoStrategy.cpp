/*
 * In left/right mode each channel passes unchanged unless its enable is off. Channel 0 is silenced
 * when the primary enable is off, channel 1 when the secondary enable is off. The ramps,
 * coefficients and envelopes are ignored, so a channel is cut at once, and a block with fewer than
 * two channels or no samples passes untouched.
 */
#include "core/LRStereoStrategy.h"

void LRStereoStrategy::process (juce::dsp::ProcessContextReplacing<float>& context,
                                std::atomic<bool>& primaryEnabled,
                                std::atomic<bool>& secondaryEnabled,
                                Ramp&, Ramp&, float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    if (block.getNumChannels() < 2 || numSamples == 0)
        return;

    if (! primaryEnabled.load (std::memory_order_relaxed))
        juce::FloatVectorOperations::clear (block.getChannelPointer (0), (int) numSamples);
    if (! secondaryEnabled.load (std::memory_order_relaxed))
        juce::FloatVectorOperations::clear (block.getChannelPointer (1), (int) numSamples);
}
