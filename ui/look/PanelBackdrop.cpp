/*
 * Forwards each press to the owner's onClick callback when one is set.
 */
#include "ui/look/PanelBackdrop.h"

PanelBackdrop::PanelBackdrop() = default;

PanelBackdrop::~PanelBackdrop() = default;

void PanelBackdrop::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
