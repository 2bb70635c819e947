/*
 * Checks OscilloscopeView through OscilloscopeProbe, which feeds stereo blocks and runs one tick
 * per block by hand so that every test is repeatable. The groups cover the plot inset, the pointer
 * readout's mapping from height to level and sample value, the time and offset captions, windows
 * longer than the sample history, wheel zoom with sideways and drag panning and the scroll bar,
 * the Alt offset gestures, the hover hints, and pixels rendered under every theme. Most tests call
 * applySampleRate before feeding so that a tick has a rate to size the window, then drive the
 * mouse handlers directly and read back the view's state or a rendered image.
 */
#include "tests/ui/views/OscilloscopeProbe.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"
#include "ui/editor/HintManager.h"
#include "ui/look/ColorPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using velmo::test::OscilloscopeProbe;
using velmo::test::mouseEventAt;

namespace
{
// 400 x 300 puts the plot at (40, 24, 338, 250).
constexpr int kWidth = 400;
// At this size the plot keeps a 40 px left and 24 px top margin, 22 px on the right (400 - 378)
// and 26 px at the bottom (300 - 274), which the pixel positions below rely on.
constexpr int kHeight = 300;

juce::MouseWheelDetails wheel (float dx, float dy)
{
    // Every other field stays zeroed, so only the two deltas reach the wheel handler.
    juce::MouseWheelDetails details {};
    details.deltaX = dx;
    details.deltaY = dy;
    return details;
}

juce::Point<float> plotPoint (const OscilloscopeView& view, float fx, float fy)
{
    const auto plot = view.getPlotArea();
    // Fractions outside 0..1 give points outside the plot, as the clamped readout case uses: fy =
    // -0.5 lands at y = 24 - 125 = -101.
    return { plot.getX() + fx * plot.getWidth(), plot.getY() + fy * plot.getHeight() };
}

// The colour a trace of `colour` at `alpha` leaves on the background.
juce::Colour over (juce::Colour background, juce::Colour colour, float alpha)
{
    return background.overlaidWith (colour.withAlpha (alpha));
}

// A band is filled and then outlined, so where both cover a pixel its colour is laid on twice.
bool containsBand (const juce::Image& image, juce::Rectangle<int> region, juce::Colour background,
                   juce::Colour colour, float alpha)
{
    // Coverage after two layers at alpha a; for a = 0.7 this gives 1 - 0.3 * 0.3 = 0.91.
    const auto twice = 1.0f - (1.0f - alpha) * (1.0f - alpha);
    // The band passes if any pixel of the region matches either the single or the doubled blend
    // within 6 levels.
    return velmo::test::regionContains (image, region, over (background, colour, alpha), 6)
           || velmo::test::regionContains (image, region, over (background, colour, twice), 6);
}

//==============================================================================
// Layout, readout, captions

TEST (OscilloscopeLayoutTest, PlotIsInsetAndVanishesInATinyView)
{
    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (40.0f, 24.0f, 338.0f, 250.0f));

    // At 60 x 40 the margins leave no plot, so traces, the readout and the grid must all stay
    // away.
    view.setSize (60, 40);
    EXPECT_TRUE (view.getPlotArea().isEmpty());
    view.applySampleRate (48000.0);
    view.feedConstant (4000, 0.5f, 0.5f);
    view.setDbCursorEnabled (true);
    view.mouseMove (mouseEventAt (view, { 45.0f, 30.0f }));
    const auto image = velmo::test::renderComponent (view);
    // Tolerance 0: a single stray pixel from the trace, readout or grid fails the test.
    EXPECT_TRUE (velmo::test::regionIs (image, image.getBounds(), view.backgroundColour, 0));
}

struct ReadoutCase
{
    const char* name;
    float scale;
    bool split;
    // With split off, 0 is the plot's top and 1 its bottom; with split on, the left lane takes
    // 0..0.5 and the right lane 0.5..1.
    float fy; // height as a fraction of the plot
    const char* level;
    const char* value;
};

class OscilloscopeReadoutTest : public testing::TestWithParam<ReadoutCase>
{
};

TEST_P (OscilloscopeReadoutTest, ReadoutNamesTheLevelAndSampleValueAtThePointer)
{
    const auto& c = GetParam();
    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    view.setVerticalScale (c.scale);
    view.setSplitView (c.split);
    // Only the height matters. For QuarterAbove, y = 24 + 0.25 * 250 = 86.5 and the value is 0.5,
    // or 20 log10 0.5 = -6.0 dB; at vertical scale 0.5 the plot's top stands for 2.0, or +6.0 dB.
    const auto readout = view.cursorReadoutAt (plotPoint (view, 0.5f, c.fy).y);
    EXPECT_EQ (readout.level, c.level);
    EXPECT_EQ (readout.value, c.value);
}

