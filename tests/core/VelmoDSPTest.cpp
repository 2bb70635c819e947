/*
 * Tests VelmoDSP directly: channel modes, gain and dry/wet with their ramps, bypass, the primary
 * and secondary enables, filters, the peak, DC and loudness meters, and how mode changes reach the
 * audio thread. setUpDsp follows the processor's order, pushing every setting before prepare, and
 * runConstant feeds constant blocks and joins channel 0 of the output. Many checks compare output
 * bit for bit, so any change in the arithmetic shows. The threaded tests race setOutputMode
 * against process to check that a newly published mode never stays pending.
 */
#include "core/VelmoDSP.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// A signal path as the processor sets it up: every parameter pushed, then prepared.
void setUpDsp (VelmoDSP& dsp, ChannelMode mode = ChannelMode::MidSide, double rate = kRate, int block = kBlock)
{
    dsp.setGain (0.0f);
    dsp.setDryWet (1.0f);
    dsp.setBypassed (false);
    dsp.setPrimaryEnabled (true);
    dsp.setSecondaryEnabled (true);
    dsp.setTransientLength (1.0f);
    dsp.setOutputMode (mode);
    // prepare comes last, so the settings above apply at once without a ramp, as
    // SettingsMadeBeforePrepareApplyAtOnce requires.
    dsp.prepare ({ rate, (juce::uint32) block, 2 });
}

// Runs `blocks` blocks of a constant level and returns channel 0 of the output, joined.
std::vector<float> runConstant (VelmoDSP& dsp, int blocks, float left, float right, int block = kBlock)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        velmo::test::fillConstant (buffer, left, right);
        dsp.process (buffer);
        // Blocks are joined in order, so index i is channel 0's sample i counted from the first
        // block.
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return out;
}

TEST (VelmoDSP, DefaultPathPassesTheSignal)
{
    // At default settings each of the four modes has to give back the noise bit for bit, so each
    // mode's split and recombination is exact.
    for (auto mode : { ChannelMode::MidSide, ChannelMode::LeftRight, ChannelMode::TonalTransient, ChannelMode::MonoSum })
    {
        VelmoDSP dsp;
        setUpDsp (dsp, mode);
        juce::AudioBuffer<float> original (2, kBlock), buffer;
        velmo::test::fillNoise (original, 9);
        buffer.makeCopyOf (original);
        dsp.process (buffer);
        EXPECT_TRUE (velmo::test::bitExact (buffer, original)) << (int) mode;
    }
}

// Setters and reset before prepare change neither the signal nor the peak meter.
TEST (VelmoDSP, UnpreparedPathDoesNothing)
{
    VelmoDSP dsp;
    dsp.setGain (-20.0f);
    dsp.setOutputMode (ChannelMode::LeftRight);
    dsp.setPrimaryEnabled (false);
    dsp.reset();
    juce::AudioBuffer<float> original (2, 64), buffer;
    velmo::test::fillNoise (original, 1);
    buffer.makeCopyOf (original);
    dsp.process (buffer);
    EXPECT_TRUE (velmo::test::bitExact (buffer, original));
    EXPECT_EQ (dsp.getPeakPrimaryDb(), -100.0f);
}

