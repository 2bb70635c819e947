/*
 * Deterministic signals for engine tests: seeded noise, per-channel constants and a
 * phase-continuous sine fill caller-owned buffers, and RMS and bit-exact comparison measure them.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>

// Small signal generators and measurements shared by the engine tests.
namespace velmo::test
{
inline void fillNoise (juce::AudioBuffer<float>& buffer, int seed, float amplitude = 0.5f)
{
    // The same seed gives the same noise, so a test can rebuild an identical input; each sample
    // lies in [-amplitude, amplitude).
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
}

inline void fillConstant (juce::AudioBuffer<float>& buffer, float left, float right)
{
    // Clearing first leaves every channel past the second at zero; a mono buffer gets only `left`.
    buffer.clear();
    if (buffer.getNumChannels() > 0)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, buffer.getNumSamples());
    if (buffer.getNumChannels() > 1)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, buffer.getNumSamples());
}

// A sine of the same phase on every channel, starting at sample `offset` of an endless tone.
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, juce::int64 offset,
                      float amplitude = 0.5f)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The phase uses the absolute index offset + i, so blocks filled with offset advanced by
        // their length join without a jump; 480 Hz at 48 kHz repeats every 100 samples.
        const auto phase = juce::MathConstants<double>::twoPi * frequency * static_cast<double> (offset + i) / sampleRate;
        const auto value = static_cast<float> (amplitude * std::sin (phase));
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, value);
    }
}

inline double rms (const juce::AudioBuffer<float>& buffer, int channel)
{
    double sum = 0.0;
    const auto* data = buffer.getReadPointer (channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum += static_cast<double> (data[i]) * data[i];
    // An empty buffer gives 0 instead of dividing by zero.
    return buffer.getNumSamples() > 0 ? std::sqrt (sum / buffer.getNumSamples()) : 0.0;
}

inline bool bitExact (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace velmo::test
