/*
 * Checks how the plugin editor window restores its state from a settings file in a fresh home
 * folder and writes that state back on close. Each test builds an EditorFixture, may seed keys
 * with storeSetting before openEditor(), then checks the editor's size, scale limits, side panels,
 * theme, text size, key table and view options; after closeEditor() it reads the keys back with
 * storedSetting. Later tests cover what closing switches off, and opening and closing repeatedly
 * while another thread runs processBlock. They check that the audio and ghost sinks are
 * unregistered and that heap use does not keep growing.
 */
#include "tests/support/RenderHarness.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <malloc.h>
#include <thread>

namespace
{
using velmo::test::EditorFixture;
using velmo::test::storeSetting;
using velmo::test::storedSetting;

// The theme and text size are changed before opening, so the checks show that opening without a
// settings file resets them to Balanced and 1.0 instead of keeping whatever the process last had.
TEST (EditorWindow, WithoutASettingsFileOpensWithTheDefaults)
{
    EditorFixture f;
    ColorPalette::setTheme (ColorPalette::Dark);
    Typography::textScale = 1.3f;

    auto& editor = f.openEditor();
    EXPECT_EQ (editor.getWidth(), 1100);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_EQ (ColorPalette::currentTheme, ColorPalette::Balanced);
    EXPECT_FLOAT_EQ (Typography::textScale, 1.0f);
    EXPECT_FLOAT_EQ (editor.getUiScaleFactor(), 1.0f);
    EXPECT_FALSE (editor.isMeteringShown());
    EXPECT_FALSE (editor.isLufsShown());
    EXPECT_FALSE (editor.getStereoMeteringPanel().isVisible());
    EXPECT_FALSE (editor.getLufsMeterPanel().isVisible());
    EXPECT_EQ (editor.getMeteringPanelWidth(), 180);
    EXPECT_EQ (editor.getUIController().keyTable, UIController::kBuiltInKeys);
    // With nothing hovered, the hint bar shows the HOVER prompt as its initial content.
    EXPECT_EQ (editor.getHintManager().getCurrentContent().title, "HOVER");
    EXPECT_EQ (editor.getHintManager().getCurrentContent().text, "To see tooltips");

    // The content root is the one child besides the host's corner resizer.
    auto& root = editor.getContentRoot();
    EXPECT_EQ (root.getParentComponent(), &editor);
    EXPECT_EQ (root.getComponentID(), "velmo.contentRoot");
    EXPECT_EQ (root.getBounds(), juce::Rectangle<int> (0, 0, 1100, 600));
    // Comparing the typeface resolved for a 12-point font shows that the editor uses the same
    // look-and-feel as the one held by the shared VelmoLnfHolder instance.
    EXPECT_EQ (editor.getLookAndFeel().getTypefaceForFont (juce::Font (12.0f)),
               juce::SharedResourcePointer<VelmoLnfHolder>()->lookAndFeel.getTypefaceForFont (juce::Font (12.0f)));
}

// The three stored inputs are juce::var so that a void value means the key is not written at all,
// and a string can be stored to exercise non-numeric input.
struct SizeCase
{
    const char* name;
    juce::var width, height, uiScale;
    // The window size after restoring, already multiplied by the UI scale.
    int expectedWidth, expectedHeight;
    juce::Rectangle<int> expectedLimits; // minimum width/height as x/y, maximum as width/height
    // The unscaled size, expected both on the content root and in the settings after closing.
    int storedWidth, storedHeight;
};

class EditorWindowSize : public testing::TestWithParam<SizeCase>
{
};

// Seeds only the keys the case provides, opens, checks the scaled window and the constrainer, then
// closes and reads back the unscaled size.
TEST_P (EditorWindowSize, RestoresScaledAndStoresUnscaled)
{
    const auto& c = GetParam();
    EditorFixture f;
    if (! c.width.isVoid())
        storeSetting ("editorWidth", c.width);
    if (! c.height.isVoid())
        storeSetting ("editorHeight", c.height);
    if (! c.uiScale.isVoid())
        storeSetting ("uiScale", c.uiScale);

    auto& editor = f.openEditor();
    EXPECT_EQ (editor.getWidth(), c.expectedWidth);
    EXPECT_EQ (editor.getHeight(), c.expectedHeight);

    // The constrainer limits are the unscaled range 1100..2200 by 600..1200 multiplied by the
    // effective scale; for example, at 0.75 the limits become 825, 450, 1650 and 900.
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), c.expectedLimits.getX());
    EXPECT_EQ (constrainer->getMinimumHeight(), c.expectedLimits.getY());
    EXPECT_EQ (constrainer->getMaximumWidth(), c.expectedLimits.getWidth());
    EXPECT_EQ (constrainer->getMaximumHeight(), c.expectedLimits.getHeight());

    // The content root keeps the unscaled size under the scale transform.
    EXPECT_EQ (editor.getContentRoot().getWidth(), c.storedWidth);
    EXPECT_EQ (editor.getContentRoot().getHeight(), c.storedHeight);

    // The size is written on close, so the key is only read back after closeEditor().
    f.closeEditor();
    EXPECT_EQ (storedSetting ("editorWidth"), juce::String (c.storedWidth));
    EXPECT_EQ (storedSetting ("editorHeight"), juce::String (c.storedHeight));
}

