#include "ui/views/FFTProcessor.h"

#include "core/SharedTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if JUCE_DSP_USE_STATIC_FFTW
 #include <fftw3.h>
#endif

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

// The transform engine: FFTW planned once per size for aligned buffers that live as long as
// the plan, so a frame neither plans nor allocates. Builds without FFTW (the comparison
// benchmark) fall back to the framework's transform.
#if JUCE_DSP_USE_STATIC_FFTW
class FFTProcessor::Engine
{
public:
    explicit Engine (int size)
        : n (size),
          inputA (fftwf_alloc_real (static_cast<size_t> (size))),
          inputB (fftwf_alloc_real (static_cast<size_t> (size))),
          output (fftwf_alloc_complex (static_cast<size_t> (size / 2 + 1)))
    {
        std::fill (inputA, inputA + n, 0.0f);
        std::fill (inputB, inputB + n, 0.0f);
        // Measuring would stall the message thread for seconds at the largest size; the
        // estimated plan of a power-of-two size is close to the measured one.
        plan = fftwf_plan_dft_r2c_1d (n, inputA, output, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }

    ~Engine()
    {
        if (plan != nullptr)
            fftwf_destroy_plan (plan);
        fftwf_free (output);
        fftwf_free (inputB);
        fftwf_free (inputA);
    }

    float* getInputA() const noexcept { return inputA; }
    float* getInputB() const noexcept { return inputB; }

    // Transforms one of the two inputs (it is overwritten) into numBins magnitudes.
    void magnitudes (float* input, float* result) const noexcept
    {
        const int bins = n / 2 + 1;
        if (plan == nullptr)
        {
            std::fill (result, result + bins, 0.0f);
            return;
        }

        // Both inputs come from the same allocator as the planned one, so they share its alignment.
        fftwf_execute_dft_r2c (plan, input, output);

        const float* data = reinterpret_cast<const float*> (output);
        for (int j = 0; j < bins; ++j)
        {
            const float re = data[2 * j];
            const float im = data[2 * j + 1];
            result[j] = std::sqrt (re * re + im * im);
        }
    }

private:
    int n;
    float* inputA;
    float* inputB;
    fftwf_complex* output;
    fftwf_plan plan = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};
#else
class FFTProcessor::Engine
{
public:
    explicit Engine (int size)
        : n (size), fft (juce::roundToInt (std::log2 (size))),
          workA (static_cast<size_t> (2 * size), 0.0f), workB (static_cast<size_t> (2 * size), 0.0f)
    {
    }

    float* getInputA() noexcept { return workA.data(); }
    float* getInputB() noexcept { return workB.data(); }

    void magnitudes (float* input, float* result) noexcept
    {
        std::fill (input + n, input + 2 * n, 0.0f);
        fft.performRealOnlyForwardTransform (input, true);
        for (int j = 0; j <= n / 2; ++j)
            result[j] = std::sqrt (input[2 * j] * input[2 * j] + input[2 * j + 1] * input[2 * j + 1]);
    }

private:
    int n;
    juce::dsp::FFT fft;
    std::vector<float> workA, workB;
};
#endif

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

    engine.reset();
    engine = std::make_unique<Engine> (fftSize);

    // Periodic 4-term Blackman-Harris.
    window.resize (static_cast<size_t> (fftSize));
    const float b = 6.2831855f / static_cast<float> (fftSize);
    for (int j = 0; j < fftSize; ++j)
    {
        const float x = b * static_cast<float> (j);
        window[static_cast<size_t> (j)] = 0.35875f - 0.48829f * std::cos (x) + 0.14128f * std::cos (2.0f * x)
                                          - 0.01168f * std::cos (3.0f * x);
    }

