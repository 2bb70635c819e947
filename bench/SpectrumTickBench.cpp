// One analysis tick of the spectrum view at its heaviest settings: 65536 points, overlap 64,
// 1/12-octave smoothing, both curves and a reference playing, paths rebuilt. Reported as the
// share of the view's 16 ms tick.
#include "ui/views/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

namespace
{
class TickedSpectrum : public SpectrumAnalyzer
{
public:
    TickedSpectrum()
    {
        stopTimer();
        setVisible (true);
    }

    using AudioVisualizerBase::runTick;
};

juce::AudioBuffer<float> noiseBlock (int samples, int seed)
{
    juce::AudioBuffer<float> block (2, samples);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            block.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * (ch == 0 ? 0.5f : 0.3f));
    return block;
}

void BM_SpectrumTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double rate = static_cast<double> (state.range (0));
    const int samplesPerTick = static_cast<int> (rate * AudioVisualizerBase::tickIntervalMs / 1000.0);

    TickedSpectrum spectrum;
    spectrum.setSize (1200, 500);
    spectrum.setSampleRate (rate);
    spectrum.runTick();
    spectrum.setFftOrder (16);
    spectrum.setOverlapFactor (64);
    spectrum.setSmoothing (SmoothingMode::TwelfthOctave);
    spectrum.setGhostVisible (true);

    const auto live = noiseBlock (samplesPerTick, 1);
    const auto reference = noiseBlock (samplesPerTick, 2);

    // Past the warm-up, so every measured tick analyses.
    for (int filled = 0; filled < 2 * spectrum.getFftSize(); filled += samplesPerTick)
    {
        spectrum.pushStereoData (live);
        spectrum.pushGhostData (reference);
        spectrum.runTick();
    }

    for (auto _ : state)
    {
        spectrum.pushStereoData (live);
        spectrum.pushGhostData (reference);
        spectrum.runTick();
    }

    // Seconds per tick divided by the tick's 16 ms.
    state.counters["tick_share"] = benchmark::Counter (
        AudioVisualizerBase::tickIntervalMs / 1000.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_SpectrumTick)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
} // namespace
