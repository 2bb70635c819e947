/*
 * Wraps a few framework calls behind one interface: typeface creation rejects null or empty input
 * and nameless results, the image calls do nothing or report nothing lost, scratch images use the
 * native type, and float comparison is relative.
 */
#include "ui/look/JuceCompat.h"

#include <cmath>
#include <limits>

namespace JuceCompat
{
juce::Typeface::Ptr createTypefaceFromMemory (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes);

    // FreeType failing to parse the bytes still yields an object, just one without a name.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

bool isImageContentLost (const juce::Image& image)
{
    juce::ignoreUnused (image);
    return false;
}

void disableImageBackup (juce::Image& image)
{
    juce::ignoreUnused (image);
}

std::unique_ptr<juce::ImageType> preferredTemporaryImageType (juce::LowLevelGraphicsContext& context)
{
    juce::ignoreUnused (context);
    return std::make_unique<juce::NativeImageType>();
}

float getStringWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

bool approximatelyEqual (float a, float b) noexcept
{
    // NaN compares unequal even to itself, so NaN is never equal here, while an infinity equals
    // only the same infinity.
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    // The min() bound catches values near zero where the relative bound collapses; otherwise,
    // e.g., 1.0f and 1.0f + epsilon count as equal.
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
}
