// The string ranges of a condition text ('abc'[r0:r1]) as the expression
// library reads them: the library turns each bound into an integer without
// checking that it fits, so the bounds are read first.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace gw {

// The texts of the bounds of every string range in `text`, blank bounds left
// out; none when a bound holds a range of its own. A colon inside square
// brackets makes a range unless it closes a "?" (a choice) or begins ":=";
// square brackets after a quoted text, a closing bracket or another range
// hold a range's first bound, colon or not. Quoted texts and comments are
// skipped as the library skips them.
std::optional<std::vector<std::string>> stringRangeBounds(const std::string& text);

}  // namespace gw
