/*
 * Exercises AudioRingBuffer: push copies a block's left and right samples into a bounded FIFO, and
 * drain moves everything waiting into a circular history, returning how many it moved. The FIFO
 * keeps one slot free, so a working size of N holds at most N − 1 waiting samples, and on overflow
 * the newest samples are dropped. setWorkingSize discards waiting samples and is clamped between 1
 * and the size the ring was built with. getHistoryWritePos is the next slot a drain writes, so
 * reading onward from it gives the history oldest first. The last test races pushes against drains
 * and working-size changes on two threads.
 */
#include "core/AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace
{
// A block whose left samples count up from first and whose right samples are their negatives.
juce::AudioBuffer<float> rampBlock (int numSamples, float first, int numChannels = 2)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        block.setSample (0, i, first + static_cast<float> (i));
        if (numChannels > 1)
            block.setSample (1, i, -(first + static_cast<float> (i)));
    }
    return block;
}

// The history read oldest first.
std::vector<float> historyLeft (const AudioRingBuffer& ring)
{
    std::vector<float> out;
    // The modulo wraps past the end of the history back to slot 0.
    for (int i = 0; i < ring.getHistorySize(); ++i)
        out.push_back (ring.getHistoryL()[(ring.getHistoryWritePos() + i) % ring.getHistorySize()]);
    return out;
}

// A one-channel block is copied to both sides, so the right history equals the left.
TEST (AudioRingBuffer, MonoBlockFillsBothHistoriesAlike)
{
    AudioRingBuffer ring (64, 16);
    ring.push (rampBlock (10, 1.0f, 1));
    ASSERT_EQ (ring.drain(), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (ring.getHistoryL()[i], 1.0f + static_cast<float> (i));
        EXPECT_EQ (ring.getHistoryR()[i], ring.getHistoryL()[i]);
    }
}

// The 16-slot FIFO is drained after each 7-sample push, so its positions wrap repeatedly. The
// 64-slot history holds all 42 samples without wrapping, so slot i holds label i.
TEST (AudioRingBuffer, StereoKeepsSidesApartAndInOrderAcrossTheFifoEnd)
{
    AudioRingBuffer ring (16, 64);
    float next = 0.0f;
    int drainedTotal = 0;
    // Blocks of 7 through a 16-slot FIFO wrap at its end again and again.
    for (int round = 0; round < 6; ++round)
    {
        ring.push (rampBlock (7, next));
        next += 7.0f;
        drainedTotal += ring.drain();
    }
    ASSERT_EQ (drainedTotal, 42);
    for (int i = 0; i < 42; ++i)
    {
        EXPECT_EQ (ring.getHistoryL()[i], static_cast<float> (i)) << i;
        EXPECT_EQ (ring.getHistoryR()[i], -static_cast<float> (i)) << i;
    }
    EXPECT_EQ (ring.getHistoryWritePos(), 42);
}

TEST (AudioRingBuffer, FullFifoKeepsOneSlotFreeAndDropsTheNewestSamples)
{
    struct Case { const char* what; int fifoSize; int waiting; int blockSize; int expectedStored; };
    // Only fifoSize − 1 samples fit. 8192 into 8192 stores 8191; 100 free slots take 99; a 64-slot
    // ring with 63 waiting takes nothing.
    const Case cases[] = {
        { "8192 samples into an empty 8192-slot ring", 8192, 0, 8192, 8191 },
        { "512 samples with 100 free slots", 1024, 1024 - 100, 512, 99 },
        { "block that fits", 1024, 0, 512, 512 },
        { "ring already full", 64, 63, 10, 0 },
    };
    for (const auto& c : cases)
    {
        // The history is as large as the FIFO, so draining loses none of the stored samples.
        AudioRingBuffer ring (c.fifoSize, c.fifoSize);
        if (c.waiting > 0)
            ring.push (rampBlock (c.waiting, -1000.0f));
        ring.push (rampBlock (c.blockSize, 0.0f));
        EXPECT_EQ (ring.getNumReady(), c.waiting + c.expectedStored) << c.what;
        EXPECT_EQ (ring.drain(), c.waiting + c.expectedStored) << c.what;
        if (c.expectedStored > 0)
        {
            // The waiting samples are kept; the block's first samples follow them.
            const int last = (ring.getHistoryWritePos() - 1 + ring.getHistorySize()) % ring.getHistorySize();
            EXPECT_EQ (ring.getHistoryL()[last], static_cast<float> (c.expectedStored - 1)) << c.what;
        }
    }
}

