/*
 * Checks how UIController turns key presses, Ctrl transitions and reference polls into calls on
 * its Actions table, and how KeyboardEngagement decides when the editor may take keys. ActionLog
 * fills every Actions slot with a lambda that either counts calls by name or records the boolean
 * it was asked for. FakeSpectrum keeps only a frozen flag, so the freeze key has a state to read.
 * Each fixture test sets spectrumControls and calls configure before pressing keys. The
 * parameterised suite presses each built-in key once and expects the key taken and exactly one
 * logged action run.
 */
#include "ui/editor/KeyboardEngagement.h"
#include "ui/editor/UIController.h"

#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Records which action ran, by name.
struct ActionLog
{
    // Keyed by action name. An entry appears only when that action runs, so an empty map means no
    // counted action ran.
    std::map<std::string, int> calls;
    // Each value passed to setReferenceMonitoring, in call order.
    std::vector<bool> monitoringRequests;
    // Each value passed to setFrozen, in call order.
    std::vector<bool> frozenRequests;
    std::vector<bool> availabilityReports;
    // Follows the last monitoring request and is reported back through getPillState. After one
    // reference key turns listening on, the next press therefore sees it on and asks for off.
    bool monitoring = false;
    // What isReferenceAvailable answers. Tests flip it between polls and Ctrl presses.
    bool referenceAvailable = false;

    UIController::Actions makeActions()
    {
        UIController::Actions a;
        // count builds a fresh lambda for each name. It captures the pointer to a string literal,
        // which lives for the whole program, and operator[] inserts 0 before the increment.
        auto count = [this] (const char* name) { return [this, name] { ++calls[name]; }; };
        a.isReferenceAvailable = [this] { return referenceAvailable; };
        a.onReferenceAvailabilityChanged = [this] (bool available) { availabilityReports.push_back (available); };
        a.getPillState = [this] { UIController::PillState s; s.monitoringReference = monitoring; return s; };
        a.setFrozen = [this] (bool frozen) { frozenRequests.push_back (frozen); };
        a.togglePrimary = count ("togglePrimary");
        a.toggleSecondary = count ("toggleSecondary");
        a.togglePrimaryOutput = count ("togglePrimaryOutput");
        a.toggleSecondaryOutput = count ("toggleSecondaryOutput");
        a.setReferenceMonitoring = [this] (bool on) { monitoringRequests.push_back (on); monitoring = on; };
        a.toggleGhost = count ("toggleGhost");
        a.toggleHold = count ("toggleHold");
        a.toggleFullscreen = count ("toggleFullscreen");
        a.cycleChannelMode = count ("cycleChannelMode");
        a.cycleSlope = count ("cycleSlope");
        a.cycleDecay = count ("cycleDecay");
        a.cycleOverlap = count ("cycleOverlap");
        a.cycleFftOrder = count ("cycleFftOrder");
        a.cycleViewMode = count ("cycleViewMode");
        a.toggleSpectralColoring = count ("toggleSpectralColoring");
        a.toggleSplitView = count ("toggleSplitView");
        a.exportSnapshot = count ("exportSnapshot");
        a.toggleReferencePanel = count ("toggleReferencePanel");
        return a;
    }

    // The one action that ran, or "" when none or several did.
    std::string onlyCall() const
    {
        std::string name;
        int total = 0;
        // total sums every count and name keeps the last name with a non-zero count. For example,
        // {togglePrimary: 1} gives "togglePrimary", while {cycleSlope: 1, cycleDecay: 1} gives
        // total 2 and so "".
        for (const auto& [n, c] : calls) { total += c; if (c > 0) name = n; }
        return total == 1 ? name : std::string();
    }
};

// Keeps only the frozen flag, so isFrozen returns what the test last set. Every other setter is
// ignored.
struct FakeSpectrum : ISpectrumControls
{
    bool frozen = false;
    void setPrimaryVisible (bool) override {}
    void setSecondaryVisible (bool) override {}
    void setGhostVisible (bool) override {}
    void setFrozen (bool f) override { frozen = f; }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int) override {}
    void setSidechainAvailable (bool) override {}
    void setInfinitePeak (bool) override {}
    bool isInfinitePeakEnabled() const override { return false; }
    void setBandFilter (bool, float, float, bool) override {}
};

