// Aircraft profile files, which pilots share and the profile repository
// serves: any file is loaded, replaced by the default profile or refused with
// a log line, never a crash; and any JSON document read into a profile gives
// a JSON form that reads back to the same profile.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzCheck.h"
#include "fuzz/support/FuzzSimulator.h"
#include "rules/AircraftConfig.h"

namespace {

using nlohmann::ordered_json;

std::string text(const ordered_json& j) {
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(gwfuzz::simulatorFolder() +
                                        "/Output/preferences/Glideward/aircraftConfigs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    {
        // The file of the aircraft now loaded, as the aircraft change reads it.
        AircraftConfig profile("A320", "Abcdefgh", false);
        gwfuzz::writeFile(gwfuzz::simulatorFolder() + "/" + profile.getPath(),
                          reinterpret_cast<const char*>(data), size);
        profile.load();
    }
    const ordered_json document = ordered_json::parse(content, nullptr, false);
    if (!document.is_discarded()) {
        AircraftConfig first("A320", "Abcdefgh", false);
        first.from_json(document, false);
        const ordered_json form = first.to_json();
        AircraftConfig second("A320", "Abcdefgh", false);
        second.from_json(form, false);
        GW_FUZZ_CHECK(text(second.to_json()) == text(form), "JSON form %s reads back as %s",
                      text(form).c_str(), text(second.to_json()).c_str());
    }
    gwfuzz::forgetInput();
    return 0;
}
