#include "core/ReferencePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kFadeSteps = 480;     // 10 ms at 48 kHz
constexpr int kGainSteps = 2400;    // 50 ms at 48 kHz

// Set while the calling thread acts as the audio thread.
thread_local bool onAudioThread = false;

// Counts live clips and any clip destroyed on the audio thread.
struct TrackedClip : ReferencePlayer::Clip
{
    static inline std::atomic<int> live { 0 };
    static inline std::atomic<int> freedOnAudioThread { 0 };

    TrackedClip() { ++live; }
    ~TrackedClip() override
    {
        --live;
        if (onAudioThread)
            ++freedOnAudioThread;
    }
};

std::unique_ptr<ReferencePlayer::Clip> makeClip (int length, const std::function<float (int, int)>& fn,
                                                 int numChannels = 2, double startSeconds = 0.0)
{
    auto clip = std::make_unique<TrackedClip>();
    clip->buffer.setSize (numChannels, length);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < length; ++i)
            clip->buffer.setSample (channel, i, fn (channel, i));
    clip->startSeconds = startSeconds;
    clip->fileLufs = -14.0f;
    return clip;
}

std::unique_ptr<ReferencePlayer::Clip> constantClip (float value, int length = 48000, double startSeconds = 0.0)
{
    return makeClip (length, [value] (int, int) { return value; }, 2, startSeconds);
}

class ReferencePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TrackedClip::live = 0;
        TrackedClip::freedOnAudioThread = 0;
        player->prepare (kRate);
        player->playing = true;
    }

    void TearDown() override
    {
        player.reset();
        EXPECT_EQ (TrackedClip::live.load(), 0) << "clips leaked";
        EXPECT_EQ (TrackedClip::freedOnAudioThread.load(), 0);
    }

    bool renderBlock (int numSamples)
    {
        onAudioThread = true;
        const auto result = player->render (block, numSamples);
        onAudioThread = false;
        return result;
    }

    // Renders `total` samples in blocks; returns channel `channel` of the output.
    std::vector<float> render (int total, int blockSize = 512, int channel = 0)
    {
        std::vector<float> out;
        out.reserve (static_cast<size_t> (total));
        for (int done = 0; done < total;)
        {
            const auto n = std::min (blockSize, total - done);
            EXPECT_TRUE (renderBlock (n));
            out.insert (out.end(), block.getReadPointer (channel), block.getReadPointer (channel) + n);
            done += n;
        }
        return out;
    }

    std::unique_ptr<ReferencePlayer> player = std::make_unique<ReferencePlayer>();
    juce::AudioBuffer<float> block { 2, 4096 };
};

float maxStep (const std::vector<float>& x, size_t from = 0)
{
    float largest = 0.0f;
    for (auto i = from + 1; i < x.size(); ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));
    return largest;
}

float maxDifferenceAtLag (const std::vector<float>& x, size_t from, size_t lag)
{
    float largest = 0.0f;
    for (auto i = from; i + lag < x.size(); ++i)
        largest = std::max (largest, std::abs (x[i + lag] - x[i]));
    return largest;
}

//==============================================================================
TEST_F (ReferencePlayerTest, LoopJoinCrossfadesWithoutAStep)
{
    // 1000.25 Hz over one second ends a quarter cycle away from its start: a plain wrap would
    // jump by about the amplitude.
    const auto tone = [] (int channel, int i)
    {
        const auto value = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.25 * i / kRate));
        return channel == 0 ? value : -value;
    };
    std::vector<float> source (48000);
    for (int i = 0; i < 48000; ++i)
        source[static_cast<size_t> (i)] = tone (0, i);
    const auto ownStep = maxStep (source);
    ASSERT_GT (std::abs (source.back() - source.front()), 5.0f * ownStep);

    player->handOverClip (makeClip (48000, tone));
    const auto left = render (3 * 48000);
    EXPECT_LE (maxStep (left, kFadeSteps), 1.05f * ownStep);

    // The right channel is the clip's own, not a copy of the left.
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ (block.getSample (1, k), -block.getSample (0, k)) << k;
    EXPECT_GT (block.getMagnitude (1, 0, 512), 0.4f);
}

