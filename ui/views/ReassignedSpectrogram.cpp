#include "ui/views/ReassignedSpectrogram.h"

#include "core/SharedTypes.h"

#include <algorithm>
#include <cmath>

namespace
{
// 2 / 0.35875, as in the spectrum: a full-scale sine on a bin centre reads 0 dB.
constexpr float kLevelScaleTimesSize = 5.5749f;
// Bins this far above the floor take part; quieter ones are mostly leakage and noise whose
// phase says nothing useful about their frequency.
constexpr float kGateAboveFloorDb = 12.0f;
constexpr double kMinPower = 1.0e-20;
} // namespace

ReassignedSpectrogram::ReassignedSpectrogram() = default;
ReassignedSpectrogram::~ReassignedSpectrogram() = default;

void ReassignedSpectrogram::setup (int newOrder, double newSampleRate, float newFloorDb)
{
    order = newOrder;
    fftSize = 1 << order;
    numBins = fftSize / 2 + 1;
    sampleRate = newSampleRate;
    floorDb = newFloorDb;
    fft = std::make_unique<juce::dsp::FFT> (order);

    const auto n = static_cast<size_t> (fftSize);
    window.resize (n);
    derivativeWindow.resize (n);

    // Periodic 4-term Blackman-Harris and its derivative per sample.
    const double step = juce::MathConstants<double>::twoPi / static_cast<double> (fftSize);
    for (size_t i = 0; i < n; ++i)
    {
        const double theta = step * static_cast<double> (i);
        window[i] = static_cast<float> (0.35875 - 0.48829 * std::cos (theta) + 0.14128 * std::cos (2.0 * theta)
                                        - 0.01168 * std::cos (3.0 * theta));
        derivativeWindow[i] = static_cast<float> ((0.48829 * std::sin (theta) - 0.28256 * std::sin (2.0 * theta)
                                                   + 0.03504 * std::sin (3.0 * theta))
                                                  * step);
    }

    timeFrame.assign (n, 0.0f);
    windowedFrame.assign (n, {});
    derivativeFrame.assign (n, {});
    spectrum.assign (n, {});
    derivativeSpectrum.assign (n, {});
    reassignedFrequency.assign (static_cast<size_t> (numBins), 0.0f);
    magnitude.assign (static_cast<size_t> (numBins), 0.0f);
}

void ReassignedSpectrogram::prepareColumns (int columns)
{
    columnPeak.assign (static_cast<size_t> (std::max (0, columns)), 0.0f);
}

void ReassignedSpectrogram::transformFrame (const float* left, const float* right, int readIndex, int channelMode)
{
    const int n = fftSize;
    const int start = ((readIndex % n) + n) % n;

    // The frame is at most two contiguous runs of the circular history.
    int j = 0;
    for (const auto& [from, to] : { std::pair<int, int> { start, n }, std::pair<int, int> { 0, start } })
    {
        if (channelMode == ChannelMode::LeftRight)
            for (int i = from; i < to; ++i)
                timeFrame[static_cast<size_t> (j++)] = left[i];
        else
            for (int i = from; i < to; ++i)
                timeFrame[static_cast<size_t> (j++)] = (left[i] + right[i]) * 0.5f;
    }

    // Two separate transforms: Xd lies some 60 dB below Xh, and packing both into one
    // transform would bury the quieter bins' phase in the louder ones' rounding. Complex and
    // out of place, because the engine's in-place real transform allocates on every call.
    for (int i = 0; i < n; ++i)
    {
        const float x = timeFrame[static_cast<size_t> (i)];
        windowedFrame[static_cast<size_t> (i)] = { x * window[static_cast<size_t> (i)], 0.0f };
        derivativeFrame[static_cast<size_t> (i)] = { x * derivativeWindow[static_cast<size_t> (i)], 0.0f };
    }

    fft->perform (windowedFrame.data(), spectrum.data(), false);
    fft->perform (derivativeFrame.data(), derivativeSpectrum.data(), false);
}

void ReassignedSpectrogram::computeRow (const float* left, const float* right, int readIndex, int channelMode,
                                        const DisplayRange& range, float* row, int columns)
{
    if (columns < 1 || fft == nullptr)
        return;

    std::fill (row, row + columns, floorDb);

    if (static_cast<int> (columnPeak.size()) != columns)
    {
        jassertfalse; // prepareColumns was not called for this width
        return;
    }

    transformFrame (left, right, readIndex, channelMode);

    const double binHz = sampleRate / static_cast<double> (fftSize);
    const double radiansToHz = sampleRate / juce::MathConstants<double>::twoPi;

    for (int k = 0; k < numBins; ++k)
    {
        const auto h = spectrum[static_cast<size_t> (k)];
        const auto d = derivativeSpectrum[static_cast<size_t> (k)];
        const double hRe = h.real(), hIm = h.imag();
        const double dRe = d.real(), dIm = d.imag();
        const double power = hRe * hRe + hIm * hIm;
        const double binFrequency = k * binHz;

        magnitude[static_cast<size_t> (k)] = static_cast<float> (std::sqrt (power));
        reassignedFrequency[static_cast<size_t> (k)] =
            static_cast<float> (power > kMinPower ? binFrequency - (hRe * dIm - hIm * dRe) / power * radiansToHz
                                                  : binFrequency);
    }

    const float gateDb = floorDb + kGateAboveFloorDb;
    const float gate = gateDb > -100.0f ? std::pow (10.0f, gateDb / 20.0f) : 0.0f;
    const float minMagnitude = gate * static_cast<float> (fftSize) / kLevelScaleTimesSize;
    const auto width = static_cast<float> (columns);

    std::fill (columnPeak.begin(), columnPeak.end(), 0.0f);

    // The DC bin has no frequency to move to.
    for (int k = 1; k < numBins; ++k)
    {
        const float m = magnitude[static_cast<size_t> (k)];
        const float f = reassignedFrequency[static_cast<size_t> (k)];

        // Written so that a NaN magnitude or frequency fails the test.
        if (! (m >= minMagnitude && f >= range.minFreq && f <= range.maxFreq))
            continue;

        const int c = juce::roundToInt (range.frequencyToX (f, width));
        if (c >= 0 && c < columns)
            columnPeak[static_cast<size_t> (c)] = std::max (columnPeak[static_cast<size_t> (c)], m);
    }

    const float toLevel = kLevelScaleTimesSize / static_cast<float> (fftSize);
    for (int c = 0; c < columns; ++c)
    {
        const float peak = columnPeak[static_cast<size_t> (c)];
        // An infinite peak (a non-finite input) reads as the floor rather than as +inf.
        if (peak > 0.0f && std::isfinite (peak))
            row[c] = std::max (floorDb, 20.0f * std::log10 (peak * toLevel));
    }
}
