#pragma once

#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace velmo::test
{
// Records what a sink is handed without allocating on the calling thread: every block is
// appended to storage sized up front (the overflow is counted, not kept), and the last
// block's shape is noted.
class BlockRecorder
{
public:
    explicit BlockRecorder (int capacitySamples = 16384, int maxChannels = 2)
        : stream (maxChannels, capacitySamples) { stream.clear(); }

    void record (const juce::AudioBuffer<float>& block) noexcept
    {
        ++calls;
        lastChannels = block.getNumChannels();
        lastSamples = block.getNumSamples();
        const int room = stream.getNumSamples() - recorded;
        const int toKeep = std::min (room, lastSamples);
        for (int c = 0; c < std::min (lastChannels, stream.getNumChannels()); ++c)
            stream.copyFrom (c, recorded, block, c, 0, toKeep);
        recorded += toKeep;
    }

    void clear() noexcept
    {
        calls = lastChannels = lastSamples = recorded = 0;
        stream.clear();
    }

    // Sample i of channel c counted over every block received since the last clear.
    float sample (int c, int i) const { return stream.getSample (c, i); }

    int calls = 0;
    int lastChannels = 0;
    int lastSamples = 0;
    int recorded = 0;

private:
    juce::AudioBuffer<float> stream;
};

class TestAudioSink : public IAudioDataSink
{
public:
    struct Transport
    {
        double ppq = -1.0;
        bool playing = false;
        double loopLength = -1.0;
        double loopStart = -1.0;
    };

    void pushStereoData (const juce::AudioBuffer<float>& buffer) override
    {
        blocks.record (buffer);
        denormalsWereDisabled = juce::FloatVectorOperations::areDenormalsDisabled();
    }

    void setSampleRate (double rate) override
    {
        sampleRate = rate;
        ++sampleRateCalls;
    }

    void setTransportPosition (double ppq, bool playing, double loopLength, double loopStart) override
    {
        transport = { ppq, playing, loopLength, loopStart };
        ++transportCalls;
    }

    BlockRecorder blocks;
    Transport transport;
    int transportCalls = 0;
    double sampleRate = 0.0;
    int sampleRateCalls = 0;
    bool denormalsWereDisabled = false;
};

class TestGhostSink : public IGhostDataSink
{
public:
    void pushGhostData (const juce::AudioBuffer<float>& buffer) override { blocks.record (buffer); }

    BlockRecorder blocks;
};
}
