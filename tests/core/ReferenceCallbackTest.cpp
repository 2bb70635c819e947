/*
 * Tests the processor's audio callback with a reference player: which signal becomes the reference
 * (the loaded clip, the sidechain or none), how offline rendering and oversized blocks change that
 * choice, and what happens when the player is stopped or cleared. Each test builds a harness, sets
 * the player and processor flags, and runs blocks. It then reads the harness sinks (ghost and
 * analysed blocks) and the returned output. A first block is usually run and discarded, so the
 * checks see a block after the fades have settled.
 */
#include "tests/support/CallbackHarness.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::BlockRecorder;
using velmo::test::CallbackHarness;
using H = CallbackHarness;

// Left and right differ so a test can tell which clip channel reached which output channel.
constexpr float kClipL = 0.3f, kClipR = -0.2f;

// Defaults to 48000 frames, far longer than the one or two 512-sample blocks each test plays, so
// the clip never runs out during a check.
std::unique_ptr<ReferencePlayer::Clip> constantClip (int numChannels = 2, int length = 48000)
{
    auto clip = std::make_unique<ReferencePlayer::Clip>();
    // With one channel only the left is filled, which the mono cases use as a clip that cannot
    // play.
    clip->buffer.setSize (numChannels, length);
    clip->buffer.clear();
    juce::FloatVectorOperations::fill (clip->buffer.getWritePointer (0), kClipL, length);
    if (numChannels > 1)
        juce::FloatVectorOperations::fill (clip->buffer.getWritePointer (1), kClipR, length);
    return clip;
}

using velmo::test::holdsConstant;

// Which signal is the reference, with a clip loaded and playing.
TEST (ReferenceCallback, FileOrSidechainAsTheReference)
{
    enum class Source { file, sidechain, none };
    struct Case
    {
        const char* what;
        bool sidechain, offline;
        ReferenceSource selected;
        int clipChannels;
        // 1024 exceeds the prepared size, and in these cases it makes the file unusable as the
        // reference.
        int blockSize;   // the harness prepares 512
        Source reference;
    };
    const Case cases[] = {
        { "no sidechain: the file whatever is selected", false, false, ReferenceSource::Sidechain, 2, 512, Source::file },
        { "sidechain selected", true, false, ReferenceSource::Sidechain, 2, 512, Source::sidechain },
        { "file selected over a sidechain", true, false, ReferenceSource::File, 2, 512, Source::file },
        { "offline, file selected: the sidechain", true, true, ReferenceSource::File, 2, 512, Source::sidechain },
        { "offline, no sidechain: none", false, true, ReferenceSource::File, 2, 512, Source::none },
        { "block longer than prepared: the sidechain", true, false, ReferenceSource::File, 2, 1024, Source::sidechain },
        { "block longer than prepared, no sidechain: none", false, false, ReferenceSource::File, 2, 1024, Source::none },
        { "mono clip cannot play: the sidechain", true, false, ReferenceSource::File, 1, 512, Source::sidechain },
        { "mono clip, no sidechain: none", false, false, ReferenceSource::File, 1, 512, Source::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        H h (c.sidechain);
        auto& player = h.processor.getReferencePlayer();
        player.playing = true;
        player.handOverClip (constantClip (c.clipChannels));
        h.processor.setNonRealtime (c.offline);
        h.processor.referenceSource.store (c.selected);
        h.processor.referenceMonitoring.store (true);

        h.run (c.blockSize); // the play fade and the monitoring ramp both end inside it
        // Emptying the sinks here means the checks below see only the second, settled block.
        h.clearSinks();
        const auto& out = h.run (c.blockSize);

        switch (c.reference)
        {
            case Source::file:
                EXPECT_TRUE (holdsConstant (h.ghost.blocks, kClipL, kClipR));
                // Sample 100 sits well inside the block, clear of any leftover ramp at its start.
                EXPECT_EQ (out.getSample (0, 100), kClipL);
                EXPECT_EQ (out.getSample (1, 100), kClipR);
                break;
            case Source::sidechain:
                EXPECT_TRUE (holdsConstant (h.ghost.blocks, H::sidechainL, H::sidechainR));
                EXPECT_EQ (out.getSample (0, 100), H::sidechainL);
                break;
            case Source::none:
                EXPECT_EQ (h.ghost.blocks.calls, 0);
                EXPECT_EQ (out.getSample (0, 100), H::inputL);
                break;
        }
        // The flag must be set exactly when some reference, file or sidechain, was used.
        EXPECT_EQ (h.processor.referenceActive.load(), c.reference != Source::none);
        // The audio the views analyse is the input before the blend (the split needs a block
        // that fits the prepared copy buffer).
        if (c.blockSize <= 512)
        {
            // Runs only for blocks of at most 512, since larger blocks do not fit the prepared
            // copy buffer.
            EXPECT_TRUE (holdsConstant (h.analysed.blocks, H::inputL, H::inputR));
        }
    }
}

TEST (ReferenceCallback, OfflineRenderingLeavesThePlayerAlone)
{
    H h (false);
    auto& player = h.processor.getReferencePlayer();
    player.playing = true;
    player.handOverClip (constantClip());
    h.run (512);
    // One 512-sample block advances the position from 0 to 512.
    EXPECT_EQ (player.playPosition.load(), 512);

    h.processor.setNonRealtime (true);
    for (int i = 0; i < 4; ++i)
        h.run (512);
    // Four offline blocks leave it at 512, so offline rendering does not move the player.
    EXPECT_EQ (player.playPosition.load(), 512);

    h.processor.setNonRealtime (false);
    h.run (256);
    // Back in real time, a 256-sample block moves it from 512 to 768.
    EXPECT_EQ (player.playPosition.load(), 768);
}

// Stopped with monitoring on: the output fades to the player's silence, and the ghost views
// get silent reference blocks.
TEST (ReferenceCallback, StoppedFileIsASilentReference)
{
    H h (false);
    auto& player = h.processor.getReferencePlayer();
    player.handOverClip (constantClip());
    h.processor.referenceMonitoring.store (true);

    h.run (512);
    h.clearSinks();
    const auto& out = h.run (512);
    EXPECT_TRUE (holdsConstant (h.ghost.blocks, 0.0f, 0.0f));
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    // A loaded but stopped clip still counts as an active reference, feeding silence.
    EXPECT_TRUE (h.processor.referenceActive.load());

    // A cleared player gives no reference at all.
    player.clearClip();
    h.clearSinks();
    h.run (512);
    EXPECT_EQ (h.ghost.blocks.calls, 0);
    EXPECT_FALSE (h.processor.referenceActive.load());
}

TEST (ReferenceCallback, PrepareGivesThePlayerTheHostRate)
{
    H h (false, 512, 96000.0);
    EXPECT_DOUBLE_EQ (h.processor.getReferencePlayer().getSampleRate(), 96000.0);

    // The play fade lasts 10 ms at that rate.
    auto& player = h.processor.getReferencePlayer();
    player.playing = true;
    player.handOverClip (constantClip());
    h.run (512);
    // 10 ms at 96 kHz is 960 samples. The expectation assumes sample n has gain (n+1)/960, so
    // sample 479 sits at half gain: 0.3 × 0.5 = 0.15.
    EXPECT_NEAR (h.ghost.blocks.sample (0, 479), kClipL * 480.0f / 960.0f, 1e-6f);
}
}
