#include "tests/support/MouseEvents.h"
#include "tests/support/PictureReference.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/ThemedWidgetTest.h"
#include "tests/ui/views/SpectrumAnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using velmo::test::mouseEventAt;
using velmo::test::SpectrumProbe;

// The spectrum's picture against references rendered by the straightforward drawing it
// replaced (background, grid image, glow and a separately cleared curve image, blended one over
// the other): each fill mode, UI scale 1 and 2, every theme, and one scene with the overlays
// that follow the mouse. Only anti-aliased edges may differ, by one level.
// With VELMO_WRITE_PICTURE_REFERENCES set the test writes the references instead.
namespace
{
constexpr float kRate = 48000.0f;

// Tones at 12 Hz (the sub-bass glow), 180 Hz and 1 kHz over seeded noise; a reference at 4 kHz;
// then a quieter stretch so that the held peaks stand above the live curves.
std::unique_ptr<SpectrumProbe> makeScene (SpectrumFillMode fill)
{
    auto view = std::make_unique<SpectrumProbe>();
    view->setSize (1100, 600);
    view->useSampleRate (kRate);
    view->setGhostVisible (true);
    view->setInfinitePeak (true);
    view->setReferenceLineEnabled (1, true);
    view->setFillMode (fill);

    juce::Random random (3);
    juce::AudioBuffer<float> live (2, 1024), reference (2, 1024);
    juce::int64 position = 0;
    const auto feed = [&] (int blocks, float noise)
    {
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < 1024; ++i, ++position)
            {
                const double t = static_cast<double> (position) / kRate;
                const auto tone = [t] (double f) { return static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * f * t)); };
                const float n = noise * (random.nextFloat() * 2.0f - 1.0f);
                const float mix = 0.6f * tone (12.0) + 0.3f * tone (180.0) + 0.2f * tone (1000.0);
                live.setSample (0, i, mix + n);
                live.setSample (1, i, 0.5f * mix - n);
                reference.setSample (0, i, 0.4f * tone (4000.0) + 0.5f * n);
                reference.setSample (1, i, 0.1f * tone (4000.0));
            }
            view->pushStereoData (live);
            view->pushGhostData (reference);
            view->runTick();
        }
    };
    feed (40, 0.2f);
    feed (12, 0.02f);
    return view;
}

struct Scene
{
    const char* name;
    SpectrumFillMode fill;
    float scale;
    bool overlays;
};

const Scene kScenes[] = {
    { "none-1", SpectrumFillMode::NoFill, 1.0f, false },
    { "gradient-1", SpectrumFillMode::Gradient, 1.0f, false },
    { "solid-1", SpectrumFillMode::Solid, 1.0f, false },
    { "none-2", SpectrumFillMode::NoFill, 2.0f, false },
    { "gradient-2", SpectrumFillMode::Gradient, 2.0f, false },
    { "solid-2", SpectrumFillMode::Solid, 2.0f, false },
    { "overlays-gradient-1", SpectrumFillMode::Gradient, 1.0f, true },
};

// Two crops in logical pixels: the low end with the glow, the labels and the tones; the top
// right with the reference, the guide line legend and the band strip.
const juce::Rectangle<int> kCrops[] = { { 0, 0, 330, 600 }, { 700, 0, 400, 330 } };

juce::Image renderScene (const Scene& scene)
{
    auto view = makeScene (scene.fill);
    if (scene.overlays)
    {
        const auto plot = view->getPlotArea();
        const auto xOf = [&] (float f) { return plot.getX() + view->getDisplayRange().frequencyToX (f, plot.getWidth()); };
        view->setPianoKeyboardVisible (true);
        const auto latch = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier;
        view->mouseDown (mouseEventAt (*view, { xOf (150.0f), 11.0f }, latch));
        view->mouseUp (mouseEventAt (*view, { xOf (150.0f), 11.0f }, latch));
        view->mouseDown (mouseEventAt (*view, { xOf (2000.0f), plot.getY() + 200.0f }, juce::ModifierKeys::rightButtonModifier));
        view->mouseMove (mouseEventAt (*view, { xOf (90.0f), plot.getY() + 300.0f }));
    }

    // The UI scale reaches the view as a transform of its parent, as in the editor.
    juce::Component parent;
    const int s = static_cast<int> (scene.scale);
    parent.setSize (1100 * s, 600 * s);
    parent.addAndMakeVisible (*view);
    view->setTransform (juce::AffineTransform::scale (scene.scale));
    const auto image = velmo::test::renderComponent (parent);
    parent.removeChildComponent (view.get());
    return image;
}

class SpectrumPictureTest : public velmo::test::ThemedWidgetTest
{
protected:
    velmo::test::TemporaryHome home;
};

TEST_P (SpectrumPictureTest, MatchesTheReferencePictures)
{
    const auto theme = velmo::test::themeName (testing::TestParamInfo<ColorPalette::Theme> (GetParam(), 0));

    for (const auto& scene : kScenes)
    {
        const auto image = renderScene (scene);
        for (int c = 0; c < 2; ++c)
        {
            const auto crop = image.getClippedImage ((kCrops[c].toFloat() * scene.scale).toNearestInt());
            const auto name = juce::String (theme) + "-" + scene.name + "-" + juce::String (c);
            EXPECT_TRUE (velmo::test::matchesReference (crop, "spectrum-pictures", name));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, SpectrumPictureTest, velmo::test::allThemes, velmo::test::themeName);
}
