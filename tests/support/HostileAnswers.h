// Answers a hostile or broken server may send, built at run time: JSON that
// is cheap to send and costly to read carelessly.
#pragma once
#include <cstddef>
#include <string>

namespace gwtest {

// An object of `keys` distinct members, each 0: {"k0":0,"k1":0,...}.
inline std::string manyKeys(std::size_t keys) {
    std::string text = "{";
    for (std::size_t i = 0; i < keys; ++i) {
        if (i > 0) text += ',';
        text += "\"k" + std::to_string(i) + "\":0";
    }
    return text + "}";
}

// An array of `elements` zeros, `elements` + 1 values in all: [0,0,...].
inline std::string manyValues(std::size_t elements) {
    std::string text = "[";
    for (std::size_t i = 0; i < elements; ++i) text += i > 0 ? ",0" : "0";
    return text + "]";
}

// `before` + a text of `bytes` letters + `after`, e.g. a reply whose reason is that long.
inline std::string withLongText(const std::string& before, std::size_t bytes, const std::string& after) {
    return before + '"' + std::string(bytes, 'x') + '"' + after;
}

}  // namespace gwtest
