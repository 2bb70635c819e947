// The spectrum view with all eight curves shown (live, reference and their held peaks), a
// guide line and the hover readout, in each fill mode. The frame budget is the view's 16 ms
// tick.
// BM_SpectrumPaint: one paint of the whole view with the whole frame redrawn, as after a change
// of settings, at 1100 x 600 (UI scale 1 and 2) and 2200 x 1200.
// BM_SpectrumFrame: one frame while noise plays, at 1100 x 600 (UI scale 1 and 2): the tick
// that analyses a new frame and the paint of what it invalidated, as a host window's peer
// paints it. "paintedPx" is the area painted per frame, "paintMs" the paint alone (as the
// window's peer paints: clear, then draw), "worstPaintMs" the slowest paint.
#include "tests/support/RecordingWindow.h"
#include "ui/views/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
class PaintedSpectrum : public SpectrumAnalyzer
{
public:
    PaintedSpectrum()
    {
        stopTimer();
        setVisible (true);
    }

    using AudioVisualizerBase::runTick;
};

void fillNoise (juce::AudioBuffer<float>& block, juce::Random& random, float left, float right)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        block.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * left);
        block.setSample (1, i, (random.nextFloat() * 2.0f - 1.0f) * right);
    }
}

// A logical range(0) x range(1) view at UI scale range(2), range(3) the fill mode.
void BM_SpectrumPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int width = static_cast<int> (state.range (0));
    const int height = static_cast<int> (state.range (1));
    const int scale = static_cast<int> (state.range (2));

    PaintedSpectrum view;
    view.setSize (width, height);
    view.setSampleRate (48000.0);
    view.setGhostVisible (true);
    view.setInfinitePeak (true);
    view.setReferenceLineEnabled (1, true);
    view.setFillMode (static_cast<SpectrumFillMode> (state.range (3)));

    // The UI scale reaches the view as a transform of its parent, as in the editor.
    juce::Component parent;
    parent.setSize (width * scale, height * scale);
    parent.addAndMakeVisible (view);
    view.setTransform (juce::AffineTransform::scale (static_cast<float> (scale)));

    juce::AudioBuffer<float> live (2, 768), reference (2, 768);
    juce::Random random (7);
    for (int i = 0; i < 40; ++i)
    {
        fillNoise (live, random, 0.5f, 0.2f);
        fillNoise (reference, random, 0.3f, 0.1f);
        view.pushStereoData (live);
        view.pushGhostData (reference);
        view.runTick();
    }

    const auto plot = view.getPlotArea();
    view.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), plot.getCentre(), {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view,
                                      juce::Time::getCurrentTime(), plot.getCentre(), juce::Time::getCurrentTime(), 1,
                                      false));

    juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);
    for (auto _ : state)
    {
        view.setDisplayBrightness (view.getDisplayBrightness()); // new curves, as after a tick
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        view.paint (g);
    }
    parent.removeChildComponent (&view);
}
BENCHMARK (BM_SpectrumPaint)
    ->ArgNames ({ "w", "h", "scale", "fill" })
    ->ArgsProduct ({ { 1100 }, { 600 }, { 1, 2 }, { 0, 1, 2 } })
    ->ArgsProduct ({ { 2200 }, { 1200 }, { 1 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMillisecond);

// A logical 1100 x 600 view at UI scale range(0), range(1) the fill mode.
void BM_SpectrumFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int scale = static_cast<int> (state.range (0));

    PaintedSpectrum view;
    view.setSampleRate (48000.0);
    view.setGhostVisible (true);
    view.setInfinitePeak (true);
    view.setReferenceLineEnabled (1, true);
    view.setFillMode (static_cast<SpectrumFillMode> (state.range (1)));

    // The UI scale reaches the view as a transform of its parent, as in the editor.
    juce::Component parent;
    parent.setSize (1100 * scale, 600 * scale);
    parent.addAndMakeVisible (view);
    view.setBounds (0, 0, 1100, 600);
    view.setTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    velmo::test::RecordingWindow window (parent);
    window.setKeepsScreen (false);
    view.runTick();

    // Each tick brings one hop of samples: one new frame.
    const int hop = view.getHopSize();
    juce::Random random (7);
    std::vector<juce::AudioBuffer<float>> live, reference;
    for (int i = 0; i < 16; ++i)
    {
        live.emplace_back (2, hop);
        reference.emplace_back (2, hop);
        fillNoise (live.back(), random, 0.5f, 0.2f);
        fillNoise (reference.back(), random, 0.3f, 0.1f);
    }

    const auto plot = view.getPlotArea();
    view.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), plot.getCentre(), {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view,
                                      juce::Time::getCurrentTime(), plot.getCentre(), juce::Time::getCurrentTime(), 1,
                                      false));

    size_t block = 0;
    double paintSeconds = 0.0, worstPaint = 0.0;
    const auto frame = [&]
    {
        view.pushStereoData (live[block % live.size()]);
        view.pushGhostData (reference[block % reference.size()]);
        ++block;
        view.timerCallback();
        const auto start = std::chrono::steady_clock::now();
        const auto pixels = window.paintPending();
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        paintSeconds += seconds;
        worstPaint = std::max (worstPaint, seconds);
        return pixels;
    };
    for (int i = 0; i < 40; ++i)
        frame();
    paintSeconds = worstPaint = 0.0;

    double painted = 0.0;
    for (auto _ : state)
        painted += static_cast<double> (frame());

    const auto iterations = static_cast<double> (state.iterations());
    state.counters["paintedPx"] = benchmark::Counter (painted / iterations);
    state.counters["paintMs"] = benchmark::Counter (1000.0 * paintSeconds / iterations);
    state.counters["worstPaintMs"] = benchmark::Counter (1000.0 * worstPaint);
    parent.removeChildComponent (&view);
}
BENCHMARK (BM_SpectrumFrame)
    ->ArgNames ({ "scale", "fill" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMillisecond);
}
