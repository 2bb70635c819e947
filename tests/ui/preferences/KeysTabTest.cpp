/*
 * Tests for the Keys tab of the preferences panel, driven through a live UIController. Clicking a
 * key button arms a capture on the controller's keyCaptureHook. The next key the controller
 * receives is stored in the tab's own keyCodes copy. Save writes every slot to the settings and to
 * the controller's keyTable; Cancel drops the copy, and Reset writes the built-in keys everywhere
 * at once. Later fixtures route real key presses through an on-screen window and render the tab in
 * each theme to check the clash and capture colours.
 */
#include "tests/ui/preferences/PreferenceTestSupport.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <algorithm>
#include <string>

namespace
{
using velmo::test::PreferenceTest;

// One entry per remapping slot; the helpers and loops below walk every slot, including
// UIController::kUnusedSlot, which has no row.
constexpr int kSlotCount = UIController::kNumSlots;

// Builds a press with no text character, so the tab only sees the key code and modifier flags
// given by each test.
juce::KeyPress key (int code, int mods = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
}

// Reads each slot's keyRemap_<slot> value from the stored settings, using the given fallback where
// the key is absent; if the properties can't be opened, every slot gets the fallback.
std::array<int, kSlotCount> storedKeyCodes (int missing = -1)
{
    std::array<int, kSlotCount> codes {};
    AnalyzerSettings::ScopedProperties props;
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        const auto name = "keyRemap_" + juce::String (slot);
        // The fallback only stands in for a missing key; a stored value is returned as it is.
        codes[(size_t) slot] = props && props->containsKey (name) ? props->getIntValue (name) : missing;
    }
    return codes;
}

// True once any slot has a stored binding; with the default fallback of -1, a slot stored as -1
// reads the same as an absent one.
bool anyKeyCodeStored()
{
    for (int code : storedKeyCodes())
        if (code != -1)
            return true;
    return false;
}

// Fixture adding a fresh controller per test; its keyTable starts as the built-in keys, which many
// tests compare against.
class KeysTabTest : public PreferenceTest
{
protected:
    KeysTab& tab() { return panel->getKeysTab(); }

    // The panel as the editor builds it: the Keys tab gets the live controller.
    KeysTab& open()
    {
        // The tab must exist before it can be handed the controller, so openPanel comes first.
        openPanel();
        tab().setKeyMap (&controller);
        return tab();
    }

    // triggerClick alone leaves queued messages waiting; pumping lets the tab's reaction to the
    // click run before the test checks.
    void clickKey (int slot)
    {
        tab().getKeyButton (slot).triggerClick();
        velmo::test::pumpMessages (10);
    }

    juce::String shown (int slot) { return tab().getKeyButton (slot).getButtonText(); }
    // The key button's toggle state marks an armed capture for that slot.
    bool capturing (int slot) { return tab().getKeyButton (slot).getToggleState(); }
    // The button's fill colour is how clashes are seen: the plain panel shade, or
    // KeysTab::kClashColour.
    juce::Colour keyColour (int slot) { return tab().getKeyButton (slot).findColour (juce::TextButton::buttonColourId); }

    UIController controller;
};