// mods are raw ModifierKeys flags and the text character is 0, so the controller can match only on
// code and modifiers.
juce::KeyPress key (int code, int mods = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
}

class UIControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before configure. Tests may swap it later, as the freeze test does with nullptr.
        controller.spectrumControls = &spectrum;
        controller.configure (log.makeActions());
    }

    ActionLog log;
    FakeSpectrum spectrum;
    UIController controller;
};

struct SlotCase
{
    const char* name;
    int keyCode;
    int modifiers;
    const char* action;
};

// Combines the configured fixture with a SlotCase parameter.
class UIControllerSlotTest : public UIControllerTest, public testing::WithParamInterface<SlotCase> {};

TEST_P (UIControllerSlotTest, BuiltInKeyRunsItsSlotsAction)
{
    const auto& c = GetParam();
    // A key that is taken but runs no action, or runs more than one, makes onlyCall return "".
    // That never equals a case's action name.
    EXPECT_TRUE (controller.keyPressed (key (c.keyCode, c.modifiers)));
    EXPECT_EQ (log.onlyCall(), c.action);
}

constexpr int shift = juce::ModifierKeys::shiftModifier;

// The last lambda turns each case's name into the test name. The cases cover shifted characters
// such as '!' and '@' reaching the digit slots' output actions, lower and upper case letters, and
// Tab with or without Shift.
INSTANTIATE_TEST_SUITE_P (
    Keys, UIControllerSlotTest,
    testing::Values (
        SlotCase { "One", '1', 0, "togglePrimary" },
        SlotCase { "ShiftOne", '1', shift, "togglePrimaryOutput" },
        SlotCase { "ShiftOneAsExclamation", '!', shift, "togglePrimaryOutput" },
        SlotCase { "Two", '2', 0, "toggleSecondary" },
        SlotCase { "ShiftTwoAsAt", '@', shift, "toggleSecondaryOutput" },
        SlotCase { "G", 'G', 0, "toggleGhost" },
        SlotCase { "LowerG", 'g', 0, "toggleGhost" },
        SlotCase { "H", 'H', 0, "toggleHold" },
        SlotCase { "Tab", juce::KeyPress::tabKey, 0, "cycleChannelMode" },
        SlotCase { "ShiftTab", juce::KeyPress::tabKey, shift, "cycleChannelMode" },
        SlotCase { "LowerS", 's', 0, "cycleSlope" },
        SlotCase { "D", 'D', 0, "cycleDecay" },
        SlotCase { "O", 'O', 0, "cycleOverlap" },
        SlotCase { "F", 'F', 0, "cycleFftOrder" },
        SlotCase { "W", 'W', 0, "toggleFullscreen" },
        SlotCase { "V", 'v', 0, "cycleViewMode" },
        SlotCase { "C", 'C', 0, "toggleSpectralColoring" },
        SlotCase { "X", 'x', 0, "toggleSplitView" },
        SlotCase { "E", 'E', 0, "exportSnapshot" },
        SlotCase { "ShiftB", 'B', shift, "toggleReferencePanel" }),
    [] (const testing::TestParamInfo<SlotCase>& info) { return std::string (info.param.name); });

// 'r' then Shift+'R': the first press asks for true. The fake then reports listening on, so the
// second press asks for false.
TEST_F (UIControllerTest, ReferenceKeyFlipsListeningInBothLetterForms)
{
    EXPECT_TRUE (controller.keyPressed (key ('r')));
    EXPECT_TRUE (controller.keyPressed (key ('R', shift)));
    EXPECT_EQ (log.monitoringRequests, (std::vector<bool> { true, false }));
}

