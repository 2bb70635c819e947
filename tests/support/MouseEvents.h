#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Synthesised mouse events for driving components' handlers directly, without a window.
namespace velmo::test
{
// An event from the main mouse source at `position` (component coordinates).
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys modifiers = {}, bool wasDragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, wasDragged);
}

// A left-button press at `down` and its release at `up`, with extra modifier keys held.
inline void click (juce::Component& component, juce::Point<float> down, juce::Point<float> up,
                   juce::ModifierKeys modifiers = {})
{
    const auto held = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    component.mouseDown (mouseEventAt (component, down, held));
    component.mouseUp (mouseEventAt (component, up, modifiers));
}

inline void click (juce::Component& component, juce::Point<float> at, juce::ModifierKeys modifiers = {})
{
    click (component, at, at, modifiers);
}

// Runs the message loop for a while, so posted and timer callbacks arrive.
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
}
