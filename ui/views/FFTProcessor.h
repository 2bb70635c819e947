#pragma once

#include "ui/views/SmoothingStrategy.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// Turns N consecutive samples of a circular stereo history into two level curves in dB,
// one value per bin: windowed, transformed, tilted, floored, ballistics against the
// previous curves, then octave-smoothed. Message thread only; no allocation per frame.
class FFTProcessor
{
public:
    // Which signal a frame belongs to. Each keeps its own running mean for the
    // tonal/transient split, so a reference playing alongside does not bend the live curves.
    enum class Feed
    {
        Live = 0,
        Reference = 1
    };

    FFTProcessor();
    ~FFTProcessor();

    // Orders outside 8..16 are clamped into it.
    void setFftOrder (int order, float newFloorDb);

    // 0 off, 1..3 octave smoothing; any other value keeps the current strategy and only
    // recomputes its ranges.
    void setSmoothing (int mode);

    void precomputeSlopeGains();

    // One frame. The histories hold at least N samples and are read circularly over their
    // whole length; startIndex is the oldest sample of the frame. curveA/curveB carry the
    // previous curves in and the new ones out (numBins values each); their storage may be
    // exchanged with internal buffers.
    void processBlock (const std::vector<float>& historyLeft, const std::vector<float>& historyRight,
                       int startIndex, std::vector<float>& curveA, std::vector<float>& curveB,
                       Feed feed = Feed::Live);
    void processBlock (const float* historyLeft, const float* historyRight, int historySize,
                       int startIndex, std::vector<float>& curveA, std::vector<float>& curveB,
                       Feed feed = Feed::Live);

    // The windowed magnitude spectrum of one channel (N samples from startIndex of a circular
    // history), numBins values, unscaled. The first step of every frame, exposed for the
    // benchmark that holds it against a bare transform.
    const float* magnitudeSpectrum (const float* history, int historySize, int startIndex);

    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getSmoothingMode() const noexcept { return smoothingMode; }
    const std::vector<float>& getWindow() const noexcept { return window; }
    const std::vector<float>& getSlopeGains() const noexcept { return slopeGains; }
    const std::vector<SmoothingRange>& getSmoothingRanges() const noexcept { return smoothingRanges; }

    // Written directly by the owner. After changing slope or sampleRate call
    // precomputeSlopeGains(); after changing sampleRate also setSmoothing (getSmoothingMode()).
    int channelMode = 0;
    float slope = 0.0f;
    float decay = 0.95f;
    float floorDb = -90.0f;
    double sampleRate = 44100.0;

private:
    class Engine;

    void fillWindowedInputs (const float* historyLeft, const float* historyRight, int historySize, int startIndex);
    void levelAndBallistics (float* magnitudes, std::vector<float>& curve) const;

    int fftOrder = 13;
    int fftSize = 8192;
    int numBins = 4097;
    std::unique_ptr<Engine> engine;
    std::vector<float> window;
    std::vector<float> magnitudesA, magnitudesB;
    std::vector<SmoothingRange> smoothingRanges;
    std::vector<float> smoothingScratch;
    std::vector<float> prefixSums;
    std::unique_ptr<ISmoothingStrategy> smoothingStrategy;
    std::vector<float> slopeGains;
    std::vector<float> tonalMean[2];
    int smoothingMode = 0;

    JUCE_DECLARE_NON_COPYABLE (FFTProcessor)
};
