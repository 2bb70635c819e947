/*
 * Builds the keyboard tab: an on/off switch for shortcuts that is written straight to the settings
 * file, and a scrolling list of caption and key-button rows, one per shown slot. Clicking a key
 * button arms a capture by installing a hook on the UIController. The next key reaches
 * finishCapture, which updates the tab's working copy of the codes, relabels the row and recolours
 * every slot that now shares a code. The working codes reach the file only through writeKeyCodes,
 * except in resetToDefaults, which also pushes the built-in table into the controller. No capture
 * can start until setKeyMap has given the tab a controller.
 */
#include "ui/preferences/KeysTab.h"

#include "core/AnalyzerSettings.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

namespace
{
// Combo box item IDs: JUCE reserves 0 for no selection, so the switch uses 1 and 2.
constexpr int kOff = 1;
constexpr int kOn = 2;
constexpr int kSwitchCardHeight = 46;
constexpr int kCardGap = 8;
constexpr int kInset = 8;
constexpr int kButtonBand = 38; // left free at the bottom for the panel's buttons
constexpr int kLabelWidth = 120;
constexpr int kRowHeight = 30;
constexpr int kRowGap = 4;
constexpr int kScrollBarGap = 4;
// Every slot but one gets a row, and the one left out is the slot isShownSlot drops. With 19 slots
// that makes 18 rows and a list 18 × 30 + 17 × 4 = 608 px tall.
constexpr int kShownRows = KeysTab::kNumSlots - 1;
constexpr int kListHeight = kShownRows * kRowHeight + (kShownRows - 1) * kRowGap;
constexpr float kButtonCorner = 4.0f;
constexpr float kButtonFontHeight = 14.0f;

const char* const kCaptions[KeysTab::kNumSlots] = {
    "Primary", "Secondary", "Reference", "Ghost", "Freeze", "Hold", "Cycle Mode", "Cycle Slope",
    "Cycle Decay", "Cycle Overlap", "Cycle FFT", "Fullscreen", "", "Performance", "View Mode",
    "Spectral Color", "Split View", "Snapshot", "Reference Panel"
};

// A slot gets a visible row, a place in the layout and a clash check only when it is in range and
// is not UIController::kUnusedSlot.
bool isShownSlot (int slot) noexcept
{
    return slot >= 0 && slot < KeysTab::kNumSlots && slot != UIController::kUnusedSlot;
}

// A missing settings file and a missing key both read as enabled.
bool readShortcutsEnabled()
{
    AnalyzerSettings::ScopedProperties props;
    if (! props)
        return true;
    return AnalyzerSettings::readBool (*props.get(), "keyboardShortcutsEnabled").value_or (true);
}

// Read at each call, so a theme change picks up the palette's current panel colour.
juce::Colour keyButtonColour()
{
    return ColorPalette::panel.brighter (0.15f);
}

// Without a settings file the choice is dropped without notice.
void writeShortcutsEnabled (bool on)
{
    AnalyzerSettings::ScopedProperties props;
    if (props)
    {
        props->setValue ("keyboardShortcutsEnabled", on);
        props->saveIfNeeded();
    }
}
}

//==============================================================================
bool KeysTab::KeyButton::keyPressed (const juce::KeyPress& key)
{
    // onCaptureKey is true only while a capture hook is armed and the controller takes the key.
    // Only then is the key kept from TextButton.
    if (onCaptureKey && onCaptureKey (key))
        return true;

    return juce::TextButton::keyPressed (key);
}

