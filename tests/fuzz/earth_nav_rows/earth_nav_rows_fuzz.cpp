// Rows of the simulator's navaid file (earth_nav.dat): any row builds a record,
// problems only logged; the record keeps the row, its JSON form reads back to
// the same record, and the two word splitters agree. Read as a navaid file,
// a row whose position or bearing is no real value is skipped.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzCheck.h"
#include "fuzz/support/FuzzSimulator.h"
#include "navdata/NavDataFiles.h"
#include "navdata/XPNavAid.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gwfuzz::simulatorFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string row(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> words = seperatreBySpace(row);
    std::vector<std::string_view> views;
    splitWords(row, views);
    GW_FUZZ_CHECK(views.size() == words.size(), "%zu words against %zu views", words.size(),
                  views.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        GW_FUZZ_CHECK(views[i] == words[i], "word %zu differs", i);

    const XPNavAid navaid(row);
    GW_FUZZ_CHECK(navaid.to_string() == row, "the record does not keep its row");
    // Compared as text: a NaN read from a row is unequal to itself as a value.
    // A row need not be UTF-8 (a file written in another encoding): such
    // bytes are replaced here, as the JSON library refuses to write them.
    const auto text = [](const ordered_json& j) {
        return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    };
    const ordered_json form = navaid.to_json();
    const XPNavAid reread(form);
    GW_FUZZ_CHECK(text(reread.to_json()) == text(form), "JSON form %s reads back as %s",
                  text(form).c_str(), text(reread.to_json()).c_str());

    static const std::string folder = gwfuzz::simulatorFolder() + "/navaids";
    static const std::string file = [] {
        std::filesystem::create_directories(folder + "/Custom Data");
        return folder + "/" + navpaths::customNavaids;
    }();
    const std::string navaidFile = "I\n1200 Version\n" + row + "\n";
    gwfuzz::writeFile(file, navaidFile.data(), navaidFile.size());
    std::vector<XPNavAid> navaids;
    const std::atomic<bool> stop{false};
    NavaidFileReader(navaids, stop, folder).readAll();
    for (const XPNavAid& read : navaids)
        GW_FUZZ_CHECK(std::fabs(read.lat) <= 90 && std::fabs(read.lon) <= 180 && std::isfinite(read.bearing_true) &&
                          std::isfinite(read.bearing_mag) && std::isfinite(read.gs_angle),
                      "navaid kept with a position or bearing that is no real value: %s", read.raw.c_str());

    gwfuzz::forgetInput();
    return 0;
}
