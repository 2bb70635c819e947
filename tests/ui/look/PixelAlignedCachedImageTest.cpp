/*
 * Tests UIScale's device-pixel phase and lost-content helpers, and PixelAlignedCachedImage, a
 * cached component image that renders its owner into an image matched to the scaled bounds plus
 * the fractional device-pixel offset. The fixture puts a paint-counting child inside a parent
 * whose translation supplies that fractional offset. It then paints the cache directly through a
 * Graphics with a scale transform. The tests read the cached image, its last scale and phase, its
 * valid area and the child's paint count. From these they check when the cache rebuilds,
 * re-renders only a dirty area, or keeps its image, and how it draws back at the owner's place and
 * alpha.
 */
#include "ui/look/PixelAlignedCachedImage.h"
#include "ui/look/UIScale.h"

#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::pixelIs;

// Counts its paints and fills itself with a colour that a test can change.
struct CountingComponent : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        // A transparent fill paints nothing, so an invalidated area is left to whatever the cache
        // does before painting.
        if (! fill.isTransparent())
            g.fillAll (fill);
    }

    // The tests compare this count before and after a paint to tell a fresh render from a reused
    // image.
    int paints = 0;
    juce::Colour fill { juce::Colours::red };
};

// A parent whose transform puts the cached child at a fractional screen position.
struct Fixture : testing::Test
{
    Fixture()
    {
        parent.setBounds (0, 0, 400, 200);
        parent.addAndMakeVisible (child);
        child.setBounds (10, 0, 100, 20);
        // Installed after the child is placed, so the first paint sees its final bounds.
        setBufferedToPixelAlignedImage (child, true);
    }

    // The cast result is dereferenced unchecked. It is only usable while the child's pixel-aligned
    // cache is installed, which the constructor does.
    PixelAlignedCachedImage& cache() { return *dynamic_cast<PixelAlignedCachedImage*> (child.getCachedComponentImage()); }

    void setOffset (float x, float y = 0.0f) { parent.setTransform (juce::AffineTransform::translation (x, y)); }

    // Paints the child's cache into a context that scales by `scale`, as a peer would.
    juce::Image paintAt (float scale)
    {
        // A cleared ARGB target, so pixels the cache leaves alone read as transparent.
        juce::Image target (juce::Image::ARGB, 200, 60, true);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        cache().paint (g);
        return target;
    }

    juce::Component parent;
    CountingComponent child;
};

TEST (UIScale, PhaseIsTheFractionalDevicePixelOfTheOrigin)
{
    struct Case { float x, y, scale, expectedX, expectedY; };
    const Case cases[] = {
        { 10.5f, 0.0f, 1.5f, 0.75f, 0.0f },
        { 12.5f, 2.0f, 1.5f, 0.75f, 0.0f },
        { 10.6f, 1.0f, 1.5f, 0.9f, 0.5f },
        { 3.0f, 7.0f, 1.0f, 0.0f, 0.0f },
        { -0.25f, 0.4f, 2.0f, 0.5f, 0.8f },
    };
    for (const auto& c : cases)
    {
        const auto phase = UIScale::devicePixelPhase ({ c.x, c.y }, c.scale);
        EXPECT_NEAR (phase.x, c.expectedX, 1.0e-4f) << c.x << " at " << c.scale;
        EXPECT_NEAR (phase.y, c.expectedY, 1.0e-4f) << c.y << " at " << c.scale;
        // Whatever the sign of the origin, the x phase stays in the range [0, 1).
        EXPECT_LT (phase.x, 1.0f);
        EXPECT_GE (phase.x, 0.0f);
    }
}

TEST (UIScale, ContentOfNullAndSoftwareImagesIsNeverLost)
{
    // A null image, a default ARGB image and an explicit software image never report lost content.
    EXPECT_FALSE (UIScale::isContentLost (juce::Image()));
    EXPECT_FALSE (UIScale::isContentLost (juce::Image (juce::Image::ARGB, 4, 4, true)));
    EXPECT_FALSE (UIScale::isContentLost (juce::Image (juce::Image::RGB, 4, 4, true, juce::SoftwareImageType())));
}

