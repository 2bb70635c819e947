/*
 * Drives each channel-mode strategy through a harness that holds the enable flags, two gain ramps,
 * two envelope coefficients and two envelope states, and checks the samples it writes back in
 * place. The table test fixes the mix each enable pair gives for mid/side, left/right and mono
 * sum. The other tests pin bit-exact pass-through with both enables on, one-channel and
 * four-channel blocks, and the tonal/transient split: its 10 ms fades, its step response and its
 * recovery from NaN or infinite envelope state. Every case builds a fresh strategy and harness, so
 * no state carries from one case to the next.
 */
#include "core/LRStereoStrategy.h"
#include "core/MidSideStrategy.h"
#include "core/MonoSumStrategy.h"
#include "core/TonalTransientStrategy.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Ramp = IChannelModeStrategy::Ramp;
constexpr double kRate = 48000.0;
// Sets the ramp length passed to reset below, so a fade that starts at a switch reaches its target
// on the 480th sample.
constexpr int kRampSteps = 480; // 10 ms at 48 kHz

// The state VelmoDSP keeps for its strategies, prepared as it prepares it.
struct StrategyHarness
{
    // Each ramp starts settled at its enable's value, 1 when on and 0 when off, so a test that
    // leaves the flags alone sees no fade at all. transientMs only sets the fast coefficient.
    StrategyHarness (bool primaryOn, bool secondaryOn, float transientMs = 1.0f)
        : primaryEnabled (primaryOn), secondaryEnabled (secondaryOn)
    {
        primaryGain.reset (kRampSteps);
        primaryGain.setCurrentAndTargetValue (primaryOn ? 1.0f : 0.0f);
        secondaryGain.reset (kRampSteps);
        secondaryGain.setCurrentAndTargetValue (secondaryOn ? 1.0f : 0.0f);
        // One-pole coefficient for a time constant of transientMs. At 48 kHz and 1 ms the exponent
        // is -1/48, giving about 1 - 0.9794 = 0.0206.
        fastCoefficient = 1.0f - std::exp (-1.0f / ((float) kRate * transientMs * 0.001f));
    }

    // The replacing context makes the strategy write its output over the input. The envelopes are
    // passed by reference, so a test can read their updated values after the call.
    void run (IChannelModeStrategy& strategy, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        strategy.process (context, primaryEnabled, secondaryEnabled, primaryGain, secondaryGain,
                          fastCoefficient, slowCoefficient, fastEnvelope, slowEnvelope);
    }

    // The strategy reads these on each call. The fade test flips secondaryEnabled after
    // construction while its ramp still sits at 1.
    std::atomic<bool> primaryEnabled, secondaryEnabled;
    Ramp primaryGain, secondaryGain;
    // The constructor overwrites the fast value. The slow one keeps 0.0003, a time constant of
    // about 3333 samples, or roughly 69 ms at 48 kHz.
    float fastCoefficient = 0.02f;
    float slowCoefficient = 0.0003f;
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f;
};

using Factory = std::function<std::unique_ptr<IChannelModeStrategy>()>;
// Each call of the returned factory makes a new strategy, so table rows can be stored as values
// and still give every case its own instance.
template <typename T>
Factory make() { return [] { return std::make_unique<T>(); }; }

struct TableCase
{
    const char* what;
    Factory factory;
    bool primary, secondary;
    float inL, inR, outL, outR;
};

