/*
 * Tests the plug-in's look-and-feel, which is shared through VelmoLnfHolder. The holder installs
 * it as the framework default while any reference exists and restores the framework default when
 * the last reference goes. The parameterised fixture runs each drawing test under the Dark, Light
 * and Balanced palettes. SetUp picks the theme and then calls applyTheme, because the
 * look-and-feel keeps its colours until it is applied again; TearDown returns to Balanced and text
 * scale 1. Drawing tests render widgets through the test harness and probe pixels or regions
 * against palette colours within small tolerances. The font tests check that fonts of framework
 * widgets are multiplied by Typography::textScale.
 */
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/look/VelmoLookAndFeel.h"

#include "core/VelmoAudioProcessor.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::pixelIs;
using velmo::test::regionContains;
using velmo::test::regionIs;

// True only while the current framework default is a VelmoLookAndFeel, which holds while some
// VelmoLnfHolder reference is alive.
bool defaultIsVelmo()
{
    return dynamic_cast<VelmoLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}

// Holds the shared look-and-feel and leaves palette and text scale as it found them.
class LookAndFeelTest : public testing::TestWithParam<ColorPalette::Theme>
{
protected:
    // The theme must be set before applyTheme, which copies the palette's current colours into the
    // look-and-feel.
    void SetUp() override
    {
        ColorPalette::setTheme (GetParam());
        lnf().applyTheme();
    }

    void TearDown() override
    {
        // Palette and text scale are process-wide, so both go back to Balanced and scale 1 before
        // the next test.
        ColorPalette::setTheme (ColorPalette::Balanced);
        Typography::textScale = 1.0f;
    }

    VelmoLookAndFeel& lnf() { return holder->lookAndFeel; }

    // Holding a reference keeps the shared look-and-feel alive, and the framework default, for the
    // whole test.
    juce::SharedResourcePointer<VelmoLnfHolder> holder;
};

const auto allThemes = testing::Values (ColorPalette::Dark, ColorPalette::Light, ColorPalette::Balanced);

// Gives each instantiation a readable suffix; any theme other than Dark or Light is named
// Balanced.
std::string themeName (const testing::TestParamInfo<ColorPalette::Theme>& info)
{
    switch (info.param)
    {
        case ColorPalette::Dark:  return "Dark";
        case ColorPalette::Light: return "Light";
        default:                  return "Balanced";
    }
}

TEST (VelmoLnfHolder, OneSharedDefaultWhileAnyReferenceExists)
{
    // Requires that no reference is alive at the start, so earlier tests must have released
    // theirs.
    ASSERT_FALSE (defaultIsVelmo());
    {
        // The reference is held on the heap so it can be released partway through the scope.
        auto first = std::make_unique<juce::SharedResourcePointer<VelmoLnfHolder>>();
        EXPECT_TRUE (defaultIsVelmo());
        {
            juce::SharedResourcePointer<VelmoLnfHolder> second;
            // A second reference gets the same instance rather than a new one, and that instance
            // is the framework default.
            EXPECT_EQ (&second->lookAndFeel, &(*first)->lookAndFeel);
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->lookAndFeel);
        }
        EXPECT_TRUE (defaultIsVelmo());
        // Dropping the last reference puts the framework default back.
        first.reset();
        EXPECT_FALSE (defaultIsVelmo());
    }

    // A later reference builds a fresh one with the palette as it is then.
    ColorPalette::setTheme (ColorPalette::Light);
    {
        // A fresh instance made after all references were released picks up the Light palette,
        // whose background is 0xffffffff.
        juce::SharedResourcePointer<VelmoLnfHolder> later;
        EXPECT_TRUE (defaultIsVelmo());
        EXPECT_EQ (later->lookAndFeel.getBackgroundColour(), juce::Colour (0xffffffff));
    }
    ColorPalette::setTheme (ColorPalette::Balanced);
    // Once later leaves scope no reference remains, so the framework default is back again.
    EXPECT_FALSE (defaultIsVelmo());
}

