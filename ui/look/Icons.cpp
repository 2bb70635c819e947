/*
 * Turns SVG text into drawables and recolours a drawable by swapping the colour it currently
 * carries for the wanted one, with the caller keeping that current colour in colourMemory
 * alongside the drawable.
 */
#include "ui/look/Icons.h"

namespace Icons
{
std::unique_ptr<juce::Drawable> parse (const juce::String& svgText)
{
    if (auto xml = juce::parseXML (svgText))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}

void install (std::unique_ptr<juce::Drawable>& drawable, juce::Colour& colourMemory, const juce::String& svgText)
{
    if (auto parsed = parse (svgText))
    {
        drawable = std::move (parsed);
        colourMemory = juce::Colours::black;
    }
}

void drawRecoloured (juce::Graphics& g, juce::Drawable& drawable, juce::Colour& colourMemory,
                     juce::Colour colour, juce::Rectangle<float> area)
{
    // Skipped when the colour is unchanged, so repaints in a steady state do not walk the
    // drawable's tree again.
    if (colour != colourMemory)
    {
        drawable.replaceColour (colourMemory, colour);
        colourMemory = colour;
    }

    drawable.drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}
}
