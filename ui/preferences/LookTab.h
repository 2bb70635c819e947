#pragma once

#include "ui/preferences/PreferenceTab.h"

#include <functional>

class ISpectrumDisplaySettings;
class IOscilloscopeControls;

// Theme, whole-window and text scale, trace brightness, spectrum fill, split views and the
// optional strips and readouts. Every control acts at once; Cancel restores the theme, the
// fill, the tooltip and the split views and dB cursor, and keeps the rest as last chosen.
class LookTab : public PreferenceTab
{
public:
    LookTab (ISpectrumDisplaySettings& settings,
             IOscilloscopeControls* oscilloscope,
             std::function<void (float)>* onUiScaleChanged,
             std::function<void (float)>* onTextScaleChanged,
             std::function<void (bool)>* onBandHintsChanged,
             std::function<void (bool)>* onPianoKeyboardChanged,
             std::function<void()> onThemeChanged);
    ~LookTab() override;

    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;
    void resized() override;

    // The item a stored "uiScale" selects.
    static int uiScaleItemFor (bool fileAvailable, double stored);
    // The item a text size factor selects.
    static int textSizeItemFor (float textScale);

    juce::ComboBox themeBox, uiScaleBox, textSizeBox, fillBox;
    juce::Slider brightnessSlider;
    juce::ToggleButton tooltipToggle, bandHintsToggle, pianoKeysToggle,
                       splitScopeToggle, dbCursorToggle, splitSpectrumToggle;

private:
    void themeChosen();
    void uiScaleChosen();
    void textSizeChosen();
    void brightnessChanged();
    void fillChosen();
    void setThemeAndNotify (int theme);
    void reportUiScale (float scale);
    void reportTextScale (float scale);
    void reportBandHints (bool on);
    void reportPianoKeys (bool on);

    ISpectrumDisplaySettings& settings;
    IOscilloscopeControls* oscilloscope;
    std::function<void (float)>* onUiScaleChanged;
    std::function<void (float)>* onTextScaleChanged;
    std::function<void (bool)>* onBandHintsChanged;
    std::function<void (bool)>* onPianoKeyboardChanged;
    std::function<void()> onThemeChanged;

    int initialTheme;
    int initialFillMode;
    bool initialTooltip, initialScopeSplit, initialSpectrumSplit, initialDbCursor;

    juce::Label appearanceHeader { {}, "Appearance" }, layoutHeader { {}, "Layout" }, helpHeader { {}, "On-screen help" };
    juce::Label themeLabel { {}, "Theme" }, uiScaleLabel { {}, "UI Scale" }, textSizeLabel { {}, "Text Size" },
                brightnessLabel { {}, "Brightness" }, fillLabel { {}, "Fill" };
    juce::Label tooltipLabel { {}, "Show Tooltip" }, bandHintsLabel { {}, "Band Hints" }, pianoKeysLabel { {}, "Piano Keys" },
                splitScopeLabel { {}, "Split Scope" }, dbCursorLabel { {}, "Scope dB Cursor" },
                splitSpectrumLabel { {}, "Split Spectrum" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookTab)
};
