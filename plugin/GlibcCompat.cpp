#include "plugin/GlibcCompat.h"

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>  // renameat
#include <cstdlib>

// Replacements are private to the plug-in; only the link's redirection reaches them.
#define GW_HIDDEN __attribute__((visibility("hidden")))

// gw_old_NAME is NAME under the given version, whatever version the build
// system's headers and libraries would pick.
#define GW_OLD_VERSION(name, version) __asm__(".symver gw_old_" #name ", " #name "@" version)

// __wrap_NAME calls NAME under an older version.
#define GW_REBIND_TO(returns, name, params, args, version) \
    returns gw_old_##name params;                          \
    GW_OLD_VERSION(name, version);                         \
    GW_HIDDEN returns __wrap_##name params { return gw_old_##name args; }

// __wrap_NAME calls NAME as the oldest x86-64 glibc (2.2.5) names it.
#define GW_REBIND(returns, name, params, args) GW_REBIND_TO(returns, name, params, args, "GLIBC_2.2.5")

extern "C" {

// Threads and the dynamic loader lived in libpthread and libdl until glibc
// 2.34 moved them into libc under new versions; the old versions still work.
GW_REBIND(int, pthread_create,
          (pthread_t * thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument),
          (thread, attributes, start, argument))
GW_REBIND(int, pthread_join, (pthread_t thread, void** result), (thread, result))
GW_REBIND(int, pthread_detach, (pthread_t thread), (thread))
GW_REBIND(int, pthread_once, (pthread_once_t * once, void (*routine)()), (once, routine))
GW_REBIND(int, pthread_key_create, (pthread_key_t * key, void (*destructor)(void*)), (key, destructor))
GW_REBIND(int, __pthread_key_create, (pthread_key_t * key, void (*destructor)(void*)), (key, destructor))
GW_REBIND(int, pthread_key_delete, (pthread_key_t key), (key))
GW_REBIND(void*, pthread_getspecific, (pthread_key_t key), (key))
GW_REBIND(int, pthread_setspecific, (pthread_key_t key, const void* value), (key, value))
GW_REBIND(int, pthread_mutex_trylock, (pthread_mutex_t * mutex), (mutex))
GW_REBIND(int, pthread_rwlock_init, (pthread_rwlock_t * lock, const pthread_rwlockattr_t* attributes),
          (lock, attributes))
GW_REBIND(int, pthread_rwlock_destroy, (pthread_rwlock_t * lock), (lock))
GW_REBIND(int, pthread_rwlock_rdlock, (pthread_rwlock_t * lock), (lock))
GW_REBIND(int, pthread_rwlock_wrlock, (pthread_rwlock_t * lock), (lock))
GW_REBIND(int, pthread_rwlock_unlock, (pthread_rwlock_t * lock), (lock))
GW_REBIND(int, pthread_sigmask, (int how, const sigset_t* set, sigset_t* old), (how, set, old))
GW_REBIND_TO(int, pthread_condattr_setclock, (pthread_condattr_t * attributes, clockid_t clock),
             (attributes, clock), "GLIBC_2.3.3")
GW_REBIND(void*, dlopen, (const char* file, int mode), (file, mode))
GW_REBIND(void*, dlsym, (void* handle, const char* name), (handle, name))
GW_REBIND(int, dlclose, (void* handle), (handle))
GW_REBIND(char*, dlerror, (), ())
GW_REBIND(int, dladdr, (const void* address, Dl_info* info), (address, info))

// The name lookups that run in the C library's own helper thread lived in
// libanl until glibc 2.34 moved them into libc under new versions; the old
// versions still work (the release names libanl, an empty stub since).
GW_REBIND(int, getaddrinfo_a, (int mode, struct gaicb* list[], int count, struct sigevent* notification),
          (mode, list, count, notification))
GW_REBIND(int, gai_error, (struct gaicb * request), (request))
GW_REBIND(int, gai_cancel, (struct gaicb * request), (request))

// glibc 2.27 (the float forms) and 2.29 gave these faster code under new
// versions; the old versions compute the same values.
GW_REBIND(double, exp, (double x), (x))
GW_REBIND(double, log, (double x), (x))
GW_REBIND(double, pow, (double x, double y), (x, y))
GW_REBIND(float, logf, (float x), (x))
GW_REBIND(float, powf, (float x, float y), (x, y))

// Until glibc 2.33 the stat calls were no functions of their own. On x86-64
// the C library's stat structure is the kernel's, and glibc makes these same
// system calls.
GW_HIDDEN int __wrap_stat(const char* path, struct stat* buffer) {
    return static_cast<int>(::syscall(SYS_newfstatat, AT_FDCWD, path, buffer, 0));
}
GW_HIDDEN int __wrap_lstat(const char* path, struct stat* buffer) {
    return static_cast<int>(::syscall(SYS_newfstatat, AT_FDCWD, path, buffer, AT_SYMLINK_NOFOLLOW));
}
GW_HIDDEN int __wrap_fstat(int fd, struct stat* buffer) {
    return static_cast<int>(::syscall(SYS_fstat, fd, buffer));
}
// On x86-64 the 64-bit forms are the same calls.
GW_HIDDEN int __wrap_stat64(const char* path, struct stat* buffer) { return __wrap_stat(path, buffer); }
GW_HIDDEN int __wrap_lstat64(const char* path, struct stat* buffer) { return __wrap_lstat(path, buffer); }
GW_HIDDEN int __wrap_fstat64(int fd, struct stat* buffer) { return __wrap_fstat(fd, buffer); }

// Tells the C++ runtime whether the process has only one thread, letting it
// skip atomic operations. The simulator always runs several: never.
GW_HIDDEN char __wrap___libc_single_threaded = 0;

// The kernel's random source, as glibc 2.25 wraps it.
GW_HIDDEN ssize_t __wrap_getrandom(void* buffer, std::size_t length, unsigned int flags) {
    return static_cast<ssize_t>(::syscall(SYS_getrandom, buffer, length, flags));
}

GW_HIDDEN int __wrap_getentropy(void* buffer, std::size_t length) {
    if (length > 256) {
        errno = EIO;
        return -1;
    }
    auto* next = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t n = __wrap_getrandom(next, length, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        next += n;
        length -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // extern "C"

namespace {

// Fills the buffer from the kernel, or from /dev/urandom on kernels older than
// getrandom; like glibc's own arc4random, it ends the process when neither works.
void fillFromKernel(void* buffer, std::size_t length) {
    auto* next = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t n = __wrap_getrandom(next, length, 0);
        if (n > 0) {
            next += n;
            length -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == ENOSYS) {
            break;
        } else if (n < 0 && errno != EINTR) {
            std::abort();
        }
    }
    if (length == 0) return;
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    while (length > 0) {
        const ssize_t n = ::read(fd, next, length);
        if (n <= 0 && !(n < 0 && errno == EINTR)) std::abort();
        if (n > 0) {
            next += n;
            length -= static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}

}  // namespace

extern "C" {

GW_HIDDEN std::uint32_t __wrap_arc4random() {
    std::uint32_t value;
    fillFromKernel(&value, sizeof value);
    return value;
}

// renameat2 as glibc 2.28 has it: flags go to the kernel, which refuses
// what it does not offer (the callers fall back then).
GW_HIDDEN int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                               unsigned int flags) {
    if (flags == 0) return ::renameat(fromFolder, from, toFolder, to);
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

// The system's own functions where it has them (looked up once the plug-in is
// loaded; until then, and on older systems, the equal implementations below).
using ClockWait = int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);
using FindObject = int (*)(void*, struct dl_find_object*);
static ClockWait systemClockWait = nullptr;
static FindObject systemFindObject = nullptr;

__attribute__((constructor)) static void findSystemFunctions() {
    systemClockWait = reinterpret_cast<ClockWait>(gw_old_dlsym(RTLD_DEFAULT, "pthread_cond_clockwait"));
    systemFindObject = reinterpret_cast<FindObject>(gw_old_dlsym(RTLD_DEFAULT, "_dl_find_object"));
}

// A wait until a deadline on the monotonic clock, as a wait until the wall
// clock's time of that deadline: right unless the wall clock is set during
// the wait, which ends it early or late (a caller checks its own clock).
GW_HIDDEN int gw_clockwait_by_realtime(pthread_cond_t* condition, pthread_mutex_t* mutex,
                                       clockid_t clock, const struct timespec* deadline) {
    if (clock == CLOCK_REALTIME) return ::pthread_cond_timedwait(condition, mutex, deadline);
    if (clock != CLOCK_MONOTONIC) return EINVAL;
    constexpr long kNanoseconds = 1000000000L;
    if (deadline->tv_nsec < 0 || deadline->tv_nsec >= kNanoseconds) return EINVAL;
    struct timespec monotonicNow, wallNow;
    ::clock_gettime(CLOCK_MONOTONIC, &monotonicNow);
    ::clock_gettime(CLOCK_REALTIME, &wallNow);
    struct timespec wallDeadline;
    wallDeadline.tv_sec = wallNow.tv_sec + (deadline->tv_sec - monotonicNow.tv_sec);
    wallDeadline.tv_nsec = wallNow.tv_nsec + (deadline->tv_nsec - monotonicNow.tv_nsec);
    if (wallDeadline.tv_nsec < 0) {
        wallDeadline.tv_nsec += kNanoseconds;
        --wallDeadline.tv_sec;
    } else if (wallDeadline.tv_nsec >= kNanoseconds) {
        wallDeadline.tv_nsec -= kNanoseconds;
        ++wallDeadline.tv_sec;
    }
    return ::pthread_cond_timedwait(condition, mutex, &wallDeadline);
}

GW_HIDDEN int __wrap_pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex,
                                            clockid_t clock, const struct timespec* deadline) {
    if (systemClockWait) return systemClockWait(condition, mutex, clock, deadline);
    return gw_clockwait_by_realtime(condition, mutex, clock, deadline);
}

// Finds the loaded object whose segments hold an address, and its unwind
// table (the frame header segment), from the program headers every loader
// has listed since glibc 2.2.4. The C++ runtime's unwinder reads the unwind
// table only; the link map stays empty.
}  // extern "C"

namespace {

struct ObjectSearch {
    std::uintptr_t address;
    struct dl_find_object* result;
};

int matchObject(struct dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<ObjectSearch*>(data);
    std::uintptr_t start = UINTPTR_MAX, end = 0;
    bool holds = false;
    void* unwindTable = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        const std::uintptr_t segment = info->dlpi_addr + header.p_vaddr;
        if (header.p_type == PT_LOAD) {
            if (segment < start) start = segment;
            if (segment + header.p_memsz > end) end = segment + header.p_memsz;
            holds = holds || (search->address >= segment && search->address < segment + header.p_memsz);
        } else if (header.p_type == PT_GNU_EH_FRAME) {
            unwindTable = reinterpret_cast<void*>(segment);
        }
    }
    if (!holds) return 0;
    struct dl_find_object& found = *search->result;
    found.dlfo_flags = 0;
    found.dlfo_map_start = reinterpret_cast<void*>(start);
    found.dlfo_map_end = reinterpret_cast<void*>(end);
    found.dlfo_link_map = nullptr;
    found.dlfo_eh_frame = unwindTable;
    return 1;
}

}  // namespace

extern "C" {

GW_HIDDEN int gw_find_object_by_program_headers(void* address, struct dl_find_object* result) {
    ObjectSearch search{reinterpret_cast<std::uintptr_t>(address), result};
    return ::dl_iterate_phdr(&matchObject, &search) == 1 ? 0 : -1;
}

GW_HIDDEN int __wrap__dl_find_object(void* address, struct dl_find_object* result) {
    if (systemFindObject) return systemFindObject(address, result);
    return gw_find_object_by_program_headers(address, result);
}

}  // extern "C"