TEST (AudioRingBuffer, EmptyBlocksChangeNothing)
{
    AudioRingBuffer ring (64, 16);
    // Zero samples and zero channels both leave the ring untouched.
    ring.push (juce::AudioBuffer<float> (2, 0));
    ring.push (juce::AudioBuffer<float> (0, 32));
    EXPECT_EQ (ring.getNumReady(), 0);
    EXPECT_EQ (ring.drain(), 0);
    EXPECT_EQ (ring.getHistoryWritePos(), 0);
}

// 3100 samples pass through a 1024-slot history. The write position is 3100 mod 1024 = 28, and
// reading oldest first gives labels 2076 to 3099.
TEST (AudioRingBuffer, DrainKeepsOnlyTheNewestHistorySamples)
{
    AudioRingBuffer ring (8192, 1024);
    ring.push (rampBlock (100, 0.0f));
    ASSERT_EQ (ring.drain(), 100);

    ring.push (rampBlock (3000, 100.0f));
    ASSERT_EQ (ring.drain(), 3000);
    EXPECT_EQ (ring.getHistoryWritePos(), (100 + 3000) % 1024);

    const auto history = historyLeft (ring);
    ASSERT_EQ (history.size(), 1024u);
    for (size_t i = 0; i < history.size(); ++i)
        EXPECT_EQ (history[i], static_cast<float> (3100 - 1024 + static_cast<int> (i))) << i;
}

// drainSilently empties the FIFO without writing the history. The labels from 500 never appear,
// the position stays at 20, and slot 20 keeps its initial zero.
TEST (AudioRingBuffer, DrainSilentlyDiscardsAndLeavesTheHistory)
{
    AudioRingBuffer ring (256, 32);
    ring.push (rampBlock (20, 1.0f));
    ring.drain();
    ring.push (rampBlock (50, 500.0f));
    ring.drainSilently();
    EXPECT_EQ (ring.getNumReady(), 0);
    EXPECT_EQ (ring.drain(), 0);
    EXPECT_EQ (ring.getHistoryWritePos(), 20);
    EXPECT_EQ (ring.getHistoryL()[19], 20.0f);
    EXPECT_EQ (ring.getHistoryL()[20], 0.0f);
}

// With a history of size 0, drain moves nothing, yet it still empties the FIFO, so a later push of
// 40 fits again.
TEST (AudioRingBuffer, UnusableHistoryStillFreesTheFifo)
{
    AudioRingBuffer ring (64, 0);
    ring.push (rampBlock (40, 0.0f));
    EXPECT_EQ (ring.drain(), 0);
    EXPECT_EQ (ring.getNumReady(), 0);
    ring.push (rampBlock (40, 0.0f));
    EXPECT_EQ (ring.getNumReady(), 40);
}

// The 300 waiting samples are discarded by the resize. A later push of 512 then stores 99, one
// slot short of the new size.
TEST (AudioRingBuffer, WorkingSizeChangeDropsWaitingSamplesAndLimitsLaterPushes)
{
    AudioRingBuffer ring (4096, 4096);
    ring.push (rampBlock (300, 0.0f));

    ring.setWorkingSize (100);
    EXPECT_TRUE (ring.isAccepting());
    EXPECT_EQ (ring.getWorkingSize(), 100);
    EXPECT_EQ (ring.getNumReady(), 0);

    ring.push (rampBlock (512, 0.0f));
    EXPECT_EQ (ring.drain(), 99);

    // Never beyond the storage the ring was built with, never below one slot.
    ring.setWorkingSize (1 << 20);
    EXPECT_EQ (ring.getWorkingSize(), 4096);
    // A working size of 1 leaves no usable slot once one slot is kept free, so a push stores
    // nothing.
    ring.setWorkingSize (0);
    EXPECT_EQ (ring.getWorkingSize(), 1);
    ring.push (rampBlock (8, 0.0f));
    EXPECT_EQ (ring.getNumReady(), 0);
}

