#pragma once

#include <juce_graphics/juce_graphics.h>

// Stand-ins for a few newer framework calls that the JUCE release we build on lacks.
// Each gives the behaviour the newer call has on Linux, where every image is a software
// image and fonts come through FreeType.
namespace JuceCompat
{
// A typeface from font file bytes, or null when the bytes are missing or not a font
// (the framework itself hands back an empty typeface then).
juce::Typeface::Ptr createTypefaceFromMemory (const void* data, size_t numBytes);

// Whether an image held by a graphics device reports its content gone for good. Software
// images have no device copy, so this is false for them.
bool isImageContentLost (const juce::Image& image);

// Stops a device-held image from keeping a backup copy; nothing to do for software images.
void disableImageBackup (juce::Image& image);

// The image type a context prefers for scratch images.
std::unique_ptr<juce::ImageType> preferredTemporaryImageType (juce::LowLevelGraphicsContext& context);

// The advance width of a single line of text.
float getStringWidth (const juce::Font& font, const juce::String& text);

// Floats equal within the smallest normal value or one epsilon of the larger magnitude;
// non-finite values only equal themselves.
bool approximatelyEqual (float a, float b) noexcept;
}