// Gain, a disabled primary and a band filter make processing audible, and after 20 blocks the
// meters hold values. While bypassed, output equals input and every reading stays frozen; leaving
// bypass processes and meters again.
TEST (VelmoDSP, BypassIsBitExactAndFreezesTheMeters)
{
    VelmoDSP dsp;
    setUpDsp (dsp, ChannelMode::MidSide);
    dsp.setGain (-6.0f);
    dsp.setPrimaryEnabled (false);
    dsp.getBandFilter().setSettings (true, 800.0f, 2.0f, false);
    runConstant (dsp, 20, 0.4f, 0.1f);
    const float primary = dsp.getPeakPrimaryDb(), secondary = dsp.getPeakSecondaryDb(), dc = dsp.getDcOffsetDb();
    const float momentary = dsp.getLoudnessMeter().getMomentaryLufs();
    EXPECT_GT (primary, -100.0f);
    EXPECT_GT (dc, -100.0f);

    dsp.setBypassed (true);
    juce::AudioBuffer<float> original (2, kBlock), buffer;
    velmo::test::fillNoise (original, 4, 0.9f);
    for (int b = 0; b < 5; ++b)
    {
        buffer.makeCopyOf (original);
        dsp.process (buffer);
        ASSERT_TRUE (velmo::test::bitExact (buffer, original));
    }
    EXPECT_EQ (dsp.getPeakPrimaryDb(), primary);
    EXPECT_EQ (dsp.getPeakSecondaryDb(), secondary);
    EXPECT_EQ (dsp.getDcOffsetDb(), dc);
    EXPECT_EQ (dsp.getLoudnessMeter().getMomentaryLufs(), momentary);

    dsp.setBypassed (false);
    buffer.makeCopyOf (original);
    dsp.process (buffer);
    EXPECT_FALSE (velmo::test::bitExact (buffer, original));
    EXPECT_NE (dsp.getPeakPrimaryDb(), primary);
}

// With dryWet at 0, left/right mode and the secondary off, the expected output is the audition
// filter applied to the input with channel 1 cleared. Gain has no effect, even when changed at
// block 3.
TEST (VelmoDSP, DryWetZeroIgnoresTheGainButKeepsFiltersAndMode)
{
    VelmoDSP dsp;
    dsp.setDryWet (0.0f);
    dsp.setGain (12.0f);
    dsp.setOutputMode (ChannelMode::LeftRight);
    dsp.setSecondaryEnabled (false);
    dsp.prepare ({ kRate, kBlock, 2 });
    dsp.getAuditionFilter().setSettings (true, 2000.0f, 1.5f, false);

    BandpassFilter reference;
    reference.prepare ({ kRate, kBlock, 2 });
    reference.setSettings (true, 2000.0f, 1.5f, false);

    juce::AudioBuffer<float> buffer (2, kBlock), expected;
    for (int b = 0; b < 8; ++b)
    {
        if (b == 3)
            dsp.setGain (-30.0f);
        velmo::test::fillNoise (buffer, 100 + b);
        expected.makeCopyOf (buffer);
        juce::dsp::AudioBlock<float> block (expected);
        juce::dsp::ProcessContextReplacing<float> context (block);
        reference.process (context);
        // In left/right mode the disabled secondary channel is the right one, so it is expected
        // silent.
        expected.clear (1, 0, kBlock);

        dsp.process (buffer);
        ASSERT_TRUE (velmo::test::bitExact (buffer, expected)) << "block " << b;
    }
}

TEST (VelmoDSP, SettingsMadeBeforePrepareApplyAtOnce)
{
    VelmoDSP dsp;
    dsp.setGain (-20.0f);
    dsp.setDryWet (0.5f);
    dsp.setOutputMode (ChannelMode::LeftRight);
    dsp.prepare ({ kRate, kBlock, 2 });
    const auto out = runConstant (dsp, 1, 1.0f, 1.0f);
    EXPECT_NEAR (out.front(), 0.55f, 1.0e-6f) << "dry 0.5 + wet 0.5 x 0.1, no ramp";
    EXPECT_NEAR (out.back(), 0.55f, 1.0e-6f);
}

