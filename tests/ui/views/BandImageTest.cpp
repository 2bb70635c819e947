#include "tests/support/RenderHarness.h"
#include "ui/views/BandImage.h"

#include <gtest/gtest.h>

namespace
{
// Anti-aliased strokes, a gradient fill and text: what the spectrum draws into the layer.
void drawScene (juce::Graphics& g)
{
    juce::Path curve;
    curve.startNewSubPath (3.3f, 70.0f);
    for (int i = 1; i <= 40; ++i)
        curve.lineTo (3.3f + 7.7f * static_cast<float> (i), 60.0f + 45.0f * std::sin (0.37f * static_cast<float> (i)));

    juce::Path area (curve);
    area.lineTo (311.3f, 130.0f);
    area.lineTo (3.3f, 130.0f);
    area.closeSubPath();

    g.addTransform (juce::AffineTransform::scale (1.5f).translated (0.25f, 0.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange.withAlpha (0.6f), 0.0f, 10.0f,
                                             juce::Colours::blue.withAlpha (0.1f), 0.0f, 130.0f, false));
    g.fillPath (area);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.strokePath (curve, juce::PathStrokeType (1.0f));
    g.drawText ("-12.3 dB", juce::Rectangle<float> (40.0f, 20.0f, 90.0f, 20.0f), juce::Justification::centred);
}
} // namespace

// Drawn a band of rows at a time, each clipped to its band, the layer holds in every band the
// very pixels that drawing the whole scene into a whole image gives, wherever the bands fall.
// (The framework moves edges beyond a clip's right side into its last column, so bands span
// the width, as in the spectrum.)
TEST (BandImage, BandsDrawnInTurnGiveTheWholeImagesPixels)
{
    constexpr int width = 480, height = 210;
    juce::Image whole (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (whole);
        drawScene (g);
    }

    BandImage layer;
    layer.setSize (width, height);
    for (const int rows : { 1, 17, 64, height })
    {
        for (int top = 0; top < height; top += rows)
        {
            const juce::Rectangle<int> band (0, top, width, std::min (rows, height - top));
            layer.setBand (band);
            ASSERT_EQ (layer.getBand(), band);

            {
                juce::Image::BitmapData pixels (layer.getImage(), band.getX(), band.getY(), band.getWidth(),
                                                band.getHeight(), juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < band.getHeight(); ++y)
                    std::fill_n (reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y)), band.getWidth(), 0u);
            }
            {
                juce::LowLevelGraphicsSoftwareRenderer context (layer.getImage(), {}, juce::RectangleList<int> (band));
                juce::Graphics g (context);
                drawScene (g);
            }

            const juce::Image::BitmapData got (layer.getImage(), band.getX(), band.getY(), band.getWidth(),
                                               band.getHeight(), juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData want (whole, band.getX(), band.getY(), band.getWidth(), band.getHeight(),
                                                juce::Image::BitmapData::readOnly);
            for (int y = 0; y < band.getHeight(); ++y)
                for (int x = 0; x < band.getWidth(); ++x)
                    ASSERT_EQ (got.getPixelColour (x, y), want.getPixelColour (x, y))
                        << "rows " << rows << ", pixel " << x + band.getX() << "," << y + band.getY();
        }
    }
}

// A larger band after smaller ones, and a band reaching past the image, stay within what the
// layer holds; a new size forgets the band.
TEST (BandImage, BandsAreKeptWithinTheImage)
{
    BandImage layer;
    layer.setSize (100, 50);
    layer.setBand ({ 0, 0, 100, 5 });
    layer.setBand ({ 0, 40, 100, 30 });
    EXPECT_EQ (layer.getBand(), juce::Rectangle<int> (0, 40, 100, 10));
    {
        juce::LowLevelGraphicsSoftwareRenderer context (layer.getImage(), {}, juce::RectangleList<int> (layer.getBand()));
        juce::Graphics g (context);
        g.fillAll (juce::Colours::red);
    }
    const juce::Image::BitmapData last (layer.getImage(), 99, 49, 1, 1, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (last.getPixelColour (0, 0), juce::Colours::red);

    layer.setSize (200, 80);
    EXPECT_TRUE (layer.getBand().isEmpty());
    EXPECT_EQ (layer.getImage().getBounds(), juce::Rectangle<int> (0, 0, 200, 80));
}
