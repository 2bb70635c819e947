#include "ui/editor/KeyboardEngagement.h"

KeyboardEngagement::KeyboardEngagement (juce::Component& ownerToWatch, bool isRequired)
    : owner (ownerToWatch), required (isRequired)
{
    owner.addMouseListener (this, true);
    // The desktop ignores a listener that is already registered.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardEngagement::~KeyboardEngagement()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    owner.removeMouseListener (this);
}

void KeyboardEngagement::mouseDown (const juce::MouseEvent&)
{
    engaged = true;
}

void KeyboardEngagement::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr)
    {
        if (focused == &owner || owner.isParentOf (focused))
            return;

        // Pop-up menus, drop-down lists and call-out boxes live in temporary windows: opening
        // one from the editor keeps the keys.
        for (auto* c = focused; c != nullptr; c = c->getParentComponent())
        {
            if (auto* peer = c->getPeer(); peer != nullptr && c->isOnDesktop())
            {
                if ((peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
                    return;
                break;
            }
        }
    }

    engaged = false;
}