TEST_F (KeysTabTest, RowsShowTheLiveKeysWithTheirCaptions)
{
    // Two slots are changed before opening so the rows are shown to come from the live table, not
    // from the built-in keys.
    controller.keyTable[14] = 'Q';
    controller.keyTable[6] = juce::KeyPress::F5Key;
    auto& t = open();

    const char* captions[] = { "Primary", "Secondary", "Reference", "Ghost", "Freeze", "Hold", "Cycle Mode",
                               "Cycle Slope", "Cycle Decay", "Cycle Overlap", "Cycle FFT", "Fullscreen", "",
                               "Performance", "View Mode", "Spectral Color", "Split View", "Snapshot",
                               "Reference Panel" };
    const char* keys[] = { "1", "2", "R", "G", "Z", "H", "F5", "S", "D", "O", "F", "W", nullptr,
                           "P", "Q", "C", "X", "E", "B" };
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        // The unused slot has a null entry in the keys array and no row, so it is skipped here and
        // checked separately after the loop.
        if (slot == UIController::kUnusedSlot)
            continue;
        EXPECT_EQ (t.getCaption (slot).getText(), captions[slot]) << slot;
        EXPECT_EQ (shown (slot), keys[slot]) << slot;
        // Every caption sits inside the scrolling row list rather than directly on the tab.
        EXPECT_EQ (t.getCaption (slot).getParentComponent(), &t.getRowList()) << slot;
        EXPECT_FALSE (capturing (slot)) << slot;
    }
    EXPECT_EQ (t.getKeyButton (UIController::kUnusedSlot).getParentComponent(), nullptr) << "slot 12 has no row";
    // Opening copies the controller's whole table into keyCodes, the unused slot included.
    EXPECT_EQ (t.keyCodes, controller.keyTable);
}

TEST_F (KeysTabTest, AClickOnAKeyArmsTheCapture)
{
    auto& t = open();
    clickKey (2);

    EXPECT_EQ (t.getCaptureSlot(), 2);
    EXPECT_TRUE (capturing (2));
    EXPECT_EQ (shown (2), "?");
    // A non-empty hook on the controller is what sends the next key to the tab instead of the
    // editor's shortcuts.
    EXPECT_TRUE ((bool) controller.keyCaptureHook);
}

// What a key press as the framework delivers it on Linux is stored and shown as.
struct CaptureCase
{
    const char* name;
    int code;
    int mods;
    // The code kept for the slot: letters are upper-cased, shifted characters map to the key's
    // unshifted character, and Ctrl is dropped.
    int stored;
    const char* label; // null: the framework's description of the stored code
};

class KeysTabCapture : public KeysTabTest, public testing::WithParamInterface<CaptureCase>
{
};

// Slot 5 is Hold, bound to 'H' by default, so the checks can see that the live table still holds
// 'H' after the capture.
TEST_P (KeysTabCapture, StoresTheKeysOwnCodeInTheTabOnly)
{
    const auto& c = GetParam();
    auto& t = open();
    clickKey (5);

    // keyPressed returning true means the capture consumed the key rather than letting it through.
    EXPECT_TRUE (controller.keyPressed (key (c.code, c.mods))) << "the capture takes the key";

    EXPECT_EQ (t.keyCodes[5], c.stored);
    EXPECT_EQ (shown (5), c.label != nullptr ? juce::String (c.label) : juce::KeyPress (c.stored).getTextDescription());
    EXPECT_FALSE (capturing (5));
    EXPECT_EQ (t.getCaptureSlot(), -1);
    EXPECT_FALSE ((bool) controller.keyCaptureHook) << "one key only";
    EXPECT_EQ (controller.keyTable[5], 'H') << "the live table waits for Save";
    // A capture touches neither the settings nor the live table; only Save writes them.
    EXPECT_FALSE (anyKeyCodeStored());
}

