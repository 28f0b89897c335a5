#include "AllocationCounting.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingAllocationsHere = false;
}

namespace zephra::test
{
std::atomic<int> countedAllocations { 0 };
std::atomic<int> countedMallocs { 0 };
void countAllocationsOnThisThread (bool counting) noexcept { countingAllocationsHere = counting; }
} // namespace zephra::test

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
bool zephra::test::countsMalloc() noexcept { return false; }
#else
bool zephra::test::countsMalloc() noexcept { return true; }

// Every malloc of the process comes here first; glibc's own allocator does the work.
extern "C" void* __libc_malloc (std::size_t size);
extern "C" void* malloc (std::size_t size)
{
    if (countingAllocationsHere)
        ++zephra::test::countedMallocs;
    return __libc_malloc (size);
}
#endif

using zephra::test::countedAllocations;

// GCC takes the free() inside these replacements for a mismatch with the new they replace.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new (std::size_t size)
{
    if (countingAllocationsHere)
        ++countedAllocations;
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }

// The library's temporary buffers (std::stable_sort) come from the non-throwing forms; replacing
// them too keeps every allocation and its release with the same allocator.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingAllocationsHere)
        ++countedAllocations;
    return std::malloc (size == 0 ? 1 : size);
}
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