// The split cases show the lane edge at 0.5 belonging to the lower lane, read as its top, 1.000.
INSTANTIATE_TEST_SUITE_P (
    Pointer, OscilloscopeReadoutTest,
    testing::Values (ReadoutCase { "Centre", 1.0f, false, 0.5f, "-inf dB", "0.000" },
                     ReadoutCase { "QuarterAbove", 1.0f, false, 0.25f, "-6.0 dB", "0.500" },
                     ReadoutCase { "QuarterBelow", 1.0f, false, 0.75f, "-6.0 dB", "-0.500" },
                     ReadoutCase { "TopFullScale", 1.0f, false, 0.0f, "0.0 dB", "1.000" },
                     ReadoutCase { "TopAtHalfScale", 0.5f, false, 0.0f, "+6.0 dB", "2.000" },
                     ReadoutCase { "AboveThePlotIsClamped", 1.0f, false, -0.5f, "0.0 dB", "1.000" },
                     ReadoutCase { "SplitUpperLaneCentre", 1.0f, true, 0.25f, "-inf dB", "0.000" },
                     ReadoutCase { "SplitLowerLaneTop", 1.0f, true, 0.5f, "0.0 dB", "1.000" },
                     ReadoutCase { "SplitLowerLaneMiddle", 1.0f, true, 0.875f, "-6.0 dB", "-0.500" }),
    [] (const testing::TestParamInfo<ReadoutCase>& info) { return std::string (info.param.name); });

TEST (OscilloscopeCaptionTest, OffsetCaptionShowsThePartOfADivisionInMilliseconds)
{
    const struct
    {
        // Judged by the expected texts, a division of 2 spans one beat of 500 ms at the default
        // tempo, so an offset of 0.125 beats reads 62.5 ms.
        int division;
        double offset;
        // An empty text means no caption: whole windows (1.0, 0.0) and 0.0009 beats (0.45 ms) show
        // none, while 0.002 beats (1 ms) does.
        const char* text;
    } cases[] = {
        { 2, 0.125, "Offset 62.5 ms" }, { 2, 0.5, "Offset 250 ms" },  { 2, 0.375, "Offset 187.5 ms" },
        { 2, 2.125, "Offset 62.5 ms" }, { 2, 1.0, "" },               { 2, 0.0, "" },
        { 2, 0.002, "Offset 1.0 ms" },  { 2, 0.0009, "" },            { 4, 3.5, "Offset 1750 ms" },
        { 0, 0.1, "Offset 50.0 ms" },   { 4, 1.0 / 3.0, "Offset 166.667 ms" },
    };
    // Each case takes a new view, so no offset or division carries over from the case before it.
    for (const auto& c : cases)
    {
        OscilloscopeProbe view;
        view.setTimeDivision (c.division);
        view.setTimeOffset (c.offset);
        // 2.125 beats reads the same as 0.125, so only the part of the offset past whole windows
        // is shown.
        EXPECT_EQ (view.offsetLabelText(), c.text) << c.division << " / " << c.offset;
    }
}

TEST (OscilloscopeCaptionTest, TimeCaptionsFollowWindowAndZoom)
{
    const auto texts = [] (const OscilloscopeView& view)
    {
        juce::StringArray result;
        for (const auto& label : view.timeLabels())
            result.add (label.text);
        return result.joinIntoString (" ");
    };

    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    // The default window spans 500 ms, labelled at five evenly spaced points.
    EXPECT_EQ (texts (view), "0ms 125ms 250ms 375ms 500ms");
    const auto labels = view.timeLabels();
    EXPECT_FLOAT_EQ (labels.front().x, 40.0f);
    // The first and last labels sit on the plot's left (40) and right (40 + 338) edges.
    EXPECT_FLOAT_EQ (labels.back().x, 378.0f);

    view.mouseWheelMove (mouseEventAt (view, plotPoint (view, 0.0f, 0.5f)), wheel (0.0f, 0.5f));
    ASSERT_FLOAT_EQ (view.getZoom(), 2.0f);
    // Zoomed 2x at the left edge the window shows 0..250 ms, and 62.5 and 187.5 are cut to whole
    // milliseconds.
    EXPECT_EQ (texts (view), "0ms 62ms 125ms 187ms 250ms");

    view.mouseWheelMove (mouseEventAt (view, plotPoint (view, 0.0f, 0.5f)), wheel (0.0f, 0.5f));
    ASSERT_FLOAT_EQ (view.getZoom(), 4.0f);
    // At 4x only three labels remain, for 0..125 ms.
    EXPECT_EQ (texts (view), "0ms 62ms 125ms");

    OscilloscopeProbe bar;
    bar.setSize (kWidth, kHeight);
    bar.setTimeDivision (4);
    // Division 4 spans 2 s, four beats, and labels from one second on switch to seconds with one
    // decimal.
    EXPECT_EQ (texts (bar), "0ms 500ms 1.0s 1.5s 2.0s");
}

