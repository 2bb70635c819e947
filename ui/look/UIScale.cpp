/*
 * Measures how far an on-screen origin sits from a whole device pixel and tells whether a
 * device-held image has lost its content. The component overload looks up the scale of the display
 * under the component and passes its screen origin to the pure overload, which does the
 * arithmetic.
 */
#include "ui/look/UIScale.h"

#include "ui/look/JuceCompat.h"

#include <cmath>

namespace UIScale
{
juce::Point<float> devicePixelPhase (juce::Point<float> screenOrigin, float displayScale) noexcept
{
    // Example: at scale 1.5, v = 3.0 gives device 4.5 and phase 0.5; v = -1.0 gives device -1.5,
    // floor -2, phase 0.5 again.
    const auto phaseOf = [displayScale] (float v)
    {
        const auto device = displayScale * v;
        const auto phase = device - std::floor (device);
        // Rounding can land exactly on 1 for tiny negative values.
        return phase < 1.0f ? phase : 0.0f;
    };

    return { phaseOf (screenOrigin.x), phaseOf (screenOrigin.y) };
}

juce::Point<float> devicePixelPhase (const juce::Component& c)
{
    auto displayScale = 1.0f;

    // When no display is found for the bounds, the scale stays 1.0, so the phase is taken in
    // logical pixels.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (c.getScreenBounds()))
        displayScale = (float) display->scale;

    return devicePixelPhase (c.localPointToGlobal (juce::Point<float>()), displayScale);
}

bool isContentLost (const juce::Image& image)
{
    // An invalid image is never reported as lost.
    return image.isValid() && JuceCompat::isImageContentLost (image);
}
}
