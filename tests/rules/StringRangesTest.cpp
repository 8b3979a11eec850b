// String ranges in condition texts ('abc'[r0:r1]): a bound beyond the
// integers the library turns it into refuses the text, a range past the end
// of its text throws as the text is evaluated, whichever way it is evaluated,
// and every other range reads as the library reads it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ExpressionOutcome.h"
#include "rules/ExpressionEvaluator.h"
#include "rules/StringRanges.h"

namespace {
gw::ExpressionValue evaluateShared(const std::string& text) { return gw::evaluateExpression(text); }
}  // namespace

TEST(StringRanges, ARangeBeyondItsTextOrTheIntegersNeverReadsOutsideIt) {
    const std::string refused = "refused", throws = "throws", met = "value 1";
    const struct {
        const char* text;
        std::string outcome;
    } rows[] = {
        {"'abc'[1:2] == 'bc'", met},
        {"'abc'[0:0] == 'a'", met},
        {"'abc'[:1] == 'ab'", met},
        {"'abc'[\b:1] == 'ab'", met},
        {"'abc'[1:] == 'bc'", met},
        {"'abc'[1 + 1:2] == 'c'", met},
        {"('ab' + 'c')[1:2] == 'b'", met},
        {"('ab' + 'c')[0:3] == 'abc'", met},
        {"'abc'[1:2] == 'bc' and [1 + 2] * 3 == 9", met},
        {"[1 > 0 ? 2 : 3] == 2", met},
        // Past the end of a text known only as it is evaluated.
        {"('ab' + 'c')[0:4] == 'abc'", throws},
        {"('ab' + 'c')[0:1e7] == 'abc'", throws},
        {"('ab' + 'c')[5:6] == ''", throws},
        // Beyond the integers the library reads a bound as.
        {"'abc' in 'xabcx' and ('abc')[15555555555555555555555555555555555555555555555555555555555:2] == 'bc'",
         refused},
        {"'abc'[9223372036854775808:2] == ''", refused},
        {"('ab' + 'c')[0:1e300] == ''", refused},
        {"'abc'[2^70:2] == ''", refused},
        {"'abc'[1 / 0:2] == ''", refused},
        {"'abc'[1 > 0 ? 1e60 : 1:2] == ''", refused},
        {"'abc'[('ab'[0:1] == 'ab'):2] == 'bc'", refused},
        {"'abc' /* a comment */ [1e60:2] == ''", refused},
        {"('abc')[4 / 0] == 'bc'", refused},
        {"'abc'[1 ? 1e60 : 2] == ''", refused},
        {"[1e300] * 2 > 1", met},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(gwtest::describe(gwtest::outcomeOf(&gw::evaluateAsWritten, row.text)), row.outcome);
        EXPECT_EQ(gwtest::describe(gwtest::outcomeOf(&evaluateShared, row.text)), row.outcome);
    }
}

// Where the reading of the text finds ranges and their bounds: quoted texts
// and comments hold none, a colon that closes a choice is no range's, and
// square brackets after a text hold a bound, colon or not.
TEST(StringRanges, BoundsAreFoundAsTheLibraryReadsThem) {
    using Bounds = std::optional<std::vector<std::string>>;
    const struct {
        const char* text;
        Bounds bounds;
    } rows[] = {
        {"'abc'[1:2]", Bounds({"1", "2"})},
        {"'abc'[ :2]", Bounds({"2"})},
        {"'abc'[\b:2]", Bounds({"2"})},
        {"'a[1:2]' == 'x'", Bounds(std::vector<std::string>())},
        {"'it\\'s[1:2]'[0:1]", Bounds({"0", "1"})},
        {"1 // [1:2]\n + 'ab'[0:1]", Bounds({"0", "1"})},
        {"1 # [1:2]", Bounds(std::vector<std::string>())},
        {"/* [1:2] */ 1", Bounds(std::vector<std::string>())},
        {"[1 ? 2 : 3]", Bounds(std::vector<std::string>())},
        {"'abc'[1 ? 2 : 3 : 4]", Bounds({"1 ? 2 : 3 ", " 4"})},
        {"1 + [x := 1]", Bounds(std::vector<std::string>())},
        {"'abc'[('ab'[0:1] == 'a'):2]", std::nullopt},
        {"'abc'[1:2][0:1]", Bounds({"1", "2", "0", "1"})},
        {"('abc')[4 / 2]", Bounds({"4 / 2"})},
        {"'abc' /* [ */ [1]", Bounds({"1"})},
        {"'abc'[]", Bounds(std::vector<std::string>())},
        {"[1e300] * 2", Bounds(std::vector<std::string>())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(gw::stringRangeBounds(row.text), row.bounds);
    }
}