//==============================================================================
// Windows longer than the history

struct HeldWindowCase
{
    const char* name;
    double bpm;
    double rate;
    int division;
    // Axis captions at zoom 1; a window longer than the history is labelled by the time the
    // history holds.
    const char* captions; // time axis at zoom 1
    // Since the offset is a held window plus a quarter beat, it should read as a quarter beat: 250
    // ms at 60 BPM, 125 ms at 120.
    const char* offsetCaption; // for an offset of a held window plus a quarter beat
};

class OscilloscopeHeldWindowTest : public testing::TestWithParam<HeldWindowCase>
{
protected:
    void SetUp() override
    {
        const auto& c = GetParam();
        view.setSize (kWidth, kHeight);
        view.setChannelMode (1);
        view.setBPM (c.bpm);
        view.setTimeDivision (c.division);
        // The rate is applied last, through a tick, so the window is sized from BPM, division and
        // rate together.
        view.applySampleRate (c.rate);

        samplesPerBeat = 60.0 * c.rate / c.bpm;
        // For EightBars_60_96k the division is 32 beats of 96000 samples, 3072000 samples, more
        // than the history holds.
        const double divisionSamples = OscilloscopeView::kBeatMultipliers[static_cast<size_t> (c.division)] * samplesPerBeat;
        // The window's column count is the division's length capped at kHistorySize, so the 60
        // BPM, 96 kHz case holds 1048576 columns, about 10.9 s.
        columns = static_cast<int> (std::min (divisionSamples, static_cast<double> (OscilloscopeView::kHistorySize)));
        // Beats that the held window spans, possibly fractional: 1048576 / 96000 is about 10.92 at
        // 60 BPM.
        heldBeats = columns / samplesPerBeat;
    }

    juce::String captions() const
    {
        juce::StringArray texts;
        for (const auto& label : view.timeLabels())
            texts.add (label.text);
        return texts.joinIntoString (" ");
    }

    // Plays `samples` samples ending at host beat `endBeat`, the host advancing with the audio.
    void playUntil (double endBeat, int samples)
    {
        // Whole blocks of 4096 except for a shorter last one.
        constexpr int block = 4096;
        for (int done = 0; done < samples;)
        {
            const int n = std::min (block, samples - done);
            // The count is advanced first so the position set next is the beat at this block's
            // end, and the final block ends exactly at endBeat.
            done += n;
            view.setTransportPosition (endBeat - (samples - done) / samplesPerBeat, true, 0.0, 0.0);
            // Each sample holds its own feed index times 1e-6, so a column's value tells which
            // sample landed there.
            view.feed (n, [] (int, long long i) { return static_cast<float> (i) * 1.0e-6f; }, n);
        }
    }

    OscilloscopeProbe view;
    double samplesPerBeat = 0.0;
    int columns = 0;
    double heldBeats = 0.0;
};

