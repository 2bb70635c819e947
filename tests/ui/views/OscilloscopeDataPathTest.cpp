/*
 * Drives an oscilloscope view through a probe that exposes its column arrays, sweep column and
 * counters, feeding samples whose values encode their own index so a test can tell which sample
 * landed in which column. The groups cover how the time window follows tempo, division and sample
 * rate, how setters clamp or ignore input, the free-running sweep that advances only with samples
 * fed, and the host-locked sweep placed at the beat phase given to setTransportPosition before
 * each feed. Further groups cover the time offset, how each channel mode splits live and ghost
 * input, spectral hue colouring, and the curve draw order read from settings in a temporary home.
 */
#include "tests/ui/views/OscilloscopeProbe.h"

#include "core/AnalyzerSettings.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using velmo::test::OscilloscopeProbe;

namespace
{
// Each sample carries its own index, so a column tells which sample landed in it.
float indexValue (long long index) { return static_cast<float> (index) * 1.0e-6f; }

// Maps a frequency to the hue the colouring should give, on a log scale from 0 at 20 Hz to 0.83 at
// 20 kHz (log2(1000) above 20 Hz). For 1000 Hz: log2(50)/log2(1000) = 5.644/9.966 = 0.566, times
// 0.83 is about 0.470; 8000 Hz gives about 0.720.
float expectedHue (double frequency)
{
    return static_cast<float> ((std::log2 (frequency) - std::log2 (20.0)) / std::log2 (1000.0) * 0.83);
}

//==============================================================================
// The window

struct WindowCase
{
    // Case name, also used as the gtest parameter name.
    const char* name;
    // Time division index, 0 to 7; the cases show 0 as a sixteenth, 2 as one beat and 7 as eight
    // bars of 32 beats.
    int division;
    double bpm;
    double rate;
    // Expected window in ms: the beat length 60000/bpm times the division's beat count, e.g. 200
    // BPM gives a 300 ms beat and an eighth of 150 ms.
    float windowMs;
    // Expected column count, one per sample: window ms times rate / 1000, e.g. 150 × 44.1 = 6615,
    // capped at 1048576.
    int columns;
};

class OscilloscopeWindowTest : public testing::TestWithParam<WindowCase>
{
};

// Checks the window to within 0.1 % and that every per-column array, live, ghost and hue, has one
// entry per column.
TEST_P (OscilloscopeWindowTest, WindowIsTheDivisionAtTheTempoAndColumnsAreItsSamples)
{
    const auto& c = GetParam();
    OscilloscopeProbe view;
    view.setBPM (c.bpm);
    view.setTimeDivision (c.division);
    view.applySampleRate (c.rate);
    view.feedConstant (256, 0.0f, 0.0f);

    EXPECT_NEAR (view.getTimeWindow(), c.windowMs, 1.0e-3f * c.windowMs);
    EXPECT_EQ (view.columnCount, c.columns);
    EXPECT_EQ (static_cast<int> (view.primaryColumns.size()), c.columns);
    for (const auto* column : { &view.secondaryColumns, &view.ghostPrimaryColumns, &view.ghostSecondaryColumns,
                                &view.primaryHues, &view.secondaryHues })
        EXPECT_EQ (column->size(), view.primaryColumns.size());
}

// Eight bars at 60 BPM is 32 s: 1411200 columns at 44.1 kHz and 6144000 at 192 kHz, so both are
// held at the history length, while 8 s at 240 BPM and 22.05 kHz fits with 176400.
INSTANTIATE_TEST_SUITE_P (
    Divisions, OscilloscopeWindowTest,
    testing::Values (WindowCase { "Sixteenth_120_48k", 0, 120.0, 48000.0, 125.0f, 6000 },
                     WindowCase { "Eighth_200_44k", 1, 200.0, 44100.0, 150.0f, 6615 },
                     WindowCase { "Beat_120_48k", 2, 120.0, 48000.0, 500.0f, 24000 },
                     WindowCase { "HalfBar_100_48k", 3, 100.0, 48000.0, 1200.0f, 57600 },
                     WindowCase { "Bar_150_48k", 4, 150.0, 48000.0, 1600.0f, 76800 },
                     WindowCase { "TwoBars_240_96k", 5, 240.0, 96000.0, 2000.0f, 192000 },
                     WindowCase { "FourBars_128_48k", 6, 128.0, 48000.0, 7500.0f, 360000 },
                     // Longer than the history: the newest 1048576 samples.
                     WindowCase { "EightBars_60_44k", 7, 60.0, 44100.0, 32000.0f, 1048576 },
                     WindowCase { "EightBars_60_192k", 7, 60.0, 192000.0, 32000.0f, 1048576 },
                     WindowCase { "EightBars_240_22k", 7, 240.0, 22050.0, 8000.0f, 176400 }),
    [] (const testing::TestParamInfo<WindowCase>& info) { return std::string (info.param.name); });

// Out-of-range values are clamped: BPM to at least 20, division to 0..7, vertical scale to 0.1..5,
// brightness to 0..2. Non-finite BPM is ignored and 120 is kept.
TEST (OscilloscopeControlTest, TempoDivisionAndScaleAreHeldInRange)
{
    OscilloscopeProbe view;
    EXPECT_FLOAT_EQ (view.getTimeWindow(), 500.0f);

    view.setBPM (10.0);
    EXPECT_DOUBLE_EQ (view.getBPM(), 20.0);
    view.setBPM (120.0);
    view.setBPM (120.005); // within 0.01: no change
    EXPECT_DOUBLE_EQ (view.getBPM(), 120.0);
    view.setBPM (std::numeric_limits<double>::quiet_NaN());
    view.setBPM (std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ (view.getBPM(), 120.0);
    EXPECT_FLOAT_EQ (view.getTimeWindow(), 500.0f);

    // Division 7 at 120 BPM is 32 beats of 500 ms, hence 16000 ms.
    view.setTimeDivision (9);
    EXPECT_EQ (view.getTimeDivision(), 7);
    EXPECT_FLOAT_EQ (view.getTimeWindow(), 16000.0f);
    view.setTimeDivision (-3);
    EXPECT_EQ (view.getTimeDivision(), 0);

    view.setVerticalScale (9.0f);
    EXPECT_FLOAT_EQ (view.getVerticalScale(), 5.0f);
    view.setVerticalScale (0.0f);
    EXPECT_FLOAT_EQ (view.getVerticalScale(), 0.1f);
    // NaN leaves the scale at 0.1, which is both the lower bound and the value already held.
    view.setVerticalScale (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (view.getVerticalScale(), 0.1f);

    view.setDisplayBrightness (3.0f);
    EXPECT_FLOAT_EQ (view.getDisplayBrightness(), 2.0f);
    view.setDisplayBrightness (-1.0f);
    EXPECT_FLOAT_EQ (view.getDisplayBrightness(), 0.0f);

    // Mode 7 is not a known mode and reads back as 0, which the split cases show is mid/side; 2 is
    // kept.
    view.setChannelMode (7);
    EXPECT_EQ (view.channelMode, 0);
    view.setChannelMode (2);
    EXPECT_EQ (view.channelMode, 2);
}

//==============================================================================
// Free-running sweep

TEST (OscilloscopeFreeRunningTest, SweepWritesNewestSamplesAndWrapsAtTheWindowEnd)
{
    // In mode 1 the primary column is the left input as fed, so each column's value is exactly the
    // index of the sample in it.
    OscilloscopeProbe view;
    view.setChannelMode (1);
    view.applySampleRate (48000.0); // one beat at 120 BPM: 24000 columns
    const auto ramp = [] (int, long long i) { return indexValue (i); };

    // 10000 samples in ticks of 2500: sweep and drawn extent grow together and nothing from column
    // 10000 on is touched yet.
    view.feed (10000, ramp, 2500);
    EXPECT_EQ (view.sweepColumn, 10000);
    EXPECT_EQ (view.drawnExtent, 10000);
    EXPECT_FLOAT_EQ (view.primaryColumns[9999], indexValue (9999));
    EXPECT_FLOAT_EQ (view.primaryColumns[10000], 0.0f);

    // 20000 more reach sample 29999; 30000 mod 24000 leaves the sweep at 6000 and the drawn extent
    // capped at the 24000-column window. Without a transport position the view never counts as
    // played.
    view.feed (20000, ramp, 4000);
    EXPECT_EQ (view.sweepColumn, 6000);
    EXPECT_EQ (view.drawnExtent, 24000);
    EXPECT_FLOAT_EQ (view.primaryColumns[5999], indexValue (29999)); // second pass
    EXPECT_FLOAT_EQ (view.primaryColumns[6000], indexValue (6000));  // first pass still there
    EXPECT_FALSE (view.hasPlayed);
}

// At 300 BPM a sixteenth is 50 ms, 2400 columns at 48 kHz. A 4000-sample tick is longer than that,
// so the sweep moves exactly one window, back to column 1000 rather than (1000 + 4000) mod 2400 =
// 200, and the whole window is rewritten.
TEST (OscilloscopeFreeRunningTest, TickOfAtLeastAWindowFillsTheWholeWindow)
{
    OscilloscopeProbe view;
    view.setChannelMode (1);
    view.setBPM (300.0);
    view.setTimeDivision (0); // 50 ms
    view.applySampleRate (48000.0);
    view.feed (1000, [] (int, long long i) { return indexValue (i); }, 1000);
    ASSERT_EQ (view.columnCount, 2400);

    view.feed (4000, [] (int, long long i) { return indexValue (i); }, 4000);
    EXPECT_EQ (view.sweepColumn, 1000); // 1000 + 2400, wrapped
    EXPECT_EQ (view.drawnExtent, 2400);
    // The newest 2400 samples, the oldest of them at the old sweep column.
    EXPECT_FLOAT_EQ (view.primaryColumns[1000], indexValue (5000 - 2400));
    // Newest sample 4999 lands just behind the sweep.
    EXPECT_FLOAT_EQ (view.primaryColumns[999], indexValue (4999));
}

//==============================================================================
// Host-locked sweep

class OscilloscopeHostSweepTest : public testing::Test
{
protected:
    // Phase f of the beat puts the sweep at f × 24000.
    void SetUp() override
    {
        view.setChannelMode (1);
        view.applySampleRate (48000.0); // 120 BPM, one beat: 24000 samples per beat and window
    }

    // Reports the transport, then feeds that many index-valued samples; 480 samples is 10 ms at 48
    // kHz, and no tick takes more than 4000.
    void play (double ppq, int samples = 480, bool playing = true, double loopLength = 0.0, double loopStart = 0.0)
    {
        view.setTransportPosition (ppq, playing, loopLength, loopStart);
        view.feed (samples, [] (int, long long i) { return indexValue (i); }, std::min (samples, 4000));
    }

    // Value of the last sample fed, since fed is the running count of samples fed.
    float newest() const { return indexValue (view.fed - 1); }

    OscilloscopeProbe view;
};

// Beat 5.25 has phase 0.25, so the sweep stands at 6000; this tick's 480 samples end at column
// 5999 and start at 5520. At 5.3125, phase 0.3125 gives 7500, columns 6000 to 7499 are written and
// 5999 keeps sample 479.
TEST_F (OscilloscopeHostSweepTest, SweepStandsAtTheBeatPositionWithTheNewestSampleJustBehindIt)
{
    play (5.25);
    EXPECT_TRUE (view.hasPlayed);
    EXPECT_EQ (view.sweepColumn, 6000);
    EXPECT_EQ (view.drawnExtent, 6000);
    EXPECT_FLOAT_EQ (view.primaryColumns[5999], newest());
    EXPECT_FLOAT_EQ (view.primaryColumns[5999 - 479], indexValue (0));

    // Playing on: only the new columns are written.
    play (5.3125);
    EXPECT_EQ (view.sweepColumn, 7500);
    EXPECT_FLOAT_EQ (view.primaryColumns[7499], newest());
    EXPECT_FLOAT_EQ (view.primaryColumns[5999], indexValue (479));
}

// The offset is taken off the beat position: 5.25 − 0.5 = 4.75, phase 0.75, column 18000.
TEST_F (OscilloscopeHostSweepTest, OffsetShiftsWhereTheBeatLands)
{
    view.setTimeOffset (0.5);
    play (5.25);
    EXPECT_EQ (view.sweepColumn, 18000);
}

// Beat 5.245 is 120 columns behind, inside the 10 ms jitter allowance, so neither the sweep nor
// column 5999 changes although 480 samples arrive. Beat 5.125 is 3000 columns back, beyond it, so
// columns 0 to 2999 get the newest 3000 samples.
TEST_F (OscilloscopeHostSweepTest, SmallStepBackIsJitterAndALargerOneStartsANewPass)
{
    play (5.25, 8000);
    ASSERT_EQ (view.sweepColumn, 6000);
    const float kept = view.primaryColumns[5999];

    // 0.005 beats = 120 samples back, within 10 ms (480 samples): nothing moves.
    play (5.245);
    EXPECT_EQ (view.sweepColumn, 6000);
    EXPECT_FLOAT_EQ (view.primaryColumns[5999], kept);

    // A jump back to beat 5.125: a new pass from column 0 up to the new position.
    play (5.125);
    EXPECT_EQ (view.sweepColumn, 3000);
    EXPECT_FLOAT_EQ (view.primaryColumns[2999], newest());
    EXPECT_FLOAT_EQ (view.primaryColumns[0], indexValue (view.fed - 3000));
    EXPECT_EQ (view.drawnExtent, 6000); // what was drawn beyond stays
}

// Crossing into beat 6 wraps: phase 0.0625 gives 1500, written from column 0. The drawn extent
// keeps 21000, the furthest column of the old pass, so its tail is not filled in.
TEST_F (OscilloscopeHostSweepTest, NextBeatWrapsToANewPass)
{
    play (5.875);
    ASSERT_EQ (view.sweepColumn, 21000);
    play (6.0625);
    EXPECT_EQ (view.sweepColumn, 1500);
    EXPECT_FLOAT_EQ (view.primaryColumns[1499], newest());
    EXPECT_EQ (view.drawnExtent, 21000);
}

// After a full window at beat 5.0 the sweep is at 0; the jump to 5.75 brings only 480 new samples
// yet writes all 18000 columns from the sample history, so column 0 holds sample 24480 − 18000 =
// 6480.
TEST_F (OscilloscopeHostSweepTest, ForwardJumpFillsTheSkippedColumnsFromHistory)
{
    play (5.0, 24000);
    play (5.75);
    EXPECT_EQ (view.sweepColumn, 18000);
    EXPECT_FLOAT_EQ (view.primaryColumns[17999], newest());
    EXPECT_FLOAT_EQ (view.primaryColumns[0], indexValue (view.fed - 18000));
}

// Once the view has played, stopped ticks change neither the sweep nor any column. A new view
// whose host never played runs free from samples alone and reaches column 1000 after 1000 samples.
TEST_F (OscilloscopeHostSweepTest, StoppingAfterPlayHoldsThePictureAndANewViewRunsFreeAgain)
{
    play (5.5);
    const auto before = view.primaryColumns;
    const int sweepBefore = view.sweepColumn;

    play (5.6, 4000, false);
    play (5.7, 4000, false);
    EXPECT_EQ (view.sweepColumn, sweepBefore);
    EXPECT_EQ (view.primaryColumns, before);

    OscilloscopeProbe reopened;
    reopened.applySampleRate (48000.0);
    reopened.setTransportPosition (5.7, false, 0.0, 0.0);
    reopened.feedConstant (1000, 0.25f, 0.25f, 1000);
    EXPECT_EQ (reopened.sweepColumn, 1000);
    EXPECT_FALSE (reopened.hasPlayed);
}

// Free-running first does not keep the view from locking: the first playing tick moves the sweep
// from 1000 to the host phase, 0.75 × 24000 = 18000.
TEST_F (OscilloscopeHostSweepTest, FirstPlayAfterFreeRunningLocksToTheHost)
{
    view.setTransportPosition (0.0, false, 0.0, 0.0);
    view.feedConstant (1000, 0.1f, 0.1f, 1000);
    ASSERT_EQ (view.sweepColumn, 1000);
    ASSERT_FALSE (view.hasPlayed);

    play (2.75);
    EXPECT_TRUE (view.hasPlayed);
    EXPECT_EQ (view.sweepColumn, 18000);
    EXPECT_FLOAT_EQ (view.primaryColumns[17999], newest());
}

// At 60 BPM the one-beat window is 48000 columns and phase 0.25 gives 12000; column 12000 still
// being zero shows the resize leaves nothing past the new sweep.
TEST_F (OscilloscopeHostSweepTest, TempoChangeResizesTheWindowAndFollowsTheNewTempo)
{
    play (5.25);
    view.setBPM (60.0);
    EXPECT_FLOAT_EQ (view.getTimeWindow(), 1000.0f);
    play (5.25);
    EXPECT_EQ (view.columnCount, 48000);
    EXPECT_EQ (view.sweepColumn, 12000); // a quarter of the 48000-sample beat
    EXPECT_FLOAT_EQ (view.primaryColumns[11999], newest());
    EXPECT_FLOAT_EQ (view.primaryColumns[12000], 0.0f);
}

// Loop length and start are turned into columns: 0.5 beat × 24000 = 12000 long, starting at the
// phase of beat 4.25, column 6000.
TEST_F (OscilloscopeHostSweepTest, LoopShorterThanTheWindowIsPlacedByItsStart)
{
    play (4.5, 480, true, 0.5, 4.25);
    EXPECT_EQ (view.loopLengthColumns, 12000);
    EXPECT_EQ (view.loopStartColumn, 6000);

    // A loop as long as the window (or none) leaves no loop region.
    play (4.6, 480, true, 1.0, 4.0);
    EXPECT_EQ (view.loopLengthColumns, 0);
    play (4.7, 480, true, 0.0, 0.0);
    EXPECT_EQ (view.loopLengthColumns, 0);
}

// Setting the division, here the one-beat division already in use, puts the sweep back at column
// 0. Only samples arriving after that are drawn, so the host's phase 0.75 (column 18000) is not
// reached and the sweep stops at 480.
TEST_F (OscilloscopeHostSweepTest, AfterADivisionChangeOnlySamplesReceivedSinceAreShown)
{
    play (5.0, 24000);
    view.setTimeDivision (2);
    EXPECT_EQ (view.sweepColumn, 0);
    // The host stands at three quarters, but only 480 samples arrived since the clear.
    play (5.75);
    EXPECT_EQ (view.sweepColumn, 480);
    EXPECT_FLOAT_EQ (view.primaryColumns[479], newest());
}

//==============================================================================
// Offset

TEST (OscilloscopeOffsetTest, OffsetIsKeptWithinThirtyTwoBeats)
{
    // Offsets wrap into 0 to 32 beats: −1 becomes 31, 33 becomes 1, 64.25 becomes 0.25. Non-finite
    // offsets store 0, not the 3.0 set just before.
    const std::pair<double, double> cases[] = {
        { -1.0, 31.0 }, { 33.0, 1.0 }, { 0.5, 0.5 }, { 64.25, 0.25 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 }, { std::numeric_limits<double>::infinity(), 0.0 },
    };
    for (const auto& [given, stored] : cases)
    {
        OscilloscopeProbe view;
        view.setTimeOffset (3.0);
        view.setTimeOffset (given);
        EXPECT_DOUBLE_EQ (view.getTimeOffset(), stored) << "offset " << given;
    }
}

// Beat 5.5 is column 12000; with offset 0.25 the phase of 5.25 is column 6000. Columns rotate left
// by 6000 so each keeps its sample relative to the new sweep: old 6000 becomes 0 and old 5999
// becomes 23999.
TEST (OscilloscopeOffsetTest, NewOffsetRotatesTheColumnsSoTheNextTickContinuesSeamlessly)
{
    OscilloscopeProbe view;
    view.setChannelMode (1);
    view.applySampleRate (48000.0);
    view.setTransportPosition (5.5, true, 0.0, 0.0);
    view.feed (24000, [] (int, long long i) { return indexValue (i); }, 4000);
    ASSERT_EQ (view.sweepColumn, 12000);
    const auto before = view.primaryColumns;

    view.setTimeOffset (0.25); // 6000 samples
    EXPECT_EQ (view.sweepColumn, 6000);
    EXPECT_FLOAT_EQ (view.primaryColumns[0], before[6000]);
    EXPECT_FLOAT_EQ (view.primaryColumns[23999], before[5999]);
    EXPECT_TRUE (view.needsFullRedraw);

    // The host has not moved: the sweep stays where the rotation put it.
    view.feed (100, [] (int, long long i) { return indexValue (i); }, 100);
    EXPECT_EQ (view.sweepColumn, 6000);

    const auto rotated = view.primaryColumns;
    view.setTimeOffset (1.25); // a whole division more: same phase, no rotation
    EXPECT_EQ (view.primaryColumns, rotated);
}

//==============================================================================
// Channel split

struct SplitCase
{
    const char* name;
    int mode;
    float left, right;
    // Expected primary and secondary values of the live columns.
    float primary, secondary;
};

class OscilloscopeSplitTest : public testing::TestWithParam<SplitCase>
{
};

// The ghost buffer holds the live input's channels swapped, right in channel 0 and left in channel
// 1. So each mode's ghost values follow from the live ones: mid and mono sums stay, the side term
// changes sign, and left and right trade places.
TEST_P (OscilloscopeSplitTest, EachModeSplitsLiveAndGhostTheSameWay)
{
    const auto& c = GetParam();
    OscilloscopeProbe view;
    view.setChannelMode (c.mode);
    view.setGhostVisible (true);
    view.setSidechainAvailable (true);
    view.applySampleRate (48000.0);

    juce::AudioBuffer<float> ghost (2, 500);
    ghost.clear();
    juce::FloatVectorOperations::fill (ghost.getWritePointer (0), c.right, 500);
    juce::FloatVectorOperations::fill (ghost.getWritePointer (1), c.left, 500);
    view.pushGhostData (ghost);
    view.feedConstant (500, c.left, c.right, 500);

    EXPECT_NEAR (view.primaryColumns[499], c.primary, 1e-6f);
    EXPECT_NEAR (view.secondaryColumns[499], c.secondary, 1e-6f);
    // The ghost got the channels swapped: only the side part changes sign.
    const int mode = (c.mode >= 1 && c.mode <= 3) ? c.mode : 0;
    const float ghostSecondary = mode == 1 ? c.left : mode == 0 ? -c.secondary : c.secondary;
    const float ghostPrimary = mode == 1 ? c.right : c.primary;
    EXPECT_NEAR (view.ghostPrimaryColumns[499], ghostPrimary, 1e-6f);
    EXPECT_NEAR (view.ghostSecondaryColumns[499], ghostSecondary, 1e-6f);
}

// Live input 0.6 left, 0.2 right: mid is (0.6 + 0.2)/2 = 0.4 and side (0.6 − 0.2)/2 = 0.2; mono
// sum puts 0.4 on both curves.
INSTANTIATE_TEST_SUITE_P (Modes, OscilloscopeSplitTest,
                          testing::Values (SplitCase { "MidSide", 0, 0.6f, 0.2f, 0.4f, 0.2f },
                                           SplitCase { "LeftRight", 1, 0.6f, 0.2f, 0.6f, 0.2f },
                                           SplitCase { "MonoSum", 3, 0.6f, 0.2f, 0.4f, 0.4f },
                                           SplitCase { "OutOfRangeIsMidSide", 9, 0.6f, 0.2f, 0.4f, 0.2f },
                                           SplitCase { "TonalTransientSilence", 2, 0.0f, 0.0f, 0.0f, 0.0f }),
                          [] (const testing::TestParamInfo<SplitCase>& info) { return std::string (info.param.name); });

// Mode 2 puts a transient share on the primary curve and a tonal share on the secondary. After
// 2000 silent samples a step to 0.5 shows almost wholly as transient; 40000 samples later the same
// level has settled almost wholly into the tonal share.
TEST (OscilloscopeSplitTest, TransientShareCarriesTheOnsetAndTheTonalShareTheSteadyTone)
{
    OscilloscopeProbe view;
    view.setChannelMode (2);
    view.applySampleRate (48000.0);
    view.feedConstant (2000, 0.0f, 0.0f, 2000);

    view.feedConstant (100, 0.5f, 0.5f, 100);
    const int onset = view.sweepColumn - 1;
    EXPECT_GT (view.primaryColumns[static_cast<size_t> (onset)], 0.45f);
    EXPECT_LT (view.secondaryColumns[static_cast<size_t> (onset)], 0.05f);

    view.feedConstant (40000, 0.5f, 0.5f);
    const int steady = view.sweepColumn - 1;
    EXPECT_LT (view.primaryColumns[static_cast<size_t> (steady)], 0.01f);
    EXPECT_GT (view.secondaryColumns[static_cast<size_t> (steady)], 0.49f);

    // A mode change starts the envelopes afresh: the same level is an onset again.
    view.setChannelMode (2);
    view.feedConstant (100, 0.5f, 0.5f, 100);
    EXPECT_GT (view.primaryColumns[static_cast<size_t> (view.sweepColumn - 1)], 0.45f);
}

// Ghost input is only decoded when shown and a sidechain is available. With visibility alone the
// ghost column stays 0; once available, the next block shows its channel 0 value 0.3 at column 999
// in left/right mode.
TEST (OscilloscopeGhostTest, GhostIsDecodedOnlyWhenShownAndPresent)
{
    OscilloscopeProbe view;
    view.setChannelMode (1);
    view.applySampleRate (48000.0);
    view.setGhostVisible (true); // no reference yet

    juce::AudioBuffer<float> ghost (2, 500);
    ghost.clear();
    juce::FloatVectorOperations::fill (ghost.getWritePointer (0), 0.3f, 500);
    view.pushGhostData (ghost);
    view.feedConstant (500, 0.1f, 0.1f, 500);
    EXPECT_FLOAT_EQ (view.ghostPrimaryColumns[499], 0.0f);

    view.setSidechainAvailable (true);
    view.pushGhostData (ghost);
    view.feedConstant (500, 0.1f, 0.1f, 500);
    EXPECT_FLOAT_EQ (view.ghostPrimaryColumns[999], 0.3f);
}

// Freezing and hiding each make the view drop incoming samples and empty the ghost ring, leaving
// columns and the sweep at 500. Hiding does not set the frozen flag.
TEST (OscilloscopeGhostTest, FrozenOrHiddenViewTakesNothingAndDiscardsTheGhost)
{
    for (const bool hide : { false, true })
    {
        OscilloscopeProbe view;
        view.setGhostVisible (true);
        view.setSidechainAvailable (true);
        view.applySampleRate (48000.0);
        view.feedConstant (500, 0.1f, 0.1f, 500);
        const auto before = view.primaryColumns;

        if (hide)
            view.setVisible (false);
        else
            view.setFrozen (true);
        EXPECT_EQ (view.isFrozen(), ! hide);

        juce::AudioBuffer<float> ghost (2, 4000);
        ghost.clear();
        view.pushGhostData (ghost);
        view.feedConstant (4000, 0.7f, 0.7f);
        EXPECT_EQ (view.primaryColumns, before) << (hide ? "hidden" : "frozen");
        EXPECT_EQ (view.sweepColumn, 500);
        EXPECT_EQ (view.ghostRing.getNumReady(), 0);
    }
}

//==============================================================================
// Colour

TEST (OscilloscopeColourTest, FreeRunningColoursEachStretchByItsCentroid)
{
    OscilloscopeProbe view;
    view.setChannelMode (1);
    view.setSpectralColoring (true);
    view.applySampleRate (48000.0);
    // Left carries 1000 Hz and right 8000 Hz. At 48 kHz a 24000-column window holds exactly 500
    // and 4000 cycles, and the hues should be about 0.470 and 0.720.
    const auto tones = [] (int c, long long i)
    {
        const double f = c == 0 ? 1000.0 : 8000.0;
        return static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * f * static_cast<double> (i) / 48000.0));
    };
    // Both tones repeat exactly within the window, so the second pass joins the first without
    // a seam; the stretches coloured in the second pass see the tone on both sides.
    view.feed (24000, tones, 2048);
    view.feed (8192, tones, 2048);

    for (int column : { 1000, 4000, 7000 })
    {
        EXPECT_NEAR (view.primaryHues[static_cast<size_t> (column)], expectedHue (1000.0), 0.02f) << column;
        EXPECT_NEAR (view.secondaryHues[static_cast<size_t> (column)], expectedHue (8000.0), 0.02f) << column;
    }
}

TEST (OscilloscopeColourTest, CatchUpAfterAJumpIsSpreadOverTicks)
{
    OscilloscopeProbe view;
    view.setChannelMode (1);
    view.setTimeDivision (7); // 16 s at 120 BPM
    view.applySampleRate (44100.0);
    const auto tone = [] (int, long long i)
    {
        return static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * static_cast<double> (i) / 44100.0));
    };
    view.feed (705600, tone, 8000); // a whole window while free-running
    ASSERT_EQ (view.columnCount, 705600);

    view.setSpectralColoring (true);
    // Beat 31.875 is 31.875/32 = 0.99609375 of the 32-beat window; 0.99609375 × 705600 =
    // 702843.75, which lands on column 702843.
    view.setTransportPosition (31.875, true, 0.0, 0.0);
    view.feed (64, tone, 64);
    const int pos = view.sweepColumn;
    ASSERT_EQ (pos, 702843);

    // Hue colouring catches up from column 0 by kMaxHueBlocksPerTick blocks of kHueBlock columns
    // per tick; hueCursor marks how far it got, and columns past it keep hue 0.
    const int perTick = OscilloscopeView::kMaxHueBlocksPerTick * OscilloscopeView::kHueBlock;
    EXPECT_EQ (view.hueCursor, perTick);
    EXPECT_NEAR (view.primaryHues[static_cast<size_t> (perTick - 1)], expectedHue (1000.0), 0.02f);
    EXPECT_EQ (view.primaryHues[static_cast<size_t> (perTick)], 0.0f);

    int ticks = 1;
    while (view.hueCursor < pos && ticks < 100)
    {
        view.feed (64, tone, 64); // jitter: the sweep stays
        ++ticks;
    }
    EXPECT_EQ (view.hueCursor, pos);
    // One tick per started chunk: the tick count is pos / perTick rounded up.
    EXPECT_EQ (ticks, (pos + perTick - 1) / perTick);
    EXPECT_NEAR (view.primaryHues[static_cast<size_t> (pos / 2)], expectedHue (1000.0), 0.02f);
    EXPECT_NEAR (view.primaryHues[static_cast<size_t> (pos - 4000)], expectedHue (1000.0), 0.02f);
}