// With frozen false the key asks for true, and with frozen true it asks for false. Without
// spectrum controls the key is still taken, but no request is added.
TEST_F (UIControllerTest, FreezeKeyAsksForTheOppositeOfTheSpectrumsState)
{
    controller.keyPressed (key ('z'));
    spectrum.frozen = true;
    controller.keyPressed (key ('Z'));
    EXPECT_EQ (log.frozenRequests, (std::vector<bool> { true, false }));

    controller.spectrumControls = nullptr;
    EXPECT_TRUE (controller.keyPressed (key ('Z'))) << "taken even without the controls";
    EXPECT_EQ (log.frozenRequests.size(), 2u);
}

// Ctrl, Alt and Ctrl+Shift each make the controller decline both a slot key and the reference key,
// and nothing runs.
TEST_F (UIControllerTest, CtrlOrAltKeysAreNotTaken)
{
    for (auto mods : { (int) juce::ModifierKeys::ctrlModifier, (int) juce::ModifierKeys::altModifier,
                       juce::ModifierKeys::ctrlModifier | shift })
    {
        EXPECT_FALSE (controller.keyPressed (key ('1', mods)));
        EXPECT_FALSE (controller.keyPressed (key ('r', mods)));
    }
    EXPECT_TRUE (log.calls.empty());
    EXPECT_TRUE (log.monitoringRequests.empty());
}

// 'P' is taken without running any logged action. 'Q' and code 0 match no slot.
TEST_F (UIControllerTest, PerformanceKeyIsTakenAndUnknownKeysAreNot)
{
    EXPECT_TRUE (controller.keyPressed (key ('P')));
    EXPECT_FALSE (controller.keyPressed (key ('Q')));
    EXPECT_FALSE (controller.keyPressed (key (0))) << "code 0 never matches the unused slot";
    EXPECT_TRUE (log.calls.empty());
}

TEST_F (UIControllerTest, ReboundKeysAndClashes)
{
    // x as the view key: X now cycles the view (slot 14 comes first), split view has no key.
    controller.keyTable[14] = UIController::normaliseKeyCode ('x');
    EXPECT_TRUE (controller.keyPressed (key ('x')));
    EXPECT_EQ (log.onlyCall(), "cycleViewMode");
    log.calls.clear();
    // After the rebinding, 'V' matches no slot and is declined.
    EXPECT_FALSE (controller.keyPressed (key ('V')));

    // A slot set to 0 has no key: 'B' is then declined and nothing runs.
    controller.keyTable[18] = 0;
    EXPECT_FALSE (controller.keyPressed (key ('B')));
    EXPECT_TRUE (log.calls.empty());
}

TEST_F (UIControllerTest, EmptyActionsStillTakeTheKey)
{
    // Never configured and with no spectrum controls, the controller still takes these keys and
    // its empty actions do not stop it.
    UIController bare;
    EXPECT_TRUE (bare.keyPressed (key ('1')));
    EXPECT_TRUE (bare.keyPressed (key ('R')));
    EXPECT_TRUE (bare.keyPressed (key ('Z')));
}

TEST_F (UIControllerTest, CaptureHookGetsOneKeyBeforeAnythingElse)
{
    std::vector<juce::KeyPress> captured;
    // The controller clears the hook before calling it, so it sees one key only. That key is taken
    // even with Ctrl held, because the hook runs before the Ctrl and Alt check.
    controller.keyCaptureHook = [&] (const juce::KeyPress& k)
    {
        EXPECT_FALSE (controller.keyCaptureHook) << "the hook is empty while it runs";
        captured.push_back (k);
        return true;
    };

    EXPECT_TRUE (controller.keyPressed (key ('1', juce::ModifierKeys::ctrlModifier)));
    // The hook was used up on the first press, so this one goes through the key table.
    EXPECT_TRUE (controller.keyPressed (key ('1')));
    ASSERT_EQ (captured.size(), 1u);
    EXPECT_EQ (captured[0].getKeyCode(), '1');
    EXPECT_EQ (log.onlyCall(), "togglePrimary") << "the second press reaches its slot";

    // Assigning a hook again arms it for one more key.
    controller.keyCaptureHook = [] (const juce::KeyPress&) { return false; };
    EXPECT_FALSE (controller.keyPressed (key ('1'))) << "the hook's answer is the result";
}