TEST_P (OscilloscopeHeldWindowTest, AxisOffsetAndSweepSpanTheSamplesHeld)
{
    const auto& c = GetParam();
    // No audio has been fed yet, so no columns exist.
    ASSERT_EQ (view.columnCount, 0);
    EXPECT_EQ (captions(), c.captions);

    view.setTimeOffset (heldBeats + 0.25);
    EXPECT_EQ (view.offsetLabelText(), c.offsetCaption);

    // Late in the division, past where the history ends when it is the shorter.
    const double endBeat = 0.9 * OscilloscopeView::kBeatMultipliers[static_cast<size_t> (c.division)];
    // Two windows plus 20480 samples: the first pass starts late in the division, and the second
    // must cover the window completely.
    playUntil (endBeat, 2 * columns + 5 * 4096); // a whole pass after the first, which starts late
    ASSERT_EQ (view.columnCount, columns);

    // The sweep follows the host beat, less the quarter beat of offset set above, wrapped to the
    // held columns.
    const double expected = std::fmod ((endBeat - 0.25) * samplesPerBeat, static_cast<double> (columns));
    EXPECT_NEAR (view.sweepColumn, expected, 1.0);
    ASSERT_GT (view.sweepColumn, 0);
    ASSERT_LT (view.sweepColumn, columns);

    // The newest sample is just behind the sweep and the one just ahead of it is a window older:
    // the picture holds one unbroken stretch of the newest samples.
    const auto at = [] (long long index) { return static_cast<float> (index) * 1.0e-6f; };
    EXPECT_FLOAT_EQ (view.primaryColumns[static_cast<size_t> (view.sweepColumn - 1)], at (view.fed - 1));
    // The column at the sweep holds the sample one window older than the newest, within a little
    // more than two samples' worth of the 1e-6 ramp.
    EXPECT_NEAR (view.primaryColumns[static_cast<size_t> (view.sweepColumn)], at (view.fed - columns), 2.5e-6f);
    // The picture is written out at scale 2 for viewing only; nothing is compared against it.
    velmo::test::savePng (velmo::test::renderComponent (view, 2.0f), "held-window");

    // An Alt-click in the middle starts the window half of what is held later.
    view.setTimeOffset (0.0);
    velmo::test::click (view, plotPoint (view, 0.5f, 0.5f), juce::ModifierKeys (juce::ModifierKeys::altModifier));
    // A click in the middle adds half of the held window to the offset of 0, wrapped into the
    // 32-beat range.
    EXPECT_NEAR (view.getTimeOffset(), std::fmod (0.5 * heldBeats, 32.0), 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (
    Windows, OscilloscopeHeldWindowTest,
    testing::Values (
        // 8 bars do not fit: the axis spans the 1048576 samples held.
        HeldWindowCase { "EightBars_60_96k", 60.0, 96000.0, 7, "0ms 2.7s 5.5s 8.2s 10.9s", "Offset 250 ms" },
        HeldWindowCase { "EightBars_120_96k", 120.0, 96000.0, 7, "0ms 2.7s 5.5s 8.2s 10.9s", "Offset 125 ms" },
        HeldWindowCase { "EightBars_60_192k", 60.0, 192000.0, 7, "0ms 1.4s 2.7s 4.1s 5.5s", "Offset 250 ms" },
        HeldWindowCase { "EightBars_120_192k", 120.0, 192000.0, 7, "0ms 1.4s 2.7s 4.1s 5.5s", "Offset 125 ms" },
        // Windows that fit are the division itself.
        HeldWindowCase { "EightBars_120_44k", 120.0, 44100.0, 7, "0ms 4.0s 8.0s 12.0s 16.0s", "Offset 125 ms" },
        HeldWindowCase { "FourBars_120_96k", 120.0, 96000.0, 6, "0ms 2.0s 4.0s 6.0s 8.0s", "Offset 125 ms" }),
    [] (const testing::TestParamInfo<HeldWindowCase>& info) { return std::string (info.param.name); });

//==============================================================================
// Zoom, pan, scroll bar

TEST (OscilloscopeZoomTest, WheelZoomsAroundThePointerWithinLimits)
{
    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    const auto middle = mouseEventAt (view, plotPoint (view, 0.5f, 0.5f));

    view.mouseWheelMove (middle, wheel (0.0f, 0.25f));
    // A wheel step of 0.25 zooms to 1.5; scroll is the window's left edge as a fraction of the
    // whole.
    EXPECT_FLOAT_EQ (view.getZoom(), 1.5f);
    // Keeping the pointer's fraction p fixed gives scroll = 0.5 - 0.5 / 1.5, about 0.167.
    EXPECT_NEAR (view.getScroll(), 0.5f - 0.5f / 1.5f, 1e-6f); // the middle stays put

    view.mouseWheelMove (middle, wheel (0.0f, -0.5f));
    EXPECT_FLOAT_EQ (view.getZoom(), 1.0f);
    EXPECT_FLOAT_EQ (view.getScroll(), 0.0f);

    for (int i = 0; i < 20; ++i)
        view.mouseWheelMove (middle, wheel (0.0f, 0.5f));
    // Zoom stops at 32, however many steps come, and scroll stays within 0..1 - 1/zoom.
    EXPECT_FLOAT_EQ (view.getZoom(), 32.0f);
    EXPECT_LE (view.getScroll(), 1.0f - 1.0f / 32.0f);

    // Outside the plot the wheel does nothing.
    view.mouseWheelMove (mouseEventAt (view, { 10.0f, 10.0f }), wheel (0.0f, -0.5f));
    EXPECT_FLOAT_EQ (view.getZoom(), 32.0f);
}

TEST (OscilloscopeZoomTest, SidewaysWheelAndDragPanWithinTheWindow)
{
    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    const auto left = mouseEventAt (view, plotPoint (view, 0.0f, 0.5f));

    // At zoom 1 the scroll range is empty, so a sideways wheel has nothing to move.
    view.mouseWheelMove (left, wheel (0.3f, 0.0f)); // not zoomed: nothing to pan
    EXPECT_FLOAT_EQ (view.getScroll(), 0.0f);

    view.mouseWheelMove (left, wheel (0.0f, 0.5f)); // zoom 2 at the left edge
    ASSERT_FLOAT_EQ (view.getZoom(), 2.0f);
    view.mouseWheelMove (left, wheel (-0.1f, 0.0f));
    // deltaX -0.1 moves scroll right by 0.1 of the whole window.
    EXPECT_NEAR (view.getScroll(), 0.1f, 1e-6f);
    view.mouseWheelMove (left, wheel (-1.0f, 0.0f));
    // The next step would pass 1 - 1/2, so scroll clamps at 0.5.
    EXPECT_FLOAT_EQ (view.getScroll(), 0.5f);

    // Dragging right by a quarter of the plot moves back an eighth of the window.
    const auto start = plotPoint (view, 0.5f, 0.4f);
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    view.mouseDown (mouseEventAt (view, start, mods));
    // 84.5 px is a quarter of the 338 px plot, an eighth of the window at zoom 2, so scroll goes
    // from 0.5 to 0.375.
    view.mouseDrag (mouseEventAt (view, start + juce::Point<float> (84.5f, 0.0f), mods, true));
    EXPECT_NEAR (view.getScroll(), 0.375f, 1e-6f);
    view.mouseDrag (mouseEventAt (view, start + juce::Point<float> (-400.0f, 0.0f), mods, true));
    // A drag far beyond the track clamps scroll back at 0.5.
    EXPECT_FLOAT_EQ (view.getScroll(), 0.5f);
    view.mouseUp (mouseEventAt (view, start, {}, true));
}

TEST (OscilloscopeZoomTest, ScrollBarPressJumpsToCentreTheThumbAndDragMovesIt)
{
    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    // At zoom 1 there is nothing to scroll, so the thumb is empty.
    EXPECT_TRUE (view.scrollBarThumbBounds().isEmpty());

    view.mouseWheelMove (mouseEventAt (view, plotPoint (view, 0.0f, 0.5f)), wheel (0.0f, 0.5f));
    const auto thumb = view.scrollBarThumbBounds();
    // The track runs from 41 to 377, the plot less one pixel at each end, and at zoom 2 the thumb
    // takes half of its 336 px.
    EXPECT_EQ (thumb, juce::Rectangle<float> (41.0f, 267.0f, 168.0f, 6.0f));

    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> press (250.0f, 270.0f);
    view.mouseDown (mouseEventAt (view, press, mods));
    // A press on the track, away from the thumb, moves the thumb so its centre lands on the press.
    EXPECT_NEAR (view.scrollBarThumbBounds().getCentreX(), 250.0f, 1e-3f);

    view.mouseDrag (mouseEventAt (view, press + juce::Point<float> (42.0f, 0.0f), mods, true));
    // Dragging then moves the thumb by the pointer's distance, 42 px.
    EXPECT_NEAR (view.scrollBarThumbBounds().getCentreX(), 292.0f, 1e-3f);
    view.mouseDrag (mouseEventAt (view, press + juce::Point<float> (500.0f, 0.0f), mods, true));
    EXPECT_FLOAT_EQ (view.getScroll(), 0.5f);
    // Past the end, scroll clamps at 0.5 and the thumb's right edge at the track's end.
    EXPECT_FLOAT_EQ (view.scrollBarThumbBounds().getRight(), 377.0f);
    view.mouseUp (mouseEventAt (view, press, {}, true));
}

//==============================================================================
// Offset gestures

TEST (OscilloscopeOffsetGestureTest, AltClickStartsTheWindowAtTheClickedMomentAndDoubleClickResets)
{
    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    velmo::test::click (view, plotPoint (view, 0.5f, 0.5f), alt);
    // In the one-beat default window the middle is half a beat, 250 ms.
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 0.5);
    EXPECT_EQ (view.offsetLabelText(), "Offset 250 ms");

    view.setTimeOffset (31.75);
    velmo::test::click (view, plotPoint (view, 0.5f, 0.5f), alt);
    // A click adds to the current offset: 31.75 + 0.5 = 32.25, wrapped by 32 beats to 0.25.
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 0.25); // modulo 32

    view.mouseDoubleClick (mouseEventAt (view, plotPoint (view, 0.2f, 0.5f), alt));
    // A double-click resets the offset to 0, and the caption disappears.
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 0.0);
    EXPECT_EQ (view.offsetLabelText(), "");

    // Without Alt a click changes nothing.
    velmo::test::click (view, plotPoint (view, 0.5f, 0.5f));
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 0.0);
}

