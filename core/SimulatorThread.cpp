#include "core/SimulatorThread.h"

#include <atomic>
#include <thread>

namespace gw {

namespace {
std::atomic<std::thread::id>& simulatorThread() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

// Touched while the library is loaded, which the simulator (and a test runner)
// does on its main thread, so a worker can never be taken for it by accident.
[[maybe_unused]] const bool recordedAtLoad = (simulatorThread(), true);
}  // namespace

void recordSimulatorThread() { simulatorThread().store(std::this_thread::get_id()); }

bool onSimulatorThread() { return simulatorThread().load() == std::this_thread::get_id(); }

}  // namespace gw