// At 1.5, a stored 5000 by 100 is clamped to 2200 by 600 and then scaled to 3300 by 900. A scale
// of 7.0 is clamped to 2.0, so 1100 by 600 shows as 2200 by 1200. A non-numeric scale "big" counts
// as 1.0 while the stored 1200 by 700 is kept.
INSTANTIATE_TEST_SUITE_P (
    Cases, EditorWindowSize,
    testing::Values (
        SizeCase { "NoSettings", {}, {}, {}, 1100, 600, { 1100, 600, 2200, 1200 }, 1100, 600 },
        SizeCase { "LargeStoredSizeAtScale1_5", 5000, 100, 1.5, 3300, 900, { 1650, 900, 3300, 1800 }, 2200, 600 },
        SizeCase { "Scale0_75", 1100, 600, 0.75, 825, 450, { 825, 450, 1650, 900 }, 1100, 600 },
        SizeCase { "MidSizeAtScale2", 1500, 800, 2.0, 3000, 1600, { 2200, 1200, 4400, 2400 }, 1500, 800 },
        SizeCase { "ScaleOutOfRangeClamped", 1100, 600, 7.0, 2200, 1200, { 2200, 1200, 4400, 2400 }, 1100, 600 },
        SizeCase { "ScaleNotANumber", 1200, 700, "big", 1200, 700, { 1100, 600, 2200, 1200 }, 1200, 700 }),
    [] (const testing::TestParamInfo<SizeCase>& info) { return std::string (info.param.name); });

// When both side panels are stored as visible, only the stereo panel opens; closing then rewrites
// lufsVisible as "0", so the conflict does not survive the next open.
TEST (EditorWindow, BothSidePanelsStoredVisibleOpensOnlyTheStereoPanel)
{
    EditorFixture f;
    storeSetting ("meteringVisible", true);
    storeSetting ("lufsVisible", true);

    auto& editor = f.openEditor();
    EXPECT_TRUE (editor.isMeteringShown());
    EXPECT_FALSE (editor.isLufsShown());
    EXPECT_TRUE (editor.getStereoMeteringPanel().isVisible());
    EXPECT_FALSE (editor.getLufsMeterPanel().isVisible());

    f.closeEditor();
    EXPECT_EQ (storedSetting ("meteringVisible"), "1");
    EXPECT_EQ (storedSetting ("lufsVisible"), "0");
}

// With only lufsVisible stored, the loudness panel opens, and closing writes meteringVisible as
// "0" even though that key was never set.
TEST (EditorWindow, LoudnessPanelAloneOpensFromTheSettings)
{
    EditorFixture f;
    storeSetting ("lufsVisible", true);

    auto& editor = f.openEditor();
    EXPECT_FALSE (editor.isMeteringShown());
    EXPECT_TRUE (editor.isLufsShown());
    EXPECT_TRUE (editor.getLufsMeterPanel().isVisible());

    f.closeEditor();
    EXPECT_EQ (storedSetting ("lufsVisible"), "1");
    EXPECT_EQ (storedSetting ("meteringVisible"), "0");
}

// The side column width is held to 160..320: 100 becomes 160, 400 becomes 320, 250 is kept, and a
// non-numeric value falls back to 180. The clamped value is what closing writes.
TEST (EditorWindow, SideColumnWidthIsClampedOnReadAndWrittenClamped)
{
    const std::pair<juce::var, int> cases[] = { { 100, 160 }, { 400, 320 }, { 250, 250 }, { "wide", 180 } };
    for (const auto& [stored, expected] : cases)
    {
        SCOPED_TRACE (stored.toString());
        EditorFixture f;
        storeSetting ("meteringPanelW", stored);
        EXPECT_EQ (f.openEditor().getMeteringPanelWidth(), expected);
        f.closeEditor();
        EXPECT_EQ (storedSetting ("meteringPanelW"), juce::String (expected));
    }
}

