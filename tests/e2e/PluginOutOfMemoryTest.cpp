// The real plug-in when the process runs out of memory while it starts or is
// enabled. Start: every allocation the plug-in makes is made to fail in turn;
// start must refuse to load with its line, and nothing may crash. Enable: the
// memory runs out while the main object builds its debug window, after its
// published-dataref handler has registered a loop; enable must report it and
// leave nothing registered. The memory runs out after the main loops are
// registered, while the components start: the same, the main loops withdrawn
// first. (The JSON library cannot survive a failed allocation in every place,
// so the settings code is left out of the sweeps.
// The expression library allocates while it destroys a compiled expression:
// an 8000-byte list and a deque of 512-byte blocks with a 64-byte map. A
// failure there ends in std::terminate inside its destructors, which no
// caller can prevent, so those sizes never fail.)
//
// This executable replaces the global allocation functions; the plug-in,
// loaded with dlopen, binds to them like any library of the process.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "PluginTestSupport.h"
#include "RegisteredLoops.h"
#include "core/Sanitizer.h"
#include "ui/DebugWindow.h"

#if GW_SANITIZER(address)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Address range of the plug-in's code; allocations called from there can fail.
std::uintptr_t pluginCodeBegin = 0;
std::uintptr_t pluginCodeEnd = 0;
// Allocations of the plug-in still to succeed before one fails; negative: none fails.
std::atomic<long> allocationsBeforeFailure{-1};
// When set, only allocations of this size count.
std::atomic<std::size_t> failingSize{0};
std::atomic<bool> failed{false};

bool fromPlugin(const void* caller) {
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    return address >= pluginCodeBegin && address < pluginCodeEnd;
}

bool allocatedByExpressionTeardown(std::size_t size) {
    return size == 8000 || size == 512 || size == 64;
}

