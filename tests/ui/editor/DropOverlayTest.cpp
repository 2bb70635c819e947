/*
 * Checks how the drag-and-drop overlay looks and behaves. One themed render case runs once per
 * theme and samples pixels of a 400 by 200 render for the veil, the accent frame and the centred
 * caption. Two plain cases check that the overlay lets every click through and still renders at a
 * tiny size.
 */
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"
#include "ui/editor/DropOverlay.h"

#include <gtest/gtest.h>

namespace
{
// An empty fixture that only carries the theme parameter supplied by the instantiation further
// down.
class DropOverlayLook : public velmo::test::ThemedWidgetTest
{
};

TEST_P (DropOverlayLook, VeilFrameAndText)
{
    DropOverlay overlay;
    overlay.text = "Drop to load as reference";
    // Renders off screen at 400 by 200 and saves the image as a PNG named overlay, so the result
    // can be looked at when a check fails.
    const auto image = velmo::test::renderComponent (overlay, 400, 200);
    velmo::test::savePng (image, "overlay");

    // Outside the frame: the veil, the window's background at 60 %.
    const auto veil = ColorPalette::background.withAlpha (0.6f);
    // The two samples sit two pixels inside opposite corners, well outside the frame, so only the
    // veil can be there.
    EXPECT_TRUE (velmo::test::pixelIs (image, 2, 2, veil, 3));
    EXPECT_TRUE (velmo::test::pixelIs (image, 397, 197, veil, 3));
    // The 2-pixel frame, 6 pixels in, in the accent.
    EXPECT_TRUE (velmo::test::regionContains (image, { 5, 80, 3, 40 }, ColorPalette::blueAccent, 40));
    EXPECT_TRUE (velmo::test::regionContains (image, { 392, 80, 3, 40 }, ColorPalette::blueAccent, 40));
    // The text, centred, in the bright text colour.
    EXPECT_TRUE (velmo::test::regionContains (image, { 100, 90, 200, 20 }, ColorPalette::textBright, 60));
    // A patch in the upper-left veil must hold no text colour, which keeps the caption confined to
    // the centre.
    EXPECT_FALSE (velmo::test::regionContains (image, { 20, 20, 60, 40 }, ColorPalette::textBright, 20));
}

// themeName turns each theme into the suffix of its case's name.
INSTANTIATE_TEST_SUITE_P (Themes, DropOverlayLook, velmo::test::allThemes, velmo::test::themeName);

TEST (DropOverlay, TakesNoClicksNorDoItsChildren)
{
    DropOverlay overlay;
    bool self = true, children = true;
    // Both flags start true, so the checks pass only if the call writes false into each.
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (DropOverlay, TinySizesDrawNothingNegative)
{
    DropOverlay overlay;
    overlay.text = "Drop to load as reference";
    // At 8 by 5 a frame inset by 6 pixels leaves no positive area; rendering must still finish
    // without a fatal failure.
    EXPECT_NO_FATAL_FAILURE (velmo::test::renderComponent (overlay, 8, 5));
}
}
