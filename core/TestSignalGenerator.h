#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// Calibration signals that replace the main input: sine, linear sweep, white and pink
// noise or silence, with level, DC offset and one of six stereo arrangements.
// Restart runs wherever the host prepares or resets; process() runs on the audio thread
// and reads the seven parameters through their raw values once per block.
class TestSignalGenerator
{
public:
    enum Type { sine = 0, sweep, whiteNoise, pinkNoise, silence };
    enum StereoMode { mono = 0, antiPhase, leftOnly, rightOnly, decorrelated, quadrature };

    // Raw values as the parameter tree holds them: bool 0/1, choice index, plain float.
    // A null pointer leaves its field at the last value copied (a null enable keeps the
    // generator off).
    struct ParameterPointers
    {
        const std::atomic<float>* enable = nullptr;
        const std::atomic<float>* type = nullptr;
        const std::atomic<float>* frequencyHz = nullptr;
        const std::atomic<float>* levelDb = nullptr;
        const std::atomic<float>* stereoMode = nullptr;
        const std::atomic<float>* sweepRate = nullptr;
        const std::atomic<float>* dcOffsetPercent = nullptr;
    };

    static constexpr juce::int64 kNoiseLeftSeed = 0x12345679;
    static constexpr juce::int64 kNoiseRightSeed = 0x7ABCDEF1;
    static constexpr juce::int64 kPhaseSeed = 0x5EED1CE5;

    TestSignalGenerator() = default;

    void setParameterPointers (const ParameterPointers& pointers) noexcept { params = pointers; }

    // From prepareToPlay: adopts the rate (44100 when it is not above 0), then restarts.
    void restart (double sampleRate) noexcept;
    // From reset: restarts at the current rate.
    void restart() noexcept;

    bool isEnabled() const noexcept;

    // Overwrites the main view when the enable parameter is on and returns whether it was;
    // an off generator leaves the block and its own state untouched.
    bool process (juce::AudioBuffer<float>& mainView) noexcept;

    // Whether the last processed block carried the test signal.
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }

    double getSampleRate() const noexcept { return testSampleRate; }
    double getPhase() const noexcept { return testPhase; }
    double getPhaseRight() const noexcept { return testPhaseRight; }
    double getSweepFrequencyHz() const noexcept { return sweepFrequencyHz; }

private:
    // Paul Kellet's refined filter; b6 enters the sum with the previous sample's value.
    struct PinkState
    {
        float b[7] {};
        float next (float white) noexcept;
        void clear() noexcept { std::fill (std::begin (b), std::end (b), 0.0f); }
    };

    void copyParameters() noexcept;

    ParameterPointers params;

    int testType = sine;
    int testStereoMode = mono;
    float testFrequencyHz = 1000.0f;
    float testLevelDb = -18.0f;
    float testSweepRate = 10.0f;
    float testDcOffsetPercent = 0.0f;
    double testSampleRate = 44100.0;
    double testPhase = 0.0;
    double testPhaseRight = 0.0;
    double sweepFrequencyHz = 0.0;
    // Seeded once and never reseeded: every instance plays the same noise, and a restart
    // continues the sequence.
    juce::Random noiseLeft { kNoiseLeftSeed };
    juce::Random noiseRight { kNoiseRightSeed };
    juce::Random phaseRandom { kPhaseSeed };
    PinkState pinkLeft;
    PinkState pinkRight;
    std::atomic<bool> active { false };

    JUCE_DECLARE_NON_COPYABLE (TestSignalGenerator)
};