void KeysTab::KeyButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const bool on = getToggleState();
    // buttonOnColourId is used while capturing; otherwise the plain or clash colour set in
    // buttonColourId is used.
    auto fill = findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.1f);

    // Inset by half a pixel, with the sizes clamped at zero so that a button laid out with no
    // width or height gives no negative rectangle.
    const auto bounds = juce::Rectangle<float> (0.5f, 0.5f,
                                                juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                                juce::jmax (0.0f, (float) getHeight() - 1.0f));
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, kButtonCorner);

    // The font height follows the global text scale, so the key labels grow along with the caption
    // column.
    g.setFont (Typography::makeFixedFont (kButtonFontHeight * Typography::textScale).boldened());
    g.setColour (findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
KeysTab::KeysTab()
{
    shortcutsBox.addItem ("Off", kOff);
    shortcutsBox.addItem ("On", kOn);
    // Set without notification, so showing the stored value does not write it back through
    // onChange.
    shortcutsBox.setSelectedId (readShortcutsEnabled() ? kOn : kOff, juce::dontSendNotification);
    // The editor reads the key at every key press, so no one else needs telling.
    shortcutsBox.onChange = [this] { writeShortcutsEnabled (shortcutsBox.getSelectedId() == kOn); };
    shortcutsLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (shortcutsBox);
    addAndMakeVisible (shortcutsLabel);

    // Every slot gets its text and callbacks, but only shown slots become children of rowList. A
    // row that is not shown is never added as a child.
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        auto& row = rows[(size_t) slot];
        row.caption.setText (kCaptions[slot], juce::dontSendNotification);
        row.caption.setJustificationType (juce::Justification::centredRight);
        row.key.setButtonText (keyLabelFor (keyCodes[(size_t) slot]));
        // slot is captured by value, so each button arms its own slot.
        row.key.onClick = [this, slot] { startCapture (slot); };
        row.key.onCaptureKey = [this] (const juce::KeyPress& key) { return passToCapture (key); };

        if (isShownSlot (slot))
        {
            rowList.addAndMakeVisible (row.caption);
            rowList.addAndMakeVisible (row.key);
        }
    }

    // The viewport does not own rowList; rowList is a member and is destroyed with the tab.
    rowViewport.setViewedComponent (&rowList, false);
    // Vertical scroll bar only, since resized gives the list the viewport's inner width.
    rowViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (rowViewport);
}

KeysTab::~KeysTab() = default;

void KeysTab::setKeyMap (UIController* controller)
{
    // The controller's table is copied into keyCodes: captures change only the copy, while
    // resetToDefaults also writes the live table. A null controller leaves the current working
    // codes as they are.
    keyMap = controller;
    if (keyMap != nullptr)
        keyCodes = keyMap->keyTable;

    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        showKey (slot);
        rows[(size_t) slot].key.setToggleState (false, juce::dontSendNotification);
    }
    updateKeyConflicts();
}

void KeysTab::showKey (int slot)
{
    auto& button = rows[(size_t) slot].key;
    const auto text = keyLabelFor (keyCodes[(size_t) slot]);
    if (button.getButtonText() != text)
        button.setButtonText (text);
}

void KeysTab::startCapture (int slot)
{
    // Cancelling first restores any row still armed from an earlier click, so at most one row
    // shows "?" at a time.
    cancelCapture();

    if (keyMap == nullptr || slot < 0 || slot >= kNumSlots)
        return;

    captureSlot = slot;
    auto& button = rows[(size_t) slot].key;
    button.setToggleState (true, juce::dontSendNotification);
    // The toggled state paints the button in kCaptureColour, which applyTheme sets as
    // buttonOnColourId.
    button.setButtonText ("?");

    // The controller may outlive the panel; a hook left behind by a tab that is gone does nothing.
    keyMap->keyCaptureHook = [tab = juce::Component::SafePointer<KeysTab> (this), slot] (const juce::KeyPress& key)
    {
        if (tab == nullptr)
            return false;

        tab->finishCapture (slot, key);
        return true;
    };
}

