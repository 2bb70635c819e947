#include "tests/ui/views/OscilloscopeProbe.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/PictureReference.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/ThemedWidgetTest.h"
#include "ui/look/ColorPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

using velmo::test::mouseEventAt;
using velmo::test::OscilloscopeProbe;

// The oscilloscope's picture against references rendered by the drawing that redrew the whole
// view on every tick (background, grid image and trace image blended one over the other, each
// tick drawing its new columns into the trace image): scenes that reach every layer, UI scale
// 1, 2 and 1.5, and every theme for the scenes where the themed colours show. Only
// anti-aliased edges may differ, by one level.
// With VELMO_WRITE_PICTURE_REFERENCES set the test writes the references instead.
namespace
{
constexpr double kRate = 48000.0;
constexpr int kTick = 768; // 16 ms at 48 kHz
constexpr int kViewWidth = 520;
constexpr int kViewHeight = 300;

// Repeatable noise from the sample index alone, so that the block size does not matter.
float hashNoise (long long index, int channel)
{
    auto x = static_cast<std::uint64_t> (index) * 2654435761u + static_cast<std::uint64_t> (channel) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<float> (x & 0xffff) / 32768.0f - 1.0f;
}

// A low tone, a high one and a little noise; the right channel a little different.
float music (int channel, long long index)
{
    const double t = static_cast<double> (index) / kRate;
    const auto tone = [t] (double f) { return static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * f * t)); };
    const float mix = 0.3f * tone (110.0) + 0.1f * tone (1760.0);
    return (channel == 0 ? mix : 0.8f * mix - 0.1f * tone (330.0)) + 0.05f * hashNoise (index, channel);
}

float tones (int channel, long long index)
{
    const double f = channel == 0 ? 500.0 : 6000.0;
    return static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * f * static_cast<double> (index) / kRate));
}

struct Scene
{
    const char* name;
    // Plays the scene; `frame` paints the view as a window would between ticks.
    std::function<void (OscilloscopeProbe&, const std::function<void()>& frame)> play;
};

// Free running, the default settings: a pass and a half of 16 ms ticks, so the sweep stands
// mid-window over the previous pass.
void sweep (OscilloscopeProbe& view, const std::function<void()>&)
{
    view.feed (36 * 1024, music, kTick);
}

// Left and right in lanes of their own, the reference behind them, brighter.
void splitWithReference (OscilloscopeProbe& view, const std::function<void()>&)
{
    view.setChannelMode (1);
    view.setSplitView (true);
    view.setGhostVisible (true);
    view.setSidechainAvailable (true);
    view.setDisplayBrightness (1.4f);
    juce::AudioBuffer<float> block (2, kTick);
    for (int tick = 0; tick < 50; ++tick)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kTick; ++i)
                block.setSample (c, i, 0.6f * tones (1 - c, view.fed + i) + 0.1f * hashNoise (view.fed + i, c + 2));
        view.pushGhostData (block);
        view.feed (kTick, music, kTick);
    }
}

// Spectral colouring of a low tone and a high one in lanes of their own, a whole pass to
// colour and some more.
void spectral (OscilloscopeProbe& view, const std::function<void()>&)
{
    view.setChannelMode (1);
    view.setSplitView (true);
    view.setSpectralColoring (true);
    view.feed (24000 + 40 * kTick, tones, kTick);
}

// Zoomed in around a third of the window with an offset, the readout at the pointer, and
// ticks drawn at that zoom after it.
void zoomed (OscilloscopeProbe& view, const std::function<void()>& frame)
{
    view.setTimeOffset (0.125);
    view.feed (20 * kTick, music, kTick);
    const auto plot = view.getPlotArea();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.6f;
    view.mouseWheelMove (mouseEventAt (view, { plot.getX() + 0.3f * plot.getWidth(), plot.getCentreY() }), wheel);
    frame();
    view.feed (6 * kTick, music, kTick);
    view.mouseMove (mouseEventAt (view, { plot.getX() + 0.35f * plot.getWidth(), plot.getY() + 0.3f * plot.getHeight() }));
}

