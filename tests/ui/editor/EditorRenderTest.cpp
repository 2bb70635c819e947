/*
 * Renders the editor with every combination of theme, view mode and UI scale, and saves each
 * picture as a PNG. Each test stores its settings before opening the editor, then feeds audio and
 * pumps the message loop before taking a snapshot. The whole-window test also checks the picture's
 * size and that the left margin of the view row shows the background colour. The overlay test
 * opens the panels and the other window arrangements one after another, saving a picture of each.
 */
#include "tests/support/RenderHarness.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using velmo::test::EditorFixture;

// One combination of theme, view mode and UI scale for a whole-window picture.
struct RenderCase
{
    ColorPalette::Theme theme;
    ViewMode mode;
    float uiScale;
};

// Indexes the name arrays by each enum's integer value, so the arrays must list names in enum
// order; a theme of value 1, mode 2 and scale 2 gives "LightWaterfallScale2".
std::string caseName (const testing::TestParamInfo<RenderCase>& info)
{
    const char* themes[] = { "Dark", "Light", "Balanced" };
    const char* modes[] = { "Spectrum", "Oscilloscope", "Waterfall" };
    return std::string (themes[(int) info.param.theme]) + modes[(int) info.param.mode]
         + (info.param.uiScale > 1.0f ? "Scale2" : "Scale1");
}

// Feeds a few hundred milliseconds of a chord with some noise and lets every timer run.
void feedAudio (VelmoAudioProcessor& processor)
{
    // The 40 blocks of 512 samples at 48 kHz come to 20480 samples, about 427 ms.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A fixed seed keeps the noise, and so the pictures, the same from run to run.
    juce::Random random (3);
    // n keeps counting across blocks, so each sine stays continuous from one block to the next.
    int n = 0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 512; ++i, ++n)
        {
            const auto t = (float) n / 48000.0f;
            const auto chord = 0.25f * std::sin (juce::MathConstants<float>::twoPi * 110.0f * t)
                             + 0.12f * std::sin (juce::MathConstants<float>::twoPi * 660.0f * t)
                             + 0.05f * std::sin (juce::MathConstants<float>::twoPi * 3520.0f * t);
            buffer.setSample (0, i, chord + 0.01f * (random.nextFloat() - 0.5f));
            // The right channel is 0.8 of the left, so the two channels differ.
            buffer.setSample (1, i, 0.8f * chord + 0.01f * (random.nextFloat() - 0.5f));
        }
        processor.processBlock (buffer, midi);
        velmo::test::pumpMessages (8);
    }
    velmo::test::pumpMessages (220);
}

class EditorRender : public testing::TestWithParam<RenderCase>
{
};

TEST_P (EditorRender, WholeWindow)
{
    const auto& c = GetParam();
    EditorFixture f;
    velmo::test::storeSetting ("uiTheme", (int) c.theme);
    velmo::test::storeSetting ("uiScale", (double) c.uiScale);
    // Only the oscilloscope case shows the loudness panel and only the waterfall case shows the
    // stereo panel; spectrum shows neither.
    velmo::test::storeSetting ("lufsVisible", c.mode == ViewMode::Oscilloscope);
    velmo::test::storeSetting ("meteringVisible", c.mode == ViewMode::Waterfall);

    auto& editor = f.openEditor();
    editor.getFooterBar().setViewMode (c.mode);
    editor.setViewMode (c.mode);
    feedAudio (f.processor);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    velmo::test::savePng (image, "editor");

    // The window is 1100 by 600 scaled, so a scale of 2 gives 2200 by 1200.
    ASSERT_EQ (image.getWidth(), (int) std::lround (1100 * c.uiScale));
    ASSERT_EQ (image.getHeight(), (int) std::lround (600 * c.uiScale));

    // The side margins of the view row show the window's background.
    const auto s = c.uiScale;
    // At a scale of 2 this column is x 1, y 120, 18 wide and 600 high.
    const auto marginColumn = juce::Rectangle<int> (1, (int) (60 * s), (int) (9 * s), (int) (300 * s));
    EXPECT_TRUE (velmo::test::regionIs (image, marginColumn, ColorPalette::background, 3, 0.98f));
}

std::vector<RenderCase> allCases()
{
    std::vector<RenderCase> cases;
    // Two scales, three modes and three themes make 18 cases.
    for (auto scale : { 1.0f, 2.0f })
        for (auto mode : { ViewMode::Spectrum, ViewMode::Oscilloscope, ViewMode::Waterfall })
            for (auto theme : { ColorPalette::Dark, ColorPalette::Light, ColorPalette::Balanced })
                cases.push_back ({ theme, mode, scale });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (ThemesModesScales, EditorRender, testing::ValuesIn (allCases()), caseName);
}

namespace
{
struct OverlayCase
{
    const char* name;
    ColorPalette::Theme theme;
    float uiScale;
};

class EditorOverlayRender : public testing::TestWithParam<OverlayCase>
{
};

// The panels over the window, and the window's other arrangements, as a user sees them.
TEST_P (EditorOverlayRender, PanelsAndArrangements)
{
    const auto& c = GetParam();
    EditorFixture f;
    velmo::test::storeSetting ("uiTheme", (int) c.theme);
    velmo::test::storeSetting ("uiScale", (double) c.uiScale);
    auto& editor = f.openEditor();
    feedAudio (f.processor);

    // The 30 pumped messages let pending repaints run before the picture is taken.
    const auto shot = [&editor] (const char* label)
    {
        velmo::test::pumpMessages (30);
        velmo::test::savePng (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), label);
    };

    editor.openPreferencePanel();
    shot ("preferences");
    editor.openAboutPanel();
    shot ("about");
    // Closes the about panel so the footer pictures show the main window.
    editor.getAboutPanel()->onClose();

    editor.getFooterBar().referenceToggle.onClick();
    // The state is set without notification, then the click handler is run by hand, so it sees the
    // toggle already on.
    editor.getFooterBar().stereoToggle.setToggleState (true, juce::dontSendNotification);
    editor.getFooterBar().stereoToggle.onClick();
    shot ("reference-and-stereo");

    editor.fileDragEnter ({}, 0, 0);
    auto& drop = editor.getDropOverlay();
    // The drop overlay is placed over the content root and brought to the front without taking
    // focus.
    drop.setBounds (editor.getContentRoot().getLocalBounds());
    drop.setVisible (true);
    drop.toFront (false);
    shot ("drop");
    drop.setVisible (false);

    editor.setFullscreen (true);
    shot ("fullscreen");
    editor.setFullscreen (false);

    editor.toggleGameOverlay();
    shot ("game");

    // The reference panel opened by the footer toggle is still visible after fullscreen and the
    // game overlay.
    EXPECT_TRUE (editor.getReferencePanel().isVisible());
}

// Five cases, named by their name field; dark appears only at scale 1.
INSTANTIATE_TEST_SUITE_P (
    ThemesScales, EditorOverlayRender,
    testing::Values (OverlayCase { "Dark", ColorPalette::Dark, 1.0f }, OverlayCase { "Light", ColorPalette::Light, 1.0f },
                     OverlayCase { "Balanced", ColorPalette::Balanced, 1.0f },
                     OverlayCase { "LightScale2", ColorPalette::Light, 2.0f },
                     OverlayCase { "BalancedScale2", ColorPalette::Balanced, 2.0f }),
    [] (const testing::TestParamInfo<OverlayCase>& info) { return std::string (info.param.name); });
}
