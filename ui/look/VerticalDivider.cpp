/*
 * Paints a one-pixel line in the border colour down the middle of the component, inset from top
 * and bottom.
 */
#include "ui/look/VerticalDivider.h"

#include "ui/look/ColorPalette.h"

VerticalDivider::VerticalDivider()
{
    setInterceptsMouseClicks (false, false);
}

VerticalDivider::~VerticalDivider() = default;

void VerticalDivider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto lineHeight = juce::jmax (h - 2.0f * verticalInset, 0.0f);

    if (lineHeight <= 0.0f)
        return;

    // Truncating x keeps the line on a single column: a 9-pixel-wide divider gives 4 + 0.5 = 4.5,
    // so column 4.
    const auto x = (int) (horizontalInset + juce::jmax (w - 2.0f * horizontalInset, 0.0f) / 2.0f);
    g.setColour (ColorPalette::border);
    g.fillRect (juce::Rectangle<float> ((float) x, verticalInset, 1.0f, lineHeight));
}
