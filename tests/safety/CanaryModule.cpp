// A module built and loaded like the plug-in, with one planted fault per kind
// of finding. Only the sanitizer canary tests load it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// volatile keeps each fault from being folded away by the compiler.
volatile int sink;

__attribute__((noinline)) void canaryHeapOverflow() {
    int* values = new int[4];
    volatile int index = 4;
    sink = values[index];
    delete[] values;
}

__attribute__((noinline)) void canaryLeak() {
    volatile char* lost = static_cast<char*>(std::malloc(64));
    lost[0] = 'x';
    lost = nullptr;
}

__attribute__((noinline)) void canarySignedOverflow() {
    volatile int largest = std::numeric_limits<int>::max();
    sink = largest + 1;
}

__attribute__((noinline)) void canaryFloatCastOverflow() {
    volatile double huge = 1e30;
    sink = static_cast<int>(huge);
}

int racedCounter;

__attribute__((noinline)) void canaryDataRace() {
    std::thread first([] { ++racedCounter; });
    std::thread second([] { ++racedCounter; });
    first.join();
    second.join();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int canaryFault(const char* fault) {
    static const struct { const char* name; void (*plant)(); } faults[] = {
        {"heap-overflow", canaryHeapOverflow},
        {"leak", canaryLeak},
        {"signed-overflow", canarySignedOverflow},
        {"float-cast-overflow", canaryFloatCastOverflow},
        {"data-race", canaryDataRace},
    };
    for (const auto& f : faults) {
        if (std::strcmp(f.name, fault) == 0) {
            f.plant();
            return 0;
        }
    }
    std::fprintf(stderr, "unknown fault '%s'\n", fault);
    return 2;
}
