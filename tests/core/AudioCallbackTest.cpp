/*
 * Drives the plugin processor's audio callback through the CallbackHarness and checks what each
 * sink feed receives: the analysed feed (feed 0), the heard feed (feed 1) and the ghost reference
 * feed. Each test builds a harness, sets processor atomics or parameters, runs one or more blocks,
 * and then inspects the recorded blocks, the transport values and the processor's timing and meter
 * figures. Many tests run a warm-up block and call clearSinks, so that only a block after the
 * 480-sample monitoring ramp is checked. The later tests cover transport forwarding, loudness
 * resets on playback start, a busy sink registry, empty blocks, sample-rate notification and
 * block-timing figures.
 */
#include "tests/support/CallbackHarness.h"
#include "tests/support/ParameterTestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
using velmo::test::BlockRecorder;
using velmo::test::CallbackHarness;
using velmo::test::FakePlayHead;
using velmo::test::TestAudioSink;
using H = CallbackHarness;

using velmo::test::holdsConstant;

// Expected monitoring crossfade weight at a sample counted from the moment monitoring switched. It
// rises by 1/480 per sample and holds at 1 from index 479 on. For example, index 239 gives 240/480
// = 0.5.
float rampAt (int sampleIndex) { return std::min (1.0f, static_cast<float> (sampleIndex + 1) / 480.0f); }

// Each row names the source, if any, that each feed and the output must carry once the ramp has
// settled. The File rows show that, with no clip loaded and also when offline, the sidechain is
// still the reference.
TEST (AudioCallback, WhatEachFeedReceives)
{
    // none means the feed must receive no block calls at all, not a block of silence.
    enum class Source { input, sidechain, none };
    struct Case
    {
        const char* what;
        bool sidechain, monitoring, offline;
        ReferenceSource selected;
        Source analysed, heard, ghost, output;
    };
    const Case cases[] = {
        { "no sidechain, monitoring off", false, false, false, ReferenceSource::Sidechain, Source::input, Source::input, Source::none, Source::input },
        { "no sidechain, monitoring on: nothing to listen to", false, true, false, ReferenceSource::Sidechain, Source::input, Source::input, Source::none, Source::input },
        { "sidechain, monitoring off", true, false, false, ReferenceSource::Sidechain, Source::input, Source::input, Source::sidechain, Source::input },
        { "sidechain, monitoring on", true, true, false, ReferenceSource::Sidechain, Source::input, Source::sidechain, Source::sidechain, Source::sidechain },
        { "sidechain, file selected but no clip", true, true, false, ReferenceSource::File, Source::input, Source::sidechain, Source::sidechain, Source::sidechain },
        { "offline, sidechain, file selected", true, true, true, ReferenceSource::File, Source::input, Source::sidechain, Source::sidechain, Source::sidechain },
        { "offline, no sidechain", false, true, true, ReferenceSource::File, Source::input, Source::input, Source::none, Source::input },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The first harness argument chooses whether a sidechain signal is supplied. The rows
        // without a sidechain show that monitoring then has nothing to blend in, so heard and
        // output stay on the input.
        H h (c.sidechain);
        h.processor.setNonRealtime (c.offline);
        h.processor.referenceSource.store (c.selected);
        h.processor.referenceMonitoring.store (c.monitoring);

        h.run (512); // the 10 ms ramp completes inside this block
        // Drops what the warm-up block recorded, so the checks see only the settled second block.
        h.clearSinks();
        const auto& out = h.run (512);

        // For none, the check passes only with zero recorded calls. Otherwise every recorded
        // sample must equal the chosen source's constant left and right values.
        const auto check = [] (const BlockRecorder& rec, Source s)
        {
            if (s == Source::none)
                return rec.calls == 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << rec.calls << " calls";
            return s == Source::input ? holdsConstant (rec, H::inputL, H::inputR) : holdsConstant (rec, H::sidechainL, H::sidechainR);
        };
        EXPECT_TRUE (check (h.analysed.blocks, c.analysed)) << "feed 0";
        EXPECT_TRUE (check (h.heard.blocks, c.heard)) << "feed 1";
        EXPECT_TRUE (check (h.ghost.blocks, c.ghost)) << "ghost";
        // The analysed feed gets the whole stereo block, not a shortened or mono copy.
        EXPECT_EQ (h.analysed.blocks.lastChannels, 2);
        EXPECT_EQ (h.analysed.blocks.lastSamples, 512);

        // The output is sampled only at its first and last left samples; since the ramp has
        // finished, both must be the plain chosen source.
        const float outL = c.output == Source::input ? H::inputL : H::sidechainL;
        EXPECT_EQ (out.getSample (0, 0), outL);
        EXPECT_EQ (out.getSample (0, 511), outL);
        // referenceActive must be true exactly when the ghost feed is expected to receive blocks.
        EXPECT_EQ (h.processor.sidechainActive.load(), c.sidechain);
        EXPECT_EQ (h.processor.referenceActive.load(), c.ghost != Source::none);
    }
}

