#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

// Loudness after ITU-R BS.1770 (K-weighting, momentary, short-term, gated integrated) and the
// loudness range after EBU Tech 3342, evaluated every 100 ms sub-block, plus the level figures
// of the loudness panel. One writer (the thread that calls process); the read-outs are single
// words that any thread may load without a lock.
class LufsMeter
{
public:
    static constexpr float kSilenceFloor = -100.0f;
    static constexpr int kRingLength = 30;            // 3 s of sub-blocks
    static constexpr int kGatingCapacity = 36000;     // one hour of 400 ms blocks at 10 per second
    static constexpr int kRangeCapacity = 18000;      // 30 minutes of short-term values
    static constexpr int kHistoryLength = 3000;       // 300 s of short-term values

    // Transposed direct form II, a0 normalised to 1.
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;
    };

    LufsMeter() = default;

    // Allocates; call while no block is measured.
    void prepare (double newSampleRate);

    // Measures the block without changing it: channel 0 is left, channel 1 right (a single
    // channel counts on both sides).
    void process (const juce::AudioBuffer<float>& buffer);

    // Any thread: the next process call restarts the integrated loudness, the range, the maxima,
    // the average peak-to-loudness ratio and the short-term history.
    void requestReset() noexcept { resetRequested.store (true); }

    // Writer thread: recomputes the integrated loudness over every block measured so far, without
    // waiting for the once-per-second update. For a measurement that has reached its end (a file).
    void updateIntegratedNow() noexcept { updateIntegrated(); }

    float getMomentaryLufs() const noexcept { return momentaryLufs.load (std::memory_order_relaxed); }
    float getShortTermLufs() const noexcept { return shortTermLufs.load (std::memory_order_relaxed); }
    float getIntegratedLufs() const noexcept { return integratedLufs.load (std::memory_order_relaxed); }
    float getPeakDb() const noexcept { return peakDb.load (std::memory_order_relaxed); }
    float getPlrDb() const noexcept { return plrDb.load (std::memory_order_relaxed); }
    float getCrestDb() const noexcept { return crestDb.load (std::memory_order_relaxed); }
    float getLoudnessRangeLu() const noexcept { return loudnessRangeLu.load (std::memory_order_relaxed); }
    float getMomentaryMaxLufs() const noexcept { return momentaryMaxLufs.load (std::memory_order_relaxed); }
    float getShortTermMaxLufs() const noexcept { return shortTermMaxLufs.load (std::memory_order_relaxed); }
    float getPeakMaxDb() const noexcept { return peakMaxDb.load (std::memory_order_relaxed); }
    float getAveragePlrDb() const noexcept { return averagePlrDb.load (std::memory_order_relaxed); }

    // Copies the newest short-term values, oldest first; returns how many. Lock-free: a copy
    // taken while the audio thread appends may hold the newest value or the one before it.
    int snapshotShortTermHistory (float* out, int maxCount) const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getSubBlockLength() const noexcept { return subBlockLength; }

private:
    void takeResetRequest() noexcept;
    void measureSpan (const float* left, const float* right, int numFrames) noexcept;
    void finishBlock() noexcept;
    void updateIntegrated() noexcept;
    void updateRange() noexcept;

    double sampleRate = 48000.0;
    int subBlockLength = 4800;
    int subBlockSamples = 0;
    double weightedSum = 0.0;
    double rawSum = 0.0;
    float subBlockPeak = 0.0f;

    Biquad shelfStage[2];
    Biquad highPassStage[2];

    float blockPowers[kRingLength] {};
    int blockIndex = 0, blockCount = 0;
    double momentarySum = 0.0, shortTermSum = 0.0;

    float peakRing[kRingLength] {};
    int peakIndex = 0, peakCount = 0;

    float rawRing[kRingLength] {};
    int rawIndex = 0, rawCount = 0;
    double rawRingSum = 0.0;

    std::vector<float> gatingBlocks;
    int gatingIndex = 0, gatingCount = 0, gatingCounter = 0;

    std::vector<float> rangeValues;
    int rangeIndex = 0, rangeCount = 0, rangeCounter = 0;
    std::vector<float> rangeScratch;

    // Read by other threads while the audio thread appends, hence atomic words.
    std::vector<std::atomic<float>> shortTermHistory;
    std::atomic<int> historyWriteCount { 0 };

    std::atomic<bool> resetRequested { false };

    std::atomic<float> momentaryLufs { kSilenceFloor };
    std::atomic<float> shortTermLufs { kSilenceFloor };
    std::atomic<float> integratedLufs { kSilenceFloor };
    std::atomic<float> peakDb { kSilenceFloor };
    std::atomic<float> plrDb { 0.0f };
    std::atomic<float> crestDb { 0.0f };
    std::atomic<float> loudnessRangeLu { kSilenceFloor };
    std::atomic<float> momentaryMaxLufs { kSilenceFloor };
    std::atomic<float> shortTermMaxLufs { kSilenceFloor };
    std::atomic<float> peakMaxDb { kSilenceFloor };
    std::atomic<float> averagePlrDb { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (LufsMeter)
};
