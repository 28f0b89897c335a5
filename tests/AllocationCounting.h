#pragma once

#include <atomic>

// The test programs replace the global operator new: while a thread has counting switched on,
// every heap allocation it makes is counted.
namespace zephra::test
{
extern thread_local bool countingAllocationsHere;
extern std::atomic<int> countedAllocations;
} // namespace zephra::test
