#include "ui/views/FFTProcessor.h"

#include "core/SharedTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// 2 / 0.35875: undoes the coherent gain of the window and the one-sided spectrum, so a
// full-scale sine on a bin centre reads 0 dB.
constexpr float kLevelScaleTimesSize = 5.5749f;
constexpr float kImmediateRiseDb = 0.5f;
constexpr float kTonalMeanCoefficient = 0.85f;
constexpr float kSlopePivotHz = 1000.0f;
constexpr float kMinSlope = 0.001f;

// 20 * log10 (x) for finite x >= 0 to about 1e-5 dB, in integer and arithmetic steps only
// so that the compiler vectorises it: the library call took a third of a frame at 65536
// points. Zero and subnormal inputs come out near -764 dB, below any floor.
inline float decibelsOfNonNegative (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));

    // Fold the mantissa into [sqrt(1/2), sqrt(2)) so that the series converges fast.
    uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
    const uint32_t high = mantissaBits > 0x3fb504f3u ? 1u : 0u; // above sqrt(2)
    mantissaBits -= high << 23;
    const auto exponent = static_cast<float> (static_cast<int32_t> (((bits >> 23) & 0xffu) + high) - 127);
    float m;
    std::memcpy (&m, &mantissaBits, sizeof (m));

    // ln(m) = 2 atanh(t), t = (m - 1) / (m + 1), |t| <= 0.172.
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = 1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f))));
    const float lnX = exponent * 0.69314718f + 2.0f * t * series;
    return 8.6858896f * lnX; // 20 / ln(10)
}

float bandwidthFactorFor (int mode) noexcept
{
    switch (static_cast<SmoothingMode> (mode))
    {
        case SmoothingMode::ThirdOctave:   return 1.1224620f; // 2^(1/6)
        case SmoothingMode::SixthOctave:   return 1.0594631f; // 2^(1/12)
        case SmoothingMode::TwelfthOctave: return 1.0293022f; // 2^(1/24)
        case SmoothingMode::Off:
        default:                           return 0.0f;
    }
}
} // namespace

FFTProcessor::FFTProcessor()
    : smoothingStrategy (std::make_unique<NoSmoothingStrategy>())
{
    setFftOrder (13, -90.0f);
}

FFTProcessor::~FFTProcessor() = default;

void FFTProcessor::setFftOrder (int order, float newFloorDb)
{
    // The owners pass 8..16; anything else would mean buffers of absurd size.
    fftOrder = juce::jlimit (8, 16, order);
    fftSize = 1 << fftOrder;
    numBins = fftSize / 2 + 1;
    floorDb = newFloorDb;

    fft = std::make_unique<juce::dsp::FFT> (fftOrder);

    // Periodic 4-term Blackman-Harris.
    window.resize (static_cast<size_t> (fftSize));
    const float b = 6.2831855f / static_cast<float> (fftSize);
    for (int j = 0; j < fftSize; ++j)
    {
        const float x = b * static_cast<float> (j);
        window[static_cast<size_t> (j)] = 0.35875f - 0.48829f * std::cos (x) + 0.14128f * std::cos (2.0f * x)
                                          - 0.01168f * std::cos (3.0f * x);
    }

    workA.assign (static_cast<size_t> (2 * fftSize), 0.0f);
    workB.assign (static_cast<size_t> (2 * fftSize), 0.0f);
    smoothingRanges.resize (static_cast<size_t> (numBins));
    smoothingScratch.resize (static_cast<size_t> (numBins));
    prefixSums.resize (static_cast<size_t> (numBins) + 1);
    tonalMean.assign (static_cast<size_t> (numBins), 0.0f);

    precomputeSlopeGains();
    setSmoothing (smoothingMode);
}

void FFTProcessor::setSmoothing (int mode)
{
    if (mode == static_cast<int> (SmoothingMode::Off))
        smoothingStrategy = std::make_unique<NoSmoothingStrategy>();
    else if (const float k = bandwidthFactorFor (mode); k > 0.0f)
        smoothingStrategy = std::make_unique<OctaveSmoothingStrategy> (k);

    smoothingMode = mode;
    smoothingStrategy->computeRanges (numBins, sampleRate, fftSize, smoothingRanges);
}

void FFTProcessor::precomputeSlopeGains()
{
    slopeGains.assign (static_cast<size_t> (numBins), 1.0f);

    const auto rate = static_cast<float> (sampleRate);

    // Without a frequency axis there is nothing to tilt around; a falling tilt would
    // otherwise give every bin an infinite gain.
    if (std::abs (slope) < kMinSlope || ! std::isfinite (rate) || rate <= 0.0f)
        return;

    const auto size = static_cast<float> (fftSize);

    for (int j = 1; j < numBins; ++j)
    {
        const float f = static_cast<float> (j) * rate / size;
        const float d = std::log2 (f / kSlopePivotHz) * slope;
        slopeGains[static_cast<size_t> (j)] = d > -100.0f ? std::pow (10.0f, 0.05f * d) : 0.0f;
    }
}

