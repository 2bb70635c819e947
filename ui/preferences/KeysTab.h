#pragma once

#include "ui/editor/UIController.h"
#include "ui/preferences/PreferenceTab.h"

#include <array>
#include <functional>

// The shortcut switch and one row per key slot: a row's key button captures the next key
// press. Captured keys stay in the tab until the panel's Save; the switch is written at once,
// and Reset puts the built-in keys everywhere at once.
class KeysTab : public PreferenceTab
{
public:
    // A row's key button. It paints its own colours (clash and capture marks; the shared look
    // draws every text button alike) and, while a capture runs, hands the keys that reach it
    // to the capture before its parents can use them (Return would click it again, the arrows
    // would scroll the list).
    class KeyButton : public juce::TextButton
    {
    public:
        KeyButton() = default;

        std::function<bool (const juce::KeyPress&)> onCaptureKey;

        bool keyPressed (const juce::KeyPress& key) override;
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyButton)
    };

    static constexpr int kNumSlots = UIController::kNumSlots;
    static constexpr juce::uint32 kClashColour = 0xffcc5500;
    static constexpr juce::uint32 kCaptureColour = 0xffe8a020;

    KeysTab();
    ~KeysTab() override;

    // The editor's keyboard controller: its live codes become the tab's working copy. Null
    // leaves the tab unable to capture.
    void setKeyMap (UIController* controller);
    UIController* getKeyMap() const noexcept { return keyMap; }

    void startCapture (int slot);
    void cancelCapture();
    int getCaptureSlot() const noexcept { return captureSlot; }

    static juce::String keyLabelFor (int keyCode);
    void updateKeyConflicts();

    // The working codes as the settings keys "keyRemap_0" to "keyRemap_18", under one access.
    void writeKeyCodes() const;

    void applyTheme() override;
    void resetToDefaults() override;
    void resized() override;

    juce::Label& getCaption (int slot) { return rows[(size_t) slot].caption; }
    KeyButton& getKeyButton (int slot) { return rows[(size_t) slot].key; }
    juce::Viewport& getViewport() noexcept { return rowViewport; }
    juce::Component& getRowList() noexcept { return rowList; }

    juce::ComboBox shortcutsBox;
    std::array<int, kNumSlots> keyCodes = UIController::kBuiltInKeys;

private:
    struct Row
    {
        juce::Label caption;
        KeyButton key;
    };

    void finishCapture (int slot, const juce::KeyPress& key);
    bool passToCapture (const juce::KeyPress& key);
    void showKey (int slot);

    std::array<Row, kNumSlots> rows;
    juce::Label shortcutsLabel { {}, "Shortcuts" };
    juce::Component rowList;
    juce::Viewport rowViewport;
    UIController* keyMap = nullptr;
    int captureSlot = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeysTab)
};
