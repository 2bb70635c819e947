/*
 * Tests how the editor's overlays open, stack and close: the preference panel, the about panel
 * with its shared backdrop, and the game overlay. Each test opens a fresh editor from the fixture
 * and drives it through the editor's open, toggle and callback methods, then inspects the content
 * root's children. Closing hides an overlay at once, but deletion happens in a call posted to the
 * message loop. Tests therefore pump messages before checking that the getters return null and the
 * child count is back where it started. Later tests check the key gates in front of the shortcuts
 * and the ports the preference panel uses to reach meters and views.
 */
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::EditorFixture;
using velmo::test::pumpMessages;

class EditorOverlays : public testing::Test
{
protected:
    // The editor is owned by the fixture f. This pointer stays valid until f.closeEditor() is
    // called, as one test does.
    void SetUp() override { editor = &f.openEditor(); }

    juce::Component& root() { return editor->getContentRoot(); }

    // In JUCE the last child in the array is painted above the others, so topmost means index
    // count minus one. A null pointer gives false rather than a crash.
    bool isOnTopOfRoot (juce::Component* c) { return c != nullptr && root().getIndexOfChildComponent (c) == root().getNumChildComponents() - 1; }

    EditorFixture f;
    VelmoAudioProcessorEditor* editor = nullptr;
};

