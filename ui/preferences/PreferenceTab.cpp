/*
 * Shared drawing and layout helpers for the preference pages. Each tab's resized carves rows with
 * takeTop and layoutRow and records its card rectangles. paint then fills and outlines those cards
 * behind the tab's children. The style helpers apply the current palette and text size.
 */
#include "ui/preferences/PreferenceTab.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

#include <cmath>

namespace
{
constexpr float kCardCorner = 4.0f;
constexpr float kCardFillAlpha = 0.22f;
constexpr int kRowHeight = 30;
constexpr float kFontHeight = 14.0f;
}

void PreferenceTab::paint (juce::Graphics& g)
{
    for (const auto& card : cards)
    {
        // Cards squeezed to zero size by takeTop are skipped.
        if (card.getWidth() <= 0 || card.getHeight() <= 0)
            continue;

        g.setColour (ColorPalette::border.withAlpha (kCardFillAlpha));
        g.fillRoundedRectangle (card.toFloat(), kCardCorner);

        // Half a pixel in, so the 1 px outline covers whole pixels.
        g.setColour (ColorPalette::border);
        g.drawRoundedRectangle ((float) card.getX() + 0.5f, (float) card.getY() + 0.5f,
                                (float) juce::jmax (card.getWidth() - 1, 0),
                                (float) juce::jmax (card.getHeight() - 1, 0),
                                kCardCorner, 1.0f);
    }
}

int PreferenceTab::scaledLabelWidth (int labelWidth)
{
    const float scaled = (float) labelWidth * Typography::textScale;
    // std::nearbyint in the default rounding mode rounds to nearest. At a text size of 1.5, 120
    // gives 180.
    return (int) std::nearbyint (scaled);
}

void PreferenceTab::layoutRow (juce::Rectangle<int>& area, juce::Label& label, juce::Component& control, int labelWidth)
{
    const auto row = takeTop (area, kRowHeight);
    // The label is never wider than the row. The control gets the rest, which can be 0.
    const int lw = juce::jmin (scaledLabelWidth (labelWidth), row.getWidth());
    label.setBounds (row.getX(), row.getY(), lw, row.getHeight());
    control.setBounds (row.getX() + lw, row.getY(), row.getWidth() - lw, row.getHeight());
}

juce::Rectangle<int> PreferenceTab::takeTop (juce::Rectangle<int>& area, int amount)
{
    // The amount is clamped to between 0 and the remaining height, so a negative amount takes
    // nothing.
    return area.removeFromTop (juce::jlimit (0, juce::jmax (0, area.getHeight()), amount));
}

juce::Font PreferenceTab::labelFont()
{
    return Typography::makeFixedFont (kFontHeight * Typography::textScale);
}

juce::Font PreferenceTab::headingFont()
{
    return labelFont().boldened();
}

void PreferenceTab::styleCaption (juce::Label& label)
{
    label.setFont (labelFont());
    // A minimum scale of 1 keeps the text from being squeezed horizontally to fit.
    label.setMinimumHorizontalScale (1.0f);
    label.setColour (juce::Label::textColourId, ColorPalette::textBright);
}

void PreferenceTab::styleHeading (juce::Label& label)
{
    label.setFont (headingFont());
    label.setMinimumHorizontalScale (1.0f);
    label.setColour (juce::Label::textColourId, ColorPalette::panelHeading);
}

void PreferenceTab::styleComboBox (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::textColourId, ColorPalette::textBright);
    box.setColour (juce::ComboBox::arrowColourId, ColorPalette::textBright);
    box.setColour (juce::ComboBox::backgroundColourId, ColorPalette::panel);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    // Repaints so the new colours show at once.
    box.repaint();
}

void PreferenceTab::styleSlider (juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxTextColourId, ColorPalette::textBright);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, ColorPalette::panel);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.repaint();
}
