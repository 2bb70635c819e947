/*
 * Drives the test signal through VelmoAudioProcessor::processBlock with the main signal path
 * bypassed, then checks the block it leaves behind. When the signal is off the input passes
 * through; when on, the main channels are replaced and every parameter reaches the generator.
 * prepareToPlay and reset restart the phase, sidechain channels stay untouched, and repeated
 * callbacks make no heap calls.
 */
#include "core/VelmoAudioProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParameterTestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using velmo::test::setPlainValue;

constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr float minus18Db = 0.12589254f;

// A prepared processor with the signal path bypassed, so that the block the callback
// leaves behind is exactly what replaced the input.
struct Callback
{
    Callback()
    {
        setPlainValue (p.getParameters(), "bypass", 1.0f);
        p.prepareToPlay (48000.0, 512);
    }

    void set (const char* id, float plain) { setPlainValue (p.getParameters(), id, plain); }

    // Fills both channels with fill, so samples still equal to fill show the block went through
    // unchanged.
    juce::AudioBuffer<float> run (int numSamples = 512, float fill = 0.5f)
    {
        juce::AudioBuffer<float> block (2, numSamples);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), fill, numSamples);
        p.processBlock (block, midi);
        return block;
    }

    VelmoAudioProcessor p;
    juce::MidiBuffer midi;
};

// Expected sample for a sine starting at phase zero: the generator advances the phase before it
// writes, so index 0 already sits one step in, at sin(2π·freq/48000).
float sineAt (int sampleIndex, double freq = 1000.0, float amp = minus18Db)
{
    return amp * static_cast<float> (std::sin ((sampleIndex + 1) * twoPi * freq / 48000.0));
}

TEST (TestSignalCallback, EnableReplacesTheInputAndOffPassesIt)
{
    Callback cb;
    const auto passed = cb.run (64, 0.5f);
    EXPECT_EQ (passed.getSample (0, 0), 0.5f);
    EXPECT_EQ (passed.getSample (1, 63), 0.5f);
    EXPECT_FALSE (cb.p.getTestSignal().isActive());

    cb.set ("testSignalEnable", 1.0f);
    const auto first = cb.run (64);
    EXPECT_TRUE (cb.p.getTestSignal().isActive());
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_NEAR (first.getSample (0, i), sineAt (i), 1.0e-6f) << i;
        ASSERT_EQ (first.getSample (1, i), first.getSample (0, i)) << i;
    }

    // Off keeps the phase; on again continues the same sine.
    cb.set ("testSignalEnable", 0.0f);
    // While off, the block passes unchanged and the phase does not move, so after 64 samples on
    // and 64 off the next sample is sineAt(64).
    EXPECT_EQ (cb.run (64, 0.25f).getSample (0, 10), 0.25f);
    cb.set ("testSignalEnable", 1.0f);
    EXPECT_NEAR (cb.run (1).getSample (0, 0), sineAt (64), 1.0e-6f);
}

TEST (TestSignalCallback, PrepareAndResetRestartThePhase)
{
    Callback cb;
    cb.set ("testSignalEnable", 1.0f);
    cb.run (100);
    cb.p.reset();
    EXPECT_NEAR (cb.run (1).getSample (0, 0), sineAt (0), 1.0e-6f);

    cb.run (100);
    cb.p.prepareToPlay (96000.0, 256);
    // At 96 kHz a 1 kHz sine advances 2π·1000/96000 per sample, the same step as 500 Hz at 48 kHz,
    // hence sineAt(0, 500.0).
    EXPECT_NEAR (cb.run (1).getSample (0, 0), sineAt (0, 500.0), 1.0e-6f) << "1 kHz at 96 kHz";
}