struct LoopCase
{
    int regionLength;
    int crossfade;
};

class ReferencePlayerLoopTest : public ReferencePlayerTest, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P (ReferencePlayerLoopTest, OneLoopLastsTheRegionMinusTheCrossfade)
{
    const auto [length, crossfade] = GetParam();
    player->handOverClip (makeClip (length, [] (int, int i) { return 0.5f * std::sin (0.7f * static_cast<float> (i) + 0.3f); }));

    const auto period = static_cast<size_t> (length - crossfade);
    const auto out = render (std::max (6 * length, 2 * kFadeSteps + 3 * length), 256);
    const size_t settled = kFadeSteps + static_cast<size_t> (length);

    EXPECT_LT (maxDifferenceAtLag (out, settled, period), 1e-6f);
    EXPECT_GT (maxDifferenceAtLag (out, settled, period + 1), 1e-2f);
    if (period > 1)
    {
        EXPECT_GT (maxDifferenceAtLag (out, settled, period - 1), 1e-2f);
    }
}

// X = min(5 ms, a quarter of the region).
INSTANTIATE_TEST_SUITE_P (Regions, ReferencePlayerLoopTest,
                          ::testing::Values (LoopCase { 48000, 240 }, LoopCase { 1000, 240 }, LoopCase { 100, 25 },
                                             LoopCase { 4, 1 }, LoopCase { 3, 0 }));

//==============================================================================
TEST_F (ReferencePlayerTest, StartAndStopFadeOverTenMilliseconds)
{
    player->handOverClip (constantClip (1.0f));

    const auto in = render (1024);
    for (int k = 0; k < kFadeSteps; k += 60)
        EXPECT_NEAR (in[static_cast<size_t> (k)], (k + 1) / static_cast<float> (kFadeSteps), 1e-4f) << k;
    EXPECT_FLOAT_EQ (in[600], 1.0f);

    player->playing = false;
    const auto out = render (1024);
    for (int k = 0; k < kFadeSteps; k += 60)
        EXPECT_NEAR (out[static_cast<size_t> (k)], 1.0f - (k + 1) / static_cast<float> (kFadeSteps), 1e-4f) << k;
    for (size_t k = kFadeSteps; k < out.size(); ++k)
        ASSERT_EQ (out[k], 0.0f) << k;

    // A stopped player still gives a (silent) reference signal.
    EXPECT_TRUE (renderBlock (64));
}

TEST_F (ReferencePlayerTest, StartAfterStopPlaysFromTheRegionStart)
{
    player->handOverClip (makeClip (48000, [] (int, int i) { return 0.1f + static_cast<float> (i) / 48000.0f; }, 2, 12.5));
    render (10000);
    EXPECT_EQ (player->playPosition.load(), 10000);
    EXPECT_DOUBLE_EQ (player->playRegionStart.load(), 12.5);

    player->playing = false;
    render (1024);
    EXPECT_EQ (player->playPosition.load(), 0);
    render (4096);
    EXPECT_EQ (player->playPosition.load(), 0);

    player->playing = true;
    const auto restart = render (512);
    EXPECT_NEAR (restart[0], 0.1f / kFadeSteps, 1e-6f);
    EXPECT_NEAR (restart[99], (0.1f + 99.0f / 48000.0f) * 100.0f / kFadeSteps, 1e-6f);
    EXPECT_EQ (player->playPosition.load(), 512);
}

TEST_F (ReferencePlayerTest, GainRampsOverFiftyMilliseconds)
{
    player->handOverClip (constantClip (1.0f));
    render (1024);

    player->gainDb = -6.0206f;
    const auto halved = render (4096);
    EXPECT_NEAR (halved[0], 1.0f - 0.5f / kGainSteps, 1e-4f);
    EXPECT_NEAR (halved[1199], 0.75f, 1e-3f);
    EXPECT_NEAR (halved[2399], 0.5f, 1e-4f);
    EXPECT_NEAR (halved[4000], 0.5f, 1e-4f);

    // -100 dB or less is silence, reached over the same 50 ms.
    player->gainDb = -100.0f;
    const auto muted = render (4096);
    EXPECT_NEAR (muted[1199], 0.25f, 1e-3f);
    EXPECT_EQ (muted[kGainSteps], 0.0f);
    EXPECT_EQ (muted[4000], 0.0f);
}

