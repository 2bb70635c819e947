#pragma once

#include "tests/support/TemporaryHome.h"
#include "ui/views/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmo::test
{
// The analyser with its timer stopped, so that the tests drive the ticks, and shown, so that
// the ticks analyse.
class SpectrumProbe : public SpectrumAnalyzer
{
public:
    SpectrumProbe()
    {
        stopTimer();
        setVisible (true);
    }

    using AudioVisualizerBase::ring;
    using AudioVisualizerBase::runTick;
    using SpectrumAnalyzer::buildPath;

    // Posts the rate and applies it with an empty tick.
    void useSampleRate (double rate)
    {
        setSampleRate (rate);
        runTick();
    }
};

// An endless sine, continued block after block.
struct SineSource
{
    double frequency;
    double sampleRate;
    float amplitude = 1.0f;
    juce::int64 position = 0;

    juce::AudioBuffer<float> next (int samples)
    {
        juce::AudioBuffer<float> block (2, samples);
        for (int i = 0; i < samples; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * frequency * static_cast<double> (position + i) / sampleRate;
            const auto value = static_cast<float> (amplitude * std::sin (phase));
            block.setSample (0, i, value);
            block.setSample (1, i, value);
        }
        position += samples;
        return block;
    }
};

// Every test of the analyser runs with its own empty settings file.
class SpectrumTest : public testing::Test
{
protected:
    TemporaryHome home;
};
}
