#include "core/VelmoAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (1234);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
}

// One 512-sample stereo block at 48 kHz through the whole audio callback.
void BM_ProcessBlockStereo512 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelmoAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> source (2, 512), buffer (2, 512);
    fillNoise (source);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // How many times faster than real time one block is processed.
    state.counters["x_realtime"] = benchmark::Counter (512.0 / 48000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_ProcessBlockStereo512);
}

BENCHMARK_MAIN();
