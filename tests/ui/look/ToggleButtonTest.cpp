/*
 * Tests ToggleButton's click routing, callbacks, hover zones, content width, icon parsing and
 * rendering in each theme. CountedToggle builds a visible 100 x 28 toggle with a 10-pixel left
 * icon and counters on all four callbacks. Depending on its arguments it turns on custom click
 * handling with framework toggling off, and split mode. The routing cases send one click from a
 * press point to a release point with modifiers, then compare the toggle state and each counter
 * with what the case expects. The look tests render the toggle for every theme and probe caption
 * colours, the highlight ramp, icon insets, the split divider and the framed panel.
 */
#include "ui/look/ToggleButton.h"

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
using velmo::test::mouseEventAt;
using velmo::test::pixelIs;
using velmo::test::regionContains;
using velmo::test::regionIs;

// Test icons whose pixels tell them apart: a square filling its box, and a bar half as wide
// (drawn centred and scaled to fit, it covers only the middle half of the box).
const char* const fullSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";
const char* const halfBar = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="5" height="10" fill="#000000"/></svg>)";

const juce::Colour accent (0xffff3366);

// One counter per callback. lastModifiers keeps the modifiers passed to the most recent
// onModifierClicked.
struct ClickCounts
{
    int onClick = 0, toggled = 0, leftZone = 0, modifier = 0;
    juce::ModifierKeys lastModifiers;
};

// A visible toggle of 100 x 28 with every callback counted.
struct CountedToggle
{
    // With custom set, custom click handling is on and the framework no longer toggles on click,
    // so any flip comes from the toggle's own routing. Split mode is set in both cases.
    explicit CountedToggle (bool custom, bool split = false)
    {
        toggle.setSize (100, 28);
        toggle.setVisible (true);
        toggle.setLeftIcon (Icons::speaker, 10.0f);
        if (custom)
        {
            toggle.setCustomClickHandling (true);
            toggle.setClickingTogglesState (false);
        }
        toggle.setSplitMode (split);
        toggle.onClick = [this] { ++counts.onClick; };
        toggle.onToggled = [this] { ++counts.toggled; };
        toggle.onLeftZoneClicked = [this] { ++counts.leftZone; };
        toggle.onModifierClicked = [this] (const juce::ModifierKeys& m)
        {
            ++counts.modifier;
            counts.lastModifiers = m;
        };
    }

    ToggleButton toggle { "MID  ", accent };
    ClickCounts counts;
};

// Without custom handling the framework flips the state and fires onClick, and onToggled is never
// called.
TEST (ToggleButton, PlainToggleFlipsThroughTheFrameworkAndNotifiesOnClick)
{
    CountedToggle t (false);
    click (t.toggle, { 60.0f, 14.0f });

    EXPECT_TRUE (t.toggle.getToggleState());
    EXPECT_EQ (t.counts.onClick, 1);
    EXPECT_EQ (t.counts.toggled, 0);

    click (t.toggle, { 60.0f, 14.0f });
    EXPECT_FALSE (t.toggle.getToggleState());
    EXPECT_EQ (t.counts.onClick, 2);
}

TEST (ToggleButton, StateSetFromCodeDoesNotNotify)
{
    // Runs once in plain mode and once in custom mode. In both, setting the state and the left
    // zone from code must fire nothing.
    for (const bool custom : { false, true })
    {
        CountedToggle t (custom);
        int stateChanges = 0;
        t.toggle.onStateChange = [&] { ++stateChanges; };

        t.toggle.setToggleState (true, juce::dontSendNotification);
        t.toggle.setLeftZoneActive (true);

        EXPECT_TRUE (t.toggle.getToggleState());
        EXPECT_TRUE (t.toggle.isLeftZoneActive());
        // Summing every counter checks in one expectation that no callback and no onStateChange
        // ran.
        EXPECT_EQ (t.counts.onClick + t.counts.toggled + t.counts.leftZone + t.counts.modifier + stateChanges, 0)
            << "custom " << custom;
    }
}