TEST (VelmoLnfHolder, EditorsInstallItAndTheLastOneRestoresTheFrameworkDefault)
{
    velmo::test::TemporaryHome home; // the editors read and write the settings file
    VelmoAudioProcessor processor;
    // Each editor takes its own reference to the shared holder, so both editors end up with the
    // same look-and-feel.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    EXPECT_TRUE (defaultIsVelmo());
    EXPECT_EQ (&first->getLookAndFeel(), &second->getLookAndFeel());
    EXPECT_NE (dynamic_cast<VelmoLookAndFeel*> (&first->getLookAndFeel()), nullptr);

    // Closing one editor leaves the other editor's reference, so the Velmo default lasts until the
    // last editor is gone.
    first.reset();
    EXPECT_TRUE (defaultIsVelmo());
    second.reset();
    EXPECT_FALSE (defaultIsVelmo());
}

TEST_P (LookAndFeelTest, ApplyThemeSetsTheFrameworkColourIds)
{
    using namespace ColorPalette;
    // The accent is blueAccent in every theme.
    const auto accent = blueAccent;
    // Pairs raw colour ids with the colour each must hold after applyTheme. Most are palette
    // entries, some are derived with alpha or brightness, and one is fully transparent.
    const std::pair<int, juce::Colour> expected[] = {
        { 0x1005700, background }, { 0x1001300, accent }, { 0x1001310, border }, { 0x1001200, grid },
        { 0x1001400, textLight }, { 0x1001500, panel }, { 0x1001700, juce::Colour (0x00000000) },
        { 0x1000281, textLight }, { 0x1006501, textLight }, { 0x1006502, accent }, { 0x1006503, textMuted },
        { 0x1000b00, panel }, { 0x1000a00, textLight }, { 0x1000c00, border },
        { 0x1000d00, accent.withAlpha (0.22f) }, { 0x1000e00, accent.brighter (0.35f) },
        { 0x1000700, background.brighter (0.08f) }, { 0x1000600, textLight },
        { 0x1000900, accent.withAlpha (0.3f) }, { 0x1000800, textLight },
        { 0x1001800, background }, { 0x1001810, textLight }, { 0x1001820, panel },
        { 0x1000200, panel }, { 0x1000201, textLight }, { 0x1000202, accent.withAlpha (0.4f) },
        { 0x1000205, border }, { 0x1000206, accent },
        { 0x1002800, panel }, { 0x1002820, textLight }, { 0x1002810, border },
        { 0x1000100, accent }, { 0x1000102, textLight }, { 0x1000103, textLight },
    };

    // std::hex prints a failing id in the same form as the table.
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (lnf().findColour (id), colour) << std::hex << "id " << id;

    EXPECT_EQ (lnf().getAccentColour(), accent);
    EXPECT_EQ (lnf().getMutedTextColour(), textMuted);
}

TEST_P (LookAndFeelTest, CopiesKeepTheirThemeUntilApplied)
{
    // The background is recorded before the palette changes, because the look-and-feel must not
    // follow the palette until applyTheme runs.
    const auto before = lnf().getBackgroundColour();
    // Each theme switches to a different one (Dark to Light, and the others to Dark), so the
    // background really changes.
    ColorPalette::setTheme (GetParam() == ColorPalette::Dark ? ColorPalette::Light : ColorPalette::Dark);
    EXPECT_EQ (lnf().getBackgroundColour(), before);
    lnf().applyTheme();
    EXPECT_EQ (lnf().getBackgroundColour(), ColorPalette::background);
}

TEST_P (LookAndFeelTest, TextButtonIgnoresItsOwnColourAndDrawsTheCaptionInTheAccent)
{
    juce::TextButton button ("SAVE");
    button.setLookAndFeel (&lnf());
    // Red is set to show that the look-and-feel ignores the button's own colour.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setSize (120, 30);

    const auto image = velmo::test::renderComponent (button);
    // A corner area shows pillInactiveBg, and the middle holds some pixels in the accent, which is
    // the caption.
    EXPECT_TRUE (regionIs (image, { 2, 2, 20, 6 }, ColorPalette::pillInactiveBg, 1));
    EXPECT_TRUE (regionContains (image, { 30, 5, 60, 20 }, lnf().getAccentColour(), 30));

    // Drawing the background directly with the highlighted flag must give pillInactiveBg
    // brightened by 0.1.
    const auto highlighted = velmo::test::renderDrawing (120, 30, [&] (juce::Graphics& g)
                                                          { lnf().drawButtonBackground (g, button, juce::Colours::red, true, false); });
    EXPECT_TRUE (pixelIs (highlighted, 60, 15, ColorPalette::pillInactiveBg.brighter (0.1f), 1));
    button.setLookAndFeel (nullptr);
}