void KeysTab::finishCapture (int slot, const juce::KeyPress& key)
{
    auto& button = rows[(size_t) slot].key;

    // Escape ends the capture and keeps the slot's old code; any other key replaces it. Only
    // keyCodes changes here, not the controller's table or the file.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
    {
        // On Linux a key arrives as the character it typed ("r", or "!" for Shift+1); the
        // slots hold the key's own code, as the dispatcher compares them. Modifiers are dropped.
        keyCodes[(size_t) slot] = UIController::normaliseKeyCode (key.getKeyCode());
    }

    // Whether or not a key was taken, the row gets its normal look back and shows the slot's code.
    // The clash colours are recomputed, since two slots may now share a code.
    button.setToggleState (false, juce::dontSendNotification);
    showKey (slot);
    captureSlot = -1;
    updateKeyConflicts();
}

bool KeysTab::passToCapture (const juce::KeyPress& key)
{
    // With no armed hook the key is left to the button, so ordinary keys behave normally when no
    // capture runs.
    if (keyMap == nullptr || ! keyMap->keyCaptureHook)
        return false;

    return keyMap->keyPressed (key);
}

void KeysTab::cancelCapture()
{
    // captureSlot is -1 when idle; the range check keeps that value from indexing rows.
    if (captureSlot >= 0 && captureSlot < kNumSlots)
    {
        rows[(size_t) captureSlot].key.setToggleState (false, juce::dontSendNotification);
        showKey (captureSlot);
    }
    captureSlot = -1;

    // Clearing the controller's hook ends the capture, so no later key press can reach
    // finishCapture for this slot.
    if (keyMap != nullptr && keyMap->keyCaptureHook)
        keyMap->keyCaptureHook = nullptr;
}

juce::String KeysTab::keyLabelFor (int keyCode)
{
    using KP = juce::KeyPress;

    // Named keys are matched first and get short labels that fit the button.
    if (keyCode == KP::backspaceKey) return "Bksp";
    if (keyCode == KP::tabKey)       return "Tab";
    if (keyCode == KP::returnKey)    return "Return";
    if (keyCode == KP::spaceKey)     return "Space";
    if (keyCode == KP::leftKey)      return "Left";
    if (keyCode == KP::upKey)        return "Up";
    if (keyCode == KP::rightKey)     return "Right";
    if (keyCode == KP::downKey)      return "Down";
    if (keyCode == KP::deleteKey)    return "Del";

    // Printable ASCII codes show as their own character in upper case: code 114 ('r') shows as
    // "R", while '!' stays "!".
    if (keyCode >= 33 && keyCode <= 126)
        return juce::String::charToString ((juce::juce_wchar) keyCode).toUpperCase();

    // Any other code falls back to JUCE's own description of the key.
    return KP (keyCode).getTextDescription();
}

void KeysTab::updateKeyConflicts()
{
    for (int j = 0; j < kNumSlots; ++j)
    {
        if (j == UIController::kUnusedSlot)
            continue;

        bool clash = false;
        // Each shown slot is compared with every other shown slot, stopping at the first match.
        // Because the unused slot is skipped on both sides, its code never marks a clash.
        for (int k = 0; k < kNumSlots && ! clash; ++k)
            clash = k != j && k != UIController::kUnusedSlot && keyCodes[(size_t) k] == keyCodes[(size_t) j];

        // Both slots of a pair are marked: if slots 0 and 3 both hold "R", each loop finds the
        // other, so both buttons take kClashColour. A slot with no match goes back to the theme
        // colour.
        rows[(size_t) j].key.setColour (juce::TextButton::buttonColourId,
                                        clash ? juce::Colour (kClashColour) : keyButtonColour());
    }
}

void KeysTab::writeKeyCodes() const
{
    // Every slot, including the unused one, is written and then saved once. Without a settings
    // file nothing is written.
    AnalyzerSettings::ScopedProperties props;
    if (! props)
        return;

    for (int slot = 0; slot < kNumSlots; ++slot)
        props->setValue ("keyRemap_" + juce::String (slot), keyCodes[(size_t) slot]);
    props->saveIfNeeded();
}

