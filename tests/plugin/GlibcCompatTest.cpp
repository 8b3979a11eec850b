// The released plug-in's replacements of newer C library symbols behave like
// the system's own functions: results, errors and side effects compared on
// the same inputs; the stand-ins for functions older systems lack compared
// with the system's functions where this system has them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "core/Sanitizer.h"
#include "navdata/TempFolder.h"
#include "plugin/GlibcCompat.h"

namespace fs = std::filesystem;

namespace {

// Each test of this fixture gets a fresh temporary folder. folder binds to its path, which works
// only because temporary is declared, and so built, first.
class GlibcCompat : public ::testing::Test {
protected:
    TempFolder temporary;
    const fs::path& folder = temporary.path();
};

// The return value, the errno just after the call, and the buffer that one stat call filled.
struct StatResult {
    int result;
    int error;
    struct stat buffer;
};

// errno is cleared before the call, so a value left by earlier code is not taken for this call's
// error.
template <typename Call>
StatResult statBy(Call call) {
    StatResult r{};
    errno = 0;
    r.result = call(&r.buffer);
    r.error = errno;
    return r;
}

// The buffer is compared only when the system call succeeded, since a failed call leaves its
// contents unspecified; the fields compared identify the file, its type, size and modification
// time.
void expectSameStat(const StatResult& mine, const StatResult& system, const std::string& what) {
    EXPECT_EQ(mine.result, system.result) << what;
    EXPECT_EQ(mine.error, system.error) << what;
    if (system.result != 0) return;
    EXPECT_EQ(mine.buffer.st_ino, system.buffer.st_ino) << what;
    EXPECT_EQ(mine.buffer.st_mode, system.buffer.st_mode) << what;
    EXPECT_EQ(mine.buffer.st_size, system.buffer.st_size) << what;
    EXPECT_EQ(mine.buffer.st_mtim.tv_nsec, system.buffer.st_mtim.tv_nsec) << what;
}

}  // namespace

// The cases are a file, a directory, a link to the file, a link to nothing, a missing name and an
// empty path. stat follows links and lstat does not, so the dangling link fails under stat but
// succeeds under lstat, and each wrapper must match the system on that.
TEST_F(GlibcCompat, StatCallsSeeWhatTheSystemSees) {
    writeFile(folder / "profile.gwcfg", "{\"enabled\": true}");
    fs::create_directory(folder / "reports");
    fs::create_symlink(folder / "profile.gwcfg", folder / "link");
    fs::create_symlink(folder / "gone", folder / "dangling");
    for (const char* name : {"profile.gwcfg", "reports", "link", "dangling", "missing", ""}) {
        // The empty name gives an empty path, not folder / "", which would name the folder itself.
        const std::string path = name[0] ? (folder / name).string() : std::string();
        const char* p = path.c_str();
        expectSameStat(statBy([&](struct stat* b) { return __wrap_stat(p, b); }),
                       statBy([&](struct stat* b) { return ::stat(p, b); }), std::string("stat ") + name);
        expectSameStat(statBy([&](struct stat* b) { return __wrap_lstat(p, b); }),
                       statBy([&](struct stat* b) { return ::lstat(p, b); }), std::string("lstat ") + name);
    }
    const int fd = ::open((folder / "profile.gwcfg").c_str(), O_RDONLY);
    expectSameStat(statBy([&](struct stat* b) { return __wrap_fstat(fd, b); }),
                   statBy([&](struct stat* b) { return ::fstat(fd, b); }), "fstat");
    ::close(fd);
    // The descriptor is closed now, so both calls fail and must report the same error.
    expectSameStat(statBy([&](struct stat* b) { return __wrap_fstat(fd, b); }),
                   statBy([&](struct stat* b) { return ::fstat(fd, b); }), "fstat of a closed descriptor");
}

