#pragma once

#include "core/SharedTypes.h"
#include "ui/look/PillButton.h"
#include "ui/preferences/KeysTab.h"
#include "ui/preferences/LookTab.h"
#include "ui/preferences/MetersTab.h"
#include "ui/preferences/PreferenceTab.h"
#include "ui/preferences/RefLinesTab.h"
#include "ui/preferences/SpectrumTab.h"
#include "ui/preferences/SystemTab.h"
#include "ui/preferences/TracesTab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

class ISpectrumDisplaySettings;
class IOscilloscopeControls;

// The settings overlay: a row of tab pills over seven pages, and Save, Cancel and Reset.
// Built anew each time it opens; every control acts live, and the panel reports upward only
// through the callback members below, which its owner assigns after construction. It never
// closes itself: it asks through onCloseRequested.
class PreferencePanel : public juce::Component
{
public:
    PreferencePanel (ISpectrumDisplaySettings& settings,
                     juce::AudioProcessorValueTreeState& parameters,
                     CurveOrderViews curveOrderViews,
                     IOscilloscopeControls* oscilloscope,
                     std::function<void()> onThemeChanged);
    ~PreferencePanel() override;

    std::function<void()> onCloseRequested;
    std::function<void()> onTraceColoursChanged;
    std::function<void (float)> onUiScaleChanged;
    std::function<void (float)> onTextScaleChanged;
    std::function<void (bool)> onHighDpiSpectrumChanged;
    std::function<void (bool)> onFollowNyquistChanged;
    std::function<void (GoniometerMode)> onGoniometerModeChanged;
    std::function<void (bool)> onBandHintsChanged;
    std::function<void (bool)> onPianoKeyboardChanged;
    std::function<void (float, float)> onLufsRangeChanged;
    std::function<void (float)> onLufsTargetChanged;
    std::function<void (bool)> onLufsResetOnPlayChanged;

    // Ends a key capture, reverts every tab and asks to be closed.
    void cancel();

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int numTabs = 7;

    int getCurrentTab() const noexcept { return currentTab; }
    PreferenceTab& getTab (int index) const { return *tabs[(size_t) index]; }
    SpectrumTab& getSpectrumTab() noexcept { return spectrumTab; }
    TracesTab& getTracesTab() noexcept { return tracesTab; }
    RefLinesTab& getRefLinesTab() noexcept { return refLinesTab; }
    LookTab& getLookTab() noexcept { return lookTab; }
    MetersTab& getMetersTab() noexcept { return metersTab; }
    SystemTab& getSystemTab() noexcept { return systemTab; }
    // The editor hands the Keys tab its keyboard controller here, right after building the panel.
    KeysTab& getKeysTab() noexcept { return keysTab; }
    PillButton& getTabButton (int index) { return tabButtons[(size_t) index]; }
    PillButton& getSaveButton() noexcept { return saveButton; }
    PillButton& getCancelButton() noexcept { return cancelButton; }
    PillButton& getResetButton() noexcept { return resetButton; }

private:
    void showTab (int index);
    void save();
    void resetAll();
    void applyThemeToTabs();
    void writeTheme();

    ISpectrumDisplaySettings& settings;
    std::function<void()> onThemeChanged;

    SpectrumTab spectrumTab;
    TracesTab tracesTab;
    RefLinesTab refLinesTab;
    LookTab lookTab;
    MetersTab metersTab;
    SystemTab systemTab;
    KeysTab keysTab;

    std::array<PreferenceTab*, numTabs> tabs {};
    int currentTab = 0;

    std::array<PillButton, numTabs> tabButtons;
    PillButton saveButton, cancelButton, resetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencePanel)
};
