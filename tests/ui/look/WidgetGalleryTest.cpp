/*
 * Builds one footer-like row of every custom widget and renders it at twice the size on the
 * theme's background. The row has text and icon pill buttons, a colour swatch, a dropdown,
 * dividers, and toggle buttons in split, latched and framed forms. The image is saved as a PNG for
 * review. The test then checks that the row fits in the 820-pixel root and that no widget's
 * doubled area is made only of background. The ThemedWidgetTest fixture runs it once for each
 * theme.
 */
#include "ui/look/ColourSwatch.h"
#include "ui/look/DropdownPill.h"
#include "ui/look/Icons.h"
#include "ui/look/Logo.h"
#include "ui/look/PanelDivider.h"
#include "ui/look/PillButton.h"
#include "ui/look/ToggleButton.h"
#include "ui/look/VerticalDivider.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

namespace
{
using GalleryLook = velmo::test::ThemedWidgetTest;

// Every widget in a footer-like row on the theme's background, at twice the size, saved for review.
TEST_P (GalleryLook, AllWidgetsOnTheBackground)
{
    juce::Component root;
    root.setSize (820, 110);
    root.setVisible (true);

    Logo logo;
    logo.setBounds (10, 5, 160, 30);

    PillButton preset ("Init", ColorPalette::textDimmed);
    // Text pills take their width from getContentWidth so the label fits, while icon pills are
    // square at 28.
    preset.setBounds (180, 6, preset.getContentWidth(), 28);
    PillButton snapshot ("SNAPSHOT", ColorPalette::textDimmed);
    snapshot.setIcon (Icons::camera);
    snapshot.setBounds (preset.getRight() + 6, 6, 28, 28);
    PillButton settings ("SETTINGS", ColorPalette::textDimmed);
    settings.setIcon (Icons::gear);
    settings.setBounds (snapshot.getRight() + 6, 6, 28, 28);
    PillButton latched ("Analyzer", ColorPalette::blueAccent);
    latched.setToggleState (true, juce::dontSendNotification);
    latched.setBounds (settings.getRight() + 6, 6, 28, 28);
    // setBounds places the pill, then setSize swaps the placeholder width of 28 for the content
    // width and keeps the position.
    latched.setSize (latched.getContentWidth(), 28);

    ColourSwatch swatch;
    swatch.setSwatchColour (ColorPalette::primaryGreen);
    swatch.setLabel ("MID");
    swatch.setBounds (latched.getRight() + 10, 8, 60, 24);

    DropdownPill view (juce::StringArray { "Spec ", "Scope", "Wtf  " }, ColorPalette::blueAccent);
    view.setLeftIcon (Icons::spectrum, 10.0f);
    view.setBounds (10, 50, 110, 28);
    VerticalDivider divider;
    divider.setBounds (view.getRight(), 50, 12, 28);

    ToggleButton mid ("MID  ", ColorPalette::primaryGreen);
    mid.setLeftIcon (Icons::speaker, 10.0f);
    mid.setLeftIconMuted (Icons::speakerMuted);
    // mid and side are split toggles with a speaker icon and a muted one. mid is on with its left
    // zone active, while side stays off, so both states appear.
    mid.setSplitMode (true);
    mid.setLeftZoneActive (true);
    mid.setToggleState (true, juce::dontSendNotification);
    mid.setBounds (divider.getRight(), 50, 60, 28);
    mid.setSize (mid.getContentWidth(), 28);

    ToggleButton side ("SIDE ", ColorPalette::secondaryAmber);
    side.setLeftIcon (Icons::speaker, 10.0f);
    side.setLeftIconMuted (Icons::speakerMuted);
    side.setSplitMode (true);
    side.setBounds (mid.getRight() + 4, 50, 60, 28);
    side.setSize (side.getContentWidth(), 28);

    ToggleButton freeze ("FREEZE", ColorPalette::blueAccent);
    freeze.setLeftIcon (Icons::star, 10.0f);
    freeze.setBounds (side.getRight() + 4, 50, 60, 28);
    freeze.setSize (freeze.getContentWidth(), 28);

    ToggleButton hold ("HOLD", ColorPalette::blueAccent);
    hold.setLeftIcon (Icons::padlock, 10.0f);
    hold.setToggleState (true, juce::dontSendNotification);
    hold.setBounds (freeze.getRight() + 4, 50, 60, 28);
    hold.setSize (hold.getContentWidth(), 28);

    ToggleButton lufs ("LUFS", ColorPalette::blueAccent);
    lufs.setLeftIcon (Icons::dot, 6.0f);
    lufs.setBounds (hold.getRight() + 4, 50, 60, 28);
    lufs.setSize (lufs.getContentWidth(), 28);

    ToggleButton play ("PLAY", ColorPalette::primaryGreen);
    play.setIcon (Icons::play);
    play.setToggleState (true, juce::dontSendNotification);
    play.setBounds (lufs.getRight() + 4, 50, 28, 28);

    ToggleButton full ("FS", ColorPalette::blueAccent);
    full.setIcon (Icons::fullscreen);
    full.setFramed (true);
    full.setBounds (play.getRight() + 4, 50, 28, 28);

    PanelDivider panelDivider;
    panelDivider.setBounds (full.getRight() + 10, 40, 6, 60);

    juce::Component* children[] = { &logo, &preset, &snapshot, &settings, &latched, &swatch, &view, &divider,
                                     &mid, &side, &freeze, &hold, &lufs, &play, &full, &panelDivider };
    for (auto* c : children)
        root.addAndMakeVisible (c);

    // The row is rendered at scale 2 over the palette background, so the check below can tell
    // drawn pixels from empty ones.
    const auto image = velmo::test::renderDrawing (root.getWidth(), root.getHeight(),
                                                   [&] (juce::Graphics& g) { root.paintEntireComponent (g, false); },
                                                   2.0f, ColorPalette::background);
    velmo::test::savePng (image, "gallery");

    // full is the last button of the second row, so its right edge shows whether that row fits.
    EXPECT_LE (full.getRight(), root.getWidth()) << "the row fits";
    for (auto* c : children)
    {
        // Bounds are doubled to match the scale of the image.
        const auto area = (c->getBounds().toFloat() * 2.0f).toNearestInt();
        // A fraction below 1 means at least one pixel in the area differs from the background by
        // more than 2.
        EXPECT_LT (velmo::test::fractionNear (image, area, ColorPalette::background, 2), 1.0f)
            << c->getName() << " at " << c->getBounds().toString() << " draws something";
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, GalleryLook, velmo::test::allThemes, velmo::test::themeName);
}