    magnitudesA.assign (static_cast<size_t> (numBins), 0.0f);
    magnitudesB.assign (static_cast<size_t> (numBins), 0.0f);
    smoothingRanges.resize (static_cast<size_t> (numBins));
    smoothingScratch.resize (static_cast<size_t> (numBins));
    prefixSums.resize (static_cast<size_t> (numBins) + 1);
    for (auto& mean : tonalMean)
        mean.assign (static_cast<size_t> (numBins), 0.0f);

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

void FFTProcessor::fillWindowedInputs (const float* historyLeft, const float* historyRight, int historySize,
                                       int startIndex)
{
    const int n = fftSize;
    const int start = ((startIndex % historySize) + historySize) % historySize;
    const float* w = window.data();
    float* a = engine->getInputA();
    float* b = engine->getInputB();

    // The frame is at most two contiguous runs of the circular history.
    const int firstRun = std::min (n, historySize - start);
    const float* runsL[2] = { historyLeft + start, historyLeft };
    const float* runsR[2] = { historyRight + start, historyRight };
    const int runLengths[2] = { firstRun, n - firstRun };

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

const float* FFTProcessor::magnitudeSpectrum (const float* history, int historySize, int startIndex)
{
    if (history == nullptr || historySize < fftSize)
    {
        jassertfalse;
        std::fill (magnitudesA.begin(), magnitudesA.end(), 0.0f);
        return magnitudesA.data();
    }

    const int n = fftSize;
    const int start = ((startIndex % historySize) + historySize) % historySize;
    const int firstRun = std::min (n, historySize - start);
    const float* w = window.data();
    float* a = engine->getInputA();

    for (int i = 0; i < firstRun; ++i)
        a[i] = history[start + i] * w[i];
    for (int i = firstRun; i < n; ++i)
        a[i] = history[i - firstRun] * w[i];

    engine->magnitudes (a, magnitudesA.data());
    return magnitudesA.data();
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
                                 int startIndex, std::vector<float>& curveA, std::vector<float>& curveB, Feed feed)
{
    if (historyLeft.size() != historyRight.size())
    {
        jassertfalse;
        return;
    }

    processBlock (historyLeft.data(), historyRight.data(), static_cast<int> (historyLeft.size()), startIndex,
                  curveA, curveB, feed);
}

void FFTProcessor::processBlock (const float* historyLeft, const float* historyRight, int historySize,
                                 int startIndex, std::vector<float>& curveA, std::vector<float>& curveB, Feed feed)
{
    const auto bins = static_cast<size_t> (numBins);

    if (historyLeft == nullptr || historyRight == nullptr || historySize < fftSize
        || curveA.size() != bins || curveB.size() != bins)
    {
        jassertfalse;
        return;
    }

    const bool sharedTransform = channelMode == ChannelMode::TonalTransient || channelMode == ChannelMode::MonoSum;

    fillWindowedInputs (historyLeft, historyRight, historySize, startIndex);
    engine->magnitudes (engine->getInputA(), magnitudesA.data());

    // Both curves start from the same windowed sum in these modes: one transform serves both.
    if (sharedTransform)
        std::copy (magnitudesA.begin(), magnitudesA.end(), magnitudesB.begin());
    else
        engine->magnitudes (engine->getInputB(), magnitudesB.data());

    float* a = magnitudesA.data();
    float* b = magnitudesB.data();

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
        float* mean = tonalMean[feed == Feed::Reference ? 1 : 0].data();
        for (size_t j = 0; j < bins; ++j)
        {
            const float m = mean[j] * kTonalMeanCoefficient + a[j] * (1.0f - kTonalMeanCoefficient);
            mean[j] = m;
            a[j] = std::max (a[j] - m, 0.0f);
            b[j] = m;
        }
    }

    levelAndBallistics (a, curveA);
    levelAndBallistics (b, curveB);

    smoothingStrategy->apply (curveA, smoothingRanges, prefixSums, smoothingScratch);
    smoothingStrategy->apply (curveB, smoothingRanges, prefixSums, smoothingScratch);
}
