#pragma once

#include "ui/preferences/PreferenceTab.h"

#include <functional>

// Usage-analytics consent and high-resolution spectrum drawing. Both are written the moment
// they change and are not reverted by Cancel.
class SystemTab : public PreferenceTab
{
public:
    explicit SystemTab (std::function<void (bool)>* onHighDpiSpectrumChanged);

    void applyTheme() override;
    void resetToDefaults() override;
    void resized() override;

    juce::ComboBox analyticsBox;
    juce::ComboBox highDpiBox;

private:
    void reportHighDpi (bool on);

    std::function<void (bool)>* onHighDpiSpectrumChanged;
    juce::Label analyticsLabel { {}, "Analytics" };
    juce::Label highDpiLabel { {}, "High-DPI Spectrum" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemTab)
};
