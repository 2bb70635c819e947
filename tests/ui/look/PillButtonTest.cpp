/*
 * Tests PillButton's click and toggle behaviour, its content width, its icon parsing and how it
 * renders in each theme. The behaviour tests size a pill, make it visible and send it synthesized
 * clicks, then read its toggle state and count onClick calls. The look tests are parameterised
 * over every theme through ThemedWidgetTest. Each renders the pill to an image and checks pixels
 * and regions against palette colours within small tolerances.
 */
#include "ui/look/PillButton.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Icons.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/PixelAlignedCachedImage.h"
#include "ui/look/Typography.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using velmo::test::click;
using velmo::test::pixelIs;
using velmo::test::regionContains;
using velmo::test::regionIs;

const char* const fullSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";
const juce::Colour accent (0xff33aaff);

// By default a click turns the pill on and fires onClick. A code-side setToggleState with
// dontSendNotification leaves the count alone. Once clicking no longer toggles, a click still
// fires onClick but leaves the state off.
TEST (PillButton, ClickTogglesUnlessSwitchedOffAndCodeDoesNotNotify)
{
    PillButton pill ("SETTINGS", accent);
    pill.setSize (90, 28);
    pill.setVisible (true);
    int clicks = 0;
    pill.onClick = [&] { ++clicks; };

    // The point (40, 14) is the middle of the 90 x 28 bounds, so the click lands inside the pill.
    click (pill, { 40.0f, 14.0f });
    EXPECT_TRUE (pill.getToggleState());
    EXPECT_EQ (clicks, 1);

    pill.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (clicks, 1);

    pill.setClickingTogglesState (false);
    click (pill, { 40.0f, 14.0f });
    EXPECT_FALSE (pill.getToggleState()) << "a momentary pill";
    EXPECT_EQ (clicks, 2);
}

TEST (PillButton, ContentWidth)
{
    // Keeps the shared VelmoLnfHolder alive while the caption width is measured and compared.
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    PillButton pill ("Close", accent);
    pill.setSize (10, 28);
    const auto t = JuceCompat::getStringWidth (Typography::makeBoldFont (14.0f), "Close");
    // A caption-only pill is the bold 14-point text width plus 16, rounded up. The width of 10 set
    // above has no effect on the result.
    EXPECT_EQ (pill.getContentWidth(), (int) std::ceil (t + 16.0f));

    pill.setIcon (Icons::chevron);
    // With an icon the pill is square: its content width follows the height, 28 here and 31 after
    // the resize.
    EXPECT_EQ (pill.getContentWidth(), 28);
    pill.setSize (10, 31);
    EXPECT_EQ (pill.getContentWidth(), 31);

    pill.setIcon ("<not svg");
    EXPECT_TRUE (pill.hasIcon()) << "the previous icon stays";
    // The pill paints through a PixelAlignedCachedImage, which the constructor installs without
    // any size being set.
    EXPECT_NE (dynamic_cast<PixelAlignedCachedImage*> (pill.getCachedComponentImage()), nullptr);
}

//==============================================================================
using PillButtonLook = velmo::test::ThemedWidgetTest;

TEST_P (PillButtonLook, OffOnAndDisabled)
{
    PillButton pill ("Close", accent);
    pill.setVisible (true);
    // The caption is looked for in this rectangle inside an 80 x 28 render.
    const juce::Rectangle<int> text (10, 4, 60, 20);

    auto image = velmo::test::renderComponent (pill, 80, 28);
    EXPECT_TRUE (pixelIs (image, 4, 14, ColorPalette::pillInactiveBg));
    EXPECT_TRUE (regionContains (image, text, accent, 3));
    velmo::test::savePng (image, "off");

    pill.setToggleState (true, juce::dontSendNotification);
    image = velmo::test::renderComponent (pill);
    // When on, the background is the accent at 18% alpha and the caption switches from the accent
    // to textBright.
    EXPECT_TRUE (pixelIs (image, 4, 14, accent.withAlpha (0.18f), 5));
    EXPECT_TRUE (regionContains (image, text, ColorPalette::textBright, 3));
    velmo::test::savePng (image, "on");

    pill.setEnabled (false);
    image = velmo::test::renderComponent (pill);
    EXPECT_TRUE (pixelIs (image, 4, 14, juce::Colours::transparentBlack)) << "no background while disabled";
    EXPECT_TRUE (regionContains (image, text, ColorPalette::textBright, 3)) << "an on caption stays bright";

    pill.setToggleState (false, juce::dontSendNotification);
    image = velmo::test::renderComponent (pill);
    // A disabled, off pill draws its caption in the accent at 30% alpha. The next check asserts
    // that no pixel comes near the full accent.
    EXPECT_TRUE (regionContains (image, text, accent.withAlpha (0.3f), 4));
    EXPECT_EQ (velmo::test::fractionNear (image, text, accent, 3), 0.0f);
}

// On hover the background is a vertical ramp around the inactive colour brightened by 0.1. The top
// row is 0.06 brighter than that colour and the bottom row is 0.14 darker.
TEST_P (PillButtonLook, HighlightRamp)
{
    PillButton pill ("Help", accent);
    pill.setVisible (true);
    pill.setState (juce::Button::buttonOver);

    const auto c = ColorPalette::pillInactiveBg.brighter (0.1f);
    const auto image = velmo::test::renderComponent (pill, 80, 28);
    EXPECT_TRUE (pixelIs (image, 4, 1, c.brighter (0.06f), 6));
    EXPECT_TRUE (pixelIs (image, 4, 26, c.darker (0.14f), 6));
}

TEST_P (PillButtonLook, IconIsHeightMinusSixteenSquareAndCentred)
{
    PillButton pill ("Clear", accent);
    pill.setVisible (true);
    pill.setIcon (fullSquare);

    // A 40 x 28 pill centres the 12 x 12 icon at (14, 8).
    const auto image = velmo::test::renderComponent (pill, 40, 28);
    // The icon is 28 - 16 = 12 pixels square and filled entirely with the accent.
    EXPECT_TRUE (regionIs (image, { 14, 8, 12, 12 }, accent, 2));
    // One pixel past each side of the icon square (x 13 and 26, y 7 and 20) still shows the pill
    // background.
    EXPECT_TRUE (pixelIs (image, 13, 14, ColorPalette::pillInactiveBg));
    EXPECT_TRUE (pixelIs (image, 26, 14, ColorPalette::pillInactiveBg));
    EXPECT_TRUE (pixelIs (image, 20, 7, ColorPalette::pillInactiveBg));
    EXPECT_TRUE (pixelIs (image, 20, 20, ColorPalette::pillInactiveBg));
}

// Runs every PillButtonLook test once for each entry in allThemes, naming each run with themeName.
INSTANTIATE_TEST_SUITE_P (Themes, PillButtonLook, velmo::test::allThemes, velmo::test::themeName);
}