TEST (EditorWindow, StoredThemeAndTextSizeAreValidated)
{
    // Each case pairs a stored theme index and text size with the values the editor should accept.
    struct Case { juce::var theme; ColorPalette::Theme expectedTheme; juce::var text; float expectedText; };
    // Only 0 (Dark) and 1 (Light) are taken as themes; -1, 3, 1e20 and the string "dark" all fall
    // back to Balanced. Text sizes are held to 1.0..1.3 (0.9 gives 1.0, 2.0 gives 1.3, -3 gives
    // 1.0), and a string falls back to 1.0.
    const Case cases[] = {
        { -1, ColorPalette::Balanced, 0.9, 1.0f },
        { 3, ColorPalette::Balanced, 1.2, 1.2f },
        { 0, ColorPalette::Dark, 2.0, 1.3f },
        { 1, ColorPalette::Light, "large", 1.0f },
        { 1.0e20, ColorPalette::Balanced, -3.0, 1.0f },
        { "dark", ColorPalette::Balanced, 1.15, 1.15f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.theme.toString() + " / " + c.text.toString());
        EditorFixture f;
        storeSetting ("uiTheme", c.theme);
        storeSetting ("textScale", c.text);
        f.openEditor();
        EXPECT_EQ (ColorPalette::currentTheme, c.expectedTheme);
        EXPECT_FLOAT_EQ (Typography::textScale, c.expectedText);
        // The global background colour must match the table entry for the accepted theme, so
        // applying the theme has to rewrite the palette colours, not just the theme index.
        EXPECT_EQ (ColorPalette::background, ColorPalette::tableFor (c.expectedTheme)[ColorPalette::Index::background]);
    }
}

// Each keyRemap_<slot> key replaces one slot of the built-in table; 103 ('g') is stored as
// upper-case 'G'. Slot 20 is out of the table and ignored, and a string value leaves slot 5 as it
// was.
TEST (EditorWindow, StoredKeysReplaceOnlyTheirSlotsAndLettersGoUpperCase)
{
    EditorFixture f;
    storeSetting ("keyRemap_3", 103);  // g
    storeSetting ("keyRemap_14", 88);  // X
    storeSetting ("keyRemap_20", 65);  // no such slot
    storeSetting ("keyRemap_5", "h");  // not a key code: the slot keeps its own

    auto& editor = f.openEditor();
    auto expected = UIController::kBuiltInKeys;
    expected[3] = 'G';
    expected[14] = 'X';
    EXPECT_EQ (editor.getUIController().keyTable, expected);
}

// The new text size is picked up by the editor's own periodic check, so the test pumps 260 ms of
// messages. The footer is laid out again inside unchanged bounds: the pill grows while the bar
// keeps its place.
TEST (EditorWindow, TextSizeChangeIsTakenOverOnTheNextTick)
{
    EditorFixture f;
    auto& editor = f.openEditor();
    auto& pill = editor.getFooterBar().channelModePill;
    const int widthBefore = pill.getWidth();
    const auto footerBounds = editor.getFooterBar().getBounds();

    Typography::textScale = 1.3f;
    velmo::test::pumpMessages (260);
    EXPECT_GT (pill.getWidth(), widthBefore) << "the footer was laid out again for the larger text";
    EXPECT_EQ (editor.getFooterBar().getBounds(), footerBounds);
}

// The theme is switched and applyTheme() called directly; the snapshot strip at x 2..10 must match
// the new background within a tolerance of 2, and so must the look-and-feel's window background
// colour.
TEST (EditorWindow, ThemeChangeRecoloursTheWindow)
{
    EditorFixture f;
    auto& editor = f.openEditor();
    ColorPalette::setTheme (ColorPalette::Light);
    editor.applyTheme();

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_TRUE (velmo::test::regionIs (image, { 2, 100, 8, 300 }, ColorPalette::background, 2));
    EXPECT_EQ (editor.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
               ColorPalette::tableFor (ColorPalette::Light)[ColorPalette::Index::background]);
}

