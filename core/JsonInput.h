// JSON that comes from outside the plug-in (a file on the pilot's disk, a
// document or reply from a server): parsed with a nesting limit, and read
// without copying its sub-documents. Every such document goes through here.
#pragma once
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gw {

// Deep enough for every document of the plug-in; a deeper one is not taken
// for JSON, as copying, comparing or writing it would recurse that deep.
constexpr std::size_t kMaxJsonDepth = 64;

// Parses `text`, throwing the JSON library's parse_error when it is not JSON
// or nests arrays and objects more than kMaxJsonDepth deep. With
// `wholeText` false only the first value is read and the rest is ignored.
nlohmann::ordered_json parseJsonInput(std::string_view text, bool wholeText = true);

// The member `key` of the object `j`, or `absent` when `j` has no such
// member; a reference into `j`, never a copy. A `j` that is no object is the
// library's type error, as for j.value().
const nlohmann::ordered_json& jsonMember(const nlohmann::ordered_json& j, const char* key,
                                         const nlohmann::ordered_json& absent);

// Values for `absent`.
const nlohmann::ordered_json& emptyJsonObject();
const nlohmann::ordered_json& nullJson();

}  // namespace gw
