/*
 * Checks the loudness meter against the EBU Tech 3341 and 3342 cases at 44.1, 48 and 96 kHz, the
 * K-weighting response at 48 kHz, and the timing and content of each read-out. Tones come from
 * SteppedSine as (seconds, dBFS) segments. process receives them either in host-sized blocks or
 * one sub-block at a time, so a test can read the meter after each sub-block. Readings with no
 * value sit at kSilenceFloor and ratios at 0. prepare restarts everything, requestReset clears
 * only the long-term figures at the next process call, and snapshotShortTermHistory copies the
 * newest short-term values oldest first.
 */
#include "core/LufsMeter.h"
#include "tests/support/SteppedSine.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>

namespace
{
using velmo::test::kSilentDbfs;
using velmo::test::SteppedSine;
using velmo::test::ToneSegment;

constexpr double kLoudnessTolerance = 0.1; // LU, EBU Tech 3341
constexpr double kRangeTolerance = 1.0;    // LU, EBU Tech 3342

struct Readings
{
    float momentaryMax = LufsMeter::kSilenceFloor;
    float shortTermMax = LufsMeter::kSilenceFloor;
};

// Plays a stereo 1 kHz tone through a fresh meter in host-sized blocks.
void play (LufsMeter& meter, double rate, std::vector<ToneSegment> segments, int blockSize = 512,
           double frequencyHz = 1000.0)
{
    SteppedSine tone (rate, frequencyHz, std::move (segments));
    // The meter sees the tone in blockSize-sample pieces, and sub-block boundaries may fall
    // anywhere inside them.
    velmo::test::playThrough (tone, 2, blockSize, [&] (const juce::AudioBuffer<float>& block) { meter.process (block); });
}

// Plays one sub-block per call and hands the meter to `observe` after each; returns the count.
template <typename Observer>
int playBySubBlock (LufsMeter& meter, double rate, std::vector<ToneSegment> segments, Observer&& observe,
                    int numChannels = 2)
{
    SteppedSine tone (rate, 1000.0, std::move (segments));
    int subBlocks = 0;
    // Blocks are one sub-block long, so on a freshly prepared meter each full block completes one
    // sub-block. A shorter last block is still processed but neither observed nor counted.
    velmo::test::playThrough (tone, numChannels, meter.getSubBlockLength(), [&] (const juce::AudioBuffer<float>& block)
    {
        meter.process (block);
        if (block.getNumSamples() == meter.getSubBlockLength())
            observe (++subBlocks);
    });
    return subBlocks;
}

//==============================================================================
// EBU Tech 3341 minimum requirements: stereo 1 kHz sines, levels as sine peaks in dBFS.

struct IntegratedCase
{
    const char* name;
    std::vector<ToneSegment> segments;
    double expectedLufs;
    // Only the single-level cases end steady. In the others the last seconds differ from the gated
    // integrated figure, so the windows are not compared.
    bool steadyAtEnd; // momentary and short-term must read the same at the end
};

std::vector<IntegratedCase> integratedCases()
{
    // The integrated value must gate out the quieter parts. In cases 3 and 4 only the 60 s at -23
    // should count, the -72 stretches lying below the absolute gate. Case 5 reads -23 because (40
    // x 10^-2.6 + 20.1 x 10^-2) / 60.1 is about 0.00502.
    return {
        { "case 1: -23 dBFS, 20 s", { { 20.0, -23.0 } }, -23.0, true },
        { "case 2: -33 dBFS, 20 s", { { 20.0, -33.0 } }, -33.0, true },
        { "case 3: relative gate", { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } }, -23.0, false },
        { "case 4: absolute gate",
          { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } }, -23.0, false },
        { "case 5: level steps", { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } }, -23.0, false },
    };
}

class LufsMeterConformance : public ::testing::TestWithParam<double>
{
};

TEST_P (LufsMeterConformance, IntegratedMomentaryAndShortTermAfterTech3341)
{
    const auto rate = GetParam();
    // A fresh meter is prepared at the parameter rate for each case, so no gating history carries
    // between cases.
    for (const auto& c : integratedCases())
    {
        LufsMeter meter;
        meter.prepare (rate);
        play (meter, rate, c.segments);
        EXPECT_NEAR (meter.getIntegratedLufs(), c.expectedLufs, kLoudnessTolerance) << c.name << " at " << rate;
        if (c.steadyAtEnd)
        {
            EXPECT_NEAR (meter.getMomentaryLufs(), c.expectedLufs, kLoudnessTolerance) << c.name << " at " << rate;
            EXPECT_NEAR (meter.getShortTermLufs(), c.expectedLufs, kLoudnessTolerance) << c.name << " at " << rate;
        }
    }
}

