// One paint of the spectrum view with all eight curves shown (live, reference and their held
// peaks), a guide line and the hover readout, in each fill mode, at 1100 x 600 (UI scale 1
// and 2) and 2200 x 1200.
// The curve image is redrawn on every frame, as it is while audio plays; the frame budget is
// the view's 16 ms tick.
#include "ui/views/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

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
}
