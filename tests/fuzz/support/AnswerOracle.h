// The fuzz targets' own account of a server's answer: the document a body
// holds, parsed without limits, and whether it keeps within the limits of its
// kind of request, counted here as the text reads (every key counts, a
// repeated one too) in a pass of its own.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/ServerAnswer.h"

namespace gwfuzz {

namespace detail {

using json = nlohmann::ordered_json;

// Counts depth, members, values and text lengths; never stops the parse.
struct Count : nlohmann::json_sax<json> {
    explicit Count(const gw::JsonLimits& limits) : limits(limits) {}

    bool value() {
        within = within && ++values <= limits.values;
        return true;
    }
    bool text(const std::string& t) {
        within = within && t.size() <= limits.textBytes;
        return true;
    }
    bool open() {
        value();
        members.push_back(0);
        within = within && members.size() <= limits.depth;
        return true;
    }
    bool close() {
        members.pop_back();
        return true;
    }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t& s) override { return value() && text(s); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t& k) override {
        within = within && ++members.back() <= limits.membersPerObject;
        return text(k);
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    const gw::JsonLimits& limits;
    std::vector<std::size_t> members;
    std::size_t values = 0;
    bool within = true;
};

}  // namespace detail

// The JSON document the whole body is, when it is one within `limits`.
inline std::optional<nlohmann::ordered_json> documentWithin(const std::string& body, const AnswerLimits& limits) {
    if (body.size() > limits.bodyBytes || !limits.json) return std::nullopt;
    detail::Count count(*limits.json);
    if (!nlohmann::ordered_json::sax_parse(body, &count) || !count.within) return std::nullopt;
    return nlohmann::ordered_json::parse(body);
}

}  // namespace gwfuzz