TEST_F (ReferencePlayerTest, PrepareJumpsTheGainRampToTheCurrentGain)
{
    player->gainDb = -12.0f;
    player->prepare (kRate);
    player->handOverClip (constantClip (1.0f));
    const auto out = render (1024);
    const auto gain = std::pow (10.0f, -12.0f / 20.0f);
    EXPECT_NEAR (out[0], gain / kFadeSteps, 1e-5f);
    EXPECT_NEAR (out[800], gain, 1e-5f);
}

TEST_F (ReferencePlayerTest, NewClipWhilePlayingFadesTheOldOutAndTheNewInFromItsStart)
{
    player->handOverClip (constantClip (1.0f, 48000, 1.0));
    render (2048);

    player->handOverClip (constantClip (0.5f, 48000, 7.0));
    const auto out = render (512);
    for (int k = 0; k < kFadeSteps; k += 60)
        EXPECT_NEAR (out[static_cast<size_t> (k)], 1.0f - (k + 1) / static_cast<float> (kFadeSteps), 1e-4f) << k;
    EXPECT_EQ (out[500], 0.0f);
    EXPECT_DOUBLE_EQ (player->playRegionStart.load(), 7.0);
    EXPECT_EQ (player->playPosition.load(), 0);

    const auto in = render (1024);
    EXPECT_NEAR (in[0], 0.5f / kFadeSteps, 1e-6f);
    EXPECT_NEAR (in[1000], 0.5f, 1e-6f);

    player->freeTrash();
    EXPECT_EQ (TrackedClip::live.load(), 1);
}

TEST_F (ReferencePlayerTest, NewClipWhileStoppedSwapsAtOnce)
{
    player->playing = false;
    player->handOverClip (constantClip (1.0f, 48000, 1.0));
    render (512);
    player->handOverClip (constantClip (0.5f, 48000, 3.0));
    render (512);
    EXPECT_DOUBLE_EQ (player->playRegionStart.load(), 3.0);

    player->playing = true;
    const auto out = render (1024);
    EXPECT_NEAR (out[1000], 0.5f, 1e-6f);
}

TEST_F (ReferencePlayerTest, ClearDropsThePlayingClipAtOnce)
{
    player->handOverClip (constantClip (1.0f));
    render (2048);
    EXPECT_EQ (player->hasClip.load(), 1);
    EXPECT_FLOAT_EQ (player->clipLufs.load(), -14.0f);

    player->clearClip();
    EXPECT_EQ (player->hasClip.load(), 0);
    EXPECT_FLOAT_EQ (player->clipLufs.load(), -100.0f);

    // The next file's clip starts from silence, with no fade-out of the old one.
    player->handOverClip (constantClip (0.5f));
    EXPECT_EQ (player->hasClip.load(), 1);
    const auto out = render (512);
    EXPECT_NEAR (out[0], 0.5f / kFadeSteps, 1e-6f);
    EXPECT_NEAR (out[500], 0.5f, 1e-6f);

    player->freeTrash();
    render (64);
    player->freeTrash();
    EXPECT_EQ (TrackedClip::live.load(), 1);
}

TEST_F (ReferencePlayerTest, ClearWithoutANewClipEndsTheReference)
{
    player->handOverClip (constantClip (1.0f));
    render (512);
    player->clearClip();
    EXPECT_FALSE (renderBlock (512));
}

TEST_F (ReferencePlayerTest, OnlyTheLastOfTwoHandOversBetweenBlocksPlays)
{
    player->handOverClip (constantClip (0.25f));
    player->handOverClip (constantClip (0.75f));
    // The first was deleted right there, on the message thread.
    EXPECT_EQ (TrackedClip::live.load(), 1);

    const auto out = render (1024);
    EXPECT_NEAR (out[1000], 0.75f, 1e-6f);
}

