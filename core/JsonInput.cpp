/*
 * Parses outside JSON with a depth limit and reads members by reference. parseJsonInput drives the
 * library's SAX parser with LimitedDocument. LimitedDocument builds the tree the way the library's
 * own builder does, but counts open objects and arrays and throws before it builds a level past
 * kMaxJsonDepth.
 */
#include "core/JsonInput.h"

#include <string>

namespace gw {

namespace {

using nlohmann::ordered_json;

// The library's own document builder, refusing to open a level beyond the limit.
class LimitedDocument : public nlohmann::detail::json_sax_dom_parser<ordered_json> {
public:
    explicit LimitedDocument(ordered_json& result) : json_sax_dom_parser(result) {}

    bool start_object(std::size_t size) {
        enter();
        return json_sax_dom_parser::start_object(size);
    }
    bool end_object() {
        --depth;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t size) {
        enter();
        return json_sax_dom_parser::start_array(size);
    }
    bool end_array() {
        --depth;
        return json_sax_dom_parser::end_array();
    }

private:
    void enter() {
        // A document may nest 64 levels. Opening a 65th makes depth 65 and throws, which ends
        // sax_parse before that level exists.
        if (++depth > kMaxJsonDepth)
            throw ordered_json::parse_error::create(
                101, 0, "document nested deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                nullptr);
    }

    std::size_t depth = 0;
};

}  // namespace

ordered_json parseJsonInput(std::string_view text, bool wholeText) {
    ordered_json result;
    LimitedDocument document(result);
    ordered_json::sax_parse(text, &document, ordered_json::input_format_t::json, wholeText);
    return result;
}

const ordered_json& jsonMember(const ordered_json& j, const char* key, const ordered_json& absent) {
    if (!j.is_object())
        throw ordered_json::type_error::create(
            306, std::string("cannot use value() with ") + j.type_name(), &j);
    const auto it = j.find(key);
    // Returns `absent` itself, so a caller can detect a missing member by comparing addresses, as
    // jsonIntOr does with nullJson().
    return it == j.end() ? absent : *it;
}

const ordered_json& emptyJsonObject() {
    static const ordered_json empty = ordered_json::object();
    return empty;
}

const ordered_json& nullJson() {
    static const ordered_json null;
    return null;
}

}  // namespace gw
