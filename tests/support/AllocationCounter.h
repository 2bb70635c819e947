#pragma once

#include <cstddef>

namespace velmo::test
{
// Counts heap calls (malloc, calloc, realloc, free; operator new and delete end in them)
// made on the current thread while an instance is alive.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
};
}
