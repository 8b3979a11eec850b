// The text of a JSON document as the plug-in writes its files: indented by 4
// blanks. Texts that come from the aircraft or from files may hold bytes that
// are not UTF-8; they are written as U+FFFD rather than making the save fail.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace gw {

template <typename Json>
std::string jsonFileText(const Json& document) {
    return document.dump(4, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// A text as a file written so reads it back: with the bytes that are not
// UTF-8 replaced as jsonFileText replaces them.
inline std::string asWrittenInFile(const std::string& text) {
    const nlohmann::json written = nlohmann::json::parse(nlohmann::json(text).dump(
        -1, ' ', false, nlohmann::detail::error_handler_t::replace));
    return written.get<std::string>();
}

}  // namespace gw