TEST (OscilloscopeOffsetGestureTest, AltDragSlidesThePicture)
{
    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    const auto start = plotPoint (view, 0.5f, 0.5f);

    view.mouseDown (mouseEventAt (view, start, held));
    // The same quarter-plot drag, now with Alt held, moves the offset instead of the scroll.
    view.mouseDrag (mouseEventAt (view, start + juce::Point<float> (84.5f, 0.0f), held, true));
    // Dragging right by a quarter of the window subtracts 0.25 beats, wrapping 0 to 31.75.
    EXPECT_NEAR (view.getTimeOffset(), 31.75, 1e-9); // a quarter of a beat to the right
    view.mouseUp (mouseEventAt (view, start + juce::Point<float> (84.5f, 0.0f), juce::ModifierKeys::altModifier, true));
    // Releasing after a drag adds no click's half beat.
    EXPECT_NEAR (view.getTimeOffset(), 31.75, 1e-9); // a drag is not a click
}

//==============================================================================
// Hints and readout activation

TEST (OscilloscopeHintTest, HoverHintFollowsAltAndLeavesWithThePointer)
{
    HintManager hints;
    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    // The view posts to this manager; without it there is nowhere for hints to go.
    view.hintManager = &hints;

    view.mouseEnter (mouseEventAt (view, plotPoint (view, 0.5f, 0.5f)));
    EXPECT_EQ (hints.getCurrentContent().title, "KEY | SCROLL");
    EXPECT_EQ (hints.getCurrentContent().text, "X: Split  |  Wheel: Zoom  |  Alt: Offset");
    ASSERT_EQ (hints.getEntries().size(), 1u);
    // Entering the plot posts a single hover-priority hint.
    EXPECT_EQ (hints.getEntries().front().priority, HintManager::Hover);

    view.mouseEnter (mouseEventAt (view, plotPoint (view, 0.5f, 0.5f), juce::ModifierKeys::altModifier));
    EXPECT_EQ (hints.getCurrentContent().title, "CLICK | DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "Click: Set start  |  Drag: Slide  |  Dbl: Reset");
    // With Alt held the hover hint is replaced, not added, so one entry remains.
    EXPECT_EQ (hints.getEntries().size(), 1u);

    view.mouseExit (mouseEventAt (view, { 1.0f, 1.0f }));
    // Leaving removes the view's hint completely.
    EXPECT_TRUE (hints.getEntries().empty());
}

TEST (OscilloscopeHintTest, ReadoutIsActiveOnlyInsideThePlotWhileEnabled)
{
    OscilloscopeProbe view;
    view.setSize (kWidth, kHeight);
    view.applySampleRate (48000.0);
    // At fy 0.3 the pointer is y = 99, between the horizontal grid lines.
    const auto inside = plotPoint (view, 0.5f, 0.3f); // clear of every grid line
    const auto readoutShown = [&]
    {
        const auto image = velmo::test::renderComponent (view);
        // The readout's line crosses the plot at the pointer's height.
        return ! velmo::test::pixelIs (image, 300, static_cast<int> (inside.y), view.backgroundColour, 0);
    };

    EXPECT_FALSE (readoutShown());
    view.mouseMove (mouseEventAt (view, inside));
    EXPECT_TRUE (readoutShown());
    // A pointer outside the plot hides the readout.
    view.mouseMove (mouseEventAt (view, { 10.0f, 10.0f }));
    EXPECT_FALSE (readoutShown());

    view.mouseMove (mouseEventAt (view, inside));
    view.setDbCursorEnabled (false);
    EXPECT_FALSE (readoutShown());
    view.mouseMove (mouseEventAt (view, inside));
    // While disabled, later moves inside the plot do not bring the readout back.
    EXPECT_FALSE (readoutShown());
}

//==============================================================================
// Rendering at chosen pixels

class OscilloscopeRenderTest : public velmo::test::ThemedWidgetTest
{
protected:
    void SetUp() override
    {
        // The base fixture runs first so the theme is in place before applyTheme reads it.
        ThemedWidgetTest::SetUp();
        view = std::make_unique<OscilloscopeProbe>();
        view->applyTheme();
        view->primaryColour = ColorPalette::primaryGreen;
        view->secondaryColour = ColorPalette::secondaryAmber;
        view->setSize (kWidth, kHeight);
        view->setChannelMode (1);
        view->setVerticalScale (1.0f);
        // At 48 kHz the one-beat window is 24000 samples, so the 12000 samples of feedHalfWindow
        // fill half of it.
        view->applySampleRate (48000.0);
    }

    // Left at +0.6 and right at -0.6 (on whole pixels, clear of the grid lines) for the first
    // half of the one-beat window.
    void feedHalfWindow() { view->feedConstant (12000, 0.6f, -0.6f); }

    // View y of a value in a lane with centre and half height in plot fractions.
    float laneY (float value, float centre = 0.5f, float half = 0.5f) const
    {
        const auto plot = view->getPlotArea();
        // Example: +0.6 in the full-height lane is y = 24 + (0.5 - 0.3) * 250 = 74, and -0.6 is 24
        // + 0.8 * 250 = 224.
        return plot.getY() + (centre - value * half) * plot.getHeight();
    }

    std::unique_ptr<OscilloscopeProbe> view;
};

TEST_P (OscilloscopeRenderTest, TracesSweepAndBackgroundLandOnTheirPixels)
{
    feedHalfWindow();
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = velmo::test::renderComponent (*view, scale);
        velmo::test::savePng (image, "half-window-x" + juce::String (static_cast<int> (scale)));
        // View coordinates are scaled to image pixels, so the same checks hold at 1x and 2x.
        const auto at = [scale] (float v) { return static_cast<int> (v * scale); };
        const auto bg = view->backgroundColour;

        EXPECT_TRUE (velmo::test::pixelIs (image, at (2.0f), at (2.0f), bg, 0));
        // Primary at +0.6, secondary at -0.6, both drawn over the first half of the plot.
        EXPECT_TRUE (velmo::test::regionContains (image, { at (100.0f), at (laneY (0.6f)) - 1, 1, 3 },
                                                  view->primaryColour, 8));
        // The secondary trace is checked as a blend at 0.7 alpha over the background, or laid on
        // twice, rather than as its pure colour.
        EXPECT_TRUE (containsBand (image, { at (100.0f), at (laneY (-0.6f)) - 1, 1, 3 }, bg, view->secondaryColour, 0.7f));
        // Nothing drawn yet in the second half beyond the sweep's fade.
        EXPECT_FALSE (velmo::test::regionContains (image, { at (300.0f), at (laneY (0.6f)) - 2, 1, 5 },
                                                   view->primaryColour, 40));
        // The sweep line stands at the middle of the plot, over the middle time line.
        const int sweepX = at (40.0f + 169.0f);
        const auto timeLine = over (bg, ColorPalette::axisTextColor, 0.5f);
        // Expected here: a white sweep at 0.8 over a time line of axis text colour at 0.5 over the
        // background.
        EXPECT_TRUE (velmo::test::regionContains (image, { sweepX, at (60.0f), at (1.0f), 1 },
                                                  over (timeLine, juce::Colours::white, 0.8f), 4));
    }
}

