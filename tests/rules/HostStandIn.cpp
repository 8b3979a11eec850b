// Until the headless host is in the tree: the three simulator calls the
// profile code makes, answered in-process. Log lines are checked through
// log_vector, so the simulator's log itself is dropped here.
#include "HostStandIn.h"

#include <cstring>
#include <string>

#include "XPLMPlugin.h"
#include "XPLMUtilities.h"

namespace {
std::string& pluginFile() {
    static std::string file;
    return file;
}
}  // namespace

void setStandInPluginFile(const std::string& file) { pluginFile() = file; }

XPLM_API void XPLMDebugString(const char*) {}

XPLM_API XPLMPluginID XPLMGetMyID(void) { return 1; }

XPLM_API void XPLMGetPluginInfo(XPLMPluginID, char* outName, char* outFilePath,
                                char* outSignature, char* outDescription) {
    if (outName) std::strcpy(outName, "Glideward");
    if (outFilePath) {
        std::strncpy(outFilePath, pluginFile().c_str(), 511);
        outFilePath[511] = '\0';
    }
    if (outSignature) std::strcpy(outSignature, "kelvo.Glideward");
    if (outDescription) outDescription[0] = '\0';
}
