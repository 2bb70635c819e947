/*
 * Measures loudness. process first takes any pending reset, then walks the buffer in spans that
 * end on sub-block boundaries. measureSpan accumulates the peak, the unweighted power and the
 * K-weighted power, and finishBlock turns each full sub-block into the published figures. Three
 * 30-slot rings keep the last 3 s of sub-block powers, peaks and raw powers, while the gating and
 * range buffers keep longer histories that updateIntegrated and updateRange scan. prepare must
 * come first: until it runs gatingBlocks is empty and process returns at once.
 */
#include "core/LufsMeter.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr double kAbsoluteGatePower = 1.1724653045822981e-7; // -70 LUFS
// Powers at or below this report the silence floor instead of the logarithm of a near-zero value.
constexpr double kPowerFloor = 1.0e-12;
// Subtracted when power becomes LUFS; the gates add it back when a LUFS level becomes a power.
constexpr double kLoudnessOffset = 0.691;

float powerToLufs (double power) noexcept
{
    // Example: power 1.0 gives -0.691 LUFS; 1e-13 gives -100.
    return power > kPowerFloor ? static_cast<float> (10.0 * std::log10 (power) - kLoudnessOffset)
                               : LufsMeter::kSilenceFloor;
}

// 20·log10 of a linear level, or the floor when that would not lie above it.
float levelToDb (float level) noexcept
{
    // Written as a negated comparison so NaN, zero and negative levels all give the floor.
    // Example: 0.5 gives about -6.02 dB.
    if (! (level > 1.0e-12f))
        return LufsMeter::kSilenceFloor;
    const auto db = static_cast<float> (20.0 * std::log10 (static_cast<double> (level)));
    // Levels just above 1e-12 would give about -240 dB, so the result is clamped to the floor.
    return db > LufsMeter::kSilenceFloor ? db : LufsMeter::kSilenceFloor;
}

void clearIfNotFinite (LufsMeter::Biquad& section) noexcept
{
    // A NaN or infinite state would circulate in the feedback path for good; zero restarts the
    // section.
    if (! std::isfinite (section.s1) || ! std::isfinite (section.s2))
        section.s1 = section.s2 = 0.0;
}

void raiseMaximum (std::atomic<float>& maximum, float value) noexcept
{
    const auto current = maximum.load (std::memory_order_relaxed);
    // Values at the floor never count, and a maximum still at the floor takes any value above it.
    // A separate load and store is enough because only the writer thread calls this.
    if (value > LufsMeter::kSilenceFloor && (current <= LufsMeter::kSilenceFloor || value > current))
        maximum.store (value, std::memory_order_relaxed);
}
} // namespace

