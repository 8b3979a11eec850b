// Version documents as a repository (the product's or a virtual airline's)
// serves them: any answer makes its source online or offline, never a crash;
// a document is taken whole or not at all, a document past a version
// document's limits never, and a taken one holds exactly what the document says.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GeneralConfig.h"
#include "core/Version.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/support/AnswerOracle.h"
#include "fuzz/support/FuzzSimulator.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "online/VersionDocument.h"

namespace {

// What a source holds from the last document it took.
struct Taken {
    std::string version, update_link, host, target, min, max;
    bool use_custom = false, revert_to_default = true;

    static Taken of(OnlineInfoBase& source, const VAInfo* airline) {
        const Report_server server = source.getReportServer();
        Taken taken{source.version ? source.version->to_string() : "none",
                    source.update_link,
                    server.host,
                    server.target,
                    server.min.to_string(),
                    server.max.to_string()};
        if (airline) {
            taken.use_custom = airline->use_custom;
            taken.revert_to_default = airline->revert_to_default;
        }
        return taken;
    }
    bool operator==(const Taken& o) const {
        return version == o.version && update_link == o.update_link && host == o.host &&
               target == o.target && min == o.min && max == o.max && use_custom == o.use_custom &&
               revert_to_default == o.revert_to_default;
    }
};

// A source that already took a document.
const char* kEarlier = R"({"plugin_version": {"semver": "1.3.5", "update_link": "https://dl"},
    "va": {"report_server": {"enabled": true, "host": "earlier", "target": "/t",
                             "semver": {"min": "1.3.0", "max": "1.4.0"}},
           "aircraft_profiles": {"use_custom": true, "revert_to_default": false}}})";

void check(OnlineInfoBase& source, const VAInfo* airline, const std::string& text) {
    GW_FUZZ_CHECK(source.processDownloadedVersionInfo(std::string(kEarlier)), "earlier document");
    const Taken before = Taken::of(source, airline);
    const bool online = source.processDownloadedVersionInfo(text);
    GW_FUZZ_CHECK(online == source.isOnline(), "answer and state differ for %s", text.c_str());
    const Taken after = Taken::of(source, airline);

    // Did the document read whole? Then the source holds it, else what it held.
    bool whole = false;
    VersionDocument read;
    AircraftProfileSource profiles;
    try {
        const auto document = gwfuzz::documentWithin(text, answerlimits::versionDocument);
        if (document) {
            read = readVersionDocument(*document);
            if (airline) profiles = readAircraftProfileSource(*document);
            whole = true;
        }
    } catch (const std::exception&) {
    }
    if (!whole) {
        // Past a limit counts as not JSON, also when the library reads it.
        GW_FUZZ_CHECK(after == before, "a rejected document changed the source: %s", text.c_str());
        GW_FUZZ_CHECK(!online, "a rejected document made the source online: %s", text.c_str());
        return;
    }
    if (!(after == before)) {
        GW_FUZZ_CHECK(after.version == read.version.to_string() &&
                          after.update_link == read.update_link &&
                          after.host == read.reportServerHost &&
                          after.target == read.reportServerTarget &&
                          after.min == read.minVersion.to_string() &&
                          after.max == read.maxVersion.to_string(),
                      "the source does not hold the document it took: %s", text.c_str());
        if (airline)
            GW_FUZZ_CHECK(after.use_custom == profiles.use_custom &&
                              after.revert_to_default == profiles.revert_to_default,
                          "%s", text.c_str());
    }
    GW_FUZZ_CHECK(!online || (read.minVersion <= plugin_version && plugin_version <= read.maxVersion),
                  "online outside the supported range: %s", text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gwfuzz::simulatorFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    GeneralConfig::Instance()->set_va_github("air/line");
    check(*OnlineInfo::Instance(), nullptr, text);
    check(*VAInfo::Instance(), VAInfo::Instance(), text);
    gwfuzz::forgetInput();
    return 0;
}
