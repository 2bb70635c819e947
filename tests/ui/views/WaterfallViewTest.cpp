/*
 * Tests WaterfallView by driving it by hand: TestWaterfall stops the timer and exposes protected
 * state, and Feeder pushes live or reference audio in blocks of at most 512 samples, then runs one
 * tick. A posted sample rate is only taken on the next tick. After each FFT size change a full
 * frame of warm-up must pass before any row appears. After that, every whole hop of samples
 * becomes one row of a lane, at most four per tick. Each lane keeps a ring of rows: `values` holds
 * -1 for a row never written and 0..1 for a level (-100 dB to 0 dB), `image` holds its colours,
 * and `topRow` marks the newest row. Most tests call prepareAt48k first so that row counts start
 * from an empty history and a hop counter of 0.
 */
#include "ui/views/WaterfallView.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TestSignals.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace
{
using velmo::test::colourDistance;

// Plot of 1000 x 200 pixels.
constexpr int kWidth = 1062;
// The widths add up as 40 left margin + 1000 plot + 22 right margin = 1062, and the heights as 24
// top margin + 200 plot + 26 bottom margin = 250; tests that need another plot height add 50 to it
// for the same reason.
constexpr int kHeight = 250;
constexpr int kPlotX = 40;
constexpr int kPlotY = 24;

// Using-declarations lift the protected rings, hop counter, warm-up count, row buffer and pushRow
// into public view. Because the timer is stopped, nothing happens between ticks unless a test
// calls runTick.
class TestWaterfall : public WaterfallView
{
public:
    TestWaterfall()
    {
        stopTimer(); // the tests drive the ticks
        // A hidden view adds no rows, as the frozen-or-hidden test shows, so the view must be
        // visible before any row can be counted.
        setVisible (true);
        // Setting the size lays out the plot and builds the lane images, so a fresh view already
        // has a 1000 x 200 main lane.
        setSize (kWidth, kHeight);
    }

    using AudioVisualizerBase::ring;
    using AudioVisualizerBase::runTick;
    using WaterfallView::ghostRing;
    using WaterfallView::hopCounter;
    using WaterfallView::mainRow;
    using WaterfallView::pushRow;
    using WaterfallView::warmupRemaining;

    // Returns the non-const lane that pushRow writes into; the tests otherwise read lanes through
    // getMainLane.
    Lane& mainLaneForTest() { return mainLane; }

    // Posts the rate and takes it on a tick without audio.
    void useSampleRate (double rate)
    {
        setSampleRate (rate);
        // Without this tick the hop size and the display range would still follow the previous
        // rate, for example the 368-sample hop of the 44.1 kHz default.
        runTick();
    }
};

using Fill = std::function<void (juce::AudioBuffer<float>&, juce::int64 offset)>;

// Pushes `samples` of a signal in blocks of at most 512 and runs one tick.
struct Feeder
{
    // Receives the absolute sample offset of each block, so a signal stays continuous across
    // blocks and ticks.
    Fill fill;
    // The count of samples this feeder has pushed so far; it is the offset the next block starts
    // at.
    juce::int64 position = 0;

    // With `ghost` set, the samples go to the reference ring and no tick runs. The data waits
    // there until the next live tick, which is why the tests push the reference before the live
    // block.
    void tick (TestWaterfall& view, int samples, bool ghost = false)
    {
        // Allocated once at the largest block size; the loop below only shrinks it.
        juce::AudioBuffer<float> block (2, 512);
        for (int done = 0; done < samples;)
        {
            const int n = std::min (512, samples - done);
            // Resizes without reallocating, for example to 488 for the last part of 1000 samples
            // after one block of 512.
            block.setSize (2, n, false, false, true);
            fill (block, position);
            if (ghost)
                view.pushGhostData (block);
            else
                view.pushStereoData (block);
            position += n;
            done += n;
        }
        // Only a live push runs the tick, so a reference push followed by a live push is consumed
        // by that one tick.
        if (! ghost)
            view.runTick();
    }

    void ticks (TestWaterfall& view, int count, int samplesPerTick)
    {
        for (int i = 0; i < count; ++i)
            tick (view, samplesPerTick);
    }
};

// Captures the frequency, rate and amplitude by value, so the returned Fill stays usable after the
// caller's locals are gone.
Fill sine (double frequency, double rate, float amplitude)
{
    return [=] (juce::AudioBuffer<float>& b, juce::int64 offset) { velmo::test::fillSine (b, frequency, rate, offset, amplitude); };
}

// Rows of a lane that hold a written row (a history cleared to -1 has none).
int writtenRows (const WaterfallView::Lane& lane)
{
    // A lane with an empty area has no image and no values, so it counts as having no rows.
    if (! lane.image.isValid())
        return 0;
    const int width = lane.image.getWidth();
    int rows = 0;
    for (int y = 0; y < lane.image.getHeight(); ++y)
        rows += lane.values[static_cast<size_t> (y * width)] >= 0.0f ? 1 : 0;
    return rows;
}

// The stored level at a column of the row that is `age` rows old (0 the newest).
float valueAt (const WaterfallView::Lane& lane, int column, int age = 0)
{
    const int width = lane.image.getWidth();
    // The newest row sits at topRow, and older rows follow at higher indices, wrapping at the
    // image height. For example, with a height of 200 and topRow 199, age 1 is row 0.
    const int row = (lane.topRow + age) % lane.image.getHeight();
    return lane.values[static_cast<size_t> (row * width + column)];
}

int litPixels (const WaterfallView::Lane& lane, float threshold)
{
    int lit = 0;
    // Counts over every row, unwritten ones included; their -1 lies below any threshold used here.
    for (float v : lane.values)
        lit += v > threshold ? 1 : 0;
    return lit;
}

int columnOf (const WaterfallView& view, double frequency)
{
    // The column is the x position inside the plot, which is also the column of the lane's image
    // and values, because the lane is as wide as the plot.
    return juce::roundToInt (view.getDisplayRange().frequencyToX (static_cast<float> (frequency),
                                                                  static_cast<float> (view.getPlotArea().getWidth())));
}

juce::Colour lutColourForDb (const WaterfallView& view, float db)
{
    // Maps -100 dB to 0 and 0 dB to 1, then rounds to a table index at brightness 1. For example,
    // -20 dB gives r = 0.8 and index (int)(204 + 0.5) = 204, and -50 dB gives (int)(127.5 + 0.5) =
    // 128.
    const float r = (db + 100.0f) / 100.0f;
    return view.getColourLut()[static_cast<size_t> (static_cast<int> (255.0f * r + 0.5f))];
}

// Warm-up at 48 kHz done and the history cleared, hop counter at 0.
void prepareAt48k (TestWaterfall& view, Feeder& feeder)
{
    // Takes the 48 kHz rate on a tick, so the default 120 rows a second give a hop of 400 samples.
    view.useSampleRate (48000.0);
    // One frame of samples ends the warm-up, which equals the FFT size after any order change.
    feeder.tick (view, view.getFftSize());
    // The warm-up tick may already have written rows; clearing them lets each test count rows from
    // zero.
    view.clearHistory();
    // Without this reset, samples left over from the warm-up tick would shift where the next row
    // falls; with it, the next 400 samples make exactly one row.
    view.hopCounter = 0;
}

//==============================================================================
struct HopCase
{
    // Each case gives a rate, rows per second, FFT order and the hop those settings must produce.
    std::string name;
    double rate;
    int rowsPerSecond;
    int order;
    int hop;
};

class WaterfallHopTest : public testing::TestWithParam<HopCase>
{
};

TEST_P (WaterfallHopTest, HopIsTheRateOverRowsPerSecondWithinOneFrame)
{
    const auto& param = GetParam();
    TestWaterfall view;
    view.setScrollRate (param.rowsPerSecond);
    view.useSampleRate (param.rate);
    view.setFftOrder (param.order); // the clamp to one frame follows the new size
    // The hop is the rate over rows per second, rounded, with rows per second clamped to 1..1000
    // and the hop clamped to one frame. Examples: 44100 / 120 = 367.5 gives 368, 8000 / 240 gives
    // 33, 192000 / 30 = 6400 is cut to the 2048 of order 11, 5000 rows becomes 1000 for a hop of
    // 48, and 0 rows becomes 1, whose hop of 48000 is cut to 8192.
    EXPECT_EQ (view.getHopSize(), param.hop);
}

INSTANTIATE_TEST_SUITE_P (Rates, WaterfallHopTest,
                          testing::Values (HopCase { "Rate48k_120rows", 48000.0, 120, 12, 400 },
                                           HopCase { "Rate44k_120rows", 44100.0, 120, 12, 368 },
                                           HopCase { "Rate8k_240rows", 8000.0, 240, 12, 33 },
                                           HopCase { "Rate192k_30rows_Order11ClampedToFrame", 192000.0, 30, 11, 2048 },
                                           HopCase { "Rate48k_ScrollRateClampedTo1000", 48000.0, 5000, 12, 48 },
                                           HopCase { "Rate48k_ScrollRateClampedTo1", 48000.0, 0, 13, 8192 }),
                          [] (const testing::TestParamInfo<HopCase>& info) { return info.param.name; });

TEST (WaterfallViewTest, ConstructionUsesOrder12At120RowsWithAFullFrameOfWarmUp)
{
    TestWaterfall view;
    EXPECT_EQ (view.getFftOrder(), 12);
    EXPECT_EQ (view.getFftSize(), 4096);
    EXPECT_EQ (view.getScrollRate(), 120);
    EXPECT_EQ (view.getHopSize(), 368); // the base's 44.1 kHz
    // The warm-up is one full frame of the default order 12.
    EXPECT_EQ (view.warmupRemaining, 4096);
    EXPECT_TRUE (view.isReassignEnabled());
    EXPECT_EQ (view.getColourScheme(), 0);
    EXPECT_FALSE (view.isGhostLaneVisible());
    EXPECT_TRUE (view.getFollowNyquist());
    EXPECT_TRUE (view.isOpaque());
}

// The FFT size changes the rings through their working-size handshake: two frames of FIFO
// (at least two ticks at the highest rate) and one frame of history, on both the live and
// the reference ring.
TEST (WaterfallViewTest, FftOrderSetsBothRingsAndIsClamped)
{
    TestWaterfall view;
    // A requested order of 20 becomes 13, and 2 becomes 11, so the accepted range is 11..13.
    for (const auto& [requested, order] : { std::pair { 11, 11 }, std::pair { 13, 13 }, std::pair { 20, 13 }, std::pair { 2, 11 } })
    {
        view.setFftOrder (requested);
        EXPECT_EQ (view.getFftOrder(), order);
        const int n = 1 << order;
        for (const AudioRingBuffer* r : { &view.ring, &view.ghostRing })
        {
            // The FIFO holds two frames, but never less than the base's minimum working size; the
            // history holds exactly one frame.
            EXPECT_EQ (r->getWorkingSize(), std::max (2 * n, AudioVisualizerBase::minFifoWorkingSize));
            EXPECT_EQ (r->getHistorySize(), n);
            EXPECT_TRUE (r->isAccepting());
        }
        // Every order change restarts the warm-up at one full frame, even when the order is
        // clamped.
        EXPECT_EQ (view.warmupRemaining, n);
    }
}

TEST (WaterfallViewTest, NoRowUntilAFullFrameArrivedAfterAnFftSizeChange)
{
    TestWaterfall view;
    Feeder feeder { sine (1000.0, 48000.0, 0.5f) };
    view.useSampleRate (48000.0);
    view.setFftOrder (13);

    feeder.tick (view, 8000);
    EXPECT_EQ (writtenRows (view.getMainLane()), 0);
    // At order 13 the warm-up is 8192 samples, and 8192 - 8000 = 192 are still missing.
    EXPECT_EQ (view.warmupRemaining, 192);

    feeder.tick (view, 192); // the frame is complete; its 192 samples are not yet a hop
    EXPECT_EQ (writtenRows (view.getMainLane()), 0);
    // Hops are counted only after the warm-up, so it takes these 208 samples plus the 192 above,
    // 400 in all, to make the first row.
    feeder.tick (view, 208);
    EXPECT_EQ (writtenRows (view.getMainLane()), 1);
}

struct RowsCase
{
    std::string name;
    int rowsPerSecond;
    std::vector<int> samplesPerTick;
    std::vector<int> rowsAfterTick;
    int remainder;
};

class WaterfallRowsPerTickTest : public testing::TestWithParam<RowsCase>
{
};

// Samples that are left over carry into the next tick, but a tick writes at most four rows.
TEST_P (WaterfallRowsPerTickTest, WholeHopsBecomeRowsAtMostFourPerTick)
{
    const auto& param = GetParam();
    TestWaterfall view;
    Feeder feeder { sine (1000.0, 48000.0, 0.5f) };
    view.setScrollRate (param.rowsPerSecond);
    prepareAt48k (view, feeder);

    for (size_t i = 0; i < param.samplesPerTick.size(); ++i)
    {
        feeder.tick (view, param.samplesPerTick[i]);
        EXPECT_EQ (writtenRows (view.getMainLane()), param.rowsAfterTick[i]) << "after tick " << i;
    }
    // The remainder is the count of samples not yet used up by a whole hop.
    EXPECT_EQ (view.hopCounter, param.remainder);
}

// At 120 rows the hop is 400, so 1000 samples give 2 rows with 200 left over. 4000 samples would
// be 10 hops, yet they give 4 rows and nothing carries over. At 240 rows the hop is 200: 768
// samples give 3 rows with 168 left, 168 + 768 = 936 give 4 more with 136 left, and 136 + 768 =
// 904 give 4 more with 104 left. At 30 rows the hop is 1600, and 3 x 768 = 2304 give one row with
// 704 left.
INSTANTIATE_TEST_SUITE_P (
    Ticks, WaterfallRowsPerTickTest,
    testing::Values (RowsCase { "OneHop", 120, { 400 }, { 1 }, 0 },
                     RowsCase { "RemainderCarriesOver", 120, { 399, 1 }, { 0, 1 }, 0 },
                     RowsCase { "TwoHopsAndAHalf", 120, { 1000 }, { 2 }, 200 },
                     RowsCase { "StallGivesExactlyFour", 120, { 4000 }, { 4 }, 0 },
                     RowsCase { "Rate240_SixteenMsTicks", 240, { 768, 768, 768 }, { 3, 7, 11 }, 104 },
                     RowsCase { "Rate30_SixteenMsTicks", 30, { 768, 768, 768 }, { 0, 0, 1 }, 704 }),
    [] (const testing::TestParamInfo<RowsCase>& info) { return info.param.name; });

TEST (WaterfallViewTest, ScrollRateRestartsTheHopCountAndKeepsTheHistory)
{
    TestWaterfall view;
    Feeder feeder { sine (1000.0, 48000.0, 0.5f) };
    prepareAt48k (view, feeder);
    feeder.tick (view, 1000);
    // 1000 samples at a 400-sample hop make 2 rows and leave 200 in the hop counter.
    ASSERT_EQ (writtenRows (view.getMainLane()), 2);

    view.setScrollRate (60);
    // A new scroll rate drops the 200 leftover samples instead of carrying them into the new hop
    // of 48000 / 60 = 800.
    EXPECT_EQ (view.hopCounter, 0);
    EXPECT_EQ (view.getHopSize(), 800);
    EXPECT_EQ (writtenRows (view.getMainLane()), 2);
}

//==============================================================================
struct RangeCase
{
    std::string name;
    double rate;
    int order;
    bool followNyquist;
    float minFreq;
    float maxFreq;
};

class WaterfallRangeTest : public testing::TestWithParam<RangeCase>
{
};

TEST_P (WaterfallRangeTest, RangeStartsAtTheBinWidthOr20HzAndEndsAtNyquistOr20k)
{
    const auto& param = GetParam();
    TestWaterfall view;
    view.setFftOrder (param.order);
    view.setFollowNyquist (param.followNyquist);
    // The rate is taken last, on a tick, after the order and the Nyquist setting are in place.
    view.useSampleRate (param.rate);

    const auto& range = view.getDisplayRange();
    EXPECT_FLOAT_EQ (range.minFreq, param.minFreq);
    EXPECT_FLOAT_EQ (range.maxFreq, param.maxFreq);
    EXPECT_NEAR (range.log2Span, std::log2 (param.maxFreq / param.minFreq), 1.0e-5f);
}

// The lowest frequency is the larger of 20 Hz and the bin width rate / 2^order. For example,
// 192000 / 2048 = 93.75, 768000 / 2048 = 375, and 44100 / 4096 is about 10.8, which gives 20. The
// top is Nyquist when following it, and 20 kHz in the fixed cases shown.
INSTANTIATE_TEST_SUITE_P (Ranges, WaterfallRangeTest,
                          testing::Values (RangeCase { "Follow44k_Order12", 44100.0, 12, true, 20.0f, 22050.0f },
                                           RangeCase { "Follow192k_Order11", 192000.0, 11, true, 93.75f, 96000.0f },
                                           RangeCase { "Fixed192k_Order11", 192000.0, 11, false, 93.75f, 20000.0f },
                                           RangeCase { "Fixed48k_Order13", 48000.0, 13, false, 20.0f, 20000.0f },
                                           RangeCase { "Follow768k_Order11", 768000.0, 11, true, 375.0f, 384000.0f }),
                          [] (const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

//==============================================================================
struct ToneCase
{
    std::string name;
    int scheme;
    float levelDb;
};

class WaterfallToneTest : public testing::TestWithParam<ToneCase>
{
};

// A steady tone on a bin centre is drawn in the newest row at the top of the lane, in its
// column and in the colour of its level; a change of tone pushes the old one down.
TEST_P (WaterfallToneTest, SteadyToneLandsInItsColumnRowAndColour)
{
    const auto& param = GetParam();
    TestWaterfall view;
    view.setColourScheme (param.scheme);
    // The bin width of order 12 at 48 kHz, about 11.72 Hz.
    const double binHz = 48000.0 / 4096.0;
    // Bin centres clear of the axis lines drawn over the lanes.
    const double first = 90 * binHz;   // 1055 Hz
    const double second = 310 * binHz; // 3633 Hz
    const auto amplitude = juce::Decibels::decibelsToGain (param.levelDb);

    Feeder feeder { sine (first, 48000.0, amplitude) };
    prepareAt48k (view, feeder);
    // 5 ticks of 800 samples at a 400-sample hop make 10 rows.
    feeder.ticks (view, 5, 800); // 10 rows of the first tone

    const int firstColumn = columnOf (view, first);
    const int secondColumn = columnOf (view, second);
    // The stored value is the level mapped from -100..0 dB onto 0..1, for example 0.8 for -20 dB.
    EXPECT_NEAR (valueAt (view.getMainLane(), firstColumn), (param.levelDb + 100.0f) / 100.0f, 0.002f);

    auto image = velmo::test::renderComponent (view);
    // The newest row is drawn on the top line of the plot, at kPlotY.
    EXPECT_TRUE (velmo::test::pixelIs (image, kPlotX + firstColumn, kPlotY, lutColourForDb (view, param.levelDb), 3));

    // Switch tones: a full frame of the second tone (four rows at most in that tick), then
    // 10 more rows of it.
    feeder.fill = sine (second, 48000.0, amplitude);
    // These 4096 samples span more than 10 hops, but the tick writes only 4 rows; the 5 ticks
    // after it add 10 more, 14 in all.
    feeder.tick (view, 4096);
    feeder.ticks (view, 5, 800);
    const int newRows = writtenRows (view.getMainLane()) - 10;
    ASSERT_EQ (newRows, 14);

    image = velmo::test::renderComponent (view);
    const auto toneColour = lutColourForDb (view, param.levelDb);
    EXPECT_TRUE (velmo::test::pixelIs (image, kPlotX + secondColumn, kPlotY, toneColour, 3));
    EXPECT_GT (colourDistance (image.getPixelAt (kPlotX + firstColumn, kPlotY), toneColour), 20);
    // The newest row of the first tone now lies just below them.
    const int firstToneRow = kPlotY + newRows;
    EXPECT_TRUE (velmo::test::pixelIs (image, kPlotX + firstColumn, firstToneRow, toneColour, 3));
    EXPECT_GT (colourDistance (image.getPixelAt (kPlotX + secondColumn, firstToneRow), toneColour), 20);
}

INSTANTIATE_TEST_SUITE_P (Levels, WaterfallToneTest,
                          testing::Values (ToneCase { "HeatMapMinus20dB", 0, -20.0f },
                                           ToneCase { "MonoMinus20dB", 3, -20.0f },
                                           ToneCase { "ViridisMinus50dB", 2, -50.0f },
                                           ToneCase { "FireMinus6dB", 1, -6.0f }),
                          [] (const testing::TestParamInfo<ToneCase>& info) { return info.param.name; });

TEST (WaterfallViewTest, PlainSpectrogramShowsTheToneNearItsLevel)
{
    TestWaterfall view;
    view.setReassignEnabled (false);
    // Bin 85 exactly, about 996 Hz, so the tone sits on a bin centre.
    const double frequency = 85 * 48000.0 / 4096.0;
    Feeder feeder { sine (frequency, 48000.0, 0.1f) };
    prepareAt48k (view, feeder);
    feeder.ticks (view, 2, 800);

    // The column's frequency is up to half a column off the bin centre.
    EXPECT_NEAR (valueAt (view.getMainLane(), columnOf (view, frequency)), 0.8f, 0.01f);
    // 4000 Hz is far from the tone; 0.1 stands for -90 dB.
    EXPECT_LT (valueAt (view.getMainLane(), columnOf (view, 4000.0)), 0.1f);
}

// What the sharpening buys, measured on the same signal with and without it.
TEST (WaterfallViewTest, ReassignmentConcentratesAToneIntoFewerPixels)
{
    const auto litFor = [] (bool reassign)
    {
        TestWaterfall view;
        view.setReassignEnabled (reassign);
        // Bin 85.5, halfway between two bin centres, where a plain spectrum spreads most.
        Feeder feeder { sine (85.5 * 48000.0 / 4096.0, 48000.0, 0.1f) }; // between two bins
        prepareAt48k (view, feeder);
        // 10 ticks of 800 samples make 20 rows; the threshold of 0.4 is -60 dB on the 0..1 scale.
        feeder.ticks (view, 10, 800);
        return litPixels (view.getMainLane(), 0.4f); // above -60 dB
    };

    const int plain = litFor (false);
    const int sharp = litFor (true);
    testing::Test::RecordProperty ("plainPixels", plain);
    testing::Test::RecordProperty ("reassignedPixels", sharp);
    // Twenty lit pixels in twenty rows means one column per row.
    EXPECT_EQ (sharp, 20) << "one column in each of the 20 rows";
    EXPECT_GE (plain, 5 * sharp) << "plain " << plain << ", reassigned " << sharp;
}

TEST (WaterfallViewTest, ReassignmentConcentratesAClickIntoFewerPixels)
{
    const auto litFor = [] (bool reassign)
    {
        TestWaterfall view;
        view.setReassignEnabled (reassign);
        // At 240 rows a second the hop is 200, so the click is seen in more rows.
        view.setScrollRate (240);
        juce::int64 clickAt = -1;
        Feeder feeder { [&clickAt] (juce::AudioBuffer<float>& b, juce::int64 offset)
                        {
                            b.clear();
                            if (clickAt >= offset && clickAt < offset + b.getNumSamples())
                                for (int ch = 0; ch < 2; ++ch)
                                    b.setSample (ch, static_cast<int> (clickAt - offset), 1.0f);
                        } };
        prepareAt48k (view, feeder);
        // The click is placed 100 samples after the preparation, so it enters a frame that is
        // already running.
        clickAt = feeder.position + 100;
        // 12 x 768 = 9216 samples, more than twice the 4096-sample frame, so the click also leaves
        // the window again.
        feeder.ticks (view, 12, 768); // the click passes through the whole window
        // 0.12 on the 0..1 scale is -88 dB.
        return litPixels (view.getMainLane(), 0.12f); // above -88 dB
    };

    const int plain = litFor (false);
    const int sharp = litFor (true);
    testing::Test::RecordProperty ("plainPixels", plain);
    testing::Test::RecordProperty ("reassignedPixels", sharp);
    EXPECT_GT (sharp, 0);
    EXPECT_LT (sharp, plain) << "plain " << plain << ", reassigned " << sharp;
}

//==============================================================================
// Channel mode 1 analyses the left channel; mode 2 uses the plain spectrum even with
// sharpening on, whose transient curve loses a steady tone within a few frames.
TEST (WaterfallViewTest, ChannelModeSelectsTheSignalAndThePath)
{
    const double frequency = 85 * 48000.0 / 4096.0;
    const auto toneLevel = [frequency] (int mode, float left, float right)
    {
        TestWaterfall view;
        view.setChannelMode (mode);
        Feeder feeder { [=] (juce::AudioBuffer<float>& b, juce::int64 offset)
                        {
                            velmo::test::fillSine (b, frequency, 48000.0, offset, 1.0f);
                            b.applyGain (0, 0, b.getNumSamples(), left);
                            b.applyGain (1, 0, b.getNumSamples(), right);
                        } };
        prepareAt48k (view, feeder);
        feeder.ticks (view, 10, 800);
        // Turns the stored 0..1 value back into dB.
        return valueAt (view.getMainLane(), columnOf (view, frequency)) * 100.0f - 100.0f;
    };

    // A right-only amplitude of 0.2 gives -20 dB in mode 0, which fits a mid of (L + R) / 2 = 0.1.
    EXPECT_NEAR (toneLevel (0, 0.0f, 0.2f), -20.0f, 0.2f); // mid of a right-only tone
    // Exactly -100 dB: with a silent left channel, mode 1 stores the bottom of the range in that
    // column.
    EXPECT_EQ (toneLevel (1, 0.0f, 0.2f), -100.0f);         // left alone: nothing
    EXPECT_NEAR (toneLevel (1, 0.1f, 0.0f), -20.0f, 0.2f);
    EXPECT_NEAR (toneLevel (3, 0.1f, 0.1f), -20.0f, 0.2f);
    EXPECT_LT (toneLevel (2, 0.1f, 0.1f), -30.0f);
}

TEST (WaterfallViewTest, ChannelModeOutsideTheKnownOnesIsMidSide)
{
    TestWaterfall view;
    // Mode 2 first, so the check below shows that an unknown mode gives 0 rather than keeping the
    // mode set before it.
    view.setChannelMode (2);
    view.setChannelMode (9);
    EXPECT_EQ (view.getChannelMode(), 0);
    view.setChannelMode (-1);
    EXPECT_EQ (view.getChannelMode(), 0);
}

//==============================================================================
TEST (WaterfallViewTest, FrozenOrHiddenAddsNoRowsAndDiscardsTheReference)
{
    for (const bool hide : { false, true })
    {
        TestWaterfall view;
        Feeder feeder { sine (1000.0, 48000.0, 0.5f) };
        view.setGhostLaneVisible (true);
        prepareAt48k (view, feeder);
        if (hide)
            view.setVisible (false);
        else
            view.setFrozen (true);

        // The reference samples wait in the ring until a live tick runs.
        feeder.tick (view, 3000, true);
        EXPECT_EQ (view.ghostRing.getNumReady(), 3000);
        // The live tick writes no row, yet it empties the reference ring, so reference audio does
        // not pile up while nothing is drawn.
        feeder.tick (view, 3000);
        EXPECT_EQ (writtenRows (view.getMainLane()), 0) << (hide ? "hidden" : "frozen");
        EXPECT_EQ (writtenRows (view.getGhostLane()), 0);
        EXPECT_EQ (view.ghostRing.getNumReady(), 0);

        view.setVisible (true);
        view.setFrozen (false);
        feeder.tick (view, 400);
        // Only one row results: if the 3000 samples from the paused tick had been counted, 3400
        // samples would have given 4 rows.
        EXPECT_EQ (writtenRows (view.getMainLane()), 1);
    }
}

// The reference lane shows the reference feed, the live lane the input; hidden, the
// reference lane has no area and nothing is computed for it.
TEST (WaterfallViewTest, ReferenceLaneShowsTheReferenceSignal)
{
    TestWaterfall view;
    const double live = 85 * 48000.0 / 4096.0;
    // Bin 341, about 3996 Hz, far from the live tone's bin 85.
    const double reference = 341 * 48000.0 / 4096.0;
    Feeder liveFeeder { sine (live, 48000.0, 0.1f) };
    Feeder referenceFeeder { sine (reference, 48000.0, 0.1f) };

    view.setGhostLaneVisible (true);
    prepareAt48k (view, liveFeeder);
    // Each round pushes the reference first, so the live tick that follows consumes both; 8 rounds
    // make 16 rows in each lane.
    for (int i = 0; i < 8; ++i)
    {
        referenceFeeder.tick (view, 800, true);
        liveFeeder.tick (view, 800);
    }

    const auto& main = view.getMainLane();
    const auto& ghost = view.getGhostLane();
    EXPECT_EQ (writtenRows (ghost), writtenRows (main));
    EXPECT_NEAR (valueAt (main, columnOf (view, live)), 0.8f, 0.002f);
    // Exactly 0, the bottom of the range: the reference tone does not reach the live lane, and the
    // next line shows the same the other way round.
    EXPECT_EQ (valueAt (main, columnOf (view, reference)), 0.0f);
    EXPECT_NEAR (valueAt (ghost, columnOf (view, reference)), 0.8f, 0.002f);
    EXPECT_EQ (valueAt (ghost, columnOf (view, live)), 0.0f);

    view.setGhostLaneVisible (false);
    // Hiding the lane frees its image, since its area is empty.
    EXPECT_FALSE (view.getGhostLane().image.isValid());
    liveFeeder.tick (view, 800);
    // Only 2 rows, not 16 + 2: hiding the reference lane also cleared the main lane's history.
    EXPECT_EQ (writtenRows (view.getMainLane()), 2);
}

//==============================================================================
struct LaneCase
{
    std::string name;
    int plotHeight;
    bool ghostVisible;
    juce::Rectangle<int> main;
    juce::Rectangle<int> ghost;
};

class WaterfallLaneLayoutTest : public testing::TestWithParam<LaneCase>
{
};

TEST_P (WaterfallLaneLayoutTest, LanesSplitThePlotWithAFourPixelGap)
{
    const auto& param = GetParam();
    TestWaterfall view;
    view.setGhostLaneVisible (param.ghostVisible);
    view.setSize (kWidth, param.plotHeight + 50);

    EXPECT_EQ (view.getMainLane().area, param.main);
    EXPECT_EQ (view.getGhostLane().area, param.ghost);
    for (const auto* lane : { &view.getMainLane(), &view.getGhostLane() })
    {
        // A lane has an image exactly when its area is not empty, and then holds one value per
        // pixel.
        EXPECT_EQ (lane->image.isValid(), ! lane->area.isEmpty());
        if (lane->image.isValid())
        {
            EXPECT_EQ (lane->image.getBounds(), lane->area.withZeroOrigin());
            EXPECT_EQ (lane->values.size(), static_cast<size_t> (lane->area.getWidth() * lane->area.getHeight()));
        }
        else
            EXPECT_TRUE (lane->values.empty());
    }
}

// With the reference lane, the plot height minus the 4-pixel gap is split with the odd pixel going
// to the main lane. For example, 300 - 4 = 296 gives 148 + 148 with the reference lane at 24 + 148
// + 4 = 176, and 301 - 4 = 297 gives 149 + 148 at 177. Heights below the gap leave both lanes
// empty, the reference lane placed at 24 + 3 = 27 or at 24.
INSTANTIATE_TEST_SUITE_P (
    Heights, WaterfallLaneLayoutTest,
    testing::Values (LaneCase { "Height300_Alone", 300, false, { 40, 24, 1000, 300 }, {} },
                     LaneCase { "Height300_WithReference", 300, true, { 40, 24, 1000, 148 }, { 40, 176, 1000, 148 } },
                     LaneCase { "Height301_WithReference", 301, true, { 40, 24, 1000, 149 }, { 40, 177, 1000, 148 } },
                     LaneCase { "Height3_WithReference", 3, true, { 40, 24, 1000, 0 }, { 40, 27, 1000, 0 } },
                     LaneCase { "Height0_WithReference", 0, true, { 40, 24, 1000, 0 }, { 40, 24, 1000, 0 } }),
    [] (const testing::TestParamInfo<LaneCase>& info) { return info.param.name; });

TEST (WaterfallViewTest, TinyViewHasNoPlotAndPaintsOnlyItsBackground)
{
    TestWaterfall view;
    // 50 x 40 is smaller than the 62 x 50 of margins, so no plot is left.
    view.setSize (50, 40);
    EXPECT_TRUE (view.getPlotArea().isEmpty());
    EXPECT_FALSE (view.getMainLane().image.isValid());

    Feeder feeder { sine (1000.0, 48000.0, 0.5f) };
    prepareAt48k (view, feeder);
    feeder.ticks (view, 3, 800);
    const auto image = velmo::test::renderComponent (view);
    // With no lane image the picture must be the background everywhere, with a tolerance of 0.
    EXPECT_TRUE (velmo::test::regionIs (image, image.getBounds(), ColorPalette::background, 0));
}

//==============================================================================
struct LutCase
{
    std::string name;
    int scheme;
    int index;
    juce::Colour colour;
};

class WaterfallColourMapTest : public testing::TestWithParam<LutCase>
{
};

TEST_P (WaterfallColourMapTest, TableEntriesMatchTheSchemesStops)
{
    const auto& param = GetParam();
    TestWaterfall view;
    view.setColourScheme (param.scheme);
    const auto actual = view.getColourLut()[static_cast<size_t> (param.index)];
    EXPECT_EQ (actual, param.colour) << actual.toDisplayString (true).toStdString();
}

// Out-of-range schemes are clamped: 9 gives the grey scheme 3, and -4 gives the heat map 0.
INSTANTIATE_TEST_SUITE_P (
    EndPoints, WaterfallColourMapTest,
    testing::Values (LutCase { "HeatMapBottomBlack", 0, 0, juce::Colour (0, 0, 0) },
                     LutCase { "HeatMapTopWhite", 0, 255, juce::Colour (255, 255, 255) },
                     LutCase { "FireBottom", 1, 0, juce::Colour (0, 0, 4) },
                     LutCase { "FireTop", 1, 255, juce::Colour (252, 255, 164) },
                     LutCase { "ViridisBottom", 2, 0, juce::Colour (68, 1, 84) },
                     LutCase { "ViridisTop", 2, 255, juce::Colour (253, 231, 37) },
                     LutCase { "ViridisMiddleStop", 2, 51, juce::Colour (61, 66, 128) }, // t = 0.2 of 0..0.25
                     LutCase { "MonoBottom", 3, 0, juce::Colour (0, 0, 0) },
                     LutCase { "MonoMiddle", 3, 128, juce::Colour (128, 128, 128) },
                     LutCase { "MonoTop", 3, 255, juce::Colour (255, 255, 255) },
                     LutCase { "SchemeAboveRangeIsMono", 9, 128, juce::Colour (128, 128, 128) },
                     LutCase { "SchemeBelowRangeIsHeatMap", -4, 255, juce::Colour (255, 255, 255) }),
    [] (const testing::TestParamInfo<LutCase>& info) { return info.param.name; });

TEST (WaterfallViewTest, HeatMapPassesThroughItsStops)
{
    EXPECT_EQ (WaterfallView::heatmapColour (0.35f), juce::Colour (0, 190, 200));
    EXPECT_EQ (WaterfallView::heatmapColour (0.75f), juce::Colour (235, 220, 0));
    EXPECT_EQ (WaterfallView::heatmapColour (0.825f), juce::Colour (235, 130, 0)); // halfway to 0.90
    // schemeColour with the unknown scheme 7 returns the heat map's colour at 0.75.
    EXPECT_EQ (WaterfallView::schemeColour (7, 0.75f), juce::Colour (235, 220, 0));
}

struct LevelCase
{
    std::string name;
    float levelDb;
    float brightness;
    int index;
};

class WaterfallLevelTest : public testing::TestWithParam<LevelCase>
{
};

TEST_P (WaterfallLevelTest, LevelMapsToItsTableEntry)
{
    const auto& param = GetParam();
    TestWaterfall view;
    // In the grey scheme, table entry i has red = green = blue = i, so the red channel reads back
    // the index.
    view.setColourScheme (3); // entry i is grey i
    view.setDisplayBrightness (param.brightness);
    // A row must hold exactly one level per plot column, here 1000.
    view.mainRow.assign (1000, param.levelDb);
    view.pushRow (view.mainLaneForTest(), view.mainRow);

    const auto& lane = view.getMainLane();
    // Pushing moves topRow back one place with wrap-round, so the first push after 0 lands on the
    // last row.
    EXPECT_EQ (lane.topRow, lane.image.getHeight() - 1);
    EXPECT_EQ (lane.image.getPixelAt (500, lane.topRow).getRed(), param.index);
    // The stored value includes the brightness and is clamped to 1, matching the pixel's index /
    // 255.
    EXPECT_NEAR (valueAt (lane, 500), std::min (1.0f, param.index / 255.0f), 0.005f);
}

INSTANTIATE_TEST_SUITE_P (
    Levels, WaterfallLevelTest,
    testing::Values (LevelCase { "Minus100dB", -100.0f, 1.0f, 0 },
                     LevelCase { "BelowTheFloor", -130.0f, 1.0f, 0 },
                     LevelCase { "Minus50dB", -50.0f, 1.0f, 128 },
                     LevelCase { "ZeroDb", 0.0f, 1.0f, 255 },
                     LevelCase { "AboveZeroDb", 12.0f, 1.0f, 255 },
                     LevelCase { "Minus50dB_Brightness2", -50.0f, 2.0f, 255 },
                     LevelCase { "Minus50dB_Brightness0", -50.0f, 0.0f, 0 },
                     LevelCase { "BrightnessClampedTo2", -75.0f, 7.0f, 128 },
                     LevelCase { "NonFiniteBrightnessIs1", -50.0f, std::numeric_limits<float>::quiet_NaN(), 128 },
                     LevelCase { "NonFiniteLevelIsTheBottom", std::numeric_limits<float>::quiet_NaN(), 1.0f, 0 }),
    [] (const testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST (WaterfallViewTest, RowOfTheWrongLengthIsIgnored)
{
    TestWaterfall view;
    std::vector<float> row (999, 0.0f);
    // 999 values against a 1000-pixel-wide lane: the row is dropped, and topRow stays at 0.
    view.pushRow (view.mainLaneForTest(), row);
    EXPECT_EQ (view.getMainLane().topRow, 0);
    EXPECT_EQ (writtenRows (view.getMainLane()), 0);
}

//==============================================================================
struct HistoryCase
{
    std::string name;
    std::function<void (TestWaterfall&)> change;
    bool keepsHistory;
};

class WaterfallHistoryTest : public testing::TestWithParam<HistoryCase>
{
};

TEST_P (WaterfallHistoryTest, SettingsKeepOrClearTheHistory)
{
    const auto& param = GetParam();
    TestWaterfall view;
    Feeder feeder { sine (1000.0, 48000.0, 0.3f) };
    prepareAt48k (view, feeder);
    feeder.ticks (view, 3, 800);
    // 3 ticks of 800 samples at a 400-sample hop make 6 rows.
    ASSERT_EQ (writtenRows (view.getMainLane()), 6);
    const auto valuesBefore = view.getMainLane().values;
    const int topBefore = view.getMainLane().topRow;

    param.change (view);

    const auto& lane = view.getMainLane();
    if (param.keepsHistory)
    {
        EXPECT_EQ (lane.values, valuesBefore);
        EXPECT_EQ (lane.topRow, topBefore);
        // Every kept pixel shows its stored level in the current table.
        const int width = lane.image.getWidth();
        // Ages 6 and 7 are unwritten rows, so the loop also checks that -1 is drawn as the
        // background; every 7th column is sampled.
        for (int age = 0; age < 8; ++age)
            for (int c = 0; c < width; c += 7)
            {
                const float v = valueAt (lane, c, age);
                // The colour of a kept value is recomputed from the current table, so a scheme or
                // brightness change must redraw the stored levels rather than leave the old
                // pixels.
                const auto expected = v >= 0.0f ? view.getColourLut()[static_cast<size_t> (static_cast<int> (255.0f * v + 0.5f))]
                                                : ColorPalette::background;
                ASSERT_EQ (juce::Colour (lane.image.getPixelAt (c, (lane.topRow + age) % lane.image.getHeight())).getARGB(),
                           expected.getARGB())
                    << "age " << age << ", column " << c;
            }
    }
    else
    {
        // A cleared history has no written row, topRow back at 0, and an image filled with the
        // background.
        EXPECT_EQ (writtenRows (lane), 0);
        EXPECT_EQ (lane.topRow, 0);
        EXPECT_TRUE (velmo::test::regionIs (lane.image, lane.image.getBounds(), ColorPalette::background, 0));
    }
}

// Settings that change only the look, or leave the size and analysis as they were, keep the rows.
// Changes to the FFT size, rate, analysis path, channel mode, frequency range or lane layout clear
// them.
INSTANTIATE_TEST_SUITE_P (
    Settings, WaterfallHistoryTest,
    testing::Values (HistoryCase { "SchemeChangeKeeps", [] (TestWaterfall& v) { v.setColourScheme (2); }, true },
                     HistoryCase { "ScrollRateKeeps", [] (TestWaterfall& v) { v.setScrollRate (240); }, true },
                     HistoryCase { "SameFftOrderKeeps", [] (TestWaterfall& v) { v.setFftOrder (12); }, true },
                     HistoryCase { "LayoutAtTheSameSizeKeeps", [] (TestWaterfall& v) { v.resized(); }, true },
                     HistoryCase { "BrightnessKeeps", [] (TestWaterfall& v) { v.setDisplayBrightness (2.0f); }, true },
                     HistoryCase { "FreezeKeeps", [] (TestWaterfall& v) { v.setFrozen (true); }, true },
                     HistoryCase { "FftSizeChangeClears", [] (TestWaterfall& v) { v.setFftOrder (13); }, false },
                     HistoryCase { "SampleRateClears", [] (TestWaterfall& v) { v.useSampleRate (96000.0); }, false },
                     HistoryCase { "ReassignmentClears", [] (TestWaterfall& v) { v.setReassignEnabled (false); }, false },
                     HistoryCase { "ChannelModeClears", [] (TestWaterfall& v) { v.setChannelMode (1); }, false },
                     HistoryCase { "FollowNyquistClears", [] (TestWaterfall& v) { v.setFollowNyquist (false); }, false },
                     HistoryCase { "ReferenceLaneClears", [] (TestWaterfall& v) { v.setGhostLaneVisible (true); }, false },
                     HistoryCase { "HeightChangeClears", [] (TestWaterfall& v) { v.setSize (kWidth, kHeight + 10); }, false }),
    [] (const testing::TestParamInfo<HistoryCase>& info) { return info.param.name; });

//==============================================================================
// The sharpened path with the reference lane on: two frames and eight rows a tick. (The plain
// path allocates inside the shared spectrum processor's real-input transform.)
TEST (WaterfallViewTest, SharpenedTickAllocatesNothing)
{
    // In a parent, so that the tick's repaint works out what is covered as it does in the
    // window.
    juce::Component parent;
    TestWaterfall view;
    parent.setSize (kWidth, kHeight);
    // The view is added to a visible parent before ticking, as the comment above explains.
    parent.addAndMakeVisible (view);
    view.setFftOrder (13);
    view.setScrollRate (240);
    view.setGhostLaneVisible (true);
    Feeder feeder { sine (1000.0, 48000.0, 0.3f) };
    Feeder reference { sine (3000.0, 48000.0, 0.3f) };
    // Here the preparation feeds 8192 samples, since the order is already 13.
    prepareAt48k (view, feeder);
    feeder.ticks (view, 2, 768);

    // Both buffers are built before counting starts, so their own allocation is not counted; the
    // same blocks are pushed on each of the four ticks.
    juce::AudioBuffer<float> live (2, 768), ghost (2, 768);
    feeder.fill (live, feeder.position);
    reference.fill (ghost, 0);

    size_t allocations = 0;
    for (int i = 0; i < 4; ++i)
    {
        // A new counter for each tick; the counts are summed across all four.
        velmo::test::ScopedAllocationCounter counter;
        view.pushStereoData (live);
        view.pushGhostData (ghost);
        view.runTick();
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0u);
    // Hop 200 at 240 rows: the two earlier 768-sample ticks gave 3 rows (168 left) and then 4 rows
    // (136 left). Each counted tick has at least 768 + 136 = 904 samples, so it writes the maximum
    // of 4 rows. Both lanes count the same rows.
    EXPECT_EQ (writtenRows (view.getMainLane()), 3 + 4 + 4 * 4);
    EXPECT_EQ (writtenRows (view.getGhostLane()), 3 + 4 + 4 * 4);
}

//==============================================================================
// New rows move the history only: a tick invalidates the plot, never the captions or the
// margins, and a tick that adds no row (too few samples, frozen, hidden) invalidates nothing.
TEST (WaterfallViewTest, TickRepaintsThePlotOnlyAndOnlyForNewRows)
{
    TestWaterfall view;
    Feeder feeder { sine (1000.0, 48000.0, 0.3f) };
    prepareAt48k (view, feeder);
    // The window records which areas the view invalidates between paints.
    velmo::test::RecordingWindow window (view);

    struct Step
    {
        const char* name;
        std::function<void()> before;
        int samples;
        bool repaintsPlot;
    };
    // The "less than a hop" step follows two whole hops, so its 100 samples leave 100 in the
    // counter and write no row.
    const Step steps[] = {
        { "two rows", [] {}, 800, true },
        { "less than a hop", [] {}, 100, false },
        { "frozen", [&] { view.setFrozen (true); }, 800, false },
        { "thawed", [&] { view.setFrozen (false); }, 800, true },
        { "hidden", [&] { view.setVisible (false); }, 800, false },
    };

    for (const auto& step : steps)
    {
        step.before();
        // Painting first discards what earlier steps invalidated, so each check sees only its own
        // tick.
        window.paintPending();
        feeder.tick (view, step.samples);
        const auto& region = window.pendingRegion();
        if (step.repaintsPlot)
            EXPECT_EQ (region.getBounds(), view.getPlotArea()) << step.name;
        else
            EXPECT_TRUE (region.isEmpty()) << step.name;
    }
}

// A history that holds nothing but copies of one row looks the same after another copy, so
// that push reports no change: a host playing silence stops costing repaints once the
// silence has filled the lane.
TEST (WaterfallViewTest, RowPushedOverCopiesOfItselfChangesNothing)
{
    // A height of 1 is the case where the newest row is also the only one.
    for (const int plotHeight : { 200, 1 })
    {
        TestWaterfall view;
        // 24 + 26 is the margin height, so the lane is exactly plotHeight rows tall.
        view.setSize (kWidth, kPlotY + 26 + plotHeight);
        auto& lane = view.mainLaneForTest();
        ASSERT_EQ (lane.image.getHeight(), plotHeight);
        const std::vector<float> quiet (1000, -100.0f), loud (1000, -20.0f);

        for (int i = 0; i < plotHeight; ++i)
            ASSERT_TRUE (view.pushRow (lane, quiet)) << "an empty row differs, push " << i;
        EXPECT_FALSE (view.pushRow (lane, quiet)) << plotHeight;

        // A loud row differs from the quiet rows, and the quiet rows after it keep reporting a
        // change while it is still in the lane; for a height of 1, one quiet push is enough to
        // remove it.
        EXPECT_TRUE (view.pushRow (lane, loud)) << plotHeight;
        // The loud row moves down with every quiet row until the last of them pushes it out.
        for (int i = 0; i < plotHeight; ++i)
            ASSERT_TRUE (view.pushRow (lane, quiet)) << plotHeight << ", push " << i;
        EXPECT_FALSE (view.pushRow (lane, quiet)) << plotHeight;

        view.clearHistory();
        // Clearing puts -1 rows back, so the same quiet row counts as a change again.
        EXPECT_TRUE (view.pushRow (lane, quiet)) << plotHeight;
    }
}

// Neither path carries anything from one frame to the next, so the row of a frame of silence
// is kept while the silence lasts instead of being computed every tick: it is the row a view
// that never heard anything computes.
TEST (WaterfallViewTest, SilenceAfterSoundGivesTheRowsOfSilence)
{
    for (const bool reassign : { true, false })
    {
        TestWaterfall afterSound, silentOnly;
        Feeder sound { [] (juce::AudioBuffer<float>& b, juce::int64 offset) { velmo::test::fillNoise (b, (int) offset, 0.4f); } };
        Feeder silence { [] (juce::AudioBuffer<float>& b, juce::int64) { b.clear(); } };
        for (auto* view : { &afterSound, &silentOnly })
            view->setReassignEnabled (reassign);
        prepareAt48k (afterSound, sound);
        prepareAt48k (silentOnly, silence);

        sound.ticks (afterSound, 10, 800);
        // A full frame of zeros, then more silent frames.
        silence.ticks (afterSound, afterSound.getFftSize() / 800 + 4, 800);
        silence.ticks (silentOnly, 4, 800);

        // The row buffers must be equal exactly, not only close: nothing of the noise may remain.
        EXPECT_EQ (afterSound.mainRow, silentOnly.mainRow) << (reassign ? "sharpened" : "plain");
        for (int c = 0; c < 1000; c += 50)
            EXPECT_EQ (valueAt (afterSound.getMainLane(), c), valueAt (silentOnly.getMainLane(), c)) << c;
    }
}

TEST (WaterfallViewTest, NonFiniteInputDrawsNothingAndThenRecovers)
{
    TestWaterfall view;
    Feeder feeder { [] (juce::AudioBuffer<float>& b, juce::int64)
                    {
                        // Fills the buffer with NaN and infinity, so no sample is finite.
                        velmo::test::fillConstant (b, std::numeric_limits<float>::quiet_NaN(),
                                                   std::numeric_limits<float>::infinity());
                    } };
    for (const bool reassign : { true, false })
    {
        view.setReassignEnabled (reassign);
        // Each pass prepares the view again, so the second path also starts from warm-up and an
        // empty history.
        prepareAt48k (view, feeder);
        feeder.ticks (view, 3, 800);
        for (float v : view.getMainLane().values)
            ASSERT_TRUE (v == -1.0f || (v >= 0.0f && v <= 1.0f));
    }

    const double frequency = 85 * 48000.0 / 4096.0;
    feeder.fill = sine (frequency, 48000.0, 0.1f);
    // 6 x 800 = 4800 samples, more than the 4096-sample frame, so no non-finite sample is left in
    // the frame that makes the newest row.
    feeder.ticks (view, 6, 800);
    EXPECT_NEAR (valueAt (view.getMainLane(), columnOf (view, frequency)), 0.8f, 0.01f);
}

//==============================================================================
// The axis and the reference caption, rendered in each theme at scale 1 and 2. The images
// are saved for a look.
class WaterfallPaintTest : public velmo::test::ThemedWidgetTest
{
};

TEST_P (WaterfallPaintTest, AxisAndReferenceCaption)
{
    auto view = std::make_unique<TestWaterfall>(); // colours are taken at construction
    // The plot is 900 - 62 = 838 wide and 420 - 50 = 370 high; the lanes take (370 - 4) / 2 = 183
    // each, so the reference lane starts at y = 24 + 183 + 4 = 211.
    view->setSize (900, 420);
    view->setGhostLaneVisible (true);
    // A steady 440 Hz tone, a rising sweep and faint noise.
    Feeder live { [] (juce::AudioBuffer<float>& b, juce::int64 offset)
                  {
                      juce::Random noise (static_cast<juce::int64> (offset));
                      for (int i = 0; i < b.getNumSamples(); ++i)
                      {
                          const double t = static_cast<double> (offset + i) / 48000.0;
                          const double sweepPhase = 100.0 * 0.4 / std::log (2.0) * (std::exp2 (t / 0.4) - 1.0);
                          const auto value = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t)
                                             + 0.05 * std::sin (juce::MathConstants<double>::twoPi * sweepPhase)
                                             + 0.0003 * (noise.nextFloat() - 0.5f);
                          for (int ch = 0; ch < b.getNumChannels(); ++ch)
                              b.setSample (ch, i, static_cast<float> (value));
                      }
                  } };
    Feeder reference { sine (2000.0, 48000.0, 0.2f) };
    prepareAt48k (*view, live);
    // 100 rounds of 800 samples make 200 rows, more than the 183 rows of a lane, so the history
    // has wrapped round.
    for (int i = 0; i < 100; ++i)
    {
        reference.tick (*view, 800, true);
        live.tick (*view, 800);
    }

    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = velmo::test::renderComponent (*view, scale);
        velmo::test::savePng (image, "scale" + juce::String (scale, 0));

        const auto& ghost = view->getGhostLane();
        // The caption box in logical pixels, scaled to the rendered image and rounded outward.
        const auto captionArea = (juce::Rectangle<int> (ghost.area.getX() + 4, ghost.area.getY() + 2, 40, 14).toFloat() * scale)
                                     .getSmallestIntegerContainer();
        EXPECT_TRUE (velmo::test::regionContains (image, captionArea, ColorPalette::refPrimaryBlue, 40));

        // The "1k" caption sits centred under its grid line.
        const float x1k = 40.0f + view->getDisplayRange().frequencyToX (1000.0f, 838.0f);
        // A box 36 wide, centred on the 1k line and 24 pixels above the bottom edge, where the
        // axis captions sit.
        const auto labelArea = (juce::Rectangle<float> (x1k - 18.0f, 420.0f - 24.0f, 36.0f, 14.0f) * scale).getSmallestIntegerContainer();
        EXPECT_TRUE (velmo::test::regionContains (image, labelArea, ColorPalette::textMuted, 40));
    }

    view->setGhostLaneVisible (false);
    const auto image = velmo::test::renderComponent (*view);
    const auto& main = view->getMainLane();
    EXPECT_EQ (main.area.getHeight(), 420 - 50);
    // Where the caption was, at 211 + 2 = 213: with the reference lane hidden, no caption colour
    // may be left there.
    EXPECT_FALSE (velmo::test::regionContains (image, { 44, 213, 40, 14 }, ColorPalette::refPrimaryBlue, 40));
}

// The editor builds its views before it applies the stored theme: a view made under another
// palette paints in the theme that is active when it is drawn, and keeps its history.
TEST_P (WaterfallPaintTest, ThemeSetAfterConstructionIsTheOneDrawn)
{
    // The view is built under a different theme from the one the test then draws with.
    ColorPalette::setTheme (GetParam() == ColorPalette::Dark ? ColorPalette::Light : ColorPalette::Dark);
    auto view = std::make_unique<TestWaterfall>();
    view->setSize (900, 420);
    Feeder live { sine (1000.0, 48000.0, 0.5f) };
    prepareAt48k (*view, live);
    // 40 ticks of 800 samples make 80 rows, far fewer than the lane's 370.
    live.ticks (*view, 40, 800);

    ColorPalette::setTheme (GetParam());
    const auto image = velmo::test::renderComponent (*view);

    // The margin left of the plot, and the history rows that no audio reached yet.
    EXPECT_TRUE (velmo::test::regionIs (image, { 2, 60, 30, 200 }, ColorPalette::background, 2));
    const auto& lane = view->getMainLane();
    // The bottom 40 rows of the lane, 2 pixels trimmed from each side; no audio row has reached
    // them.
    EXPECT_TRUE (velmo::test::regionIs (image, lane.area.withTrimmedTop (lane.area.getHeight() - 40).reduced (2, 0),
                                        ColorPalette::background, 2, 0.85f))
        << "only the frequency grid crosses them";

    const float x1k = 40.0f + view->getDisplayRange().frequencyToX (1000.0f, 838.0f);
    EXPECT_TRUE (velmo::test::regionContains (image, { juce::roundToInt (x1k) - 18, 420 - 24, 36, 14 },
                                              ColorPalette::textMuted, 40));
    // The tone's rows are still there.
    EXPECT_FALSE (velmo::test::regionIs (image, { juce::roundToInt (x1k) - 2, lane.area.getY(), 5, 20 },
                                         ColorPalette::background, 2));
}

INSTANTIATE_TEST_SUITE_P (Themes, WaterfallPaintTest, velmo::test::allThemes, velmo::test::themeName);
} // namespace

// At the smallest FFT size the rings still take a whole tick at high rates, also one that
// comes half a tick late: nothing waits in a FIFO that has no room.
class WaterfallTickTest : public testing::TestWithParam<std::pair<double, int>>
{
};

TEST_P (WaterfallTickTest, RingsTakeEveryTickWhole)
{
    // Each case gives a rate and a tick length in milliseconds.
    const auto [rate, tickMs] = GetParam();
    TestWaterfall view;
    view.useSampleRate (rate);
    view.setFftOrder (11);
    // 192 kHz x 24 ms = 4608 samples, 384 kHz x 16 ms = 6144, 768 kHz x 16 ms = 12288, and 768 kHz
    // x 24 ms = 18432. Each is a whole number of 512-sample blocks.
    const auto samplesPerTick = static_cast<int> (rate * tickMs / 1000.0);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    for (int t = 0; t < 3; ++t)
    {
        for (int done = 0; done < samplesPerTick; done += 512)
        {
            // Wraps the block's channel pointers in a buffer of the part's length, so the same
            // silent samples are pushed again.
            juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), 2, std::min (512, samplesPerTick - done));
            view.pushStereoData (part);
            view.pushGhostData (part);
        }
        // All 18432 samples at 768 kHz must fit at once, while two frames of order 11 are only
        // 4096. The test therefore expects the ring to hold the whole tick, which is what
        // AudioVisualizerBase::minFifoWorkingSize is checked against.
        EXPECT_EQ (view.ring.getNumReady(), samplesPerTick);
        EXPECT_EQ (view.ghostRing.getNumReady(), samplesPerTick);
        view.runTick();
        // The tick consumes everything the live ring holds, so the next tick starts with an empty
        // ring.
        EXPECT_EQ (view.ring.getNumReady(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, WaterfallTickTest,
                          testing::Values (std::pair { 192000.0, 24 }, std::pair { 384000.0, 16 },
                                           std::pair { 768000.0, 16 }, std::pair { 768000.0, 24 }),
                          [] (const testing::TestParamInfo<std::pair<double, int>>& info)
                          {
                              // Builds names such as "At768k_24ms" from the rate in kHz and the
                              // tick length.
                              return "At" + std::to_string (static_cast<int> (info.param.first / 1000.0)) + "k_"
                                     + std::to_string (info.param.second) + "ms";
                          });
