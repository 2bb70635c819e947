#pragma once

#include "core/IChannelDisplayState.h"
#include "core/SharedTypes.h"
#include "ui/editor/HintManager.h"
#include "ui/look/DropdownPill.h"
#include "ui/look/ToggleButton.h"
#include "ui/look/VerticalDivider.h"
#include "ui/views/IOscilloscopeControls.h"
#include "ui/views/ISpectrumControls.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

class AnalyticsManager;

// The control strip along the bottom of the editor: view and channel modes, trace and
// output switches, the reference row, freeze, the current view's own controls and the side
// panel toggles. It steers the spectrum and the oscilloscope itself and reports everything
// that concerns the editor, the waterfall or the reference track through its callbacks.
// Message thread only, except parameterChanged, which host automation calls on the audio
// thread.
class FooterBar : public juce::Component,
                  public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr const char* kPrimaryEnableID = "outputPrimaryEnable";
    static constexpr const char* kSecondaryEnableID = "outputSecondaryEnable";
    // How often the message thread looks for output-enable changes made on other threads.
    static constexpr int kMuteIconPollMs = 25;
    static constexpr int kSourceLabelLength = 9;

    FooterBar (IChannelDisplayState& channelDisplayState, juce::AudioProcessorValueTreeState& parameterTree,
               ISpectrumControls& spectrum, IOscilloscopeControls& scope);
    ~FooterBar() override;

    std::function<void (bool shown)> onReferenceToggled;
    std::function<void (bool listening)> onListenToReferenceToggled;
    std::function<void (bool shown)> onGhostToggled;
    std::function<void (ViewMode)> onViewModeChanged;
    std::function<void (int index)> onWtfFftIndexChanged;
    std::function<void (int index)> onWtfColourSchemeChanged;
    std::function<void (int index)> onWtfScrollSpeedChanged;
    std::function<void (bool on)> onWtfReassignChanged;
    std::function<void (bool frozen)> onFreezeChanged;
    std::function<void (int mode)> onChannelModeChanged;

    // Shows the controls of a view; does nothing when it is already shown.
    void setViewMode (ViewMode mode);
    void updateButtonVisibility();
    void applyTheme();

    // REF's glyph and accent from referenceSource and referencePlaying.
    void applyReferenceGlyph();
    // Re-reads both output enables and lights or mutes the channel toggles' icons.
    void refreshMuteIcons();
    // Registers the bar for the hover events of its hinted children.
    void setHintManager (HintManager& manager);

    // Zone hints of the primary and secondary toggles, resp. GHOST; true when c was one of
    // them. x is relative to c.
    bool applyChannelPillHint (const juce::Component* c, int x);
    bool applyGhostPillHint (const juce::Component* c, int x);

    // "REF", two blanks and the source label cut or padded to nine characters.
    static juce::String makeReferenceCaption (const juce::String& sourceLabel);

    // The editor's answer to onChannelModeChanged: the waterfall takes a mode that differs from
    // its own (which clears its history), and every selection is logged as a usage event,
    // also when the mode stays the same.
    static void handleChannelModeInEditor (int mode, int waterfallMode,
                                           const std::function<void (int)>& setWaterfallMode,
                                           AnalyticsManager* analytics);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Any thread. Only marks the icons for the message thread's next look.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    IChannelDisplayState& channelState;
    juce::AudioProcessorValueTreeState& parameters;
    ISpectrumControls& spectrumControls;
    IOscilloscopeControls& scopeControls;
    // Spectrum first.
    const std::array<IVisualizerControls*, 2> visualizers;

    ViewMode viewMode = ViewMode::Spectrum;
    bool monoSum = false;
    bool referencePanelVisible = false;
    bool referenceAvailable = false;
    ReferenceSource referenceSource = ReferenceSource::Sidechain;
    bool referencePlaying = false;

    DropdownPill viewModePill;
    VerticalDivider viewDivider;
    DropdownPill channelModePill;
    ToggleButton primaryToggle;
    ToggleButton secondaryToggle;
    VerticalDivider channelDivider;
    ToggleButton referenceToggle;
    ToggleButton ghostToggle;
    VerticalDivider referenceDivider;
    ToggleButton freezeToggle;
    ToggleButton holdToggle;
    VerticalDivider scopeDivider;
    DropdownPill verticalScalePill;
    DropdownPill timeWindowPill;
    ToggleButton spectralToggle;
    VerticalDivider waterfallDivider;
    DropdownPill wtfResolutionPill;
    DropdownPill wtfColourPill;
    DropdownPill wtfSpeedPill;
    ToggleButton sharpToggle;
    ToggleButton lufsToggle;
    ToggleButton stereoToggle;

    HintManager* hintManager = nullptr;
    HintManager::HintHandle hoverHint;
    const juce::Component* lastHintComponent = nullptr;
    int lastHintZone = -1;

private:
    class MuteIconPoll : public juce::Timer
    {
    public:
        explicit MuteIconPoll (FooterBar& bar) : owner (bar) {}
        void timerCallback() override;

    private:
        FooterBar& owner;
    };

    void selectViewMode (int index);
    void switchChannelMode (int mode);
    void flipOutputEnable (const char* parameterID);
    void toggleReferencePanel();
    void setZoneHint (const juce::Component* c, int zone, const juce::String& title, const juce::String& text);
    int pillWidth (const DropdownPill& pill) const;

    std::atomic<bool> muteIconsPending { false };
    MuteIconPoll muteIconPoll { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};