//==============================================================================
// Stored draw order

struct DrawOrderCase
{
    const char* name;
    // Value written under curveDrawOrder before the view is built; nullopt writes nothing.
    std::optional<const char*> stored;
    std::vector<OscilloscopeView::CurveType> expected;
};

class OscilloscopeDrawOrderTest : public testing::TestWithParam<DrawOrderCase>
{
};

// Entries are curve indices, Ghost 0, Primary 1, Secondary 2. Indices above 2 are dropped, blanks
// and trailing characters in an entry are tolerated, and the order is taken only when exactly
// three entries remain, repeats included; otherwise Ghost, Primary, Secondary is kept.
TEST_P (OscilloscopeDrawOrderTest, StoredOrderIsAdoptedOnlyWithExactlyThreeCurves)
{
    // Settings go to a temporary home, so each case sees only what it writes.
    velmo::test::TemporaryHome home;
    if (GetParam().stored)
    {
        // The properties scope ends before the view is built, and the view's order is checked
        // right after construction.
        AnalyzerSettings::ScopedProperties props;
        ASSERT_TRUE (props);
        props->setValue ("curveDrawOrder", juce::String (*GetParam().stored));
    }
    OscilloscopeProbe view;
    EXPECT_EQ (view.drawOrder, GetParam().expected);
}

