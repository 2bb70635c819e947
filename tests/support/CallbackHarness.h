#pragma once

#include "core/VelmoAudioProcessor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

namespace velmo::test
{
// A processor prepared the way a host prepares it, with a fake play head and one test sink
// on each feed plus a ghost sink. Blocks carry constant values per channel so that what a
// sink receives tells where it came from.
class CallbackHarness
{
public:
    static constexpr float inputL = 0.5f, inputR = -0.25f;
    static constexpr float sidechainL = 0.8f, sidechainR = -0.6f;

    explicit CallbackHarness (bool withSidechain, int maxBlock = 512, double sampleRate = 48000.0)
        : rate (sampleRate)
    {
        if (withSidechain)
        {
            auto layout = processor.getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            processor.setBusesLayout (layout);
        }
        processor.setPlayHead (&playHead);
        auto& registry = processor.getSinkRegistry();
        registry.registerAudioDataSink (&analysed, SinkRegistry::Feed::Analysed);
        registry.registerAudioDataSink (&heard, SinkRegistry::Feed::Heard);
        registry.registerGhostDataSink (&ghost);
        prepare (maxBlock);
        // Room for any block a test runs, so that running one never allocates.
        block.setSize (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), 8192);
    }

    void prepare (int maxBlock)
    {
        processor.setRateAndBufferSizeDetails (rate, maxBlock);
        processor.prepareToPlay (rate, maxBlock);
    }

    // Runs one block of n samples; returns the block as the host gets it back.
    juce::AudioBuffer<float>& run (int n)
    {
        block.setSize (block.getNumChannels(), n, false, false, true);
        const float values[] = { inputL * inputScale, inputR * inputScale, sidechainL, sidechainR };
        for (int c = 0; c < block.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), c < 4 ? values[c] : 0.0f, n);
        processor.processBlock (block, midi);
        return block;
    }

    void clearSinks()
    {
        analysed.blocks.clear();
        heard.blocks.clear();
        ghost.blocks.clear();
    }

    VelmoAudioProcessor processor;
    FakePlayHead playHead;
    TestAudioSink analysed, heard;
    TestGhostSink ghost;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    double rate;
    float inputScale = 1.0f; // scales the main input's two values
};

// Every sample of both channels of what the recorder holds equals (l, r).
inline ::testing::AssertionResult holdsConstant (const BlockRecorder& rec, float l, float r)
{
    if (rec.recorded == 0)
        return ::testing::AssertionFailure() << "nothing received";
    for (int i = 0; i < rec.recorded; ++i)
        if (rec.sample (0, i) != l || rec.sample (1, i) != r)
            return ::testing::AssertionFailure() << "sample " << i << " is (" << rec.sample (0, i) << ", "
                                                 << rec.sample (1, i) << "), expected (" << l << ", " << r << ")";
    return ::testing::AssertionSuccess();
}
}
