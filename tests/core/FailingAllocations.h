// Replaces the process's allocation functions so that a test can make one
// allocation fail, as a full memory would: the n-th allocation its own thread
// makes after arming (or the first one of a given size) throws
// std::bad_alloc; other threads are never touched.
// Include it in exactly one source file of a test executable of its own.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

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

inline void* allocate(std::size_t size) {
    const std::size_t only = onlySize.load();
    if (remaining.load() >= 0 && std::this_thread::get_id() == armedThread.load() &&
        (only == 0 || size == only) && remaining.fetch_sub(1) == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace failing_allocations

void* operator new(std::size_t size) { return failing_allocations::allocate(size); }
void* operator new[](std::size_t size) { return failing_allocations::allocate(size); }
// The no-throw forms too: their memory is freed by the deletes below (the
// standard library's temporary buffers, a stable sort's, allocate this way).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return failing_allocations::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
