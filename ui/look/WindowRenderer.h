#pragma once

#include <juce_graphics/juce_graphics.h>

// The software renderer a window paints through. A window repaints only what changed, into
// an image whose origin is the top-left of the changed area, so the same text lands at a
// different row offset on each repaint. The framework places a glyph on the nearest row,
// rounding halves to even, which moves a glyph that sits exactly between two rows by one
// pixel whenever that offset is odd: captions would jump as their neighbours repaint. This
// renderer rounds those glyphs as a paint of the whole window does.
class WindowRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    WindowRenderer (const juce::Image& image, juce::Point<int> origin, const juce::RectangleList<int>& initialClip);

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override;

    // The transform drawGlyph hands on: a glyph between two rows moves a little towards the
    // row a paint at an even origin puts it on; any other is left as it is.
    static juce::AffineTransform glyphTransform (const juce::AffineTransform& transform, float deviceY, float deviceScaleY,
                                                 bool oddOrigin) noexcept;

private:
    const bool oddOrigin;
};