TEST (EditorWindow, StoredViewOptionsReachTheViews)
{
    EditorFixture f;
    storeSetting ("displayBrightness", 3.0);
    storeSetting ("splitView", true);
    storeSetting ("scopeDbCursor", false);
    storeSetting ("goniometerMode", 1);
    storeSetting ("lufsResetOnPlay", true);
    storeSetting ("lufsScaleMin", -30.0);
    storeSetting ("lufsScaleMax", 0.0);
    storeSetting ("lufsTarget", -14.0);

    auto& editor = f.openEditor();
    EXPECT_FLOAT_EQ (editor.getOscilloscope().getDisplayBrightness(), 2.0f);
    EXPECT_TRUE (editor.getOscilloscope().isSplitView());
    EXPECT_FALSE (editor.getOscilloscope().isDbCursorEnabled());
    EXPECT_EQ (editor.getStereoMeteringPanel().getGoniometerMode(), GoniometerMode::Polar);
    // The reset-on-play option lands in the processor's atomic flag, not in a panel.
    EXPECT_TRUE (f.processor.resetLoudnessOnPlay.load());
    EXPECT_FLOAT_EQ (editor.getLufsMeterPanel().getScaleMin(), -30.0f);
    EXPECT_FLOAT_EQ (editor.getLufsMeterPanel().getScaleMax(), 0.0f);
    EXPECT_FLOAT_EQ (editor.getLufsMeterPanel().getTargetLufs(), -14.0f);
    f.closeEditor();

    // The same fixture reopens after changing the setting, showing that brightness is read again
    // at each open; -1 is clamped to 0.
    storeSetting ("displayBrightness", -1.0);
    EXPECT_FLOAT_EQ (f.openEditor().getOscilloscope().getDisplayBrightness(), 0.0f);
}

// The loudness panel's callbacks write their values as soon as they fire, before any close, and a
// reopened editor reads them back.
TEST (EditorWindow, LoudnessPanelReportsAreStored)
{
    EditorFixture f;
    auto& panel = f.openEditor().getLufsMeterPanel();
    ASSERT_TRUE (panel.onRelativeModeChanged);
    ASSERT_TRUE (panel.onTargetLufsChanged);

    panel.onRelativeModeChanged (true);
    panel.onTargetLufsChanged (-16.5f);
    EXPECT_EQ (storedSetting ("lufsRelative"), "1");
    // Compared as a number, because the stored text form of -16.5 is not fixed here.
    EXPECT_EQ (storedSetting ("lufsTarget").getDoubleValue(), -16.5);

    f.closeEditor();
    auto& reopened = f.openEditor().getLufsMeterPanel();
    EXPECT_TRUE (reopened.isRelativeMode());
    EXPECT_FLOAT_EQ (reopened.getTargetLufs(), -16.5f);
}

// Opening must still work with built-in defaults when the settings folder cannot be created.
TEST (EditorWindow, WithoutAUsableSettingsFileNothingIsStored)
{
    EditorFixture f;
    // A plain file where the settings folder should be: the settings file cannot be opened.
    f.home.path().getChildFile ("QuarrowAudio").replaceWithText ("not a folder");

    auto& editor = f.openEditor();
    EXPECT_EQ (editor.getWidth(), 1100);
    EXPECT_EQ (editor.getMeteringPanelWidth(), 180);
    editor.getLufsMeterPanel().onRelativeModeChanged (true);
    f.closeEditor();

    // Nothing the editor would write on close or on a panel report is found afterwards.
    EXPECT_EQ (storedSetting ("editorWidth"), "<absent>");
    EXPECT_EQ (storedSetting ("lufsRelative"), "<absent>");
    // The blocking file is still a plain file, so the editor neither removed nor replaced it.
    EXPECT_TRUE (f.home.path().getChildFile ("QuarrowAudio").existsAsFile());
}

// Opening switches both filters off even when an earlier window left them on, and closing switches
// them and reference monitoring off again, keeping frequency and Q.
TEST (EditorWindow, ClosingSwitchesListeningAndTheAnalyserFiltersOff)
{
    EditorFixture f;
    auto& dsp = f.processor.getDSP();

    // Left on by an earlier window: the new one starts with both filters off.
    dsp.getBandFilter().setSettings (true, 500.0f, 2.0f, true);
    dsp.getAuditionFilter().setSettings (true, 3000.0f, 4.0f, false);
    f.openEditor();
    EXPECT_FALSE (dsp.getBandFilter().enabled.load());
    EXPECT_FALSE (dsp.getAuditionFilter().enabled.load());

    dsp.getBandFilter().setSettings (true, 800.0f, 1.5f, false);
    dsp.getAuditionFilter().setSettings (true, 2000.0f, 3.0f, false);
    f.processor.referenceMonitoring.store (true);
    f.closeEditor();

    EXPECT_FALSE (dsp.getBandFilter().enabled.load());
    EXPECT_FALSE (dsp.getAuditionFilter().enabled.load());
    EXPECT_FALSE (f.processor.referenceMonitoring.load());
    // Only the switch moves; the settings stay for the next gesture.
    EXPECT_FLOAT_EQ (dsp.getBandFilter().frequencyHz.load(), 800.0f);
    EXPECT_FLOAT_EQ (dsp.getAuditionFilter().q.load(), 3.0f);
}