TEST_P (OscilloscopeRenderTest, SplitViewAndHiddenTracesMoveOrRemoveTheBands)
{
    feedHalfWindow();
    view->setSplitView (true);
    auto image = velmo::test::renderComponent (*view);
    velmo::test::savePng (image, "split");
    // In split view the left channel's +0.6 sits at y = 24 + (0.25 - 0.15) * 250 = 49, in the
    // upper lane.
    EXPECT_TRUE (velmo::test::regionContains (image, { 100, static_cast<int> (laneY (0.6f, 0.25f, 0.25f)) - 1, 1, 3 },
                                              view->primaryColour, 8));
    // The right channel's -0.6 sits at y = 24 + (0.75 + 0.15) * 250 = 249, in the lower lane.
    EXPECT_TRUE (containsBand (image, { 100, static_cast<int> (laneY (-0.6f, 0.75f, 0.25f)) - 1, 1, 3 },
                               view->backgroundColour, view->secondaryColour, 0.7f));

    view->setPrimaryVisible (false);
    image = velmo::test::renderComponent (*view);
    // The box covers the upper lane's drawn half, where no primary colour may remain.
    EXPECT_FALSE (velmo::test::regionContains (image, { 60, 30, 140, 110 }, view->primaryColour, 20));
}

TEST_P (OscilloscopeRenderTest, HostLoopLeavesOnlyTheLoopRegionDrawn)
{
    // A whole window while stopped, then the host plays near the end of the beat with a
    // half-beat loop starting at a quarter: columns 6000..18000 of 24000.
    view->feedConstant (24000, 0.5f, -0.5f);
    // Beat 0.99 is outside the loop from 0.25 to 0.75, so these 480 samples land where the loop
    // puts them, not at 0.99.
    view->setTransportPosition (0.99, true, 0.5, 0.25);
    view->feedConstant (480, 0.5f, -0.5f);
    const auto image = velmo::test::renderComponent (*view);
    velmo::test::savePng (image, "loop");

    const int y = static_cast<int> (laneY (0.5f));
    EXPECT_TRUE (velmo::test::regionContains (image, { 209, y - 1, 1, 3 }, view->primaryColour, 8));
    // x = 60 is about column 1420 and x = 350 about column 22010, both outside 6000..18000, so no
    // trace is left there.
    EXPECT_FALSE (velmo::test::regionContains (image, { 60, y - 2, 1, 5 }, view->primaryColour, 40));
    EXPECT_FALSE (velmo::test::regionContains (image, { 350, y - 2, 1, 5 }, view->primaryColour, 40));
}