TEST (ChannelModeStrategy, EnableTables)
{
    // Mid/side rows use M = (L+R)/2 and S = (L-R)/2 and decode as L = M+S, R = M-S, with the
    // disabled part left out. Side only on L 0.5, R 0 gives S 0.25, so the output is 0.25 and
    // -0.25, and a mono input has S 0 and goes silent. Mono sum ignores the secondary flag and
    // passes or silences on the primary alone.
    const TableCase cases[] = {
        // mid/side of L 0.6, R 0.2: M 0.4, S 0.2
        { "M/S both on", make<MidSideStrategy>(), true, true, 0.6f, 0.2f, 0.6f, 0.2f },
        { "M/S mid only", make<MidSideStrategy>(), true, false, 0.6f, 0.2f, 0.4f, 0.4f },
        { "M/S side only", make<MidSideStrategy>(), false, true, 0.6f, 0.2f, 0.2f, -0.2f },
        { "M/S both off", make<MidSideStrategy>(), false, false, 0.6f, 0.2f, 0.0f, 0.0f },
        { "M/S side only, mono in", make<MidSideStrategy>(), false, true, 0.3f, 0.3f, 0.0f, 0.0f },
        { "M/S side only, left in", make<MidSideStrategy>(), false, true, 0.5f, 0.0f, 0.25f, -0.25f },
        { "L/R both on", make<LRStereoStrategy>(), true, true, 0.6f, 0.2f, 0.6f, 0.2f },
        { "L/R left off", make<LRStereoStrategy>(), false, true, 0.6f, 0.2f, 0.0f, 0.2f },
        { "L/R right off", make<LRStereoStrategy>(), true, false, 0.6f, 0.2f, 0.6f, 0.0f },
        { "L/R both off", make<LRStereoStrategy>(), false, false, 0.6f, 0.2f, 0.0f, 0.0f },
        { "mono on, secondary on", make<MonoSumStrategy>(), true, true, 0.6f, 0.2f, 0.6f, 0.2f },
        { "mono on, secondary off", make<MonoSumStrategy>(), true, false, 0.6f, 0.2f, 0.6f, 0.2f },
        { "mono off, secondary on", make<MonoSumStrategy>(), false, true, 0.6f, 0.2f, 0.0f, 0.0f },
        { "mono off, secondary off", make<MonoSumStrategy>(), false, false, 0.6f, 0.2f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto strategy = c.factory();
        StrategyHarness harness (c.primary, c.secondary);
        juce::AudioBuffer<float> buffer (2, 64);
        velmo::test::fillConstant (buffer, c.inL, c.inR);
        harness.run (*strategy, buffer);
        // The first and last samples are both checked. Since the ramps start settled, a constant
        // input must give one constant output across the block.
        for (int i : { 0, 63 })
        {
            EXPECT_NEAR (buffer.getSample (0, i), c.outL, 1.0e-6f) << c.what;
            EXPECT_NEAR (buffer.getSample (1, i), c.outR, 1.0e-6f) << c.what;
        }
    }
}

// Bit-exact: with the default settings the plug-in must null against its input.
TEST (ChannelModeStrategy, BothEnablesOnPassTheSignalUnchanged)
{
    // This and the one-channel case are the only places the tonal/transient strategy meets the
    // other three. Its mix is checked by the tests further down.
    const std::pair<const char*, Factory> strategies[] = {
        { "M/S", make<MidSideStrategy>() }, { "L/R", make<LRStereoStrategy>() },
        { "tonal/transient", make<TonalTransientStrategy>() }, { "mono", make<MonoSumStrategy>() },
    };
    juce::AudioBuffer<float> original (2, 4096);
    // Seeded noise makes a failure reproducible. The comparison is exact, not within a tolerance,
    // so any rounding in an encode and decode pair would fail it.
    velmo::test::fillNoise (original, 11);

    for (const auto& [what, factory] : strategies)
    {
        auto strategy = factory();
        StrategyHarness harness (true, true);
        juce::AudioBuffer<float> buffer;
        buffer.makeCopyOf (original);
        harness.run (*strategy, buffer);
        EXPECT_TRUE (velmo::test::bitExact (buffer, original)) << what;
    }
}

TEST (ChannelModeStrategy, OneChannelBlocks)
{
    struct Case { const char* what; Factory factory; bool passes; };
    // With both enables off, the stereo strategies leave a one-channel block as it is, while mono
    // sum still silences it.
    const Case cases[] = {
        { "M/S", make<MidSideStrategy>(), true },
        { "L/R", make<LRStereoStrategy>(), true },
        { "tonal/transient", make<TonalTransientStrategy>(), true },
        { "mono sum works on any channel count", make<MonoSumStrategy>(), false },
    };
    for (const auto& c : cases)
    {
        auto strategy = c.factory();
        StrategyHarness harness (false, false);
        juce::AudioBuffer<float> buffer (1, 32);
        // Only the 0.7 left value lands in a one-channel buffer.
        velmo::test::fillConstant (buffer, 0.7f, 0.0f);
        harness.run (*strategy, buffer);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 31), c.passes ? 0.7f : 0.0f) << c.what;
    }
}

TEST (ChannelModeStrategy, MonoSumSilencesEveryChannelOfAWideBlock)
{
    MonoSumStrategy strategy;
    StrategyHarness harness (false, true);
    juce::AudioBuffer<float> buffer (4, 16);
    // Noise rather than a constant, so a zero magnitude on each of the four channels can only come
    // from the strategy silencing it.
    velmo::test::fillNoise (buffer, 3);
    harness.run (strategy, buffer);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (buffer.getMagnitude (ch, 0, 16), 0.0f) << ch;
}

TEST (TonalTransientStrategy, BothOffIsSilentOnceTheRampsHaveEnded)
{
    TonalTransientStrategy strategy;
    // Both ramps start settled at zero, so there is no fade and every sample of both channels must
    // be exactly zero.
    StrategyHarness harness (false, false);
    juce::AudioBuffer<float> buffer (2, 1024);
    velmo::test::fillNoise (buffer, 5);
    harness.run (strategy, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 1024), 0.0f);
}

