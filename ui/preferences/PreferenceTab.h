#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// One page of the preference panel. A tab records what it can restore when it is built,
// applies every change at once, restores the record on revert and writes factory defaults
// on reset; the panel calls these three on all tabs alike.
class PreferenceTab : public juce::Component
{
public:
    PreferenceTab() = default;
    ~PreferenceTab() override = default;

    // Re-reads the palette and the text size into the tab's labels and controls.
    virtual void applyTheme() {}
    // Back to the values shown when the tab was built, through the same paths as a user change.
    virtual void revert() {}
    // Factory defaults, applied and written.
    virtual void resetToDefaults() {}

    void paint (juce::Graphics& g) override;

    // Takes one 30 px row off the top of `area`: the label at the left, labelWidth scaled by
    // the text size, and the control in the rest.
    static void layoutRow (juce::Rectangle<int>& area, juce::Label& label, juce::Component& control, int labelWidth);

    // labelWidth x the text size, rounded half to even in single precision.
    static int scaledLabelWidth (int labelWidth);

    // Group cards in the tab's coordinates, drawing order; each tab's resized() refills it.
    std::vector<juce::Rectangle<int>> cards;

protected:
    // Fonts and colours shared by the tabs' captions, headings and controls.
    static juce::Font labelFont();
    static juce::Font headingFont();
    static void styleCaption (juce::Label& label);
    static void styleHeading (juce::Label& label);
    static void styleComboBox (juce::ComboBox& box);
    static void styleSlider (juce::Slider& slider);

    // Takes up to `amount` off the top of `area`, never more than it holds.
    static juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int amount);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferenceTab)
};
