/*
 * Tests the editor's keyboard shortcuts: which keys it takes, what each does to the footer, the
 * views, the processor's parameters and the stored settings, and when it takes none. A fixture
 * marks the editor engaged, as a click would, and sends presses straight to keyPressed, engaging
 * it again before every press. Ctrl is simulated by setting the global modifier state before the
 * key-state callback. Further cases cover keys rebound through stored settings, the Ctrl gesture
 * that flips reference listening, the gates that stop keys, and the route through a real window
 * peer.
 */
#include "tests/ui/editor/EditorTestSupport.h"

#include "ui/look/CaptionTables.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::EditorFixture;
using velmo::test::pumpMessages;
using velmo::test::storeSetting;
using velmo::test::storedSetting;

// Modifier flags as plain ints, so they can be combined with | and passed to juce::ModifierKeys.
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// An editor the user has clicked into, so its keys are live.
class EditorKeys : public testing::Test
{
protected:
    void SetUp() override
    {
        editor = &f.openEditor();
        // Engagement is set directly instead of clicking into the window.
        editor->getKeyboardEngagement().engaged = true;
    }

    // currentModifiers is global, so clearing it stops a held Ctrl from leaking into the next
    // case.
    void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }

    // Messages pumped meanwhile may have told the engagement that no component has the focus.
    bool press (int keyCode, int modifiers = 0)
    {
        editor->getKeyboardEngagement().engaged = true;
        // Returns whether the editor took the key; the press carries the code and modifiers but no
        // text character.
        return editor->keyPressed (juce::KeyPress (keyCode, juce::ModifierKeys (modifiers), 0), nullptr);
    }

    // Ctrl as the window reports it: the modifier state first, then a key-state change.
    void holdCtrl (bool down)
    {
        juce::ModifierKeys::currentModifiers = down ? juce::ModifierKeys (ctrl) : juce::ModifierKeys();
        // The key-state callback must never claim the event, whatever it does about Ctrl.
        EXPECT_FALSE (editor->keyStateChanged (down, nullptr));
    }

    float parameter (const char* id) { return f.processor.getParameters().getParameter (id)->getValue(); }
    // Listening is the processor's referenceMonitoring flag.
    bool listening() { return f.processor.referenceMonitoring.load(); }

    FooterBar& footer() { return editor->getFooterBar(); }

    EditorFixture f;
    VelmoAudioProcessorEditor* editor = nullptr;
};

//==============================================================================
struct ChannelKeyCase
{
    const char* name;
    int key;
    int shiftedCharacter; // what Linux reports for Shift and the key
    // Id of the output parameter that Shift with the key switches between 1 and 0.
    const char* outputParameter;
    // True picks the primary toggle and visibility, false the secondary ones.
    bool primary;
};

class EditorChannelKeys : public EditorKeys, public testing::WithParamInterface<ChannelKeyCase>
{
};