TEST_F (EditorOverlays, PreferencePanelOpensRightAlignedOverABackdropAndTogglesWithCancel)
{
    // This count is compared again at the end, to show that the panel and the backdrop were both
    // removed and nothing was left in the root.
    const int childrenBefore = root().getNumChildComponents();
    editor->openPreferencePanel();

    auto* panel = editor->getPreferencePanel();
    auto* backdrop = editor->getPanelBackdrop();
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (backdrop, nullptr);
    EXPECT_TRUE (panel->isVisible());
    // The content root is 1100 wide, so x = 1100 - 628 = 472 puts the 620-wide panel 8 pixels from
    // the right edge, 36 pixels down.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (1100 - 628, 36, 620, 550));
    EXPECT_EQ (backdrop->getBounds(), root().getLocalBounds());
    EXPECT_TRUE (isOnTopOfRoot (panel));
    // The backdrop covers the whole root and sits directly below the panel, at index count minus
    // two.
    EXPECT_EQ (root().getIndexOfChildComponent (backdrop), root().getNumChildComponents() - 2);

    // A change made in a tab is live, and a second press discards it.
    auto& meters = panel->getMetersTab();
    const auto targetBefore = editor->getLufsMeterPanel().getTargetLufs();
    // sendNotificationSync runs the slider's listener before setValue returns, so the meter's
    // target has already changed when it is checked.
    meters.targetSlider.setValue (-20.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (editor->getLufsMeterPanel().getTargetLufs(), -20.0f);

    // A second open while the panel is showing acts as cancel, and the target returns to its value
    // from before the panel opened.
    editor->openPreferencePanel();
    EXPECT_FLOAT_EQ (editor->getLufsMeterPanel().getTargetLufs(), targetBefore);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FALSE (backdrop->isVisible());
    EXPECT_EQ (editor->getPreferencePanel(), panel) << "deleted only by the posted call";

    // Running the queued messages performs the posted deletion. Only after this do both getters
    // return null and the child count match the start.
    pumpMessages();
    EXPECT_EQ (editor->getPreferencePanel(), nullptr);
    EXPECT_EQ (editor->getPanelBackdrop(), nullptr);
    EXPECT_EQ (root().getNumChildComponents(), childrenBefore);

    // A reopened panel is a new object and starts on tab 0, so the tab last viewed is not carried
    // over.
    editor->openPreferencePanel();
    ASSERT_NE (editor->getPreferencePanel(), nullptr);
    EXPECT_EQ (editor->getPreferencePanel()->getCurrentTab(), 0);
}

TEST_F (EditorOverlays, AboutPanelIsCentredAndClosedByTheBackdrop)
{
    editor->openAboutPanel();
    auto* about = editor->getAboutPanel();
    ASSERT_NE (about, nullptr);
    // The panel is centred in the 1100 by 600 root: half the root minus half of 360 by 300 gives
    // 550 - 180 = 370 and 300 - 150 = 150.
    EXPECT_EQ (about->getBounds(), juce::Rectangle<int> (550 - 180, 300 - 150, 360, 300));
    EXPECT_EQ (about->getVersionLabel().getText(), "Version 1.3.3");
    EXPECT_TRUE (isOnTopOfRoot (about));

    // Checking the std::function first turns a missing handler into a test failure instead of a
    // bad_function_call exception.
    ASSERT_TRUE (editor->getPanelBackdrop()->onClick);
    editor->getPanelBackdrop()->onClick();
    EXPECT_FALSE (about->isVisible());
    pumpMessages();
    EXPECT_EQ (editor->getAboutPanel(), nullptr);
    EXPECT_EQ (editor->getPanelBackdrop(), nullptr);
}

TEST_F (EditorOverlays, OpeningPreferencesWhileAboutIsOpenKeepsTheNewBackdrop)
{
    editor->openAboutPanel();
    auto* about = editor->getAboutPanel();
    ASSERT_NE (about, nullptr);

    // Opening preferences while the about panel is showing hides the about panel and shows a
    // backdrop for the new panel.
    editor->openPreferencePanel();
    auto* panel = editor->getPreferencePanel();
    auto* backdrop = editor->getPanelBackdrop();
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (about->isVisible());
    EXPECT_TRUE (backdrop->isVisible());

    // The about panel's posted deletion runs now: it must leave the new backdrop alone.
    pumpMessages();
    EXPECT_EQ (editor->getAboutPanel(), nullptr);
    EXPECT_EQ (editor->getPreferencePanel(), panel);
    // The backdrop is the same object as before the pump, so the about panel's cleanup neither
    // deleted nor replaced it.
    EXPECT_EQ (editor->getPanelBackdrop(), backdrop);
    EXPECT_TRUE (backdrop->isVisible());

    // The backdrop now cancels the preference panel.
    backdrop->onClick();
    pumpMessages();
    // A click on the backdrop now goes to the preference panel, and the posted deletion removes
    // the panel and the backdrop together.
    EXPECT_EQ (editor->getPreferencePanel(), nullptr);
    EXPECT_EQ (editor->getPanelBackdrop(), nullptr);
}

TEST_F (EditorOverlays, ChoosingAboutWhilePreferencesAreOpenDiscardsTheirChanges)
{
    editor->openPreferencePanel();
    auto* panel = editor->getPreferencePanel();
    // Flipping the current value makes sure the toggle really changes the processor's flag,
    // whatever it started as, before the about panel is chosen.
    panel->getMetersTab().resetOnPlayToggle.setToggleState (! f.processor.resetLoudnessOnPlay.load(),
                                                            juce::sendNotificationSync);
    const bool changed = f.processor.resetLoudnessOnPlay.load();

    editor->openAboutPanel();
    // Opening about cancels the preferences, so the flag is back to its old value and differs from
    // the changed one.
    EXPECT_NE (f.processor.resetLoudnessOnPlay.load(), changed);
    EXPECT_FALSE (panel->isVisible());
    auto* about = editor->getAboutPanel();
    auto* backdrop = editor->getPanelBackdrop();
    ASSERT_NE (about, nullptr);

    pumpMessages();
    EXPECT_EQ (editor->getPreferencePanel(), nullptr);
    // After the preference panel's posted deletion runs, the about panel and its backdrop are
    // still in place.
    EXPECT_EQ (editor->getAboutPanel(), about);
    EXPECT_EQ (editor->getPanelBackdrop(), backdrop);
}

TEST_F (EditorOverlays, GameCoversEverythingTakesEveryKeyAndEscapeClosesIt)
{
    // Putting the editor on the desktop and showing it lets it take keyboard focus, which the end
    // of the test checks after the game closes.
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    editor->openAboutPanel();

    editor->toggleGameOverlay();
    auto* game = editor->getGameOverlay();
    ASSERT_NE (game, nullptr);
    // The game fills the whole root and sits above the about panel, which stays open underneath.
    EXPECT_EQ (game->getBounds(), root().getLocalBounds());
    EXPECT_TRUE (isOnTopOfRoot (game));
    EXPECT_NE (editor->getAboutPanel(), nullptr) << "the game leaves the other panels alone";

    // While the game is open, the editor reports the key as handled and the view mode stays at
    // Spectrum.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('V'), nullptr));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    // Shift with Escape is still consumed, but it is not treated as the close key.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), nullptr));
    pumpMessages();
    EXPECT_NE (editor->getGameOverlay(), nullptr) << "Escape with Shift does not close it";

    // Plain Escape is handled at once, while the overlay itself is removed only by the posted
    // call.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
    EXPECT_NE (editor->getGameOverlay(), nullptr) << "deleted only by the posted call";
    pumpMessages();
    EXPECT_EQ (editor->getGameOverlay(), nullptr);
    // Once the game is gone, the keyboard focus is back on the editor.
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    // The editor is taken off the desktop before the fixture tears it down.
    editor->removeFromDesktop();
}

TEST_F (EditorOverlays, GameClosesThroughItsOwnRequestAndAgainThroughTheLogo)
{
    editor->toggleGameOverlay();
    ASSERT_NE (editor->getGameOverlay(), nullptr);
    // The game's own onClose request goes through the same posted removal as Escape.
    ASSERT_TRUE (editor->getGameOverlay()->onClose);
    editor->getGameOverlay()->onClose();
    pumpMessages();
    EXPECT_EQ (editor->getGameOverlay(), nullptr);

    ASSERT_TRUE (editor->getHeaderBar()->onLogoHotspotClicked);
    // The logo hotspot toggles the game: the first click opens it and the second closes it.
    editor->getHeaderBar()->onLogoHotspotClicked();
    ASSERT_NE (editor->getGameOverlay(), nullptr);
    editor->getHeaderBar()->onLogoHotspotClicked();
    pumpMessages();
    EXPECT_EQ (editor->getGameOverlay(), nullptr);

    // Closing with no game only moves the focus.
    editor->closeGameOverlay();
    pumpMessages();
    EXPECT_EQ (editor->getGameOverlay(), nullptr);
}

TEST_F (EditorOverlays, ManyOpenCloseCyclesLeaveNothingBehind)
{
    const int childrenBefore = root().getNumChildComponents();
    // Forty rounds cycle through four mixes of opening, toggling and switching overlays, so each
    // mix runs ten times.
    for (int i = 0; i < 40; ++i)
    {
        switch (i % 4)
        {
            case 0: editor->openPreferencePanel(); editor->openAboutPanel(); break;
            case 1: editor->openAboutPanel(); editor->openPreferencePanel(); editor->openPreferencePanel(); break;
            case 2: editor->toggleGameOverlay(); editor->openAboutPanel(); editor->toggleGameOverlay(); break;
            default: editor->openPreferencePanel(); editor->toggleGameOverlay(); break;
        }
        // Messages are pumped only after rounds 0, 3, 6 and so on. Rounds such as 1 and 2
        // therefore run while earlier deletions are still queued.
        if (i % 3 == 0)
            pumpMessages (5);
    }
    // Close whatever the last round left open.
    if (editor->getPreferencePanel() != nullptr)
        editor->getPreferencePanel()->cancel();
    // The about panel is closed through its onClose callback and the game through
    // closeGameOverlay, the same paths the user's actions take.
    if (editor->getAboutPanel() != nullptr)
        editor->getAboutPanel()->onClose();
    if (editor->getGameOverlay() != nullptr)
        editor->closeGameOverlay();
    // Thirty pumps give the deletions queued during the whole loop time to run before the getters
    // and counts are checked.
    pumpMessages (30);

    EXPECT_EQ (editor->getPreferencePanel(), nullptr);
    EXPECT_EQ (editor->getAboutPanel(), nullptr);
    EXPECT_EQ (editor->getPanelBackdrop(), nullptr);
    EXPECT_EQ (editor->getGameOverlay(), nullptr);
    // The child count back at its starting value shows that no backdrop or overlay was left behind
    // in the root.
    EXPECT_EQ (root().getNumChildComponents(), childrenBefore);
}

TEST_F (EditorOverlays, ClosingTheEditorWithPanelsOpenOrClosingIsSafe)
{
    editor->openPreferencePanel();
    editor->openAboutPanel(); // the preference panel's deletion is still posted
    editor->toggleGameOverlay();
    // Closing about posts another deletion, so several calls are queued when the editor goes away.
    editor->getAboutPanel()->onClose();
    // The editor is destroyed while those posted calls are still queued.
    f.closeEditor();
    pumpMessages(); // the posted calls find the editor gone
    // The test has no checks of its own. It passes if running the queued calls after the editor is
    // gone does not crash.
    SUCCEED();
}

TEST_F (EditorOverlays, UiScalePortResizesTheWindowAndKeepsTheLayout)
{
    editor->openPreferencePanel();
    auto* panel = editor->getPreferencePanel();
    const auto viewBefore = editor->getSpectrumAnalyzer().getBounds();
    ASSERT_TRUE (panel->onUiScaleChanged);

    // A scale of 1.25 grows the window to 1100 × 1.25 = 1375 by 600 × 1.25 = 750. The content root
    // keeps its 1100 by 600 layout and is drawn through a scale transform, so child bounds such as
    // the analyzer's and the panel's x of 472 do not change.
    panel->onUiScaleChanged (1.25f);
    EXPECT_EQ (editor->getWidth(), 1375);
    EXPECT_EQ (editor->getHeight(), 750);
    EXPECT_EQ (editor->getContentRoot().getBounds(), juce::Rectangle<int> (0, 0, 1100, 600));
    EXPECT_EQ (editor->getSpectrumAnalyzer().getBounds(), viewBefore);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (472, 36, 620, 550));
    // The constrainer's limits move with the scale, so the minimum width becomes the unscaled 1100
    // times 1.25.
    EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), 1375);
    EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 1500);
    EXPECT_TRUE (editor->getContentRoot().getTransform() == juce::AffineTransform::scale (1.25f));
}

