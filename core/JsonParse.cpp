#include "core/JsonParse.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gw {

nlohmann::ordered_json parseJsonDocument(const std::string& text) {
    using nlohmann::ordered_json;
    // The parser reports the depth of every value it opens; refusing there
    // stops the parse before a deep document is built at all.
    return ordered_json::parse(text, [](int depth, ordered_json::parse_event_t event, ordered_json&) {
        if ((event == ordered_json::parse_event_t::object_start ||
             event == ordered_json::parse_event_t::array_start) &&
            depth >= kMaxJsonNesting)
            throw std::runtime_error("JSON document nested deeper than " +
                                     std::to_string(kMaxJsonNesting) + " levels");
        return true;
    });
}

}  // namespace gw
