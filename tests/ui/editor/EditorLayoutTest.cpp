/*
 * Tests the editor's layout and wiring. Each test stores settings first, opens the editor through
 * the fixture, then calls the callbacks that buttons, pills, the divider or the panels would fire.
 * It then checks bounds, visibility, stored settings and the state that reaches the processor and
 * its DSP. Two parameterised suites cover fixed window arrangements and the three view modes. One
 * test points the analytics endpoint at a loopback HTTP server and counts the requests the editor
 * sends.
 */
#include "tests/support/LoopbackHttpServer.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using velmo::test::EditorFixture;
using velmo::test::pumpMessages;
using velmo::test::storeSetting;
using velmo::test::storedSetting;
using Rect = juce::Rectangle<int>;

// Bounds of the parts in content-root pixels, for one arrangement.
struct Arrangement
{
    // Also becomes the generated test name through the lambda passed to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    float uiScale;
    // Content-root bounds are expected to equal width by height at every uiScale, which is why
    // Default and Scale1_5 share every rectangle.
    int width, height;  // unscaled
    bool stereo, lufs, reference;
    // Written to the meteringPanelW setting and so decides the side column's width; the
    // arrangements without a side panel ignore it.
    int sideWidth;
    // Empty rectangles mean the part is expected hidden. Default gives the header 1100 - 2*12 =
    // 1076 wide, the footer 52 high at y 524 and the hint bar 24 high at 576. That leaves a view
    // of 600 - 40 - 52 - 24 = 484. A 180-wide side column ends at 1088 and starts at 908, with a
    // 5-wide divider at 903, so the view shrinks to 903 - 12 = 891.
    Rect header, view, side, divider, reference_, footer, hintBar;
};

// Parameterised over Arrangement; the body is empty because every check lives in the TEST_P below.
class EditorLayout : public testing::TestWithParam<Arrangement>
{
};

TEST_P (EditorLayout, PartsSitWhereTheyBelong)
{
    const auto& c = GetParam();
    EditorFixture f;
    // Every setting is stored before openEditor, so the editor lays itself out from them when it
    // opens.
    storeSetting ("uiScale", (double) c.uiScale);
    storeSetting ("editorWidth", c.width);
    storeSetting ("editorHeight", c.height);
    storeSetting ("meteringVisible", c.stereo);
    storeSetting ("lufsVisible", c.lufs);
    storeSetting ("meteringPanelW", c.sideWidth);

    auto& editor = f.openEditor();
    // The reference panel is opened by firing the footer toggle's handler after opening, because
    // no setting is stored for it here.
    if (c.reference)
        editor.getFooterBar().referenceToggle.onClick();

    EXPECT_EQ (editor.getContentRoot().getBounds(), Rect (0, 0, c.width, c.height));
    EXPECT_EQ (editor.getHeaderBar()->getBounds(), c.header);
    EXPECT_EQ (editor.getSpectrumAnalyzer().getBounds(), c.view);
    EXPECT_EQ (editor.getFooterBar().getBounds(), c.footer);
    EXPECT_EQ (editor.getHintBar().getBounds(), c.hintBar);

    // The divider is expected to show exactly when the arrangement has a side column.
    EXPECT_EQ (editor.getPanelDivider().isVisible(), ! c.side.isEmpty());
    if (! c.side.isEmpty())
    {
        EXPECT_EQ (editor.getPanelDivider().getBounds(), c.divider);
        // Only one side panel is checked: the stereo one when stereo is set, otherwise the LUFS
        // one, as in LoudnessPanel and EverythingAtScale0_75.
        juce::Component& panel = c.stereo ? static_cast<juce::Component&> (editor.getStereoMeteringPanel())
                                          : static_cast<juce::Component&> (editor.getLufsMeterPanel());
        EXPECT_TRUE (panel.isVisible());
        EXPECT_EQ (panel.getBounds(), c.side);
    }

    EXPECT_EQ (editor.getReferencePanel().isVisible(), c.reference);
    if (c.reference)
        EXPECT_EQ (editor.getReferencePanel().getBounds(), c.reference_);
}

