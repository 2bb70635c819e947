/*
 * Tests three divider and backdrop components. PanelDivider reads the live pointer and reports
 * horizontal drags as steps where leftward movement is positive. It highlights while hovered or
 * dragged and shows a left-right resize cursor. PanelBackdrop forwards a press to onClick and
 * paints nothing, and VerticalDivider passes clicks through and draws a short line inset from its
 * top and bottom. The look tests render each one under every theme and check the line's column,
 * extent and colour pixel by pixel.
 */
#include "ui/look/PanelBackdrop.h"
#include "ui/look/PanelDivider.h"
#include "ui/look/VerticalDivider.h"

#include "ui/look/ColorPalette.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
using velmo::test::mouseEventAt;
using velmo::test::pixelIs;
using velmo::test::regionIs;

TEST (PanelDivider, ReportsLeftwardMovementOfThePointerOnScreen)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "the pointer's screen position needs a display";

    PanelDivider divider;
    divider.setSize (6, 300);
    std::vector<float> steps;
    // Records each reported step in order.
    divider.onDrag = [&] (float dx) { steps.push_back (dx); };

    // The divider reads the live pointer, so the test moves the real one.
    const auto moveTo = [] (int x) { juce::Desktop::setMousePosition ({ x, 500 }); };

    moveTo (500);
    divider.mouseDown (mouseEventAt (divider, { 3.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (divider.isDragging());

    // Each step is the pointer's change since the previous position, negated: 500 to 503 gives -3,
    // then -4 and -3, a total of -10.
    for (const int x : { 503, 507, 510 })
    {
        moveTo (x);
        divider.mouseDrag (mouseEventAt (divider, { 3.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, true));
    }

    ASSERT_EQ (steps.size(), 3u);
    EXPECT_FLOAT_EQ (steps[0], -3.0f);
    EXPECT_FLOAT_EQ (std::accumulate (steps.begin(), steps.end(), 0.0f), -10.0f);

    // From 510 to 490 the pointer moves 20 to the left, which is reported as +20.
    moveTo (490);
    divider.mouseDrag (mouseEventAt (divider, { 3.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_FLOAT_EQ (steps.back(), 20.0f) << "moving left is positive";

    divider.mouseUp (mouseEventAt (divider, { 3.0f, 10.0f }));
    EXPECT_FALSE (divider.isDragging());

    // With onDrag cleared, a press and drag still run without a handler, and the divider keeps its
    // resize cursor.
    divider.onDrag = nullptr;
    divider.mouseDown (mouseEventAt (divider, { 3.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier));
    divider.mouseDrag (mouseEventAt (divider, { 3.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ (divider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
}

TEST (PanelBackdrop, PressReportsAndNothingIsPainted)
{
    PanelBackdrop backdrop;
    backdrop.mouseDown (mouseEventAt (backdrop, { 1.0f, 1.0f })); // unassigned: skipped

    int clicks = 0;
    backdrop.onClick = [&] { ++clicks; };
    backdrop.mouseDown (mouseEventAt (backdrop, { 1.0f, 1.0f }));
    EXPECT_EQ (clicks, 1);

    const auto image = velmo::test::renderComponent (backdrop, 50, 40);
    // Tolerance 0: every pixel must stay fully transparent.
    EXPECT_TRUE (regionIs (image, image.getBounds(), juce::Colours::transparentBlack, 0));
}

TEST (VerticalDivider, LetsClicksThroughToWhatIsBehind)
{
    juce::Component parent;
    parent.setBounds (0, 0, 100, 40);
    parent.setVisible (true);
    VerticalDivider divider;
    divider.setBounds (40, 0, 8, 40);
    parent.addAndMakeVisible (divider);

    // At a point inside the divider the hit test returns parent, so the divider never takes the
    // click.
    EXPECT_EQ (parent.getComponentAt (44, 20), &parent);
}

//==============================================================================
using DividerLook = velmo::test::ThemedWidgetTest;

TEST_P (DividerLook, VerticalDividerLineSitsBetweenTheInsets)
{
    VerticalDivider divider;
    auto image = velmo::test::renderComponent (divider, 8, 40);
    velmo::test::savePng (image, "vertical");

    // At width 8 the line sits in column 4 and spans rows 8 to 31 of 40, leaving 8 clear rows at
    // each end.
    EXPECT_TRUE (regionIs (image, { 4, 8, 1, 24 }, ColorPalette::border));
    EXPECT_TRUE (regionIs (image, { 0, 0, 4, 40 }, juce::Colours::transparentBlack, 0));
    EXPECT_TRUE (regionIs (image, { 5, 0, 3, 40 }, juce::Colours::transparentBlack, 0));
    EXPECT_TRUE (pixelIs (image, 4, 7, juce::Colours::transparentBlack, 0));
    EXPECT_TRUE (pixelIs (image, 4, 32, juce::Colours::transparentBlack, 0));

    // 13 wide: 4 + 5 / 2 truncates to 6.
    image = velmo::test::renderComponent (divider, 13, 40);
    EXPECT_TRUE (regionIs (image, { 6, 8, 1, 24 }, ColorPalette::border));

    // At height 16 the two 8-row insets leave no length for the line.
    image = velmo::test::renderComponent (divider, 8, 16);
    EXPECT_TRUE (regionIs (image, image.getBounds(), juce::Colours::transparentBlack, 0)) << "too short to draw";
}

TEST_P (DividerLook, PanelDividerHighlightsWhileHoveredOrDragged)
{
    PanelDivider divider;
    auto image = velmo::test::renderComponent (divider, 7, 50);
    // At rest the line is one full-height column at x = 3 in the border colour, with transparent
    // pixels to its left.
    EXPECT_TRUE (regionIs (image, { 3, 0, 1, 50 }, ColorPalette::border));
    EXPECT_TRUE (regionIs (image, { 0, 0, 3, 50 }, juce::Colours::transparentBlack, 0));

    // Hovering and dragging draw the line in primary green at 45% alpha, compared with tolerance 3
    // to allow for blending.
    const auto highlight = ColorPalette::primaryGreen.withAlpha (0.45f);
    divider.mouseEnter (mouseEventAt (divider, { 3.0f, 3.0f }));
    image = velmo::test::renderComponent (divider);
    EXPECT_TRUE (regionIs (image, { 3, 0, 1, 50 }, highlight, 3));

    divider.mouseDown (mouseEventAt (divider, { 3.0f, 3.0f }, juce::ModifierKeys::leftButtonModifier));
    // Leaving with the button still down keeps the highlight, because the drag alone keeps it on.
    divider.mouseExit (mouseEventAt (divider, { 30.0f, 3.0f }));
    image = velmo::test::renderComponent (divider);
    EXPECT_TRUE (regionIs (image, { 3, 0, 1, 50 }, highlight, 3)) << "still dragging";

    divider.mouseUp (mouseEventAt (divider, { 30.0f, 3.0f }));
    image = velmo::test::renderComponent (divider);
    // After release, with the pointer already outside, the line returns to the border colour.
    EXPECT_TRUE (regionIs (image, { 3, 0, 1, 50 }, ColorPalette::border));
}

// Runs each look test once per theme.
INSTANTIATE_TEST_SUITE_P (Themes, DividerLook, velmo::test::allThemes, velmo::test::themeName);
}