// Each case names its own instance so a failure shows which key went wrong; Home has a null label,
// so its expected text is the framework's description of the stored code.
INSTANTIATE_TEST_SUITE_P (
    Keys, KeysTabCapture,
    testing::Values (
        CaptureCase { "LowerCaseLetter", 'q', 0, 'Q', "Q" },
        CaptureCase { "UpperCaseLetter", 'Q', 0, 'Q', "Q" },
        CaptureCase { "ShiftedDigitCharacter", '!', juce::ModifierKeys::shiftModifier, '1', "1" },
        CaptureCase { "ShiftedPunctuation", '{', juce::ModifierKeys::shiftModifier, '[', "[" },
        CaptureCase { "Digit", '7', 0, '7', "7" },
        CaptureCase { "Punctuation", ';', 0, ';', ";" },
        CaptureCase { "CtrlIsDropped", 'k', juce::ModifierKeys::ctrlModifier, 'K', "K" },
        CaptureCase { "Tab", juce::KeyPress::tabKey, 0, juce::KeyPress::tabKey, "Tab" },
        CaptureCase { "Return", juce::KeyPress::returnKey, 0, juce::KeyPress::returnKey, "Return" },
        CaptureCase { "Space", juce::KeyPress::spaceKey, 0, juce::KeyPress::spaceKey, "Space" },
        CaptureCase { "Backspace", juce::KeyPress::backspaceKey, 0, juce::KeyPress::backspaceKey, "Bksp" },
        CaptureCase { "Delete", juce::KeyPress::deleteKey, 0, juce::KeyPress::deleteKey, "Del" },
        CaptureCase { "Left", juce::KeyPress::leftKey, 0, juce::KeyPress::leftKey, "Left" },
        CaptureCase { "Up", juce::KeyPress::upKey, 0, juce::KeyPress::upKey, "Up" },
        CaptureCase { "Right", juce::KeyPress::rightKey, 0, juce::KeyPress::rightKey, "Right" },
        CaptureCase { "Down", juce::KeyPress::downKey, 0, juce::KeyPress::downKey, "Down" },
        CaptureCase { "FunctionKey", juce::KeyPress::F3Key, 0, juce::KeyPress::F3Key, "F3" },
        CaptureCase { "Home", juce::KeyPress::homeKey, 0, juce::KeyPress::homeKey, nullptr }),
    [] (const testing::TestParamInfo<CaptureCase>& info) { return std::string (info.param.name); });

TEST_F (KeysTabTest, ALowerCaseCodeFromTheLiveTableShowsUpperCased)
{
    EXPECT_EQ (KeysTab::keyLabelFor ('a'), "A");
    EXPECT_EQ (KeysTab::keyLabelFor ('~'), "~");
    // A negative code can't be a real key; the label must still come back without failing.
    EXPECT_EQ (KeysTab::keyLabelFor (-7), juce::KeyPress (-7).getTextDescription()) << "a bad stored code is shown, not trusted";
}

// Slot 3 is Ghost with 'G'; Escape ends the capture with that key intact, and closeCalls stays 0,
// so the panel is not closed by it.
TEST_F (KeysTabTest, EscapeAbortsTheCaptureAndKeepsThePanelOpen)
{
    auto& t = open();
    clickKey (3);

    EXPECT_TRUE (controller.keyPressed (key (juce::KeyPress::escapeKey)));

    EXPECT_EQ (t.keyCodes[3], 'G');
    EXPECT_EQ (shown (3), "G");
    EXPECT_FALSE (capturing (3));
    EXPECT_EQ (t.getCaptureSlot(), -1);
    EXPECT_FALSE ((bool) controller.keyCaptureHook);
    EXPECT_EQ (closeCalls, 0);
}

TEST_F (KeysTabTest, AnotherClickRestartsOrMovesTheCapture)
{
    auto& t = open();
    clickKey (7);
    // A second click on the armed slot keeps it armed and showing "?" rather than toggling the
    // capture off.
    clickKey (7);
    EXPECT_EQ (shown (7), "?");
    EXPECT_TRUE (capturing (7));

    // Clicking another slot moves the capture; slot 7 gets its key 'S' back, and the following 'y'
    // lands only in slot 9.
    clickKey (9);
    EXPECT_EQ (shown (7), "S") << "the first row shows its key again";
    EXPECT_FALSE (capturing (7));
    EXPECT_EQ (shown (9), "?");

    controller.keyPressed (key ('y'));
    EXPECT_EQ (t.keyCodes[9], 'Y');
    EXPECT_EQ (t.keyCodes[7], 'S');
}

