// Rows of the simulator's navaid file (earth_nav.dat): any row builds a record,
// problems only logged; the record keeps the row, its JSON form reads back to
// the same record, and the two word splitters agree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzCheck.h"
#include "fuzz/support/FuzzFiles.h"
#include "navdata/XPNavAid.h"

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

    gwfuzz::forgetLogLines();
    return 0;
}
