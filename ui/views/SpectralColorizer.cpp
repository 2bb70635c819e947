/*
 * Turns a stretch of samples into a hue. The constructor builds a Hann window scaled to mean 1.
 * analyzeHue windows the fftSize values centred on the given index, zero-filling those outside
 * 0..count-1. It then maps the magnitude-weighted mean frequency logarithmically onto 0..kMaxHue.
 */
#include "ui/views/SpectralColorizer.h"

#include <algorithm>
#include <cmath>

SpectralColorizer::SpectralColorizer()
    : fft (fftOrder),
      work (static_cast<size_t> (2 * fftSize), 0.0f)
{
    // Symmetric Hann, scaled to a mean of 1 so that the window does not change the level.
    double sum = 0.0;
    for (int i = 0; i < fftSize; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (fftSize - 1));
        window[static_cast<size_t> (i)] = static_cast<float> (w);
        sum += w;
    }

    const auto gain = static_cast<float> (fftSize / sum);
    for (auto& w : window)
        w *= gain;
}

float SpectralColorizer::analyzeHue (const float* values, int count, int centre, double sampleRate)
{
    std::fill (work.begin(), work.end(), 0.0f);

    if (values != nullptr && count > 0)
    {
        // Frame slot k holds values[centre - N/2 + k]; from and to skip whatever falls outside the
        // values. A centre of 100 gives first -924, so the slots before 924 stay zero.
        const int first = centre - fftSize / 2;
        const int from = std::max (0, -first);
        const int to = std::min (fftSize, count - first);
        for (int k = from; k < to; ++k)
            work[static_cast<size_t> (k)] = values[first + k] * window[static_cast<size_t> (k)];
    }

    fft.performFrequencyOnlyForwardTransform (work.data());

    const double binWidth = sampleRate / fftSize;
    double sum = 0.0;
    double weighted = 0.0;
    for (int k = 1; k <= fftSize / 2; ++k)
    {
        const double magnitude = work[static_cast<size_t> (k)];
        sum += magnitude;
        weighted += k * binWidth * magnitude;
    }

    // Silence or a non-finite sum leaves the centroid at 20 Hz, which is hue 0.
    double centroid = 20.0;
    if (sum >= 1e-10 && std::isfinite (weighted))
        centroid = std::clamp (weighted / sum, 20.0, 20000.0);

    // log2(1000) is the span from 20 Hz to 20 kHz, so 632 Hz lands halfway at hue 0.415.
    const double hue = (std::log2 (centroid) - std::log2 (20.0)) / std::log2 (1000.0) * kMaxHue;
    return static_cast<float> (std::clamp (hue, 0.0, static_cast<double> (kMaxHue)));
}
