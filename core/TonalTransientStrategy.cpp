/*
 * Scales a stereo block per sample by a blend of two ramped gains, weighted by how far a fast
 * envelope of the mid magnitude sits above a slow one; the caller owns both envelopes and passes
 * them back each block so they run on continuously.
 */
#include "core/TonalTransientStrategy.h"

#include <cmath>

void TonalTransientStrategy::process (juce::dsp::ProcessContextReplacing<float>& context,
                                      std::atomic<bool>& primaryEnabled,
                                      std::atomic<bool>& secondaryEnabled,
                                      Ramp& primaryGain,
                                      Ramp& secondaryGain,
                                      float fastCoefficient,
                                      float slowCoefficient,
                                      float& fastEnvelope,
                                      float& slowEnvelope)
{
    auto& block = context.getOutputBlock();
    // Blocks with fewer than two channels pass unchanged and leave the envelopes where they were.
    if (block.getNumChannels() < 2)
        return;

    // A non-finite envelope would stay non-finite through the recursion forever, so it restarts
    // from zero.
    if (! std::isfinite (fastEnvelope))
        fastEnvelope = 0.0f;
    if (! std::isfinite (slowEnvelope))
        slowEnvelope = 0.0f;

    primaryGain.setTargetValue (primaryEnabled.load (std::memory_order_relaxed) ? 1.0f : 0.0f);
    secondaryGain.setTargetValue (secondaryEnabled.load (std::memory_order_relaxed) ? 1.0f : 0.0f);

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    float fast = fastEnvelope;
    float slow = slowEnvelope;

    for (size_t i = 0, n = block.getNumSamples(); i < n; ++i)
    {
        const float magnitude = std::abs (left[i] + right[i]) * 0.5f;
        fast += (magnitude - fast) * fastCoefficient;
        slow += (magnitude - slow) * slowCoefficient;

        // E.g. fast 0.8 and slow 0.2 give 0.75; a falling signal makes the difference negative,
        // clamped to 0; near silence counts as wholly tonal.
        const float transientFraction = fast > 1.0e-9f ? juce::jlimit (0.0f, 1.0f, (fast - slow) / fast) : 0.0f;
        const float p = primaryGain.getNextValue();
        const float s = secondaryGain.getNextValue();
        // F p + (1 - F) s, written so that equal gains give exactly that gain.
        const float amount = s + transientFraction * (p - s);
        left[i] *= amount;
        right[i] *= amount;
    }

    fastEnvelope = fast;
    slowEnvelope = slow;
}
