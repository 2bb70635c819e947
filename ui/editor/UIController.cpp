/*
 * Turns key presses into the editor's actions. keyPressed first hands a press to a pending capture
 * hook. Otherwise it normalises the key code, looks up the slot bound to it in keyTable and runs
 * that slot's action from Actions; Shift chooses a second action for slots 0 and 1. The editor's
 * timer calls pollReferenceAvailability and its key callbacks call handleCtrlState. All of these
 * go through the Actions set by configure, and any action left unset is skipped.
 */
#include "ui/editor/UIController.h"

namespace
{
    // An empty std::function throws when called, so unset actions are skipped here.
    template <typename Fn, typename... Args>
    void callIfSet (const Fn& fn, Args&&... args)
    {
        if (fn)
            fn (std::forward<Args> (args)...);
    }

    // Shifted characters of a US layout and the key that produces them.
    constexpr std::pair<char, char> kShiftedCharacters[] = {
        { '!', '1' }, { '@', '2' }, { '#', '3' }, { '$', '4' }, { '%', '5' }, { '^', '6' },
        { '&', '7' }, { '*', '8' }, { '(', '9' }, { ')', '0' }, { '_', '-' }, { '+', '=' },
        { '{', '[' }, { '}', ']' }, { '|', '\\' }, { ':', ';' }, { '"', '\'' }, { '<', ',' },
        { '>', '.' }, { '?', '/' }, { '~', '`' }
    };
}

UIController::UIController() = default;

void UIController::configure (Actions newActions)
{
    actions = std::move (newActions);
}

int UIController::normaliseKeyCode (int keyCode) noexcept
{
    // Lower-case letters become upper case: 'a' (97) becomes 'A' (65).
    if (keyCode >= 'a' && keyCode <= 'z')
        return keyCode - ('a' - 'A');

    for (const auto& [shifted, plain] : kShiftedCharacters)
        if (keyCode == shifted)
            return plain;

    // Everything else passes unchanged, including special keys such as tab (9).
    return keyCode;
}

int UIController::findSlot (int keyCode) const noexcept
{
    // Slots are searched in order and the first match wins, so a key bound to two slots runs only
    // the lower one.
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        // Slot 12 never matches, whatever keyTable holds for it.
        if (slot == kUnusedSlot)
            continue;
        if (keyTable[(size_t) slot] == 0)
            continue; // an unbound slot never matches
        if (keyTable[(size_t) slot] == keyCode)
            return slot;
    }
    return -1;
}

bool UIController::keyPressed (const juce::KeyPress& key)
{
    if (keyCaptureHook)
    {
        // Moved out first: the hook is one-shot unless it installs itself again.
        auto hook = std::move (keyCaptureHook);
        keyCaptureHook = nullptr;
        return hook (key);
    }

    const auto mods = key.getModifiers();
    // Presses with Ctrl or Alt are never shortcuts and return false, so other listeners still see
    // them. Shift is allowed and passed on to runSlot.
    if (mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto slot = findSlot (normaliseKeyCode (key.getKeyCode()));
    if (slot < 0)
        return false;

    runSlot (slot, mods.isShiftDown());
    return true;
}

void UIController::runSlot (int slot, bool shift)
{
    switch (slot)
    {
        case 0:  callIfSet (shift ? actions.togglePrimaryOutput : actions.togglePrimary); break;
        case 1:  callIfSet (shift ? actions.toggleSecondaryOutput : actions.toggleSecondary); break;
        case 2:
            // Both functions are needed: the current listening state is read, and its opposite is
            // set.
            if (actions.setReferenceMonitoring && actions.getPillState)
                actions.setReferenceMonitoring (! actions.getPillState().monitoringReference);
            break;
        case 3:  callIfSet (actions.toggleGhost); break;
        case 4:
            // The new freeze state is the opposite of the spectrum controls' state, so every view
            // follows the analyser.
            if (actions.setFrozen && spectrumControls != nullptr)
                actions.setFrozen (! spectrumControls->isFrozen());
            break;
        case 5:  callIfSet (actions.toggleHold); break;
        case 6:  callIfSet (actions.cycleChannelMode); break;
        case 7:  callIfSet (actions.cycleSlope); break;
        case 8:  callIfSet (actions.cycleDecay); break;
        case 9:  callIfSet (actions.cycleOverlap); break;
        case 10: callIfSet (actions.cycleFftOrder); break;
        case 11: callIfSet (actions.toggleFullscreen); break;
        case 13: break; // taken, no action
        case 14: callIfSet (actions.cycleViewMode); break;
        case 15: callIfSet (actions.toggleSpectralColoring); break;
        case 16: callIfSet (actions.toggleSplitView); break;
        case 17: callIfSet (actions.exportSnapshot); break;
        case 18: callIfSet (actions.toggleReferencePanel); break;
        default: break;
    }
}

void UIController::pollReferenceAvailability()
{
    if (! actions.isReferenceAvailable)
        return;

    const auto available = actions.isReferenceAvailable();
    // referenceAvailabilityKnown starts false, so the first poll always reports, even when the
    // answer is false.
    if (available == lastReferenceAvailable && referenceAvailabilityKnown)
        return;

    referenceAvailabilityKnown = true;
    lastReferenceAvailable = available;
    callIfSet (actions.onReferenceAvailabilityChanged, available);
}

void UIController::handleCtrlState (bool ctrlDown)
{
    if (! actions.isReferenceAvailable || ! actions.setReferenceMonitoring)
        return;

    const auto available = actions.isReferenceAvailable();
    // Acts only on the press edge, when Ctrl is down now but was not before. Holding Ctrl does not
    // repeat, and releasing it does nothing. Without getPillState, listening counts as off and is
    // turned on.
    if (ctrlDown && ! ctrlWasDown && available)
        actions.setReferenceMonitoring (! (actions.getPillState ? actions.getPillState().monitoringReference : false));

    // Updated even while no reference is available. A Ctrl already held when a reference appears
    // does not flip listening until it is pressed again.
    ctrlWasDown = ctrlDown;
}
