#pragma once

#include <atomic>

// The test programs replace the global operator new: while a thread has counting switched on,
// every heap allocation it makes is counted.
namespace zephra::test
{
// The flag stays private to one translation unit: sanitizer builds mishandle an extern thread_local.
void countAllocationsOnThisThread (bool counting) noexcept;
extern std::atomic<int> countedAllocations;
} // namespace zephra::test
