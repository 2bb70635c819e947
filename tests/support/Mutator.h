#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmo::test
{
// Byte-level mutations of a valid input, from a fixed seed so that a failure can be replayed:
// bit flips, overwrites with values that readers get wrong (0, 0xff, 0x7f, 0x80, lone UTF-8
// lead and continuation bytes), inserted and deleted runs, a duplicated run, truncation.
class Mutator
{
public:
    explicit Mutator (juce::int64 seed) : random (seed) {}

    juce::MemoryBlock mutate (const juce::MemoryBlock& original)
    {
        std::vector<juce::uint8> bytes (static_cast<const juce::uint8*> (original.getData()),
                                        static_cast<const juce::uint8*> (original.getData()) + original.getSize());
        const int edits = 1 + random.nextInt (4);
        for (int i = 0; i < edits; ++i)
            applyOne (bytes);
        return juce::MemoryBlock (bytes.data(), bytes.size());
    }

private:
    size_t pick (size_t size) { return size == 0 ? 0 : static_cast<size_t> (random.nextInt64() & 0x7fffffff) % size; }

    void applyOne (std::vector<juce::uint8>& bytes)
    {
        static constexpr juce::uint8 interesting[] = { 0x00, 0xff, 0x7f, 0x80, 0xc3, 0xe2, 0xf0, 0xbf, 0x01, 0xfe, '<', '"', '&' };
        const auto at = pick (bytes.size() + 1);
        switch (random.nextInt (7))
        {
            case 0:
                if (! bytes.empty())
                    bytes[pick (bytes.size())] ^= static_cast<juce::uint8> (1 << random.nextInt (8));
                break;
            case 1:
                if (! bytes.empty())
                    bytes[pick (bytes.size())] = interesting[pick (sizeof (interesting))];
                break;
            case 2:
            {
                const auto count = 1 + pick (8);
                for (size_t i = 0; i < count; ++i)
                    bytes.insert (bytes.begin() + static_cast<std::ptrdiff_t> (std::min (at, bytes.size())),
                                  static_cast<juce::uint8> (random.nextInt (256)));
                break;
            }
            case 3:
                if (at < bytes.size())
                    bytes.erase (bytes.begin() + static_cast<std::ptrdiff_t> (at),
                                 bytes.begin() + static_cast<std::ptrdiff_t> (std::min (bytes.size(), at + 1 + pick (16))));
                break;
            case 4:
                if (at < bytes.size())
                {
                    const auto end = std::min (bytes.size(), at + 1 + pick (64));
                    std::vector<juce::uint8> run (bytes.begin() + static_cast<std::ptrdiff_t> (at),
                                                  bytes.begin() + static_cast<std::ptrdiff_t> (end));
                    bytes.insert (bytes.begin() + static_cast<std::ptrdiff_t> (pick (bytes.size() + 1)), run.begin(), run.end());
                }
                break;
            case 5:
                if (at < bytes.size())
                    bytes.resize (at);
                break;
            default:
                // A 32-bit field: counts, lengths and sizes are where readers trust the input.
                if (bytes.size() >= 4)
                {
                    static constexpr juce::uint32 values[] = { 0u, 1u, 0x7fffffffu, 0x80000000u, 0xffffffffu, 0xfffffffeu, 0x10000u };
                    const auto value = values[pick (sizeof (values) / sizeof (values[0]))];
                    const auto pos = pick (bytes.size() - 3);
                    for (int b = 0; b < 4; ++b)
                        bytes[pos + static_cast<size_t> (b)] = static_cast<juce::uint8> (value >> (8 * b));
                }
                break;
        }
    }

    juce::Random random;
};

// Fails the run, rather than stalling it, when one input takes longer than the limit: a
// hang inside a reader cannot be interrupted, so the watchdog names the input and aborts.
class InputDeadline
{
public:
    explicit InputDeadline (std::chrono::milliseconds limitPerInput) : limit (limitPerInput)
    {
        watcher = std::thread ([this] { watch(); });
    }

    ~InputDeadline()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            finished = true;
        }
        wake.notify_all();
        watcher.join();
    }

    // Starts the clock for the next input; the name is printed if it overruns.
    void begin (const juce::String& inputName)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        name = inputName;
        deadline = std::chrono::steady_clock::now() + limit;
        running = true;
        wake.notify_all();
    }

    void end()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        running = false;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> guard (mutex);
        while (! finished)
        {
            if (! running)
            {
                wake.wait (guard);
                continue;
            }
            if (wake.wait_until (guard, deadline) == std::cv_status::timeout && running && ! finished
                && std::chrono::steady_clock::now() >= deadline)
            {
                std::fprintf (stderr, "input '%s' took longer than %lld ms\n", name.toRawUTF8(),
                              static_cast<long long> (limit.count()));
                std::fflush (stderr);
                std::abort();
            }
        }
    }

    const std::chrono::milliseconds limit;
    std::mutex mutex;
    std::condition_variable wake;
    std::thread watcher;
    juce::String name;
    std::chrono::steady_clock::time_point deadline;
    bool running = false;
    bool finished = false;
};

// Feeds `count` mutations, taking the seed inputs in turn, to `door`, each under the deadline.
// A failure names the input; the first fatal one (an ASSERT in the door) ends the run.
inline void runMutations (const std::vector<juce::MemoryBlock>& seeds, int count, juce::int64 seed,
                          const std::function<void (const juce::MemoryBlock&)>& door,
                          std::chrono::milliseconds limitPerInput = std::chrono::milliseconds (5000))
{
    ASSERT_FALSE (seeds.empty());
    Mutator mutator (seed);
    InputDeadline deadline (limitPerInput);
    for (int i = 0; i < count && ! testing::Test::HasFatalFailure(); ++i)
    {
        const auto input = mutator.mutate (seeds[static_cast<size_t> (i) % seeds.size()]);
        const auto name = "mutation " + juce::String (i) + " of seed " + juce::String (seed);
        SCOPED_TRACE (name.toStdString());
        deadline.begin (name);
        door (input);
        deadline.end();
    }
}
}