TEST (UIControllerKeyCodes, LinuxCharacterFormsMapToTheKeysOwnCode)
{
    // Shifted characters map back to their key's own code ('!' to '1', ')' to '0', '?' to '/') and
    // letters to upper case. Tab, F1 and 0 pass through unchanged.
    struct { int in, out; } cases[] = {
        { 'r', 'R' }, { 'a', 'A' }, { 'z', 'Z' }, { 'R', 'R' }, { '!', '1' }, { '@', '2' },
        { ')', '0' }, { '?', '/' }, { '1', '1' }, { juce::KeyPress::tabKey, juce::KeyPress::tabKey },
        { juce::KeyPress::F1Key, juce::KeyPress::F1Key }, { 0, 0 }
    };
    for (const auto& c : cases)
        EXPECT_EQ (UIController::normaliseKeyCode (c.in), c.out) << c.in;
}

// Polls see false, false, true, true, false. The first answer is always reported and then only
// changes, which gives false, true, false.
TEST_F (UIControllerTest, ReferencePollReportsTheFirstAnswerAndEachChange)
{
    controller.pollReferenceAvailability();
    controller.pollReferenceAvailability();
    log.referenceAvailable = true;
    controller.pollReferenceAvailability();
    controller.pollReferenceAvailability();
    log.referenceAvailable = false;
    controller.pollReferenceAvailability();
    EXPECT_EQ (log.availabilityReports, (std::vector<bool> { false, true, false }));
}

// A Ctrl press is ignored while no reference is available. With one available, only a press after
// a release flips listening: true, then a repeated true is ignored, then false, then true gives
// requests true and false.
TEST_F (UIControllerTest, CtrlFlipsListeningOncePerPressWhileAReferenceIsAvailable)
{
    controller.handleCtrlState (true); // no reference
    controller.handleCtrlState (false);
    EXPECT_TRUE (log.monitoringRequests.empty());

    log.referenceAvailable = true;
    controller.handleCtrlState (true);
    controller.handleCtrlState (true); // a second key with Ctrl still held
    controller.handleCtrlState (false);
    controller.handleCtrlState (true);
    EXPECT_EQ (log.monitoringRequests, (std::vector<bool> { true, false }));
}

// Built with true, the engagement blocks keys until a mouse-down on a component inside the editor.
// Focus moving to the editor's child keeps it engaged. Focus on an unrelated component, or on
// nothing, releases it. Built with false, it never blocks.
TEST (KeyboardEngagementTest, ClickEngagesAndFocusElsewhereReleases)
{
    juce::Component editor, child, elsewhere;
    editor.addAndMakeVisible (child);
    KeyboardEngagement engagement (editor, true);
    EXPECT_TRUE (engagement.blocksKeys());

    engagement.mouseDown (velmo::test::mouseEventAt (child, {}));
    EXPECT_FALSE (engagement.blocksKeys());

    engagement.globalFocusChanged (&child);
    EXPECT_TRUE (engagement.engaged) << "focus inside the editor keeps the keys";
    engagement.globalFocusChanged (&elsewhere);
    EXPECT_FALSE (engagement.engaged);

    engagement.engaged = true;
    engagement.globalFocusChanged (nullptr);
    EXPECT_FALSE (engagement.engaged);

    KeyboardEngagement notRequired (editor, false);
    EXPECT_FALSE (notRequired.blocksKeys());
}

// Focus in a temporary desktop window, such as a popup, keeps the keys, while an ordinary desktop
// window releases them. The test is skipped when no window can be created.
TEST (KeyboardEngagementTest, FocusInATemporaryWindowKeepsTheKeys)
{
    juce::Component editor, popup;
    popup.setSize (20, 20);
    popup.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    if (popup.getWindowHandle() == nullptr)
        GTEST_SKIP() << "no display";

    KeyboardEngagement engagement (editor, true);
    engagement.engaged = true;
    engagement.globalFocusChanged (&popup);
    EXPECT_TRUE (engagement.engaged);

    juce::Component window;
    window.setSize (20, 20);
    window.addToDesktop (0);
    engagement.globalFocusChanged (&window);
    EXPECT_FALSE (engagement.engaged);
}
}
