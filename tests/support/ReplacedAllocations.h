// Every form of the process's operator new and delete, replaced by two
// functions: for test programs that make allocations fail
// (core/FailingAllocations.h) or watch which thread frees a block
// (support/WatchedFrees.h). Each of those headers defines the two, so a
// program includes one of them, in exactly one source file, and runs on its
// own.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>

namespace replaced_allocations {

// A block of `size` bytes; throws std::bad_alloc when there is none.
void* allocate(std::size_t size);
// Frees a block that allocate returned; nothing for a null pointer.
void release(void* block) noexcept;

// A block of the C heap of at least one byte; std::bad_alloc when the heap
// has none.
inline void* heapBlock(std::size_t size) {
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

}  // namespace replaced_allocations

void* operator new(std::size_t size) { return replaced_allocations::allocate(size); }
void* operator new[](std::size_t size) { return replaced_allocations::allocate(size); }
// The no-throw forms too: their memory is freed by the deletes below (the
// standard library's temporary buffers, a stable sort's, allocate this way).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return replaced_allocations::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { replaced_allocations::release(p); }
void operator delete[](void* p) noexcept { replaced_allocations::release(p); }
void operator delete(void* p, std::size_t) noexcept { replaced_allocations::release(p); }
void operator delete[](void* p, std::size_t) noexcept { replaced_allocations::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { replaced_allocations::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { replaced_allocations::release(p); }