TEST_P (EditorChannelKeys, KeyShowsOrHidesTheTraceAndShiftMutesTheOutput)
{
    const auto& c = GetParam();
    auto& toggle = c.primary ? footer().primaryToggle : footer().secondaryToggle;
    auto traceShown = [&] { return c.primary ? f.processor.getPrimaryChannelVisible() : f.processor.getSecondaryChannelVisible(); };
    // Both the trace and the output start switched on.
    ASSERT_TRUE (toggle.getToggleState());
    ASSERT_EQ (parameter (c.outputParameter), 1.0f);

    // A plain press only hides or shows the trace; the output parameter stays at 1.
    EXPECT_TRUE (press (c.key));
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_FALSE (traceShown());
    EXPECT_EQ (parameter (c.outputParameter), 1.0f);

    EXPECT_TRUE (press (c.key));
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (traceShown());

    // Shift with the digit, as some systems report it, and with its shifted character, as Linux does.
    EXPECT_TRUE (press (c.key, shift));
    EXPECT_EQ (parameter (c.outputParameter), 0.0f);
    EXPECT_TRUE (toggle.getToggleState()) << "the trace stays as it was";
    // The footer learns of the parameter change only through messages, so its zone is checked
    // after pumping.
    pumpMessages (60);
    EXPECT_FALSE (toggle.isLeftZoneActive()) << "the footer shows the output muted";

    // The shifted character with Shift is the same gesture, so this second one unmutes the output.
    EXPECT_TRUE (press (c.shiftedCharacter, shift));
    EXPECT_EQ (parameter (c.outputParameter), 1.0f);
    pumpMessages (60);
    EXPECT_TRUE (toggle.isLeftZoneActive());

    // With Ctrl or Alt the key is not the editor's.
    for (const int mods : { ctrl, alt, ctrl | shift })
    {
        EXPECT_FALSE (press (c.key, mods)) << mods;
        EXPECT_TRUE (toggle.getToggleState());
        EXPECT_EQ (parameter (c.outputParameter), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Slots, EditorChannelKeys,
                          testing::Values (ChannelKeyCase { "Primary", '1', '!', "outputPrimaryEnable", true },
                                           ChannelKeyCase { "Secondary", '2', '@', "outputSecondaryEnable", false }),
                          [] (const testing::TestParamInfo<ChannelKeyCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (EditorKeys, ReferenceKeyFlipsListeningUntilTheReferenceSituationChanges)
{
    auto& ghost = footer().ghostToggle;
    editor->timerCallback(); // first poll: no reference

    // Without any reference listening still switches on.
    EXPECT_TRUE (press ('R'));
    EXPECT_TRUE (listening());
    EXPECT_TRUE (ghost.isLeftZoneActive());
    EXPECT_TRUE (editor->getSpectrumAnalyzer().isReferenceMonitoring());

    EXPECT_TRUE (press ('R', shift)) << "Shift makes no difference";
    EXPECT_FALSE (listening());
    EXPECT_FALSE (ghost.isLeftZoneActive());

    EXPECT_TRUE (press ('r')) << "the lower-case letter Linux reports";
    EXPECT_TRUE (listening());

    // With Ctrl the key is not the editor's, and listening stays on.
    EXPECT_FALSE (press ('R', ctrl));
    EXPECT_TRUE (listening());

    // A reference arriving ends listening.
    f.processor.referenceActive = true;
    editor->timerCallback();
    EXPECT_FALSE (listening());
    EXPECT_FALSE (ghost.isLeftZoneActive());
    EXPECT_FALSE (editor->getSpectrumAnalyzer().isReferenceMonitoring());

    EXPECT_TRUE (press ('R'));
    EXPECT_TRUE (listening());
    editor->timerCallback();
    EXPECT_TRUE (listening()) << "no change, no reaction";

    f.processor.referenceActive = false;
    editor->timerCallback();
    EXPECT_FALSE (listening()) << "and one leaving ends it too";
}

TEST_F (EditorKeys, ReferencePollMarksTheFooterOnTheFirstTickAndAtEachChange)
{
    auto& ghost = footer().ghostToggle;
    auto& lane = editor->getWaterfall();

    // On the first tick without a reference, the footer's reference zone is off, the ghost toggle
    // is disabled, and the waterfall draws no ghost lane.
    editor->timerCallback();
    EXPECT_FALSE (footer().referenceAvailable);
    EXPECT_FALSE (footer().referenceToggle.isLeftZoneActive());
    EXPECT_FALSE (ghost.isEnabled());
    EXPECT_FALSE (lane.isGhostLaneVisible());
    EXPECT_TRUE (ghost.getToggleState()) << "the choice is kept for later";

    // Once a reference is there, the next tick turns on or enables all of them.
    f.processor.referenceActive = true;
    editor->timerCallback();
    EXPECT_TRUE (footer().referenceAvailable);
    EXPECT_TRUE (footer().referenceToggle.isLeftZoneActive());
    EXPECT_TRUE (ghost.isEnabled());
    EXPECT_TRUE (lane.isGhostLaneVisible());
}

TEST_F (EditorKeys, GhostKeyKeepsItsChoiceUntilAReferenceArrives)
{
    auto& ghost = footer().ghostToggle;
    auto& lane = editor->getWaterfall();
    editor->timerCallback();

    // The letter is matched in either case, so G and g each flip the ghost choice.
    EXPECT_TRUE (press ('G'));
    EXPECT_FALSE (ghost.getToggleState());
    EXPECT_TRUE (press ('g'));
    EXPECT_TRUE (ghost.getToggleState());
    EXPECT_FALSE (lane.isGhostLaneVisible()) << "nothing to draw without a reference";

    f.processor.referenceActive = true;
    editor->timerCallback();
    EXPECT_TRUE (lane.isGhostLaneVisible());

    // With a reference present, the choice takes effect at once: switching it off hides the lane.
    EXPECT_TRUE (press ('G'));
    EXPECT_FALSE (ghost.getToggleState());
    EXPECT_FALSE (lane.isGhostLaneVisible());
}

TEST_F (EditorKeys, FreezeKeyFreezesAllThreeViews)
{
    auto& spectrum = editor->getSpectrumAnalyzer();
    auto& scope = editor->getOscilloscope();
    auto& waterfall = editor->getWaterfall();

    // One key freezes the spectrum, the oscilloscope and the waterfall together and sets the
    // footer toggle.
    EXPECT_TRUE (press ('Z'));
    EXPECT_TRUE (spectrum.isFrozen());
    EXPECT_TRUE (scope.isFrozen());
    EXPECT_TRUE (waterfall.isFrozen());
    EXPECT_TRUE (footer().freezeToggle.getToggleState());

    EXPECT_TRUE (press ('z'));
    EXPECT_FALSE (spectrum.isFrozen());
    EXPECT_FALSE (scope.isFrozen());
    EXPECT_FALSE (waterfall.isFrozen());
    EXPECT_FALSE (footer().freezeToggle.getToggleState());

    // The key looks at the spectrum: a spectrum frozen alone is thawed with the rest.
    spectrum.setFrozen (true);
    EXPECT_TRUE (press ('Z'));
    EXPECT_FALSE (spectrum.isFrozen());
    EXPECT_FALSE (waterfall.isFrozen());
}

TEST_F (EditorKeys, HoldKeySwitchesInfinitePeakHold)
{
    // H switches hold on, and Shift with h does not change which action the letter reaches.
    EXPECT_TRUE (press ('H'));
    EXPECT_TRUE (footer().holdToggle.getToggleState());
    EXPECT_TRUE (editor->getSpectrumAnalyzer().isInfinitePeakEnabled());
    EXPECT_TRUE (press ('h', shift));
    EXPECT_FALSE (footer().holdToggle.getToggleState());
    EXPECT_FALSE (editor->getSpectrumAnalyzer().isInfinitePeakEnabled());
}

TEST_F (EditorKeys, TabCyclesThreeChannelModesAndLeavesMonoSum)
{
    auto& pill = footer().channelModePill;
    auto& waterfall = editor->getWaterfall();
    // Each press steps the mode 0, 1, 2 and back to 0. The pill, the waterfall and the processor's
    // display state must all agree after every press; the display state reads -1 if its key is
    // missing.
    for (const int expected : { 1, 2, 0, 1 })
    {
        EXPECT_TRUE (press (juce::KeyPress::tabKey));
        EXPECT_EQ (pill.getSelectedIndex(), expected);
        EXPECT_EQ (waterfall.getChannelMode(), expected);
        EXPECT_EQ ((int) f.processor.getDisplayState().getProperty ("channelMode", -1), expected);
    }

    // Index 3 is set through the pill as a user's pick would set it, and is outside the cycle; the
    // next Tab lands on 1 rather than staying there.
    pill.setSelectedIndex (3);
    pill.onSelect (3);
    EXPECT_TRUE (press (juce::KeyPress::tabKey));
    EXPECT_EQ (pill.getSelectedIndex(), 1);
    EXPECT_EQ (waterfall.getChannelMode(), 1);
}

//==============================================================================
// The analyser's values after each press, as the pill's table lists them.
struct CycleCase
{
    const char* name;
    int key;
    // Settings key under which the chosen value is stored.
    const char* settingsKey;
    // Picks this setting's pill out of the hint bar.
    std::function<DropdownPill&(HintBar&)> pill;
    // Reads the current value back from the analyser.
    std::function<double (SpectrumAnalyzer&)> value;
    // The value that the pill's table holds at an index.
    std::function<double (int index)> tableValue;
    // Number of options, used to wrap the expected index.
    int numOptions;
};

class EditorCycleKeys : public EditorKeys, public testing::WithParamInterface<CycleCase>
{
};

TEST_P (EditorCycleKeys, StepsThroughThePillsOptionsInEveryView)
{
    const auto& c = GetParam();
    auto& pill = c.pill (editor->getHintBar());
    auto& spectrum = editor->getSpectrumAnalyzer();
    int index = pill.getSelectedIndex();
    // A negative index would mean the pill shows no option from its table.
    ASSERT_GE (index, 0);
    EXPECT_DOUBLE_EQ (c.value (spectrum), c.tableValue (index)) << "the pill shows the analyser's value";

    // There are numOptions + 1 presses, so the cycle wraps at least once; the 5 slope values, for
    // example, take 6 presses and end one step past the start.
    for (int step = 0; step <= c.numOptions; ++step)
    {
        // Half of the presses in the oscilloscope view, where the pills are hidden.
        const auto view = step % 2 == 0 ? ViewMode::Spectrum : ViewMode::Oscilloscope;
        editor->setViewMode (view);

        EXPECT_TRUE (press (c.key));
        index = (index + 1) % c.numOptions;
        EXPECT_EQ (pill.getSelectedIndex(), index) << step;
        EXPECT_DOUBLE_EQ (c.value (spectrum), c.tableValue (index)) << step;
        // The stored setting is read back as a number and must equal the value from the table.
        EXPECT_DOUBLE_EQ (storedSetting (c.settingsKey).getDoubleValue(), c.tableValue (index)) << step;
    }
}

// The case letters mix upper and lower case, so the cycle keys are also checked in both cases.
INSTANTIATE_TEST_SUITE_P (
    Pills, EditorCycleKeys,
    testing::Values (
        CycleCase { "Slope", 'S', "slopeDb", [] (HintBar& b) -> DropdownPill& { return b.slopePill; },
                    [] (SpectrumAnalyzer& s) { return (double) s.getSlope(); },
                    [] (int i) { return (double) PillValues::kSlopeValues[(size_t) i]; }, 5 },
        CycleCase { "Decay", 'd', "curveDecay", [] (HintBar& b) -> DropdownPill& { return b.decayPill; },
                    [] (SpectrumAnalyzer& s) { return (double) s.getCurveDecay(); },
                    [] (int i) { return (double) PillValues::kDecayValues[(size_t) i]; }, 4 },
        CycleCase { "Overlap", 'O', "overlapFactor", [] (HintBar& b) -> DropdownPill& { return b.overlapPill; },
                    [] (SpectrumAnalyzer& s) { return (double) s.getOverlapFactor(); },
                    [] (int i) { return (double) PillValues::kOverlapFactors[(size_t) i]; }, 6 },
        CycleCase { "FftSize", 'f', "fftOrder", [] (HintBar& b) -> DropdownPill& { return b.fftPill; },
                    [] (SpectrumAnalyzer& s) { return (double) s.getFftOrder(); },
                    [] (int i) { return (double) PillValues::kFftOrders[(size_t) i]; }, 9 }),
    [] (const testing::TestParamInfo<CycleCase>& info) { return std::string (info.param.name); });

TEST_F (EditorKeys, SlopeKeyFromTheBuiltInSlope)
{
    auto& spectrum = editor->getSpectrumAnalyzer();
    ASSERT_EQ (spectrum.getSlope(), 0.0f);
    // The built-in slope is 0, so five presses walk the slope table in steps of 1.5 and end where
    // they began.
    for (const float expected : { 1.5f, 3.0f, 4.5f, 6.0f, 0.0f })
    {
        EXPECT_TRUE (press ('S'));
        EXPECT_EQ (spectrum.getSlope(), expected);
    }
}

//==============================================================================
TEST_F (EditorKeys, FullscreenKeyAgreesWithTheCornerButton)
{
    auto& spectrum = editor->getSpectrumAnalyzer();
    EXPECT_TRUE (press ('W'));
    EXPECT_TRUE (editor->isFullscreen());
    EXPECT_TRUE (spectrum.getFullscreenButtonState());
    EXPECT_FALSE (footer().isVisible());
    // In fullscreen the view starts at the window's top-left corner with the full width, and the
    // footer is hidden.
    EXPECT_EQ (spectrum.getBounds(), juce::Rectangle<int> (0, 0, 1100, 600 - 24));

    EXPECT_TRUE (press ('w'));
    EXPECT_FALSE (editor->isFullscreen());
    EXPECT_FALSE (spectrum.getFullscreenButtonState());
    EXPECT_TRUE (footer().isVisible());
}

TEST_F (EditorKeys, ViewKeyCyclesTheViewsAndTheFooterFollows)
{
    // The view key cycles Spectrum, Oscilloscope, Waterfall and back; the footer pill's index is
    // the enum's integer value.
    for (const auto expected : { ViewMode::Oscilloscope, ViewMode::Waterfall, ViewMode::Spectrum })
    {
        EXPECT_TRUE (press ('v'));
        EXPECT_EQ (editor->getViewMode(), expected);
        EXPECT_EQ (footer().viewModePill.getSelectedIndex(), (int) expected);
        EXPECT_EQ (footer().viewMode, expected);
    }
}

TEST_F (EditorKeys, SpectralColourKeyWorksOnlyInTheOscilloscope)
{
    auto& scope = editor->getOscilloscope();
    EXPECT_TRUE (press ('C')) << "taken in the spectrum view";
    EXPECT_FALSE (scope.isSpectralColoringEnabled());

    // In the waterfall view the key is taken too, but it still changes nothing.
    editor->setViewMode (ViewMode::Waterfall);
    EXPECT_TRUE (press ('C'));
    EXPECT_FALSE (scope.isSpectralColoringEnabled());

    editor->setViewMode (ViewMode::Oscilloscope);
    EXPECT_TRUE (press ('c'));
    EXPECT_TRUE (scope.isSpectralColoringEnabled());
    EXPECT_TRUE (footer().spectralToggle.getToggleState());
    EXPECT_TRUE (press ('C'));
    EXPECT_FALSE (scope.isSpectralColoringEnabled());
    EXPECT_FALSE (footer().spectralToggle.getToggleState());
}

TEST_F (EditorKeys, SplitKeySplitsTheShownViewAndStoresTheChoice)
{
    auto& spectrum = editor->getSpectrumAnalyzer();
    auto& scope = editor->getOscilloscope();

    // Each view keeps its split choice under its own setting, and only the choice for the view
    // that is shown is written.
    EXPECT_TRUE (press ('X'));
    EXPECT_TRUE (spectrum.isSplitView());
    EXPECT_FALSE (scope.isSplitView());
    EXPECT_EQ (storedSetting ("splitSpectrum"), "1");
    EXPECT_EQ (storedSetting ("splitView"), "<absent>");

    editor->setViewMode (ViewMode::Oscilloscope);
    EXPECT_TRUE (press ('x'));
    EXPECT_TRUE (scope.isSplitView());
    EXPECT_EQ (storedSetting ("splitView"), "1");

    editor->setViewMode (ViewMode::Waterfall);
    EXPECT_TRUE (press ('X')) << "taken, nothing to split";
    EXPECT_TRUE (spectrum.isSplitView());
    EXPECT_TRUE (scope.isSplitView());
    EXPECT_EQ (storedSetting ("splitSpectrum"), "1");
    EXPECT_EQ (storedSetting ("splitView"), "1");

    // A new window opens with the stored choices.
    f.closeEditor();
    auto& reopened = f.openEditor();
    EXPECT_TRUE (reopened.getSpectrumAnalyzer().isSplitView());
    EXPECT_TRUE (reopened.getOscilloscope().isSplitView());
}

TEST (EditorKeysWithoutSettings, SplitKeyStillSplitsWhenNothingCanBeStored)
{
    EditorFixture f;
    // A plain file stands where the settings folder would go, so nothing can be saved there.
    f.home.path().getChildFile ("QuarrowAudio").replaceWithText ("not a folder");
    auto& editor = f.openEditor();
    editor.getKeyboardEngagement().engaged = true;

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('X'), nullptr)) << "shortcuts count as on";
    EXPECT_TRUE (editor.getSpectrumAnalyzer().isSplitView());
    // The blocking file is still there afterwards, still a file.
    EXPECT_TRUE (f.home.path().getChildFile ("QuarrowAudio").existsAsFile());
}

TEST_F (EditorKeys, ReferencePanelKeyShowsAndHidesThePanel)
{
    const int viewHeight = editor->getSpectrumAnalyzer().getHeight();
    // B shows the panel, which takes 56 pixels from the view's height, and b hides it again.
    EXPECT_TRUE (press ('B'));
    EXPECT_TRUE (editor->isReferencePanelShown());
    EXPECT_TRUE (footer().referencePanelVisible);
    EXPECT_TRUE (footer().referenceToggle.getToggleState());
    EXPECT_EQ (editor->getSpectrumAnalyzer().getHeight(), viewHeight - 56);

    EXPECT_TRUE (press ('b'));
    EXPECT_FALSE (editor->isReferencePanelShown());
    EXPECT_FALSE (footer().referenceToggle.getToggleState());
    EXPECT_EQ (editor->getSpectrumAnalyzer().getHeight(), viewHeight);
}

TEST_F (EditorKeys, PerformanceKeyIsTakenAndUnboundKeysAreNot)
{
    // A deep copy, so later changes to the held tree cannot alter the snapshot.
    const auto before = f.processor.getDisplayState().createCopy();
    // P is taken in both cases; the checks below show that neither it nor the refused keys changed
    // the view, the fullscreen state or the display state.
    EXPECT_TRUE (press ('P'));
    EXPECT_TRUE (press ('p'));
    EXPECT_FALSE (press ('Q'));
    EXPECT_FALSE (press ('5'));
    EXPECT_FALSE (press (0)) << "the unused slot has code 0 and never matches";
    EXPECT_FALSE (press (juce::KeyPress::F1Key));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    EXPECT_FALSE (editor->isFullscreen());
    EXPECT_TRUE (f.processor.getDisplayState().isEquivalentTo (before));
}

//==============================================================================
TEST (EditorReboundKeys, StoredCodesReplaceTheBuiltInOnes)
{
    // The settings are stored before the editor opens, so its key table is built from them.
    EditorFixture f;
    storeSetting ("keyRemap_14", 120); // x: the view key now, X stays the split key too
    storeSetting ("keyRemap_5", 113);  // q for hold
    storeSetting ("keyRemap_0", 35);   // '#' as a shifted 3 arrives: the 3 key
    auto& editor = f.openEditor();
    editor.getKeyboardEngagement().engaged = true;
    auto press = [&editor] (int code, int mods = 0)
    {
        return editor.keyPressed (juce::KeyPress (code, juce::ModifierKeys (mods), 0), nullptr);
    };

    // The table holds the key each slot matches: slot 14 reads 'X' and slot 0 reads '3'.
    EXPECT_EQ (editor.getUIController().keyTable[14], 'X');
    EXPECT_EQ (editor.getUIController().keyTable[0], '3');

    // The view slot comes first in the order: X cycles the view, and split view has no key.
    EXPECT_TRUE (press ('X'));
    EXPECT_EQ (editor.getViewMode(), ViewMode::Oscilloscope);
    EXPECT_FALSE (editor.getOscilloscope().isSplitView());
    // The built-in view key stops matching once its slot has been rebound.
    EXPECT_FALSE (press ('V'));
    EXPECT_EQ (editor.getViewMode(), ViewMode::Oscilloscope);

    auto& footer = editor.getFooterBar();
    // H no longer reaches hold; q does.
    EXPECT_FALSE (press ('H'));
    EXPECT_TRUE (press ('q'));
    EXPECT_TRUE (footer.holdToggle.getToggleState());

    // Likewise, 1 is freed and 3 now toggles the primary trace.
    EXPECT_FALSE (press ('1'));
    EXPECT_TRUE (footer.primaryToggle.getToggleState());
    EXPECT_TRUE (press ('3'));
    EXPECT_FALSE (footer.primaryToggle.getToggleState());
    EXPECT_TRUE (press ('#', shift)) << "Shift with the rebound key mutes the output";
    EXPECT_EQ (f.processor.getParameters().getParameter ("outputPrimaryEnable")->getValue(), 0.0f);

    // A live change, as the Keys tab's Save makes it, counts from the next key.
    editor.getUIController().keyTable[17] = 'K';
    // E, the key slot 17 had before, stops matching and k works at once, without reopening the
    // editor.
    EXPECT_FALSE (press ('E'));
    EXPECT_TRUE (press ('k'));
}

//==============================================================================
TEST_F (EditorKeys, CtrlFlipsListeningOnceEachTimeItGoesDownWhileAReferenceIsAvailable)
{
    holdCtrl (true);
    EXPECT_FALSE (listening()) << "no reference, no flip";
    holdCtrl (false);

    f.processor.referenceActive = true;
    // With a reference, Ctrl going down flips listening on and marks the ghost toggle.
    holdCtrl (true);
    EXPECT_TRUE (listening());
    EXPECT_TRUE (footer().ghostToggle.isLeftZoneActive());

    // More keys with Ctrl still held: one flip only, and the keys reach no action.
    holdCtrl (true);
    EXPECT_FALSE (press ('1', ctrl));
    // Another down report while Ctrl is still held is not a new press.
    holdCtrl (true);
    EXPECT_TRUE (listening());
    EXPECT_TRUE (footer().primaryToggle.getToggleState());

    // A release alone flips nothing; the next time Ctrl goes down, listening flips off.
    holdCtrl (false);
    EXPECT_TRUE (listening());
    holdCtrl (true);
    EXPECT_FALSE (listening());
    holdCtrl (false);
}

TEST_F (EditorKeys, CtrlPressedAloneArrivesAsAModifierChange)
{
    f.processor.referenceActive = true;
    // The editor is put on the desktop so it has a peer, through which modifier changes arrive.
    editor->addToDesktop (0);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    // What the window does for Ctrl alone: only the modifier state changes.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (ctrl);
    peer->handleModifierKeysChange();
    // The peer's modifier route alone flips listening on, and the release leaves it on.
    EXPECT_TRUE (listening());
    juce::ModifierKeys::currentModifiers = {};
    peer->handleModifierKeysChange();
    EXPECT_TRUE (listening());

    // Also when the pointer is over a view that watches the modifiers itself.
    editor->setViewMode (ViewMode::Oscilloscope);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (ctrl);
    // Here the view's own modifier callback is the route, and it flips listening off.
    editor->getOscilloscope().modifierKeysChanged (juce::ModifierKeys::currentModifiers);
    EXPECT_FALSE (listening());
    juce::ModifierKeys::currentModifiers = {};
    editor->getOscilloscope().modifierKeysChanged (juce::ModifierKeys::currentModifiers);

    // A held Ctrl that also reaches the key-state route flips nothing more.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (ctrl);
    // Ctrl going down through the peer flips listening on, and the same hold reported through
    // keyStateChanged must not flip it back.
    peer->handleModifierKeysChange();
    EXPECT_TRUE (listening());
    EXPECT_FALSE (editor->keyStateChanged (true, nullptr));
    EXPECT_TRUE (listening());
    editor->removeFromDesktop();
}

TEST_F (EditorKeys, CtrlIsIgnoredBehindTheGates)
{
    f.processor.referenceActive = true;

    // Shortcuts switched off in the settings stop the gesture.
    storeSetting ("keyboardShortcutsEnabled", false);
    holdCtrl (true);
    EXPECT_FALSE (listening());
    holdCtrl (false);
    storeSetting ("keyboardShortcutsEnabled", true);

    // So does an editor that no click has engaged.
    editor->getKeyboardEngagement().engaged = false;
    holdCtrl (true);
    EXPECT_FALSE (listening());
    holdCtrl (false);
    editor->getKeyboardEngagement().engaged = true;

    // And so does the game overlay while it is open.
    editor->toggleGameOverlay();
    holdCtrl (true);
    EXPECT_FALSE (listening());
    EXPECT_FALSE (editor->getUIController().ctrlWasDown) << "a stopped change is not remembered";
    editor->closeGameOverlay();
    // Messages are pumped so the overlay's close settles, and engagement is set again as press
    // does.
    pumpMessages();
    editor->getKeyboardEngagement().engaged = true;

    // Ctrl still held when the gate opens: that counts as going down.
    holdCtrl (true);
    EXPECT_TRUE (listening());
}

TEST_F (EditorKeys, ShortcutsSwitchedOffTakeNoKeyButTheCaptureStillDoes)
{
    // With shortcuts off, neither V nor 1 is taken, and the view and the trace stay as they were.
    storeSetting ("keyboardShortcutsEnabled", false);
    EXPECT_FALSE (press ('V'));
    EXPECT_FALSE (press ('1'));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    EXPECT_TRUE (footer().primaryToggle.getToggleState());

    int captured = 0;
    // A capture hook set on the controller still receives the key and takes it, but the key
    // reaches no shortcut.
    editor->getUIController().keyCaptureHook = [&captured] (const juce::KeyPress& key)
    {
        captured = key.getKeyCode();
        return true;
    };
    EXPECT_TRUE (press ('V'));
    EXPECT_EQ (captured, 'V');
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
}

//==============================================================================
TEST_F (EditorKeys, KeysReachTheEditorThroughItsWindowOnlyAfterAClickIntoIt)
{
    // The editor starts disengaged, and the real peer is driven instead of keyPressed.
    editor->getKeyboardEngagement().engaged = false;
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // Without a native window handle the peer cannot deliver input, so the case is skipped.
    if (peer->getNativeHandle() == nullptr)
        GTEST_SKIP() << "no display";

    // Before any click, the peer does not take the key, and the view stays on Spectrum.
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('v', {}, 'v')));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);

    // A press on the footer: every component inside the editor engages it.
    const auto onFooter = editor->getLocalPoint (&footer(), footer().getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    // A left-button down and, 10 ms later, an up at the footer's centre, given in editor
    // coordinates.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onFooter,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onFooter, {}, 1.0f, 0.0f, now + 10);
    EXPECT_TRUE (editor->getKeyboardEngagement().engaged);

    // After the click, the same key through the peer switches the view.
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('v', {}, 'v')));
    EXPECT_EQ (editor->getViewMode(), ViewMode::Oscilloscope);
    editor->removeFromDesktop();
}
}
