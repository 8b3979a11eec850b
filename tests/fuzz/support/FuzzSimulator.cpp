#include "fuzz/support/FuzzSimulator.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "core/Log.h"
#include "core/SimulatorThread.h"
#include "online/ManagedSendHTTP.h"
#include "online/VAInfo.h"
#include "simhost/Host.h"
#include "ui/WelcomeWindow.h"

namespace gwfuzz {

const std::string& simulatorFolder() {
    static const std::string folder = [] {
        simhost::Host& host = simhost::Host::instance();
        host.reset();
        gw::recordSimulatorThread();
        return host.makeTemporarySimRoot();
    }();
    return folder;
}

void writeFile(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

void forgetInput() {
    simhost::Host::instance().clearLog();
    {
        std::lock_guard<std::mutex> lock(logMutex());
        if (log_vector.size() > 1) log_vector.resize(1);
    }
    {
        ManagedSendHTTP* requests = ManagedSendHTTP::Instance();
        std::lock_guard<std::mutex> lock(requests->queueLock);
        requests->queue.clear();
        requests->results.clear();
    }
    *VAInfo::Instance() = VAInfo();
    WelcomeWindow* welcome = WelcomeWindow::Instance();
    welcome->SetVisible(false);
    welcome->firstUse = welcome->newAircraft = false;
}

}  // namespace gwfuzz
