#include "ThreadCounts.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

namespace {
std::atomic<int> started{0};
std::atomic<int> joined{0};
thread_local int startedHere = 0;
thread_local int joinedHere = 0;

// The next definition after the program's own: the C library's, or a
// sanitizer's standing in front of it.
template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
}  // namespace

int threadsStarted() { return started; }
int threadsJoined() { return joined; }
int threadsStartedHere() { return startedHere; }
int threadsJoinedHere() { return joinedHere; }

// The program's own definitions, exported, come first for every library, the
// standard C++ library's std::thread included.
#define EXPORTED __attribute__((visibility("default")))

extern "C" EXPORTED int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                              void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create create = next<Create>("pthread_create");
    const int result = create(thread, attributes, body, argument);
    if (result == 0) {
        ++started;
        ++startedHere;
    }
    return result;
}

extern "C" EXPORTED int pthread_join(pthread_t thread, void** result) {
    using Join = int (*)(pthread_t, void**);
    static const Join join = next<Join>("pthread_join");
    const int outcome = join(thread, result);
    if (outcome == 0) {
        ++joined;
        ++joinedHere;
    }
    return outcome;
}
