/*
 * Times one 512-sample stereo block at 48 kHz through VelmoDSP for each of the four channel modes,
 * with the audition and band-solo filters both on or both off. Before each call the working buffer
 * is refilled from one fixed noise source, so every iteration processes the same input.
 */
#include "core/VelmoDSP.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// One 512-sample stereo block at 48 kHz through the signal path. Arguments: channel mode,
// and whether the audition and band-solo filters run.
void BM_VelmoDSPProcess (benchmark::State& state)
{
    const auto mode = static_cast<ChannelMode> (state.range (0));
    const bool filters = state.range (1) != 0;

    VelmoDSP dsp;
    dsp.setGain (-3.0f);
    dsp.setDryWet (0.7f);
    dsp.setTransientLength (1.0f);
    dsp.setOutputMode (mode);
    dsp.prepare ({ kRate, kBlock, 2 });
    dsp.getAuditionFilter().setSettings (filters, 1500.0f, 4.0f, false);
    dsp.getBandFilter().setSettings (filters, 400.0f, 1.0f, true);

    juce::AudioBuffer<float> source (2, kBlock), buffer (2, kBlock);
    juce::Random random (1234);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            source.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

    for (auto _ : state)
    {
        // Refilled each pass so the block never starts from the previous pass's output.
        buffer.makeCopyOf (source, true);
        dsp.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Indexed by range(0), whose values 0 to 3 match the four entries here.
    static const char* const modeNames[] = { "mid/side", "left/right", "tonal/transient", "mono sum" };
    state.SetLabel (std::string (modeNames[state.range (0)]) + (filters ? ", both filters" : ", no filters"));
    // Block time over the block's real duration: for example, 1.07 ms against 512 / 48000 ≈ 10.67
    // ms reads 0.1.
    state.counters["realtime_fraction"] = benchmark::Counter (
        kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_VelmoDSPProcess)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } });
}