TEST (VelmoDSP, GainChangesRampLinearlyOverFiftyMilliseconds)
{
    VelmoDSP dsp;
    setUpDsp (dsp, ChannelMode::LeftRight);
    // 20 log10 0.5 is about -6.02 dB, so the gain falls from 1 to 0.5.
    dsp.setGain (20.0f * std::log10 (0.5f));
    auto out = runConstant (dsp, 6, 1.0f, 1.0f);

    const int steps = 2400; // 50 ms at 48 kHz
    for (int i : { 0, 600, 1199, 2000 })
        EXPECT_NEAR (out[(size_t) i], 1.0f - 0.5f * (float) (i + 1) / steps, 2.0e-4f) << i;
    EXPECT_GT (out[steps - 2], 0.5f);
    EXPECT_FLOAT_EQ (out[steps - 1], 0.5f);
    EXPECT_FLOAT_EQ (out.back(), 0.5f);

    // After a sample-rate change the next change ramps from the gain in force, over 50 ms
    // of the new rate.
    dsp.prepare ({ 96000.0, kBlock, 2 });
    dsp.setGain (0.0f);
    out = runConstant (dsp, 12, 1.0f, 1.0f);
    EXPECT_NEAR (out[0], 0.5f + 0.5f / 4800, 1.0e-5f);
    EXPECT_NEAR (out[2399], 0.75f, 2.0e-4f);
    EXPECT_NEAR (out[4700], 0.5f + 0.5f * 4701 / 4800, 2.0e-4f);
    EXPECT_FLOAT_EQ (out[4799], 1.0f);
}

// At -100 dB the gain is exactly zero, not 1e-5.
TEST (VelmoDSP, GainAtOrBelowMinus100DbIsSilence)
{
    VelmoDSP dsp;
    dsp.setGain (-100.0f);
    dsp.setOutputMode (ChannelMode::LeftRight);
    dsp.prepare ({ kRate, kBlock, 2 });
    const auto out = runConstant (dsp, 1, 1.0f, 1.0f);
    EXPECT_EQ (out.front(), 0.0f);
    EXPECT_EQ (out.back(), 0.0f);
}

TEST (VelmoDSP, PeakMeters)
{
    VelmoDSP dsp;
    setUpDsp (dsp);
    runConstant (dsp, 1, 0.5f, 0.25f);
    // In mid/side the primary meter reads mid (0.5 + 0.25) / 2 = 0.375 and the secondary reads
    // side (0.5 - 0.25) / 2 = 0.125; equal channels then give zero side and the -100 floor.
    EXPECT_NEAR (dsp.getPeakPrimaryDb(), 20.0f * std::log10 (0.375f), 1.0e-4f);
    EXPECT_NEAR (dsp.getPeakSecondaryDb(), 20.0f * std::log10 (0.125f), 1.0e-4f);

    runConstant (dsp, 1, 0.3f, 0.3f);
    EXPECT_EQ (dsp.getPeakSecondaryDb(), -100.0f) << "no side signal";

    // The mode does not change what the meters measure, nor do the enables.
    dsp.setOutputMode (ChannelMode::LeftRight);
    dsp.setPrimaryEnabled (false);
    runConstant (dsp, 1, 0.5f, 0.25f);
    EXPECT_NEAR (dsp.getPeakPrimaryDb(), 20.0f * std::log10 (0.375f), 1.0e-4f);

    const float primary = dsp.getPeakPrimaryDb();
    juce::AudioBuffer<float> mono (1, 64);
    velmo::test::fillConstant (mono, 0.9f, 0.0f);
    // A one-channel buffer leaves the peaks untouched, while an empty stereo block drops both to
    // -100.
    dsp.process (mono);
    EXPECT_EQ (dsp.getPeakPrimaryDb(), primary) << "one channel leaves the peaks";

    juce::AudioBuffer<float> empty (2, 0);
    dsp.process (empty);
    EXPECT_EQ (dsp.getPeakPrimaryDb(), -100.0f);
    EXPECT_EQ (dsp.getPeakSecondaryDb(), -100.0f);
}

// Step response of the two cascaded one-poles: 1 - r^n (1 + n c), r = 1 - c.
double expectedDcDb (double level, int samples)
{
    // c is the per-sample coefficient for a one-second time constant. At n = 48000 and level 0.1:
    // 1 - e^-1 × 2 ≈ 0.264, so about -31.6 dB.
    const double c = 1.0 - std::exp (-1.0 / kRate), r = 1.0 - c;
    return 20.0 * std::log10 (level * (1.0 - std::pow (r, samples) * (1.0 + samples * c)));
}