// resizeHistory zeroes every slot and restarts writing at slot 0, so the next drain puts labels 7
// to 11 into slots 0 to 4.
TEST (AudioRingBuffer, ResizeHistoryStartsAfreshWithZeros)
{
    AudioRingBuffer ring (256, 16);
    ring.push (rampBlock (10, 1.0f));
    ring.drain();
    ring.resizeHistory (64);
    EXPECT_EQ (ring.getHistorySize(), 64);
    EXPECT_EQ (ring.getHistoryWritePos(), 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (ring.getHistoryL()[i], 0.0f);
    ring.push (rampBlock (5, 7.0f));
    EXPECT_EQ (ring.drain(), 5);
    EXPECT_EQ (ring.getHistoryL()[4], 11.0f);
}

// One thread pushes numbered samples while another drains and keeps changing the working
// size. Samples may be lost but never reordered, repeated or torn between the two sides,
// and the FIFO never claims more than it can hold. Built under ThreadSanitizer as well.
TEST (AudioRingBuffer, WorkingSizeChangesRacingPushesStayConsistent)
{
    constexpr int capacity = 4096;
    // Samples are labelled 1, 2, ... maxLabel, 1, 2, ... (exact in float).
    constexpr float maxLabel = 16777215.0f;
    // A step counts as forward if its distance modulo maxLabel is at least 1 and below half the
    // range. The wrap from 16777215 to 1 is a step of 1, and gaps from dropped samples pass, but
    // repeats and backward steps fail.
    const auto movesForward = [=] (float from, float to)
    {
        const double step = std::fmod (static_cast<double> (to) - from + maxLabel, maxLabel);
        return to >= 1.0f && step >= 1.0 && step < maxLabel / 2;
    };
    // The history of 65536 slots is larger than any single drain, which moves fewer than 4096, so
    // the slots read back were not overwritten within the same drain.
    AudioRingBuffer ring (capacity, 1 << 16);
    std::atomic<bool> stop { false };

    std::thread writer ([&]
    {
        std::mt19937 rng (7);
        std::uniform_int_distribution<int> sizes (1, 700);
        juce::AudioBuffer<float> block (2, 700);
        float next = 1.0f;
        while (! stop.load())
        {
            const int n = sizes (rng);
            for (int i = 0; i < n; ++i)
            {
                block.setSample (0, i, next);
                block.setSample (1, i, -next);
                next = next >= maxLabel ? 1.0f : next + 1.0f;
            }
            // A view onto the first n samples of the reusable block, with no allocation per push.
            const juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
            ring.push (view);
            std::this_thread::yield();
        }
    });

    std::mt19937 rng (11);
    std::uniform_int_distribution<int> workingSizes (16, capacity);
    float lastSeen = 0.0f;
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto busyFor = [&] { return std::chrono::steady_clock::now() - start < std::chrono::milliseconds (300); };
    // Runs at least 4000 rounds and at least 300 ms, stopping at the first failure.
    for (int round = 0; (round < 4000 || busyFor()) && failures == 0; ++round)
    {
        const int ready = ring.getNumReady();
        if (ready < 0 || ready >= ring.getWorkingSize())
            ADD_FAILURE() << "ready " << ready << " of " << ring.getWorkingSize(), ++failures;

        // Taken before the drain, this is the first slot that the moved samples occupy.
        const int before = ring.getHistoryWritePos();
        const int moved = ring.drain();
        for (int i = 0; i < moved && failures == 0; ++i)
        {
            const int slot = (before + i) % ring.getHistorySize();
            const float l = ring.getHistoryL()[slot];
            const float r = ring.getHistoryR()[slot];
            // Requiring right == −left catches a sample whose two sides came from different
            // pushes.
            if (r != -l || (lastSeen > 0.0f && ! movesForward (lastSeen, l)))
                ADD_FAILURE() << "sample " << i << " of " << moved << ": " << l << ", " << r << " after " << lastSeen, ++failures;
            lastSeen = l;
        }
        // Every third round changes the working size, which also drops whatever is waiting in the
        // FIFO.
        if (round % 3 == 0)
            ring.setWorkingSize (workingSizes (rng));
    }
    stop.store (true);
    writer.join();
    EXPECT_EQ (failures, 0);
}
}