// Without setKeyMap the tab has no controller to hook into, so a click arms nothing and the row
// keeps showing its key.
TEST_F (KeysTabTest, WithoutTheControllerAClickCapturesNothing)
{
    openPanel();
    auto& t = tab();
    clickKey (2);

    EXPECT_EQ (t.getCaptureSlot(), -1);
    EXPECT_FALSE (capturing (2));
    EXPECT_EQ (shown (2), "R");
}

TEST_F (KeysTabTest, AClashMarksBothRowsUntilItIsResolved)
{
    open();
    const auto clash = juce::Colour (KeysTab::kClashColour);
    // The plain key colour is the panel colour brightened by 0.15; it is repeated in several tests
    // below.
    const auto plain = ColorPalette::panel.brighter (0.15f);
    auto expectColours = [&] (std::initializer_list<int> clashing)
    {
        for (int slot = 0; slot < kSlotCount; ++slot)
        {
            if (slot == UIController::kUnusedSlot)
                continue;
            const bool marked = std::find (clashing.begin(), clashing.end(), slot) != clashing.end();
            EXPECT_EQ (keyColour (slot), marked ? clash : plain) << slot;
        }
    };
    // With the built-in keys no two rows share a code, so nothing is marked.
    expectColours ({});

    clickKey (14);
    controller.keyPressed (key ('x')); // View Mode onto Split View's key
    expectColours ({ 14, 16 });

    // Moving slot 16 off X leaves each code used once, and both marks clear together.
    clickKey (16);
    controller.keyPressed (key ('v'));
    expectColours ({}); // the two keys swapped
}

TEST_F (KeysTabTest, TheSlotWithoutARowNeverClashes)
{
    // The unused slot is given the same key as slot 2 (R); slot 2 must still be plain, since only
    // slots with rows are compared.
    controller.keyTable[UIController::kUnusedSlot] = 'R';
    auto& t = open();
    EXPECT_EQ (keyColour (2), ColorPalette::panel.brighter (0.15f));

    clickKey (13);
    // Code 0 is what the unused slot holds by default; storing it in slot 13 still marks nothing.
    controller.keyPressed (key (0)); // the unused slot's own code
    EXPECT_EQ (t.keyCodes[13], 0);
    EXPECT_EQ (keyColour (13), ColorPalette::panel.brighter (0.15f));
}

TEST_F (KeysTabTest, TheShortcutSwitchIsWrittenAtOnceAndKeptByCancel)
{
    auto& t = open();
    EXPECT_EQ (t.shortcutsBox.getText(), "On");

    // Id 1 is the "Off" entry; changing the switch writes keyboardShortcutsEnabled at once, before
    // any Save.
    t.shortcutsBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (velmo::test::storedBool ("keyboardShortcutsEnabled", true));

    panel->cancel();
    EXPECT_FALSE (velmo::test::storedBool ("keyboardShortcutsEnabled", true));
    EXPECT_FALSE (anyKeyCodeStored()) << "the switch writes no binding";

    velmo::test::store ("keyboardShortcutsEnabled", false);
    EXPECT_EQ (open().shortcutsBox.getText(), "Off");

    // A stored value that doesn't parse as a boolean opens the switch as "On", the same as an
    // absent key.
    velmo::test::store ("keyboardShortcutsEnabled", "garbage");
    EXPECT_EQ (open().shortcutsBox.getText(), "On") << "an unreadable value counts as the default";
}

// Slot 0 is changed before opening and slot 14 through a capture, so Save is shown to keep both
// kinds of change.
TEST_F (KeysTabTest, SaveWritesEveryBindingAndUpdatesTheLiveTable)
{
    controller.keyTable[0] = 'A';
    auto& t = open();
    clickKey (14);
    controller.keyPressed (key ('x'));

    // Save closes the panel, as closeCalls shows, and its work is checked after pumping messages.
    panel->getSaveButton().triggerClick();
    velmo::test::pumpMessages (10);

    auto expected = UIController::kBuiltInKeys;
    expected[0] = 'A';
    expected[14] = 'X';
    EXPECT_EQ (storedKeyCodes(), expected) << "all 19 keys, the unused slot's 0 included";
    EXPECT_EQ (controller.keyTable, expected);
    EXPECT_EQ (t.keyCodes, expected);
    EXPECT_EQ (closeCalls, 1);
}

