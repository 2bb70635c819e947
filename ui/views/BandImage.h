#pragma once

#include <juce_graphics/juce_graphics.h>

// An ARGB image of which only one band, a rectangle of it, holds pixels. Drawing into it
// clipped to the band takes the very steps that drawing into a whole image of its size takes,
// so a large layer can be rendered a band at a time, to the same pixels, in a fraction of the
// memory. Pixels outside the band must not be drawn or read.
class BandImage
{
public:
    BandImage();
    ~BandImage();

    // The size of the whole image; forgets the band.
    void setSize (int width, int height);
    // Gives the area, within the image, pixels (their values undefined). Allocates only when
    // the area is larger than any before.
    void setBand (juce::Rectangle<int> area);

    juce::Rectangle<int> getBand() const noexcept;
    juce::Image& getImage() noexcept { return image; }

private:
    class PixelData;
    juce::ReferenceCountedObjectPtr<PixelData> data;
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE (BandImage)
};
