#include "ui/look/WindowRenderer.h"

#include <cmath>

WindowRenderer::WindowRenderer (const juce::Image& image, juce::Point<int> origin, const juce::RectangleList<int>& initialClip)
    : juce::LowLevelGraphicsSoftwareRenderer (image, origin, initialClip),
      oddOrigin ((origin.y & 1) != 0)
{
}

juce::AffineTransform WindowRenderer::glyphTransform (const juce::AffineTransform& transform, float deviceY,
                                                      float deviceScaleY, bool oddOrigin) noexcept
{
    const float below = std::floor (deviceY);
    if (! oddOrigin || deviceY - below != 0.5f || ! (deviceScaleY > 0.0f))
        return transform;

    // At an even origin the glyph goes to the even row of the whole window, which is the odd
    // row of an image whose origin is odd.
    const bool toBelow = (static_cast<long long> (below) & 1) != 0;
    constexpr float nudge = 1.0f / 64.0f;
    return transform.translated (0.0f, (toBelow ? -nudge : nudge) / deviceScaleY);
}

void WindowRenderer::drawGlyph (int glyphNumber, const juce::AffineTransform& transform)
{
    const auto& state = *stack;
    if (! oddOrigin || ! transform.isOnlyTranslation() || state.transform.isRotated)
    {
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
        return;
    }

    // Where the framework's glyph cache will place the glyph, in the image's pixels.
    const juce::Point<float> at (transform.getTranslationX(), transform.getTranslationY());
    const auto device = state.transform.isOnlyTranslated ? at + state.transform.offset.toFloat() : state.transform.transformed (at);
    const float scaleY = state.transform.isOnlyTranslated ? 1.0f : state.transform.complexTransform.mat11;
    LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, glyphTransform (transform, device.y, scaleY, oddOrigin));
}
