/*
 * Renders the owner into an ARGB image sized in physical pixels and shifted by the device-pixel
 * phase, then draws it back through the inverse transform so image pixels land on device pixels.
 * validArea holds the owner-local areas that are current: invalidate carves holes in it, paint
 * re-renders only outside it, then marks the whole bounds valid again.
 */
#include "ui/look/PixelAlignedCachedImage.h"

#include "ui/look/JuceCompat.h"
#include "ui/look/UIScale.h"

#include <cmath>

PixelAlignedCachedImage::PixelAlignedCachedImage (juce::Component& componentToCache) noexcept
    : owner (componentToCache)
{
}

void PixelAlignedCachedImage::paint (juce::Graphics& g)
{
    auto& context = g.getInternalContext();
    const auto scale = context.getPhysicalPixelScaleFactor();
    const auto phase = UIScale::devicePixelPhase (owner);
    const auto bounds = owner.getLocalBounds();

    // Example: 101 wide at scale 1.5 with phase x 0.4 gives ceil(151.9) = 152 pixels; never fewer
    // than 1.
    const auto width = juce::jmax (1, (int) std::ceil ((float) bounds.getWidth() * scale + phase.x));
    const auto height = juce::jmax (1, (int) std::ceil ((float) bounds.getHeight() * scale + phase.y));

    const auto reusable = image.isValid()
                       && image.getWidth() == width
                       && image.getHeight() == height
                       && JuceCompat::approximatelyEqual (scale, lastScale)
                       && phase.getDistanceFrom (lastPhase) <= kPhaseTolerance;

    if (! reusable)
    {
        image = juce::Image (juce::Image::ARGB, width, height, true,
                             *JuceCompat::preferredTemporaryImageType (context));
        // A lost image is simply repainted, so a backup would only cost memory.
        JuceCompat::disableImageBackup (image);
        // A new image starts with nothing valid, which forces the full render below.
        lastPhase = phase;
        validArea.clear();
        lastScale = scale;
    }

    if (UIScale::isContentLost (image))
        validArea.clear();

    const auto toImage = juce::AffineTransform::scale (scale).translated (phase.x, phase.y);

    const auto renderAll = validArea.isEmpty();

    // A full render starts from cleared pixels; a partial one keeps the valid pixels in place.
    if (renderAll)
        image.clear (image.getBounds());

    if (renderAll || ! validArea.containsRectangle (bounds))
    {
        juce::Graphics imageGraphics (image);
        auto& imageContext = imageGraphics.getInternalContext();
        imageContext.addTransform (toImage);

        // Clipping out the valid rectangles limits the repaint to the invalidated areas.
        for (auto& r : validArea)
            imageContext.excludeClipRectangle (r);

        // A non-opaque owner would blend over its old pixels, so the stale region is first
        // replaced with transparency.
        if (! owner.isOpaque() && ! renderAll)
        {
            imageContext.setFill (juce::Colours::transparentBlack);
            imageContext.fillRect (bounds, true);
            imageContext.setFill (juce::Colours::black);
        }

        owner.paintEntireComponent (imageGraphics, true);
    }

    // After painting, the whole bounds count as valid; empty bounds leave the list empty, so the
    // next paint renders everything.
    validArea.clear();
    if (! bounds.isEmpty())
        validArea.add (bounds);

    // A black colour carrying the owner's alpha applies the component's opacity to the cached
    // image.
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image, toImage.inverted(), false);
}

bool PixelAlignedCachedImage::invalidateAll()
{
    validArea.clear();
    return true;
}

bool PixelAlignedCachedImage::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void PixelAlignedCachedImage::releaseResources()
{
    image = juce::Image();
}

void setBufferedToPixelAlignedImage (juce::Component& c, bool shouldBeBuffered)
{
    if (shouldBeBuffered)
        c.setCachedComponentImage (new PixelAlignedCachedImage (c));
    else if (c.getCachedComponentImage() != nullptr)
        c.setCachedComponentImage (nullptr);
}