void LufsMeter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // One sub-block is 100 ms: 48000 Hz gives 4800 samples and 44100 Hz gives 4410. Rates below 10
    // Hz still give at least 1.
    subBlockLength = std::max (1, static_cast<int> (std::lround (newSampleRate / 10.0)));

    {
        // The coefficients depend on the rate only through k, so prepare must run again after a
        // rate change.
        const auto k = std::tan (5284.078578647628 / newSampleRate);
        const auto q = 0.7071752369554196;
        const auto vh = 1.5848647011307924;
        const auto vb = 1.2587209302325366;
        const auto a0 = 1.0 + k / q + k * k;
        Biquad shelf;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
        // Assigning a freshly built Biquad also zeroes the s1 and s2 state of both channels.
        shelfStage[0] = shelfStage[1] = shelf;
    }
    {
        const auto k = std::tan (119.8061151453059 / newSampleRate);
        const auto q = 0.5003270373238773;
        const auto a0 = 1.0 + k / q + k * k;
        Biquad highPass;
        highPass.b0 = 1.0 / a0;
        highPass.b1 = -2.0 / a0;
        highPass.b2 = 1.0 / a0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
        // The high-pass comes after the shelf in measureSpan; both channels share the same
        // coefficients.
        highPassStage[0] = highPassStage[1] = highPass;
    }

    subBlockSamples = 0;
    weightedSum = rawSum = 0.0;
    subBlockPeak = 0.0f;

    std::fill (std::begin (blockPowers), std::end (blockPowers), 0.0f);
    blockIndex = blockCount = 0;
    momentarySum = shortTermSum = 0.0;
    std::fill (std::begin (peakRing), std::end (peakRing), 0.0f);
    peakIndex = peakCount = 0;
    std::fill (std::begin (rawRing), std::end (rawRing), 0.0f);
    rawIndex = rawCount = 0;
    rawRingSum = 0.0;

    // The gating and range buffers are allocated here: 36000 and twice 18000 floats. This is why
    // prepare allocates and why process treats an empty gatingBlocks as unprepared.
    gatingBlocks.assign (kGatingCapacity, 0.0f);
    gatingIndex = gatingCount = gatingCounter = 0;
    rangeValues.assign (kRangeCapacity, 0.0f);
    rangeScratch.assign (kRangeCapacity, 0.0f);
    rangeIndex = rangeCount = rangeCounter = 0;

    // A vector of atomics cannot be resized element-wise, so it is rebuilt only when its length
    // differs.
    if (shortTermHistory.size() != static_cast<size_t> (kHistoryLength))
        shortTermHistory = std::vector<std::atomic<float>> (static_cast<size_t> (kHistoryLength));
    for (auto& value : shortTermHistory)
        value.store (kSilenceFloor, std::memory_order_relaxed);
    historyWriteCount.store (0);
    resetRequested.store (false);

    // Loudness and level figures restart at the floor; PLR, crest and average PLR are differences,
    // so they restart at 0.
    for (auto* field : { &momentaryLufs, &shortTermLufs, &integratedLufs, &peakDb, &loudnessRangeLu,
                         &momentaryMaxLufs, &shortTermMaxLufs, &peakMaxDb })
        field->store (kSilenceFloor, std::memory_order_relaxed);
    for (auto* field : { &plrDb, &crestDb, &averagePlrDb })
        field->store (0.0f, std::memory_order_relaxed);
}

void LufsMeter::takeResetRequest() noexcept
{
    // exchange clears the flag in the same step it reads it, so a request made after this point is
    // taken by the next call.
    if (! resetRequested.exchange (false))
        return;

    // Only the long-term figures restart. Momentary, short-term, the 3 s peak and crest keep their
    // rings, so the current read-outs do not jump.
    gatingIndex = gatingCount = gatingCounter = 0;
    integratedLufs.store (kSilenceFloor, std::memory_order_relaxed);
    rangeIndex = rangeCount = rangeCounter = 0;
    loudnessRangeLu.store (kSilenceFloor, std::memory_order_relaxed);

    // The count is zeroed with release before the values are cleared, so a reader that acquires 0
    // copies nothing.
    historyWriteCount.store (0, std::memory_order_release);
    for (auto& value : shortTermHistory)
        value.store (kSilenceFloor, std::memory_order_relaxed);

    momentaryMaxLufs.store (kSilenceFloor, std::memory_order_relaxed);
    shortTermMaxLufs.store (kSilenceFloor, std::memory_order_relaxed);
    peakMaxDb.store (kSilenceFloor, std::memory_order_relaxed);
    averagePlrDb.store (0.0f, std::memory_order_relaxed);
}

