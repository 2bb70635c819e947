/*
 * Declares the Meters tab. The four apply methods and the controls are public, while setAll, the
 * port pointers and the initial values are private. The ports are raw pointers to std::function
 * objects owned elsewhere, which must outlive the tab.
 */
#pragma once

#include "core/SharedTypes.h"
#include "ui/preferences/PreferenceTab.h"

#include <functional>

// Loudness scale and target, goniometer mode and reset-on-play. Every change is written at
// once and reported through the panel's ports; Cancel writes and reports the opening values.
class MetersTab : public PreferenceTab
{
public:
    MetersTab (std::function<void (float, float)>* onLufsRangeChanged,
               std::function<void (float)>* onLufsTargetChanged,
               std::function<void (bool)>* onLufsResetOnPlayChanged,
               std::function<void (GoniometerMode)>* onGoniometerModeChanged);
    ~MetersTab() override;

    void applyLufsRange();
    void applyLufsTarget();
    void applyResetOnPlay();
    void applyGoniometerMode();

    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;
    void resized() override;

    juce::Slider minSlider, maxSlider, targetSlider;
    juce::ComboBox goniometerBox;
    juce::ToggleButton resetOnPlayToggle;

private:
    void setAll (float bottom, float top, float target, bool resetOnPlay, GoniometerMode mode);

    std::function<void (float, float)>* onLufsRangeChanged;
    std::function<void (float)>* onLufsTargetChanged;
    std::function<void (bool)>* onLufsResetOnPlayChanged;
    std::function<void (GoniometerMode)>* onGoniometerModeChanged;

    // Filled by the constructor and used only by revert. The initializers equal the factory values
    // in the .cpp file.
    float initialScaleMin = -15.0f, initialScaleMax = 2.0f;
    float initialTarget = -7.0f;
    bool initialResetOnPlay = false;
    GoniometerMode initialGoniometerMode = GoniometerMode::Lissajous;

    juce::Label scaleHeader { {}, "Loudness scale" };
    juce::Label minLabel { {}, "LUFS Min" }, maxLabel { {}, "LUFS Max" };
    juce::Label targetHeader { {}, "Relative readout" };
    juce::Label targetLabel { {}, "LU Target" };
    juce::Label goniometerHeader { {}, "Goniometer" };
    juce::Label goniometerLabel { {}, "Display" };
    juce::Label measurementHeader { {}, "Measurement" };
    juce::Label resetOnPlayLabel { {}, "Reset On Play" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetersTab)
};