// Opens and closes the editor 25 times while a second thread calls processBlock without pause,
// checking that sink registration follows each open and close.
TEST (EditorWindow, OpenAndCloseManyTimesWhileAudioRuns)
{
    EditorFixture f;
    f.processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // The audio thread fills each 256-sample stereo block with noise in [-0.25, 0.25) from a fixed
    // seed, so every run feeds the same signal.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            f.processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    // Every fifth round also opens the About panel and the game overlay, and every third round
    // pumps 60 ms instead of 5, so timers fire in some rounds but not in others.
    for (int round = 0; round < 25; ++round)
    {
        auto& editor = f.openEditor();
        // An open editor registers five audio sinks and three ghost sinks; both counts must drop
        // to zero once it is destroyed.
        EXPECT_EQ (velmo::test::countAudioSinks (f.processor), 5);
        EXPECT_EQ (velmo::test::countGhostSinks (f.processor), 3);
        if (round % 5 == 0)
        {
            editor.openAboutPanel();
            editor.toggleGameOverlay();
        }
        velmo::test::pumpMessages (round % 3 == 0 ? 60 : 5);
        f.closeEditor();
        EXPECT_EQ (velmo::test::countAudioSinks (f.processor), 0);
        EXPECT_EQ (velmo::test::countGhostSinks (f.processor), 0);
    }
    velmo::test::pumpMessages (20);

    running.store (false);
    audio.join();
    // More than 25 blocks shows that the audio thread kept running during the rounds rather than
    // being starved.
    EXPECT_GT (blocks.load(), 25);
    EXPECT_EQ (f.processor.getActiveEditor(), nullptr);
}

// Compares heap use across fifteen open/close cycles, measured only after warm-up cycles.
TEST (EditorWindow, RepeatedOpeningLeavesNoMemoryBehind)
{
    EditorFixture f;
    f.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Each cycle opens the preferences and the overlay, feeds eight 512-sample sine blocks, and
    // pumps messages both before and after closing so that deferred work queued by the editor can
    // run.
    const auto cycle = [&]
    {
        auto& editor = f.openEditor();
        editor.openPreferencePanel();
        editor.toggleGameOverlay();
        for (int i = 0; i < 8; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 512; ++s)
                    buffer.setSample (ch, s, 0.2f * std::sin (0.01f * (float) (i * 512 + s)));
            f.processor.processBlock (buffer, midi);
        }
        velmo::test::pumpMessages (40);
        f.closeEditor();
        velmo::test::pumpMessages (10);
    };

    // The first rounds fill the process's caches (fonts, glyphs, look-and-feel).
    for (int i = 0; i < 3; ++i)
        cycle();
    // Small blocks and the large ones the allocator maps on their own.
    const auto heapInUse = [] { const auto info = mallinfo2(); return info.uordblks + info.hblkhd; };
    const auto before = heapInUse();
    for (int i = 0; i < 15; ++i)
        cycle();
    const auto after = heapInUse();

    // One editor holds several megabytes; fifteen leaked ones could not hide in this.
    EXPECT_LT (static_cast<double> (after) - static_cast<double> (before), 512.0 * 1024.0)
        << "heap in use grew from " << before << " to " << after;
}

// Puts the editor in a real desktop window so that painting and timers run against a peer while
// audio blocks arrive.
TEST (EditorWindow, ShownInAWindowWhileAudioRuns)
{
    EditorFixture f;
    f.processor.prepareToPlay (48000.0, 512);
    auto& editor = f.openEditor();
    // windowIsTemporary asks for a window with no taskbar entry.
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    ASSERT_NE (editor.getPeer(), nullptr);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 512; ++s)
                buffer.setSample (ch, s, 0.3f * std::sin (0.05f * (float) (i * 512 + s)));
        f.processor.processBlock (buffer, midi);
        velmo::test::pumpMessages (5);
    }
    // Past the first ticks of every timer, the 200 ms one included.
    velmo::test::pumpMessages (250);

    // Leaving the desktop before closeEditor() means the editor is no longer attached to a peer
    // when it is destroyed; afterwards no audio sink may remain.
    editor.removeFromDesktop();
    f.closeEditor();
    EXPECT_EQ (velmo::test::countAudioSinks (f.processor), 0);
}
}