// With a sidechain and monitoring on, the generated test signal still reaches both feed 0 and feed
// 1, while the ghost feed keeps the sidechain.
TEST (AudioCallback, TestSignalReachesEveryFeedEvenWhileMonitoring)
{
    H h (true);
    h.processor.referenceMonitoring.store (true);
    auto& tree = h.processor.getParameters();
    // Parameters are set in plain, unnormalised units; the trailing comments give the choice each
    // value selects.
    velmo::test::setPlainValue (tree, "testSignalType", 4.0f);       // silence...
    velmo::test::setPlainValue (tree, "testSignalDcOffset", 5.0f);   // ...plus 5 % DC
    velmo::test::setPlainValue (tree, "testSignalStereoMode", 2.0f); // left only
    velmo::test::setPlainValue (tree, "testSignalEnable", 1.0f);

    h.run (512);
    h.clearSinks();
    h.run (512);
    // The DC level is read back from the tree and scaled from percent, so 5 becomes 0.05. The
    // EXPECT_NEAR below pins that conversion before dc serves as the expected level; the right
    // channel expects 0 because only the left channel is enabled.
    const float dc = tree.getRawParameterValue ("testSignalDcOffset")->load() * 0.01f;

    // The test signal replaces the blended input, so the input copy no longer stands for
    // what the analysed feed should see.
    EXPECT_NEAR (dc, 0.05f, 1.0e-6f);
    EXPECT_TRUE (holdsConstant (h.analysed.blocks, dc, 0.0f));
    EXPECT_TRUE (holdsConstant (h.heard.blocks, dc, 0.0f));
    EXPECT_TRUE (holdsConstant (h.ghost.blocks, H::sidechainL, H::sidechainR)) << "the reference is still the sidechain";
}

// Monitoring is switched on before the first block, so sample index i counts from the start of the
// ramp across all three blocks.
TEST (AudioCallback, MonitoringRampsOverTenMillisecondsAndTheSplitEndsWithIt)
{
    H h (true);
    h.processor.referenceMonitoring.store (true);

    // 768 samples in blocks of 256: the ramp spans two blocks and reaches 1 at sample 480.
    for (int b = 0; b < 3; ++b)
        h.run (256);
    // recorded counts samples across all calls, so sample (ch, i) indexes the concatenated history
    // of the three blocks.
    ASSERT_EQ (h.heard.blocks.recorded, 768);
    for (int i : { 0, 100, 239, 255, 256, 400, 479, 480, 767 })
    {
        const float v = rampAt (i);
        // Heard is sidechain × v + input × (1 − v). At i = 239, v is 0.5, giving the mean of the
        // two; from i = 479 on it is pure sidechain.
        EXPECT_NEAR (h.heard.blocks.sample (0, i), H::sidechainL * v + H::inputL * (1.0f - v), 1e-5f) << i;
        EXPECT_NEAR (h.heard.blocks.sample (1, i), H::sidechainR * v + H::inputR * (1.0f - v), 1e-5f) << i;
    }
    // While the ramp runs, feed 0 is given its own copy of the input, so it never sees the blend.
    EXPECT_TRUE (holdsConstant (h.analysed.blocks, H::inputL, H::inputR));

    // Off again: the input fades back over 480 samples while feed 0 still sees the input copy.
    h.clearSinks();
    h.processor.referenceMonitoring.store (false);
    const auto& out = h.run (512);
    // The fade back uses the same 480-sample length: 240 samples in, the weight is again 0.5.
    EXPECT_NEAR (h.heard.blocks.sample (0, 239), (H::sidechainL + H::inputL) * 0.5f, 1e-5f);
    EXPECT_EQ (out.getSample (0, 511), H::inputL);
    EXPECT_TRUE (holdsConstant (h.analysed.blocks, H::inputL, H::inputR));

    // The first block that starts with the ramp at rest: every feed gets the same block.
    h.clearSinks();
    // Once a block starts with the ramp at rest, the separate input copy is no longer made, and
    // all feeds get the same block.
    h.run (512);
    EXPECT_TRUE (holdsConstant (h.heard.blocks, H::inputL, H::inputR));
    EXPECT_TRUE (holdsConstant (h.analysed.blocks, H::inputL, H::inputR));
}

