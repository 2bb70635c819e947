/*
 * Produces a calibration signal in place of the main input. Each enabled block copies the
 * parameter atomics into plain fields, then per sample computes one source value by type, adds the
 * DC offset and spreads it over left and right by stereo mode. Phases, the sweep frequency, the
 * pink states and the three random generators persist across blocks; restart rewinds phases, sweep
 * and pink states but not the generators.
 */
#include "core/TestSignalGenerator.h"

#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double halfPi = juce::MathConstants<double>::halfPi;
constexpr double sweepLowHz = 20.0;
constexpr double sweepHighHz = 20000.0;
constexpr double sweepSpanHz = sweepHighHz - sweepLowHz;

// Wrapping by one period keeps the sine argument small, so double precision does not erode over
// long playback.
void advance (double& phase, double step) noexcept
{
    phase += step;
    if (phase >= twoPi)
        phase -= twoPi;
}

float bipolar (juce::Random& random) noexcept
{
    return 2.0f * random.nextFloat() - 1.0f;
}
}

float TestSignalGenerator::PinkState::next (float white) noexcept
{
    // Six leaky one-pole accumulators of the same white sample, each with its own decay; their
    // sum, a direct white term and b[6] form the output after the 0.11 scale.
    b[0] = 0.99886f * b[0] + 0.0555179f * white;
    b[1] = 0.99332f * b[1] + 0.0750759f * white;
    b[2] = 0.96900f * b[2] + 0.1538520f * white;
    b[3] = 0.86650f * b[3] + 0.3104856f * white;
    b[4] = 0.55000f * b[4] + 0.5329522f * white;
    b[5] = -0.7616f * b[5] - 0.0168980f * white;
    const auto pink = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362f * white) * 0.11f;
    b[6] = 0.115926f * white;
    return pink;
}

void TestSignalGenerator::restart (double sampleRate) noexcept
{
    testSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    restart();
}

void TestSignalGenerator::restart() noexcept
{
    testPhase = 0.0;
    // The right phase starts at a random point, so a decorrelated sine or sweep keeps a constant
    // offset from the left while that mode runs; phaseRandom continues its sequence, so each
    // restart picks a new offset.
    testPhaseRight = phaseRandom.nextDouble() * twoPi;
    sweepFrequencyHz = sweepLowHz;
    pinkLeft.clear();
    pinkRight.clear();
}

bool TestSignalGenerator::isEnabled() const noexcept
{
    return params.enable != nullptr && params.enable->load (std::memory_order_relaxed) > 0.5f;
}

void TestSignalGenerator::copyParameters() noexcept
{
    const auto read = [] (const std::atomic<float>* p, float& field)
    {
        if (p != nullptr)
            field = p->load (std::memory_order_relaxed);
    };

    // Choice indexes arrive as floats; rounding to nearest turns 2.9999 into 3 where a plain cast
    // would give 2.
    if (params.type != nullptr)
        testType = juce::roundToInt (params.type->load (std::memory_order_relaxed));
    if (params.stereoMode != nullptr)
        testStereoMode = juce::roundToInt (params.stereoMode->load (std::memory_order_relaxed));
    read (params.frequencyHz, testFrequencyHz);
    read (params.levelDb, testLevelDb);
    read (params.sweepRate, testSweepRate);
    read (params.dcOffsetPercent, testDcOffsetPercent);
}