TEST_F (EditorOverlays, PreferencePortsReachTheirTargets)
{
    editor->openPreferencePanel();
    auto& panel = *editor->getPreferencePanel();

    // Each port is called directly with a value, and the check reads the value back from the
    // component the port is meant to reach.
    panel.onLufsTargetChanged (-18.0f);
    EXPECT_FLOAT_EQ (editor->getLufsMeterPanel().getTargetLufs(), -18.0f);

    panel.onLufsRangeChanged (-40.0f, -4.0f);
    EXPECT_FLOAT_EQ (editor->getLufsMeterPanel().getScaleMin(), -40.0f);
    EXPECT_FLOAT_EQ (editor->getLufsMeterPanel().getScaleMax(), -4.0f);

    panel.onLufsResetOnPlayChanged (true);
    EXPECT_TRUE (f.processor.resetLoudnessOnPlay.load());

    panel.onGoniometerModeChanged (GoniometerMode::Polar);
    EXPECT_EQ (editor->getStereoMeteringPanel().getGoniometerMode(), GoniometerMode::Polar);

    const bool follow = editor->getWaterfall().getFollowNyquist();
    // Passing the opposite of the current setting makes the change visible, whatever the waterfall
    // started with.
    panel.onFollowNyquistChanged (! follow);
    EXPECT_EQ (editor->getWaterfall().getFollowNyquist(), ! follow);

    // The trace colour port takes no arguments and copies the analyzer's current colours to the
    // oscilloscope, so the colours are set on the analyzer first.
    editor->getSpectrumAnalyzer().setPrimaryColour (juce::Colour (0xff102030));
    editor->getSpectrumAnalyzer().setSecondaryColour (juce::Colour (0xff405060));
    panel.onTraceColoursChanged();
    EXPECT_EQ (editor->getOscilloscope().primaryColour, juce::Colour (0xff102030));
    EXPECT_EQ (editor->getOscilloscope().secondaryColour, juce::Colour (0xff405060));

    // The keys tab works on the editor's live key table.
    EXPECT_EQ (panel.getKeysTab().getKeyMap(), &editor->getUIController());
    // Slot 7 is changed directly in the controller. Closing the panel, pumping its deletion and
    // opening again builds a new panel, which reads the table afresh and labels the button with
    // keyLabelFor.
    editor->getUIController().keyTable[7] = 'Q';
    editor->openPreferencePanel();
    pumpMessages();
    editor->openPreferencePanel();
    ASSERT_NE (editor->getPreferencePanel(), nullptr);
    EXPECT_EQ (editor->getPreferencePanel()->getKeysTab().keyCodes[7], 'Q');
    EXPECT_EQ (editor->getPreferencePanel()->getKeysTab().getKeyButton (7).getButtonText(),
               KeysTab::keyLabelFor ('Q'));

    auto& fresh = *editor->getPreferencePanel();
    // The global text scale is set before the port is called. With 1.3, the look tab's size box
    // selects item id 3.
    Typography::textScale = 1.3f;
    fresh.onTextScaleChanged (1.3f);
    EXPECT_EQ (fresh.getLookTab().textSizeBox.getSelectedId(), 3);
}
}

