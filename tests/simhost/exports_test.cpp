// Every SDK function declared in xplm/ is exported by an executable that links
// the host, so a plug-in that uses any of them loads.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "HostTest.h"

namespace {

std::vector<std::string> declaredSdkFunctions() {
    std::vector<std::string> names;
    const std::regex declaration(R"(XPLM_API\s+[\w\s\*]+?\b(XPLM\w+)\s*\()");
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GW_SOURCE_DIR) + "/xplm")) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string content = text.str();
        for (std::sregex_iterator it(content.begin(), content.end(), declaration), end; it != end; ++it)
            names.push_back((*it)[1]);
    }
    return names;
}

TEST(SdkExports, EveryDeclaredFunctionIsExported) {
    const auto names = declaredSdkFunctions();
    EXPECT_GT(names.size(), 70u);
    for (const std::string& name : names) EXPECT_NE(dlsym(RTLD_DEFAULT, name.c_str()), nullptr) << name;
    EXPECT_NE(dlsym(RTLD_DEFAULT, "SimHostUtcMicroseconds"), nullptr);
    EXPECT_NE(dlsym(RTLD_DEFAULT, "SimHostSteadyMicroseconds"), nullptr);
}

}  // namespace
