/*
 * Tests the Logo component: its hit area ends with the wordmark, a mouse down in the prefix hot
 * spot calls onHotspotClicked, and any other hit toggles the wave animation, reported through
 * onAnimationToggled. While still, the logo has a PixelAlignedCachedImage and no timer; while
 * animating, that cache is gone and a 16 ms timer advances the phase, which wraps by kPhaseWrap.
 * The hot spot is only laid out by a paint, so CountedLogo renders once before any press. The look
 * tests render at 220 x 60 and at half size for each theme.
 */
#include "ui/look/Logo.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/PixelAlignedCachedImage.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using velmo::test::mouseEventAt;
using velmo::test::pixelIs;
using velmo::test::regionContains;

// True only when the component's cached image is a PixelAlignedCachedImage.
bool hasPixelAlignedCache (juce::Component& c)
{
    return dynamic_cast<PixelAlignedCachedImage*> (c.getCachedComponentImage()) != nullptr;
}

// A 220 x 60 logo, painted once so that its hot spot is laid out, with counted callbacks.
struct CountedLogo
{
    // The render comes before the callbacks are set, so the hot spot exists when the first press
    // arrives.
    CountedLogo()
    {
        logo.setSize (220, 60);
        velmo::test::renderComponent (logo);
        logo.onHotspotClicked = [this] { ++hotspotClicks; };
        logo.onAnimationToggled = [this] (bool on) { toggles.push_back (on); };
    }

    // Sends a mouse down at p in the logo's own coordinates.
    void press (juce::Point<float> p) { logo.mouseDown (mouseEventAt (logo, p)); }

    // Declared before the logo, so the look-and-feel holder is created first and destroyed last.
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    Logo logo;
    int hotspotClicks = 0;
    std::vector<bool> toggles;
};

// The wordmark ends at 220 when the logo is 60 high and scales with the height, ending at 110 when
// it is 30 high. The 300-wide component is wider than both, so the cut comes from the wordmark and
// not from the bounds.
TEST (Logo, AcceptsClicksUpToTheEndOfTheWordmark)
{
    struct Case
    {
        int height, x;
        bool hit;
    };
    const Case cases[] = { { 60, 0, true }, { 60, 220, true }, { 60, 221, false }, { 60, -1, false },
                           { 30, 110, true }, { 30, 111, false } };

    for (const auto& c : cases)
    {
        Logo logo;
        logo.setSize (300, c.height);
        // y is 1000, well outside the component, so only x decides the hit.
        EXPECT_EQ (logo.hitTest (c.x, 1000), c.hit) << c.height << " high, x " << c.x;
    }
}

TEST (Logo, HotspotIsThePrefixLetterAndReportsWithoutToggling)
{
    CountedLogo t;
    const auto hotspot = t.logo.getHotspot();
    // At 60 pixels high the prefix starts at x 102 and fills the full height.
    EXPECT_FLOAT_EQ (hotspot.getX(), 102.0f);
    EXPECT_FLOAT_EQ (hotspot.getY(), 0.0f);
    EXPECT_FLOAT_EQ (hotspot.getHeight(), 60.0f);
    EXPECT_GT (hotspot.getWidth(), 10.0f);
    EXPECT_LT (hotspot.getWidth(), 24.0f);

    t.press (hotspot.getCentre());
    // The left edge of the hot spot counts as inside.
    t.press ({ hotspot.getX(), 0.0f });
    EXPECT_EQ (t.hotspotClicks, 2);
    EXPECT_TRUE (t.toggles.empty());
    EXPECT_FALSE (t.logo.isAnimating());

    // The right edge does not, so this press toggles the animation on instead of calling the hot
    // spot callback.
    t.press ({ hotspot.getRight(), 30.0f }); // the right edge is outside
    EXPECT_EQ (t.hotspotClicks, 2);
    EXPECT_EQ (t.toggles, (std::vector<bool> { true }));
}

// With no hot spot callback, a press on the prefix falls through to toggling.
TEST (Logo, WithoutAHotspotCallbackThePrefixTogglesToo)
{
    CountedLogo t;
    t.logo.onHotspotClicked = nullptr;
    t.press (t.logo.getHotspot().getCentre());
    EXPECT_EQ (t.toggles, (std::vector<bool> { true }));
}

// Without a paint the hot spot is empty, so neither the corner nor the middle calls the callback.
TEST (Logo, HotspotIsEmptyBeforeTheFirstPaint)
{
    Logo logo;
    logo.setSize (220, 60);
    int hotspotClicks = 0;
    logo.onHotspotClicked = [&] { ++hotspotClicks; };
    logo.mouseDown (mouseEventAt (logo, { 0.0f, 0.0f }));
    logo.mouseDown (mouseEventAt (logo, { 110.0f, 30.0f }));
    EXPECT_EQ (hotspotClicks, 0);
}