namespace
{
TEST_F (EditorOverlays, KeyGatesBeforeTheShortcuts)
{
    // The controller and engagement state are changed directly to walk the gates in order: capture
    // hook, game, engagement, Escape for open preferences, then the shortcut switch.
    auto& controller = editor->getUIController();
    auto& engagement = editor->getKeyboardEngagement();
    int hookCalls = 0;

    // A running capture gets the next key before every gate, the game included.
    editor->toggleGameOverlay();
    // The hook returns true to claim the key. After one call the controller clears it, so a
    // capture takes exactly one key press.
    controller.keyCaptureHook = [&hookCalls] (const juce::KeyPress&) { ++hookCalls; return true; };
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
    EXPECT_EQ (hookCalls, 1);
    EXPECT_FALSE (controller.keyCaptureHook);
    pumpMessages();
    EXPECT_NE (editor->getGameOverlay(), nullptr) << "the captured Escape did not reach the game";
    editor->closeGameOverlay();
    pumpMessages();

    // Before the user clicked into the window, keys go back to the host.
    engagement.engaged = false;
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('V'), nullptr));

    // Escape cancels open preferences, also with the shortcuts switched off.
    engagement.engaged = true;
    velmo::test::storeSetting ("keyboardShortcutsEnabled", false);
    editor->openPreferencePanel();
    auto* panel = editor->getPreferencePanel();
    // Shift with Escape is not the cancel key, so with shortcuts off it is not handled and the
    // panel stays open.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), nullptr));
    EXPECT_TRUE (panel->isVisible());
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('P'), nullptr)) << "shortcuts are off";

    velmo::test::storeSetting ("keyboardShortcutsEnabled", true);
    // Turning the setting back on takes effect without reopening the editor or the panel.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('P'), nullptr)) << "a slot key is taken";
}
}
