/*
 * Starts the headless simulator once per process and clears what each fuzz input leaves in
 * process-wide state: the host's log, the log lines, the components' state and the welcome window.
 */
#include "fuzz/support/FuzzSimulator.h"

#include "core/SimulatorThread.h"
#include "simhost/Host.h"
#include "support/ComponentState.h"
#include "ui/WelcomeWindow.h"

namespace gwfuzz {

const std::string& simulatorFolder() {
    // The reset, the thread record and the folder happen only at the first call; later calls
    // return that folder.
    static const std::string folder = [] {
        simhost::Host& host = simhost::Host::instance();
        host.reset();
        gw::recordSimulatorThread();
        return host.makeTemporarySimRoot();
    }();
    return folder;
}

void forgetInput() {
    simhost::Host::instance().clearLog();
    forgetLogLines();
    gwtest::resetComponents();
    WelcomeWindow* welcome = WelcomeWindow::Instance();
    welcome->SetVisible(false);
    welcome->firstUse = welcome->newAircraft = false;
}

}  // namespace gwfuzz