TEST (VelmoDSP, DcMeter)
{
    VelmoDSP dsp;
    setUpDsp (dsp);
    runConstant (dsp, 1, 0.0f, 0.0f);
    EXPECT_EQ (dsp.getDcOffsetDb(), -100.0f);

    // 48000 / 512 is 93 whole blocks, 47616 samples, so the expected value uses that exact count
    // rather than 48000.
    const int oneSecond = 48000 / kBlock * kBlock;
    runConstant (dsp, oneSecond / kBlock, 0.1f, 0.05f);
    EXPECT_NEAR (dsp.getDcOffsetDb(), expectedDcDb (0.1, oneSecond), 0.01) << "the larger channel counts";
    runConstant (dsp, 9 * oneSecond / kBlock, 0.1f, 0.05f);
    // After about ten seconds in total the filters have settled on the larger channel: 0.1 gives
    // -20 dB.
    EXPECT_NEAR (dsp.getDcOffsetDb(), -20.0, 0.02);

    // A broken sample restarts the filters instead of leaving them stuck at NaN.
    juce::AudioBuffer<float> broken (2, kBlock);
    velmo::test::fillConstant (broken, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    dsp.process (broken);
    // NaN and infinity reset the filters to the floor, and the next second follows a fresh step
    // response again.
    EXPECT_EQ (dsp.getDcOffsetDb(), -100.0f);
    runConstant (dsp, oneSecond / kBlock, 0.1f, 0.1f);
    EXPECT_NEAR (dsp.getDcOffsetDb(), expectedDcDb (0.1, oneSecond), 0.01);

    // One channel is metered on its own.
    VelmoDSP monoDsp;
    setUpDsp (monoDsp);
    juce::AudioBuffer<float> mono (1, kBlock);
    for (int b = 0; b < oneSecond / kBlock; ++b)
    {
        velmo::test::fillConstant (mono, -0.2f, 0.0f);
        monoDsp.process (mono);
    }
    // A negative offset of -0.2 is metered by its size, like +0.2.
    EXPECT_NEAR (monoDsp.getDcOffsetDb(), expectedDcDb (0.2, oneSecond), 0.01);
}

// The loudness is that of the output: after the gain and the enables.
TEST (VelmoDSP, LoudnessIsMeasuredOnTheProcessedOutput)
{
    // -20 dB of gain lowers loudness by 20 LU, and silencing one of two equal channels halves the
    // power, -3.01 dB.
    struct Case { const char* what; float gainDb; bool primary; float expectedShift; };
    const Case cases[] = {
        { "unity", 0.0f, true, 0.0f },
        { "-20 dB gain", -20.0f, true, -20.0f },
        { "left channel off", 0.0f, false, -3.0103f }, // one of two equal channels
    };
    // The unity case has to come first, since the later shifts are measured from it.
    float unity = 0.0f;
    for (const auto& c : cases)
    {
        VelmoDSP dsp;
        setUpDsp (dsp, ChannelMode::LeftRight);
        dsp.setGain (c.gainDb);
        dsp.setPrimaryEnabled (c.primary);
        dsp.prepare ({ kRate, kBlock, 2 });
        juce::AudioBuffer<float> buffer (2, kBlock);
        for (int b = 0; b < 200; ++b)
        {
            // 200 blocks are about 2.1 s of a 1 kHz sine at 0.25, well over the 400 ms momentary
            // window.
            velmo::test::fillSine (buffer, 1000.0, kRate, (juce::int64) b * kBlock, 0.25f);
            dsp.process (buffer);
        }
        const float momentary = dsp.getLoudnessMeter().getMomentaryLufs();
        if (c.expectedShift == 0.0f)
            unity = momentary;
        EXPECT_GT (momentary, -100.0f) << c.what;
        EXPECT_NEAR (momentary - unity, c.expectedShift, 0.05f) << c.what;
    }

    VelmoDSP silent;
    setUpDsp (silent, ChannelMode::MonoSum);
    silent.setPrimaryEnabled (false);
    runConstant (silent, 200, 0.5f, 0.5f);
    // Mono sum with the primary off gives silence, so the meter stays at its floor.
    EXPECT_EQ (silent.getLoudnessMeter().getMomentaryLufs(), -100.0f) << "mono sum with the output off";
}

// Two changes before a block: only the last, left/right, may run. With the primary off, left/right
// gives 0 and 0.25.
TEST (VelmoDSP, OnlyTheLastOfTwoModeChangesRuns)
{
    VelmoDSP dsp;
    setUpDsp (dsp, ChannelMode::MidSide);
    dsp.setPrimaryEnabled (false);
    dsp.setOutputMode (ChannelMode::MonoSum);
    dsp.setOutputMode (ChannelMode::LeftRight);
    runConstant (dsp, 1, 0.5f, 0.25f);
    juce::AudioBuffer<float> buffer (2, kBlock);
    velmo::test::fillConstant (buffer, 0.5f, 0.25f);
    dsp.process (buffer);
    EXPECT_EQ (buffer.getSample (0, 10), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 10), 0.25f) << "left/right, not mono sum";
    EXPECT_EQ (dsp.getOutputMode(), ChannelMode::LeftRight);
}

