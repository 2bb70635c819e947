#include "tests/support/PictureReference.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"
#include "ui/views/WaterfallView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The waterfall's picture against references rendered by the plain drawing (the background
// filled, each lane's history image scaled up nearest-neighbour in two pieces, the axis on
// top): a lane with empty rows and the reference lane, and a history that has wrapped round,
// in every theme, at UI scale 1, 2 and 1.5, and as a snapshot draws it (twice the scale it is
// shown at). Only anti-aliased edges may differ, by one level.
namespace
{
constexpr double kRate = 48000.0;
constexpr int kWidth = 600;
constexpr int kHeight = 320;
const char* const kFolder = "waterfall-pictures";

class PictureWaterfall : public WaterfallView
{
public:
    PictureWaterfall() { stopTimer(); }

    using AudioVisualizerBase::runTick;
};

// A steady tone, a rising sweep and seeded noise; the reference a higher tone.
void feed (PictureWaterfall& view, int ticks)
{
    juce::AudioBuffer<float> live (2, 800), reference (2, 800);
    juce::Random noise (7);
    juce::int64 position = 0;
    for (int tick = 0; tick < ticks; ++tick)
    {
        for (int i = 0; i < 800; ++i, ++position)
        {
            const double t = static_cast<double> (position) / kRate;
            const double sweepPhase = 100.0 * 0.6 / std::log (2.0) * (std::exp2 (t / 0.6) - 1.0);
            const auto value = static_cast<float> (0.3 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t)
                                                   + 0.05 * std::sin (juce::MathConstants<double>::twoPi * sweepPhase))
                               + 0.02f * (noise.nextFloat() - 0.5f);
            live.setSample (0, i, value);
            live.setSample (1, i, 0.7f * value);
            const auto ref = static_cast<float> (0.2 * std::sin (juce::MathConstants<double>::twoPi * 1500.0 * t));
            reference.setSample (0, i, ref);
            reference.setSample (1, i, ref);
        }
        view.pushGhostData (reference);
        view.pushStereoData (live);
        view.runTick();
    }
}

enum class Scene
{
    Partial, // both lanes, rows left empty below the history
    Wrapped  // one lane, the history wrapped round its image, plain spectrogram, another colour scheme
};

std::unique_ptr<PictureWaterfall> makeScene (Scene scene)
{
    auto view = std::make_unique<PictureWaterfall>();
    view->setVisible (true);
    view->setSize (kWidth, kHeight);
    view->setGhostLaneVisible (scene == Scene::Partial);
    view->setReassignEnabled (scene == Scene::Partial);
    view->setSampleRate (kRate);
    view->runTick();
    feed (*view, scene == Scene::Partial ? 45 : 80);
    if (scene == Scene::Wrapped)
        view->setColourScheme (1);
    return view;
}

// Shown through a parent's transform at `shownScale`, as the editor shows its views, and
// painted at `paintScale` times the logical size.
juce::Image render (WaterfallView& view, float shownScale, float paintScale)
{
    juce::Component parent;
    parent.setSize (juce::roundToInt (kWidth * shownScale), juce::roundToInt (kHeight * shownScale));
    parent.addAndMakeVisible (view);
    view.setTransform (juce::AffineTransform::scale (shownScale));
    const auto image = velmo::test::renderComponent (parent, paintScale / shownScale);
    parent.removeChildComponent (&view);
    view.setTransform ({});
    return image;
}

juce::String themeLabel (ColorPalette::Theme theme)
{
    switch (theme)
    {
        case ColorPalette::Dark:  return "Dark";
        case ColorPalette::Light: return "Light";
        default:                  return "Balanced";
    }
}

class WaterfallPicture : public velmo::test::ThemedWidgetTest
{
};

TEST_P (WaterfallPicture, LanesWithEmptyRowsAtScale1And2)
{
    auto view = makeScene (Scene::Partial);
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto name = themeLabel (GetParam()) + "-partial-" + juce::String (scale, 0);
        EXPECT_TRUE (velmo::test::matchesReference (render (*view, scale, scale), kFolder, name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, WaterfallPicture, velmo::test::allThemes, velmo::test::themeName);

struct ScaleCase
{
    const char* name;
    float shown, painted;
    const char* reference;
    juce::Rectangle<int> crop; // in painted pixels; empty for the whole picture
};

class WaterfallPictureScale : public testing::TestWithParam<ScaleCase>
{
protected:
    juce::SharedResourcePointer<VelmoLnfHolder> holder;
};

TEST_P (WaterfallPictureScale, WrappedHistory)
{
    const auto& c = GetParam();
    auto view = makeScene (Scene::Wrapped);
    auto image = render (*view, c.shown, c.painted);
    if (! c.crop.isEmpty())
        image = image.getClippedImage (c.crop).createCopy();
    EXPECT_TRUE (velmo::test::matchesReference (image, kFolder, c.reference));
}

INSTANTIATE_TEST_SUITE_P (
    Scales, WaterfallPictureScale,
    testing::Values (ScaleCase { "Shown1", 1.0f, 1.0f, "Balanced-wrapped-1", {} },
                     ScaleCase { "Shown2", 2.0f, 2.0f, "Balanced-wrapped-2", {} },
                     ScaleCase { "Shown1Point5", 1.5f, 1.5f, "Balanced-wrapped-1.5", {} },
                     // A snapshot draws the content at twice the size, whatever the UI scale.
                     ScaleCase { "Shown1Snapshot", 1.0f, 2.0f, "Balanced-wrapped-2", {} },
                     ScaleCase { "Shown1Point5Snapshot", 1.5f, 2.0f, "Balanced-wrapped-2", {} },
                     ScaleCase { "Shown2Snapshot", 2.0f, 4.0f, "Balanced-wrapped-4-corner", { 0, 0, 1000, 640 } }),
    [] (const testing::TestParamInfo<ScaleCase>& info) { return std::string (info.param.name); });
} // namespace
