#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace velmo::test
{
// One stretch of a stepped test tone: its length and the sine's peak level in dBFS.
struct ToneSegment
{
    double seconds = 0.0;
    double dbfs = 0.0;
};

// Level that stands for digital silence in a segment list.
constexpr double kSilentDbfs = -1000.0;

// The same sine on every channel, its level stepping from segment to segment while the phase
// runs on, rendered block by block the way a host would deliver it.
class SteppedSine
{
public:
    SteppedSine (double sampleRate, double frequencyHz, std::vector<ToneSegment> segmentsToPlay)
        : phaseStep (juce::MathConstants<double>::twoPi * frequencyHz / sampleRate),
          segments (std::move (segmentsToPlay))
    {
        for (const auto& segment : segments)
            frameCounts.push_back (static_cast<long long> (std::llround (segment.seconds * sampleRate)));
    }

    // Writes up to the buffer's length; returns the frames written, 0 once the tone has ended.
    // The rest of the buffer is cleared.
    int render (juce::AudioBuffer<float>& buffer)
    {
        const auto length = buffer.getNumSamples();
        buffer.clear();
        int written = 0;
        while (written < length && segmentIndex < segments.size())
        {
            const auto left = frameCounts[segmentIndex] - framesIntoSegment;
            if (left <= 0)
            {
                ++segmentIndex;
                framesIntoSegment = 0;
                continue;
            }
            const auto dbfs = segments[segmentIndex].dbfs;
            const auto gain = dbfs <= kSilentDbfs ? 0.0 : std::pow (10.0, dbfs / 20.0);
            const auto frames = static_cast<int> (std::min<long long> (left, length - written));
            for (int i = 0; i < frames; ++i)
            {
                const auto value = static_cast<float> (gain * std::sin (phase));
                phase = std::fmod (phase + phaseStep, juce::MathConstants<double>::twoPi);
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, written + i, value);
            }
            written += frames;
            framesIntoSegment += frames;
        }
        return written;
    }

private:
    double phase = 0.0;
    double phaseStep;
    std::vector<ToneSegment> segments;
    std::vector<long long> frameCounts;
    size_t segmentIndex = 0;
    long long framesIntoSegment = 0;
};

// Plays the whole tone through `consume` (called with each block, trimmed to the frames written).
template <typename Consumer>
void playThrough (SteppedSine& tone, int numChannels, int blockSize, Consumer&& consume)
{
    juce::AudioBuffer<float> block (numChannels, blockSize);
    for (;;)
    {
        const auto frames = tone.render (block);
        if (frames == 0)
            return;
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, frames);
        consume (view);
    }
}
} // namespace velmo::test
