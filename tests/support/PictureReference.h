#pragma once

#include "tests/support/RenderHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

// Pictures kept as PNG files under tests/data/<folder>, rendered once by an earlier drawing
// of the same scene, so that a faster drawing can be held to the same picture. With
// VELMO_WRITE_PICTURE_REFERENCES set, a comparison writes the reference instead.
namespace velmo::test
{
inline juce::File pictureReferenceFile (const juce::String& folder, const juce::String& name)
{
    return juce::File (VELMO_TEST_DATA_DIR).getChildFile (folder).getChildFile (name + ".png");
}

// Pixels differ by at most one level, and only where a neighbour differs from the pixel
// itself in the reference (an anti-aliased edge); a pixel of a flat area is equal.
inline testing::AssertionResult picturesAgree (const juce::Image& actual, const juce::Image& expected)
{
    if (actual.getBounds() != expected.getBounds())
        return testing::AssertionFailure() << "size " << actual.getWidth() << "x" << actual.getHeight() << ", expected "
                                           << expected.getWidth() << "x" << expected.getHeight();

    int worst = 0, flatChanges = 0, changed = 0;
    juce::Point<int> firstBad { -1, -1 };
    for (int y = 0; y < expected.getHeight(); ++y)
    {
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto e = expected.getPixelAt (x, y);
            const int d = colourDistance (actual.getPixelAt (x, y), e);
            if (d == 0)
                continue;

            ++changed;
            worst = std::max (worst, d);
            bool edge = false;
            for (const auto& [dx, dy] : { std::pair { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } })
            {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < expected.getWidth() && ny < expected.getHeight()
                    && expected.getPixelAt (nx, ny) != e)
                    edge = true;
            }
            if (! edge || d > 1)
            {
                ++flatChanges;
                if (firstBad.x < 0)
                    firstBad = { x, y };
            }
        }
    }

    if (flatChanges == 0)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << changed << " pixels differ, worst by " << worst << ", " << flatChanges
                                       << " of them beyond one level on an edge, the first at " << firstBad.x << ","
                                       << firstBad.y;
}

// Compares with the stored reference; a mismatch saves the picture next to the test output.
inline testing::AssertionResult matchesReference (const juce::Image& actual, const juce::String& folder,
                                                  const juce::String& name)
{
    const auto file = pictureReferenceFile (folder, name);

    if (juce::SystemStats::getEnvironmentVariable ("VELMO_WRITE_PICTURE_REFERENCES", {}).isNotEmpty())
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (actual, stream))
            return testing::AssertionFailure() << "could not write " << file.getFullPathName();
        return testing::AssertionSuccess();
    }

    const auto expected = juce::ImageFileFormat::loadFrom (file);
    if (! expected.isValid())
        return testing::AssertionFailure() << "no reference " << file.getFullPathName();

    auto result = picturesAgree (actual.convertedToFormat (juce::Image::ARGB), expected.convertedToFormat (juce::Image::ARGB));
    if (! result)
        result << " (picture saved to " << savePng (actual, name).getFullPathName() << ")";
    return result;
}
}
