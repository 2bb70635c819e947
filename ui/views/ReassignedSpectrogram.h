#pragma once

#include "ui/views/DisplayRange.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// One waterfall row per frame with every bin moved to the frequency its phase says it has
// (the window's derivative gives the instantaneous frequency), so a tone between two bins
// lights one column instead of the whole main lobe. Each column shows the strongest
// component that landed in it; energy is not summed. Message thread only; buffers are sized
// in setup and prepareColumns, never per frame.
class ReassignedSpectrogram
{
public:
    ReassignedSpectrogram();
    ~ReassignedSpectrogram();

    // Sizes the buffers for 2^order points and builds the window and its derivative.
    void setup (int order, double sampleRate, float floorDb);
    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    // Sizes the per-column scratch; call when the column count changes.
    void prepareColumns (int columns);

    // One row of `columns` levels in dB from the frame of N samples starting at readIndex
    // (the oldest) in circular histories of N samples. Channel mode 1 analyses the left
    // channel, every other mode the mono sum. Columns that receive nothing stay at the floor.
    void computeRow (const float* left, const float* right, int readIndex, int channelMode,
                     const DisplayRange& range, float* row, int columns);

    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getFloorDb() const noexcept { return floorDb; }
    const std::vector<float>& getWindow() const noexcept { return window; }
    const std::vector<float>& getDerivativeWindow() const noexcept { return derivativeWindow; }
    // Of the last frame, one entry per bin.
    const std::vector<float>& getReassignedFrequencies() const noexcept { return reassignedFrequency; }
    const std::vector<float>& getMagnitudes() const noexcept { return magnitude; }

private:
    void transformFrame (const float* left, const float* right, int readIndex, int channelMode);

    int order = 0;
    int fftSize = 0;
    int numBins = 0;
    double sampleRate = 48000.0;
    float floorDb = -100.0f;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<float> derivativeWindow;
    std::vector<float> timeFrame;
    std::vector<juce::dsp::Complex<float>> windowedFrame, derivativeFrame;
    std::vector<juce::dsp::Complex<float>> spectrum, derivativeSpectrum;
    std::vector<float> reassignedFrequency;
    std::vector<float> magnitude;
    std::vector<float> columnPeak;

    JUCE_DECLARE_NON_COPYABLE (ReassignedSpectrogram)
};