// The harness is prepared for 256-sample blocks but given 512. The heard signal is still blended
// along the ramp, but feed 0 receives that blended block instead of its own input copy, so the two
// feeds match sample for sample.
TEST (AudioCallback, BlockLongerThanPreparedBlendsButSkipsTheSplit)
{
    H h (true, 256);
    h.processor.referenceMonitoring.store (true);
    h.run (512);
    ASSERT_EQ (h.analysed.blocks.recorded, 512);
    for (int i : { 0, 240, 511 })
    {
        EXPECT_EQ (h.analysed.blocks.sample (0, i), h.heard.blocks.sample (0, i)) << i;
        EXPECT_NEAR (h.heard.blocks.sample (0, i), H::sidechainL * rampAt (i) + H::inputL * (1.0f - rampAt (i)), 1e-5f) << i;
    }
}

TEST (AudioCallback, TransportValuesHandedToTheSinks)
{
    using Loop = juce::AudioPlayHead::LoopPoints;
    struct Case
    {
        const char* what;
        bool hasPlayHead;
        std::optional<juce::AudioPlayHead::PositionInfo> position;
        TestAudioSink::Transport expected;
        double expectedBpm;
    };
    const auto pos = [] (bool playing, std::optional<double> bpm, std::optional<double> ppq,
                         std::optional<Loop> loop = std::nullopt, bool looping = false)
    { return FakePlayHead::makePosition (playing, bpm, ppq, loop, looping); };
    // The expected ppq is the host position plus the block's length in beats, samples × bpm / (60
    // × rate): 512 × 120 / 2 880 000 = 0.021333, so 4 becomes 4.021333. The ppq is 0 when either
    // tempo or position is missing. The loop length is end minus start, 16 − 4 = 12, and it is
    // passed only when looping is on and loop points exist.
    const Case cases[] = {
        { "no play head", false, std::nullopt, { 0.0, false, 0.0, 0.0 }, 99.0 },
        { "play head without a position", true, std::nullopt, { 0.0, false, 0.0, 0.0 }, 99.0 },
        { "tempo and position: beat at the block's end", true, pos (true, 120.0, 4.0), { 4.0 + 512.0 * 120.0 / (60.0 * 48000.0), true, 0.0, 0.0 }, 120.0 },
        { "tempo without position", true, pos (true, 140.0, std::nullopt), { 0.0, true, 0.0, 0.0 }, 140.0 },
        { "position without tempo", true, pos (false, std::nullopt, 4.0), { 0.0, false, 0.0, 0.0 }, 99.0 },
        { "looping 4 to 16: length before start", true, pos (true, 120.0, 0.0, Loop { 4.0, 16.0 }, true), { 512.0 * 120.0 / (60.0 * 48000.0), true, 12.0, 4.0 }, 120.0 },
        { "loop points with looping off", true, pos (true, 120.0, 0.0, Loop { 4.0, 16.0 }, false), { 512.0 * 120.0 / (60.0 * 48000.0), true, 0.0, 0.0 }, 120.0 },
        { "looping without loop points", true, pos (true, 120.0, 0.0, std::nullopt, true), { 512.0 * 120.0 / (60.0 * 48000.0), true, 0.0, 0.0 }, 120.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        H h (false);
        // 99 is stored first so each row can see whether the callback overwrote hostBpm; rows
        // without a host tempo expect it untouched.
        h.processor.hostBpm.store (99.0);
        if (! c.hasPlayHead)
            h.processor.setPlayHead (nullptr);
        if (c.position)
            h.playHead.setPosition (*c.position);
        h.run (512);

        // Both the analysed and heard sinks must get exactly one transport call for the block,
        // even when nothing is known.
        for (const auto* sink : { &h.analysed, &h.heard })
        {
            EXPECT_EQ (sink->transportCalls, 1);
            EXPECT_NEAR (sink->transport.ppq, c.expected.ppq, 1e-12);
            EXPECT_EQ (sink->transport.playing, c.expected.playing);
            EXPECT_EQ (sink->transport.loopLength, c.expected.loopLength);
            EXPECT_EQ (sink->transport.loopStart, c.expected.loopStart);
        }
        EXPECT_EQ (h.processor.hostBpm.load(), c.expectedBpm);
    }
    // Pins the arithmetic used in the table to a literal value.
    EXPECT_NEAR (4.0 + 512.0 * 120.0 / (60.0 * 48000.0), 4.021333333, 1e-9);
}

TEST (AudioCallback, OneLoudnessResetPerStartOfPlayback)
{
    // Blocks of one 100 ms meter sub-block; the meter's peak maximum shows whether it was reset:
    // a loud block (peak 0.5) followed by a reset and a quiet block (0.05) leaves the quiet peak.
    const float loudDb = juce::Decibels::gainToDecibels (H::inputL);
    const float quietDb = juce::Decibels::gainToDecibels (H::inputL * 0.1f);
    // expectQuietMax is true only when the meter was reset just before or at that block, since
    // otherwise the earlier loud peak stays the maximum.
    struct Step { char transport; bool loud; bool expectQuietMax; };
    struct Case { const char* what; bool resetOnPlay; std::vector<Step> steps; };
    // Transport: p playing, s stopped, - no position reported.
    const Case cases[] = {
        { "reset on each start, never while playing", true,
          { { 's', true, false }, { 'p', false, true }, { 'p', true, false }, { 'p', false, false },
            { 's', false, false }, { 'p', false, true } } },
        { "a missing position counts as stopped", true,
          { { 'p', false, true }, { 'p', true, false }, { '-', true, false }, { 'p', false, true } } },
        { "setting off", false, { { 's', true, false }, { 'p', false, false }, { 's', false, false }, { 'p', false, false } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        H h (false);
        h.processor.resetLoudnessOnPlay.store (c.resetOnPlay);
        // The first loud block runs with no position reported, which counts as stopped, so the
        // first p step is a start of playback.
        h.playHead.clearPosition();
        h.run (4800); // loud, before the host reports anything
        int index = 0;
        for (const auto& step : c.steps)
        {
            if (step.transport == '-')
                h.playHead.clearPosition();
            else
                h.playHead.setPosition (FakePlayHead::makePosition (step.transport == 'p', 120.0, 0.0));
            // Loud steps play the input at full scale and quiet steps at one tenth, matching
            // loudDb and quietDb.
            h.inputScale = step.loud ? 1.0f : 0.1f;
            h.run (4800);
            EXPECT_NEAR (h.processor.getPeakMaxDb(), step.expectQuietMax ? quietDb : loudDb, 0.01) << "step " << index++;
        }
    }
}

// Another thread holds the sink registry's spin lock while one block runs. The callback must not
// wait; it skips all feeds and transport for that block but still counts it.
TEST (AudioCallback, BusyRegistrySkipsTheFeedsForOneBlockWithoutWaiting)
{
    H h (true);
    h.playHead.setPosition (FakePlayHead::makePosition (true, 120.0, 0.0));
    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
    {
        const juce::SpinLock::ScopedLockType lock (h.processor.getSinkRegistry().getLock());
        held.store (true);
        while (! release.load())
            std::this_thread::yield();
    });
    // Waiting here guarantees the lock is already held when the block runs.
    while (! held.load())
        std::this_thread::yield();

    h.run (256); // would never return if the callback waited for the lock
    // Read before releasing, so stillHeld proves the block returned while the lock was held.
    const bool stillHeld = ! release.load();
    const int blocksWhileHeld = h.analysed.blocks.calls + h.heard.blocks.calls + h.ghost.blocks.calls;
    const int transportWhileHeld = h.analysed.transportCalls;
    release.store (true);
    holder.join();

    EXPECT_TRUE (stillHeld);
    EXPECT_EQ (blocksWhileHeld, 0);
    EXPECT_EQ (transportWhileHeld, 0);
    EXPECT_EQ (h.processor.blockCount.load(), 1);

    // With the lock free again, the next block reaches every feed and the transport exactly once.
    h.run (256);
    EXPECT_EQ (h.analysed.blocks.calls, 1);
    EXPECT_EQ (h.heard.blocks.calls, 1);
    EXPECT_EQ (h.ghost.blocks.calls, 1);
    EXPECT_EQ (h.analysed.transportCalls, 1);
}

// A zero-sample block returns before counting, timing, calling sinks or detecting the sidechain.
TEST (AudioCallback, EmptyBlockDoesNothing)
{
    H h (true);
    h.run (0);
    EXPECT_EQ (h.processor.blockCount.load(), 0);
    EXPECT_EQ (h.processor.blockTimeMaxMs.load(), 0.0);
    EXPECT_EQ (h.analysed.blocks.calls + h.analysed.transportCalls + h.ghost.blocks.calls, 0);
    EXPECT_FALSE (h.processor.sidechainActive.load());
}

TEST (AudioCallback, PrepareTellsAudioSinksTheSampleRate)
{
    // The audio sinks learn the rate at harness construction. A second prepare notifies them
    // again, so the count reaches 2.
    H h (false, 512, 96000.0);
    EXPECT_EQ (h.analysed.sampleRate, 96000.0);
    EXPECT_EQ (h.heard.sampleRate, 96000.0);
    h.prepare (256);
    EXPECT_EQ (h.analysed.sampleRateCalls, 2);
}

// Sleeps 3 ms after recording each block, which sets a floor on the callback's measured time.
class SlowSink : public TestAudioSink
{
public:
    void pushStereoData (const juce::AudioBuffer<float>& buffer) override
    {
        TestAudioSink::pushStereoData (buffer);
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }
};

TEST (AudioCallback, TimingFiguresAndDenormalMode)
{
    H h (false);
    SlowSink slow;
    // The slow sink is added to the Analysed feed alongside the harness's own sinks.
    h.processor.getSinkRegistry().registerAudioDataSink (&slow, SinkRegistry::Feed::Analysed);

    h.run (480); // 10 ms of audio that takes at least 3 ms
    EXPECT_EQ (h.processor.blockCount.load(), 1);
    const double maxMs = h.processor.blockTimeMaxMs.load();
    EXPECT_GE (maxMs, 3.0);
    // With one block, the average starts from 0 and takes a 0.01 share of the block time, which
    // equals the max.
    EXPECT_NEAR (h.processor.blockTimeAvgMs.load(), maxMs * 0.01, 1e-9);
    // load of the block = ms / 10 ms x 100, averaged in with weight 0.01
    EXPECT_NEAR (h.processor.loadAvgPercent.load(), maxMs * 10.0 * 0.01, 1e-9);

    // The sink ran with denormals disabled, and the mode is restored once the callback returns.
    EXPECT_TRUE (slow.denormalsWereDisabled);
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());
}
}

namespace
{
// With no prepareToPlay there is no sample rate, yet the block is still counted and both averages
// must stay finite numbers.
TEST (AudioCallback, BlockBeforeAnyRateKeepsTheLoadFigureFinite)
{
    VelmoAudioProcessor processor; // no prepareToPlay: the host never told a rate
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.blockCount.load(), 1);
    EXPECT_TRUE (std::isfinite (processor.loadAvgPercent.load()));
    EXPECT_TRUE (std::isfinite (processor.blockTimeAvgMs.load()));
}
}
