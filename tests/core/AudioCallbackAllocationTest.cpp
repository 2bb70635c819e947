/*
 * Checks that the audio callback never allocates heap memory. First it checks that
 * ScopedAllocationCounter counts only allocations on the thread that created it. Then it drives
 * CallbackHarness through monitoring, test signal, offline and block-size steps, with and without
 * a sidechain and a playing reference file, counting allocations per step, and also after
 * reference-player changes made between blocks. Finally it checks that registering the editor's
 * sinks does not grow the registry's lists.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/support/CallbackHarness.h"
#include "tests/support/ParameterTestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using velmo::test::CallbackHarness;
using velmo::test::FakePlayHead;
using velmo::test::ScopedAllocationCounter;

TEST (AudioCallbackAllocation, CounterSeesHeapAllocationsOnThisThreadOnly)
{
    // A handshake: the other thread allocates only once stage is 1, after the counter exists and
    // the main thread's own allocations are done, and then sets stage to 2.
    std::atomic<int> stage { 0 };
    std::thread other ([&]
    {
        while (stage.load() == 0)
            std::this_thread::yield();
        std::vector<int> elsewhere (1000);
        stage.store (2);
    });

    ScopedAllocationCounter counter;
    auto vector = std::make_unique<std::vector<int>> (100);
    juce::AudioBuffer<float> buffer (2, 64); // JUCE's buffers allocate with malloc
    // The vector object from make_unique, its storage for 100 ints and the buffer's data make
    // three allocations.
    EXPECT_EQ (counter.getCount(), 3u);

    stage.store (1);
    while (stage.load() != 2)
        std::this_thread::yield();
    // Still three after the other thread allocated 1000 ints, so the counter ignores other
    // threads.
    EXPECT_EQ (counter.getCount(), 3u);
    other.join();
}

// Makes a two-channel clip of 48000 samples, each set to value. It allocates, so it must be called
// outside any counter.
std::unique_ptr<ReferencePlayer::Clip> makeClip (float value)
{
    auto clip = std::make_unique<ReferencePlayer::Clip>();
    clip->buffer.setSize (2, 48000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (clip->buffer.getWritePointer (c), value, 48000);
    return clip;
}

// Sets playing, hands over a clip and selects the file as the reference source, which makes the
// callback mix a playing reference.
void startReference (VelmoAudioProcessor& processor)
{
    auto& player = processor.getReferencePlayer();
    player.playing = true;
    player.handOverClip (makeClip (0.3f));
    processor.referenceSource.store (ReferenceSource::File);
}

// Runs blocks in every configuration the callback has and requires that none allocates.
TEST (AudioCallbackAllocation, ProcessBlockNeverAllocates)
{
    struct Step { const char* what; bool monitoring; bool testSignal; bool offline; int blockSize; };
    // Switching monitoring on and off makes the steps ramp it in and out. A 1024-sample block
    // exceeds the prepared size, and a 1-sample block is the shortest possible.
    const Step steps[] = {
        { "plain", false, false, false, 512 },
        { "monitoring ramping in", true, false, false, 128 },
        { "monitoring at full", true, false, false, 512 },
        { "monitoring ramping out", false, false, false, 256 },
        { "test signal", false, true, false, 512 },
        { "test signal while monitoring", true, true, false, 512 },
        { "offline", true, false, true, 512 },
        { "block longer than prepared", true, false, false, 1024 },
        { "short block", false, false, false, 1 },
    };

    // Last two: a playing reference file, alone and selected over a sidechain.
    for (int config = 0; config < 4; ++config)
    {
        // Configurations 0 to 3 are plain, sidechain, file, and file with sidechain.
        const bool withSidechain = config % 2 == 1;
        const bool withFile = config >= 2;
        CallbackHarness h (withSidechain);
        h.processor.resetLoudnessOnPlay.store (true);
        if (withFile)
            startReference (h.processor);
        bool playing = false;
        for (const auto& s : steps)
        {
            SCOPED_TRACE (s.what);
            h.processor.referenceMonitoring.store (s.monitoring);
            h.processor.setNonRealtime (s.offline);
            velmo::test::setPlainValue (h.processor.getParameters(), "testSignalEnable", s.testSignal ? 1.0f : 0.0f);
            // The transport flips between playing and stopped at each step, so with
            // resetLoudnessOnPlay set, the starts of playback run through the callback too.
            playing = ! playing;
            h.playHead.setPosition (FakePlayHead::makePosition (playing, 120.0, 8.0, juce::AudioPlayHead::LoopPoints { 0.0, 16.0 }, true));

            size_t allocations = 0;
            {
                ScopedAllocationCounter counter;
                for (int i = 0; i < 4; ++i)
                    h.run (s.blockSize);
                allocations = counter.getCount();
            }
            EXPECT_EQ (allocations, 0u) << (withSidechain ? "with sidechain" : "without sidechain")
                                        << (withFile ? ", file" : "");
            // At least one block must have reached the analysed sink, or zero allocations would
            // prove nothing.
            EXPECT_GT (h.analysed.blocks.calls, 0);
        }

        if (withFile)
        {
            // Hand-overs, a clear, a stop and a gain change reach the audio thread between blocks.
            auto& player = h.processor.getReferencePlayer();
            h.processor.setNonRealtime (false);
            // Each change runs before its counter starts, since makeClip allocates; only the four
            // blocks that follow are counted, including a replaced clip, a cleared clip, a gain
            // change and a stop and restart.
            const std::function<void()> changes[] = {
                [&] { player.handOverClip (makeClip (0.5f)); },
                [&] { player.clearClip(); player.handOverClip (makeClip (0.25f)); },
                [&] { player.gainDb = -12.0f; },
                [&] { player.playing = false; },
                [&] { player.playing = true; player.freeTrash(); },
            };
            for (const auto& change : changes)
            {
                change();
                ScopedAllocationCounter counter;
                for (int i = 0; i < 4; ++i)
                    h.run (256);
                EXPECT_EQ (counter.getCount(), 0u);
            }
            // After the last change restarts playback, the reference must still be active.
            EXPECT_TRUE (h.processor.referenceActive.load());
        }
    }
}

// Eight audio sinks and four ghost sinks are registered under a counter, so the registry's lists
// must already have room for them.
TEST (AudioCallbackAllocation, RegisteringTheEditorsViewsDoesNotGrowTheLists)
{
    VelmoAudioProcessor processor;
    velmo::test::TestAudioSink audio[8];
    velmo::test::TestGhostSink ghosts[4];
    auto& registry = processor.getSinkRegistry();

    ScopedAllocationCounter counter;
    for (auto& sink : audio)
        registry.registerAudioDataSink (&sink, SinkRegistry::Feed::Analysed);
    for (auto& sink : ghosts)
        registry.registerGhostDataSink (&sink);
    EXPECT_EQ (counter.getCount(), 0u);
}
}
