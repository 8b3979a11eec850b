// A module built and loaded like the plug-in whose thread-local block lives in
// dynamic TLS (allocated with malloc at its first use in a thread), as Mesa's
// does once the host loads it. The block is steered to an address 16 bytes into
// a page: there GCC's leak checker took the bytes before the block for a TLS
// header, scanned a made-up range at exit and crashed ("Tracer caught signal
// 11"), depending only on where the allocator happened to put the block.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// 16 bytes: small enough that the allocator's chunk header is 16 bytes too, so
// a chunk that starts on a page boundary puts the block 16 bytes into it.
struct Block {
    void* held;
    void* spare;
};
thread_local Block block;

constexpr std::uintptr_t kPageSize = 4096;
constexpr std::uintptr_t kMisreadOffset = 16;

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Allocates blocks of the same size until the allocator's next one will start
// kMisreadOffset into a page; frees the spares afterwards.
void steerNextAllocation(std::vector<void*>& spares) {
    void* previous = std::malloc(sizeof(Block));
    spares.push_back(previous);
    for (int i = 0; i < 100000; ++i) {
        void* next = std::malloc(sizeof(Block));
        spares.push_back(next);
        const auto step = static_cast<std::intptr_t>(address(next) - address(previous));
        previous = next;
        if ((address(next) + static_cast<std::uintptr_t>(step)) % kPageSize == kMisreadOffset) return;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int canaryFault(const char* fault) {
    (void)fault;
    std::vector<void*> spares;
    spares.reserve(100002);
    steerNextAllocation(spares);
    // The first use in this thread allocates the block; what it holds must
    // still count as reachable for the leak check.
    block.held = std::malloc(100);
    for (void* spare : spares) std::free(spare);
    if (address(&block) % kPageSize != kMisreadOffset) {
        std::printf("could not place the thread-local block (at %p)\n", static_cast<void*>(&block));
        return 3;
    }
    return 0;
}
