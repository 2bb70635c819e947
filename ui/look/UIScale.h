#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace UIScale
{
// The fractional device-pixel offset of the component's on-screen origin, each part in [0, 1).
juce::Point<float> devicePixelPhase (const juce::Component& c);

// The same for an origin in logical screen coordinates on a display of the given scale.
juce::Point<float> devicePixelPhase (juce::Point<float> screenOrigin, float displayScale) noexcept;

// True only when a device-held image reports its content gone for good.
bool isContentLost (const juce::Image& image);
}