void LufsMeter::process (const juce::AudioBuffer<float>& buffer)
{
    takeResetRequest();

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    // An empty buffer, or a meter never prepared, changes nothing.
    if (numChannels <= 0 || numSamples <= 0 || gatingBlocks.empty())
        return;

    const auto* const* channels = buffer.getArrayOfReadPointers();
    const float* left = channels[0];
    if (left == nullptr)
        return;
    // A mono buffer is measured as the same signal on both sides. The raw power averages the
    // sides, so it equals the mono power, while the weighted sum adds them.
    const float* right = numChannels > 1 && channels[1] != nullptr ? channels[1] : left;

    // Long decays in double precision would otherwise reach the denormal range off the audio thread.
    const juce::ScopedNoDenormals noDenormals;

    // Non-finite state is scrubbed once per call, so a NaN sample affects readings only until the
    // next call.
    for (auto* section : { &shelfStage[0], &shelfStage[1], &highPassStage[0], &highPassStage[1] })
        clearIfNotFinite (*section);
    if (! std::isfinite (weightedSum))
        weightedSum = 0.0;
    if (! std::isfinite (rawSum))
        rawSum = 0.0;

    // Spans stop at sub-block ends. Example: length 4800 with 4000 already gathered and 1024 new
    // samples: a span of 800 finishes the block, then 224 start the next.
    for (int position = 0; position < numSamples;)
    {
        const auto span = std::min (numSamples - position, subBlockLength - subBlockSamples);
        measureSpan (left + position, right + position, span);
        position += span;
        subBlockSamples += span;
        if (subBlockSamples >= subBlockLength)
            finishBlock();
    }
}

// The per-sample work. Left and right run side by side in the two lanes of one SSE2 register;
// the arithmetic and its order are the same as the scalar form below, so results are identical.
void LufsMeter::measureSpan (const float* left, const float* right, int numFrames) noexcept
{
    // A NaN sample never becomes the peak: max keeps the running value when either side is NaN.
    auto peak = subBlockPeak;
    // The vector loop takes four frames per step; the scalar loop below finishes the remaining 0
    // to 3, or all frames without SSE2.
    int frame = 0;
#if defined(__SSE2__)
    {
        // Clearing the sign bit gives the absolute value of each float.
        const auto absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto peaks = _mm_set1_ps (peak);
        for (; frame + 4 <= numFrames; frame += 4)
        {
            peaks = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (left + frame), absMask), peaks);
            peaks = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (right + frame), absMask), peaks);
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, peaks);
        // Folds the four lanes into the running scalar peak.
        for (auto lane : lanes)
            peak = lane > peak ? lane : peak;
    }
#endif
    for (; frame < numFrames; ++frame)
    {
        const auto l = std::abs (left[frame]);
        const auto r = std::abs (right[frame]);
        // The comparison is false for NaN, so the scalar tail keeps the running peak the same way
        // as the vector loop.
        peak = l > peak ? l : peak;
        peak = r > peak ? r : peak;
    }
    subBlockPeak = peak;