TEST (ToggleButton, CustomClickRouting)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    struct Case
    {
        const char* name;
        bool split;
        float downX, upX;
        juce::ModifierKeys mods;
        bool expectOn;
        int toggled, leftZone, modifier;
    };

    // The zone edge of a 10-pixel left icon is 26.
    const Case cases[] = {
        { "plain click flips", false, 60, 60, {}, true, 1, 0, 0 },
        { "unsplit icon area flips", false, 5, 5, {}, true, 1, 0, 0 },
        { "shift reports only", false, 60, 60, shift, false, 0, 0, 1 },
        { "alt reports only", true, 60, 60, alt, false, 0, 0, 1 },
        { "icon zone", true, 5, 5, {}, false, 0, 1, 0 },
        { "press in icon zone, release in caption", true, 5, 60, {}, false, 0, 1, 0 },
        { "press in caption, release in icon zone", true, 60, 5, {}, true, 1, 0, 0 },
        { "just left of the edge", true, 25, 25, {}, false, 0, 1, 0 },
        { "at the edge", true, 26, 26, {}, true, 1, 0, 0 },
    };

    // A fresh custom-mode toggle for each case, so counts and state never carry between cases.
    for (const auto& c : cases)
    {
        CountedToggle t (true, c.split);
        // The case table shows that the press point decides the zone. A press in the icon zone
        // goes to the left zone wherever it is released, and a press in the caption flips the
        // state.
        click (t.toggle, { c.downX, 14.0f }, { c.upX, 14.0f }, c.mods);

        EXPECT_EQ (t.toggle.getToggleState(), c.expectOn) << c.name;
        EXPECT_EQ (t.counts.toggled, c.toggled) << c.name;
        EXPECT_EQ (t.counts.leftZone, c.leftZone) << c.name;
        EXPECT_EQ (t.counts.modifier, c.modifier) << c.name;
        // Whatever the route, the framework's onClick fires once per click.
        EXPECT_EQ (t.counts.onClick, 1) << c.name << ": the framework's onClick keeps working";
        // For the modifier routes, the reported modifiers must carry the shift or alt that was
        // held.
        if (c.modifier == 1)
        {
            EXPECT_TRUE (t.counts.lastModifiers.isShiftDown() || t.counts.lastModifiers.isAltDown()) << c.name;
        }
    }
}

