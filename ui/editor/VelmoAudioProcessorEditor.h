#pragma once

#include "core/PresetManager.h"
#include "core/SharedTypes.h"
#include "ui/editor/DisplayStateCodec.h"
#include "ui/editor/DropOverlay.h"
#include "ui/editor/FooterBar.h"
#include "ui/editor/HeaderBar.h"
#include "ui/editor/HintBar.h"
#include "ui/editor/HintManager.h"
#include "ui/editor/KeyboardEngagement.h"
#include "ui/editor/ReferencePanel.h"
#include "ui/editor/UIController.h"
#include "ui/look/AboutPanel.h"
#include "ui/look/GameOverlay.h"
#include "ui/look/PanelBackdrop.h"
#include "ui/look/PanelDivider.h"
#include "ui/look/VelmoLookAndFeel.h"
#include "ui/views/LufsMeterPanel.h"
#include "ui/preferences/PreferencePanel.h"
#include "ui/views/OscilloscopeView.h"
#include "ui/views/SpectrumAnalyzer.h"
#include "ui/views/StereoMeteringPanel.h"
#include "ui/views/WaterfallView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class VelmoAudioProcessor;

// The plug-in's window. Owns every view, bar and panel; all of them live inside one content
// root that keeps the unscaled size and is drawn through the UI scale, so layout arithmetic
// stays in unscaled pixels. Message thread only.
class VelmoAudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public juce::KeyListener,
                                  public juce::ChangeListener,
                                  public juce::FileDragAndDropTarget,
                                  public juce::Timer
{
public:
    // Unscaled sizes.
    static constexpr int kDefaultWidth = 1100;
    static constexpr int kDefaultHeight = 600;
    static constexpr int kMaxWidth = 2200;
    static constexpr int kMaxHeight = 1200;
    static constexpr int kSideMargin = 12;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kReferencePanelHeight = 56;
    static constexpr int kFooterHeight = 52;
    static constexpr int kHintBarHeight = 24;
    static constexpr int kDividerWidth = 5;
    static constexpr int kDefaultSideWidth = 180;
    static constexpr int kMinSideWidth = 160;
    static constexpr int kMaxSideWidth = 320;
    static constexpr int kPreferenceRightGap = 8;
    static constexpr int kPreferenceTop = 36;
    static constexpr int kPreferenceWidth = 620;
    static constexpr int kPreferenceHeight = 550;
    static constexpr int kTimerIntervalMs = 200;

    // The editor's only direct child besides the host's corner resizer; every other component
    // lives in it and is laid out in unscaled pixels.
    class ContentRoot : public juce::Component
    {
    public:
        static constexpr const char* kComponentId = "velmo.contentRoot";

        std::function<void()> onResized;

        void paint (juce::Graphics& g) override;
        void resized() override;
    };

    explicit VelmoAudioProcessorEditor (VelmoAudioProcessor& owner);
    ~VelmoAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    // X11 reports a modifier key pressed or released alone only as a modifier change.
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    void applyTheme();
    void syncOscilloscopeColours();
    void refreshForTextScale();

    void layoutChildren (juce::Rectangle<int> area);
    void setViewMode (ViewMode mode);
    void setFullscreen (bool shouldBeFullscreen);
    void dragDivider (float leftwardScreenPixels);
    void setUiScale (float newScale);

    void openPreferencePanel();
    void openAboutPanel();
    void toggleGameOverlay();
    void closeGameOverlay();

    // Writes what the window shows into the processor's display state. Skipped while a state
    // is being applied, while no capture is wired, or after a host restore that this editor
    // has not taken over yet, so the restored state is not overwritten.
    void pushDisplayStateToProcessor();
    void applyDisplayStateToUI (const juce::ValueTree& state);
    void updateReferenceSourceUi();

    // How long the hint of a preset that could not be saved stays.
    static constexpr int kPresetFailureHintMs = 5000;

    static void relayoutRecursive (juce::Component& component);
    static void repaintRecursive (juce::Component& component);

    // Read access for the owner's tests and the benchmark.
    ContentRoot& getContentRoot() noexcept { return contentRoot; }
    HintManager& getHintManager() noexcept { return hintManager; }
    SpectrumAnalyzer& getSpectrumAnalyzer() noexcept { return spectrumAnalyzer; }
    OscilloscopeView& getOscilloscope() noexcept { return oscilloscopeView; }
    WaterfallView& getWaterfall() noexcept { return waterfallView; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    HeaderBar* getHeaderBar() const noexcept { return headerBar.get(); }
    FooterBar& getFooterBar() noexcept { return footerBar; }
    HintBar& getHintBar() noexcept { return hintBar; }
    PreferencePanel* getPreferencePanel() const noexcept { return preferencePanel.get(); }
    StereoMeteringPanel& getStereoMeteringPanel() noexcept { return stereoMeteringPanel; }
    LufsMeterPanel& getLufsMeterPanel() noexcept { return lufsMeterPanel; }
    ReferencePanel& getReferencePanel() noexcept { return referencePanel; }
    PanelDivider& getPanelDivider() noexcept { return panelDivider; }
    DropOverlay& getDropOverlay() noexcept { return dropOverlay; }
    UIController& getUIController() noexcept { return uiController; }
    KeyboardEngagement& getKeyboardEngagement() noexcept { return keyboardEngagement; }
    AboutPanel* getAboutPanel() const noexcept { return aboutPanel.get(); }
    PanelBackdrop* getPanelBackdrop() const noexcept { return panelBackdrop.get(); }
    GameOverlay* getGameOverlay() const noexcept { return gameOverlay.get(); }
    float getUiScaleFactor() const noexcept { return uiScaleFactor; }
    ViewMode getViewMode() const noexcept { return currentViewMode; }
    bool isFullscreen() const noexcept { return fullscreen; }
    bool isMeteringShown() const noexcept { return meteringShown; }
    bool isLufsShown() const noexcept { return lufsShown; }
    bool isReferencePanelShown() const noexcept { return referencePanelShown; }
    int getMeteringPanelWidth() const noexcept { return meteringPanelWidth; }

    // The side column's panels, as their footer toggles switch them: one at a time.
    void showStereoPanel (bool shouldShow);
    void showLufsPanel (bool shouldShow);

private:
    void readKeyTable();
    void bindKeyboardActions();
    void wirePresetActionsAndUpdateNotice();
    void openSavePresetDialog();
    void presetSaveFinished (const PresetManager::SaveResult& result);
    void switchAnalyserFiltersOff();
    void writeSettingsOnClose();
    juce::Component* viewFor (ViewMode mode) noexcept;
    void wireHintBarPills();
    void wirePreferencePorts (PreferencePanel& panel);
    void closePreferencePanel();
    void closeAboutPanel();
    void postOverlayDeletion (juce::Component* panel, juce::Component* backdrop);
    void showPhosphorLook (bool on);
    void listenToReference (bool listen);
    bool fileReferenceActive() const;
    void exportSnapshot();
    void showSnapshotHint (const juce::String& text);
    // Ctrl going down flips listening to the reference; behind the same gates as the keys.
    void followCtrlKey();

    // The keyboard's actions, bound to the controller once.
    void handleReferenceAvailability (bool available);
    void setListeningFromKeyboard (bool on);
    void toggleGhostFromKeyboard();
    void toggleFullscreenFromKeyboard();
    void toggleSplitViewFromKeyboard();
    void toggleReferencePanelFromKeyboard();
    void flipOutputEnable (const char* parameterId);
    static void flipToggle (ToggleButton& toggle);
    static void cyclePill (DropdownPill& pill, int numOptions);

    // The first path naming a reference file the panel can load, or the empty file.
    static juce::File firstSupportedFile (const juce::StringArray& paths);

    VelmoAudioProcessor& processorRef;
    UIController uiController;
    KeyboardEngagement keyboardEngagement { *this, true };
    juce::SharedResourcePointer<VelmoLnfHolder> lookAndFeelHolder;
    ContentRoot contentRoot;
    float uiScaleFactor = 1.0f;
    float appliedTextScale = 1.0f;
    HintManager hintManager;
    SpectrumAnalyzer spectrumAnalyzer;
    OscilloscopeView oscilloscopeView;
    WaterfallView waterfallView;
    ViewMode currentViewMode = ViewMode::Spectrum;
    StereoMeteringPanel stereoMeteringPanel;
    bool meteringShown = false;
    LufsMeterPanel lufsMeterPanel;
    bool lufsShown = false;
    ReferencePanel referencePanel;
    bool referencePanelShown = false;
    int meteringPanelWidth = kDefaultSideWidth;
    PresetManager presetManager;
    std::unique_ptr<HeaderBar> headerBar;
    FooterBar footerBar;
    HintBar hintBar;
    DisplayStateCodec displayCodec { footerBar, spectrumAnalyzer, oscilloscopeView, waterfallView, hintBar, referencePanel };
    std::unique_ptr<PreferencePanel> preferencePanel;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<PanelBackdrop> panelBackdrop;
    PanelDivider panelDivider;
    std::unique_ptr<GameOverlay> gameOverlay;
    DropOverlay dropOverlay;
    HintManager::HintHandle snapshotHint;
    HintManager::HintHandle presetStatusHint;
    int seenStateGeneration = 0;
    bool applyingDisplayState = false;
    bool fullscreen = false;
    bool lastFileReferenceActive = false;
    bool lastSidechainActive = false;
    double lastHostSampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoAudioProcessorEditor)
};