#if defined(__SSE2__)
    const auto& sl = shelfStage[0];
    const auto& sr = shelfStage[1];
    const auto& hl = highPassStage[0];
    const auto& hr = highPassStage[1];
    // _mm_set_pd puts its second argument in the low lane: left runs in the low lane, right in the
    // high lane.
    const auto sb0 = _mm_set_pd (sr.b0, sl.b0), sb1 = _mm_set_pd (sr.b1, sl.b1), sb2 = _mm_set_pd (sr.b2, sl.b2);
    const auto sa1 = _mm_set_pd (sr.a1, sl.a1), sa2 = _mm_set_pd (sr.a2, sl.a2);
    const auto hb0 = _mm_set_pd (hr.b0, hl.b0), hb1 = _mm_set_pd (hr.b1, hl.b1), hb2 = _mm_set_pd (hr.b2, hl.b2);
    const auto ha1 = _mm_set_pd (hr.a1, hl.a1), ha2 = _mm_set_pd (hr.a2, hl.a2);
    auto ss1 = _mm_set_pd (sr.s1, sl.s1), ss2 = _mm_set_pd (sr.s2, sl.s2);
    auto hs1 = _mm_set_pd (hr.s1, hl.s1), hs2 = _mm_set_pd (hr.s2, hl.s2);
    // The sums live in the low lane only; the high lane of each is unused.
    auto weighted = _mm_set_sd (weightedSum);
    auto raw = _mm_set_sd (rawSum);
    const auto half = _mm_set_sd (0.5);

    for (int n = 0; n < numFrames; ++n)
    {
        // Loads one left and one right float, pairs them and widens both to double.
        const auto x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (left + n), _mm_load_ss (right + n)));

        const auto xx = _mm_mul_pd (x, x);
        // raw += (l² + r²) / 2: the low lane of xx is added to its high lane before halving.
        raw = _mm_add_sd (raw, _mm_mul_sd (_mm_add_sd (xx, _mm_unpackhi_pd (xx, xx)), half));

        // Transposed direct form II, the same steps as runSection below.
        const auto y1 = _mm_add_pd (_mm_mul_pd (sb0, x), ss1);
        ss1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (sb1, x), _mm_mul_pd (sa1, y1)), ss2);
        ss2 = _mm_sub_pd (_mm_mul_pd (sb2, x), _mm_mul_pd (sa2, y1));
        // Rounding through float after each stage matches the scalar runSection's cast, which
        // keeps both builds' results identical.
        const auto x2 = _mm_cvtps_pd (_mm_cvtpd_ps (y1));

        const auto y2 = _mm_add_pd (_mm_mul_pd (hb0, x2), hs1);
        hs1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (hb1, x2), _mm_mul_pd (ha1, y2)), hs2);
        hs2 = _mm_sub_pd (_mm_mul_pd (hb2, x2), _mm_mul_pd (ha2, y2));
        const auto k = _mm_cvtps_pd (_mm_cvtpd_ps (y2));

        const auto kk = _mm_mul_pd (k, k);
        // weighted += lk² + rk², the channel-summed weighted power.
        weighted = _mm_add_sd (weighted, _mm_add_sd (kk, _mm_unpackhi_pd (kk, kk)));
    }

    alignas (16) double lanes[2];
    // Writes the lane states back so the filters continue across spans and calls.
    _mm_store_pd (lanes, ss1); shelfStage[0].s1 = lanes[0]; shelfStage[1].s1 = lanes[1];
    _mm_store_pd (lanes, ss2); shelfStage[0].s2 = lanes[0]; shelfStage[1].s2 = lanes[1];
    _mm_store_pd (lanes, hs1); highPassStage[0].s1 = lanes[0]; highPassStage[1].s1 = lanes[1];
    _mm_store_pd (lanes, hs2); highPassStage[0].s2 = lanes[0]; highPassStage[1].s2 = lanes[1];
    weightedSum = _mm_cvtsd_f64 (weighted);
    rawSum = _mm_cvtsd_f64 (raw);
#else
    // Runs one section and returns its output rounded to float precision, as the SSE2 path does.
    const auto runSection = [] (Biquad& s, double x) noexcept
    {
        const auto y = s.b0 * x + s.s1;
        s.s1 = s.b1 * x - s.a1 * y + s.s2;
        s.s2 = s.b2 * x - s.a2 * y;
        return static_cast<double> (static_cast<float> (y));
    };
    for (int n = 0; n < numFrames; ++n)
    {
        const auto l = static_cast<double> (left[n]);
        const auto r = static_cast<double> (right[n]);
        rawSum += (l * l + r * r) * 0.5;
        const auto lk = runSection (highPassStage[0], runSection (shelfStage[0], l));
        const auto rk = runSection (highPassStage[1], runSection (shelfStage[1], r));
        weightedSum += lk * lk + rk * rk;
    }
#endif
}

