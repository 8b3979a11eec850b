// Counts the allocations and frees of the threads a test marks, for the tests
// that show one thread does not wait for another's work: what the marked
// thread did while the first one waited tells whether it waited for a short
// step or for the whole work, however fast the machine runs at the time. It
// replaces the process's allocation functions: include it in exactly one
// source file of a test executable of its own.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "support/ReplacedAllocations.h"

namespace worker_allocations {

// Whether this thread is counted; a thread is unmarked when it starts.
inline thread_local bool marked = false;
// Allocations and frees on marked threads so far.
inline std::atomic<long> made{0};

inline void markThisThread() { marked = true; }

inline void count() {
    if (marked) made.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace worker_allocations

void* replaced_allocations::allocate(std::size_t size) {
    worker_allocations::count();
    return heapBlock(size);
}

void replaced_allocations::release(void* block) noexcept {
    if (block != nullptr) worker_allocations::count();
    std::free(block);
}