TEST_P (OscilloscopeRenderTest, SpectralColouringPaintsByHue)
{
    view->setSpectralColoring (true);
    view->setSplitView (true);
    // A 1 kHz tone on the left, 8 kHz on the right, both whole periods of the window.
    view->feed (36000, [] (int c, long long i)
    {
        const double f = c == 0 ? 1000.0 : 8000.0;
        return static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * f * static_cast<double> (i) / 48000.0));
    });
    // Setting the flag again forces a full redraw, now with the hues learned from the feed.
    view->setSpectralColoring (true); // a full redraw with the hues now known
    const auto image = velmo::test::renderComponent (*view);
    velmo::test::savePng (image, "spectral");

    // Hues are compared as HSV colours with saturation 0.85 and value 0.95.
    const auto low = juce::Colour::fromHSV (view->primaryHues[3000], 0.85f, 0.95f, 1.0f);
    const auto high = juce::Colour::fromHSV (view->secondaryHues[3000], 0.85f, 0.95f, 1.0f);
    // Column 3000 of 24000 is 42.25 px into the plot, so x = 82.
    const int x = 40 + static_cast<int> (338.0f * 3000.0f / 24000.0f);
    EXPECT_TRUE (velmo::test::regionContains (image, { x, 40, 2, 60 }, low, 6));
    // Neighbouring columns overlap, so the secondary shows at its alpha or laid on twice.
    EXPECT_TRUE (containsBand (image, { x, 170, 2, 80 }, view->backgroundColour, high, 0.7f));
    // The two tones must get clearly different hues, more than 0.2 apart.
    EXPECT_GT (std::abs (view->primaryHues[3000] - view->secondaryHues[3000]), 0.2f);
}