TEST_P (LookAndFeelTest, ToggleButtonTickBoxSitsAtTheLeftSizedByTheHeight)
{
    juce::ToggleButton toggle ("Peak hold");
    toggle.setLookAndFeel (&lnf());

    // 24 high: font 15, tick box 16.5 wide at x 4, y 3.75.
    auto image = velmo::test::renderComponent (toggle, 200, 24);
    // Inside the box is grid colour. Above it at y 1 and to its right at x 23 nothing is drawn,
    // and the label lies past x 27.
    EXPECT_TRUE (regionIs (image, { 6, 6, 12, 12 }, ColorPalette::grid, 1));
    EXPECT_TRUE (pixelIs (image, 12, 1, juce::Colours::transparentBlack, 0));
    EXPECT_TRUE (pixelIs (image, 23, 12, juce::Colours::transparentBlack, 0));
    EXPECT_TRUE (regionContains (image, { 27, 2, 100, 20 }, ColorPalette::textLight, 40));

    toggle.setToggleState (true, juce::dontSendNotification);
    image = velmo::test::renderComponent (toggle);
    // When the toggle is on, accent pixels appear inside the box while its edge at x 5 stays grid
    // colour.
    EXPECT_TRUE (regionContains (image, { 8, 8, 9, 9 }, ColorPalette::blueAccent, 4));
    EXPECT_TRUE (pixelIs (image, 5, 12, ColorPalette::grid, 1));  // the tick stays 4 pixels inside

    // 12 high: font 9, tick box 9.9 from y 1.05.
    toggle.setToggleState (false, juce::dontSendNotification);
    // At 12 high the box is smaller, so x 16 is already clear.
    image = velmo::test::renderComponent (toggle, 200, 12);
    EXPECT_TRUE (pixelIs (image, 9, 6, ColorPalette::grid, 1));
    EXPECT_TRUE (pixelIs (image, 16, 6, juce::Colours::transparentBlack, 0));
    toggle.setLookAndFeel (nullptr);
}

TEST_P (LookAndFeelTest, LinearSliderTrackAndThumbScaleWithTheHeight)
{
    struct Case { int height; float thumbDiameter; };
    for (const auto c : { Case { 10, 5.0f }, Case { 40, 12.0f } })
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lnf());
        slider.setRange (0.0, 1.0);
        slider.setValue (0.5, juce::dontSendNotification);
        slider.setSize (200, c.height);
        // getSliderThumbRadius returns 5 for a 10-high slider and 12 for a 40-high one.
        EXPECT_FLOAT_EQ ((float) lnf().getSliderThumbRadius (slider), c.thumbDiameter);

        const auto image = velmo::test::renderComponent (slider);
        // At value 0.5 the thumb sits at the middle of the image.
        const auto centre = juce::Point<int> (image.getWidth() / 2, c.height / 2);
        const auto accent = lnf().getAccentColour();

        // The thumb's centre is the accent darkened by 0.2; only the 40-high thumb is wide enough
        // to have a brighter spot 4 pixels to the right.
        EXPECT_TRUE (pixelIs (image, centre.x, centre.y, accent.darker (0.2f), 3)) << c.height;
        if (c.height == 40)
        {
            EXPECT_TRUE (pixelIs (image, centre.x + 4, centre.y, accent.brighter (0.5f), 3));
        }
        // Background track right of the thumb, value track left of it.
        EXPECT_TRUE (pixelIs (image, 170, centre.y, lnf().getGridColour(), 3)) << c.height;
        // Left of the thumb the value track is a blend of the brightened accent and the accent,
        // matched loosely with tolerance 12.
        EXPECT_TRUE (regionContains (image, { 20, centre.y, 60, 1 }, accent.brighter (0.3f).interpolatedWith (accent, 0.2f), 12));
        // The top row stays empty because the track is thinner than the slider.
        EXPECT_TRUE (pixelIs (image, 170, 0, juce::Colours::transparentBlack, 0)) << c.height;
        slider.setLookAndFeel (nullptr);
    }
}

