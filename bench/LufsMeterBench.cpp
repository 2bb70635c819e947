// The loudness meter against libebur128 on the same 60 s of 48 kHz stereo noise, both fed in
// 512-frame blocks and both asked for momentary, short-term, integrated and range every 100 ms.
#include "core/LufsMeter.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <chrono>
#include <vector>

namespace
{
// The programme's frame count is 60 s at 48 kHz, 2,880,000 frames, which is exactly 5625 blocks of
// 512, so every block the runners feed is full.
constexpr double kRate = 48000.0;
constexpr int kFrames = 60 * 48000;
constexpr int kBlock = 512;
// A query fires on the first block that reaches 4800 frames since the last one, and the excess is
// carried over rather than dropped. For example, after ten blocks the count is 5120, one query
// runs and 320 is kept, so over the whole run there is one query per 4800 frames on average.
constexpr int kQueryInterval = 4800; // 100 ms

// Uniform noise whose peak level moves between -55 and -18 dBFS every 1.5 s, so that the gates,
// the range and the maxima have something to do. Kept planar for the meter and interleaved for libebur128.
struct Programme
{
    Programme()
    {
        const float levelsDb[] = { -33.0f, -28.0f, -40.0f, -22.0f, -55.0f, -30.0f, -18.0f, -37.0f };
        juce::Random random (20231107);
        for (auto& channel : planar)
            channel.resize (kFrames);
        interleaved.resize (size_t (kFrames) * 2);
        for (int i = 0; i < kFrames; ++i)
        {
            // Each segment is 72,000 frames, or 1.5 s. Frame 150,000 falls in segment 2 and so
            // plays at -40 dB. The eight levels repeat every 12 s, five times over the 60 s.
            const auto segment = (i / (3 * 24000)) % int (std::size (levelsDb));
            const auto gain = juce::Decibels::decibelsToGain (levelsDb[segment]);
            for (int channel = 0; channel < 2; ++channel)
            {
                // Each channel draws its own random value, so left and right are independent
                // noise. The same value is written to both layouts, so both meters see identical
                // samples.
                const auto value = gain * (random.nextFloat() * 2.0f - 1.0f);
                planar[size_t (channel)][size_t (i)] = value;
                interleaved[size_t (i) * 2 + size_t (channel)] = value;
            }
        }
    }

