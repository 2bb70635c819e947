/*
 * Checks the processor's ILufsSource readings, which the processor answers from its DSP's loudness
 * meter. The fixture prepares at 8 kHz with 800-frame blocks and feeds an alternating ±gain
 * signal, so each block's peak is exactly the requested level. Tests cover the values of a fresh
 * instance, the forwarding of every reading, history snapshots, and reset requests that wait for
 * the next processed block, also while bypassed.
 */
#include "core/VelmoAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// A low rate keeps long runs cheap: a sub-block is 800 frames.
constexpr double kRate = 8000.0;
// At 8000 Hz each block is 100 ms, so 30 blocks are 3 s of signal and 100 blocks give 100 history
// entries.
constexpr int kBlock = 800;

// Drives the processor's audio callback with an alternating signal of the given peak level.
struct LoudnessFixture : ::testing::Test
{
    LoudnessFixture() { processor.prepareToPlay (kRate, kBlock); }

    void run (int blocks, float peakDb)
    {
        // Levels of -100 dB and below give exact zeros, matching the meters' -100 floor, instead
        // of a tiny gain.
        const auto gain = peakDb <= -100.0f ? 0.0f : juce::Decibels::decibelsToGain (peakDb);
        for (int b = 0; b < blocks; ++b)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (channel, i, (i & 1) != 0 ? gain : -gain);
            processor.processBlock (buffer, midi);
        }
    }

    void setBypass (bool on)
    {
        // Sets the normalised value through the parameter tree, as a host would, so the
        // processor's own parameter forwarding is exercised.
        processor.getParameters().getParameter ("bypass")->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    VelmoAudioProcessor processor;
    // Tests read through the interface reference, so they check what an ILufsSource client sees.
    ILufsSource& source = processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
};

TEST_F (LoudnessFixture, FreshInstanceReadsNoValues)
{
    // Before any block the loudness readings sit at the -100 floor, while headroom and PLR report
    // 0.
    EXPECT_EQ (source.getMomentaryLufs(), -100.0f);
    EXPECT_EQ (source.getIntegratedLufs(), -100.0f);
    EXPECT_EQ (source.getLoudnessRangeLu(), -100.0f);
    EXPECT_EQ (source.getHeadroomDb(), 0.0f);
    EXPECT_EQ (source.getPlrDb(), 0.0f);
    EXPECT_EQ (source.getDcOffsetDb(), -100.0f);
}

TEST_F (LoudnessFixture, HeadroomFollowsThePeak)
{
    run (10, -100.0f);
    EXPECT_EQ (source.getLoudnessPeakDb(), -100.0f);
    // Headroom is the distance from the peak to 0 dB: a -3 dB peak gives 3 dB, and at silence it
    // stays 0 rather than 100.
    EXPECT_EQ (source.getHeadroomDb(), 0.0f);

    run (10, -3.0f);
    EXPECT_NEAR (source.getLoudnessPeakDb(), -3.0f, 1e-4);
    EXPECT_NEAR (source.getHeadroomDb(), 3.0f, 1e-4);
}

TEST_F (LoudnessFixture, ReadOutsAreTheMetersValues)
{
    // Two levels 12 dB apart give a real loudness range and leave the short-term maximum from the
    // loud part above the current short-term value.
    run (40, -6.0f);
    run (40, -18.0f);
    const auto& meter = processor.getDSP().getLoudnessMeter();
    EXPECT_EQ (source.getMomentaryLufs(), meter.getMomentaryLufs());
    EXPECT_EQ (source.getShortTermLufs(), meter.getShortTermLufs());
    EXPECT_EQ (source.getIntegratedLufs(), meter.getIntegratedLufs());
    EXPECT_EQ (source.getLoudnessPeakDb(), meter.getPeakDb());
    EXPECT_EQ (source.getPlrDb(), meter.getPlrDb());
    EXPECT_EQ (source.getCrestFactorDb(), meter.getCrestDb());
    EXPECT_EQ (source.getLoudnessRangeLu(), meter.getLoudnessRangeLu());
    EXPECT_EQ (source.getMomentaryMaxLufs(), meter.getMomentaryMaxLufs());
    EXPECT_EQ (source.getShortTermMaxLufs(), meter.getShortTermMaxLufs());
    EXPECT_EQ (source.getPeakMaxDb(), meter.getPeakMaxDb());
    EXPECT_EQ (source.getAveragePlrDb(), meter.getAveragePlrDb());
    // Sanity: these are live figures, not defaults.
    EXPECT_GT (source.getLoudnessRangeLu(), 5.0f);
    EXPECT_GT (source.getShortTermMaxLufs(), source.getShortTermLufs() + 5.0f);
}

TEST_F (LoudnessFixture, HistorySnapshotThroughTheProcessor)
{
    float out[8] {};
    // A null pointer or zero capacity returns 0 and writes nothing.
    EXPECT_EQ (source.snapshotShortTermHistory (nullptr, 8), 0);
    EXPECT_EQ (source.snapshotShortTermHistory (out, 0), 0);

    run (100, -20.0f);
    std::vector<float> all (5000, 1.0f);
    // One entry per 100 ms block, so 100 entries even with room for 5000; the newest entry is last
    // and equals the current short-term value.
    ASSERT_EQ (source.snapshotShortTermHistory (all.data(), 5000), 100);
    EXPECT_EQ (all[99], source.getShortTermLufs());
    EXPECT_EQ (all[100], 1.0f); // nothing written past the count
    EXPECT_EQ (source.snapshotShortTermHistory (out, 8), 8);
    EXPECT_EQ (out[7], source.getShortTermLufs());
}

TEST_F (LoudnessFixture, ResetRequestIsTakenByTheNextBlock)
{
    run (30, -20.0f);
    ASSERT_GT (source.getIntegratedLufs(), -100.0f);

    // The reset is only a request: the integrated value stays until the next processBlock takes
    // it. That block also restarts the history (one entry afterwards) while short-term loudness
    // keeps running.
    source.resetIntegratedLoudness();
    EXPECT_GT (source.getIntegratedLufs(), -100.0f);
    run (1, -20.0f);
    EXPECT_EQ (source.getIntegratedLufs(), -100.0f);
    float out[8] {};
    EXPECT_EQ (source.snapshotShortTermHistory (out, 8), 1);
    EXPECT_GT (source.getShortTermLufs(), -100.0f);
}

// While "bypass" is on the meter stands still and a reset waits for the first processed block.
TEST_F (LoudnessFixture, BypassFreezesTheMeterAndDefersTheReset)
{
    run (30, -20.0f);
    const auto integrated = source.getIntegratedLufs();
    const auto momentary = source.getMomentaryLufs();
    ASSERT_GT (integrated, -100.0f);

    setBypass (true);
    // Requested while bypassed; bypassed blocks leave the meter alone, so the request stays
    // pending.
    source.resetIntegratedLoudness();
    run (30, -40.0f);
    EXPECT_EQ (source.getIntegratedLufs(), integrated);
    EXPECT_EQ (source.getMomentaryLufs(), momentary);

    setBypass (false);
    run (1, -40.0f);
    // The first processed block takes the held reset and meters the quieter -40 dB signal.
    EXPECT_EQ (source.getIntegratedLufs(), -100.0f);
    EXPECT_LT (source.getMomentaryLufs(), momentary);
}
} // namespace