// Each wrapper must give exactly the system function's value, infinities and zeros included.
// exp(710) overflows a double while exp(709) does not, the log of a negative number is NaN, and
// the float versions see the same pairs narrowed to float.
TEST(GlibcCompatMath, OldVersionsComputeTheSameValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x, y;
    } cases[] = {{0.0, 0.0}, {1.0, -1.0}, {-2.5, 3.0}, {0.5, 0.5}, {709.0, 2.0}, {710.0, -0.5},
                 {1e-300, 1e300}, {-1.0, 0.5}, {inf, -inf}, {-inf, 3.0}, {2.0, 1024.0}, {10.0, -330.0}};
    for (const auto& c : cases) {
        const auto same = [&](double mine, double system, const char* what) {
            // NaN never equals itself, so a NaN result is matched by kind rather than by value.
            if (std::isnan(system))
                EXPECT_TRUE(std::isnan(mine)) << what << "(" << c.x << ", " << c.y << ")";
            else
                EXPECT_EQ(mine, system) << what << "(" << c.x << ", " << c.y << ")";
        };
        same(__wrap_exp(c.x), std::exp(c.x), "exp");
        same(__wrap_log(c.x), std::log(c.x), "log");
        same(__wrap_pow(c.x, c.y), std::pow(c.x, c.y), "pow");
        const float xf = static_cast<float>(c.x), yf = static_cast<float>(c.y);
        same(__wrap_logf(xf), ::logf(xf), "logf");
        same(__wrap_powf(xf, yf), ::powf(xf, yf), "powf");
    }
}

namespace {
// State shared by the threads of the next test: one key, and a once-control whose function counts
// its calls.
pthread_key_t threadKey;
std::atomic<int> onceCalls{0};
pthread_once_t once = PTHREAD_ONCE_INIT;
void countOnce() { ++onceCalls; }

// Each thread runs the once-control, then must find its key value still null, set it to its
// argument and read it back; returning the argument shows that the value read is the one this
// thread set.
void* threadBody(void* argument) {
    __wrap_pthread_once(&once, &countOnce);
    // Each thread sees its own value under the key.
    if (__wrap_pthread_getspecific(threadKey) != nullptr) return nullptr;
    __wrap_pthread_setspecific(threadKey, argument);
    return __wrap_pthread_getspecific(threadKey);
}
}  // namespace