INSTANTIATE_TEST_SUITE_P (
    Arrangements, EditorLayout,
    testing::Values (
        Arrangement { "Default", 1.0f, 1100, 600, false, false, false, 180,
                      { 12, 0, 1076, 40 }, { 12, 40, 1076, 484 }, {}, {}, {}, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 } },
        Arrangement { "Scale1_5", 1.5f, 1100, 600, false, false, false, 180,
                      { 12, 0, 1076, 40 }, { 12, 40, 1076, 484 }, {}, {}, {}, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 } },
        Arrangement { "LoudnessPanel", 1.0f, 1100, 600, false, true, false, 180,
                      { 12, 0, 1076, 40 }, { 12, 40, 891, 484 }, { 908, 40, 180, 484 }, { 903, 40, 5, 484 }, {},
                      { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 } },
        Arrangement { "StereoPanelWideAtScale2", 2.0f, 1400, 800, true, false, false, 300,
                      { 12, 0, 1376, 40 }, { 12, 40, 1071, 684 }, { 1088, 40, 300, 684 }, { 1083, 40, 5, 684 }, {},
                      { 12, 724, 1376, 52 }, { 0, 776, 1400, 24 } },
        Arrangement { "ReferencePanel", 1.0f, 1100, 600, false, false, true, 180,
                      { 12, 0, 1076, 40 }, { 12, 40, 1076, 428 }, {}, {}, { 12, 468, 1076, 56 },
                      { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 } },
        Arrangement { "EverythingAtScale0_75", 0.75f, 1100, 600, false, true, true, 160,
                      { 12, 0, 1076, 40 }, { 12, 40, 911, 428 }, { 928, 40, 160, 428 }, { 923, 40, 5, 428 },
                      { 12, 468, 1076, 56 }, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 } }),
    [] (const testing::TestParamInfo<Arrangement>& info) { return std::string (info.param.name); });

// Fullscreen is entered and left through the analyser's callback, with the LUFS column and the
// reference panel showing first, so the test can check that both come back.
TEST (EditorLayoutBehaviour, FullscreenShowsOnlyTheViewAndTheHintBarAndRestoresTheRest)
{
    EditorFixture f;
    storeSetting ("lufsVisible", true);
    auto& editor = f.openEditor();
    editor.getFooterBar().referenceToggle.onClick();
    ASSERT_TRUE (editor.getReferencePanel().isVisible());

    ASSERT_TRUE (editor.getSpectrumAnalyzer().onFullscreenToggled);
    editor.getSpectrumAnalyzer().onFullscreenToggled (true);
    EXPECT_TRUE (editor.isFullscreen());
    EXPECT_FALSE (editor.getHeaderBar()->isVisible());
    EXPECT_FALSE (editor.getFooterBar().isVisible());
    EXPECT_FALSE (editor.getLufsMeterPanel().isVisible());
    EXPECT_FALSE (editor.getPanelDivider().isVisible());
    EXPECT_FALSE (editor.getReferencePanel().isVisible());
    // The view fills everything above the hint bar: 600 - 24 = 576 high, the full 1100 wide with
    // no side margin.
    EXPECT_EQ (editor.getSpectrumAnalyzer().getBounds(), Rect (0, 0, 1100, 576));
    // The oscilloscope and waterfall are expected to get the same fullscreen bounds even though
    // they are hidden in spectrum mode.
    EXPECT_EQ (editor.getOscilloscope().getBounds(), Rect (0, 0, 1100, 576));
    EXPECT_EQ (editor.getWaterfall().getBounds(), Rect (0, 0, 1100, 576));
    EXPECT_EQ (editor.getHintBar().getBounds(), Rect (0, 576, 1100, 24));

    editor.getSpectrumAnalyzer().onFullscreenToggled (false);
    EXPECT_TRUE (editor.getHeaderBar()->isVisible());
    EXPECT_TRUE (editor.getFooterBar().isVisible());
    EXPECT_TRUE (editor.getLufsMeterPanel().isVisible());
    EXPECT_TRUE (editor.getPanelDivider().isVisible());
    EXPECT_TRUE (editor.getReferencePanel().isVisible());
    // Back to 891 by 428: 180-wide LUFS column plus divider on the right, 56-high reference row
    // below, the same as in EverythingAtScale0_75.
    EXPECT_EQ (editor.getSpectrumAnalyzer().getBounds(), Rect (12, 40, 891, 428));
}

