// One analysis frame of the spectrum: both channels (mid/side), 1/3-octave smoothing,
// slope and ballistics on. Built twice: into VelmoBench with the FFT engine the plug-in
// uses, and into VelmoBenchFftFallback with the framework's own engine.
#include "ui/views/FFTProcessor.h"

#include <benchmark/benchmark.h>

#if JUCE_DSP_USE_STATIC_FFTW
 #include <fftw3.h>
#endif

#ifndef VELMO_FFT_ENGINE_NAME
 #define VELMO_FFT_ENGINE_NAME "plugin"
#endif

namespace
{
void BM_FFTProcessorFrame (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    constexpr double sampleRate = 48000.0;

    FFTProcessor processor;
    processor.sampleRate = sampleRate;
    processor.channelMode = 0;
    processor.decay = 0.95f;
    processor.slope = 3.0f;
    processor.setFftOrder (order, -90.0f);
    processor.precomputeSlopeGains();
    processor.setSmoothing (1);

    const auto size = static_cast<size_t> (processor.getFftSize());
    std::vector<float> left (size), right (size);
    juce::Random random (7);
    for (size_t i = 0; i < size; ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 1.0f;
        right[i] = 0.5f * left[i] + 0.25f * (random.nextFloat() * 2.0f - 1.0f);
    }

    std::vector<float> curveA (static_cast<size_t> (processor.getNumBins()), -90.0f);
    std::vector<float> curveB (curveA);
    int start = 0;

    for (auto _ : state)
    {
        processor.processBlock (left, right, start, curveA, curveB);
        start = (start + 1021) % static_cast<int> (size);
        benchmark::DoNotOptimize (curveA.data());
        benchmark::DoNotOptimize (curveB.data());
    }

    // Share of one core at overlap 64 and 48 kHz: 48000 * 64 / N frames a second
    // (46.875 at 65536 points).
    const double framesPerSecond = sampleRate * 64.0 / static_cast<double> (size);
    state.counters["core_share_ovl64_48k"] = benchmark::Counter (
        1.0 / framesPerSecond, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel (VELMO_FFT_ENGINE_NAME);
}
BENCHMARK (BM_FFTProcessorFrame)->Arg (12)->Arg (16)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// The transform alone, as the frame uses it.
void BM_FrequencyOnlyTransform (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    juce::dsp::FFT fft (order);
    std::vector<float> source (static_cast<size_t> (2 << order)), work (source.size());
    juce::Random random (7);
    for (auto& x : source)
        x = random.nextFloat() - 0.5f;

    for (auto _ : state)
    {
        std::copy (source.begin(), source.end(), work.begin());
        fft.performFrequencyOnlyForwardTransform (work.data(), true);
        benchmark::DoNotOptimize (work.data());
    }
    state.SetLabel (VELMO_FFT_ENGINE_NAME);
}
BENCHMARK (BM_FrequencyOnlyTransform)->Arg (12)->Arg (16)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
std::vector<float> noiseHistory (size_t size)
{
    std::vector<float> history (size);
    juce::Random random (11);
    for (auto& x : history)
        x = random.nextFloat() * 2.0f - 1.0f;
    return history;
}

// One channel's magnitude spectrum as the frame computes it: window, transform, magnitudes.
void BM_ChannelMagnitudeSpectrum (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    FFTProcessor processor;
    processor.setFftOrder (order, -90.0f);
    const int n = processor.getFftSize();
    const auto history = noiseHistory (static_cast<size_t> (3 * n));
    int start = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (processor.magnitudeSpectrum (history.data(), 3 * n, start));
        start = (start + 1021) % (3 * n);
    }
    state.SetLabel (VELMO_FFT_ENGINE_NAME);
}
BENCHMARK (BM_ChannelMagnitudeSpectrum)->Arg (12)->Arg (16)->Unit (benchmark::kMicrosecond);

#if JUCE_DSP_USE_STATIC_FFTW
// The yardstick: a bare single-precision real-to-complex transform of the same size, planned
// the same way for aligned buffers, plus the magnitudes.
void BM_BareFftwMagnitudes (benchmark::State& state)
{
    const int n = 1 << static_cast<int> (state.range (0));
    const int bins = n / 2 + 1;
    float* input = fftwf_alloc_real (static_cast<size_t> (n));
    fftwf_complex* output = fftwf_alloc_complex (static_cast<size_t> (bins));
    std::vector<float> magnitudes (static_cast<size_t> (bins));
    const auto source = noiseHistory (static_cast<size_t> (n));
    const auto plan = fftwf_plan_dft_r2c_1d (n, input, output, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);

    for (auto _ : state)
    {
        std::copy (source.begin(), source.end(), input);
        fftwf_execute (plan);
        const float* data = reinterpret_cast<const float*> (output);
        for (int j = 0; j < bins; ++j)
            magnitudes[static_cast<size_t> (j)] = std::sqrt (data[2 * j] * data[2 * j] + data[2 * j + 1] * data[2 * j + 1]);
        benchmark::DoNotOptimize (magnitudes.data());
    }

    fftwf_destroy_plan (plan);
    fftwf_free (output);
    fftwf_free (input);
}
BENCHMARK (BM_BareFftwMagnitudes)->Arg (12)->Arg (16)->Unit (benchmark::kMicrosecond);
#endif
} // namespace
