/*
 * Paints the cover shown while a file is dragged over the editor: a 60%-opaque background wash, a
 * faint blue rounded frame inset 6 pixels with a 2-pixel outline, and the text field centred in
 * bold.
 */
#include "ui/editor/DropOverlay.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

DropOverlay::DropOverlay()
{
    // Neither the overlay nor any child takes clicks.
    setInterceptsMouseClicks (false, false);
}

DropOverlay::~DropOverlay() = default;

void DropOverlay::paint (juce::Graphics& g)
{
    g.fillAll (ColorPalette::background.withAlpha (0.6f));

    // Inset 6 pixels on every side; a side shorter than 12 pixels gives a zero size rather than a
    // negative one.
    const auto frame = juce::Rectangle<float> (6.0f, 6.0f,
                                               juce::jmax (0.0f, static_cast<float> (getWidth()) - 12.0f),
                                               juce::jmax (0.0f, static_cast<float> (getHeight()) - 12.0f));
    g.setColour (ColorPalette::blueAccent.withAlpha (0.08f));
    g.fillRoundedRectangle (frame, 4.0f);
    g.setColour (ColorPalette::blueAccent);
    g.drawRoundedRectangle (frame, 4.0f, 2.0f);

    g.setColour (ColorPalette::textBright);
    g.setFont (Typography::makeBoldFont (14.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