TEST_F (Fixture, PhaseOfAComponentFollowsItsScreenOrigin)
{
    setOffset (0.5f, 0.25f);
    // Tests run on a display of scale 1 (or none at all).
    const auto phase = UIScale::devicePixelPhase (child);
    EXPECT_NEAR (phase.x, 0.5f, 1.0e-4f);
    EXPECT_NEAR (phase.y, 0.25f, 1.0e-4f);
}

TEST_F (Fixture, ImageCoversTheScaledBoundsPlusThePhase)
{
    // At scale 1.5 the 100 x 20 child needs 150 x 30 device pixels. The 0.5 x phase adds one
    // column, while the y phase of 0 leaves the height at 30.
    setOffset (0.5f);
    paintAt (1.5f);

    EXPECT_EQ (cache().getImage().getWidth(), 151);  // ceil (150 + 0.5)
    EXPECT_EQ (cache().getImage().getHeight(), 30);
    EXPECT_FLOAT_EQ (cache().getLastScale(), 1.5f);
    EXPECT_NEAR (cache().getLastPhase().x, 0.5f, 1.0e-4f);
    EXPECT_EQ (child.paints, 1);
}

TEST_F (Fixture, RebuildsOnlyWhenSizeScaleOrPhaseMove)
{
    setOffset (0.5f);
    paintAt (1.5f);
    // The pixel-data pointer identifies the image: a different pointer after a paint means the
    // cache allocated a new one.
    const auto* firstPixels = cache().getImage().getPixelData();

    // The steps run in order and each compares against the previous step's image, so every row
    // inherits the offset, scale and size left by the rows above it.
    struct Step { const char* what; std::function<void()> change; float scale; bool rebuilt; };
    const Step steps[] = {
        { "nothing", [] {}, 1.5f, false },
        // Moved through the parent: a component that is not showing drops its cache on any
        // move of its own, which would hide what the cache decides.
        { "whole-pixel move", [this] { setOffset (2.5f); }, 1.5f, false },
        { "phase jitter of 0.005", [this] { setOffset (2.505f); }, 1.5f, false },
        { "phase move of 0.1", [this] { setOffset (2.605f); }, 1.5f, true },
        { "context scale", [] {}, 2.0f, true },
        { "size", [this] { child.setSize (90, 20); }, 2.0f, true },
    };

    auto* previousPixels = firstPixels;
    for (const auto& step : steps)
    {
        const auto paintsBefore = child.paints;
        step.change();
        paintAt (step.scale);
        const auto* pixels = cache().getImage().getPixelData();
        EXPECT_EQ (pixels != previousPixels, step.rebuilt) << step.what;
        // A rebuild must come with exactly one paint of the child, and a reuse with none.
        EXPECT_EQ (child.paints - paintsBefore, step.rebuilt ? 1 : 0) << step.what;
        previousPixels = pixels;
    }
}

// Invalidating everything re-renders into the existing image. Releasing resources drops the image,
// and the next paint allocates and renders again.
TEST_F (Fixture, InvalidationReleaseAndLostContentRenderAgain)
{
    paintAt (1.0f);
    const auto* pixels = cache().getImage().getPixelData();

    EXPECT_TRUE (cache().invalidateAll());
    paintAt (1.0f);
    EXPECT_EQ (child.paints, 2);
    EXPECT_EQ (cache().getImage().getPixelData(), pixels);  // same size, scale and phase: image kept

    cache().releaseResources();
    EXPECT_FALSE (cache().getImage().isValid());
    paintAt (1.0f);
    EXPECT_EQ (child.paints, 3);
    EXPECT_TRUE (cache().getImage().isValid());
}

// With zero width the image is still one pixel wide, but no area is ever valid, so both paints
// render the child.
TEST_F (Fixture, AZeroWidthComponentRendersFullyEveryTime)
{
    child.setSize (0, 20);
    paintAt (1.0f);
    paintAt (1.0f);
    EXPECT_EQ (cache().getImage().getWidth(), 1);
    EXPECT_TRUE (cache().getValidArea().isEmpty());
    EXPECT_EQ (child.paints, 2);
}