bool TestSignalGenerator::process (juce::AudioBuffer<float>& mainView) noexcept
{
    if (! isEnabled())
    {
        active.store (false, std::memory_order_relaxed);
        return false;
    }

    active.store (true, std::memory_order_relaxed);
    copyParameters();

    const auto numSamples = mainView.getNumSamples();
    const auto numChannels = mainView.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return true;

    const auto frequency = juce::jlimit (20.0f, 20000.0f, testFrequencyHz);
    // Level in dB to gain: -18 dB gives 10^-0.9, about 0.126; -100 dB and below give exact
    // silence.
    const auto amp = testLevelDb > -100.0f ? std::pow (10.0f, testLevelDb * 0.05f) : 0.0f;
    const auto rate = juce::jlimit (1.0f, 60.0f, testSweepRate);
    auto dc = juce::jlimit (-1.0f, 1.0f, testDcOffsetPercent * 0.01f);
    if (std::abs (dc) < 0.000001f)
        dc = 0.0f;
    const auto sineStep = static_cast<double> (frequency) * twoPi / testSampleRate;
    // Three decades per period at the set seconds per decade, linear in frequency.
    const auto sweepStep = sweepSpanHz / (static_cast<double> (rate) * 3.0 * testSampleRate);

    auto* left = mainView.getWritePointer (0);
    auto* right = numChannels > 1 ? mainView.getWritePointer (1) : nullptr;
    const auto type = testType;
    const auto stereoMode = testStereoMode;

    for (int i = 0; i < numSamples; ++i)
    {
        float s = 0.0f;
        double step = 0.0;

        switch (type)
        {
            case sine:
                step = sineStep;
                advance (testPhase, step);
                s = amp * static_cast<float> (std::sin (testPhase));
                break;

            case sweep:
            {
                // The frequency rises by sweepStep each sample, e.g. 19980 / (10 × 3 × 44100),
                // about 0.0151 Hz, so 20 Hz to 20 kHz takes 30 s; past 20 kHz it drops by the span
                // to just above 20 Hz, and a value below 20 Hz, like the 0 held before any
                // restart, is lifted by the span.
                auto g = sweepFrequencyHz + sweepStep;
                if (g > sweepHighHz)
                {
                    while (g > sweepHighHz)
                        g -= sweepSpanHz;
                }
                else
                {
                    while (g < sweepLowHz)
                        g += sweepSpanHz;
                }
                sweepFrequencyHz = g;
                // The phase carries over while only its step changes, so the waveform has no jumps
                // as the frequency moves.
                step = g * twoPi / testSampleRate;
                advance (testPhase, step);
                s = amp * static_cast<float> (std::sin (testPhase));
                break;
            }

            case whiteNoise:
                // Both noise types draw from the left generator here; the right generator, right
                // phase and right pink state advance only when a stereo mode calls ownRight.
                s = amp * bipolar (noiseLeft);
                break;

            case pinkNoise:
                s = amp * pinkLeft.next (bipolar (noiseLeft));
                break;

            default:
                break;
        }

        // The right channel's own source in the two modes that do not copy the left one.
        const auto ownRight = [&]() noexcept -> float
        {
            switch (type)
            {
                case sine:
                case sweep:
                    // Quadrature reuses the left phase a quarter period behind without advancing
                    // anything; decorrelated advances its own phase by the same step from its
                    // random start.
                    if (stereoMode == quadrature)
                        return amp * static_cast<float> (std::sin (testPhase - halfPi)) + dc;
                    advance (testPhaseRight, step);
                    return amp * static_cast<float> (std::sin (testPhaseRight)) + dc;
                case whiteNoise:
                    return amp * bipolar (noiseRight) + dc;
                case pinkNoise:
                    return amp * pinkRight.next (bipolar (noiseRight)) + dc;
                default:
                    return dc;
            }
        };

        const auto main = s + dc;
        float l = 0.0f, r = 0.0f;

        switch (stereoMode)
        {
            // Left-only and right-only leave the other channel at 0 with no DC; anti-phase negates
            // the offset along with the signal.
            case mono:          l = main; r = main; break;
            case antiPhase:     l = main; r = -main; break;
            case leftOnly:      l = main; break;
            case rightOnly:     r = main; break;
            case decorrelated:
            case quadrature:    l = main; r = ownRight(); break;
            default:            break;
        }

        left[i] = l;
        // On a mono bus only the left value is written, so right-only mode writes 0 there.
        if (right != nullptr)
            right[i] = r;
    }

    // Channels past the second are zeroed so no input leaks past the generator.
    for (int channel = 2; channel < numChannels; ++channel)
        mainView.clear (channel, 0, numSamples);

    return true;
}
