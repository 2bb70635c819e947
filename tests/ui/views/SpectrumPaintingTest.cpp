#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/ThemedWidgetTest.h"
#include "tests/ui/views/SpectrumAnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using velmo::test::mouseEventAt;
using velmo::test::SpectrumProbe;

namespace
{
// An analyser fed a 1 kHz tone, stronger left than right, so that both the mid and the side
// curve peak there; the reference carries a 4 kHz tone.
std::unique_ptr<SpectrumProbe> makeFedAnalyser (int width = 1100, int height = 600, bool peakHold = false)
{
    auto view = std::make_unique<SpectrumProbe>();
    view->setSize (width, height);
    view->useSampleRate (48000.0);
    view->setGhostVisible (true);
    view->setInfinitePeak (peakHold);

    juce::AudioBuffer<float> live (2, 4096), reference (2, 4096);
    juce::int64 position = 0;
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < 4096; ++i, ++position)
        {
            const double t = static_cast<double> (position) / 48000.0;
            const auto tone = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t));
            const auto refTone = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 4000.0 * t));
            live.setSample (0, i, tone);
            live.setSample (1, i, 0.5f * tone);
            reference.setSample (0, i, refTone);
            reference.setSample (1, i, 0.3f * refTone);
        }
        view->pushStereoData (live);
        view->pushGhostData (reference);
        view->runTick();
    }

    // A quiet stretch, so that the live curves fall below the held peaks.
    live.clear();
    for (int block = 0; block < 4; ++block)
    {
        view->pushStereoData (live);
        view->runTick();
    }
    return view;
}

class SpectrumPaintingTest : public velmo::test::ThemedWidgetTest
{
protected:
    float xOf (const SpectrumAnalyzer& view, float frequency) const
    {
        const auto plot = view.getPlotArea();
        return plot.getX() + view.getDisplayRange().frequencyToX (frequency, plot.getWidth());
    }

    velmo::test::TemporaryHome home;
};

TEST_P (SpectrumPaintingTest, TraceIsDrawnWhereTheCurveIsAndNowhereElse)
{
    auto view = makeFedAnalyser();
    view->setSecondaryVisible (false);
    view->setGhostVisible (false);
    const auto withTrace = velmo::test::renderComponent (*view);
    view->setPrimaryVisible (false);
    const auto without = velmo::test::renderComponent (*view);

    const auto plot = view->getPlotArea();
    const int bin = static_cast<int> (std::lround (1000.0 / (48000.0 / view->getFftSize())));
    const float peakY = view->getDisplayRange().levelToY (view->getDisplayPrimary()[static_cast<size_t> (bin)],
                                                          plot.getY(), plot.getHeight());
    const int x = static_cast<int> (xOf (*view, 1000.0f));
    EXPECT_TRUE (velmo::test::regionContains (withTrace, { x - 4, static_cast<int> (peakY) - 2, 9, 20 },
                                              ColorPalette::primaryGreen, 60));

    // Above the curve, clear of grid lines, the background shows.
    EXPECT_TRUE (velmo::test::pixelIs (withTrace, static_cast<int> (xOf (*view, 750.0f)), static_cast<int> (plot.getY()) + 8,
                                       ColorPalette::background));

    // Away from the curve the two renders agree: between the tone and the floor, and above the peak.
    const int middle = static_cast<int> (plot.getCentreY());
    for (const float f : { 150.0f, 7000.0f })
    {
        const int column = static_cast<int> (xOf (*view, f));
        EXPECT_TRUE (velmo::test::imagesMatch (withTrace.getClippedImage ({ column, middle - 40, 3, 80 }),
                                               without.getClippedImage ({ column, middle - 40, 3, 80 }), 0))
            << f << " Hz";
    }
    EXPECT_TRUE (velmo::test::imagesMatch (withTrace.getClippedImage ({ x - 3, static_cast<int> (plot.getY()) + 1, 7, 8 }),
                                           without.getClippedImage ({ x - 3, static_cast<int> (plot.getY()) + 1, 7, 8 }), 0));
}

