// Report files, which pilots keep, copy and sometimes edit: any file is read
// into a report or refused with a log line, never a crash; and whatever was
// read is written as a document that reads back valid and unchanged.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/Report.h"
#include "core/JsonText.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/support/FuzzSimulator.h"

namespace {
const std::string kFile = "./Output/preferences/Glideward/reports/fuzz.report";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(gwfuzz::simulatorFolder() + "/Output/preferences/Glideward/reports");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gwfuzz::writeFile(kFile, reinterpret_cast<const char*>(data), size);
    Report report;
    if (report.load(kFile)) {
        const std::string form = gw::jsonFileText(report.to_json());
        Report again;
        const bool valid = again.from_json(nlohmann::ordered_json::parse(form), true);
        GW_FUZZ_CHECK(valid, "written form does not verify: %s", form.c_str());
        const std::string second = gw::jsonFileText(again.to_json());
        GW_FUZZ_CHECK(second == form, "written form %s reads back as %s", form.c_str(), second.c_str());
    }
    gwfuzz::forgetInput();
    return 0;
}