// Slot 4 is Freeze with 'Z'; saving while armed ends the capture and writes 'Z' unchanged.
TEST_F (KeysTabTest, SaveDuringACaptureKeepsTheOldKey)
{
    auto& t = open();
    clickKey (4);

    panel->getSaveButton().triggerClick();
    velmo::test::pumpMessages (10);

    // Save removes the hook, so the controller handles keys itself again.
    EXPECT_FALSE ((bool) controller.keyCaptureHook);
    EXPECT_EQ (t.getCaptureSlot(), -1);
    EXPECT_EQ (shown (4), "Z");
    EXPECT_EQ (storedKeyCodes()[4], 'Z');
    EXPECT_EQ (controller.keyTable[4], 'Z');

    // The next key reaches the editor's shortcuts again.
    EXPECT_TRUE (controller.keyPressed (key ('z')));
    EXPECT_EQ (controller.keyTable, UIController::kBuiltInKeys);
}

// With no controller attached, Save still writes the built-in keys to the settings and closes the
// panel.
TEST_F (KeysTabTest, SaveWithoutTheControllerWritesTheSettingsOnly)
{
    openPanel();
    panel->getSaveButton().triggerClick();
    velmo::test::pumpMessages (10);

    EXPECT_EQ (storedKeyCodes(), UIController::kBuiltInKeys);
    EXPECT_EQ (closeCalls, 1);
}

// One key is captured into slot 1 ('m'), then slot 2 is armed; Cancel must undo both without
// writing anything.
TEST_F (KeysTabTest, CancelDropsCapturedKeysAndEndsACapture)
{
    open();
    clickKey (1);
    controller.keyPressed (key ('m'));
    clickKey (2);

    panel->cancel();

    EXPECT_FALSE ((bool) controller.keyCaptureHook);
    EXPECT_EQ (shown (2), "R");
    EXPECT_FALSE (capturing (2));
    EXPECT_EQ (controller.keyTable, UIController::kBuiltInKeys);
    EXPECT_FALSE (anyKeyCodeStored());
    EXPECT_EQ (closeCalls, 1);

    // Reopened, the panel shows the live table again.
    open();
    // The reopened tab shows the controller's table again, so slot 1 is back to its built-in "2".
    EXPECT_EQ (tab().keyCodes, UIController::kBuiltInKeys);
    EXPECT_EQ (shown (1), "2");
}

// The shortcut switch is stored as off and slots 3 and 5 share 'Q', so Reset has a clash and a
// switch to clear.
TEST_F (KeysTabTest, ResetWritesTheBuiltInKeysEverywhereAtOnce)
{
    velmo::test::store ("keyboardShortcutsEnabled", false);
    controller.keyTable[3] = 'Q';
    controller.keyTable[5] = 'Q';
    auto& t = open();
    // ASSERT rather than EXPECT: without the clash in place the later colour check proves nothing.
    ASSERT_EQ (keyColour (3), juce::Colour (KeysTab::kClashColour));

    panel->getResetButton().triggerClick();
    velmo::test::pumpMessages (10);

    EXPECT_EQ (controller.keyTable, UIController::kBuiltInKeys);
    EXPECT_EQ (storedKeyCodes(), UIController::kBuiltInKeys);
    EXPECT_EQ (t.keyCodes, UIController::kBuiltInKeys);
    EXPECT_EQ (shown (3), "G");
    EXPECT_EQ (shown (5), "H");
    EXPECT_EQ (keyColour (3), ColorPalette::panel.brighter (0.15f));
    EXPECT_TRUE (velmo::test::storedBool ("keyboardShortcutsEnabled", false));
    EXPECT_EQ (t.shortcutsBox.getText(), "On");
    // Unlike Save, Reset leaves the panel open.
    EXPECT_EQ (closeCalls, 0);

    // Cancel afterwards leaves what Reset stored.
    panel->cancel();
    EXPECT_EQ (controller.keyTable, UIController::kBuiltInKeys);
    EXPECT_EQ (storedKeyCodes(), UIController::kBuiltInKeys);
}