// The drag amount is in screen pixels and divided by the uiScale. A positive amount moves the
// divider left and widens the panel, and the width is clamped between 160 and 320.
TEST (EditorLayoutBehaviour, DividerDragIsScaledAndClamped)
{
    EditorFixture f;
    storeSetting ("uiScale", 2.0);
    storeSetting ("meteringVisible", true);
    auto& editor = f.openEditor();
    auto& divider = editor.getPanelDivider();
    ASSERT_TRUE (divider.onDrag);
    EXPECT_EQ (divider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    divider.onDrag (100.0f); // 100 screen pixels to the left at scale 2
    // Starting from 180, 100 / 2 = 50 added gives 230.
    EXPECT_EQ (editor.getMeteringPanelWidth(), 230);
    EXPECT_EQ (editor.getStereoMeteringPanel().getWidth(), 230);
    // The panel's right edge stays at 1088, so the divider sits at 1088 - 230 - 5 = 853.
    EXPECT_EQ (divider.getX(), 1088 - 230 - 5);

    divider.onDrag (1000.0f);
    // 1000 / 2 = 500 would give 730, so the width stops at the 320 maximum.
    EXPECT_EQ (editor.getMeteringPanelWidth(), 320);
    divider.onDrag (-3.0f); // -1.5 rounds away from zero
    EXPECT_EQ (editor.getMeteringPanelWidth(), 318);
    divider.onDrag (-2000.0f);
    // The width stops at the 160 minimum, and closing the editor is expected to store that last
    // clamped width as text.
    EXPECT_EQ (editor.getMeteringPanelWidth(), 160);

    f.closeEditor();
    EXPECT_EQ (storedSetting ("meteringPanelW"), "160");
}

// Stereo and LUFS share one side column, and turning one on turns the other off.
TEST (EditorLayoutBehaviour, SidePanelTogglesShowOnePanelAtATime)
{
    EditorFixture f;
    storeSetting ("meteringVisible", true);
    auto& editor = f.openEditor();
    auto& footer = editor.getFooterBar();
    ASSERT_TRUE (footer.stereoToggle.getToggleState());

    // LUFS while the stereo panel is shown swaps the panels.
    footer.lufsToggle.setToggleState (true, juce::dontSendNotification);
    footer.lufsToggle.onClick();
    EXPECT_TRUE (editor.isLufsShown());
    EXPECT_FALSE (editor.isMeteringShown());
    EXPECT_FALSE (footer.stereoToggle.getToggleState());
    EXPECT_FALSE (editor.getStereoMeteringPanel().isVisible());
    // The LUFS panel takes the same 908, 40, 180, 484 column the stereo panel had.
    EXPECT_EQ (editor.getLufsMeterPanel().getBounds(), Rect (908, 40, 180, 484));

    // A second LUFS leaves the side column empty.
    footer.lufsToggle.setToggleState (false, juce::dontSendNotification);
    footer.lufsToggle.onClick();
    EXPECT_FALSE (editor.isLufsShown());
    EXPECT_FALSE (editor.getLufsMeterPanel().isVisible());
    EXPECT_FALSE (editor.getPanelDivider().isVisible());
    // With neither panel shown the view goes back to the full 1076 width.
    EXPECT_EQ (editor.getSpectrumAnalyzer().getBounds(), Rect (12, 40, 1076, 484));

    footer.stereoToggle.setToggleState (true, juce::dontSendNotification);
    footer.stereoToggle.onClick();
    EXPECT_TRUE (editor.getStereoMeteringPanel().isVisible());

    f.closeEditor();
    // Closing the editor is expected to store booleans as "1" and "0".
    EXPECT_EQ (storedSetting ("meteringVisible"), "1");
    EXPECT_EQ (storedSetting ("lufsVisible"), "0");
}

// Ties the index passed to the footer's view-mode pill to the mode it should select.
struct ModeCase
{
    const char* name;
    int pillIndex;
    ViewMode mode;
};

// Parameterised over ModeCase, one case per view mode; the body is empty because the checks are in
// the TEST_P.
class EditorViewMode : public testing::TestWithParam<ModeCase>
{
};

TEST_P (EditorViewMode, ShowsExactlyItsViewAndItsControls)
{
    const auto& c = GetParam();
    EditorFixture f;
    auto& editor = f.openEditor();
    auto& footer = editor.getFooterBar();
    auto& hints = editor.getHintBar();

    // From another mode first, so that every case is a change.
    footer.viewModePill.onSelect (c.pillIndex == 0 ? 1 : 0);
    footer.viewModePill.onSelect (c.pillIndex);

    EXPECT_EQ (editor.getViewMode(), c.mode);
    EXPECT_EQ (editor.getSpectrumAnalyzer().isVisible(), c.mode == ViewMode::Spectrum);
    EXPECT_EQ (editor.getOscilloscope().isVisible(), c.mode == ViewMode::Oscilloscope);
    EXPECT_EQ (editor.getWaterfall().isVisible(), c.mode == ViewMode::Waterfall);

    const bool spectrum = c.mode == ViewMode::Spectrum;
    // The five spectrum hint pills are expected visible only in spectrum mode.
    for (auto* pill : { &hints.fftPill, &hints.overlapPill, &hints.decayPill, &hints.slopePill, &hints.smoothingPill })
        EXPECT_EQ (pill->isVisible(), spectrum);
    // Four dividers sit between those five pills and follow the same rule.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (hints.getDivider (i).isVisible(), spectrum);

    // Each mode has its own footer control: hold for spectrum, time window for oscilloscope,
    // resolution for waterfall.
    EXPECT_EQ (footer.holdToggle.isVisible(), spectrum);
    EXPECT_EQ (footer.timeWindowPill.isVisible(), c.mode == ViewMode::Oscilloscope);
    EXPECT_EQ (footer.wtfResolutionPill.isVisible(), c.mode == ViewMode::Waterfall);

    // The shown view fills the view row.
    const juce::Component* shown = spectrum ? static_cast<juce::Component*> (&editor.getSpectrumAnalyzer())
                                 : c.mode == ViewMode::Oscilloscope ? static_cast<juce::Component*> (&editor.getOscilloscope())
                                                                    : static_cast<juce::Component*> (&editor.getWaterfall());
    // Every mode's view gets the same 12, 40, 1076, 484 row with no side column.
    EXPECT_EQ (shown->getBounds(), Rect (12, 40, 1076, 484));
}

INSTANTIATE_TEST_SUITE_P (Modes, EditorViewMode,
                          testing::Values (ModeCase { "Spectrum", 0, ViewMode::Spectrum },
                                           ModeCase { "Oscilloscope", 1, ViewMode::Oscilloscope },
                                           ModeCase { "Waterfall", 2, ViewMode::Waterfall }),
                          [] (const testing::TestParamInfo<ModeCase>& info) { return std::string (info.param.name); });

// Analytics is pointed at the loopback server and consent is stored before opening, so opening the
// editor sends at least one request. That first request is waited for and counted before any mode
// change.
TEST (EditorViewModeEvent, AChangeIsLoggedOnceAndTheSameModeNotAtAll)
{
    velmo::test::LoopbackHttpServer server;
    ServiceEndpoints services;
    services.analyticsUrl = server.baseUrl() + "/";
    services.analyticsMeasurementId = "G-TEST";
    services.analyticsApiSecret = "secret";

    EditorFixture f (services);
    storeSetting ("analyticsConsent", true);
    auto& editor = f.openEditor();
    ASSERT_TRUE (server.waitForRequests (1, std::chrono::seconds (10))); // the opening
    const auto before = server.requests().size();

    // Setting Spectrum, which the editor is already in, is expected to send nothing, and the
    // change to Oscilloscope is expected to send exactly one event.
    editor.setViewMode (ViewMode::Spectrum);
    editor.setViewMode (ViewMode::Oscilloscope);
    ASSERT_TRUE (server.waitForRequests (before + 1, std::chrono::seconds (10)));
    // Waits 300 ms for a second request and expects none, which rules out an event for the
    // unchanged mode.
    EXPECT_FALSE (server.waitForRequests (before + 2, std::chrono::milliseconds (300)));

    // The last request's body is expected to name the event and the new mode as JSON strings.
    const auto body = juce::String (server.requests().back().body);
    EXPECT_TRUE (body.contains ("\"view_mode_changed\"")) << body;
    EXPECT_TRUE (body.contains ("\"Oscilloscope\"")) << body;
}

//==============================================================================
class EditorWiring : public testing::Test
{
protected:
    // Every test in this fixture starts with the editor open. The pointer refers to the editor
    // opened by f and is valid while f is alive.
    void SetUp() override { editor = &f.openEditor(); }

    EditorFixture f;
    VelmoAudioProcessorEditor* editor = nullptr;
};

TEST_F (EditorWiring, AnalyserFiltersReachTheDspEnableLast)
{
    auto& analyser = editor->getSpectrumAnalyzer();
    auto& dsp = f.processor.getDSP();

    // Arguments are enabled, frequency in Hz and Q, and the values are expected to land in the
    // DSP's atomics unchanged.
    analyser.onAuditionFilterChanged (true, 2500.0f, 6.0f);
    EXPECT_TRUE (dsp.getAuditionFilter().enabled.load());
    EXPECT_FLOAT_EQ (dsp.getAuditionFilter().frequencyHz.load(), 2500.0f);
    EXPECT_FLOAT_EQ (dsp.getAuditionFilter().q.load(), 6.0f);
    EXPECT_FALSE (dsp.getAuditionFilter().notch.load());

    // Off still moves frequency and Q.
    analyser.onAuditionFilterChanged (false, 400.0f, 2.0f);
    EXPECT_FALSE (dsp.getAuditionFilter().enabled.load());
    EXPECT_FLOAT_EQ (dsp.getAuditionFilter().frequencyHz.load(), 400.0f);
    EXPECT_FLOAT_EQ (dsp.getAuditionFilter().q.load(), 2.0f);

    // The band solo as a notch, through the analyser's control interface.
    static_cast<ISpectrumControls&> (analyser).setBandFilter (true, 1200.0f, 0.7f, true);
    EXPECT_TRUE (dsp.getBandFilter().enabled.load());
    EXPECT_TRUE (dsp.getBandFilter().notch.load());
    EXPECT_FLOAT_EQ (dsp.getBandFilter().frequencyHz.load(), 1200.0f);
    EXPECT_FLOAT_EQ (dsp.getBandFilter().q.load(), 0.7f);
    EXPECT_FALSE (dsp.getAuditionFilter().enabled.load()) << "the two filters are separate";
}

TEST_F (EditorWiring, DbRangeChangeStoresTheAnalyserSettings)
{
    auto& analyser = editor->getSpectrumAnalyzer();
    // setDbRange alone stores nothing; the settings are written only when onDbRangeChanged runs.
    analyser.setDbRange (-72.0f, 6.0f);
    ASSERT_TRUE (analyser.onDbRangeChanged);
    analyser.onDbRangeChanged();
    EXPECT_EQ (storedSetting ("minDb").getFloatValue(), -72.0f);
    EXPECT_EQ (storedSetting ("maxDb").getFloatValue(), 6.0f);
}

TEST_F (EditorWiring, WaterfallControlsOfTheFooterReachTheWaterfall)
{
    auto& footer = editor->getFooterBar();
    auto& waterfall = editor->getWaterfall();

    // Index 0 gives FFT order 11 and index 2 gives 13. The out-of-range index 9 is expected to
    // give 13 as well.
    footer.onWtfFftIndexChanged (2);
    EXPECT_EQ (waterfall.getFftOrder(), 13);
    footer.onWtfFftIndexChanged (9);
    EXPECT_EQ (waterfall.getFftOrder(), 13);
    footer.onWtfFftIndexChanged (0);
    EXPECT_EQ (waterfall.getFftOrder(), 11);

    // Index 3 gives a scroll rate of 240, and the negative index -4 gives 30.
    footer.onWtfScrollSpeedChanged (3);
    EXPECT_EQ (waterfall.getScrollRate(), 240);
    footer.onWtfScrollSpeedChanged (-4);
    EXPECT_EQ (waterfall.getScrollRate(), 30);

    footer.onWtfColourSchemeChanged (2);
    EXPECT_EQ (waterfall.getColourScheme(), 2);
    // The out-of-range scheme 8 is expected to come back as 3.
    footer.onWtfColourSchemeChanged (8);
    EXPECT_EQ (waterfall.getColourScheme(), 3);

    footer.onWtfReassignChanged (false);
    EXPECT_FALSE (waterfall.isReassignEnabled());
    footer.onFreezeChanged (true);
    EXPECT_TRUE (waterfall.isFrozen());
    footer.onGhostToggled (true);
    EXPECT_TRUE (waterfall.isGhostLaneVisible());

    footer.onChannelModeChanged (2);
    EXPECT_EQ (waterfall.getChannelMode(), 2);
    footer.onChannelModeChanged (7); // counts as mid/side
    EXPECT_EQ (waterfall.getChannelMode(), 0);
}

TEST_F (EditorWiring, ReferenceRowShowsThePanelAndPushesTheState)
{
    int captures = 0;
    // The capture hook is replaced by one that counts calls and returns an empty Display tree, so
    // the test can check that opening the panel pushes the display state.
    editor->getPresetManager().captureDisplayState = [&captures]
    {
        ++captures;
        return juce::ValueTree ("Display");
    };

    auto& footer = editor->getFooterBar();
    footer.referenceToggle.onClick();
    EXPECT_TRUE (editor->isReferencePanelShown());
    EXPECT_TRUE (editor->getReferencePanel().isVisible());
    // Opening the reference row takes its 56 pixels from the 484-high view.
    EXPECT_EQ (editor->getSpectrumAnalyzer().getHeight(), 484 - 56);
    EXPECT_GE (captures, 1);
    // With nothing else set, the processor's display state is expected to carry the preset name
    // "Init".
    EXPECT_EQ (f.processor.getDisplayState().getProperty ("presetName").toString(), "Init");

    // The panel's own close button hides it again.
    ASSERT_TRUE (editor->getReferencePanel().onClose);
    // Closing from the panel itself is expected to clear the footer toggle too, so both stay in
    // step.
    editor->getReferencePanel().onClose();
    EXPECT_FALSE (editor->isReferencePanelShown());
    EXPECT_FALSE (footer.referenceToggle.getToggleState());
    EXPECT_EQ (editor->getSpectrumAnalyzer().getHeight(), 484);
    // The hook captures a local by reference, so it is cleared before the test returns to keep it
    // from being called after captures is gone.
    editor->getPresetManager().captureDisplayState = nullptr;
}

TEST_F (EditorWiring, ListeningFollowsTheFooterAndTheReferencePanelAsksForIt)
{
    auto& footer = editor->getFooterBar();
    ASSERT_TRUE (footer.onListenToReferenceToggled);
    // One footer switch is expected to set the processor's atomic flag, the analyser's monitoring
    // state and the reference panel's state.
    footer.onListenToReferenceToggled (true);
    EXPECT_TRUE (f.processor.referenceMonitoring.load());
    EXPECT_TRUE (editor->getSpectrumAnalyzer().isReferenceMonitoring());
    EXPECT_TRUE (editor->getReferencePanel().isMonitoringReference());

    footer.onListenToReferenceToggled (false);
    EXPECT_FALSE (f.processor.referenceMonitoring.load());
    EXPECT_FALSE (editor->getSpectrumAnalyzer().isReferenceMonitoring());
}

TEST_F (EditorWiring, ReferencePanelReportsReachTheProcessor)
{
    auto& panel = editor->getReferencePanel();
    // The panel is expected to read the processor's sample rate once the rate is set, without a
    // prepare call.
    f.processor.setRateAndBufferSizeDetails (44100.0, 256); // as the host does before preparing
    EXPECT_EQ (panel.getHostSampleRate(), 44100.0);

    panel.onSourceChanged (ReferenceSource::File);
    EXPECT_EQ (f.processor.referenceSource.load(), ReferenceSource::File);
    // The source is put back to Sidechain so the loads below can show whether they switch it to
    // File.
    panel.onSourceChanged (ReferenceSource::Sidechain);

    // While loadingFromState is set, a successful load keeps the current source.
    panel.loadingFromState = true;
    panel.onFileLoaded (true);
    EXPECT_EQ (f.processor.referenceSource.load(), ReferenceSource::Sidechain) << "a restored load keeps the source";
    panel.loadingFromState = false;
    // A failed load also keeps the source, and only a successful load outside a restore switches
    // it to File.
    panel.onFileLoaded (false);
    EXPECT_EQ (f.processor.referenceSource.load(), ReferenceSource::Sidechain);
    panel.onFileLoaded (true);
    EXPECT_EQ (f.processor.referenceSource.load(), ReferenceSource::File);
}

TEST_F (EditorWiring, HeaderActionsOpenTheirPanelsAndTheLogoSwitchesThePhosphorLook)
{
    auto& header = *editor->getHeaderBar();
    // Settings opens the preference panel and About opens the about panel. The preference panel is
    // expected to be gone only after queued messages run, so its removal does not happen inside
    // onAbout.
    header.settingsButton.onClick();
    EXPECT_NE (editor->getPreferencePanel(), nullptr);
    header.onAbout();
    EXPECT_NE (editor->getAboutPanel(), nullptr);
    pumpMessages();
    EXPECT_EQ (editor->getPreferencePanel(), nullptr);

    ASSERT_TRUE (header.onLogoToggled);
    // The phosphor look fades in over time, so messages are run before all three views are checked
    // for a non-zero amount.
    header.onLogoToggled (true);
    pumpMessages (200);
    EXPECT_GT (editor->getSpectrumAnalyzer().getPhosphorAmount(), 0.0f);
    EXPECT_GT (editor->getOscilloscope().getPhosphorAmount(), 0.0f);
    EXPECT_GT (editor->getWaterfall().getPhosphorAmount(), 0.0f);
    header.onLogoToggled (false);
    // Switching it off and running messages longer brings the analyser's amount back to exactly
    // zero.
    pumpMessages (600);
    EXPECT_FLOAT_EQ (editor->getSpectrumAnalyzer().getPhosphorAmount(), 0.0f);
}

TEST_F (EditorWiring, HintsReachTheHintBar)
{
    auto& hints = editor->getHintManager();
    EXPECT_EQ (editor->getHintBar().title, "HOVER");
    {
        // The hint lasts as long as the returned handle.
        auto handle = hints.setHint ("KEY E", "Saved", HintManager::Priority::Status);
        EXPECT_EQ (editor->getHintBar().title, "KEY E");
        EXPECT_EQ (editor->getHintBar().text, "Saved");
    }
    // Once the handle leaves scope, the hint bar is expected to show its default text again.
    EXPECT_EQ (editor->getHintBar().text, "To see tooltips");
}

TEST_F (EditorWiring, TimerTakesTheHostTempo)
{
    // A host tempo of 10 reaches the oscilloscope as 20 once the editor's timer has run.
    f.processor.hostBpm.store (10.0);
    pumpMessages (250);
    EXPECT_DOUBLE_EQ (editor->getOscilloscope().getBPM(), 20.0);
    f.processor.hostBpm.store (120.0);
    editor->getOscilloscope().setTimeDivision (2);
    pumpMessages (250);
    // At 120 BPM one beat lasts 500 ms, and that is the time window expected with time division 2.
    EXPECT_FLOAT_EQ (editor->getOscilloscope().getTimeWindow(), 500.0f);
}
}
