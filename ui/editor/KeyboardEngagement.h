#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Inside a host the editor takes keys only after the user clicked into it, and gives them
// back when the keyboard focus moves to another window.
class KeyboardEngagement : public juce::MouseListener,
                           public juce::FocusChangeListener
{
public:
    KeyboardEngagement (juce::Component& owner, bool required);
    ~KeyboardEngagement() override;

    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    // Keys are blocked while engagement is required and the user has not engaged.
    bool blocksKeys() const noexcept { return required && ! engaged; }

    juce::Component& owner;
    const bool required;
    bool engaged = false;

private:
    JUCE_DECLARE_NON_COPYABLE (KeyboardEngagement)
};