// Three threads start through the wrappers; each must return its own value, and the once function
// runs a single time across all of them.
TEST(GlibcCompatThreads, ThreadsKeysOnceAndLocksWork) {
    ASSERT_EQ(__wrap_pthread_key_create(&threadKey, nullptr), 0);
    int values[3] = {1, 2, 3};
    pthread_t threads[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(__wrap_pthread_create(&threads[i], nullptr, &threadBody, &values[i]), 0);
    for (int i = 0; i < 3; ++i) {
        void* result = nullptr;
        ASSERT_EQ(__wrap_pthread_join(threads[i], &result), 0);
        EXPECT_EQ(result, &values[i]);
    }
    EXPECT_EQ(onceCalls.load(), 1);
    EXPECT_EQ(__wrap_pthread_getspecific(threadKey), nullptr);  // this thread set none
    EXPECT_EQ(__wrap_pthread_key_delete(threadKey), 0);

    // A default mutex is not recursive, so a second trylock from the same thread is refused with
    // EBUSY.
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    EXPECT_EQ(__wrap_pthread_mutex_trylock(&mutex), 0);
    EXPECT_EQ(__wrap_pthread_mutex_trylock(&mutex), EBUSY);
    pthread_mutex_unlock(&mutex);

    // Two read locks coexist but keep a writer out, and a write lock keeps a reader out; every
    // lock taken is released before destroy.
    pthread_rwlock_t lock;
    ASSERT_EQ(__wrap_pthread_rwlock_init(&lock, nullptr), 0);
    EXPECT_EQ(__wrap_pthread_rwlock_rdlock(&lock), 0);
    EXPECT_EQ(__wrap_pthread_rwlock_rdlock(&lock), 0);  // readers share
    EXPECT_EQ(pthread_rwlock_trywrlock(&lock), EBUSY);
    EXPECT_EQ(__wrap_pthread_rwlock_unlock(&lock), 0);
    EXPECT_EQ(__wrap_pthread_rwlock_unlock(&lock), 0);
    EXPECT_EQ(__wrap_pthread_rwlock_wrlock(&lock), 0);
    EXPECT_EQ(pthread_rwlock_tryrdlock(&lock), EBUSY);
    EXPECT_EQ(__wrap_pthread_rwlock_unlock(&lock), 0);
    EXPECT_EQ(__wrap_pthread_rwlock_destroy(&lock), 0);

    // The condition's clock can be set to the monotonic clock and reads back as such, while a
    // CPU-time clock is refused with EINVAL.
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    EXPECT_EQ(__wrap_pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC), 0);
    clockid_t clock = CLOCK_REALTIME;
    pthread_condattr_getclock(&attributes, &clock);
    EXPECT_EQ(clock, CLOCK_MONOTONIC);
    EXPECT_EQ(__wrap_pthread_condattr_setclock(&attributes, CLOCK_PROCESS_CPUTIME_ID), EINVAL);
    pthread_condattr_destroy(&attributes);

    // SIGUSR2 is blocked and the mask read back; then the earlier mask is restored and its SIGUSR2
    // bit compared with what it was before.
    sigset_t blocked, before, now;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ASSERT_EQ(__wrap_pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    __wrap_pthread_sigmask(SIG_SETMASK, nullptr, &now);
    EXPECT_TRUE(sigismember(&now, SIGUSR2));
    EXPECT_EQ(__wrap_pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
    __wrap_pthread_sigmask(SIG_SETMASK, nullptr, &now);
    EXPECT_EQ(sigismember(&now, SIGUSR2), sigismember(&before, SIGUSR2));

    // The runtime must never take the plug-in's process for single-threaded.
    EXPECT_EQ(__wrap___libc_single_threaded, 0);
}

// dlerror gives the last error once and then null, so its two calls in a row must see an error and
// then none.
TEST(GlibcCompatLoader, LoaderCallsAnswerLikeTheSystem) {
    EXPECT_EQ(__wrap_dlsym(RTLD_DEFAULT, "strlen"), ::dlsym(RTLD_DEFAULT, "strlen"));
    EXPECT_EQ(__wrap_dlsym(RTLD_DEFAULT, "NoSuchFunctionAnywhere"), nullptr);
    EXPECT_NE(__wrap_dlerror(), nullptr);
    EXPECT_EQ(__wrap_dlerror(), nullptr);  // read once

    // libm is opened through the wrapper; the address of cos, and the object dladdr names for it,
    // must match what the system gives.
    void* math = __wrap_dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(__wrap_dlsym(math, "cos"), ::dlsym(math, "cos"));
    Dl_info mine{}, system{};
    void* cosine = __wrap_dlsym(math, "cos");
    ASSERT_NE(__wrap_dladdr(cosine, &mine), 0);
    ASSERT_NE(::dladdr(cosine, &system), 0);
    EXPECT_NE(std::string(mine.dli_fname).find("libm"), std::string::npos) << mine.dli_fname;
    EXPECT_EQ(mine.dli_fbase, system.dli_fbase);
    EXPECT_EQ(mine.dli_saddr, system.dli_saddr);
    EXPECT_EQ(__wrap_dlclose(math), 0);

    // A failed open leaves an error text naming the library that was asked for.
    EXPECT_EQ(__wrap_dlopen("libGlidewardNoSuchLibrary.so", RTLD_NOW), nullptr);
    const char* error = __wrap_dlerror();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("libGlidewardNoSuchLibrary.so"), std::string::npos) << error;
}

// With GAI_NOWAIT, getaddrinfo_a returns at once while the C library does the lookup on another
// thread; gai_error is polled until it leaves EAI_INPROGRESS.
TEST(GlibcCompatLookup, TheOldVersionsLookNamesUpLikeTheSystem) {
#if GW_SANITIZER(thread)
    GTEST_SKIP() << "ThreadSanitizer cannot follow the thread the C library starts for the lookup";
#endif
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    gaicb mine{};
    mine.ar_name = "localhost";
    mine.ar_service = "443";
    mine.ar_request = &hints;
    gaicb* list[] = {&mine};
    ASSERT_EQ(__wrap_getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr), 0);
    while (__wrap_gai_error(&mine) == EAI_INPROGRESS) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(__wrap_gai_error(&mine), 0);
    // The C library sets a request's result before its helper takes the
    // request off its list, so cancelling one just finished may still answer
    // "not cancelled"; a request it never had answers "all done" every time.
    gaicb neverStarted{};
    EXPECT_EQ(__wrap_gai_cancel(&neverStarted), EAI_ALLDONE);
    // The asynchronous result must list the same socket addresses, byte for byte and in the same
    // order, as a plain getaddrinfo of the same name and service.
    addrinfo* system = nullptr;
    ASSERT_EQ(::getaddrinfo("localhost", "443", &hints, &system), 0);
    std::vector<std::string> found[2];
    for (const addrinfo* a = mine.ar_result; a; a = a->ai_next) found[0].emplace_back(
        reinterpret_cast<const char*>(a->ai_addr), a->ai_addrlen);
    for (const addrinfo* a = system; a; a = a->ai_next) found[1].emplace_back(
        reinterpret_cast<const char*>(a->ai_addr), a->ai_addrlen);
    EXPECT_EQ(found[0], found[1]);
    EXPECT_FALSE(found[0].empty());
    ::freeaddrinfo(system);
    ::freeaddrinfo(mine.ar_result);
}