TEST_F (KeysTabTest, ResetLeavesARunningCaptureArmedForItsSlot)
{
    auto& t = open();
    clickKey (8);

    // Reset restores slot 8's shown key and clears its toggle but leaves the hook set, so the next
    // key still goes to slot 8.
    t.resetToDefaults();
    EXPECT_EQ (shown (8), "D");
    EXPECT_FALSE (capturing (8));
    ASSERT_TRUE ((bool) controller.keyCaptureHook);

    controller.keyPressed (key ('j'));
    EXPECT_EQ (t.keyCodes[8], 'J');
    EXPECT_EQ (shown (8), "J");
    // The captured 'J' lands only in the tab copy; the live table and the stored key keep 'D'.
    EXPECT_EQ (controller.keyTable[8], 'D') << "until Save nothing else changes";
    EXPECT_EQ (storedKeyCodes()[8], 'D');
}

TEST_F (KeysTabTest, AHookLeftBehindByAClosedPanelDoesNothing)
{
    open();
    clickKey (0);
    // Destroying the panel while armed leaves the hook on the controller; the press below must be
    // refused and change nothing.
    panel.reset();

    ASSERT_TRUE ((bool) controller.keyCaptureHook);
    EXPECT_FALSE (controller.keyPressed (key ('q')));
    EXPECT_EQ (controller.keyTable, UIController::kBuiltInKeys);
}

// Text scale 1.15 is set before opening so the caption column is sized for it from the start.
TEST_F (KeysTabTest, LaysOutTheSwitchAndAScrollingListOverTheButtonBand)
{
    Typography::textScale = 1.15f;
    auto& t = open();
    t.resized();

    ASSERT_EQ (t.cards.size(), 2u);
    EXPECT_EQ (t.cards[0], juce::Rectangle<int> (0, 0, 596, 46));
    // The second card starts 8 px below the first (46 + 8 = 54); the viewport is that card inset
    // by 8 on every side: 54 + 8 = 62, 596 - 16 = 580, 372 - 16 = 356.
    EXPECT_EQ (t.cards[1], juce::Rectangle<int> (0, 54, 596, 372));
    EXPECT_EQ (t.shortcutsBox.getBounds(), juce::Rectangle<int> (8 + 138, 8, 580 - 138, 30));
    EXPECT_EQ (t.getViewport().getBounds(), juce::Rectangle<int> (8, 62, 580, 356));
    EXPECT_EQ (t.getRowList().getBounds().getWidth(), 580);
    // 18 rows at a 34 px pitch with 30 px buttons: the last row starts at 17 × 34 = 578, so the
    // list is 578 + 30 = 608 px tall, more than the 356 px viewport.
    EXPECT_EQ (t.getRowList().getHeight(), 608);
    EXPECT_TRUE (t.getViewport().getVerticalScrollBar().isVisible());
    EXPECT_FALSE (t.getViewport().getHorizontalScrollBar().isVisible());

    // The caption column grows with the text size like the switch's; the keys end 4 px short
    // of the scroll bar.
    const int keysRight = t.getViewport().getMaximumVisibleWidth() - 4;
    ASSERT_LT (keysRight, 580);
    EXPECT_EQ (t.getCaption (0).getBounds(), juce::Rectangle<int> (0, 0, 138, 30));
    EXPECT_EQ (t.getKeyButton (0).getBounds(), juce::Rectangle<int> (138, 0, keysRight - 138, 30));
    // Slot 13 takes row index 12, because the unused slot adds no row.
    EXPECT_EQ (t.getKeyButton (13).getY(), 12 * 34) << "slot 12 leaves no gap";
    EXPECT_EQ (t.getKeyButton (18).getBounds(), juce::Rectangle<int> (138, 578, keysRight - 138, 30));

    // Tall enough for every row, the list needs no scroll bar and the keys take the full width.
    t.setSize (596, 800);
    // At 800 px tall the list fits, the bar hides, and the keys run to the list's full 580 px
    // width.
    EXPECT_FALSE (t.getViewport().getVerticalScrollBar().isVisible());
    EXPECT_EQ (t.getKeyButton (0).getBounds(), juce::Rectangle<int> (138, 0, 580 - 138, 30));
}

