/*
 * PixelData reports the full width and height but allocates only the band. It hands out row
 * addresses computed as if the whole image existed, offset from the band's corner, so a software
 * renderer clipped to the band writes into the band's memory. BandImage owns one PixelData and the
 * Image that wraps it. setSize keeps them when the size is unchanged.
 */
#include "ui/views/BandImage.h"

#include <cstring>

class BandImage::PixelData : public juce::ImagePixelData
{
public:
    PixelData (int w, int h) : juce::ImagePixelData (juce::Image::ARGB, w, h) {}

    void setBand (juce::Rectangle<int> area)
    {
        // The band is clipped to the image, and its rows are packed with no gap between them.
        band = area.getIntersection ({ width, height });
        lineStride = band.getWidth() * pixelStride;
        const auto bytes = static_cast<size_t> (lineStride) * static_cast<size_t> (band.getHeight());
        if (bytes > capacity)
        {
            // The memory is left uninitialised and only ever grows; a smaller or equal band reuses
            // it.
            pixels.allocate (bytes, false);
            capacity = bytes;
        }
    }

    juce::Rectangle<int> getBand() const noexcept { return band; }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // Addresses as a whole image's would be, of which only the band's are backed.
        const auto offset = static_cast<std::ptrdiff_t> (y - band.getY()) * lineStride
                            + static_cast<std::ptrdiff_t> (x - band.getX()) * pixelStride;
        bitmap.data = reinterpret_cast<juce::uint8*> (reinterpret_cast<std::intptr_t> (pixels.get()) + offset);
        bitmap.size = capacity;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;

        // Only write access tells the image's listeners that the pixels change.
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new PixelData (width, height);
        copy->setBand (band);
        // Only the band's bytes are copied, and only if anything was ever allocated.
        if (capacity > 0)
            std::memcpy (copy->pixels.get(), pixels.get(), static_cast<size_t> (lineStride) * static_cast<size_t> (band.getHeight()));
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    static constexpr int pixelStride = 4;
    juce::HeapBlock<juce::uint8> pixels;
    size_t capacity = 0;
    juce::Rectangle<int> band;
    int lineStride = 0;
};

BandImage::BandImage()
{
    // Gives every BandImage a PixelData, which setBand and getBand dereference.
    setSize (1, 1);
}

BandImage::~BandImage() = default;


void BandImage::setSize (int width, int height)
{
    width = std::max (1, width);
    height = std::max (1, height);
    // At an unchanged size, the buffer and its capacity are kept; only the band is emptied.
    if (data != nullptr && image.getWidth() == width && image.getHeight() == height)
    {
        data->setBand ({});
        return;
    }

    // A new size gets fresh pixel data; the previous data goes once nothing holds a reference to
    // it.
    data = new PixelData (width, height);
    image = juce::Image (data.get());
}

void BandImage::setBand (juce::Rectangle<int> area)
{
    data->setBand (area);
}

juce::Rectangle<int> BandImage::getBand() const noexcept
{
    return data->getBand();
}
