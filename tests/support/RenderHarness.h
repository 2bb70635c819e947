#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

// Renders components and drawing code into images without a window, and compares pixels.
// A failed comparison saves the image as a PNG into the test folder (VELMO_TEST_TMP) and
// names the file in the failure message.
namespace velmo::test
{
// Lays the component out at width x height and paints it with its children into an ARGB
// image of (width * scale) x (height * scale) pixels, cleared to transparent first.
juce::Image renderComponent (juce::Component& component, int width, int height, float scale = 1.0f);

// The same at the component's current size.
juce::Image renderComponent (juce::Component& component, float scale = 1.0f);

// Runs `draw` on a width x height logical canvas, scaled by `scale`, cleared to `background`.
juce::Image renderDrawing (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                           float scale = 1.0f, juce::Colour background = juce::Colours::transparentBlack);

// The folder for test output: $VELMO_TEST_TMP, or a folder in the system's temporary one.
juce::File testOutputDirectory();

// Writes the image as <current test>-<label>.png into the test folder; returns the file.
juce::File savePng (const juce::Image& image, const juce::String& label);

// Largest difference of the four channels, 0..255.
int colourDistance (juce::Colour a, juce::Colour b) noexcept;

// Share of the region's pixels within `tolerance` of `expected` (0 for an empty region).
float fractionNear (const juce::Image& image, juce::Rectangle<int> region, juce::Colour expected, int tolerance = 2);

// One pixel matches the expected colour within the tolerance.
testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2);

// At least `minFraction` of the region's pixels match (1 = every pixel).
testing::AssertionResult regionIs (const juce::Image& image, juce::Rectangle<int> region, juce::Colour expected,
                                   int tolerance = 2, float minFraction = 1.0f);

// At least one pixel of the region matches.
testing::AssertionResult regionContains (const juce::Image& image, juce::Rectangle<int> region, juce::Colour expected,
                                         int tolerance = 2);

// Same size and every pixel within the tolerance.
testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& expected, int tolerance = 2);
}
