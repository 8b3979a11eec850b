// Aircraft profiles as a repository serves them, through the download's
// completion: any answer is taken or refused with a log line, never a crash.
// It is taken exactly when it is a document within a profile's limits, an
// object whose "acf" is an object, and every reader, the inner ones too, read
// its part. A refused one leaves the profile and its file exactly as they
// were, and a taken one is the profile the document describes, saved as the
// plug-in writes it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/JsonText.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/support/AnswerOracle.h"
#include "fuzz/support/FuzzSimulator.h"
#include "online/OnlineInfo.h"
#include "rules/AircraftConfig.h"

namespace {

const char* kStored = R"({"enabled": true, "acf": {"icao": "B738", "author": "Zibo"},
    "speed": {"taxi": 12}, "checkHeights": [{"name": "Mine", "height": 800}]})";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The profile as its file holds it.
std::string text(const AircraftConfig& profile) { return gw::jsonFileText(profile.to_json()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        std::filesystem::create_directories(gwfuzz::simulatorFolder() +
                                            "/Output/preferences/Glideward/aircraftConfigs");
        return gwfuzz::simulatorFolder();
    }();
    AircraftConfig profile("B738", "Zibo", false);
    const std::string file = folder + "/" + profile.getPath();
    gwfuzz::writeFile(file, kStored, std::char_traits<char>::length(kStored));
    profile.from_json(nlohmann::ordered_json::parse(kStored), false);
    profile.downloadPending = true;
    const std::string before = text(profile);

    std::optional<std::string> answer(std::string(reinterpret_cast<const char*>(data), size));
    const bool done = profile.processDownload(answer, OFFICIAL, true);

    // The same document read into a fresh profile of the same aircraft.
    AircraftConfig fresh("B738", "Zibo", false);
    bool wholeProfile = false;
    const std::optional<nlohmann::ordered_json> document =
        gwfuzz::documentWithin(*answer, answerlimits::aircraftProfile);
    if (document && document->is_object() && document->contains("acf") && (*document)["acf"].is_object()) {
        bool everyPartRead = false;
        wholeProfile = fresh.from_json(*document, false, everyPartRead) && everyPartRead;
    }
    GW_FUZZ_CHECK(done == wholeProfile, "%s a document that %s a whole profile", done ? "took" : "refused",
                  wholeProfile ? "is" : "is not");

    GW_FUZZ_CHECK(!profile.downloadPending, "still pending");
    if (!done) {
        GW_FUZZ_CHECK(text(profile) == before, "a refused answer changed the profile");
        GW_FUZZ_CHECK(readAll(file) == kStored, "a refused answer changed the file");
        GW_FUZZ_CHECK(profile.officialUnavailable == false, "a present answer marked unavailable");
    } else {
        fresh.taxiSpeed = std::clamp(fresh.taxiSpeed, 3, 30);  // as the save leaves it
        GW_FUZZ_CHECK(text(profile) == text(fresh),
                      "the taken profile is not the document's: %s", text(profile).c_str());
        GW_FUZZ_CHECK(readAll(file) == text(profile), "not saved as taken");
        // Recorded as the official download before the save limited the taxi speed.
        AircraftConfig recorded = OnlineInfo::Instance()->getDownloadedAC();
        recorded.taxiSpeed = std::clamp(recorded.taxiSpeed, 3, 30);
        GW_FUZZ_CHECK(text(recorded) == text(profile), "not recorded as the official download");
    }
    gwfuzz::forgetInput();
    return 0;
}