void LufsMeter::finishBlock() noexcept
{
    // finishBlock runs only on a full sub-block, so n is the number of samples summed.
    const auto n = static_cast<double> (subBlockLength);

    // Momentary (400 ms) and short-term (3 s) from running sums over the sub-block powers.
    auto power = static_cast<float> (weightedSum / n);
    // A non-finite or negative power is stored as 0 so the running sums stay finite.
    if (! std::isfinite (power) || power < 0.0f)
        power = 0.0f;

    // When the ring is full, the slot about to be overwritten leaves the 3 s sum. The slot 4
    // places back leaves the 400 ms sum: with blockIndex 7, slot 3 leaves, and after the write the
    // momentary sum holds slots 4 to 7.
    if (blockCount == kRingLength)
        shortTermSum -= blockPowers[blockIndex];
    if (blockCount >= 4)
        momentarySum -= blockPowers[(blockIndex + kRingLength - 4) % kRingLength];
    blockPowers[blockIndex] = power;
    blockIndex = (blockIndex + 1) % kRingLength;
    blockCount = std::min (blockCount + 1, kRingLength);
    momentarySum += power;
    shortTermSum += power;

    // Until 4 blocks exist, momentary averages what there is: after 2 blocks it is the sum over 2.
    // Short-term does the same up to 30 blocks.
    const auto momentaryPower = momentarySum / std::min (blockCount, 4);
    const auto shortTermPower = shortTermSum / blockCount;
    const auto momentary = powerToLufs (momentaryPower);
    const auto shortTerm = powerToLufs (shortTermPower);
    momentaryLufs.store (momentary, std::memory_order_relaxed);
    shortTermLufs.store (shortTerm, std::memory_order_relaxed);
    raiseMaximum (momentaryMaxLufs, momentary);

    // Only audible short-term values enter the history and the maximum; silent stretches add no
    // entries.
    if (shortTerm > kSilenceFloor)
    {
        raiseMaximum (shortTermMaxLufs, shortTerm);
        // The value is stored before the count is published with release, so a reader that
        // acquires the new count finds the value written.
        const auto written = historyWriteCount.load (std::memory_order_relaxed);
        shortTermHistory[static_cast<size_t> (written % kHistoryLength)].store (shortTerm, std::memory_order_relaxed);
        historyWriteCount.store (written + 1, std::memory_order_release);
    }

    // Sample peak of the last 3 s.
    peakRing[peakIndex] = subBlockPeak;
    // The whole ring up to peakCount is scanned, so slot order does not matter.
    peakIndex = (peakIndex + 1) % kRingLength;
    peakCount = std::min (peakCount + 1, kRingLength);
    auto largest = 0.0f;
    for (int i = 0; i < peakCount; ++i)
        largest = std::max (largest, peakRing[i]);
    const auto peak = levelToDb (largest);
    peakDb.store (peak, std::memory_order_relaxed);

    // The all-time maximum follows each sub-block's own peak, not the 3 s window.
    const auto blockPeakDb = levelToDb (subBlockPeak);
    raiseMaximum (peakMaxDb, blockPeakDb);

    plrDb.store (peak > kSilenceFloor && shortTerm > kSilenceFloor ? peak - shortTerm : 0.0f,
                 std::memory_order_relaxed);

    // Crest factor: the 3 s peak over the unweighted RMS of the same 3 s.
    auto rawPower = rawSum / n;
    // rawSum already holds the mean of the two channels' squares, so this is the mean power of the
    // sub-block.
    if (! std::isfinite (rawPower) || rawPower < 0.0)
        rawPower = 0.0;
    const auto storedRaw = static_cast<float> (rawPower);
    if (rawCount == kRingLength)
        rawRingSum -= rawRing[rawIndex];
    rawRing[rawIndex] = storedRaw;
    rawRingSum += storedRaw; // the value the ring holds, so that removing it later leaves no residue
    rawIndex = (rawIndex + 1) % kRingLength;
    rawCount = std::min (rawCount + 1, kRingLength);

    // This is a mean power, and 10·log10 of it gives the same dB as 20·log10 of an RMS. Example: a
    // full-scale sine has peak 0 dB and power 0.5, about -3.01 dB, so the crest is about 3.01 dB.
    const auto rms = rawRingSum / rawCount;
    auto crest = 0.0f;
    if (rms > kPowerFloor && peak > kSilenceFloor)
    {
        const auto rmsDb = 10.0 * std::log10 (rms);
        if (rmsDb > kSilenceFloor)
            crest = static_cast<float> (peak - rmsDb);
    }
    crestDb.store (crest, std::memory_order_relaxed);

    // Gating starts once 4 blocks exist, so every entry is a full 400 ms power. One entry comes
    // per sub-block, which gives the 75 % overlap.
    if (blockCount >= 4)
    {
        gatingBlocks[static_cast<size_t> (gatingIndex)] = static_cast<float> (momentaryPower);
        // Past capacity the oldest entry is overwritten and gatingCount stays at the capacity.
        gatingIndex = (gatingIndex + 1) % kGatingCapacity;
        gatingCount = std::min (gatingCount + 1, kGatingCapacity);
        // The counter runs 0 to 9, so the integrated value is recomputed on every tenth entry,
        // once a second with 100 ms sub-blocks.
        if (gatingCounter + 1 > 9)
        {
            gatingCounter = 0;
            updateIntegrated();
        }
        else
        {
            ++gatingCounter;
        }
    }

    // Range entries start only with a full 3 s window, again recomputed on every tenth entry.
    if (blockCount == kRingLength)
    {
        rangeValues[static_cast<size_t> (rangeIndex)] = static_cast<float> (shortTermPower);
        rangeIndex = (rangeIndex + 1) % kRangeCapacity;
        rangeCount = std::min (rangeCount + 1, kRangeCapacity);
        if (rangeCounter + 1 > 9)
        {
            rangeCounter = 0;
            updateRange();
        }
        else
        {
            ++rangeCounter;
        }
    }

    // Clears the sub-block accumulators for the next 100 ms.
    subBlockSamples = 0;
    subBlockPeak = 0.0f;
    weightedSum = rawSum = 0.0;
}