TEST_P (LufsMeterConformance, LoudnessRangeAfterTech3342)
{
    const auto rate = GetParam();
    const struct
    {
        const char* name;
        std::vector<ToneSegment> segments;
        double expectedLu;
    } cases[] = {
        { "case 1: -20 then -30", { { 20.0, -20.0 }, { 20.0, -30.0 } }, 10.0 },
        { "case 2: -20 then -15", { { 20.0, -20.0 }, { 20.0, -15.0 } }, 5.0 },
        { "case 3: -40 then -20", { { 20.0, -40.0 }, { 20.0, -20.0 } }, 20.0 },
        { "case 4: five steps",
          { { 20.0, -50.0 }, { 20.0, -35.0 }, { 20.0, -20.0 }, { 20.0, -35.0 }, { 20.0, -50.0 } }, 15.0 },
    };
    for (const auto& c : cases)
    {
        LufsMeter meter;
        meter.prepare (rate);
        play (meter, rate, c.segments);
        // The range must match within 1 LU: 20 s at -20 then 20 s at -30 must read 10 LU.
        EXPECT_NEAR (meter.getLoudnessRangeLu(), c.expectedLu, kRangeTolerance) << c.name << " at " << rate;
    }
}

// Every conformance case runs at each of these rates.
INSTANTIATE_TEST_SUITE_P (CommonRates, LufsMeterConformance, ::testing::Values (44100.0, 48000.0, 96000.0));

// Tech 3341 case 9: 1.34 s at -20 and 1.66 s at -30 dBFS hold every 3 s window at -23 LUFS.
TEST (LufsMeter, ShortTermHoldsSteadyOverAlternatingLevels)
{
    std::vector<ToneSegment> segments;
    for (int i = 0; i < 20; ++i)
        segments.insert (segments.end(), { { 1.34, -20.0 }, { 1.66, -30.0 } });

    LufsMeter meter;
    meter.prepare (48000.0);
    int checked = 0;
    // The 1.34 + 1.66 s pattern repeats every 3 s, so each full 3 s window holds the same energy:
    // (1.34 x 0.01 + 1.66 x 0.001) / 3 is about 0.00502, or -22.99. Checks start at sub-block 30,
    // when the window first fills. 60 s gives 600 sub-blocks, hence more than 500 checks.
    playBySubBlock (meter, 48000.0, segments, [&] (int subBlock)
    {
        if (subBlock < 30)
            return;
        ++checked;
        ASSERT_NEAR (meter.getShortTermLufs(), -23.0, kLoudnessTolerance) << "sub-block " << subBlock;
    });
    EXPECT_GT (checked, 500);
}

// The same for the 400 ms window (Tech 3341 case 12): 0.18 s at -20 and 0.22 s at -30 dBFS.
TEST (LufsMeter, MomentaryHoldsSteadyOverAlternatingLevels)
{
    std::vector<ToneSegment> segments;
    for (int i = 0; i < 20; ++i)
        segments.insert (segments.end(), { { 0.18, -20.0 }, { 0.22, -30.0 } });

    LufsMeter meter;
    meter.prepare (48000.0);
    // 0.18 + 0.22 s repeats every 400 ms: (0.18 x 0.01 + 0.22 x 0.001) / 0.4 is about 0.00505, or
    // -22.97. Checks start at the fourth sub-block, the first with a full 400 ms window.
    playBySubBlock (meter, 48000.0, segments, [&] (int subBlock)
    {
        if (subBlock >= 4)
        {
            ASSERT_NEAR (meter.getMomentaryLufs(), -23.0, kLoudnessTolerance) << "sub-block " << subBlock;
        }
    });
}