// Still: cached and no timer. A press elsewhere starts the animation, removes the cache and starts
// the 16 ms timer; a second press undoes all three.
TEST (Logo, OtherClicksSwitchBetweenCachedStillAndTimedAnimation)
{
    CountedLogo t;
    ASSERT_TRUE (hasPixelAlignedCache (t.logo));
    EXPECT_FALSE (t.logo.isTimerRunning());

    t.press ({ 20.0f, 30.0f });
    EXPECT_TRUE (t.logo.isAnimating());
    EXPECT_FALSE (hasPixelAlignedCache (t.logo));
    EXPECT_TRUE (t.logo.isTimerRunning());
    EXPECT_EQ (t.logo.getTimerInterval(), 16);

    // The timer moves the wave on the message thread.
    velmo::test::pumpMessages (120);
    // Pumping messages lets the real timer run, so the phase must have moved off 0.
    EXPECT_GT (t.logo.getPhase(), 0.0f);

    t.press ({ 200.0f, 30.0f });
    EXPECT_FALSE (t.logo.isAnimating());
    EXPECT_TRUE (hasPixelAlignedCache (t.logo));
    EXPECT_FALSE (t.logo.isTimerRunning());
    EXPECT_EQ (t.toggles, (std::vector<bool> { true, false }));

    // Switching on again restarts the wave from phase 0.
    t.press ({ 20.0f, 30.0f });
    // The phase is reset when the animation is switched on, not when it is switched off.
    EXPECT_EQ (t.logo.getPhase(), 0.0f);
}

// Calls timerCallback directly, up to 5000 times. Each step must add kPhaseStep, and the first
// step that goes down must land exactly kPhaseWrap lower.
TEST (Logo, PhaseWrapsBackByExactlyTheWrapLength)
{
    Logo logo;
    float previous = logo.getPhase();
    for (int frame = 0; frame < 5000; ++frame)
    {
        logo.timerCallback();
        const auto now = logo.getPhase();
        if (now < previous)
        {
            EXPECT_GT (previous + Logo::kPhaseStep, Logo::kPhaseWrap);
            EXPECT_FLOAT_EQ (now, previous + Logo::kPhaseStep - Logo::kPhaseWrap);
            // The wrap is a whole number of periods of the bar motion.
            EXPECT_NEAR (std::sin (now), std::sin (previous + Logo::kPhaseStep), 1.0e-3);
            return;
        }
        EXPECT_NEAR (now - previous, Logo::kPhaseStep, 1.0e-3);
        previous = now;
    }
    FAIL() << "the phase never wrapped";
}

//==============================================================================
using LogoLook = velmo::test::ThemedWidgetTest;

// A logo never painted with a size is rendered at 220 x 60; transparent pixels show that it paints
// no background.
TEST_P (LogoLook, StillAndAnimatedStartStates)
{
    Logo logo;
    auto image = velmo::test::renderComponent (logo, 220, 60);
    velmo::test::savePng (image, "still");
    EXPECT_EQ (image.getWidth(), 220);
    EXPECT_EQ (image.getHeight(), 60);

    // Bars: bar 1 spans x 15 .. 24, y 7 .. 55; bar 2 starts at y 36.
    EXPECT_TRUE (pixelIs (image, 19, 9, ColorPalette::textBright));
    EXPECT_TRUE (pixelIs (image, 34, 30, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 34, 45, ColorPalette::textBright));
    EXPECT_TRUE (pixelIs (image, 12, 30, juce::Colours::transparentBlack)) << "gap between bars 0 and 1";
    // Separator at x 85 .. 87, y 10 .. 48, at alpha 0.15.
    EXPECT_TRUE (pixelIs (image, 86, 30, ColorPalette::textBright.withAlpha (0.15f), 4));
    EXPECT_TRUE (pixelIs (image, 86, 5, juce::Colours::transparentBlack));

    // The prefix is green and holds no bright text pixel; the suffix to its right is in the bright
    // text colour.
    const auto hotspot = logo.getHotspot().toNearestInt();
    EXPECT_TRUE (regionContains (image, hotspot, ColorPalette::primaryGreen, 3)) << "prefix";
    EXPECT_EQ (velmo::test::fractionNear (image, hotspot, ColorPalette::textBright, 3), 0.0f);
    EXPECT_TRUE (regionContains (image, { hotspot.getRight(), 10, 90, 40 }, ColorPalette::textBright, 3)) << "suffix";

    // A press at (20, 30) starts the animation, so the next render is at phase 0.
    logo.mouseDown (mouseEventAt (logo, { 20.0f, 30.0f }));
    image = velmo::test::renderComponent (logo);
    velmo::test::savePng (image, "animated");

    // At phase 0 bar 0 stays, bar 1 drops by sin(1.2) x 6 = 5.6 pixels; all bars turn green.
    EXPECT_TRUE (pixelIs (image, 4, 16, ColorPalette::primaryGreen));
    EXPECT_TRUE (pixelIs (image, 19, 9, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 19, 14, ColorPalette::primaryGreen));
    EXPECT_TRUE (pixelIs (image, 86, 30, ColorPalette::textBright.withAlpha (0.15f), 4)) << "the separator keeps its colour";
}

// At half the height every measure halves: the hot spot starts at 102 / 2 = 51.
TEST_P (LogoLook, ScalesWithItsHeight)
{
    Logo logo;
    const auto image = velmo::test::renderComponent (logo, 110, 30);
    // Half size: bar 1 spans x 7.5 .. 12, y 3.5 .. 27.5.
    EXPECT_TRUE (pixelIs (image, 9, 15, ColorPalette::textBright));
    EXPECT_TRUE (pixelIs (image, 9, 1, juce::Colours::transparentBlack));
    EXPECT_FLOAT_EQ (logo.getHotspot().getX(), 51.0f);
}

// Runs both look tests once per theme.
INSTANTIATE_TEST_SUITE_P (Themes, LogoLook, velmo::test::allThemes, velmo::test::themeName);
}
