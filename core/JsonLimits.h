// How large a JSON document from outside may be, checked while it is parsed,
// before any part of it is built: deeper nesting, more members in one object,
// more values or a longer text make it no document at all. Keys count as
// members and as texts; every value (an object, an array, a text, a number, a
// literal) counts once.
#pragma once
#include <cstddef>
#include <limits>

namespace gw {

// Deeper than any document the plug-in reads or writes.
constexpr std::size_t kJsonNestingLimit = 64;

struct JsonLimits {
    std::size_t depth = kJsonNestingLimit;
    std::size_t membersPerObject = std::numeric_limits<std::size_t>::max();
    std::size_t values = std::numeric_limits<std::size_t>::max();
    std::size_t textBytes = std::numeric_limits<std::size_t>::max();
};

}  // namespace gw