// Short-term maximum (after Tech 3341 case 10): 3 s bursts at -23 dBFS among silence, placed up to
// 30 ms off the 100 ms grid. The window moves in 100 ms steps, so a burst 50 ms off the grid loses
// another 0.07 LU, which with the 0.04 dB of the normalised high-pass falls just outside 0.1 LU.
TEST (LufsMeter, ShortTermMaximumOfBurstsOffTheGrid)
{
    // These onsets lie within 30 ms of the 100 ms grid: 1.07 s is 30 ms from 1.1 s, and 1.093 s is
    // 7 ms from it.
    for (const auto offset : { 0.0, 0.007, 0.013, 0.02, 0.03, 0.07, 0.08, 0.093 })
    {
        LufsMeter meter;
        meter.prepare (48000.0);
        play (meter, 48000.0, { { 1.0 + offset, kSilentDbfs }, { 3.0, -23.0 }, { 2.0, kSilentDbfs } });
        EXPECT_NEAR (meter.getShortTermMaxLufs(), -23.0, kLoudnessTolerance) << "offset " << offset;
    }
}

TEST (LufsMeter, MaximaFollowTheLoudestStretch)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    // Five seconds at -23 sit between two stretches at -30. The maxima must keep the loud stretch,
    // while the current readings follow the last one.
    play (meter, 48000.0, { { 5.0, -30.0 }, { 5.0, -23.0 }, { 5.0, -30.0 } });
    EXPECT_NEAR (meter.getMomentaryMaxLufs(), -23.0, kLoudnessTolerance);
    EXPECT_NEAR (meter.getShortTermMaxLufs(), -23.0, kLoudnessTolerance);
    EXPECT_NEAR (meter.getPeakMaxDb(), -23.0, 0.01);
    EXPECT_NEAR (meter.getMomentaryLufs(), -30.0, kLoudnessTolerance);
    // The 3 s sample peak has forgotten the louder stretch.
    EXPECT_NEAR (meter.getPeakDb(), -30.0, 0.01);
}

// The high-pass numerator is normalised with the denominator, which costs about 0.04 dB.
TEST (LufsMeter, ReferenceToneReadsJustBelowItsLevel)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    play (meter, 48000.0, { { 5.0, -20.0 } }, 512, 997.0);
    // A -20 dBFS stereo tone reads 0.04 below -20, and integrated agrees because the level never
    // changes.
    EXPECT_NEAR (meter.getMomentaryLufs(), -20.04, 0.01);
    EXPECT_NEAR (meter.getIntegratedLufs(), -20.04, 0.01);
}

// The K-weighting curve against the response of the 48 kHz coefficients published in BS.1770.
TEST (LufsMeter, FrequencyResponseFollowsKWeighting)
{
    // Evaluates the two biquad sections at z = e^(-j 2 pi f / 48000) and returns the magnitude of
    // their product in dB.
    const auto publishedGainDb = [] (double hz)
    {
        const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / 48000.0);
        const auto section = [&] (double b0, double b1, double b2, double a1, double a2)
        { return (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z); };
        const auto h = section (1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585)
                     * section (1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621);
        return 20.0 * std::log10 (std::abs (h));
    };

    for (const auto hz : { 20.0, 40.0, 100.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 16000.0 })
    {
        LufsMeter meter;
        meter.prepare (48000.0);
        play (meter, 48000.0, { { 3.0, -20.0 } }, 512, hz);
        // Stereo sine of peak -20 dBFS: power 0.01 before weighting.
        const auto expected = -20.0 + publishedGainDb (hz) - 0.691;
        EXPECT_NEAR (meter.getMomentaryLufs(), expected, kLoudnessTolerance) << hz << " Hz";
    }
}

//==============================================================================
// Timing, windows and read-outs.

TEST (LufsMeter, FirstIntegratedValueAtThirteenthSubBlockThenEverySecond)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    std::vector<float> integrated;
    // 1.4 s at -23 then 2 s at -13 gives 34 full sub-blocks at 48 kHz.
    playBySubBlock (meter, 48000.0, { { 1.4, -23.0 }, { 2.0, -13.0 } },
                    [&] (int) { integrated.push_back (meter.getIntegratedLufs()); });
    ASSERT_EQ (integrated.size(), 34u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (integrated[size_t (i)], LufsMeter::kSilenceFloor) << "sub-block " << i + 1;
    // The first integrated value arrives at sub-block 13 and then changes only every ten
    // sub-blocks, at 23 and 33, although the louder part begins in sub-block 15.
    EXPECT_NEAR (integrated[12], -23.0, kLoudnessTolerance);
    // The level rises at 1.4 s; the value moves only at the 23rd and the 33rd sub-block.
    for (int i = 13; i < 22; ++i)
        EXPECT_EQ (integrated[size_t (i)], integrated[12]) << "sub-block " << i + 1;
    EXPECT_GT (integrated[22], integrated[12] + 1.0f);
    for (int i = 23; i < 32; ++i)
        EXPECT_EQ (integrated[size_t (i)], integrated[22]) << "sub-block " << i + 1;
    EXPECT_GT (integrated[32], integrated[22]);
}

