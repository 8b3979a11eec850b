// Parsing JSON documents that come from outside (files, the network): the
// whole text as one document, with a nesting limit, since a hostile document
// nested thousands of levels deep must not exhaust the stack of the code
// that walks it.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace gw {

// Deeper documents are refused; every format of the plug-in stays far below.
constexpr int kMaxJsonNesting = 64;

// The document the text holds. Throws the JSON library's parse error for a
// text that is not JSON, and std::runtime_error for a document nested deeper
// than kMaxJsonNesting levels (taken as not JSON as well).
nlohmann::ordered_json parseJsonDocument(const std::string& text);

}  // namespace gw