TEST_P (LookAndFeelTest, RotarySliderTooSmallForADiscDrawsNoArc)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lnf());
    // At the maximum value the value arc would cover the whole sweep.
    slider.setValue (slider.getMaximum(), juce::dontSendNotification);

    auto image = velmo::test::renderComponent (slider, 9, 9);
    // At 9 by 9 nothing at all is drawn.
    EXPECT_TRUE (regionIs (image, image.getBounds(), juce::Colours::transparentBlack, 0));

    image = velmo::test::renderComponent (slider, 60, 60);
    // At 60 by 60 the point below the centre is grid colour, and accent pixels appear somewhere in
    // the image.
    EXPECT_TRUE (pixelIs (image, 30, 45, lnf().getGridColour(), 2));
    EXPECT_TRUE (regionContains (image, image.getBounds(), lnf().getAccentColour(), 2));
    slider.setLookAndFeel (nullptr);
}

TEST_P (LookAndFeelTest, FontsOfFrameworkWidgetsFollowTheTextScale)
{
    juce::ComboBox box;
    struct Case { int boxHeight; float scale, expected; };
    // The combo box font grows with the box height: 14 high gives 0.85 × 14 = 11.9, while 30 high
    // stops at 16 instead of 25.5. The text scale then multiplies it, so 16 × 1.3 = 20.8.
    for (const auto c : { Case { 30, 1.0f, 16.0f }, Case { 14, 1.0f, 11.9f }, Case { 30, 1.3f, 20.8f } })
    {
        Typography::textScale = c.scale;
        box.setSize (100, c.boxHeight);
        EXPECT_NEAR (lnf().getComboBoxFont (box).getHeight(), c.expected, 1.0e-4f) << c.boxHeight << " at " << c.scale;
    }

    Typography::textScale = 1.15f;
    // The popup menu font is 17 times the scale, 17 × 1.15 = 19.55.
    EXPECT_NEAR (lnf().getPopupMenuFont().getHeight(), 17.0f * 1.15f, 1.0e-4f);

    juce::Slider slider;
    // A plain LookAndFeel_V4 gives the unscaled text box font to compare against; the text scale
    // is still 1.15 from above.
    juce::LookAndFeel_V4 framework;
    const std::unique_ptr<juce::Label> plain (framework.createSliderTextBox (slider));
    const std::unique_ptr<juce::Label> scaled (lnf().createSliderTextBox (slider));
    EXPECT_NEAR (scaled->getFont().getHeight(), plain->getFont().getHeight() * 1.15f, 1.0e-3f);
}

TEST_P (LookAndFeelTest, PopupMenuTakesTheThemedColours)
{
    const auto menuBackground = lnf().findColour (juce::PopupMenu::backgroundColourId);
    // In every theme the menu background is the palette background brightened by 0.08. For Light
    // this is 0xffffffff, with text 0xff2c313a.
    EXPECT_EQ (menuBackground, ColorPalette::background.brighter (0.08f));
    if (GetParam() == ColorPalette::Light)
    {
        EXPECT_EQ (menuBackground, juce::Colour (0xffffffff));
        EXPECT_EQ (lnf().findColour (juce::PopupMenu::textColourId), juce::Colour (0xff2c313a));
    }

    const auto image = velmo::test::renderDrawing (120, 80, [this] (juce::Graphics& g)
                                                   { lnf().drawPopupMenuBackground (g, 120, 80); });
    // The middle of the drawn background must be the themed menu colour within 2.
    EXPECT_TRUE (pixelIs (image, 60, 40, menuBackground, 2));
}

// Runs every TEST_P of the fixture under all three themes, named by themeName.
INSTANTIATE_TEST_SUITE_P (Themes, LookAndFeelTest, allThemes, themeName);
}