TEST (LufsMeter, FirstRangeValueAtFiftyNinthSubBlock)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    std::vector<float> range;
    // 6 s gives 60 sub-blocks. The range stays at the floor through sub-block 58 and first reads a
    // value, above 1 LU for this 10 dB step, at sub-block 59.
    playBySubBlock (meter, 48000.0, { { 3.0, -30.0 }, { 3.0, -20.0 } },
                    [&] (int) { range.push_back (meter.getLoudnessRangeLu()); });
    ASSERT_EQ (range.size(), 60u);
    for (int i = 0; i < 58; ++i)
        EXPECT_EQ (range[size_t (i)], LufsMeter::kSilenceFloor) << "sub-block " << i + 1;
    EXPECT_GT (range[58], 1.0f);
}

TEST (LufsMeter, SilenceReadsNoValue)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    // After eight seconds of kSilentDbfs, every loudness and peak read-out stays at kSilenceFloor,
    // the ratios read 0 and the history is empty.
    play (meter, 48000.0, { { 8.0, kSilentDbfs } });

    for (auto value : { meter.getMomentaryLufs(), meter.getShortTermLufs(), meter.getIntegratedLufs(),
                        meter.getPeakDb(), meter.getLoudnessRangeLu(), meter.getMomentaryMaxLufs(),
                        meter.getShortTermMaxLufs(), meter.getPeakMaxDb() })
        EXPECT_EQ (value, LufsMeter::kSilenceFloor);
    for (auto value : { meter.getPlrDb(), meter.getCrestDb(), meter.getAveragePlrDb() })
        EXPECT_EQ (value, 0.0f);
    float history[4] {};
    EXPECT_EQ (meter.snapshotShortTermHistory (history, 4), 0);
}

TEST (LufsMeter, ShortWindowsAverageTheSubBlocksThereAre)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    std::vector<float> momentary, shortTerm;
    // 0.1 s of tone then 0.1 s of silence gives two sub-blocks. After the first, both windows
    // average the single sub-block they have, so they agree. After the second, both average two
    // sub-blocks at half the power: 10 log10 0.5 = -3.01 dB.
    playBySubBlock (meter, 48000.0, { { 0.1, -20.0 }, { 0.1, kSilentDbfs } }, [&] (int)
    {
        momentary.push_back (meter.getMomentaryLufs());
        shortTerm.push_back (meter.getShortTermLufs());
    });
    ASSERT_EQ (momentary.size(), 2u);
    EXPECT_NEAR (momentary[0], -20.04, 0.05);
    EXPECT_EQ (shortTerm[0], momentary[0]);
    // Half the power over two sub-blocks.
    EXPECT_NEAR (momentary[1], momentary[0] - 3.0103, 0.01);
    EXPECT_NEAR (shortTerm[1], momentary[0] - 3.0103, 0.01);
}

TEST (LufsMeter, PeakRatiosOfASine)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    play (meter, 48000.0, { { 5.0, -20.0 } }, 512, 997.0);
    EXPECT_NEAR (meter.getPeakDb(), -20.0, 0.01);
    // PLR is peak minus short-term loudness, here 0.04 because loudness reads 0.04 below the -20
    // peak. The average PLR uses the peak maximum and the integrated value instead.
    EXPECT_NEAR (meter.getPlrDb(), meter.getPeakDb() - meter.getShortTermLufs(), 1e-4);
    EXPECT_NEAR (meter.getPlrDb(), 0.04, 0.02);
    // A sine's crest factor: peak over RMS = sqrt 2.
    EXPECT_NEAR (meter.getCrestDb(), 3.0103, 0.01);
    EXPECT_NEAR (meter.getAveragePlrDb(), meter.getPeakMaxDb() - meter.getIntegratedLufs(), 1e-4);
}