// Gated integrated loudness over the stored 400 ms blocks: absolute gate at -70 LUFS, then a
// relative gate 10 LU below the loudness of what passed it.
void LufsMeter::updateIntegrated() noexcept
{
    // Scans the first gatingCount slots; the gates use only sums and counts, so ring order does
    // not matter.
    const auto* blocks = gatingBlocks.data();

    double absoluteSum = 0.0;
    int absoluteCount = 0;
    for (int i = 0; i < gatingCount; ++i)
    {
        const auto value = static_cast<double> (blocks[i]);
        if (value >= kAbsoluteGatePower)
        {
            absoluteSum += value;
            ++absoluteCount;
        }
    }

    auto integrated = kSilenceFloor;
    // With no block above -70 LUFS the result stays at the floor.
    if (absoluteCount > 0)
    {
        const auto ungated = 10.0 * std::log10 (absoluteSum / absoluteCount) - kLoudnessOffset;
        // The relative gate is ungated - 10 LU turned back into a power. Example: ungated -20 LUFS
        // gives a gate at -30 LUFS. It is never lower than the absolute gate.
        const auto relativeGate = std::max (std::pow (10.0, (ungated - 10.0 + kLoudnessOffset) / 10.0),
                                            kAbsoluteGatePower);
        double gatedSum = 0.0;
        int gatedCount = 0;
        for (int i = 0; i < gatingCount; ++i)
        {
            const auto value = static_cast<double> (blocks[i]);
            if (value >= relativeGate)
            {
                gatedSum += value;
                ++gatedCount;
            }
        }
        // Falls back to the ungated value if no block passes the relative gate.
        integrated = static_cast<float> (gatedCount > 0 ? 10.0 * std::log10 (gatedSum / gatedCount) - kLoudnessOffset
                                                        : ungated);
    }
    integratedLufs.store (integrated, std::memory_order_relaxed);

    // Pairs the all-time peak with the integrated loudness, so it changes once a second with the
    // integrated value.
    const auto peakMax = peakMaxDb.load (std::memory_order_relaxed);
    averagePlrDb.store (peakMax > kSilenceFloor && integrated > kSilenceFloor ? peakMax - integrated : 0.0f,
                        std::memory_order_relaxed);
}

