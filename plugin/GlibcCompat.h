// The released plug-in runs on older Linux systems than the one that builds
// it. Its link redirects (-Wl,--wrap) every C library symbol whose newest
// version is newer than the oldest glibc it supports to a replacement here:
// the same function under its oldest version, or an equal implementation
// (the system call glibc itself makes, or the system's own function where
// the system has it). The release link (package/CMakeLists.txt) reads the
// replaced names from GlibcCompat.cpp; the package's load check proves that no
// newer symbol version is left.
#pragma once
#include <dlfcn.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

extern "C" {

// Same functions, oldest versions or the same system calls.
int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                          void* (*start)(void*), void* argument);
int __wrap_pthread_join(pthread_t thread, void** result);
int __wrap_pthread_once(pthread_once_t* once, void (*routine)());
int __wrap_pthread_key_create(pthread_key_t* key, void (*destructor)(void*));
int __wrap_pthread_key_delete(pthread_key_t key);
void* __wrap_pthread_getspecific(pthread_key_t key);
int __wrap_pthread_setspecific(pthread_key_t key, const void* value);
int __wrap_pthread_mutex_trylock(pthread_mutex_t* mutex);
int __wrap_pthread_rwlock_init(pthread_rwlock_t* lock, const pthread_rwlockattr_t* attributes);
int __wrap_pthread_rwlock_destroy(pthread_rwlock_t* lock);
int __wrap_pthread_rwlock_rdlock(pthread_rwlock_t* lock);
int __wrap_pthread_rwlock_wrlock(pthread_rwlock_t* lock);
int __wrap_pthread_rwlock_unlock(pthread_rwlock_t* lock);
int __wrap_pthread_sigmask(int how, const sigset_t* set, sigset_t* old);
int __wrap_pthread_condattr_setclock(pthread_condattr_t* attributes, clockid_t clock);
void* __wrap_dlopen(const char* file, int mode);
void* __wrap_dlsym(void* handle, const char* name);
int __wrap_dlclose(void* handle);
char* __wrap_dlerror();
int __wrap_dladdr(const void* address, Dl_info* info);
int __wrap_getaddrinfo_a(int mode, struct gaicb* list[], int count, struct sigevent* notification);
int __wrap_gai_error(struct gaicb* request);
int __wrap_gai_cancel(struct gaicb* request);
double __wrap_exp(double x);
double __wrap_log(double x);
double __wrap_pow(double x, double y);
float __wrap_logf(float x);
float __wrap_powf(float x, float y);
int __wrap_stat(const char* path, struct stat* buffer);
int __wrap_lstat(const char* path, struct stat* buffer);
int __wrap_fstat(int fd, struct stat* buffer);
extern char __wrap___libc_single_threaded;

// Functions older systems lack.
int __wrap_getentropy(void* buffer, std::size_t length);
ssize_t __wrap_getrandom(void* buffer, std::size_t length, unsigned int flags);
std::uint32_t __wrap_arc4random();
int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                     unsigned int flags);
int __wrap_pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex,
                                  clockid_t clock, const struct timespec* deadline);
int __wrap__dl_find_object(void* address, struct dl_find_object* result);

// What the last two do on systems without the function itself.
int gw_clockwait_by_realtime(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                             const struct timespec* deadline);
int gw_find_object_by_program_headers(void* address, struct dl_find_object* result);
}