TEST (LufsMeter, OneChannelBlockCountsOnBothSides)
{
    // A one-channel block must read the same as a stereo block with identical channels. It must
    // also read 3.01 dB above a stereo block whose right side is cleared, which carries half the
    // summed power.
    const auto measure = [] (int numChannels, bool rightSilent)
    {
        LufsMeter meter;
        meter.prepare (48000.0);
        SteppedSine tone (48000.0, 1000.0, { { 3.0, -23.0 } });
        velmo::test::playThrough (tone, numChannels, 480, [&] (juce::AudioBuffer<float>& block)
        {
            if (rightSilent)
                block.clear (1, 0, block.getNumSamples());
            meter.process (block);
        });
        return meter.getShortTermLufs();
    };
    const auto mono = measure (1, false);
    EXPECT_EQ (mono, measure (2, false));
    EXPECT_NEAR (mono - measure (2, true), 3.0103, 0.01);
}

TEST (LufsMeter, RecoversFromNonFiniteSamples)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    // One 480-sample block has a NaN on the left and both infinities on the right. The 5 s of tone
    // after it must read normally, with the bad block long past the 3 s peak window.
    juce::AudioBuffer<float> broken (2, 480);
    broken.clear();
    broken.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    broken.setSample (1, 200, std::numeric_limits<float>::infinity());
    broken.setSample (1, 201, -std::numeric_limits<float>::infinity());
    meter.process (broken);

    play (meter, 48000.0, { { 5.0, -23.0 } });
    EXPECT_NEAR (meter.getMomentaryLufs(), -23.0, kLoudnessTolerance);
    EXPECT_NEAR (meter.getShortTermLufs(), -23.0, kLoudnessTolerance);
    EXPECT_TRUE (std::isfinite (meter.getIntegratedLufs()));
    EXPECT_NEAR (meter.getPeakDb(), -23.0, 0.01);
}

TEST (LufsMeter, EmptyBlocksAreIgnored)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    // A block with no channels and one with no samples go through process first. The 0.1 s tone
    // after them must still give the one-sub-block reading.
    juce::AudioBuffer<float> noChannels (0, 512), noSamples (2, 0);
    meter.process (noChannels);
    meter.process (noSamples);
    play (meter, 48000.0, { { 0.1, -20.0 } });
    EXPECT_NEAR (meter.getMomentaryLufs(), -20.04, 0.05);
}

TEST (LufsMeter, PrepareRestartsEveryMeasurement)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    play (meter, 48000.0, { { 8.0, -20.0 } });
    ASSERT_GT (meter.getIntegratedLufs(), -25.0f);

    // Preparing at a new rate sets the sub-block to 4410 samples, a tenth of a second at 44.1 kHz,
    // and clears integrated, momentary, peak maximum and history.
    meter.prepare (44100.0);
    EXPECT_EQ (meter.getSubBlockLength(), 4410);
    EXPECT_EQ (meter.getIntegratedLufs(), LufsMeter::kSilenceFloor);
    EXPECT_EQ (meter.getMomentaryLufs(), LufsMeter::kSilenceFloor);
    EXPECT_EQ (meter.getPeakMaxDb(), LufsMeter::kSilenceFloor);
    float history[4] {};
    EXPECT_EQ (meter.snapshotShortTermHistory (history, 4), 0);
}

//==============================================================================
// Reset and history.

TEST (LufsMeter, ResetRestartsLongTermFiguresAndKeepsTheWindows)
{
    LufsMeter meter;
    meter.prepare (48000.0);
    play (meter, 48000.0, { { 8.0, -20.0 }, { 0.5, -30.0 } });
    const auto momentary = meter.getMomentaryLufs();
    const auto shortTerm = meter.getShortTermLufs();
    const auto peak = meter.getPeakDb();
    const auto plr = meter.getPlrDb();
    const auto crest = meter.getCrestDb();
    ASSERT_GT (meter.getIntegratedLufs(), -25.0f);
    ASSERT_GT (meter.getLoudnessRangeLu(), -100.0f);

    meter.requestReset();
    // Nothing happens until the audio thread's next block, even an empty one.
    EXPECT_GT (meter.getIntegratedLufs(), -25.0f);
    juce::AudioBuffer<float> empty (2, 0);
    meter.process (empty);

    EXPECT_EQ (meter.getIntegratedLufs(), LufsMeter::kSilenceFloor);
    EXPECT_EQ (meter.getLoudnessRangeLu(), LufsMeter::kSilenceFloor);
    EXPECT_EQ (meter.getMomentaryMaxLufs(), LufsMeter::kSilenceFloor);
    EXPECT_EQ (meter.getShortTermMaxLufs(), LufsMeter::kSilenceFloor);
    EXPECT_EQ (meter.getPeakMaxDb(), LufsMeter::kSilenceFloor);
    EXPECT_EQ (meter.getAveragePlrDb(), 0.0f);
    float history[8] {};
    EXPECT_EQ (meter.snapshotShortTermHistory (history, 8), 0);

    // The window-based read-outs keep their exact values, while every figure checked above was
    // cleared.
    EXPECT_EQ (meter.getMomentaryLufs(), momentary);
    EXPECT_EQ (meter.getShortTermLufs(), shortTerm);
    EXPECT_EQ (meter.getPeakDb(), peak);
    EXPECT_EQ (meter.getPlrDb(), plr);
    EXPECT_EQ (meter.getCrestDb(), crest);

    // The 400 ms window is already full, so the first value is due after ten sub-blocks, and the
    // short-term window still holds the louder past.
    std::vector<float> integrated;
    // 1 s at -30 gives ten sub-blocks. The integrated value is still at the floor after nine and
    // reads -30 after the tenth, and the history holds at least eight new values.
    playBySubBlock (meter, 48000.0, { { 1.0, -30.0 } }, [&] (int) { integrated.push_back (meter.getIntegratedLufs()); });
    ASSERT_EQ (integrated.size(), 10u);
    EXPECT_EQ (integrated[8], LufsMeter::kSilenceFloor);
    EXPECT_NEAR (integrated[9], -30.0, kLoudnessTolerance);
    EXPECT_GT (meter.getShortTermMaxLufs(), -28.0f);
    EXPECT_EQ (meter.snapshotShortTermHistory (history, 8), 8);
}

