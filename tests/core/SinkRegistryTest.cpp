/*
 * Checks that SinkRegistry keeps its audio sinks, each tagged with a Feed, and its ghost sinks in
 * registration order. It also checks that duplicate entries are kept, that unregistering a sink
 * drops every entry of it, and that the try-variants return false without calling back while
 * another thread holds the registry's spin lock.
 */
#include "core/SinkRegistry.h"
#include "tests/support/TestSinks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using velmo::test::TestAudioSink;
using velmo::test::TestGhostSink;
using Feed = SinkRegistry::Feed;

// Gathers each audio entry's sink in visiting order, so a test can compare the whole list with one
// expected vector.
std::vector<IAudioDataSink*> listed (SinkRegistry& registry)
{
    std::vector<IAudioDataSink*> sinks;
    registry.forEachAudioSink ([&] (const SinkRegistry::AudioSinkEntry& e) { sinks.push_back (e.sink); });
    return sinks;
}

TEST (SinkRegistry, KeepsRegistrationOrderAndFeeds)
{
    SinkRegistry registry (8, 4);
    TestAudioSink a, b, c;
    registry.registerAudioDataSink (&a, Feed::Analysed);
    registry.registerAudioDataSink (&b, Feed::Heard);
    registry.registerAudioDataSink (&c, Feed::Analysed);

    std::vector<std::pair<IAudioDataSink*, Feed>> seen;
    // Entries come back in registration order, each with the feed it was registered with.
    EXPECT_TRUE (registry.tryForEachAudioSink ([&] (const SinkRegistry::AudioSinkEntry& e) { seen.emplace_back (e.sink, e.feed); }));
    const std::vector<std::pair<IAudioDataSink*, Feed>> expected { { &a, Feed::Analysed }, { &b, Feed::Heard }, { &c, Feed::Analysed } };
    EXPECT_EQ (seen, expected);

    registry.unregisterAudioDataSink (&b);
    EXPECT_EQ (listed (registry), (std::vector<IAudioDataSink*> { &a, &c }));
}

TEST (SinkRegistry, DuplicatesAreDeliveredTwiceAndRemovedTogether)
{
    SinkRegistry registry (8, 4);
    TestAudioSink sink, other;
    registry.registerAudioDataSink (&sink, Feed::Analysed);
    registry.registerAudioDataSink (&other, Feed::Analysed);
    // A second registration of the same sink adds another entry, so a block pushed to every entry
    // reaches that sink twice.
    registry.registerAudioDataSink (&sink, Feed::Heard);

    juce::AudioBuffer<float> block (2, 8);
    block.clear();
    registry.tryForEachAudioSink ([&] (const SinkRegistry::AudioSinkEntry& e) { e.sink->pushStereoData (block); });
    EXPECT_EQ (sink.blocks.calls, 2);

    // One unregister call removes both of the sink's entries; unregistering a sink that was never
    // added changes nothing.
    registry.unregisterAudioDataSink (&sink);
    EXPECT_EQ (listed (registry), (std::vector<IAudioDataSink*> { &other }));

    TestAudioSink stranger;
    registry.unregisterAudioDataSink (&stranger);
    EXPECT_EQ (registry.getNumAudioSinks(), 1);
}

TEST (SinkRegistry, GhostSinks)
{
    SinkRegistry registry (8, 4);
    TestGhostSink a, b;
    // The null pointer adds no entry but the repeat of a does, leaving a, b and a again.
    registry.registerGhostDataSink (nullptr);
    registry.registerGhostDataSink (&a);
    registry.registerGhostDataSink (&b);
    registry.registerGhostDataSink (&a);
    EXPECT_EQ (registry.getNumGhostSinks(), 3);

    registry.unregisterGhostDataSink (&a);
    std::vector<IGhostDataSink*> seen;
    registry.tryForEachGhostSink ([&] (IGhostDataSink& s) { seen.push_back (&s); });
    EXPECT_EQ (seen, (std::vector<IGhostDataSink*> { &b }));
}

TEST (SinkRegistry, AudioSideSkipsWithoutWaitingWhileAnotherThreadHoldsTheLock)
{
    SinkRegistry registry (8, 4);
    TestAudioSink sink;
    TestGhostSink ghost;
    registry.registerAudioDataSink (&sink, Feed::Analysed);
    registry.registerGhostDataSink (&ghost);

    // The holder keeps the lock until release is set; waiting for held ensures the try-calls below
    // find the lock taken.
    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
    {
        const juce::SpinLock::ScopedLockType lock (registry.getLock());
        held.store (true);
        while (! release.load())
            std::this_thread::yield();
    });
    while (! held.load())
        std::this_thread::yield();

    int calls = 0;
    // Neither try-variant waits or calls back while the lock is held; after join, each visits its
    // one entry.
    EXPECT_FALSE (registry.tryForEachAudioSink ([&] (const auto&) { ++calls; }));
    EXPECT_FALSE (registry.tryForEachGhostSink ([&] (auto&) { ++calls; }));
    EXPECT_EQ (calls, 0);

    release.store (true);
    holder.join();
    EXPECT_TRUE (registry.tryForEachAudioSink ([&] (const auto&) { ++calls; }));
    EXPECT_TRUE (registry.tryForEachGhostSink ([&] (auto&) { ++calls; }));
    EXPECT_EQ (calls, 2);
}
}