void KeysTab::resetToDefaults()
{
    // Unlike a capture, a reset reaches the file and the live controller straight away.
    writeShortcutsEnabled (true);
    shortcutsBox.setSelectedId (kOn, juce::dontSendNotification);

    keyCodes = UIController::kBuiltInKeys;
    if (keyMap != nullptr)
        keyMap->keyTable = keyCodes;

    writeKeyCodes();

    // A running capture stays armed: its row shows the built-in key until the next key lands.
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        showKey (slot);
        rows[(size_t) slot].key.setToggleState (false, juce::dontSendNotification);
    }
    updateKeyConflicts();
}

void KeysTab::applyTheme()
{
    styleCaption (shortcutsLabel);
    styleComboBox (shortcutsBox);

    for (auto& row : rows)
    {
        styleCaption (row.caption);
        // Resetting buttonColourId wipes any clash mark, so updateKeyConflicts must run after this
        // loop to put the marks back.
        row.key.setColour (juce::TextButton::buttonColourId, keyButtonColour());
        row.key.setColour (juce::TextButton::textColourOffId, ColorPalette::textBright);
        row.key.setColour (juce::TextButton::buttonOnColourId, juce::Colour (kCaptureColour));
        row.key.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    }

    updateKeyConflicts();

    // The caption columns follow the text size; the panel keeps the tab's bounds when only the
    // text size changed, so no resize would come.
    resized();
}

void KeysTab::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int innerWidth = juce::jmax (0, w - 2 * kInset);

    cards.clear();
    // The switch card is clamped to the tab's height, so a very short tab gets no negative sizes.
    const int switchHeight = juce::jmin (h, kSwitchCardHeight);
    cards.emplace_back (0, 0, w, switchHeight);

    const int lw = juce::jmin (scaledLabelWidth (kLabelWidth), innerWidth);
    const int topH = juce::jmax (0, switchHeight - 2 * kInset);
    shortcutsLabel.setBounds (kInset, kInset, lw, topH);
    shortcutsBox.setBounds (kInset + lw, kInset, innerWidth - lw, topH);

    // The list card starts one card gap below the switch and stops kButtonBand above the bottom.
    // At a height of 500 that puts its top at 46 + 8 = 54 and makes it 500 − 54 − 38 = 408 tall.
    const int listY = switchHeight + juce::jmin (h - switchHeight, kCardGap);
    const int listH = juce::jmax (0, h - listY - kButtonBand);
    cards.emplace_back (0, listY, w, listH);

    rowViewport.setBounds (kInset, listY + kInset, innerWidth, juce::jmax (0, listH - 2 * kInset));
    // The list keeps its full height whatever the card's size, and the viewport scrolls when the
    // card is shorter. The list is sized before the visible width is read, so the viewport has
    // already decided whether it needs a scroll bar.
    rowList.setSize (innerWidth, kListHeight);

    // The caption column grows with the text size, as the switch's does: at a fixed 120 px the
    // longer captions lose their ends at the largest size. While the scroll bar shows, the keys
    // end short of it rather than running underneath.
    const int captionWidth = lw;
    const int visibleWidth = rowViewport.getMaximumVisibleWidth();
    // For example, an innerWidth of 400 and a visible width of 392 give keysRight = 388. The jmax
    // keeps the key width at zero or more.
    const int keysRight = visibleWidth < innerWidth ? juce::jmax (captionWidth, visibleWidth - kScrollBarGap)
                                                    : innerWidth;
    int y = 0;
    int remaining = kListHeight;
    // Hidden slots take no space, so the shown rows pack without a hole. remaining starts at
    // kListHeight and clamps each row and gap, so the rows never run past the list; the gap after
    // the last row comes out as zero.
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        if (! isShownSlot (slot))
            continue;

        const int rowH = juce::jmin (remaining, kRowHeight);
        rows[(size_t) slot].caption.setBounds (0, y, captionWidth, rowH);
        rows[(size_t) slot].key.setBounds (captionWidth, y, keysRight - captionWidth, rowH);
        y += rowH;
        remaining -= rowH;

        const int gap = juce::jmin (remaining, kRowGap);
        y += gap;
        remaining -= gap;
    }
}