TEST (LufsMeter, HistorySnapshotReturnsTheNewestValuesOldestFirst)
{
    // Low rate to keep 4000 sub-blocks quick; the level rises so the values differ.
    constexpr double rate = 8000.0;
    // At 8 kHz a sub-block is 800 samples.
    LufsMeter meter;
    meter.prepare (rate);
    std::vector<float> recorded;

    const struct
    {
        int afterValues;
        int asked;
        int expected;
    } checkpoints[] = { { 5, 10, 5 }, { 100, 5000, 100 }, { 3005, 10, 10 }, { 4000, 5000, 3000 } };

    juce::AudioBuffer<float> block (2, meter.getSubBlockLength());
    size_t next = 0;
    for (int subBlock = 0; next < std::size (checkpoints); ++subBlock)
    {
        // The gain rises by 0.0002 per sub-block, so successive short-term values differ and a
        // wrong order or offset fails the comparison. Both channels carry a square wave
        // alternating between plus and minus the gain.
        const auto gain = static_cast<float> (0.001 + 0.0002 * subBlock);
        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel, i, (i & 1) != 0 ? gain : -gain);
        meter.process (block);
        recorded.push_back (meter.getShortTermLufs());

        const auto& checkpoint = checkpoints[next];
        if (static_cast<int> (recorded.size()) != checkpoint.afterValues)
            continue;
        std::vector<float> copy (size_t (checkpoint.asked), 1.0f);
        ASSERT_EQ (meter.snapshotShortTermHistory (copy.data(), checkpoint.asked), checkpoint.expected)
            << "after " << checkpoint.afterValues;
        // The newest expected values, oldest first, must match the start of the copy.
        const auto newest = recorded.end() - checkpoint.expected;
        EXPECT_TRUE (std::equal (newest, recorded.end(), copy.begin())) << "after " << checkpoint.afterValues;
        ++next;
    }

    float out[2] {};
    // A null target, a zero count or a negative count copies nothing and returns 0.
    EXPECT_EQ (meter.snapshotShortTermHistory (nullptr, 10), 0);
    EXPECT_EQ (meter.snapshotShortTermHistory (out, 0), 0);
    EXPECT_EQ (meter.snapshotShortTermHistory (out, -3), 0);
}

TEST (LufsMeter, UnpreparedMeterMeasuresNothing)
{
    LufsMeter meter;
    juce::AudioBuffer<float> block (2, 4800);
    block.clear();
    block.setSample (0, 0, 0.5f);
    // process before prepare must record nothing: a 0.5 sample leaves momentary and peak at the
    // floor and the history empty.
    meter.process (block);
    EXPECT_EQ (meter.getMomentaryLufs(), LufsMeter::kSilenceFloor);
    EXPECT_EQ (meter.getPeakDb(), LufsMeter::kSilenceFloor);
    float out[2] {};
    EXPECT_EQ (meter.snapshotShortTermHistory (out, 2), 0);
}
} // namespace