TEST_P (SpectrumPaintingTest, DrawOrderDecidesWhichFillIsOnTop)
{
    auto view = makeFedAnalyser();
    view->setFillMode (SpectrumFillMode::Solid);
    view->setDisplayBrightness (2.0f); // opaque fills
    view->setGhostVisible (false);

    const auto plot = view->getPlotArea();
    const int x = static_cast<int> (xOf (*view, 1000.0f));
    const int y = static_cast<int> (plot.getBottom()) - 4;

    const auto primaryFill = view->getPrimaryColour().withMultipliedBrightness (2.0f);
    const auto secondaryFill = view->getSecondaryColour().withMultipliedBrightness (2.0f);

    auto image = velmo::test::renderComponent (*view);
    EXPECT_TRUE (velmo::test::pixelIs (image, x, y, secondaryFill, 3)) << "default order: secondary above primary";

    view->drawOrder = { 4, 3, 0, 2, 1 };
    view->onDrawOrderChanged();
    image = velmo::test::renderComponent (*view);
    EXPECT_TRUE (velmo::test::pixelIs (image, x, y, primaryFill, 3)) << "primary last, so on top";

    // The hover crosshair stays above every curve.
    view->mouseMove (mouseEventAt (*view, { static_cast<float> (x) + 0.5f, plot.getCentreY() }));
    image = velmo::test::renderComponent (*view);
    EXPECT_FALSE (velmo::test::pixelIs (image, x, y, primaryFill, 3));
}

TEST_P (SpectrumPaintingTest, OverlaysFollowTheMouse)
{
    auto view = makeFedAnalyser();
    const auto plot = view->getPlotArea();
    const auto plain = velmo::test::renderComponent (*view);

    // Audition: the label box sits above the 0 dB line at the centre frequency.
    const float centre = 500.0f;
    view->mouseDown (mouseEventAt (*view, { xOf (*view, centre), plot.getCentreY() },
                                   juce::ModifierKeys::rightButtonModifier));
    auto image = velmo::test::renderComponent (*view);
    const int labelY = static_cast<int> (view->getDisplayRange().levelToY (0.0f, plot.getY(), plot.getHeight())) - 22;
    const int labelX = static_cast<int> (xOf (*view, centre));
    EXPECT_TRUE (velmo::test::regionContains (image, { labelX - 20, labelY, 40, 16 }, ColorPalette::textBright, 40));
    EXPECT_FALSE (velmo::test::regionContains (plain, { labelX - 20, labelY, 40, 16 }, ColorPalette::textBright, 40));
    view->mouseUp (mouseEventAt (*view, {}, juce::ModifierKeys::rightButtonModifier));

    // A latched rejecting solo of "Mid" tints its band and nothing outside it.
    view->mouseDown (mouseEventAt (*view, { xOf (*view, 1000.0f), 11.0f },
                                   juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::commandModifier));
    view->mouseUp (mouseEventAt (*view, { xOf (*view, 1000.0f), 11.0f }, juce::ModifierKeys::rightButtonModifier));
    image = velmo::test::renderComponent (*view);
    const int bottomRow = static_cast<int> (plot.getBottom()) - 2;
    const juce::Colour reject (0xffe05a4f);
    for (const float f : { 700.0f, 1800.0f })
    {
        const auto inside = image.getPixelAt (static_cast<int> (xOf (*view, f)), bottomRow);
        const auto before = plain.getPixelAt (static_cast<int> (xOf (*view, f)), bottomRow);
        EXPECT_LT (velmo::test::colourDistance (inside, reject), velmo::test::colourDistance (before, reject)) << f;
    }
    for (const float f : { 400.0f, 3000.0f })
        EXPECT_EQ (image.getPixelAt (static_cast<int> (xOf (*view, f)), bottomRow),
                   plain.getPixelAt (static_cast<int> (xOf (*view, f)), bottomRow))
            << f;

    // Hover readout: a box of background colour above and right of the pointer.
    const juce::Point<float> hover (xOf (*view, 300.0f), plot.getY() + 300.0f);
    view->mouseMove (mouseEventAt (*view, hover));
    const auto box = view->readoutBounds();
    EXPECT_EQ (box.getX(), hover.x + 12.0f);
    EXPECT_EQ (box.getBottom(), hover.y - 8.0f);
    image = velmo::test::renderComponent (*view);
    EXPECT_TRUE (velmo::test::regionContains (image, box.reduced (8.0f).toNearestInt(), ColorPalette::textLight, 40));
    EXPECT_TRUE (velmo::test::regionContains (image, box.reduced (8.0f).toNearestInt(), ColorPalette::primaryGreen, 40));
}

