/*
 * Runs a fourth-order band-pass or notch in place on the audio thread by passing each block
 * through two second-order sections that share one set of coefficients. setSettings stores the
 * settings in atomics, and process reads them on each block. process clamps the frequency and Q
 * and recomputes the coefficients in place only when a clamped value or the mode has moved.
 * prepare records the sample rate and clears the sections. reset also sets the cached frequency
 * and Q to -1, so the next enabled block always recomputes. Output that is not finite clears the
 * sections for the next block.
 */
#include "core/BandpassFilter.h"

#include <cmath>

namespace
{
// With b0 = a0 = 1 and every other term 0, a section passes audio through unchanged. It also gives
// updateCoefficients a coefficient object to write into before the first enabled block.
juce::dsp::IIR::Coefficients<float>::Ptr makePassThrough()
{
    return new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}
}

BandpassFilter::BandpassFilter()
    : stage1 (makePassThrough()), stage2 (makePassThrough())
{
}

void BandpassFilter::setSettings (bool shouldBeEnabled, float newFrequencyHz, float newQ, bool shouldNotch) noexcept
{
    frequencyHz.store (newFrequencyHz, std::memory_order_relaxed);
    q.store (newQ, std::memory_order_relaxed);
    notch.store (shouldNotch, std::memory_order_relaxed);
    enabled.store (shouldBeEnabled, std::memory_order_release);
}

void BandpassFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    stage1.prepare (spec);
    stage2.prepare (spec);
    reset();
}

void BandpassFilter::reset() noexcept
{
    stage1.reset();
    stage2.reset();
    // The -1 values can never match a clamped frequency (at least 10) or Q (at least 0.1), so the
    // next enabled block always recomputes.
    lastFrequencyHz = -1.0f;
    lastQ = -1.0f;
}

void BandpassFilter::process (juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! enabled.load (std::memory_order_acquire))
    {
        // Off: the next switch-on starts from a cleared state.
        if (lastFrequencyHz > 0.0f)
            reset();
        return;
    }

    float f = frequencyHz.load (std::memory_order_relaxed);
    // At 48 kHz, a request of 30000 Hz becomes 23520 Hz, and 5 Hz becomes 10 Hz. Both limits keep
    // pi * f / sampleRate between 0 and 0.49 pi, so tan stays finite and positive.
    f = f < 10.0f ? 10.0f : juce::jmin (f, 0.49f * static_cast<float> (sampleRate));
    const float qValue = juce::jlimit (0.1f, 30.0f, q.load (std::memory_order_relaxed));
    const bool isNotch = notch.load (std::memory_order_relaxed);

    // The 0.01 tolerance keeps tiny float changes from rewriting the coefficients on every block.
    if (std::abs (f - lastFrequencyHz) > 0.01f || std::abs (qValue - lastQ) > 0.01f || isNotch != lastNotch)
        updateCoefficients (f, qValue, isNotch);

    stage1.process (context);
    stage2.process (context);

    // A NaN or infinity from upstream would stay in the states for as long as the filter is
    // on; a poisoned state shows in the block's last output, so start the next block afresh.
    const auto& out = context.getOutputBlock();
    if (const auto last = out.getNumSamples(); last > 0)
        for (size_t ch = 0; ch < out.getNumChannels(); ++ch)
            if (! std::isfinite (out.getSample ((int) ch, (int) last - 1)))
            {
                reset();
                break;
            }
}

// Coefficients are written in place: swapping in a new coefficient object would allocate.
void BandpassFilter::updateCoefficients (float f, float qValue, bool isNotch) noexcept
{
    // k is the cotangent of pi * f / sampleRate. For f = sampleRate / 4 and Q = 1: k = 1, c1 =
    // 1/3, a1 = 0, a2 = 1/3. The band-pass then gets b0 = 1/3, b2 = -1/3, and the notch gets b0 =
    // b2 = 2/3.
    const float k = 1.0f / std::tan (juce::MathConstants<float>::pi * f / static_cast<float> (sampleRate));
    const float kk = k * k;
    const float c1 = 1.0f / (1.0f + k / qValue + kk);
    const float a1 = 2.0f * c1 * (1.0f - kk);
    const float a2 = c1 * (1.0f - k / qValue + kk);
    float b0, b1, b2;
    if (isNotch)
    {
        b0 = c1 * (1.0f + kk);
        b1 = a1;
        b2 = b0;
    }
    else
    {
        b0 = c1 * k / qValue;
        b1 = 0.0f;
        b2 = -b0;
    }

    // The raw layout is b0, b1, b2, a1, a2, with a0 already 1. Both stages get identical values,
    // so the cascade squares one section's response.
    for (auto* section : { &stage1, &stage2 })
    {
        auto* c = section->state->getRawCoefficients();
        c[0] = b0;
        c[1] = b1;
        c[2] = b2;
        c[3] = a1;
        c[4] = a2;
    }

    lastFrequencyHz = f;
    lastQ = qValue;
    lastNotch = isNotch;
}
