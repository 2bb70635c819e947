/*
 * Tests BandpassFilter, which is prepared with a process spec and configured either through
 * setSettings (enabled, frequency, Q, notch) or by storing into its atomics, then filters blocks
 * in place. The response test compares the settled RMS gain of sines with the analytic response of
 * two cascaded sections. The other tests compare output bit for bit against a second filter to
 * show the parameter limits, the bypass, cleared state on re-enabling, a minimum frequency change
 * before new coefficients take effect, and recovery after a non-finite sample.
 */
#include "core/BandpassFilter.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>

namespace
{
void prepareFilter (BandpassFilter& filter, double sampleRate, juce::uint32 channels = 2)
{
    // Spec fields: sample rate, maximum block size of 4800, and channel count.
    filter.prepare ({ sampleRate, 4800, channels });
}

void run (BandpassFilter& filter, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    filter.process (context);
}

// Gain in dB of a steady sine after the filter has settled.
double measureGainDb (BandpassFilter& filter, double frequency, double sampleRate)
{
    // 0.1 s blocks hold whole periods of every frequency tested.
    juce::AudioBuffer<float> buffer (2, 4800);
    double gain = 0.0;
    // Twenty blocks let the filter settle, and only the last block's ratio is kept. The sample
    // offset keeps the sine continuous across blocks, and the input level comes from channel 0
    // before filtering while the output level comes from channel 1 afterwards.
    for (int blockIndex = 0; blockIndex < 20; ++blockIndex)
    {
        velmo::test::fillSine (buffer, frequency, sampleRate, blockIndex * 4800);
        const double in = velmo::test::rms (buffer, 0);
        run (filter, buffer);
        gain = velmo::test::rms (buffer, 1) / in;
    }
    return 20.0 * std::log10 (gain);
}

// The analog prototypes s/Q / (s^2 + s/Q + 1) and (s^2 + 1) / (...), two sections, with the
// frequency warping of the bilinear transform.
double expectedGainDb (bool notch, double centre, double q, double frequency, double sampleRate)
{
    // Bilinear prewarping puts the centre at omega = 1. There the band-pass section is (j/q) /
    // (j/q) = 1, or 0 dB, and the notch numerator is 0.
    const double omega = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate)
                       / std::tan (juce::MathConstants<double>::pi * centre / sampleRate);
    const std::complex<double> s (0.0, omega);
    const auto denominator = s * s + s / q + 1.0;
    const auto section = notch ? (s * s + 1.0) / denominator : (s / q) / denominator;
    // The factor 2 is for two identical sections, whose dB gains add.
    return 2.0 * 20.0 * std::log10 (std::abs (section));
}

TEST (BandpassFilter, PassAndNotchResponse)
{
    struct Case { bool notch; float centre, q; double frequency; };
    const Case cases[] = {
        { false, 1000.0f, 1.0f, 1000.0 }, { false, 1000.0f, 1.0f, 500.0 }, { false, 1000.0f, 1.0f, 2000.0 },
        { false, 1000.0f, 4.0f, 1200.0 }, { false, 8000.0f, 0.7f, 100.0 }, { false, 8000.0f, 0.7f, 18000.0 },
        { true, 1000.0f, 1.0f, 500.0 }, { true, 1000.0f, 1.0f, 2000.0 }, { true, 2000.0f, 2.0f, 100.0 },
        { true, 2000.0f, 2.0f, 1800.0 },
    };
    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        BandpassFilter filter;
        prepareFilter (filter, rate);
        filter.setSettings (true, c.centre, c.q, c.notch);
        const double expected = expectedGainDb (c.notch, c.centre, c.q, c.frequency, rate);
        EXPECT_NEAR (measureGainDb (filter, c.frequency, rate), expected, 0.05)
            << (c.notch ? "notch " : "band-pass ") << c.centre << " Hz, Q " << c.q << " at " << c.frequency << " Hz";
    }

    BandpassFilter notch;
    prepareFilter (notch, rate);
    notch.setSettings (true, 1000.0f, 1.0f, true);
    // At its centre the analytic notch is −infinity dB, so only a floor of −60 is checked.
    EXPECT_LT (measureGainDb (notch, 1000.0, rate), -60.0) << "the notch removes its centre";
}