TEST_F (Fixture, PartialInvalidationRerendersOnlyThatArea)
{
    // Opaque, in contrast to the next test, where a non-opaque owner's dirty area is cleared
    // first.
    child.setOpaque (true);
    paintAt (1.0f);

    child.fill = juce::Colours::blue;
    // Only the 20 x 10 rectangle at (40, 5) is dirty. The repaint must turn it blue and leave red
    // pixels to its left (10, 10) and above it (50, 2).
    EXPECT_TRUE (cache().invalidate ({ 40, 5, 20, 10 }));
    const auto out = paintAt (1.0f);

    EXPECT_EQ (child.paints, 2);
    const auto& cached = cache().getImage();
    EXPECT_TRUE (pixelIs (cached, 50, 10, juce::Colours::blue, 0));
    EXPECT_TRUE (pixelIs (cached, 10, 10, juce::Colours::red, 0));
    EXPECT_TRUE (pixelIs (cached, 50, 2, juce::Colours::red, 0));
    // Drawn back at the component's place in the peer.
    EXPECT_TRUE (pixelIs (out, 50, 10, juce::Colours::blue, 0));
    EXPECT_TRUE (pixelIs (out, 5, 10, juce::Colours::red, 0));
}

TEST_F (Fixture, InvalidAreaOfATransparentOwnerIsClearedFirst)
{
    paintAt (1.0f);

    child.fill = juce::Colours::transparentBlack;
    cache().invalidate ({ 40, 5, 20, 10 });
    paintAt (1.0f);

    const auto& cached = cache().getImage();
    // The dirty area ends up transparent even though the owner painted nothing there, while pixels
    // outside it stay red.
    EXPECT_TRUE (pixelIs (cached, 50, 10, juce::Colours::transparentBlack, 0));
    EXPECT_TRUE (pixelIs (cached, 30, 10, juce::Colours::red, 0));
}

TEST_F (Fixture, DrawsBackWithTheOwnersAlpha)
{
    // The cache draws its image back with the owner's alpha, so the red comes out at half opacity.
    child.setAlpha (0.5f);
    const auto out = paintAt (1.0f);
    EXPECT_TRUE (pixelIs (out, 20, 10, juce::Colours::red.withAlpha (0.5f), 2));
}

// A one-pixel stripe every third column shows any resampling. At scale 1 with no phase, the cached
// and direct renders must match with zero tolerance.
TEST_F (Fixture, CachedDrawingMatchesDirectDrawingAtWholePixels)
{
    struct Stripes : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            for (int x = 0; x < getWidth(); x += 3)
                g.fillRect (x, 0, 1, getHeight());
        }
    } stripes;

    stripes.setBounds (0, 0, 30, 10);
    const auto direct = velmo::test::renderComponent (stripes);
    setBufferedToPixelAlignedImage (stripes, true);
    const auto cached = velmo::test::renderDrawing (30, 10, [&stripes] (juce::Graphics& g)
                                                    { stripes.getCachedComponentImage()->paint (g); });
    EXPECT_TRUE (velmo::test::imagesMatch (cached, direct, 0));
}

// Records its own destruction in the referenced flag, so a test can see that installing another
// cache deleted this one.
struct DeletionFlag : juce::CachedComponentImage
{
    explicit DeletionFlag (bool& flagToSet) : flag (flagToSet) {}
    ~DeletionFlag() override { flag = true; }
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}
    bool& flag;
};

// Installing the pixel-aligned cache deletes the component's previous cache. Turning it off leaves
// no cache, and turning it off again when none is installed keeps it null.
TEST (PixelAlignedCache, InstallingReplacesAndRemovingDeletesTheCache)
{
    juce::Component c;
    bool deleted = false;
    c.setCachedComponentImage (new DeletionFlag (deleted));

    setBufferedToPixelAlignedImage (c, true);
    EXPECT_TRUE (deleted);
    EXPECT_NE (dynamic_cast<PixelAlignedCachedImage*> (c.getCachedComponentImage()), nullptr);

    setBufferedToPixelAlignedImage (c, false);
    EXPECT_EQ (c.getCachedComponentImage(), nullptr);

    setBufferedToPixelAlignedImage (c, false);
    EXPECT_EQ (c.getCachedComponentImage(), nullptr);
}
}
