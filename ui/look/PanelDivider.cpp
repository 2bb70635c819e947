/*
 * Tracks hover and press to tint the one-pixel centre line, and turns each drag event into a
 * horizontal delta for onDrag by remembering the last screen x.
 */
#include "ui/look/PanelDivider.h"

#include "ui/look/ColorPalette.h"

PanelDivider::PanelDivider()
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

PanelDivider::~PanelDivider() = default;

void PanelDivider::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PanelDivider::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PanelDivider::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    // Screen coordinates: the divider itself moves while the owner resizes around it.
    lastScreenX = e.source.getScreenPosition().x;
    repaint();
}

void PanelDivider::mouseDrag (const juce::MouseEvent& e)
{
    const auto x = e.source.getScreenPosition().x;

    // A step from screen x 400 to 395 reports +5. The stored x is updated even when no callback is
    // set, so the next delta is still measured from the latest position.
    if (onDrag)
        onDrag (lastScreenX - x);

    lastScreenX = x;
}

void PanelDivider::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}

void PanelDivider::paint (juce::Graphics& g)
{
    g.setColour ((hovered || dragging) ? ColorPalette::primaryGreen.withAlpha (0.45f) : ColorPalette::border);

    if (getHeight() > 0)
        g.fillRect (getWidth() / 2, 0, 1, getHeight());
}