TEST_P (SpectrumPaintingTest, PianoKeyUnderThePointerIsHighlighted)
{
    auto view = makeFedAnalyser();
    view->setPianoKeyboardVisible (true);
    const auto plot = view->getPlotArea();
    const auto plain = velmo::test::renderComponent (*view);
    const int stripTop = static_cast<int> (plot.getBottom());

    struct Key
    {
        float frequency;
        int height;
    };
    for (const auto key : { Key { 277.18f, 10 }, Key { 261.63f, 16 } }) // C#4 is black, C4 white
    {
        view->mouseMove (mouseEventAt (*view, { xOf (*view, key.frequency), plot.getCentreY() }));
        const auto image = velmo::test::renderComponent (*view);
        const int x = static_cast<int> (xOf (*view, key.frequency)) + 2;
        for (int row = 0; row < 16; ++row)
        {
            const bool lit = image.getPixelAt (x, stripTop + row) != plain.getPixelAt (x, stripTop + row);
            EXPECT_EQ (lit, row < key.height) << key.frequency << " Hz, row " << row;
        }
    }
}

TEST_P (SpectrumPaintingTest, GuideLineLegendListsTheHighestLineFirst)
{
    auto view = std::make_unique<SpectrumProbe>();
    view->setSize (1100, 600);
    view->useSampleRate (48000.0);
    view->setReferenceLineCount (2);
    view->setReferenceLineAnchorDb (0, -3.0f);
    view->setReferenceLineColour (0, juce::Colour (0xff20c020));
    view->setReferenceLineAnchorDb (1, 6.0f);
    view->setReferenceLineSlope (1, -3.0f); // at 3 % of the width about +19 dB, above the plot
    view->setReferenceLineColour (1, juce::Colour (0xffc02020));
    view->setReferenceLineLabel (0, "Low");
    view->setReferenceLineLabel (1, "High");
    for (int i = 0; i < 2; ++i)
        view->setReferenceLineEnabled (i, true);

    view->addReferenceLine();
    view->setReferenceLineAnchorDb (2, -60.0f);
    const auto image = velmo::test::renderComponent (*view);
    const auto plot = view->getPlotArea();
    const juce::Rectangle<int> firstRow (static_cast<int> (plot.getX()) + 4, static_cast<int> (plot.getY()) + 4, 44, 16);
    EXPECT_TRUE (velmo::test::regionContains (image, firstRow, juce::Colour (0xffc02020), 60));
    EXPECT_TRUE (velmo::test::regionContains (image, firstRow.translated (0, 17), juce::Colour (0xff20c020), 60));
    EXPECT_TRUE (velmo::test::regionContains (image, firstRow.translated (0, 34), view->getReferenceLineColour (2), 60));

    // The rising line leaves the plot at the top: nothing of it in the top rows at the left.
    EXPECT_FALSE (velmo::test::regionContains (image, { static_cast<int> (plot.getX()) + 60, static_cast<int> (plot.getY()) + 2, 100, 6 },
                                               juce::Colour (0xffc02020), 60));
}