// getentropy allows at most 256 bytes, so 257 fails with EIO while 0 succeeds. getrandom returns
// the count it filled, and an unknown flag bit is refused with EINVAL.
TEST(GlibcCompatRandom, RandomSourcesFillAndRefuseLikeTheSystem) {
    unsigned char buffer[257];
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(__wrap_getentropy(buffer, 256), 0);
    errno = 0;
    EXPECT_EQ(__wrap_getentropy(buffer, 257), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(__wrap_getentropy(buffer, 0), 0);
    EXPECT_EQ(__wrap_getrandom(buffer, sizeof buffer, 0), static_cast<ssize_t>(sizeof buffer));
    errno = 0;
    EXPECT_EQ(__wrap_getrandom(buffer, 16, 0x40000000u), -1);  // no such flag
    EXPECT_EQ(errno, EINVAL);

    // 64 draws of 32 bits: equal draws are as good as impossible.
    std::set<std::uint32_t> draws;
    // A few equal draws are allowed, so a chance repeat does not fail the test.
    for (int i = 0; i < 64; ++i) draws.insert(__wrap_arc4random());
    EXPECT_GT(draws.size(), 60u);
}

// RENAME_NOREPLACE refuses an existing target with EEXIST and leaves both files as they were. With
// flags 0 the target is replaced, and a source already moved away fails with ENOENT.
TEST_F(GlibcCompat, RenameWithFlagsKeepsTheKernelsMeaning) {
    const std::string from = (folder / "general.cfg.tmp").string();
    const std::string to = (folder / "general.cfg").string();
    const std::string other = (folder / "other.cfg").string();

    writeFile(from, "new");
    writeFile(to, "old");
    errno = 0;
    EXPECT_EQ(__wrap_renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFile(from), "new");
    EXPECT_EQ(readFile(to), "old");

    EXPECT_EQ(__wrap_renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, other.c_str(), RENAME_NOREPLACE), 0);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(readFile(other), "new");

    EXPECT_EQ(__wrap_renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, to.c_str(), 0), 0);  // replaces
    EXPECT_EQ(readFile(to), "new");
    errno = 0;
    EXPECT_EQ(__wrap_renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, to.c_str(), 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

namespace {

using ClockWait = int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);

// The clock's present time plus the given milliseconds, carried into seconds: a tv_nsec of
// 990000000 plus 30 ms gives 1020000000, which becomes 20000000 while tv_sec gains one.
struct timespec after(clockid_t clock, long milliseconds) {
    struct timespec t;
    clock_gettime(clock, &t);
    t.tv_sec += milliseconds / 1000;
    t.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

// Whether the clock has reached the deadline, comparing seconds first and nanoseconds on a tie.
bool reached(clockid_t clock, const struct timespec& deadline) {
    struct timespec now;
    clock_gettime(clock, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// A mutex, a condition and a flag shared by the waiting thread and the signalling one; the flag
// changes only with the mutex held.
struct Waiter {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    bool signalled = false;
};

// Sets the flag and signals while holding the mutex.
void* signalWaiter(void* argument) {
    auto* waiter = static_cast<Waiter*>(argument);
    pthread_mutex_lock(&waiter->mutex);
    waiter->signalled = true;
    pthread_cond_signal(&waiter->condition);
    pthread_mutex_unlock(&waiter->mutex);
    return nullptr;
}

}  // namespace

// The wait as this system runs it (pthread_cond_clockwait) and the stand-in for
// systems without it give the same answers.
TEST(GlibcCompatClockWait, WaitsUntilTheDeadlineOfItsClockOrASignal) {
    const struct {
        const char* name;
        ClockWait wait;
    } waits[] = {{"system", &__wrap_pthread_cond_clockwait}, {"stand-in", &gw_clockwait_by_realtime}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.name);
        for (clockid_t clock : {CLOCK_MONOTONIC, CLOCK_REALTIME}) {
            Waiter waiter;
            const struct timespec deadline = after(clock, 30);
            pthread_mutex_lock(&waiter.mutex);
            int result = 0;
            while (result == 0) result = w.wait(&waiter.condition, &waiter.mutex, clock, &deadline);
            pthread_mutex_unlock(&waiter.mutex);
            EXPECT_EQ(result, ETIMEDOUT) << "clock " << clock;
            // The timeout must not come before the deadline on the clock that was asked for.
            EXPECT_TRUE(reached(clock, deadline)) << "clock " << clock;
        }

        Waiter waiter;
        // A deadline 60 seconds off, far enough that only the signal ends the wait.
        const struct timespec farAway = after(CLOCK_MONOTONIC, 60000);
        // The mutex is locked before the signaller starts, so the signaller cannot set the flag or
        // signal until the first wait releases the mutex, and the signal cannot be lost.
        pthread_mutex_lock(&waiter.mutex);
        pthread_t signaller;
        ASSERT_EQ(pthread_create(&signaller, nullptr, &signalWaiter, &waiter), 0);
        int result = 0;
        // Looping on the flag covers a return of 0 before the signal was sent.
        while (!waiter.signalled && result == 0)
            result = w.wait(&waiter.condition, &waiter.mutex, CLOCK_MONOTONIC, &farAway);
        pthread_mutex_unlock(&waiter.mutex);
        pthread_join(signaller, nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(waiter.signalled);

        Waiter refused;
        // A nanosecond count of one billion is out of range.
        const struct timespec badNanoseconds{0, 1000000000L};
        pthread_mutex_lock(&refused.mutex);
        // A CPU-time clock and the out-of-range deadline are both refused with EINVAL.
        EXPECT_EQ(w.wait(&refused.condition, &refused.mutex, CLOCK_PROCESS_CPUTIME_ID, &farAway), EINVAL);
        EXPECT_EQ(w.wait(&refused.condition, &refused.mutex, CLOCK_MONOTONIC, &badNanoseconds), EINVAL);
        pthread_mutex_unlock(&refused.mutex);
    }
}

namespace {
// A function whose code lies in this program itself.
int aFunctionOfThisProgram() { return 42; }
}  // namespace

// The unwinder asks which loaded object holds a code address and where that
// object's unwind table is; the stand-in must answer as the system does.
TEST(GlibcCompatFindObject, FindsTheObjectAndItsUnwindTableLikeTheSystem) {
    int onTheStack = 0;
    std::vector<int> onTheHeap(16);
    const struct {
        const char* what;
        void* address;
    } addresses[] = {
        {"this program", reinterpret_cast<void*>(&aFunctionOfThisProgram)},
        {"the C library", ::dlsym(RTLD_DEFAULT, "strlen")},
        {"the maths library", ::dlsym(RTLD_DEFAULT, "cos")},
        {"the C++ runtime", ::dlsym(RTLD_DEFAULT, "__cxa_throw")},
        {"the stack", &onTheStack},
        {"the heap", onTheHeap.data()},
        {"nowhere", nullptr},
    };
    for (const auto& a : addresses) {
        SCOPED_TRACE(a.what);
        struct dl_find_object system{}, standIn{};
        const int systemResult = _dl_find_object(a.address, &system);
        // ASSERT, because if the results differ the fields compared below have no common meaning.
        ASSERT_EQ(gw_find_object_by_program_headers(a.address, &standIn), systemResult);
        struct dl_find_object wrapped{};
        EXPECT_EQ(__wrap__dl_find_object(a.address, &wrapped), systemResult);
        // A failed lookup fills nothing, so there is nothing more to compare.
        if (systemResult != 0) continue;
        EXPECT_EQ(standIn.dlfo_eh_frame, system.dlfo_eh_frame);
        EXPECT_NE(standIn.dlfo_eh_frame, nullptr);
        EXPECT_EQ(standIn.dlfo_map_start, system.dlfo_map_start);
        // The address must lie within [dlfo_map_start, dlfo_map_end) of the object found.
        EXPECT_LE(standIn.dlfo_map_start, a.address);
        EXPECT_GT(standIn.dlfo_map_end, a.address);
        EXPECT_EQ(wrapped.dlfo_eh_frame, system.dlfo_eh_frame);
    }
}
