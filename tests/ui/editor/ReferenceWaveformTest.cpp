/*
 * Checks how ReferenceWaveform turns mouse input and region requests into a loop region, and how
 * it draws in every theme. Most tests build a Strip, which sizes the widget, gives it flat peaks
 * for a chosen file length, sets a starting loop, and records each onRegionChanged call and each
 * onClick. The interaction tests press, drag and release through the widget's mouse handlers, then
 * read the stored loop, the drag mode, the cursor and the recorded reports. The drawing tests
 * render the widget at 400 × 28 px and compare chosen pixels with palette colours.
 */
#include "ui/editor/ReferenceWaveform.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using velmo::test::click;
using velmo::test::mouseEventAt;

// One onRegionChanged call; finished is true for a press outside the loop, a release or a finished
// applyRegion, and false for a change in the middle of a drag.
struct Report
{
    double start, end;
    bool finished;
};

// A strip 1000 px wide over a file of `length` seconds, so that 1 px is length / 1000 s,
// with every report recorded.
struct Strip
{
    // A length of 0 skips setPeaks, so the widget has no file length and a press only counts as a
    // click. The callbacks are attached after setLoopRegion, so the starting loop begins with no
    // reports.
    explicit Strip (double length, double loopStart = 0.0, double loopEnd = 20.0)
    {
        waveform.setSize (1000, 28);
        if (length > 0.0)
            waveform.setPeaks (std::vector<float> (2048, -0.5f), std::vector<float> (2048, 0.5f), length);
        waveform.setLoopRegion (loopStart, loopEnd);
        waveform.onRegionChanged = [this] (double s, double e, bool f) { reports.push_back ({ s, e, f }); };
        waveform.onClick = [this] { ++clicks; };
    }

    // Converts seconds to pixels for the 1000 px width: on a 100 s file, 50 s maps to x 500. It is
    // only called on strips with a positive length.
    float xOf (double seconds) const { return (float) (seconds / waveform.getLengthSeconds() * 1000.0); }

    // Every event is at y 14, the middle of the 28 px height; press and drag carry the left
    // button, and release carries no modifier.
    void press (float x) { waveform.mouseDown (mouseEventAt (waveform, { x, 14.0f }, juce::ModifierKeys::leftButtonModifier)); }
    void drag (float x) { waveform.mouseDrag (mouseEventAt (waveform, { x, 14.0f }, juce::ModifierKeys::leftButtonModifier, true)); }
    void release (float x) { waveform.mouseUp (mouseEventAt (waveform, { x, 14.0f })); }

    ReferenceWaveform waveform;
    std::vector<Report> reports;
    int clicks = 0;
};