TEST_F (KeysTabTest, EveryCaptionFitsAtTheLargestTextSize)
{
    auto& t = open();
    Typography::textScale = 1.3f;
    // The text scale changes after the tab was built; applyTheme must resize the caption column
    // without a new layout size.
    t.applyTheme(); // as the editor does after a text-size change, at the same tab size

    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        if (slot == UIController::kUnusedSlot)
            continue;
        auto& caption = t.getCaption (slot);
        // Needed width is the caption text's measured width in its font plus the label's left and
        // right borders.
        const auto needed = caption.getFont().getStringWidthFloat (caption.getText())
                            + (float) caption.getBorderSize().getLeftAndRight();
        EXPECT_LE (needed, (float) caption.getWidth()) << caption.getText();
    }
}

// The capture as the framework routes a key: to the focused key button first, then up
// through the list, the tab and the panel to the editor's key listener.
class KeysTabKeyRoute : public KeysTabTest
{
protected:
    // Stands in for the editor: a component whose key listener hands every key to the controller,
    // the last stop on the framework's route.
    struct Editor : juce::Component, juce::KeyListener
    {
        explicit Editor (UIController& c) : controller (c) { addKeyListener (this); }
        ~Editor() override { removeKeyListener (this); }
        bool keyPressed (const juce::KeyPress& k, juce::Component*) override { return controller.keyPressed (k); }
        UIController& controller;
    };

    bool putOnScreen()
    {
        open();
        editor.setSize (620, 550);
        editor.addAndMakeVisible (*panel);
        editor.addToDesktop (0);
        editor.setVisible (true);
        // A headless run gives no native peer or window handle; the caller skips the test then.
        return editor.getPeer() != nullptr && editor.getWindowHandle() != nullptr;
    }

    // Keys go in through the peer, so they follow focus like real presses instead of calling the
    // controller directly.
    bool press (const juce::KeyPress& k) { return editor.getPeer()->handleKeyPress (k); }

    Editor editor { controller };
};

TEST_F (KeysTabKeyRoute, KeysTheListWouldUseReachTheCapture)
{
    if (! putOnScreen())
        GTEST_SKIP() << "no display";
    // Tab button 6 selects the Keys tab, so the list is laid out and its scroll bar can show.
    panel->getTabButton (6).triggerClick();
    velmo::test::pumpMessages (10);
    ASSERT_TRUE (tab().getViewport().getVerticalScrollBar().isVisible());

    // Down, Return and Page Down are keys a focused button or the viewport could act on; each must
    // be captured instead of scrolling or clicking.
    for (int code : { juce::KeyPress::downKey, juce::KeyPress::returnKey, juce::KeyPress::pageDownKey })
    {
        auto& button = tab().getKeyButton (17);
        // Focus is given first so the press starts at the button, as after a real mouse click on
        // it.
        button.grabKeyboardFocus(); // as the click on it does
        clickKey (17);
        ASSERT_TRUE (button.hasKeyboardFocus (false));

        EXPECT_TRUE (press (key (code)));
        EXPECT_EQ (tab().keyCodes[17], code);
        EXPECT_EQ (tab().getCaptureSlot(), -1) << "captured, not a new capture";
        EXPECT_EQ (tab().getViewport().getViewPositionY(), 0) << "the list did not scroll";
    }

    // Without a capture the keys go their usual ways.
    EXPECT_TRUE (press (key ('g')));
    // With no capture armed, 'g' goes to the editor and slot 3 keeps its 'G'.
    EXPECT_EQ (tab().keyCodes[3], 'G');
}
}

