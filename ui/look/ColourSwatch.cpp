/*
 * Paints the swatch and runs its colour selector. A click builds a fresh selector, subscribes the
 * swatch to it and hands it to a call-out box. Each change the selector broadcasts updates the
 * stored colour, fires onColourChanged and repaints. The only link kept to the selector is a safe
 * pointer, used to unsubscribe from an earlier selector on the next click and on destruction.
 */
#include "ui/look/ColourSwatch.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

namespace
{
constexpr float kCornerRadius = 3.0f;
}

ColourSwatch::ColourSwatch() = default;

ColourSwatch::~ColourSwatch()
{
    // The box may outlive the swatch; its selector must not call back into a dead swatch.
    if (auto* selector = openSelector.getComponent())
        selector->removeChangeListener (this);
}

void ColourSwatch::setSwatchColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void ColourSwatch::setLabel (const juce::String& newLabel)
{
    label = newLabel;
    repaint();
}

void ColourSwatch::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Inset by one pixel so the 1-pixel border stroke is not clipped at the edges. A size under 2
    // gives an empty field rather than a negative one.
    const juce::Rectangle<float> field (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));

    g.setColour (colour);
    g.fillRoundedRectangle (field, kCornerRadius);

    g.setColour (ColorPalette::swatchBorder);
    g.drawRoundedRectangle (field, kCornerRadius, 1.0f);

    if (label.isNotEmpty())
    {
        // The caption colour is derived from the fill, so it stays readable on whatever colour is
        // chosen.
        g.setColour (colour.contrasting (0.8f));
        g.setFont (Typography::makeBoldFont (14.0f));
        g.drawText (label, getLocalBounds(), juce::Justification::centred, true);
    }
}

void ColourSwatch::mouseDown (const juce::MouseEvent&)
{
    // A click while a box is already open stops listening to the earlier selector, so only the
    // newest selector reports.
    if (auto* previous = openSelector.getComponent())
        previous->removeChangeListener (this);

    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop
                                                                | juce::ColourSelector::showSliders
                                                                | juce::ColourSelector::showColourspace,
                                                            4);
    selector->setCurrentColour (colour, juce::dontSendNotification);
    selector->setSize (selectorWidth, selectorHeight);
    selector->addChangeListener (this);
    openSelector = selector.get();

    juce::Component* root = getParentComponent();
    // Walks up to the nearest ancestor whose ID is contentRootId. The box is then placed in that
    // component's coordinates; without such an ancestor it is placed on the desktop.
    while (root != nullptr && root->getComponentID() != contentRootId)
        root = root->getParentComponent();

    if (root != nullptr)
        juce::CallOutBox::launchAsynchronously (std::move (selector), root->getLocalArea (this, getLocalBounds()), root);
    else
        juce::CallOutBox::launchAsynchronously (std::move (selector), getScreenBounds(), nullptr);
}

void ColourSwatch::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);
    // Ignores broadcasts from any source that is not a colour selector.
    if (selector == nullptr)
        return;

    colour = selector->getCurrentColour();

    if (onColourChanged)
        onColourChanged (colour);

    repaint();
}
