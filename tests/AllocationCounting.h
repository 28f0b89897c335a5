#pragma once

#include <atomic>

// The test programs replace the global operator new: while a thread has counting switched on,
// every heap allocation it makes is counted.
namespace zephra::test
{
// The flag stays private to one translation unit: sanitizer builds mishandle an extern thread_local.
void countAllocationsOnThisThread (bool counting) noexcept;
extern std::atomic<int> countedAllocations;

// C libraries allocate with malloc, which operator new does not see: their allocations on a
// counting thread are counted here, where no sanitizer owns malloc (countsMalloc()).
extern std::atomic<int> countedMallocs;
bool countsMalloc() noexcept;
} // namespace zephra::test