void FFTProcessor::fillWindowedInputs (const std::vector<float>& historyLeft,
                                       const std::vector<float>& historyRight, int startIndex)
{
    const int n = fftSize;
    const int start = ((startIndex % n) + n) % n;
    const float* w = window.data();
    float* a = workA.data();
    float* b = workB.data();

    // The frame is at most two contiguous runs of the circular history.
    const int firstRun = n - start;
    const float* runsL[2] = { historyLeft.data() + start, historyLeft.data() };
    const float* runsR[2] = { historyRight.data() + start, historyRight.data() };
    const int runLengths[2] = { firstRun, start };

    int j = 0;
    for (int run = 0; run < 2; ++run)
    {
        const float* l = runsL[run];
        const float* r = runsR[run];
        const int length = runLengths[run];

        switch (channelMode)
        {
            case ChannelMode::LeftRight:
                for (int i = 0; i < length; ++i)
                {
                    a[j + i] = l[i] * w[j + i];
                    b[j + i] = r[i] * w[j + i];
                }
                break;

            case ChannelMode::TonalTransient:
            case ChannelMode::MonoSum:
                // Curve B is derived from the same sum after the transform.
                for (int i = 0; i < length; ++i)
                    a[j + i] = (l[i] + r[i]) * 0.5f * w[j + i];
                break;

            default:
                for (int i = 0; i < length; ++i)
                {
                    a[j + i] = (l[i] + r[i]) * 0.5f * w[j + i];
                    b[j + i] = (l[i] - r[i]) * 0.5f * w[j + i];
                }
                break;
        }

        j += length;
    }
}

void FFTProcessor::transformToMagnitudes (std::vector<float>& work) const
{
    const auto n = static_cast<size_t> (fftSize);
    std::fill (work.begin() + static_cast<std::ptrdiff_t> (n), work.end(), 0.0f);

    // The framework's frequency-only transform, with the magnitudes taken as
    // sqrt(re^2 + im^2) in a vectorisable pass instead of one hypot call per bin.
    fft->performRealOnlyForwardTransform (work.data(), true);

    float* data = work.data();
    for (size_t j = 0; j <= n / 2; ++j)
    {
        const float re = data[2 * j];
        const float im = data[2 * j + 1];
        data[j] = std::sqrt (re * re + im * im);
    }
}

void FFTProcessor::levelAndBallistics (float* magnitudes, std::vector<float>& curve) const
{
    const float scale = kLevelScaleTimesSize / static_cast<float> (fftSize);
    const float floorLevel = floorDb;
    const float keep = decay;
    const float take = 1.0f - decay;
    const int bins = numBins;
    float* out = curve.data();

    // Two passes, levels in place of the magnitudes, so that both vectorise.
    for (int j = 0; j < bins; ++j)
    {
        // Magnitudes are finite and non-negative here; a zero bin lands on the floor.
        magnitudes[j] = std::max (decibelsOfNonNegative (magnitudes[j] * scale), floorLevel);
    }

    for (int j = 0; j < bins; ++j)
    {
        const float level = magnitudes[j];
        const float previous = out[j];
        const float blended = level * take + previous * keep;
        const float excess = level - previous - kImmediateRiseDb;

        // A rise of more than half a decibel is shown at once; everything else is smoothed.
        // A previous value that is not finite is replaced. The tests read sign and exponent
        // bits as integers, which vectorises where float comparisons would not.
        uint32_t excessBits, previousBits, levelBits, blendedBits;
        std::memcpy (&excessBits, &excess, sizeof (excessBits));
        std::memcpy (&previousBits, &previous, sizeof (previousBits));
        std::memcpy (&levelBits, &level, sizeof (levelBits));
        std::memcpy (&blendedBits, &blended, sizeof (blendedBits));

        const bool rises = static_cast<int32_t> (excessBits) > 0;
        const bool previousNotFinite = (previousBits & 0x7f800000u) == 0x7f800000u;
        const uint32_t takeLevel = 0u - static_cast<uint32_t> (rises | previousNotFinite);
        const uint32_t resultBits = (levelBits & takeLevel) | (blendedBits & ~takeLevel);
        std::memcpy (&out[j], &resultBits, sizeof (resultBits));
    }
}

void FFTProcessor::processBlock (const std::vector<float>& historyLeft, const std::vector<float>& historyRight,
                                 int startIndex, std::vector<float>& curveA, std::vector<float>& curveB)
{
    const auto n = static_cast<size_t> (fftSize);
    const auto bins = static_cast<size_t> (numBins);

    if (historyLeft.size() < n || historyRight.size() < n || curveA.size() != bins || curveB.size() != bins)
    {
        jassertfalse;
        return;
    }

    const bool sharedTransform = channelMode == ChannelMode::TonalTransient || channelMode == ChannelMode::MonoSum;

    fillWindowedInputs (historyLeft, historyRight, startIndex);
    transformToMagnitudes (workA);

    // Both curves start from the same windowed sum in these modes: one transform serves both.
    if (sharedTransform)
        std::copy (workA.begin(), workA.begin() + static_cast<std::ptrdiff_t> (bins), workB.begin());
    else
        transformToMagnitudes (workB);

    float* a = workA.data();
    float* b = workB.data();

    // A non-finite input sample would otherwise stick in the curves and the running mean.
    constexpr float largest = std::numeric_limits<float>::max();
    for (size_t j = 0; j < bins; ++j)
    {
        a[j] = std::abs (a[j]) <= largest ? a[j] : 0.0f;
        b[j] = std::abs (b[j]) <= largest ? b[j] : 0.0f;
    }

    if (std::abs (slope) > kMinSlope && numBins > 1)
    {
        for (size_t j = 1; j < bins; ++j)
        {
            a[j] *= slopeGains[j];
            b[j] *= slopeGains[j];
        }
    }

    if (channelMode == ChannelMode::TonalTransient)
    {
        for (size_t j = 0; j < bins; ++j)
        {
            const float m = tonalMean[j] * kTonalMeanCoefficient + a[j] * (1.0f - kTonalMeanCoefficient);
            tonalMean[j] = m;
            a[j] = std::max (a[j] - m, 0.0f);
            b[j] = m;
        }
    }

    levelAndBallistics (a, curveA);
    levelAndBallistics (b, curveB);

    smoothingStrategy->apply (curveA, smoothingRanges, prefixSums, smoothingScratch);
    smoothingStrategy->apply (curveB, smoothingRanges, prefixSums, smoothingScratch);
}
