#pragma once

#include "core/PresetManager.h"
#include "ui/editor/HintManager.h"
#include "ui/look/Logo.h"
#include "ui/look/PillButton.h"
#include "ui/look/VerticalDivider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The strip along the top of the editor: the logo, the preset pill with its menu, and the
// snapshot, settings and help buttons. Reports through callback members; reads the preset
// name and dirty state from the editor's preset manager. Message thread only.
class HeaderBar : public juce::Component
{
public:
    static constexpr int kItemHeight = 28;
    static constexpr int kIconButtonWidth = 28;
    static constexpr int kDividerWidth = 12;
    static constexpr int kButtonGap = 8;
    static constexpr int kUpdateDotSize = 6;
    static constexpr int kUpdateDotInset = 2;

    // Preset menu ids.
    static constexpr int kInitItem = 1;
    static constexpr int kSaveItem = 50;
    static constexpr int kDeleteItem = 51;
    static constexpr int kFirstPresetItem = 100;

    // Help menu ids.
    static constexpr int kAboutItem = 1;
    static constexpr int kUpdateItem = 2;
    static constexpr int kManualItem = 3;

    // The settings action becomes the settings button's click.
    explicit HeaderBar (std::function<void()> settingsAction);
    ~HeaderBar() override;

    // Each is called only when set.
    std::function<void()> onLogoHotspotClicked;
    std::function<void (bool)> onLogoToggled;
    std::function<void()> onAbout;
    std::function<void()> onCheckForUpdates;
    std::function<void()> onOpenManual;
    std::function<void()> onSavePreset;
    std::function<void (const juce::String& name)> onPresetLoaded;
    std::function<void()> onSnapshot;

    Logo logo;
    PillButton presetPill;
    VerticalDivider presetDivider;
    PillButton snapshotButton;
    PillButton settingsButton;
    PillButton helpButton;

    // Not owned; set before the first updatePresetButton.
    void setPresetManager (PresetManager* manager) noexcept { presetManager = manager; }

    // Registers the header for the buttons' hover hints (not the logo's).
    void setHintManager (HintManager& manager);

    // Returns whether anything changed (and was repainted).
    bool setUpdateAvailable (bool available, const juce::String& version);
    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }

    // The pill shows the current preset's name, with "*" while the state differs from it.
    void updatePresetButton();

    juce::PopupMenu createHelpMenu() const;
    void showHelpMenu();
    // What a help menu choice does, guarded by a weak reference to the header.
    std::function<void (int)> makeHelpMenuCallback();

    // Built from one listing and one dirty check; the callback acts on that listing.
    juce::PopupMenu createPresetMenu (const juce::Array<PresetManager::Preset>& presets, bool dirty) const;
    void showPresetMenu();
    std::function<void (int)> makePresetMenuCallback (juce::Array<PresetManager::Preset> listed);

    // Asks before deleting the current preset; the result callback guards itself as above.
    void confirmDeleteOfCurrentPreset();
    static juce::String deleteQuestion (const juce::String& presetName);
    std::function<void (int)> makeDeleteCallback (PresetManager::Preset entry);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    juce::Rectangle<float> getUpdateDotBounds() const;

private:
    void presetMenuFinished (int result, const juce::Array<PresetManager::Preset>& listed);
    void deleteConfirmed (int result, const PresetManager::Preset& entry);

    HintManager* hintManager = nullptr;
    HintManager::HintHandle hoverHint;
    PresetManager* presetManager = nullptr;

    bool updateAvailable = false;
    juce::String latestVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
