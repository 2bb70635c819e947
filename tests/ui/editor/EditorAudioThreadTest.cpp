/*
 * Guards the real-time path while the editor is open. With a reference clip handed to the player,
 * the processor's audio callback runs on random blocks, and heap allocations are counted inside
 * each call. A table of changes is made on the message thread, one after another and without
 * undoing any. After each change, blocks run both before and after messages are pumped, so the
 * views are fed in both their undrained and drained states.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/ParameterTestProcessor.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::EditorFixture;
using velmo::test::FakePlayHead;
using velmo::test::ScopedAllocationCounter;

// One second of a stereo sine at 48 kHz with amplitude 0.3, built on the message thread before any
// measured block.
std::unique_ptr<ReferencePlayer::Clip> makeClip()
{
    auto clip = std::make_unique<ReferencePlayer::Clip>();
    clip->buffer.setSize (2, 48000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; ++i)
            clip->buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) i));
    return clip;
}

// The editor's real views on every feed: the audio callback must feed them without touching
// the heap, whatever the views were set to on the message thread in between.
TEST (EditorAudioThread, FeedingTheEditorsViewsNeverAllocates)
{
    EditorFixture f;
    FakePlayHead playHead;
    f.processor.setPlayHead (&playHead);
    f.processor.setRateAndBufferSizeDetails (48000.0, 512);
    f.processor.prepareToPlay (48000.0, 512);
    auto& editor = f.openEditor();
    velmo::test::pumpMessages (40); // the views take the posted sample rate

    auto& player = f.processor.getReferencePlayer();
    player.playing = true;
    player.handOverClip (makeClip());
    // Playing, a clip and the File source are all set before the first measured block, so every
    // change below runs with a clip in the player.
    f.processor.referenceSource.store (ReferenceSource::File);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // The fixed seed of 3 makes the noise, and so any failure, repeatable.
    juce::Random random (3);
    auto runBlocks = [&] (int count)
    {
        // Allocations are summed over all the blocks, so one allocation in any of them fails the
        // expectation.
        size_t allocations = 0;
        for (int b = 0; b < count; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    block.setSample (c, i, random.nextFloat() - 0.5f);
            // The counter is scoped to the processBlock call alone, so filling the block with
            // noise is not counted.
            ScopedAllocationCounter counter;
            f.processor.processBlock (block, midi);
            allocations += counter.getCount();
        }
        return allocations;
    };

    // The changes accumulate. For example, the waterfall row still runs with the largest FFT order
    // and with the reference being monitored.
    struct Change { const char* what; std::function<void()> apply; };
    const Change changes[] = {
        { "defaults", [] {} },
        { "host playing", [&] { playHead.setPosition (FakePlayHead::makePosition (true, 120.0, 4.0, {}, false)); } },
        { "monitoring the reference", [&] { f.processor.referenceMonitoring.store (true); } },
        { "test signal", [&] { velmo::test::setPlainValue (f.processor.getParameters(), "testSignalEnable", 1.0f); } },
        { "smallest FFT", [&] { editor.getSpectrumAnalyzer().setFftOrder (8); } },
        { "largest FFT", [&] { editor.getSpectrumAnalyzer().setFftOrder (16); } },
        { "oscilloscope view", [&] { editor.setViewMode (ViewMode::Oscilloscope); } },
        { "waterfall view", [&] { editor.setViewMode (ViewMode::Waterfall); } },
        { "side panels", [&] { editor.getStereoMeteringPanel().setVisible (true); editor.getLufsMeterPanel().setVisible (true); } },
    };

    for (const auto& change : changes)
    {
        // Names the row in any failure, since every row runs the same two expectations.
        SCOPED_TRACE (change.what);
        change.apply();
        EXPECT_EQ (runBlocks (20), 0u);
        velmo::test::pumpMessages (40); // the views drain their rings on their timers
        EXPECT_EQ (runBlocks (20), 0u);
    }
}
}
