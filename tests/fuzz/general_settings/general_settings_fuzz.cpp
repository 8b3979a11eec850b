// The general settings file as the pilot's disk holds it: any content is read
// or refused with a log line, never a crash, and what was read survives a save
// and a reload unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/GeneralConfig.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/support/FuzzSimulator.h"

namespace {

const std::string& settingsFile() {
    static const std::string file =
        gwfuzz::simulatorFolder() + "/Output/preferences/general.cfg";
    return file;
}

bool samePosition(const std::optional<WndRect>& a, const std::optional<WndRect>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->left == b->left && a->top == b->top && a->right == b->right &&
                  a->bottom == b->bottom);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gwfuzz::simulatorFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gwfuzz::writeFile(settingsFile(), reinterpret_cast<const char*>(data), size);
    GeneralConfig settings;
    settings.init(settingsFile());
    if (settings.load()) {
        // load kept what the file held; save then load gives the same settings.
        GW_FUZZ_CHECK(settings.save(), "settings read from the file could not be saved");
        GeneralConfig reread;
        reread.init(settingsFile());
        GW_FUZZ_CHECK(reread.load(), "the saved settings could not be read back");
        GW_FUZZ_CHECK(reread.compare(settings), "settings changed through save and load");
        GW_FUZZ_CHECK(reread.getUserIDString() == settings.getUserIDString(),
                      "user ID %s read back as %s", settings.getUserIDString().c_str(),
                      reread.getUserIDString().c_str());
        GW_FUZZ_CHECK(reread.devMode == settings.devMode, "dev_mode changed");
        GW_FUZZ_CHECK(samePosition(reread.shortReportPos, settings.shortReportPos) &&
                          samePosition(reread.detailedReportPos, settings.detailedReportPos) &&
                          samePosition(reread.approachMonitorPos, settings.approachMonitorPos) &&
                          samePosition(reread.touchdownIndicatorPos, settings.touchdownIndicatorPos),
                      "a window position changed through save and load");
    }
    gwfuzz::forgetInput();
    return 0;
}