TEST_P (OscilloscopeRenderTest, ZoomedViewWithOffsetAndReadoutForALook)
{
    view->setTimeOffset (0.125);
    feedHalfWindow();
    // Zooming 2x around the point 0.3 across the plot brings the scroll bar up.
    view->mouseWheelMove (mouseEventAt (*view, plotPoint (*view, 0.3f, 0.5f)), wheel (0.0f, 0.5f));
    view->mouseMove (mouseEventAt (*view, plotPoint (*view, 0.3f, 0.25f)));
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = velmo::test::renderComponent (*view, scale);
        velmo::test::savePng (image, "zoomed-x" + juce::String (static_cast<int> (scale)));
        // The thumb of the scroll bar.
        const auto thumb = view->scrollBarThumbBounds();
        // Rows 2 px in from the thumb's top and bottom are checked, scaled to the image, against
        // the background covered by the grid colour at 0.35 and then muted text at 0.6.
        EXPECT_TRUE (velmo::test::regionContains (
            image, (thumb.reduced (0.0f, 2.0f) * scale).toNearestInt(),
            view->backgroundColour.overlaidWith (view->gridColour.withAlpha (0.35f))
                .overlaidWith (ColorPalette::textMuted.withAlpha (0.6f)),
            3));
    }
}

// Each rendering test above runs once for every theme.
INSTANTIATE_TEST_SUITE_P (Themes, OscilloscopeRenderTest, velmo::test::allThemes, velmo::test::themeName);
} // namespace