TEST (VelmoDSP, UnknownModesRunMidSide)
{
    VelmoDSP dsp;
    setUpDsp (dsp, static_cast<ChannelMode> (7));
    dsp.setPrimaryEnabled (false);
    juce::AudioBuffer<float> buffer (2, kBlock);
    velmo::test::fillConstant (buffer, 0.5f, 0.0f);
    dsp.process (buffer);
    // Unknown mode 7 runs as mid/side: input 0.5 and 0 gives mid and side of 0.25, and with mid
    // off the outputs are side and minus side, 0.25 and -0.25.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 1), 0.25f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 1), -0.25f);
}

// One call with four prepared-size blocks has to match four separate calls bit for bit, so
// oversized blocks are split inside without changing the result.
TEST (VelmoDSP, BlocksLargerThanPreparedAreProcessedInPieces)
{
    VelmoDSP whole, pieces;
    for (auto* dsp : { &whole, &pieces })
    {
        setUpDsp (*dsp, ChannelMode::TonalTransient);
        dsp->setDryWet (0.5f);
        dsp->setGain (-3.0f);
        dsp->getBandFilter().setSettings (true, 300.0f, 1.0f, true);
    }

    juce::AudioBuffer<float> big (2, 4 * kBlock);
    velmo::test::fillNoise (big, 77);
    juce::AudioBuffer<float> expected;
    expected.makeCopyOf (big);

    whole.process (big);
    for (int b = 0; b < 4; ++b)
    {
        // Each piece points into expected's channels at offset b × kBlock, so processing it writes
        // the result in place.
        juce::AudioBuffer<float> piece (expected.getArrayOfWritePointers(), 2, b * kBlock, kBlock);
        pieces.process (piece);
    }
    EXPECT_TRUE (velmo::test::bitExact (big, expected));
}