TEST (TonalTransientStrategy, SwitchingAnEnableFadesOverTenMilliseconds)
{
    // A steady level with settled envelopes is all tonal, so the secondary ramp alone scales it.
    TonalTransientStrategy strategy;
    StrategyHarness harness (true, true);
    // Equal, settled envelopes leave no transient share in a steady 0.5 input.
    harness.fastEnvelope = harness.slowEnvelope = 0.5f;
    // Flipped after construction, the secondary ramp starts at 1 and falls linearly. Sample 0 is
    // already one step down at 0.5 x 479/480, sample 239 is 0.5 x 240/480 = 0.25, and sample 479
    // reaches 0.
    harness.secondaryEnabled = false;

    juce::AudioBuffer<float> buffer (2, 1024);
    velmo::test::fillConstant (buffer, 0.5f, 0.5f);
    harness.run (strategy, buffer);

    const auto* out = buffer.getReadPointer (0);
    EXPECT_NEAR (out[0], 0.5f * (1.0f - 1.0f / kRampSteps), 1.0e-5f);
    EXPECT_NEAR (out[kRampSteps / 2 - 1], 0.25f, 1.0e-4f);
    EXPECT_GT (out[kRampSteps - 2], 0.0f);
    EXPECT_EQ (out[kRampSteps - 1], 0.0f);
    // After the ramp ends, samples 480 to 1023 of channel 0 must stay silent.
    EXPECT_EQ (buffer.getMagnitude (0, kRampSteps, 1024 - kRampSteps), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 100), out[100]) << "both channels get the same factor";
}

TEST (TonalTransientStrategy, TransientEnablePassesTheOnsetAndFadesTheSteadyPart)
{
    TonalTransientStrategy strategy;
    // Transient on, tonal off, with a 1 ms fast time constant. The envelopes start at zero, so the
    // step looks like an onset.
    StrategyHarness harness (true, false, 1.0f);
    const int length = 30000;
    juce::AudioBuffer<float> buffer (2, length);
    velmo::test::fillConstant (buffer, 0.5f, 0.5f);
    harness.run (strategy, buffer);

    // Closed forms of the two one-pole envelopes for a step input.
    const double rf = 1.0 - harness.fastCoefficient, rs = 1.0 - harness.slowCoefficient;
    // The expected output is 0.5 times the transient share (fast - slow) / fast, each envelope
    // taken after n + 1 updates. At n = 240 the fast envelope is about 0.993 and the slow one
    // about 0.070, a share near 0.93 and an output near 0.465. At n = 20000 the slow envelope is
    // about 0.9975, giving an output near 0.0012.
    for (int n : { 1, 48, 240, 1000, 5000, 20000, length - 1 })
    {
        const double fast = 1.0 - std::pow (rf, n + 1), slow = 1.0 - std::pow (rs, n + 1);
        const double fraction = (fast - slow) / fast;
        EXPECT_NEAR (buffer.getSample (0, n), 0.5 * fraction, 2.0e-4) << n;
    }
    EXPECT_GT (buffer.getSample (0, 240), 0.45f) << "the onset passes";
    EXPECT_LT (buffer.getSample (0, 20000), 0.01f) << "the steady part fades out";
}

TEST (TonalTransientStrategy, NearSilenceCountsAsTonal)
{
    TonalTransientStrategy strategy;
    StrategyHarness harness (true, false);
    juce::AudioBuffer<float> buffer (2, 256);
    // A 1e-12 input with transient on and tonal off must come out exactly zero, so a near-silent
    // level has no transient share at all.
    velmo::test::fillConstant (buffer, 1.0e-12f, 1.0e-12f);
    harness.run (strategy, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

TEST (TonalTransientStrategy, BrokenEnvelopesRestartFromZero)
{
    TonalTransientStrategy strategy;
    StrategyHarness harness (true, true);
    // NaN and infinite envelope states must be replaced by finite values, and with both enables
    // on, the last sample is again the 0.5 input.
    harness.fastEnvelope = std::numeric_limits<float>::quiet_NaN();
    harness.slowEnvelope = std::numeric_limits<float>::infinity();
    juce::AudioBuffer<float> buffer (2, 64);
    velmo::test::fillConstant (buffer, 0.5f, 0.5f);
    harness.run (strategy, buffer);
    EXPECT_TRUE (std::isfinite (harness.fastEnvelope));
    EXPECT_TRUE (std::isfinite (harness.slowEnvelope));
    EXPECT_NEAR (buffer.getSample (0, 63), 0.5f, 1.0e-6f);
}
}