// Every fill mode with all eight curves, a guide line, a solo, the audition and the readout, at
// 1100 x 600 and at a UI scale of 2; the images are kept for review. Under the tone's peak
// the gradient tints less than the solid fill, and no fill not at all.
TEST_P (SpectrumPaintingTest, FillModesAtBothScales)
{
    const char* names[] = { "none", "gradient", "solid" };
    int distances[3] {};
    juce::Colour pixels[3], unfilled[3];

    for (int mode = 0; mode < 3; ++mode)
    {
        auto view = makeFedAnalyser (1100, 600, true);
        view->setReferenceLineEnabled (1, true);
        view->setFillMode (static_cast<SpectrumFillMode> (mode));
        const auto plot = view->getPlotArea();
        const auto image = velmo::test::renderComponent (*view);
        velmo::test::savePng (image, juce::String ("1100-") + names[mode]);

        // Under the primary curve alone, halfway between it and the floor.
        view->setSecondaryVisible (false);
        view->setGhostVisible (false);
        const int x = static_cast<int> (xOf (*view, 700.0f));
        const int bin = static_cast<int> (std::lround (700.0 / (48000.0 / view->getFftSize())));
        const float level = 0.5f * (view->getDisplayPrimary()[static_cast<size_t> (bin)] + view->getMinDb());
        const int y = static_cast<int> (view->getDisplayRange().levelToY (level, plot.getY(), plot.getHeight()));
        pixels[mode] = velmo::test::renderComponent (*view).getPixelAt (x, y);
        distances[mode] = velmo::test::colourDistance (pixels[mode], view->getPrimaryColour());
        view->setPrimaryVisible (false);
        unfilled[mode] = velmo::test::renderComponent (*view).getPixelAt (x, y);
        view->setPrimaryVisible (true);
        view->setSecondaryVisible (true);
        view->setGhostVisible (true);

        view->setPianoKeyboardVisible (true);
        const auto shift = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier;
        view->mouseDown (mouseEventAt (*view, { xOf (*view, 3000.0f), 11.0f }, shift));
        view->mouseUp (mouseEventAt (*view, { xOf (*view, 3000.0f), 11.0f }, shift));
        view->mouseDown (mouseEventAt (*view, { xOf (*view, 200.0f), plot.getY() + 200.0f },
                                       juce::ModifierKeys::rightButtonModifier));
        view->mouseMove (mouseEventAt (*view, { xOf (*view, 440.0f), plot.getY() + 350.0f }));
        velmo::test::savePng (velmo::test::renderComponent (*view), juce::String ("1100-overlays-") + names[mode]);

        juce::Component parent;
        parent.setSize (2200, 1200);
        parent.addAndMakeVisible (*view);
        view->setTransform (juce::AffineTransform::scale (2.0f));
        velmo::test::savePng (velmo::test::renderComponent (parent), juce::String ("2200-overlays-") + names[mode]);
        parent.removeChildComponent (view.get());
    }

    EXPECT_EQ (pixels[0], unfilled[0]) << "no fill leaves the area under the curve alone";
    EXPECT_NE (pixels[1], unfilled[1]);
    EXPECT_LT (distances[2], distances[1]);
    EXPECT_LT (distances[1], distances[0]);
}

// The strip lights the band under the pointer, but not while a band is soloed.
TEST_P (SpectrumPaintingTest, BandUnderThePointerIsLitUnlessOneIsSoloed)
{
    auto view = makeFedAnalyser();
    const auto plain = velmo::test::renderComponent (*view);
    const juce::Point<int> inLow (static_cast<int> (xOf (*view, 150.0f)), 5);

    view->mouseMove (mouseEventAt (*view, { xOf (*view, 150.0f), 11.0f }));
    const auto lit = velmo::test::renderComponent (*view);
    EXPECT_NE (lit.getPixelAt (inLow.x, inLow.y), plain.getPixelAt (inLow.x, inLow.y));
    const int inMid = static_cast<int> (xOf (*view, 1000.0f));
    EXPECT_EQ (lit.getPixelAt (inMid, 5), plain.getPixelAt (inMid, 5));

    const auto latch = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier;
    view->mouseDown (mouseEventAt (*view, { xOf (*view, 1000.0f), 11.0f }, latch));
    view->mouseUp (mouseEventAt (*view, { xOf (*view, 1000.0f), 11.0f }, latch));
    view->mouseMove (mouseEventAt (*view, { xOf (*view, 150.0f), 11.0f }));
    const auto soloed = velmo::test::renderComponent (*view);
    EXPECT_EQ (soloed.getPixelAt (inLow.x, inLow.y), plain.getPixelAt (inLow.x, inLow.y));
}

// At brightness 0 the live traces are neither filled nor stroked, in any fill mode.
TEST_P (SpectrumPaintingTest, BrightnessZeroHidesTheLiveTraces)
{
    auto view = makeFedAnalyser();
    view->setGhostVisible (false);
    view->setPrimaryVisible (false);
    view->setSecondaryVisible (false);
    const auto hidden = velmo::test::renderComponent (*view);
    view->setPrimaryVisible (true);
    view->setSecondaryVisible (true);
    view->setDisplayBrightness (0.0f);

    for (const auto mode : { SpectrumFillMode::NoFill, SpectrumFillMode::Gradient, SpectrumFillMode::Solid })
    {
        view->setFillMode (mode);
        EXPECT_TRUE (velmo::test::imagesMatch (velmo::test::renderComponent (*view), hidden, 0))
            << static_cast<int> (mode);
    }
}