TEST (BandpassFilter, SettingsOutsideTheirRangesAreLimited)
{
    // Each out-of-range setting must give output bit-identical to its limit: frequency between 10
    // Hz and 0.49 × rate (0.49 × 44100 = 21609), and Q between 0.1 and 30.
    struct Case { const char* what; double rate; float frequency, q, sameAsFrequency, sameAsQ; };
    const Case cases[] = {
        { "30 kHz at 44.1 kHz runs at 0.49 x rate", 44100.0, 30000.0f, 1.0f, 21609.0f, 1.0f },
        { "below 10 Hz", 48000.0, 3.0f, 1.0f, 10.0f, 1.0f },
        { "negative frequency", 48000.0, -50.0f, 1.0f, 10.0f, 1.0f },
        { "Q above 30", 48000.0, 1000.0f, 80.0f, 1000.0f, 30.0f },
        { "Q below 0.1", 48000.0, 1000.0f, 0.001f, 1000.0f, 0.1f },
    };
    juce::AudioBuffer<float> input (2, 2048);
    velmo::test::fillNoise (input, 21);

    for (const auto& c : cases)
    {
        BandpassFilter given, limit;
        prepareFilter (given, c.rate);
        prepareFilter (limit, c.rate);
        given.setSettings (true, c.frequency, c.q, false);
        limit.setSettings (true, c.sameAsFrequency, c.sameAsQ, false);

        juce::AudioBuffer<float> a, b;
        a.makeCopyOf (input);
        b.makeCopyOf (input);
        run (given, a);
        run (limit, b);
        EXPECT_TRUE (velmo::test::bitExact (a, b)) << c.what;
        // This confirms the filter actually changed the noise, so the equality above is not two
        // untouched copies.
        EXPECT_FALSE (velmo::test::bitExact (a, input)) << c.what;
    }
}

TEST (BandpassFilter, DisabledPassesTheBlockUnchanged)
{
    BandpassFilter filter;
    prepareFilter (filter, 48000.0);
    filter.setSettings (false, 1000.0f, 1.0f, false);
    juce::AudioBuffer<float> input (2, 512), buffer;
    velmo::test::fillNoise (input, 2);
    buffer.makeCopyOf (input);
    run (filter, buffer);
    EXPECT_TRUE (velmo::test::bitExact (buffer, input));
}

// The first block builds up filter state, the second is bypassed, and the third must match a fresh
// filter, so re-enabling clears the old state.
TEST (BandpassFilter, SwitchingOffAndOnStartsFromAClearedState)
{
    juce::AudioBuffer<float> first (2, 1024), second (2, 1024), third (2, 1024);
    velmo::test::fillNoise (first, 1);
    velmo::test::fillNoise (second, 2);
    velmo::test::fillNoise (third, 3);

    BandpassFilter toggled, fresh;
    prepareFilter (toggled, 48000.0);
    prepareFilter (fresh, 48000.0);
    toggled.setSettings (true, 500.0f, 2.0f, false);
    run (toggled, first);
    toggled.enabled.store (false);
    run (toggled, second);
    toggled.enabled.store (true);

    juce::AudioBuffer<float> expected;
    expected.makeCopyOf (third);
    fresh.setSettings (true, 500.0f, 2.0f, false);
    run (fresh, expected);
    run (toggled, third);
    EXPECT_TRUE (velmo::test::bitExact (third, expected));
}

// Both filters warm up on the same noise to get identical state. A move of 0.005 Hz keeps the
// output bit-identical, while 0.5 Hz changes it.
TEST (BandpassFilter, TinyFrequencyMovesKeepTheCoefficients)
{
    juce::AudioBuffer<float> warmUp (2, 1024), input (2, 1024);
    velmo::test::fillNoise (warmUp, 4);
    velmo::test::fillNoise (input, 5);

    struct Case { float newFrequency; bool sameOutput; };
    for (const auto& c : { Case { 1000.005f, true }, Case { 1000.0f, true }, Case { 1000.5f, false } })
    {
        BandpassFilter moved, still;
        for (auto* f : { &moved, &still })
        {
            prepareFilter (*f, 48000.0);
            f->setSettings (true, 1000.0f, 1.0f, false);
            juce::AudioBuffer<float> copy;
            copy.makeCopyOf (warmUp);
            run (*f, copy);
        }
        // Stored straight into the atomic, so the change is picked up by the next process call.
        moved.frequencyHz.store (c.newFrequency);

        juce::AudioBuffer<float> a, b;
        a.makeCopyOf (input);
        b.makeCopyOf (input);
        run (moved, a);
        run (still, b);
        EXPECT_EQ (velmo::test::bitExact (a, b), c.sameOutput) << c.newFrequency;
    }
}
// One bad sample from upstream must not silence the output for as long as the filter stays on:
// the block after it starts from cleared states, like a filter switched on afresh.
TEST (BandpassFilter, NonFiniteSampleDoesNotPoisonLaterBlocks)
{
    struct Case { const char* what; float bad; bool notch; };
    const Case cases[] = {
        { "NaN, band-pass", std::numeric_limits<float>::quiet_NaN(), false },
        { "infinity, notch", std::numeric_limits<float>::infinity(), true },
    };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> poisoned (2, 512), next (2, 512), expected;
        velmo::test::fillNoise (poisoned, 6);
        velmo::test::fillNoise (next, 7);
        // A single bad value at sample 100 of the right channel.
        poisoned.setSample (1, 100, c.bad);
        expected.makeCopyOf (next);

        BandpassFilter hit, fresh;
        for (auto* f : { &hit, &fresh })
        {
            prepareFilter (*f, 48000.0);
            f->setSettings (true, 700.0f, 3.0f, c.notch);
        }
        run (hit, poisoned);
        run (hit, next);
        run (fresh, expected);
        // The block after the bad one must match a fresh filter's output exactly.
        EXPECT_TRUE (velmo::test::bitExact (next, expected)) << c.what;
    }
}
}