// The host plays a half-beat loop in a one-beat window, the transient split, drawn at its tempo.
void hostLoop (OscilloscopeProbe& view, const std::function<void()>&)
{
    view.setChannelMode (2);
    view.setVerticalScale (1.5f);
    const double samplesPerBeat = 60.0 * kRate / 120.0;
    for (int tick = 0; tick < 60; ++tick)
    {
        const double ppq = 4.3 + static_cast<double> ((tick + 1) * kTick) / samplesPerBeat;
        const double loopStart = 4.25, loopLength = 0.5;
        const double inLoop = ppq >= loopStart + loopLength ? loopStart + std::fmod (ppq - loopStart, loopLength) : ppq;
        view.setTransportPosition (inLoop, true, loopLength, loopStart);
        view.feed (kTick, [] (int c, long long i) { return music (c, i) * (i % 6000 < 300 ? 2.5f : 1.0f); }, kTick);
    }
}

// A scene renders with its view under a parent scaled as the editor scales its content; the
// view is painted once before the audio, so that each tick draws at that scale.
juce::Image renderScene (const Scene& scene, float scale)
{
    OscilloscopeProbe view;
    view.primaryColour = ColorPalette::primaryGreen;
    view.secondaryColour = ColorPalette::secondaryAmber;
    view.applyTheme();
    view.applySampleRate (kRate);

    juce::Component parent;
    parent.setSize (juce::roundToInt (kViewWidth * scale), juce::roundToInt (kViewHeight * scale));
    parent.addAndMakeVisible (view);
    view.setBounds (0, 0, kViewWidth, kViewHeight);
    view.setTransform (juce::AffineTransform::scale (scale));

    const auto frame = [&parent] { velmo::test::renderComponent (parent); };
    frame();
    scene.play (view, frame);
    const auto image = velmo::test::renderComponent (parent);
    parent.removeChildComponent (&view);
    return image;
}

const Scene kScenes[] = {
    { "sweep", sweep },
    { "split-reference", splitWithReference },
    { "spectral", spectral },
    { "zoomed", zoomed },
    { "host-loop", hostLoop },
};

struct Rendering
{
    const char* scene;
    float scale;
    bool everyTheme;
};

const Rendering kRenderings[] = {
    { "sweep", 1.0f, true },          { "sweep", 2.0f, true },           { "sweep", 1.5f, false },
    { "split-reference", 1.0f, false }, { "split-reference", 2.0f, false }, { "spectral", 1.0f, false },
    { "spectral", 2.0f, false },      { "zoomed", 1.0f, true },          { "zoomed", 2.0f, true },
    { "host-loop", 1.0f, false },     { "host-loop", 2.0f, false },
};

class OscilloscopePictureTest : public velmo::test::ThemedWidgetTest
{
protected:
    velmo::test::TemporaryHome home;
};

TEST_P (OscilloscopePictureTest, MatchesTheReferencePictures)
{
    const auto theme = velmo::test::themeName (testing::TestParamInfo<ColorPalette::Theme> (GetParam(), 0));

    for (const auto& rendering : kRenderings)
    {
        if (! rendering.everyTheme && GetParam() != ColorPalette::Balanced)
            continue;

        const auto& scene = *std::find_if (std::begin (kScenes), std::end (kScenes), [&] (const Scene& s)
                                           { return juce::String (s.name) == rendering.scene; });
        const auto image = renderScene (scene, rendering.scale);
        const auto label = juce::String (rendering.scene) + "-" + juce::String (rendering.scale, 1);
        EXPECT_TRUE (velmo::test::matchesReference (image, "oscilloscope-pictures", juce::String (theme) + "-" + label));
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, OscilloscopePictureTest, velmo::test::allThemes, velmo::test::themeName);
}
