/*
 * Paints components and drawing code into ARGB images and checks them pixel by pixel, where two
 * colours differ by their largest channel difference. Both forms of `renderComponent` end in
 * `renderDrawing`. The region checks count matching pixels through `fractionNear`. Every check
 * returns a gtest result. On a mismatch it writes the image as a PNG, named after the running test
 * and a label, into the test output folder, and adds the file's path to the message.
 */
#include "tests/support/RenderHarness.h"

namespace velmo::test
{
namespace
{
    // "Suite.Test" keeps the PNGs of different tests apart; outside a running test the name is
    // "no-test".
    juce::String currentTestName()
    {
        if (auto* info = testing::UnitTest::GetInstance()->current_test_info())
            return juce::String (info->test_suite_name()) + "." + info->name();
        return "no-test";
    }

    // The `true` argument includes alpha in the text.
    juce::String describe (juce::Colour c)
    {
        return c.toDisplayString (true);
    }

    testing::AssertionResult failWithImage (const juce::Image& image, const juce::String& label,
                                            const juce::String& message)
    {
        const auto file = savePng (image, label);
        return testing::AssertionFailure() << message << " (image saved to "
                                           << file.getFullPathName() << ")";
    }

    // The whole region must lie inside the image, so callers reject a region that is partly
    // outside instead of clipping it.
    bool isInside (const juce::Image& image, juce::Rectangle<int> region)
    {
        return image.getBounds().contains (region);
    }
}

juce::Image renderComponent (juce::Component& component, int width, int height, float scale)
{
    // Setting the size runs the component's layout, so its children are placed before painting.
    component.setSize (width, height);
    return renderComponent (component, scale);
}

juce::Image renderComponent (juce::Component& component, float scale)
{
    return renderDrawing (component.getWidth(), component.getHeight(),
                          [&component] (juce::Graphics& g) { component.paintEntireComponent (g, false); },
                          scale);
}

juce::Image renderDrawing (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                           float scale, juce::Colour background)
{
    // Each side is at least one pixel: a width of 3 at scale 0.1 rounds to 0 and becomes 1, and a
    // width of 101 at scale 1.5 gives 152. The `true` argument clears the image to transparent.
    juce::Image image (juce::Image::ARGB,
                       juce::jmax (1, juce::roundToInt ((float) width * scale)),
                       juce::jmax (1, juce::roundToInt ((float) height * scale)),
                       true);
    {
        juce::Graphics g (image);
        // The image is already cleared, so a transparent background needs no fill.
        if (! background.isTransparent())
            g.fillAll (background);
        // The transform is added after the fill, so `draw` works in logical units.
        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
    }
    // The Graphics object ends with its block, before the image is returned.
    return image;
}

juce::File testOutputDirectory()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VELMO_TEST_TMP", {});
    // The environment variable wins over the temporary folder.
    auto dir = fromEnvironment.isNotEmpty()
                 ? juce::File (fromEnvironment)
                 : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmo-test-tmp");
    dir.createDirectory();
    return dir;
}

juce::File savePng (const juce::Image& image, const juce::String& label)
{
    // createLegalFileName replaces characters that are not allowed in file names, such as the
    // slashes of parametrised test names.
    const auto name = juce::File::createLegalFileName (currentTestName() + "-" + label + ".png");
    auto file = testOutputDirectory().getChildFile (name);
    // JUCE's FileOutputStream appends to an existing file, so an old picture with the same name is
    // removed first.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
    // The file is returned whether or not the stream could be opened.
    return file;
}

int colourDistance (juce::Colour a, juce::Colour b) noexcept
{
    // For example, (255, 10, 20, 30) against (255, 13, 20, 28) gives 3.
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                       std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

float fractionNear (const juce::Image& image, juce::Rectangle<int> region, juce::Colour expected, int tolerance)
{
    // Clipping first keeps pixels outside the image out of the count and out of the divisor: a
    // 10x10 region half outside the image counts over 50 pixels.
    region = region.getIntersection (image.getBounds());
    if (region.isEmpty())
        return 0.0f;

    int matching = 0;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), expected) <= tolerance)
                ++matching;

    return (float) matching / (float) (region.getWidth() * region.getHeight());
}

testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    if (! image.getBounds().contains (x, y))
        return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside the "
                                           << image.getWidth() << "x" << image.getHeight() << " image";

    const auto actual = image.getPixelAt (x, y);
    if (colourDistance (actual, expected) <= tolerance)
        return testing::AssertionSuccess();

    return failWithImage (image, "pixel",
                          "pixel (" + juce::String (x) + ", " + juce::String (y) + ") is " + describe (actual)
                              + ", expected " + describe (expected) + " within " + juce::String (tolerance));
}

testing::AssertionResult regionIs (const juce::Image& image, juce::Rectangle<int> region, juce::Colour expected,
                                   int tolerance, float minFraction)
{
    if (region.isEmpty() || ! isInside (image, region))
        return testing::AssertionFailure() << "region " << region.toString() << " is empty or outside the image";

    // With 100 pixels of which 97 match, the fraction is 0.97; that fails a minFraction of 1 and
    // passes one of 0.95.
    const auto fraction = fractionNear (image, region, expected, tolerance);
    if (fraction >= minFraction)
        return testing::AssertionSuccess();

    return failWithImage (image, "region",
                          juce::String (fraction * 100.0f, 1) + " % of " + region.toString() + " is "
                              + describe (expected) + ", expected at least " + juce::String (minFraction * 100.0f, 1)
                              + " % (centre pixel " + describe (image.getPixelAt (region.getCentreX(), region.getCentreY()))
                              + ")");
}

testing::AssertionResult regionContains (const juce::Image& image, juce::Rectangle<int> region, juce::Colour expected,
                                         int tolerance)
{
    if (region.isEmpty() || ! isInside (image, region))
        return testing::AssertionFailure() << "region " << region.toString() << " is empty or outside the image";

    // Any fraction above zero means at least one pixel matched.
    if (fractionNear (image, region, expected, tolerance) > 0.0f)
        return testing::AssertionSuccess();

    return failWithImage (image, "contains",
                          "no pixel of " + region.toString() + " is " + describe (expected));
}

testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& expected, int tolerance)
{
    if (actual.getBounds() != expected.getBounds())
        return testing::AssertionFailure() << "sizes differ: " << actual.getWidth() << "x" << actual.getHeight()
                                           << " against " << expected.getWidth() << "x" << expected.getHeight();

    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
            if (colourDistance (actual.getPixelAt (x, y), expected.getPixelAt (x, y)) > tolerance)
            {
                // The expected image is saved too, so both pictures can be set side by side. The
                // scan stops at the first pixel out of tolerance, going row by row from the top
                // left.
                savePng (expected, "expected");
                return failWithImage (actual, "actual",
                                      "first difference at (" + juce::String (x) + ", " + juce::String (y) + "): "
                                          + describe (actual.getPixelAt (x, y)) + " against "
                                          + describe (expected.getPixelAt (x, y)));
            }

    return testing::AssertionSuccess();
}
}