void* allocate(std::size_t size, const void* caller) {
    const std::size_t onlySize = failingSize.load();
    if (allocationsBeforeFailure.load() >= 0 && fromPlugin(caller) &&
        (onlySize == 0 ? !allocatedByExpressionTeardown(size) : size == onlySize)) {
        if (allocationsBeforeFailure.fetch_sub(1) == 0) {
            failed = true;
            throw std::bad_alloc();
        }
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

int findPluginCode(dl_phdr_info* info, std::size_t, void*) {
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "Glideward.xpl")) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            pluginCodeBegin = info->dlpi_addr + segment.p_vaddr;
            pluginCodeEnd = pluginCodeBegin + segment.p_memsz;
        }
    }
    return 1;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return allocate(size, __builtin_return_address(0)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The no-throw forms never fail here; their memory is freed by the deletes above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class PluginOutOfMemory : public PluginTest {
protected:
    simhost::Plugin loadAndLocate() {
        simhost::Plugin plugin = load();
        pluginCodeBegin = pluginCodeEnd = 0;
        dl_iterate_phdr(findPluginCode, nullptr);
        EXPECT_LT(pluginCodeBegin, pluginCodeEnd);
        return plugin;
    }

    void arm(long allowed, std::size_t size = 0) {
        failed = false;
        failingSize = size;
        allocationsBeforeFailure = allowed;
    }
    void disarm() {
        allocationsBeforeFailure = -1;
        failingSize = 0;
    }
};

// Under LeakSanitizer, what is allocated while failures are injected into a
// start is not leak-checked: the expression library is not exception safe,
// and a failure in the middle of a compile drops the node it had just made
// (the built-in check height's condition compiles during start). The plug-in
// is unloaded before the leak report, so no suppression could name the
// library. Every other test, and every other phase of this one, checks leaks.
class InjectedFailuresNotLeakChecked {
public:
#if GW_SANITIZER(address)
    InjectedFailuresNotLeakChecked() { __lsan_disable(); }
    ~InjectedFailuresNotLeakChecked() { __lsan_enable(); }
#else
    InjectedFailuresNotLeakChecked() = default;
#endif
    InjectedFailuresNotLeakChecked(const InjectedFailuresNotLeakChecked&) = delete;
    InjectedFailuresNotLeakChecked& operator=(const InjectedFailuresNotLeakChecked&) = delete;
};

TEST_F(PluginOutOfMemory, AMainObjectThatCannotBeBuiltLeavesNothingRegistered) {
    simhost::Plugin plugin = loadAndLocate();
    ASSERT_TRUE(plugin.start());
    arm(0, sizeof(DebugWindow));
    EXPECT_FALSE(plugin.enable());
    disarm();
    ASSERT_TRUE(failed);
    EXPECT_TRUE(inOrder({"[DEBUG] XPluginEnable_begin",
                         "[ERROR] Exception in XPluginEnable: std::bad_alloc"}));
    EXPECT_EQ(count("XPluginEnable_end"), 0);
    EXPECT_EQ(count("LoadFile("), 0) << "the failure came before the settings were loaded";
    // The published-dataref handler's loop went with the handler.
    EXPECT_EQ(gwtest::liveRegisteredLoops(host, plugin), 0) << plugin.registrations().describe();
    EXPECT_EQ(plugin.registrations().commandHandlers, 12);

    // A disable without a main object logs only its two lines.
    host.clearLog();
    plugin.disable();
    EXPECT_EQ(messages(), (std::vector<std::string>{"[DEBUG] XPluginDisable_begin",
                                                    "[DEBUG] XPluginDisable_end"}));
    // With memory back the next enable works.
    ASSERT_TRUE(plugin.enable());
    host.runFor(5.0);
    plugin.disable();
    plugin.stop();
    EXPECT_TRUE(plugin.unload().empty());
}

TEST_F(PluginOutOfMemory, CommandsWhileEnablingFailedDoNothing) {
    simhost::Plugin plugin = loadAndLocate();
    ASSERT_TRUE(plugin.start());
    arm(0, sizeof(DebugWindow));
    EXPECT_FALSE(plugin.enable());
    disarm();
    host.commandOnce("Glideward/Report");
    host.commandOnce("Glideward/Debug");
    host.runFor(5.0);
    EXPECT_EQ(count("[ERROR] Exception in ("), 0);
    plugin.stop();
    EXPECT_TRUE(plugin.unload().empty());
}

TEST_F(PluginOutOfMemory, AFailedStartIsRefusedWithItsLine) {
    int refusedStarts = 0;
    for (long allowed = 0;; allowed += GW_ALLOCATION_STRIDE) {
        SCOPED_TRACE("allocation " + std::to_string(allowed) + " fails");
        host.reset();
        host.makeTemporarySimRoot();
        simhost::Plugin plugin = loadAndLocate();
        bool started = false;
        {
            [[maybe_unused]] InjectedFailuresNotLeakChecked notChecked;
            arm(allowed);
            started = plugin.start();
            disarm();
        }
        ASSERT_EQ(host.faults(), std::vector<std::string>{}) << "nothing escapes XPluginStart";
        if (!failed) {
            ASSERT_TRUE(started);
            break;
        }
        if (!started) {
            ++refusedStarts;
            EXPECT_EQ(count("[ERROR] Exception in XPluginStart: std::bad_alloc"), 1);
            EXPECT_EQ(count("XPluginStart_end"), 0);
            continue;  // the host unloaded it
        }
        plugin.stop();
        EXPECT_TRUE(plugin.unload().empty());
    }
    EXPECT_GT(refusedStarts, 0);
}

// The memory runs out after the main loops are registered, while the components
// start: enable must report it and leave no loop behind, the main loops
// unregistered first. Every allocation from the start-up log line on is made to
// fail in turn, from the last one of the enable backwards.
TEST_F(PluginOutOfMemory, AStartThatFailsAfterTheMainLoopsLeavesNoLoopRunning) {
    long total = 0;
    {
        simhost::Plugin plugin = loadAndLocate();
        ASSERT_TRUE(plugin.start());
        constexpr long kUncounted = 1L << 40;
        arm(kUncounted);
        ASSERT_TRUE(plugin.enable());
        total = kUncounted - allocationsBeforeFailure.load();
        disarm();
    }
    int failedAfterTheMainLoops = 0;
    for (long fromTheEnd = 1; fromTheEnd <= total; ++fromTheEnd) {
        SCOPED_TRACE("allocation " + std::to_string(fromTheEnd) + " from the end fails");
        host.reset();
        host.makeTemporarySimRoot();
        simhost::Plugin plugin = loadAndLocate();
        ASSERT_TRUE(plugin.start());
        arm(total - fromTheEnd);
        const bool enabled = plugin.enable();
        disarm();
        ASSERT_TRUE(failed);
        ASSERT_EQ(host.faults(), std::vector<std::string>{});
        // Earlier than the start-up line the settings code runs: not swept.
        if (count("[INFO] Plugin version = ") == 0) break;
        const std::vector<simhost::FlightLoopView> loops = gwtest::registeredLoops(host);
        if (enabled) continue;  // a log line was lost, nothing else

        // The published-dataref handler's loop and the two main loops came first.
        ASSERT_GE(loops.size(), 3u);
        ++failedAfterTheMainLoops;
        EXPECT_TRUE(inOrder({"[INFO] Plugin version = ",
                             "[ERROR] Exception in XPluginEnable: std::bad_alloc"}));
        EXPECT_EQ(count("XPluginEnable_end"), 0);
        EXPECT_EQ(gwtest::liveRegisteredLoops(host, plugin), 0) << plugin.registrations().describe();
        // The main loops go first, every started component's loop next, the
        // handler's last.
        for (std::size_t i = 0; i < loops.size(); ++i) {
            EXPECT_FALSE(loops[i].live) << "loop " << i;
            const int expected = i == 0 ? static_cast<int>(loops.size()) - 1 : static_cast<int>(i) - 1;
            EXPECT_EQ(loops[i].removalOrder, expected) << "loop " << i;
        }
        // With memory back the next enable works.
        ASSERT_TRUE(plugin.enable());
        EXPECT_EQ(gwtest::liveRegisteredLoops(host, plugin), 10);
        plugin.disable();
        plugin.stop();
        EXPECT_TRUE(plugin.unload().empty());
    }
    EXPECT_GT(failedAfterTheMainLoops, 0);
}

}  // namespace