// Loudness range after EBU Tech 3342: the spread between the 10th and the 95th percentile of the
// short-term values that pass the absolute gate and a relative gate 20 LU below their loudness.
void LufsMeter::updateRange() noexcept
{
    auto range = kSilenceFloor;
    const auto* values = rangeValues.data();

    // Fewer than 30 short-term values leave the range at the floor, meaning not yet measured.
    if (rangeCount >= 30)
    {
        double absoluteSum = 0.0;
        int absoluteCount = 0;
        for (int i = 0; i < rangeCount; ++i)
        {
            const auto value = static_cast<double> (values[i]);
            if (value >= kAbsoluteGatePower)
            {
                absoluteSum += value;
                ++absoluteCount;
            }
        }

        if (absoluteCount > 0)
        {
            const auto loudness = 10.0 * std::log10 (absoluteSum / absoluteCount) - kLoudnessOffset;
            const auto relativeGate = std::max (std::pow (10.0, (loudness - 20.0 + kLoudnessOffset) / 10.0),
                                                kAbsoluteGatePower);
            auto* scratch = rangeScratch.data();
            int kept = 0;
            for (int i = 0; i < rangeCount; ++i)
                if (static_cast<double> (values[i]) >= relativeGate)
                    scratch[kept++] = values[i];

            // Once enough values exist, the range reads 0 rather than the floor even if too few
            // pass the gates.
            range = 0.0f;
            if (kept >= 2)
            {
                const auto last = kept - 1;
                // Example: kept 101 gives last 100, so low rank 10 and high rank 95. kept 2 gives
                // ranks 0 and 0, and the range stays 0.
                const auto lowRank = juce::jlimit (0, last, static_cast<int> (std::floor (0.1 * last)));
                const auto highRank = juce::jlimit (0, last, static_cast<int> (std::floor (0.95 * last)));
                // Only the scratch copy is reordered, so the range ring keeps its order.
                std::nth_element (scratch, scratch + highRank, scratch + kept);
                const auto high = scratch[highRank];
                // Everything before highRank is now no larger than it, so the low rank lies there.
                if (lowRank < highRank)
                    std::nth_element (scratch, scratch + lowRank, scratch + highRank);
                const auto low = scratch[lowRank];
                // low > 0 keeps the logarithm finite.
                if (low > 0.0f && low < high)
                {
                    const auto lu = 10.0 * std::log10 (static_cast<double> (high) / static_cast<double> (low));
                    range = lu > 0.0 ? static_cast<float> (lu) : 0.0f;
                }
            }
        }
    }
    loudnessRangeLu.store (range, std::memory_order_relaxed);
}

int LufsMeter::snapshotShortTermHistory (float* out, int maxCount) const noexcept
{
    // A null buffer, a non-positive count or an unprepared meter copies nothing.
    if (out == nullptr || maxCount <= 0 || shortTermHistory.empty())
        return 0;

    // Pairs with the release in finishBlock: every value below the acquired count has been
    // written.
    const auto written = historyWriteCount.load (std::memory_order_acquire);
    // Example: written 3005, maxCount 5000 gives count 3000; i = 0 maps to slot 5, the oldest
    // value kept.
    const auto count = std::min ({ maxCount, kHistoryLength, written });
    for (int i = 0; i < count; ++i)
    {
        // The second modulo keeps the index non-negative even if the left part is negative.
        const auto index = ((written - count + i) % kHistoryLength + kHistoryLength) % kHistoryLength;
        out[i] = shortTermHistory[static_cast<size_t> (index)].load (std::memory_order_relaxed);
    }
    return count;
}