// With no length, a whole press, drag and release counts as one click and leaves the 0 to 20 s
// loop as it was. The pointing-hand cursor shows only while onClick is set.
TEST (ReferenceWaveform, WithoutAFileLengthAClickAsksForAFileAndChangesNoRegion)
{
    Strip strip (0.0);
    strip.press (300.0f);
    strip.drag (500.0f);
    strip.release (500.0f);

    EXPECT_EQ (strip.clicks, 1);
    EXPECT_TRUE (strip.reports.empty());
    EXPECT_DOUBLE_EQ (strip.waveform.getLoopStart(), 0.0);
    EXPECT_DOUBLE_EQ (strip.waveform.getLoopEnd(), 20.0);

    strip.waveform.mouseMove (mouseEventAt (strip.waveform, { 300.0f, 14.0f }));
    EXPECT_TRUE (strip.waveform.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    strip.waveform.onClick = nullptr;
    strip.waveform.mouseMove (mouseEventAt (strip.waveform, { 300.0f, 14.0f }));
    EXPECT_TRUE (strip.waveform.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

struct GrabCase
{
    const char* name;
    double loopStart, loopEnd;   // on a 100 s file: 10 px per second
    float pressX;
    // Compared with getDragMode(), so it takes the values of ReferenceWaveform's mode constants.
    int expectedMode;
    juce::MouseCursor::StandardCursorType cursor;
};

class ReferenceWaveformGrab : public testing::TestWithParam<GrabCase> {};

TEST_P (ReferenceWaveformGrab, PressPicksTheNearestHandleAndTheCursorShowsIt)
{
    const auto& c = GetParam();
    Strip strip (100.0, c.loopStart, c.loopEnd);

    strip.waveform.mouseMove (mouseEventAt (strip.waveform, { c.pressX, 14.0f }));
    EXPECT_TRUE (strip.waveform.getMouseCursor() == juce::MouseCursor (c.cursor));

    strip.press (c.pressX);
    EXPECT_EQ (strip.waveform.getDragMode(), c.expectedMode);
    EXPECT_TRUE (strip.reports.empty()) << "a grab changes nothing by itself";
}

// The start edge is at x 200 and the end edge at x 400. A press 5 or 6 px from an edge grabs that
// edge, while 7 px inside moves the loop. In the last case the edges are at x 200 and 205; x 204
// is 4 px from the start and 1 px from the end, yet the start edge is expected.
INSTANTIATE_TEST_SUITE_P (Handles, ReferenceWaveformGrab, testing::Values (
    GrabCase { "FivePxFromStart", 20.0, 40.0, 205.0f, ReferenceWaveform::StartEdge, juce::MouseCursor::LeftRightResizeCursor },
    GrabCase { "SevenPxInsideMovesLoop", 20.0, 40.0, 207.0f, ReferenceWaveform::Move, juce::MouseCursor::DraggingHandCursor },
    GrabCase { "SixPxBeforeEnd", 20.0, 40.0, 394.0f, ReferenceWaveform::EndEdge, juce::MouseCursor::LeftRightResizeCursor },
    GrabCase { "BothEdgesNearStartWins", 20.0, 20.5, 204.0f, ReferenceWaveform::StartEdge, juce::MouseCursor::LeftRightResizeCursor }),
    [] (const testing::TestParamInfo<GrabCase>& info) { return std::string (info.param.name); });

// A press at 50 s lies outside the 0 to 20 s loop. The loop jumps to start there and keeps its 20
// s length, and that press alone yields one finished report.
TEST (ReferenceWaveform, PressOutsideTheLoopMovesItThereKeepingItsLengthAndReportsFinished)
{
    Strip strip (100.0, 0.0, 20.0);
    strip.waveform.mouseMove (mouseEventAt (strip.waveform, { strip.xOf (50.0), 14.0f }));
    EXPECT_TRUE (strip.waveform.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    strip.press (strip.xOf (50.0));
    ASSERT_EQ (strip.reports.size(), 1u);
    EXPECT_NEAR (strip.reports[0].start, 50.0, 1e-9);
    EXPECT_NEAR (strip.reports[0].end, 70.0, 1e-9);
    EXPECT_TRUE (strip.reports[0].finished);

    // A drag that follows moves the loop on from the press.
    strip.drag (strip.xOf (60.0));
    // The drag moves the loop by the 10 s travelled since the press, so the press acts as a grab
    // of the loop's start.
    EXPECT_NEAR (strip.waveform.getLoopStart(), 60.0, 1e-6);
    EXPECT_NEAR (strip.waveform.getLoopEnd(), 80.0, 1e-6);
    strip.release (strip.xOf (60.0));

    // Near the file's end the loop is cut at the end.
    Strip nearEnd (100.0, 0.0, 20.0);
    // A 20 s loop placed at 95 s would end past the 100 s file, so it ends at 100 s and is only 5
    // s long.
    nearEnd.press (nearEnd.xOf (95.0));
    EXPECT_NEAR (nearEnd.waveform.getLoopStart(), 95.0, 1e-9);
    EXPECT_NEAR (nearEnd.waveform.getLoopEnd(), 100.0, 1e-9);
}

struct RegionCase
{
    const char* name;
    double length, requestStart, requestEnd, expectStart, expectEnd;
};

class ReferenceWaveformRegion : public testing::TestWithParam<RegionCase> {};

TEST_P (ReferenceWaveformRegion, RequestIsLimitedToTheFileAndTheLoopLengths)
{
    const auto& c = GetParam();
    // The loop starts at 0 to 0 s, which no case expects as its result, so each request is a
    // change and gives exactly one report.
    Strip strip (c.length, 0.0, 0.0);
    strip.waveform.applyRegion (c.requestStart, c.requestEnd, true);

    EXPECT_NEAR (strip.waveform.getLoopStart(), c.expectStart, 1e-9);
    EXPECT_NEAR (strip.waveform.getLoopEnd(), c.expectEnd, 1e-9);
    ASSERT_EQ (strip.reports.size(), 1u);
    EXPECT_NEAR (strip.reports[0].start, c.expectStart, 1e-9);
    EXPECT_NEAR (strip.reports[0].end, c.expectEnd, 1e-9);
}

// Expected limits. A 0.6 s file always gives the whole file. 10 to 100 s is cut to 60 s, giving 10
// to 70. 10 to 10.2 s grows to 1 s. A negative start becomes 0 with the end kept. A start of 150 s
// is pulled back to 99 so a full second fits before 100. NaN on both ends gives 0 to 1 s.
INSTANTIATE_TEST_SUITE_P (Limits, ReferenceWaveformRegion, testing::Values (
    RegionCase { "ShortFileAlwaysWhole", 0.6, 0.0, 10.0, 0.0, 0.6 },
    RegionCase { "ShortFileTinyRequest", 0.6, 0.3, 0.4, 0.0, 0.6 },
    RegionCase { "LongFileAtMost60s", 300.0, 10.0, 100.0, 10.0, 70.0 },
    RegionCase { "AtLeastOneSecond", 300.0, 10.0, 10.2, 10.0, 11.0 },
    RegionCase { "NegativeStart", 100.0, -5.0, 10.0, 0.0, 10.0 },
    RegionCase { "StartPastTheEnd", 100.0, 150.0, 170.0, 99.0, 100.0 },
    RegionCase { "NotANumber", 100.0, std::nan (""), std::nan (""), 0.0, 1.0 }),
    [] (const testing::TestParamInfo<RegionCase>& info) { return std::string (info.param.name); });

// The start is dragged to 29.9 s, which would leave 0.1 s before the 30 s end. The end is pushed
// to 30.9 s to keep the 1 s minimum.
TEST (ReferenceWaveform, StartEdgeDraggedNearTheEndPushesTheEndAlong)
{
    Strip strip (100.0, 10.0, 30.0);
    strip.press (strip.xOf (10.0));
    strip.drag (strip.xOf (29.9));

    EXPECT_NEAR (strip.waveform.getLoopStart(), 29.9, 1e-4);
    EXPECT_NEAR (strip.waveform.getLoopEnd(), 30.9, 1e-4);
    ASSERT_FALSE (strip.reports.empty());
    EXPECT_FALSE (strip.reports.back().finished);

    // The release adds a finished report and sets the drag mode back to None.
    strip.release (strip.xOf (29.9));
    EXPECT_TRUE (strip.reports.back().finished);
    EXPECT_EQ (strip.waveform.getDragMode(), ReferenceWaveform::None);
}

TEST (ReferenceWaveform, EndEdgeStopsOneSecondAfterTheStart)
{
    Strip strip (100.0, 10.0, 30.0);
    strip.press (strip.xOf (30.0));
    // Dragging the end to 5 s, before the 10 s start, stops it at start + 1 = 11 s; the start does
    // not move.
    strip.drag (strip.xOf (5.0));

    EXPECT_NEAR (strip.waveform.getLoopStart(), 10.0, 1e-9);
    EXPECT_NEAR (strip.waveform.getLoopEnd(), 11.0, 1e-9);
}

TEST (ReferenceWaveform, LoopMovedAgainstTheEndShrinksAndStaysShort)
{
    Strip strip (100.0, 50.0, 70.0);
    strip.press (strip.xOf (60.0));        // grabbed 10 s into the loop
    strip.drag (strip.xOf (100.0));        // the start would be at 90 s

    // The grab offset is kept, so the start lands at 90 s. The end would be 110 s, so it is cut to
    // 100 s and the loop becomes 10 s long.
    EXPECT_NEAR (strip.waveform.getLoopStart(), 90.0, 1e-6);
    EXPECT_NEAR (strip.waveform.getLoopEnd(), 100.0, 1e-6);

    // Back at 60 s the start is 50 s again, and the end is 60 s rather than 70 s, because the
    // shortened 10 s loop is the one kept.
    strip.drag (strip.xOf (60.0));
    EXPECT_NEAR (strip.waveform.getLoopStart(), 50.0, 1e-6);
    EXPECT_NEAR (strip.waveform.getLoopEnd(), 60.0, 1e-6) << "the length comes from the stored loop";
}

TEST (ReferenceWaveform, ReleaseWithoutMovingReportsTheSameRegionFinished)
{
    Strip strip (100.0, 20.0, 40.0);
    strip.press (strip.xOf (30.0));
    // A press inside the loop followed by a release at the same x gives one finished report with
    // the unchanged 20 to 40 s region.
    strip.release (strip.xOf (30.0));

    ASSERT_EQ (strip.reports.size(), 1u);
    EXPECT_DOUBLE_EQ (strip.reports[0].start, 20.0);
    EXPECT_DOUBLE_EQ (strip.reports[0].end, 40.0);
    EXPECT_TRUE (strip.reports[0].finished);
}

TEST (ReferenceWaveform, ChangeBelowAMicrosecondWhileDraggingIsNeitherStoredNorReported)
{
    Strip strip (100.0, 20.0, 40.0);
    // Both ends move by 4e-7 s, under a microsecond, and finished is false, so nothing is stored
    // or reported.
    strip.waveform.applyRegion (20.0 + 4e-7, 40.0 - 4e-7, false);

    EXPECT_TRUE (strip.reports.empty());
    EXPECT_DOUBLE_EQ (strip.waveform.getLoopStart(), 20.0);

    // The same small change with finished set to true is reported once.
    strip.waveform.applyRegion (20.0 + 4e-7, 40.0, true);
    EXPECT_EQ (strip.reports.size(), 1u);
}

TEST (ReferenceWaveform, PanelSettersStoreValuesUnchangedAndReportNothing)
{
    Strip strip (10.0);
    // setLoopRegion keeps values outside the 10 s file as given, with no limiting and no report.
    strip.waveform.setLoopRegion (-3.0, 500.0);
    EXPECT_DOUBLE_EQ (strip.waveform.getLoopStart(), -3.0);
    EXPECT_DOUBLE_EQ (strip.waveform.getLoopEnd(), 500.0);

    strip.waveform.clearPeaks();
    EXPECT_FALSE (strip.waveform.hasPeaks());
    // clearPeaks drops the drawn peaks but keeps the length, so xOf and region limits still work.
    EXPECT_DOUBLE_EQ (strip.waveform.getLengthSeconds(), 10.0) << "the loop stays editable while a file is read";
    EXPECT_TRUE (strip.reports.empty());
}

//==============================================================================
// Drawing, in every theme.
class ReferenceWaveformLook : public velmo::test::ThemedWidgetTest {};

TEST_P (ReferenceWaveformLook, DrawsLoopWaveformEdgesAndPlayhead)
{
    ReferenceWaveform waveform;
    // A 100 s file whose overview is silent in its first half and loud in its second.
    std::vector<float> lo (2048, 0.0f), hi (2048, 0.0f);
    for (size_t i = 1024; i < 2048; ++i)
    {
        lo[i] = -0.8f;
        hi[i] = 0.8f;
    }
    // Bins 1024 onward are loud, so at 400 px and 4 px per second, silence covers x 0 to 200 and
    // the loud half covers x 200 to 400.
    waveform.setPeaks (lo, hi, 100.0);
    waveform.setLoopRegion (60.0, 80.0);   // x 240 to 320 at 400 px
    waveform.setPlayhead (25.0);           // x 100

    // Also saved at 1× and 2× scale as images for viewing; only the 1× image is checked.
    const auto image = velmo::test::renderComponent (waveform, 400, 28);
    velmo::test::savePng (image, "loop");
    velmo::test::savePng (velmo::test::renderComponent (waveform, 400, 28, 2.0f), "loop-x2");

    // Inside the loop the background carries a 10 % blue shade, and the waveform is drawn at 85 %
    // blue on top of that shade.
    const auto inLoop = ColorPalette::refPrimaryBlue.withAlpha (0.85f);
    const auto shade = ColorPalette::pillInactiveBg.overlaidWith (ColorPalette::refPrimaryBlue.withAlpha (0.1f));

    // The end edge is checked at x 319, the last column before x 320, which is 80 s.
    EXPECT_TRUE (velmo::test::pixelIs (image, 240, 14, ColorPalette::refPrimaryBlue)) << "start edge";
    EXPECT_TRUE (velmo::test::pixelIs (image, 319, 14, ColorPalette::refPrimaryBlue)) << "end edge";
    EXPECT_TRUE (velmo::test::pixelIs (image, 280, 14, shade.overlaidWith (inLoop))) << "waveform inside the loop";
    EXPECT_TRUE (velmo::test::pixelIs (image, 280, 1, shade)) << "region shade above the waveform";
    // x 360 is 90 s, in the loud half outside the loop, so it shows the muted waveform colour and
    // no shade.
    EXPECT_TRUE (velmo::test::pixelIs (image, 360, 14, ColorPalette::pillInactiveBg.overlaidWith (ColorPalette::textMuted.withAlpha (0.35f))))
        << "waveform outside the loop";
    // The playhead at 25 s maps to x 100.
    EXPECT_TRUE (velmo::test::pixelIs (image, 100, 5, ColorPalette::primaryGreen)) << "playhead";
    // A silent column still shows one pixel at the middle line, and nothing above it.
    EXPECT_TRUE (velmo::test::pixelIs (image, 50, 14, ColorPalette::pillInactiveBg.overlaidWith (ColorPalette::textMuted.withAlpha (0.35f))));
    EXPECT_TRUE (velmo::test::pixelIs (image, 50, 10, ColorPalette::pillInactiveBg));
}

TEST_P (ReferenceWaveformLook, NarrowRegionIsDrawnFourPixelsWide)
{
    ReferenceWaveform waveform;
    waveform.setPeaks (std::vector<float> (2048, 0.0f), std::vector<float> (2048, 0.0f), 1000.0);
    // One second at 0.4 px per second is under a pixel wide. The region is widened to 4 px: the
    // start edge at x 200, the end edge at x 203, shade between them, and plain background by x
    // 205.
    waveform.setLoopRegion (500.0, 501.0);   // 0.4 px at 400 px: x 200

    const auto image = velmo::test::renderComponent (waveform, 400, 28);
    EXPECT_TRUE (velmo::test::pixelIs (image, 200, 5, ColorPalette::refPrimaryBlue));
    EXPECT_TRUE (velmo::test::pixelIs (image, 203, 5, ColorPalette::refPrimaryBlue)) << "end edge at sx + 3";
    EXPECT_TRUE (velmo::test::pixelIs (image, 202, 5, ColorPalette::pillInactiveBg.overlaidWith (ColorPalette::refPrimaryBlue.withAlpha (0.1f))));
    EXPECT_TRUE (velmo::test::pixelIs (image, 205, 5, ColorPalette::pillInactiveBg));
}

TEST_P (ReferenceWaveformLook, WithoutPeaksShowsTheMessageOrOnlyTheBackground)
{
    ReferenceWaveform waveform;
    const auto empty = velmo::test::renderComponent (waveform, 400, 28);
    // With no peaks and no message, the area inset 4 px horizontally and 2 px vertically is plain
    // background.
    EXPECT_TRUE (velmo::test::regionIs (empty, { 4, 2, 392, 24 }, ColorPalette::pillInactiveBg));

    waveform.setMessage ("Drop an audio file here or click to browse");
    const auto withMessage = velmo::test::renderComponent (waveform, 400, 28);
    velmo::test::savePng (withMessage, "message");
    velmo::test::savePng (velmo::test::renderComponent (waveform, 400, 28, 2.0f), "message-x2");
    // The message text appears as muted pixels in the middle, and column x 0 stays background
    // because no outline is drawn without a waveform.
    EXPECT_TRUE (velmo::test::regionContains (withMessage, { 40, 4, 320, 20 }, ColorPalette::textMuted, 40));
    EXPECT_TRUE (velmo::test::pixelIs (withMessage, 0, 14, ColorPalette::pillInactiveBg)) << "no outline without a waveform";
}

// Runs each drawing test once for every theme provided by the test support, named by themeName.
INSTANTIATE_TEST_SUITE_P (Themes, ReferenceWaveformLook, velmo::test::allThemes, velmo::test::themeName);
} // namespace