// The monitoring flag is kept for the editor and changes nothing on screen.
TEST_P (SpectrumPaintingTest, ReferenceMonitoringIsKeptAndDrawsNothing)
{
    auto view = makeFedAnalyser (1100, 600, true);
    const auto before = velmo::test::renderComponent (*view);
    view->setReferenceMonitoring (true);
    EXPECT_TRUE (view->isReferenceMonitoring());
    EXPECT_TRUE (velmo::test::imagesMatch (velmo::test::renderComponent (*view), before, 0));
}

INSTANTIATE_TEST_SUITE_P (Themes, SpectrumPaintingTest, velmo::test::allThemes, velmo::test::themeName);

//==============================================================================
// At a UI scale of 2 the grid and the curves are drawn at device resolution (the curves at 1
// with the high-resolution setting off); small scale changes keep the grid image.
TEST (SpectrumImageScale, CurveAndGridImagesFollowTheDeviceScale)
{
    velmo::test::TemporaryHome home;
    auto view = makeFedAnalyser();
    juce::Component parent;
    parent.setSize (2200, 1200);
    parent.addAndMakeVisible (*view);

    const auto renderAt = [&] (float scale)
    {
        view->setTransform (juce::AffineTransform::scale (scale));
        velmo::test::renderComponent (parent);
    };

    renderAt (2.0f);
    EXPECT_EQ (view->getGridImage().getWidth(), 2200);
    EXPECT_EQ (view->getCurveImage().getWidth(), 2200);
    EXPECT_EQ (view->getCurveImage().getHeight(), 1200);

    view->setHighDpiSpectrum (false);
    renderAt (2.0f);
    EXPECT_EQ (view->getCurveImage().getWidth(), 1100);

    renderAt (1.0f);
    EXPECT_EQ (view->getGridImage().getWidth(), 1100);
    renderAt (1.005f);
    EXPECT_EQ (view->getGridImage().getWidth(), 1100) << "within the tolerance";
    renderAt (1.02f);
    EXPECT_EQ (view->getGridImage().getWidth(), 1122);

    parent.removeChildComponent (view.get());
}
}

namespace
{
// New curves are drawn into the same image while the size stays; a resize makes a new one.
// A snapshot renders the view at its own scale: the caches follow the drawing context, so the
// picture is as sharp as the snapshot, and the next plain paint goes back to the window's scale.
TEST (SpectrumImageScale, CachesFollowTheScaleTheViewIsDrawnAt)
{
    velmo::test::TemporaryHome home;
    auto view = makeFedAnalyser();
    view->setSize (1100, 600);

    velmo::test::renderComponent (*view, 1100, 600, 2.0f);
    EXPECT_EQ (view->getGridImage().getWidth(), 2200);
    EXPECT_EQ (view->getCurveImage().getWidth(), 2200);

    velmo::test::renderComponent (*view, 1100, 600, 1.0f);
    EXPECT_EQ (view->getGridImage().getWidth(), 1100);
    EXPECT_EQ (view->getCurveImage().getWidth(), 1100);
}

TEST (SpectrumImageScale, CurveImageIsReusedWhileTheSizeStays)
{
    velmo::test::TemporaryHome home;
    auto view = makeFedAnalyser();
    velmo::test::renderComponent (*view);
    const auto* pixels = view->getCurveImage().getPixelData();
    ASSERT_NE (pixels, nullptr);

    view->setDisplayBrightness (1.5f);
    velmo::test::renderComponent (*view);
    EXPECT_FALSE (view->isCurvesDirty());
    EXPECT_EQ (view->getCurveImage().getPixelData(), pixels);

    view->setSize (900, 500);
    velmo::test::renderComponent (*view);
    EXPECT_EQ (view->getCurveImage().getWidth(), 900);

    // An empty view lets its curve image go and draws only the background.
    view->setSize (0, 500);
    juce::Image canvas (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (canvas);
        view->paint (g);
    }
    EXPECT_FALSE (view->getCurveImage().isValid());
}
}