// The audio thread runs blocks while the message thread changes the mode and other threads
// move every setting; under the sanitizers this also checks that no strategy leaks.
TEST (VelmoDSP, ModeChangesUnderARunningAudioThread)
{
    VelmoDSP dsp;
    setUpDsp (dsp);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        // Short blocks, so that blocks often fall between the steps of a mode change.
        juce::AudioBuffer<float> buffer (2, 8);
        while (running.load())
        {
            velmo::test::fillNoise (buffer, blocks.load());
            dsp.process (buffer);
            blocks.fetch_add (1);
        }
    });
    // Moves every other setting at the same time as the mode changes, so the mode hand-off is
    // tested amid unrelated parameter traffic.
    std::thread automation ([&] {
        for (int i = 0; running.load(); ++i)
        {
            dsp.setGain ((float) (i % 24) - 12.0f);
            dsp.setDryWet ((float) (i % 10) / 10.0f);
            dsp.setTransientLength (0.1f + (float) (i % 100) * 0.1f);
            dsp.setSecondaryEnabled (i % 3 != 0);
            dsp.getAuditionFilter().setSettings (i % 2 == 0, 100.0f + (float) i, 2.0f, false);
            std::this_thread::yield();
        }
    });

    juce::Random random (5);
    for (int i = 0; i < 20000; ++i)
    {
        // Bursts of up to three changes between blocks.
        for (int burst = random.nextInt (3); burst >= 0; --burst)
            dsp.setOutputMode (static_cast<ChannelMode> (random.nextInt (4)));
        if (i % 8 == 0)
            std::this_thread::yield();
    }
    dsp.setOutputMode (ChannelMode::LeftRight);

    // Waits for at least four more blocks so the audio thread takes the final left/right mode
    // before it stops.
    const int seen = blocks.load();
    while (blocks.load() < seen + 4)
        std::this_thread::yield();
    running = false;
    audio.join();
    automation.join();

    dsp.setPrimaryEnabled (false);
    dsp.setSecondaryEnabled (true);
    dsp.setDryWet (1.0f);
    dsp.setGain (0.0f);
    dsp.getAuditionFilter().enabled.store (false);
    juce::AudioBuffer<float> buffer (2, kBlock);
    // 10 blocks are 5120 samples, longer than the 2400-sample gain ramp.
    for (int b = 0; b < 10; ++b) // let the gain and mix ramps end
    {
        velmo::test::fillConstant (buffer, 0.5f, 0.25f);
        dsp.process (buffer);
    }
    // Left/right with the primary off gives a silent left and an unchanged right at 0.25.
    EXPECT_EQ (buffer.getSample (0, 100), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 100), 0.25f) << "the last mode runs";
}

// A block taking one mode change while the next is published must not leave the newer one
// pending for good: the audio thread would run the older mode until some later change.
TEST (VelmoDSP, ModeChangeRacingATakeIsNotLeftPending)
{
    VelmoDSP dsp;
    setUpDsp (dsp);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 1);
        while (running.load())
        {
            buffer.clear();
            dsp.process (buffer);
            blocks.fetch_add (1);
        }
    });

    // Counts rounds in which a published mode was still pending three blocks after two quick
    // changes; the loop stops at the first such round.
    int stuck = 0;
    for (int round = 0; round < 40000 && stuck == 0; ++round)
    {
        dsp.setOutputMode (static_cast<ChannelMode> (round % 4));
        dsp.setOutputMode (static_cast<ChannelMode> ((round + 1) % 4));
        const int seen = blocks.load();
        while (blocks.load() < seen + 3)
            std::this_thread::yield();
        if (dsp.hasPendingStrategy())
            ++stuck;
    }
    running = false;
    audio.join();
    EXPECT_EQ (stuck, 0);
}

TEST (VelmoDSP, LastModeChangeIsTakenByTheNextBlock)
{
    // Without a prepare in between: the published strategy must not stay pending.
    VelmoDSP dsp;
    setUpDsp (dsp);
    dsp.setPrimaryEnabled (false);
    juce::AudioBuffer<float> buffer (2, kBlock);
    for (auto mode : { ChannelMode::MonoSum, ChannelMode::LeftRight, ChannelMode::MonoSum, ChannelMode::LeftRight })
    {
        dsp.setOutputMode (mode);
        velmo::test::fillConstant (buffer, 0.5f, 0.25f);
        dsp.process (buffer);
        // Each change has to take effect on the very next block: with the primary off, left/right
        // passes the right channel's 0.25 and mono sum gives 0.
        EXPECT_EQ (buffer.getSample (1, 5), mode == ChannelMode::LeftRight ? 0.25f : 0.0f) << (int) mode;
    }
}
}
