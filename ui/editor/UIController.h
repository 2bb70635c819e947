#pragma once

#include "ui/views/ISpectrumControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The editor's rebindable keyboard shortcuts: 19 key slots, the actions they run, and a
// one-shot hook through which the Keys tab grabs the next key press.
class UIController
{
public:
    static constexpr int kNumSlots = 19;
    // Has no key, no action and no row in the Keys tab.
    static constexpr int kUnusedSlot = 12;
    static constexpr int kTabKey = 9; // the framework's tab key code on every platform
    static constexpr std::array<int, kNumSlots> kBuiltInKeys {
        '1', '2', 'R', 'G', 'Z', 'H', kTabKey, 'S', 'D', 'O', 'F', 'W', 0, 'P', 'V', 'C', 'X', 'E', 'B'
    };

    struct PillState
    {
        bool frozen = false;
        bool primaryShown = false;
        bool secondaryShown = false;
        bool monitoringReference = false;
        bool stereoShown = false;
    };

    struct Actions
    {
        std::function<bool()> isReferenceAvailable;
        std::function<void (bool)> onReferenceAvailabilityChanged;
        std::function<PillState()> getPillState;
        std::function<void (bool)> setFrozen;
        std::function<void()> togglePrimary;
        std::function<void()> toggleSecondary;
        std::function<void()> togglePrimaryOutput;
        std::function<void()> toggleSecondaryOutput;
        std::function<void (bool)> setReferenceMonitoring;
        std::function<void()> toggleGhost;
        std::function<void()> toggleHold;
        std::function<void()> toggleFullscreen;
        std::function<void()> cycleChannelMode;
        std::function<void()> cycleSlope;
        std::function<void()> cycleDecay;
        std::function<void()> cycleOverlap;
        std::function<void()> cycleFftOrder;
        std::function<void()> cycleViewMode;
        std::function<void()> toggleSpectralColoring;
        std::function<void()> toggleSplitView;
        std::function<void()> exportSnapshot;
        std::function<void()> toggleReferencePanel;
    };

    UIController();

    void configure (Actions newActions);

    // Runs a pending capture hook, else the action of the key's slot. True when the key was taken.
    bool keyPressed (const juce::KeyPress& key);

    // The key code a slot is compared with. On Linux the framework reports the character a
    // key produced: a plain letter arrives in lower case and a shifted digit or punctuation
    // key as its shifted character (Shift+1 as "!"). Both map back to the key's own code, as
    // in the slot table: letters upper case, the unshifted character of a US layout.
    static int normaliseKeyCode (int keyCode) noexcept;

    // Reference poll of the editor's timer: reports the first answer and every change.
    void pollReferenceAvailability();

    // Ctrl held since the last key-state change flips listening to the reference, while one is
    // available. The editor calls it after its own gates.
    void handleCtrlState (bool ctrlDown);

    std::array<int, kNumSlots> keyTable = kBuiltInKeys;
    std::function<bool (const juce::KeyPress&)> keyCaptureHook;
    ISpectrumControls* spectrumControls = nullptr;
    bool lastReferenceAvailable = false;
    bool referenceAvailabilityKnown = false;
    bool ctrlWasDown = false;
    Actions actions;

private:
    int findSlot (int keyCode) const noexcept;
    void runSlot (int slot, bool shift);

    JUCE_DECLARE_NON_COPYABLE (UIController)
};