// The Keys tab in each theme at scales 1 and 2, with a clash and a capture showing.
namespace
{
// The fakes and the controller are fixture members, so they outlive the panel each test builds on
// its own.
class KeysTabLook : public velmo::test::ThemedWidgetTest
{
protected:
    velmo::test::TemporaryHome home;
    velmo::test::FakeSpectrumSettings spectrum;
    velmo::test::FakeOscilloscope scope;
    velmo::test::ParameterTestProcessor processor;
    UIController controller;
};

TEST_P (KeysTabLook, ClashAndCaptureColoursShow)
{
    // Ghost and Freeze then share 'Z', giving a clash to see in the render.
    controller.keyTable[3] = 'Z'; // Ghost onto Freeze's key
    CurveDrawOrder order { 1, 2, 0, 3, 4 };
    CurveOrderViews views;
    views.spectrumOrder = &order;
    PreferencePanel panel (spectrum, processor.tree, views, &scope, nullptr);
    panel.setSize (620, 550);
    auto& keys = panel.getKeysTab();
    keys.setKeyMap (&controller);
    panel.getTabButton (6).triggerClick();
    velmo::test::pumpMessages (10);
    // Slot 1 is armed straight on the tab, no click needed, so its button takes the capture
    // colour.
    keys.startCapture (1);

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = velmo::test::renderComponent (panel, 620, 550, scale);
        velmo::test::savePng (image, "keys-x" + juce::String ((int) scale));

        // A pixel just inside the left end of a key button, below its rounded corner.
        auto probe = [&] (int slot)
        {
            // Point (6, 15) in the button's own space is mapped to the panel, then multiplied by
            // the render scale to index the image's pixels.
            const auto at = panel.getLocalPoint (&keys.getKeyButton (slot), juce::Point<int> (6, 15));
            return juce::Point<int> (juce::roundToInt ((float) at.x * scale), juce::roundToInt ((float) at.y * scale));
        };
        const auto ghost = probe (3), freeze = probe (4), capture = probe (1), plain = probe (0);
        EXPECT_TRUE (velmo::test::pixelIs (image, ghost.x, ghost.y, juce::Colour (KeysTab::kClashColour)));
        EXPECT_TRUE (velmo::test::pixelIs (image, freeze.x, freeze.y, juce::Colour (KeysTab::kClashColour)));
        EXPECT_TRUE (velmo::test::pixelIs (image, capture.x, capture.y, juce::Colour (KeysTab::kCaptureColour)));
        EXPECT_TRUE (velmo::test::pixelIs (image, plain.x, plain.y, ColorPalette::panel.brighter (0.15f)));
    }
    // Disarming before the next renders keeps the capture colour out of the scrolled images.
    keys.cancelCapture();

    // The largest text size, scrolled to the last rows.
    Typography::textScale = 1.3f;
    panel.getKeysTab().applyTheme();
    // The row list is far shorter than 1000 px beyond its start, so this scroll is meant to show
    // its bottom rows.
    keys.getViewport().setViewPosition (0, 1000);
    for (float scale : { 1.0f, 2.0f })
        velmo::test::savePng (velmo::test::renderComponent (panel, 620, 550, scale),
                              "keys-text1.3-bottom-x" + juce::String ((int) scale));
}

// One instance per theme, named by the theme.
INSTANTIATE_TEST_SUITE_P (Themes, KeysTabLook, velmo::test::allThemes, velmo::test::themeName);
}
