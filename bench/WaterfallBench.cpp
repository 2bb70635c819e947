// One 16 ms tick of the waterfall in its heaviest setting: 8192 points, 240 rows a second,
// sharpening on and the reference lane shown, so two frames and up to eight rows a tick.
// And one paint of the whole view with a full history, at the size it has beside the side
// panel in the default window, at UI scale 1, 2 and 1.5.
#include "ui/views/WaterfallView.h"

#include <benchmark/benchmark.h>

namespace
{
class BenchWaterfall final : public WaterfallView
{
public:
    BenchWaterfall()
    {
        stopTimer(); // the benchmark drives the ticks
        setVisible (true);
        setSize (1200, 600);
    }

    using AudioVisualizerBase::runTick;
};

void fillNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
}

void BM_WaterfallTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto sampleRate = static_cast<double> (state.range (0));
    const int samplesPerTick = static_cast<int> (sampleRate * AudioVisualizerBase::tickIntervalMs / 1000.0);

    BenchWaterfall view;
    view.setFftOrder (13);
    view.setScrollRate (240);
    view.setReassignEnabled (true);
    view.setGhostLaneVisible (true);
    view.setSampleRate (sampleRate);
    view.runTick();

    juce::AudioBuffer<float> live (2, samplesPerTick), reference (2, samplesPerTick);
    fillNoise (live, 1);
    fillNoise (reference, 2);

    // Past the warm-up, so that every tick computes its frames.
    for (int i = 0; i < 8; ++i)
    {
        view.pushStereoData (live);
        view.pushGhostData (reference);
        view.runTick();
    }

    for (auto _ : state)
    {
        view.pushStereoData (live);
        view.pushGhostData (reference);
        view.runTick();
    }

    // Time of one tick as a share of the 16 ms between ticks.
    state.counters["tick_share"] = benchmark::Counter (AudioVisualizerBase::tickIntervalMs / 1000.0,
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}
BENCHMARK (BM_WaterfallTick)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);

// range(0): UI scale in percent, range(1): reference lane shown.
void BM_WaterfallPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const float scale = static_cast<float> (state.range (0)) / 100.0f;

    BenchWaterfall view;
    view.setGhostLaneVisible (state.range (1) != 0);
    view.setSize (891, 484);
    view.setSampleRate (48000.0);
    view.runTick();

    juce::AudioBuffer<float> live (2, 768), reference (2, 768);
    for (int i = 0; i < 400; ++i)
    {
        fillNoise (live, i);
        fillNoise (reference, 1000 + i);
        view.pushStereoData (live);
        view.pushGhostData (reference);
        view.runTick();
    }

    // As the window paints it: through the scale, onto an opaque image.
    juce::Image target (juce::Image::ARGB, juce::roundToInt (891 * scale), juce::roundToInt (484 * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_WaterfallPaint)
    ->ArgNames ({ "scale%", "reference" })
    ->ArgsProduct ({ { 100, 150, 200 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);
} // namespace
