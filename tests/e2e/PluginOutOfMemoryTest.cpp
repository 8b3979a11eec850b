// The real plug-in when the process runs out of memory while it starts or is
// enabled: every allocation the plug-in makes is made to fail in turn. Start
// and enable must report the failure, the main object's constructor must leave
// nothing running, and nothing may crash or stay registered.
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

namespace {

// Address range of the plug-in's code; allocations called from there can fail.
std::uintptr_t pluginCodeBegin = 0;
std::uintptr_t pluginCodeEnd = 0;
// Allocations of the plug-in still to succeed before one fails; negative: none fails.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<bool> failed{false};

bool fromPlugin(const void* caller) {
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    return address >= pluginCodeBegin && address < pluginCodeEnd;
}

void* allocate(std::size_t size, const void* caller) {
    if (allocationsBeforeFailure.load() >= 0 && fromPlugin(caller)) {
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

    void arm(long allowed) {
        failed = false;
        allocationsBeforeFailure = allowed;
    }
    void disarm() { allocationsBeforeFailure = -1; }
};

TEST_F(PluginOutOfMemory, AFailedEnableReportsItAndLeavesNothingRunning) {
    int failedEnables = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocation " + std::to_string(allowed) + " fails");
        host.reset();
        host.makeTemporarySimRoot();
        simhost::Plugin plugin = loadAndLocate();
        ASSERT_TRUE(plugin.start());
        host.clearLog();
        arm(allowed);
        const bool enabled = plugin.enable();
        disarm();
        if (!failed) {
            ASSERT_TRUE(enabled);  // every allocation of the enable succeeded: done
            break;
        }
        if (!enabled) {
            ++failedEnables;
            EXPECT_EQ(count("[ERROR] Exception in XPluginEnable: std::bad_alloc"), 1);
            EXPECT_EQ(count("XPluginEnable_end"), 0);
            // A failed enable is followed by no disable.
            EXPECT_EQ(plugin.registrations().flightLoops, 0) << plugin.registrations().describe();
        } else {
            host.runFor(1.0);
            plugin.disable();
        }
        plugin.stop();
        const simhost::Registrations left = plugin.unload();
        EXPECT_TRUE(left.empty()) << left.describe();
        ASSERT_EQ(host.faults(), std::vector<std::string>{});
    }
    EXPECT_GT(failedEnables, 0);
}

TEST_F(PluginOutOfMemory, AFailedStartIsRefusedWithItsLine) {
    int refusedStarts = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocation " + std::to_string(allowed) + " fails");
        host.reset();
        host.makeTemporarySimRoot();
        simhost::Plugin plugin = loadAndLocate();
        arm(allowed);
        const bool started = plugin.start();
        disarm();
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

}  // namespace
