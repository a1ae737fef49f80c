#include "bench/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<long> g_releases{0};

// Out of line, so the compiler does not pair a malloc it sees with a delete elsewhere.
[[gnu::noinline]] void* countedAllocation(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void release(void* p) {
    if (p) g_releases.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

// Every allocation of the benchmark program passes here (the library's array forms call these
// too); the benchmarks that do not read the count only pay for it.
void* operator new(std::size_t size) {
    if (void* p = countedAllocation(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}

namespace golazor::bench {

long allocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

long liveAllocations() {
    return allocationCount() - g_releases.load(std::memory_order_relaxed);
}

}  // namespace golazor::bench
