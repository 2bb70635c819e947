/*
 * Rewrites a stereo block in place from the two enables: primary alone puts mid on both channels,
 * secondary alone puts side on left and its negation on right, neither silences the block, and
 * both leave it as it came.
 */
#include "core/MidSideStrategy.h"

void MidSideStrategy::process (juce::dsp::ProcessContextReplacing<float>& context,
                               std::atomic<bool>& primaryEnabled,
                               std::atomic<bool>& secondaryEnabled,
                               Ramp&, Ramp&, float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    // A mono or empty block is returned untouched, whatever the enables say.
    if (block.getNumChannels() < 2 || numSamples == 0)
        return;

    const bool primary = primaryEnabled.load (std::memory_order_relaxed);
    const bool secondary = secondaryEnabled.load (std::memory_order_relaxed);
    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    // Both on: decoding and re-encoding would only add rounding, so the block stays
    // bit-identical to the input.
    if (primary && secondary)
        return;

    if (primary)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float mid = (left[i] + right[i]) * 0.5f;
            left[i] = mid;
            right[i] = mid;
        }
    }
    else if (secondary)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            // With L = 0.6 and R = 0.2, left gets 0.2 and right -0.2; the mid pass gives 0.4 on
            // both, so adding the two outputs restores 0.6 and 0.2.
            const float side = (left[i] - right[i]) * 0.5f;
            left[i] = side;
            right[i] = -side;
        }
    }
    else
    {
        juce::FloatVectorOperations::clear (left, (int) numSamples);
        juce::FloatVectorOperations::clear (right, (int) numSamples);
    }
}
