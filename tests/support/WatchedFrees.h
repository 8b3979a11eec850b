// Watches the process's frees, for the tests of which thread frees what: it
// counts the blocks freed on the simulator thread and on every other thread,
// and tells where one chosen block was freed. It replaces the process's
// allocation functions: include it in exactly one source file of a test
// executable of its own.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "core/SimulatorThread.h"
#include "support/ReplacedAllocations.h"

namespace watched_frees {

// Blocks freed on the simulator thread, and on the other threads.
inline std::atomic<long> simulatorThreadFrees{0};
inline std::atomic<long> otherThreadFrees{0};

// The block to watch, and where it was freed: 0 not yet, 1 on the simulator
// thread, 2 on another thread.
inline std::atomic<void*> watched{nullptr};
inline std::atomic<int> freedWhere{0};

inline void watch(const void* block) {
    freedWhere = 0;
    watched = const_cast<void*>(block);
}

}  // namespace watched_frees

void* replaced_allocations::allocate(std::size_t size) { return heapBlock(size); }

void replaced_allocations::release(void* block) noexcept {
    if (block != nullptr) {
        const bool simulatorThread = gw::onSimulatorThread();
        ++(simulatorThread ? watched_frees::simulatorThreadFrees : watched_frees::otherThreadFrees);
        if (block == watched_frees::watched.load()) {
            watched_frees::watched = nullptr;
            watched_frees::freedWhere = simulatorThread ? 1 : 2;
        }
    }
    std::free(block);
}