using CT = OscilloscopeView::CurveType;
// For example 3,4,2,0,1 drops 3 and 4 and leaves 2,0,1, three entries, so it is taken; 0,1,2,1 has
// four valid entries and is rejected.
INSTANTIATE_TEST_SUITE_P (
    Stored, OscilloscopeDrawOrderTest,
    testing::Values (DrawOrderCase { "Absent", std::nullopt, { CT::Ghost, CT::Primary, CT::Secondary } },
                     DrawOrderCase { "Reversed", "2,1,0", { CT::Secondary, CT::Primary, CT::Ghost } },
                     DrawOrderCase { "Repeats", "1,1,1", { CT::Primary, CT::Primary, CT::Primary } },
                     DrawOrderCase { "TooFew", "0,1", { CT::Ghost, CT::Primary, CT::Secondary } },
                     DrawOrderCase { "TooMany", "0,1,2,1", { CT::Ghost, CT::Primary, CT::Secondary } },
                     DrawOrderCase { "SpectrumOrder", "1,2,0,3,4", { CT::Primary, CT::Secondary, CT::Ghost } },
                     DrawOrderCase { "OthersDropped", "3,4,2,0,1", { CT::Secondary, CT::Ghost, CT::Primary } },
                     DrawOrderCase { "BlanksAndTrailing", " 2, 1x,0", { CT::Secondary, CT::Primary, CT::Ghost } },
                     DrawOrderCase { "Empty", "", { CT::Ghost, CT::Primary, CT::Secondary } }),
    [] (const testing::TestParamInfo<DrawOrderCase>& info) { return std::string (info.param.name); });
} // namespace
