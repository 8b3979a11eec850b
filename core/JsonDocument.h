// Reading JSON documents that come from outside (files a pilot or another
// program may have changed): bounded in size and nesting depth, so that no
// document can exhaust memory, block on a special file, or overflow the stack
// of the code that walks or writes it later.
#pragma once
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/JsonLimits.h"

namespace gw {

// Settings, profiles and reports are a few kilobytes.
constexpr std::size_t kJsonFileLimit = 16 * 1024 * 1024;

// The first JSON value of `text`; text after it is ignored, unless
// `wholeText` asks for nothing but white space after it. Throws the JSON
// library's parse error for text that is not JSON, and std::runtime_error
// naming the limit for a document past one of `limits` (by default only the
// nesting is limited, to kJsonNestingLimit levels). `stopRequested`, when
// given, is asked before each value: once it holds, the reading ends with
// std::runtime_error.
nlohmann::ordered_json parseJsonDocument(std::string_view text, bool wholeText = false,
                                         const JsonLimits& limits = JsonLimits{},
                                         const std::function<bool()>& stopRequested = {});

// The bytes of the regular file (or link to one) at `path`. Throws
// std::runtime_error naming the reason for anything else (a folder, a FIFO, a
// device, a file larger than `limit` bytes, a failed read); a special file is
// never waited on.
std::string readRegularFile(const std::string& path, std::size_t limit);

// The member `key` of the object `j`, or `absent` when `j` has no such
// member: a reference into `j`, never a copy, so that reading a document
// never recurses into parts it does not look at. A `j` that is no object is
// the JSON library's type error, as for j.value().
const nlohmann::ordered_json& jsonMember(const nlohmann::ordered_json& j, const char* key,
                                         const nlohmann::ordered_json& absent);

// Values for `absent`.
const nlohmann::ordered_json& emptyJsonObject();
const nlohmann::ordered_json& nullJson();

}  // namespace gw
