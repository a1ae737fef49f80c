#pragma once

// Heap allocations made by the benchmark program so far: every benchmark links the one counting
// global operator new of allocation_count.cpp, so a frame's allocations are the difference of
// two readings.

namespace golazor::bench {

/// Allocations through the global operator new since the program started.
long allocationCount();
/// Of those, the ones not deleted yet.
long liveAllocations();

}  // namespace golazor::bench
