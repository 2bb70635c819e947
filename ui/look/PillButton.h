#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A captioned or icon-only push or latching pill whose caption and icon are drawn in its
// accent colour; the background takes a tint of the accent while the toggle state is on.
// Click-toggling is on; owners that want a momentary button switch it off. Message thread only.
class PillButton : public juce::Button
{
public:
    PillButton (const juce::String& caption, juce::Colour accent, float captionFontHeight = 14.0f);
    ~PillButton() override;

    // The owner may change it and repaint.
    juce::Colour accentColour;

    // Makes the pill icon-only; text that does not parse keeps the previous icon.
    void setIcon (const juce::String& svgText);
    bool hasIcon() const noexcept { return icon != nullptr; }

    float getFontHeight() const noexcept { return fontHeight; }

    // The width the owner should give the pill at its current height.
    int getContentWidth() const;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    float fontHeight;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour { juce::Colours::black };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillButton)
};
