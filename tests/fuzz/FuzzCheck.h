// Checks inside fuzz targets: a broken property stops the run like a crash, so
// libFuzzer keeps the input as a reproducer.
#pragma once
#include <cstdio>
#include <cstdlib>

#define GW_FUZZ_CHECK(condition, ...)                                             \
    do {                                                                          \
        if (!(condition)) {                                                       \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s: ", __FILE__, __LINE__, \
                         #condition);                                             \
            std::fprintf(stderr, __VA_ARGS__);                                    \
            std::fputc('\n', stderr);                                             \
            std::abort();                                                         \
        }                                                                         \
    } while (false)