    std::vector<float> planar[2];
    std::vector<float> interleaved;
};

const Programme& programme()
{
    // This is built once on the first call. Each benchmark calls programme() before its loop, so
    // generating the 60 s of noise is never part of a timed iteration.
    static const Programme instance;
    return instance;
}

struct Result
{
    double integrated = 0.0;
    double range = 0.0;
};

Result runMeter (LufsMeter& meter, bool query = true)
{
    const auto& p = programme();
    // AudioBuffer's referencing constructor takes non-const channel pointers. The block built from
    // them points into the programme's data rather than copying it.
    float* channels[2] = { const_cast<float*> (p.planar[0].data()), const_cast<float*> (p.planar[1].data()) };
    int sinceQuery = 0;
    for (int start = 0; start < kFrames; start += kBlock)
    {
        // The min only matters when the frame count is not a multiple of the block size; with the
        // current constants it always yields 512.
        const juce::AudioBuffer<float> block (channels, 2, start, std::min (kBlock, kFrames - start));
        meter.process (block);
        sinceQuery += block.getNumSamples();
        // With query off the counter still advances, but the meter is only fed, which gives the
        // baseline that the querying run is compared against.
        if (sinceQuery >= kQueryInterval && query)
        {
            sinceQuery -= kQueryInterval;
            benchmark::DoNotOptimize (meter.getMomentaryLufs());
            benchmark::DoNotOptimize (meter.getShortTermLufs());
            benchmark::DoNotOptimize (meter.getIntegratedLufs());
            benchmark::DoNotOptimize (meter.getLoudnessRangeLu());
        }
    }
    // Integrated loudness and range are read once more after the last block; these are the numbers
    // reported as counters.
    return { meter.getIntegratedLufs(), meter.getLoudnessRangeLu() };
}

Result runLibebur128 (ebur128_state* state, bool query = true)
{
    const auto& p = programme();
    int sinceQuery = 0;
    double value = 0.0;
    for (int start = 0; start < kFrames; start += kBlock)
    {
        const auto frames = std::min (kBlock, kFrames - start);
        ebur128_add_frames_float (state, p.interleaved.data() + size_t (start) * 2, size_t (frames));
        sinceQuery += frames;
        if (sinceQuery >= kQueryInterval && query)
        {
            sinceQuery -= kQueryInterval;
            ebur128_loudness_momentary (state, &value);
            benchmark::DoNotOptimize (value);
            ebur128_loudness_shortterm (state, &value);
            benchmark::DoNotOptimize (value);
            ebur128_loudness_global (state, &value);
            benchmark::DoNotOptimize (value);
            ebur128_loudness_range (state, &value);
            benchmark::DoNotOptimize (value);
        }
    }
    Result result;
    // The final global loudness and range are written straight into the result, matching what
    // runMeter returns.
    ebur128_loudness_global (state, &result.integrated);
    ebur128_loudness_range (state, &result.range);
    return result;
}

// Global loudness needs the integrated mode and range needs the LRA mode; sample-peak tracking is
// requested as well, so its per-sample cost is included in libebur128's time.
constexpr int kMode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK;

void setCounters (benchmark::State& state, const Result& result)
{
    // Items are frames, so the items-per-second figure reads as audio frames processed per second.
    state.SetItemsProcessed (int64_t (state.iterations()) * kFrames);
    state.counters["integrated_lufs"] = result.integrated;
    state.counters["range_lu"] = result.range;
    // An iteration-invariant rate multiplies 60 by the iteration count and divides by elapsed
    // time. The result is seconds of audio per second of work, that is, how many times faster than
    // real time.
    state.counters["x_realtime"] = benchmark::Counter (60.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LufsMeter60sStereo (benchmark::State& state)
{
    programme();
    LufsMeter meter;
    Result result;
    for (auto _ : state)
    {
        // Resetting is excluded from timing. Each iteration starts from a fresh meter, so
        // integrated loudness and range cover this run only.
        state.PauseTiming();
        meter.prepare (kRate);
        state.ResumeTiming();
        // The counters keep the result of the last iteration only.
        result = runMeter (meter, state.range (0) != 0);
    }
    setCounters (state, result);
}
// Argument: 1 asks for the four values every 100 ms, 0 only feeds (for comparison).
BENCHMARK (BM_LufsMeter60sStereo)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

void BM_Libebur128_60sStereo (benchmark::State& state)
{
    programme();
    Result result;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Setting up and tearing down libebur128's state is left untimed, matching the meter's
        // untimed prepare.
        auto* st = ebur128_init (2, static_cast<unsigned long> (kRate), kMode);
        state.ResumeTiming();
        result = runLibebur128 (st, state.range (0) != 0);
        state.PauseTiming();
        ebur128_destroy (&st);
        state.ResumeTiming();
    }
    setCounters (state, result);
}
BENCHMARK (BM_Libebur128_60sStereo)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

// Both meters in turn within each iteration, so that the ratio comes from the same conditions.
// The reported time is the meter's; "speedup" is libebur128's time over the meter's.
void BM_LufsMeterSpeedupOverLibebur128 (benchmark::State& state)
{
    programme();
    using Clock = std::chrono::steady_clock;
    LufsMeter meter;
    double meterSeconds = 0.0, referenceSeconds = 0.0;
    for (auto _ : state)
    {
        meter.prepare (kRate);
        auto* st = ebur128_init (2, static_cast<unsigned long> (kRate), kMode);

        const auto t0 = Clock::now();
        runMeter (meter);
        const auto t1 = Clock::now();
        runLibebur128 (st);
        const auto t2 = Clock::now();
        ebur128_destroy (&st);

        const auto own = std::chrono::duration<double> (t1 - t0).count();
        meterSeconds += own;
        referenceSeconds += std::chrono::duration<double> (t2 - t1).count();
        // Only the meter's stretch becomes the iteration time; libebur128's run is timed
        // separately and only feeds the counters.
        state.SetIterationTime (own);
    }
    state.counters["meter_ms"] = meterSeconds * 1000.0 / double (state.iterations());
    state.counters["libebur128_ms"] = referenceSeconds * 1000.0 / double (state.iterations());
    // Speedup is the ratio of summed times rather than a mean of per-iteration ratios.
    state.counters["speedup"] = referenceSeconds / meterSeconds;
}
// MinTime keeps adding iterations until at least 3 s of manual time has been recorded.
BENCHMARK (BM_LufsMeterSpeedupOverLibebur128)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (3.0);
} // namespace
