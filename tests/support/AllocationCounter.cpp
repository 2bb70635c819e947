#include "tests/support/AllocationCounter.h"

#include <cstdlib>

// glibc's allocator under its own names; our definitions below take the place of the
// public ones for the whole test program, the libraries included.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool counting = false;
thread_local std::size_t heapCalls = 0;

inline void note() noexcept
{
    if (counting)
        ++heapCalls;
}
}

extern "C"
{
void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* block, std::size_t size)
{
    note();
    return __libc_realloc (block, size);
}

void free (void* block)
{
    if (block != nullptr)
        note();
    __libc_free (block);
}
}

namespace velmo::test
{
ScopedAllocationCounter::ScopedAllocationCounter() : startCount (heapCalls)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = false;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    return heapCalls - startCount;
}
}
