// Replaces the process's allocation functions so that a test can make one
// allocation fail, as a full memory would: the n-th allocation its own thread
// makes after arming (or the first one of a given size) throws
// std::bad_alloc; other threads are never touched.
// Include it in exactly one source file of a test executable of its own.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <thread>

#include "support/ReplacedAllocations.h"

namespace failing_allocations {

inline std::atomic<long> remaining{-1};  // negative: nothing fails
inline std::atomic<bool> failed{false};
inline std::atomic<std::thread::id> armedThread{};
inline std::atomic<std::size_t> onlySize{0};  // 0: every size counts

// The calling thread's next `allowed` allocations succeed, the one after fails.
inline void arm(long allowed) {
    failed = false;
    onlySize = 0;
    armedThread = std::this_thread::get_id();
    remaining = allowed;
}

// The calling thread's first allocation of exactly `size` bytes fails.
inline void armForSize(std::size_t size) {
    arm(0);
    onlySize = size;
}

// Stops failing; returns how many of the allowed allocations were left.
inline long disarm() {
    onlySize = 0;
    return remaining.exchange(-1);
}

// Allows so many that none fails: arm, run, then count = kCountOnly - disarm().
constexpr long kCountOnly = 1L << 40;

}  // namespace failing_allocations

// Every allocation: the armed thread's one that is due fails, as does every
// other when the heap has no block left.
void* replaced_allocations::allocate(std::size_t size) {
    namespace fa = failing_allocations;
    const std::size_t only = fa::onlySize.load();
    if (fa::remaining.load() >= 0 && std::this_thread::get_id() == fa::armedThread.load() &&
        (only == 0 || size == only) && fa::remaining.fetch_sub(1) == 0) {
        fa::failed = true;
        throw std::bad_alloc();
    }
    return heapBlock(size);
}

void replaced_allocations::release(void* block) noexcept { std::free(block); }