TEST (TestSignalCallback, EveryParameterReachesTheGenerator)
{
    struct Case { const char* id; float plain; float left0, right0; };
    // At sweep rate 1 the sweep covers its three decades in 3 s, a step of 19980 / (3 · 48000) =
    // 0.13875 Hz per sample, so the first sample is taken at 20.13875 Hz.
    const auto sweepFirst = minus18Db * static_cast<float> (std::sin (twoPi * (20.0 + 0.13875) / 48000.0));
    // Each case changes one parameter from its default; -6 dB gives 10^(-6/20) ≈ 0.5012, and a 10
    // % DC offset adds 0.1 to both channels.
    const Case cases[] = {
        { "testSignalFreq", 2000.0f, sineAt (0, 2000.0), sineAt (0, 2000.0) },
        { "testSignalLevelDb", -6.0f, sineAt (0, 1000.0, 0.5011872f), sineAt (0, 1000.0, 0.5011872f) },
        { "testSignalStereoMode", 2.0f, sineAt (0), 0.0f },              // "L Only"
        { "testSignalType", 4.0f, 0.0f, 0.0f },                          // "Silence"
        { "testSignalDcOffset", 10.0f, sineAt (0) + 0.1f, sineAt (0) + 0.1f },
    };
    for (const auto& c : cases)
    {
        Callback cb;
        cb.set ("testSignalEnable", 1.0f);
        cb.set (c.id, c.plain);
        const auto block = cb.run (8);
        EXPECT_NEAR (block.getSample (0, 0), c.left0, 1.0e-6f) << c.id;
        EXPECT_NEAR (block.getSample (1, 0), c.right0, 1.0e-6f) << c.id;
    }

    Callback sweep;
    sweep.set ("testSignalEnable", 1.0f);
    sweep.set ("testSignalType", 1.0f);
    sweep.set ("testSignalSweepRate", 1.0f);
    EXPECT_NEAR (sweep.run (8).getSample (0, 0), sweepFirst, 1.0e-6f);
}

TEST (TestSignalCallback, SidechainChannelsAreLeftAlone)
{
    Callback cb;
    auto layout = cb.p.getBusesLayout();
    // Making input bus 1 stereo gives four input channels; all four are filled with 0.75, and only
    // the first two may change.
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (cb.p.setBusesLayout (layout));
    cb.p.prepareToPlay (48000.0, 512);
    cb.set ("testSignalEnable", 1.0f);

    juce::AudioBuffer<float> block (4, 32);
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.75f, 32);
    cb.p.processBlock (block, cb.midi);
    EXPECT_NEAR (block.getSample (1, 0), sineAt (0), 1.0e-6f);
    EXPECT_EQ (block.getSample (2, 5), 0.75f);
    EXPECT_EQ (block.getSample (3, 31), 0.75f);
}

TEST (TestSignalCallback, AllocationCounterSeesHeapCalls)
{
    // Sanity check of the counter itself: building a buffer must register at least one heap call,
    // and growing it at least two more.
    velmo::test::ScopedAllocationCounter counter;
    juce::AudioBuffer<float> scratch (2, 64);
    EXPECT_GE (counter.getCount(), 1u);
    scratch.setSize (2, 8192);
    EXPECT_GE (counter.getCount(), 3u) << "a new block and the old one freed";
}

TEST (TestSignalCallback, CallbackDoesNotTouchTheHeap)
{
    struct Case { int type; int stereo; };
    const Case cases[] = { { 0, 0 }, { 1, 4 }, { 2, 4 }, { 3, 5 }, { 4, 1 } };
    for (const auto& c : cases)
    {
        Callback cb;
        cb.set ("testSignalEnable", 1.0f);
        cb.set ("testSignalType", static_cast<float> (c.type));
        cb.set ("testSignalStereoMode", static_cast<float> (c.stereo));
        juce::AudioBuffer<float> block (2, 512);
        // This first call runs outside the counter, so only the 16 later calls and the reset are
        // required to make no heap calls.
        cb.p.processBlock (block, cb.midi);

        velmo::test::ScopedAllocationCounter counter;
        for (int i = 0; i < 16; ++i)
            cb.p.processBlock (block, cb.midi);
        cb.p.reset();
        EXPECT_EQ (counter.getCount(), 0u) << c.type << "/" << c.stereo;
    }
}
}