TEST_F (ReferencePlayerTest, ClipsThatCannotPlayGiveNoReference)
{
    player->handOverClip (makeClip (1000, [] (int, int) { return 1.0f; }, 1));
    EXPECT_FALSE (renderBlock (256));
    player->handOverClip (makeClip (0, [] (int, int) { return 1.0f; }));
    EXPECT_FALSE (renderBlock (256));

    // A destination too small for the block is left alone.
    player->handOverClip (constantClip (1.0f));
    juce::AudioBuffer<float> mono (1, 512);
    onAudioThread = true;
    EXPECT_FALSE (player->render (mono, 256));
    EXPECT_FALSE (player->render (block, block.getNumSamples() + 1));
    onAudioThread = false;
}

// When the trash and all four retirement slots are occupied, the player postpones a clear, a
// hand-over and a swap rather than free or drop a clip; they go ahead once the trash is emptied.
TEST_F (ReferencePlayerTest, FullParkingPostponesTheClearAndTheSwap)
{
    const auto park = [this]
    {
        onAudioThread = true;
        player->retire (constantClip (0.0f).release());
        onAudioThread = false;
    };

    player->handOverClip (constantClip (1.0f));
    render (1024);
    for (int i = 0; i < 4; ++i)
        park();
    render (64); // one retired clip moves on to the trash

    // A second clip waits behind the first, and the parking is full again.
    player->handOverClip (constantClip (0.25f));
    render (64);
    park();
    park();
    EXPECT_EQ (TrackedClip::live.load(), 2 + 5);

    // Giving up both clips needs two free places; after the one retired clip moves on there is one.
    player->clearClip();
    player->handOverClip (constantClip (0.5f));
    const auto waiting = render (64);
    EXPECT_GT (waiting[0], 0.0f) << "the old clip plays on for now";
    EXPECT_EQ (TrackedClip::live.load(), 3 + 4); // the new clip still waits in its slot

    player->freeTrash();
    const auto cleared = render (1024);
    EXPECT_NEAR (cleared[0], 0.5f / kFadeSteps, 1e-6f);
    EXPECT_NEAR (cleared[1000], 0.5f, 1e-6f);

    // A swap that finds no place for the old clip stays silent until the trash is emptied.
    player->handOverClip (constantClip (0.75f));
    render (64);
    park();
    const auto silent = render (4096);
    EXPECT_EQ (silent[4000], 0.0f);
    EXPECT_EQ (TrackedClip::live.load(), 2 + 5);

    player->freeTrash();
    const auto swapped = render (1024); // swaps at the end of the first block
    EXPECT_EQ (swapped[0], 0.0f);
    EXPECT_NEAR (swapped[512], 0.75f / kFadeSteps, 1e-6f);
    EXPECT_NEAR (swapped[1000], 0.75f, 1e-6f);

    // The timer empties the trash a clip at a time; the destructor takes what is left.
    for (int i = 0; i < 8; ++i)
    {
        player->freeTrash();
        render (64);
    }
    EXPECT_EQ (TrackedClip::live.load(), 1);
}

// The panel's timer and the audio callback at once: nothing is freed on the audio thread and
// nothing is lost.
TEST_F (ReferencePlayerTest, ConcurrentHandOversFreeNothingOnTheAudioThread)
{
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        onAudioThread = true;
        juce::AudioBuffer<float> out (2, 128);
        while (! stop.load())
        {
            if (player->hasClip.load() >= 1)
                player->render (out, 1 + blocks % 128);
            ++blocks;
        }
    });

    std::mt19937 random (11);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
    while (std::chrono::steady_clock::now() < until)
    {
        switch (random() % 6)
        {
            case 0: case 1: player->handOverClip (constantClip (0.5f, 1 + static_cast<int> (random() % 2000))); break;
            case 2: player->clearClip(); break;
            case 3: player->playing = ! player->playing.load(); break;
            case 4: player->gainDb = -static_cast<float> (random() % 120); break;
            default: player->freeTrash(); break;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (50));
    }
    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 100);
}
} // namespace