TEST (ToggleButton, UnassignedCallbacksAreSkipped)
{
    ToggleButton toggle ("GHOST", accent);
    toggle.setSize (100, 28);
    toggle.setVisible (true);
    toggle.setLeftIcon (Icons::speaker, 10.0f);
    toggle.setCustomClickHandling (true);
    toggle.setClickingTogglesState (false);
    toggle.setSplitMode (true);

    // No callbacks are assigned, yet a plain click still flips the toggle.
    click (toggle, { 60.0f, 14.0f });
    EXPECT_TRUE (toggle.getToggleState()) << "a plain click flips even without onToggled";

    click (toggle, { 60.0f, 14.0f }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    click (toggle, { 5.0f, 14.0f });
    EXPECT_TRUE (toggle.getToggleState()) << "modifier and icon-zone clicks without callbacks do nothing";
    // With no onLeftZoneClicked assigned, an icon-zone click leaves the left zone inactive, so the
    // click alone does not change the zone state.
    EXPECT_FALSE (toggle.isLeftZoneActive());
}

TEST (ToggleButton, HoverZoneFollowsThePointerAndClearsOnExit)
{
    CountedToggle t (true, true);
    auto& toggle = t.toggle;

    // The hover zone is 0 over the icon zone and 1 over the caption. Leaving the toggle sets it to
    // -1.
    toggle.mouseEnter (mouseEventAt (toggle, { 5.0f, 14.0f }));
    EXPECT_EQ (toggle.getHoverZone(), 0);
    toggle.mouseMove (mouseEventAt (toggle, { 40.0f, 14.0f }));
    EXPECT_EQ (toggle.getHoverZone(), 1);
    toggle.mouseMove (mouseEventAt (toggle, { 3.0f, 14.0f }));
    EXPECT_EQ (toggle.getHoverZone(), 0);
    toggle.mouseExit (mouseEventAt (toggle, { -1.0f, 14.0f }));
    EXPECT_EQ (toggle.getHoverZone(), -1);

    CountedToggle unsplit (true, false);
    unsplit.toggle.mouseEnter (mouseEventAt (unsplit.toggle, { 5.0f, 14.0f }));
    // An unsplit toggle reports no hover zone (-1), even with the pointer over its left icon.
    EXPECT_EQ (unsplit.toggle.getHoverZone(), -1);
}

TEST (ToggleButton, ContentWidth)
{
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    const juce::String caption ("SIDE ");
    const auto t = JuceCompat::getStringWidth (Typography::makeBoldFont (14.0f), caption);
    // The width formulas below are only meaningful with a real caption width, so the test stops if
    // the text measures narrower than 20.
    ASSERT_GT (t, 20.0f);

    struct Case
    {
        const char* name;
        const char* icon;
        const char* leftIcon;
        float leftWidth;
        bool split;
        int height;
        int expected;
    };
    // A caption is its text width plus 16. A left icon of width w adds w + 24 instead, and split
    // mode adds 9 more. A left width of 0 is taken from the height: for h = 30 it is 22, or h - 8.
    // All results are rounded up.
    const Case cases[] = {
        { "caption only", nullptr, nullptr, 0, false, 28, (int) std::ceil (t + 16.0f) },
        { "icon only is square", Icons::play, nullptr, 0, false, 28, 28 },
        { "left icon", nullptr, Icons::dot, 6, false, 28, (int) std::ceil (t + 6 + 24) },
        { "left icon, split", nullptr, Icons::speaker, 10, true, 28, (int) std::ceil (t + 10 + 24 + 9) },
        { "left icon from height", nullptr, Icons::speaker, 0, false, 30, (int) std::ceil (t + 22 + 24) },
    };

    for (const auto& c : cases)
    {
        ToggleButton toggle (caption, accent);
        // The width of 10 has no effect on the result. Only the height matters, for the icon-only
        // square and the derived left-icon width.
        toggle.setSize (10, c.height);
        if (c.icon != nullptr)
            toggle.setIcon (c.icon);
        if (c.leftIcon != nullptr)
            toggle.setLeftIcon (c.leftIcon, c.leftWidth);
        toggle.setSplitMode (c.split);
        EXPECT_EQ (toggle.getContentWidth(), c.expected) << c.name;
    }

    // The caption grows with the text size.
    ToggleButton toggle (caption, accent);
    const auto atNormalSize = toggle.getContentWidth();
    // textScale is global, so it is put back to 1.0 straight after. The EXPECT before it does not
    // return on failure, so the reset still runs.
    Typography::textScale = 1.3f;
    EXPECT_GT (toggle.getContentWidth(), atNormalSize);
    Typography::textScale = 1.0f;
}

TEST (ToggleButton, IconTextThatDoesNotParseKeepsThePreviousIcon)
{
    ToggleButton toggle ("PLAY", accent);
    // Unparsable text with no earlier icon leaves the toggle without one. After a valid icon,
    // unparsable text keeps that icon.
    toggle.setIcon ("not svg at all <");
    EXPECT_FALSE (toggle.hasIcon());

    toggle.setIcon (Icons::play);
    ASSERT_TRUE (toggle.hasIcon());
    toggle.setIcon ("<unclosed");
    EXPECT_TRUE (toggle.hasIcon());

    toggle.setLeftIcon ("broken", 10.0f);
    EXPECT_FALSE (toggle.hasLeftIcon());
    EXPECT_EQ (toggle.getLeftIconWidth(), 10.0f) << "the width is taken even when the text does not parse";

    toggle.setLeftIconMuted (Icons::speakerMuted);
    EXPECT_TRUE (toggle.hasLeftIconMuted());
    // An empty string clears the muted left icon.
    toggle.setLeftIconMuted ({});
    EXPECT_FALSE (toggle.hasLeftIconMuted());
}

TEST (ToggleButton, PaintsIntoAPixelAlignedCache)
{
    ToggleButton toggle ("HOLD", accent);
    // The constructor installs the pixel-aligned cache, with no size or visibility needed.
    EXPECT_NE (dynamic_cast<PixelAlignedCachedImage*> (toggle.getCachedComponentImage()), nullptr);
}

//==============================================================================
using ToggleButtonLook = velmo::test::ThemedWidgetTest;

// Top colour of the highlight ramp: the inactive background brightened by 0.1.
juce::Colour rampTop()
{
    return ColorPalette::pillInactiveBg.brighter (0.1f);
}

// Bottom colour of the ramp: each colour channel of the top halved, alpha kept. A channel of 200
// becomes 100.
juce::Colour rampBottom()
{
    const auto top = rampTop();
    return juce::Colour ((juce::uint8) (top.getRed() / 2), (juce::uint8) (top.getGreen() / 2),
                         (juce::uint8) (top.getBlue() / 2), top.getAlpha());
}

// The caption is textMuted when off, textLight when on and textDimmed on hover. Only the hover
// state draws a background, ramping from rampTop at the top to rampBottom at the bottom.
TEST_P (ToggleButtonLook, CaptionColourFollowsStateAndHighlight)
{
    ToggleButton toggle ("FREEZE", accent);
    toggle.setVisible (true);
    const juce::Rectangle<int> text (8, 4, 64, 20);

    auto image = velmo::test::renderComponent (toggle, 80, 28);
    EXPECT_TRUE (regionContains (image, text, ColorPalette::textMuted, 3));
    EXPECT_TRUE (pixelIs (image, 3, 14, juce::Colours::transparentBlack)) << "no background unless highlighted";

    toggle.setToggleState (true, juce::dontSendNotification);
    image = velmo::test::renderComponent (toggle);
    EXPECT_TRUE (regionContains (image, text, ColorPalette::textLight, 3));

    toggle.setToggleState (false, juce::dontSendNotification);
    toggle.setState (juce::Button::buttonOver);
    image = velmo::test::renderComponent (toggle);
    EXPECT_TRUE (regionContains (image, text, ColorPalette::textDimmed, 3));
    EXPECT_TRUE (pixelIs (image, 40, 1, rampTop(), 6));
    EXPECT_TRUE (pixelIs (image, 40, 26, rampBottom(), 6));

    velmo::test::savePng (image, "highlighted");
}

TEST_P (ToggleButtonLook, DisabledDrawsMutedWhateverTheState)
{
    ToggleButton toggle ("PLAY", accent);
    toggle.setVisible (true);
    toggle.setIcon (Icons::monoSum);
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setEnabled (false);

    const auto image = velmo::test::renderComponent (toggle, 28, 28);
    // Disabled while on, the icon is drawn in textMuted at 30% alpha, not in the accent.
    EXPECT_TRUE (pixelIs (image, 14, 14, ColorPalette::textMuted.withAlpha (0.3f), 4));
}

TEST_P (ToggleButtonLook, IconOnlyIsInsetAndRecolouredInPlace)
{
    ToggleButton toggle ("PLAY", accent);
    toggle.setVisible (true);
    toggle.setIcon (fullSquare);

    // Inset by 0.28 x 27 = 7.56 from the pill rectangle at 0.5: the icon spans 8.06 .. 19.94.
    auto image = velmo::test::renderComponent (toggle, 28, 28);
    EXPECT_TRUE (regionIs (image, { 9, 9, 10, 10 }, ColorPalette::textMuted, 2));
    EXPECT_TRUE (pixelIs (image, 7, 14, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 20, 14, juce::Colours::transparentBlack));

    toggle.setToggleState (true, juce::dontSendNotification);
    image = velmo::test::renderComponent (toggle);
    // On, the icon is recoloured to the accent. Turning it off must bring textMuted back rather
    // than keep the accent.
    EXPECT_TRUE (regionIs (image, { 9, 9, 10, 10 }, accent, 2));

    toggle.setToggleState (false, juce::dontSendNotification);
    image = velmo::test::renderComponent (toggle);
    EXPECT_TRUE (regionIs (image, { 9, 9, 10, 10 }, ColorPalette::textMuted, 2)) << "recoloured back from the accent";
}

TEST_P (ToggleButtonLook, SplitModeDrawsItsZonesDividerAndMutedIcon)
{
    ToggleButton toggle ("MID  ", accent);
    toggle.setVisible (true);
    toggle.setLeftIcon (fullSquare, 10.0f);
    toggle.setLeftIconMuted (halfBar);
    toggle.setSplitMode (true);
    toggle.setSize (100, 28);

    // Icon state off: the muted variant in the 10 x 10 square at (8, 9), covering x 10.5 .. 15.5.
    auto image = velmo::test::renderComponent (toggle);
    EXPECT_TRUE (pixelIs (image, 9, 10, juce::Colours::transparentBlack));
    // The region 11 .. 15 lies inside the half bar's 10.5 .. 15.5 span. The pixel at x 9, left of
    // it, stays clear.
    EXPECT_TRUE (regionIs (image, { 11, 10, 4, 8 }, ColorPalette::textMuted));

    // The divider at x = 26 from y = 8 to 20.
    EXPECT_TRUE (regionIs (image, { 26, 8, 1, 12 }, ColorPalette::border));
    EXPECT_TRUE (pixelIs (image, 26, 5, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 26, 21, juce::Colours::transparentBlack));

    // Icon state on (the zone state, not the toggle state): the full square in the accent.
    toggle.setLeftZoneActive (true);
    image = velmo::test::renderComponent (toggle);
    // The full square spans the whole 10 x 10 box, so the inner 8 x 8 region is all accent.
    EXPECT_TRUE (regionIs (image, { 9, 10, 8, 8 }, accent, 2));

    // Hover over the icon zone highlights only that zone.
    toggle.mouseEnter (mouseEventAt (toggle, { 5.0f, 14.0f }));
    image = velmo::test::renderComponent (toggle);
    EXPECT_TRUE (pixelIs (image, 4, 26, rampBottom(), 8));
    EXPECT_TRUE (pixelIs (image, 60, 14, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 60, 0, ColorPalette::border, 3)) << "the outline goes all round";

    // Moving the pointer into the caption moves the highlight to that zone and clears the icon
    // zone.
    toggle.mouseMove (mouseEventAt (toggle, { 60.0f, 14.0f }));
    image = velmo::test::renderComponent (toggle);
    EXPECT_TRUE (pixelIs (image, 3, 14, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 90, 26, rampBottom(), 8));

    velmo::test::savePng (image, "split");
}

TEST_P (ToggleButtonLook, DerivedLeftIconIsHeightMinusNineInPaint)
{
    ToggleButton toggle ("REF", accent);
    toggle.setVisible (true);
    toggle.setLeftIcon (fullSquare, 0.0f);
    // With split mode off, the left icon follows the toggle state, so an on toggle draws it in the
    // accent.
    toggle.setToggleState (true, juce::dontSendNotification);

    // max(h - 1, 0) - 8 = 19 for h = 28: the square covers x 8 .. 27, y 4.5 .. 23.5.
    const auto image = velmo::test::renderComponent (toggle, 100, 28);
    EXPECT_TRUE (regionIs (image, { 8, 5, 19, 18 }, accent, 2));
    // Column 27 is just past the 19-pixel square that starts at x 8.
    EXPECT_TRUE (pixelIs (image, 27, 14, juce::Colours::transparentBlack));
}

TEST_P (ToggleButtonLook, FramedButtonHasAPanelBodyAndBorder)
{
    ToggleButton toggle ("FS", accent);
    toggle.setVisible (true);
    toggle.setFramed (true);
    toggle.setIcon (Icons::fullscreen);

    const auto image = velmo::test::renderComponent (toggle, 28, 28);
    // A framed toggle fills its body with the panel colour and draws the border at its outer edge.
    EXPECT_TRUE (pixelIs (image, 4, 14, ColorPalette::panel, 2));
    EXPECT_TRUE (pixelIs (image, 0, 14, ColorPalette::border, 3));
    velmo::test::savePng (image, "framed");
}

// Runs every ToggleButtonLook test once for each entry in allThemes, naming each run with
// themeName.
INSTANTIATE_TEST_SUITE_P (Themes, ToggleButtonLook, velmo::test::allThemes, velmo::test::themeName);
}
