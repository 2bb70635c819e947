#pragma once

#include <cstddef>

namespace velmo::test
{
// Counts heap calls made on the current thread while an instance is alive: every operator
// new and delete and every malloc, calloc, realloc, aligned allocation and free of a real
// block (JUCE's own buffers use malloc). The replacements live in AllocationCounter.cpp and are linked into the test
// executable only.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    size_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    size_t countAtStart;
    bool wasCounting;
};
}
