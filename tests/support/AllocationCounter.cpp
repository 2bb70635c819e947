/*
 * Replaces the C and C++ heap functions in the test executable so that calls made on one thread
 * can be counted while a ScopedAllocationCounter is alive. Each replacement calls note(), which
 * raises a thread-local running total only while the thread-local flag is set. It then forwards to
 * glibc's __libc_ functions, which do the real work. A counter sets the flag on construction and
 * restores the earlier value on destruction, and reads its count as the difference from the total
 * it saw at the start. Nested counters therefore each see their own span, and an outer one
 * includes the inner one's calls.
 */
#include "tests/support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

extern "C"
{
// glibc's internal allocator entry points, called directly so the replacements below do not
// recurse into themselves.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Constant-initialised, so touching them never allocates.
thread_local bool counting = false;
// Never reset; counters read differences from it.
thread_local size_t allocations = 0;

inline void note() noexcept
{
    if (counting)
        ++allocations;
}

// The audio thread must not free either, so releases of real blocks count too.
void release (void* p) noexcept
{
    // Freeing null releases nothing, so it is not counted.
    if (p != nullptr)
        note();
    __libc_free (p);
}

void* allocateOrThrow (size_t size)
{
    note();
    // A zero-size request becomes 1 byte so operator new still returns a distinct non-null
    // pointer.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (size_t size, std::align_val_t alignment)
{
    note();
    // The alignment from align_val_t is passed straight to memalign.
    if (auto* p = __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
}

namespace velmo::test
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : countAtStart (allocations), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() { counting = wasCounting; }

// For example, a start total of 10 followed by three news and one delete gives 14 − 10 = 4.
size_t ScopedAllocationCounter::getCount() const noexcept { return allocations - countAtStart; }
}

// C allocation functions (glibc allows replacing them; the originals stay reachable).
extern "C"
{
void* malloc (size_t size)
{
    note();
    // Unlike operator new, malloc forwards a zero size unchanged.
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    note();
    // Counted once, even when realloc both allocates and frees.
    return __libc_realloc (p, size);
}

void free (void* p) { release (p); }

void* memalign (size_t alignment, size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    note();
    // aligned_alloc is forwarded to memalign with the same arguments.
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size)
{
    note();
    // Rejects an alignment that is not a power of two or not a multiple of the pointer size. For
    // example, 24 fails the power-of-two test, and 4 fails the multiple test where pointers are 8
    // bytes. The call is still counted, and out is left untouched.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    auto* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}

// C++ allocation functions.
void* operator new (size_t size) { return allocateOrThrow (size); }
void* operator new[] (size_t size) { return allocateOrThrow (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    note();
    // The nothrow forms return null on failure instead of throwing.
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    note();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    note();
    return __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size);
}
void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    note();
    return __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size);
}

// Every delete form goes through release; the size and alignment hints are dropped because
// __libc_free takes only the pointer.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, size_t) noexcept { release (p); }
void operator delete[] (void* p, size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
