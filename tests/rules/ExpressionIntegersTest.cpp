// Where the expression library turns a number into an integer: the bounds of
// string ranges ('abc'[r0:r1]) and the functions trunc, frac, roundn, root,
// shl and shr. Every text reads as the library reads it, whichever way it is
// evaluated; a value that fits gives what the library gives, and one beyond
// the integers gives the function's true value or an error, never undefined
// behaviour (which the asan build's sanitizers stop at).
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ExpressionOutcome.h"
#include "rules/ExpressionEvaluator.h"

namespace {
gw::ExpressionValue evaluateShared(const std::string& text) { return gw::evaluateExpression(text); }

const std::string refused = "refused", met = "value 1", notMet = "value 0";
const std::string pastTheEnd = "throws";
}  // namespace

TEST(ExpressionIntegers, StringRangesReadAsTheLibraryReadsThemAndNeverBeyondTheirText) {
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
        {"[1e300] * 2 > 1", met},
        // The length of a text ('x'[]) in a bound, a range in a bound, and a
        // number before square brackets, which multiplies.
        {"'27R'[0:'27R'[] - 2] == '27'", met},
        {"'abc'[0:'xy'[] - 1] == 'ab'", met},
        {"'abc'[('xy'[]) - 2:1] == 'ab'", met},
        {"'abc'[('ab'[0:1] == 'ab'):2] == 'bc'", met},
        {"'abc'[0:(1)[1]] == 'ab'", met},
        {"(2)[3] == 6", met},
        {"(2)[1e20] > 1", met},
        {"(1 + 1)[1e19] > 1", met},
        // A bound with no number: the library takes no bound, and no text.
        {"('ab' + 'c')[0/0:1] == 'abc'", notMet},
        {"'abc'[0/0:1] == 'a'", notMet},
        // Past the end of a text known only as it is evaluated, however far.
        {"('ab' + 'c')[0:4] == 'abc'", pastTheEnd},
        {"('ab' + 'c')[0:1e7] == 'abc'", pastTheEnd},
        {"('ab' + 'c')[5:6] == ''", pastTheEnd},
        {"('ab' + 'c')[0:1e300] == ''", pastTheEnd},
        {"('ab' + 'c')[0:2^70] == ''", pastTheEnd},
        {"{'abc'}[0:1e58] == 'a'", pastTheEnd},
        // Past the end of a text known as it is compiled, however far, or
        // beyond the first bound.
        {"'abc'[0:'abc'[]] == 'abc'", refused},
        {"'abc'[9223372036854775808:2] == ''", refused},
        {"('abc')[1e58:2] == 'bc'", refused},
        {"('ab' + 'c')[1e60:2] == ''", refused},
        {"'abc'[2^70:2] == ''", refused},
        {"'abc'[1/0:2] == ''", refused},
        {"'abc'[1 > 0 ? 1e60 : 1:2] == ''", refused},
        {"'abc' /* a comment */ [1e60:2] == ''", refused},
        {"'abc' in 'xabcx' and ('abc')[15555555555555555555555555555555555555555555555555555555555:2] == 'bc'",
         refused},
        // A range without a colon does not compile, whatever stands before it
        // and however large its bound.
        {"'abc'[1] == 'b'", refused},
        {"('abc')[4 / 0] == 'bc'", refused},
        {"'abc'[1 ? 1e60 : 2] == ''", refused},
        {"{'abc'}[1e58] == 'a'", refused},
        {"1 + {'abc'}[1e58] == 'a'", refused},
        {"{'abc'}[0/0] == 'a'", refused},
        {"{'abc'}[1/0] == 'a'", refused},
        {"switch { default: 'abc'; }[1e58] == 'a'", refused},
        {"if (1) 'abc'; else 'xyz';[1e58] == 'a'", refused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(gwtest::describe(gwtest::outcomeOf(&gw::evaluateAsWritten, row.text)), row.outcome);
        EXPECT_EQ(gwtest::describe(gwtest::outcomeOf(&evaluateShared, row.text)), row.outcome);
    }
}

namespace {
struct FunctionRow {
    const char* text;
    double value;
};

// Both ways of evaluating give the value, bit for bit (any NaN for NaN).
template <std::size_t N>
void expectValues(const FunctionRow (&rows)[N]) {
    for (const FunctionRow& row : rows) {
        SCOPED_TRACE(row.text);
        for (const auto evaluate : {&gw::evaluateAsWritten, &evaluateShared}) {
            const gwtest::ExpressionOutcome outcome = gwtest::outcomeOf(evaluate, row.text);
            ASSERT_EQ(gwtest::describe(outcome).rfind("value", 0), 0u) << gwtest::describe(outcome);
            EXPECT_TRUE(gwtest::sameValue(outcome.result.value, row.value)) << outcome.result.value << " for " << row.value;
        }
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}  // namespace

// Values the library's functions have always given: the library cuts numbers
// towards zero (trunc(-0.5) is +0), rounds to at most 16 decimals and to none
// for a negative count, and cuts a root's degree and a shift's count.
TEST(ExpressionIntegers, FunctionsKeepTheLibrarysValuesWhereTheIntegersHoldThem) {
    const FunctionRow rows[] = {
        {"trunc(2.5)", 2},
        {"trunc(-2.5)", -2},
        {"trunc(-0.5)", 0.0},
        {"trunc(9000000000000000000.5)", 9e18},
        {"trunc(-9000000000000000000)", -9e18},
        {"frac(2.5)", 0.5},
        {"frac(-2.5)", -0.5},
        {"frac(-3)", 0.0},
        {"roundn(1.23456, 2)", 1.23},
        {"roundn(-1.235, 2)", -1.23},
        {"roundn(2.5, -3)", 3},
        {"roundn(1.25, 100)", 1.25},
        {"roundn(1e9, 100)", 1000000000.0000001},
        {"shl(3, 2)", 12},
        {"shl(3, 2.9)", 12},
        {"shl(1, -1)", 0.5},
        {"shl(1, 1100)", kInfinity},
        {"shr(12, 2)", 3},
        {"shr(1, 1100)", 0},
        {"root(27, 3)", 3},
        {"root(16, 2.5)", 4},
        {"root(-8, 3)", kNaN},
        {"root(2, 0.5)", kInfinity},
    };
    expectValues(rows);
}

// Beyond the integers: a number that large is whole already, so trunc keeps it
// and frac is 0; NaN and infinities have no fraction. A count of decimals
// beyond the ints is more than a double has (the number itself); a shift that
// far reaches infinity or zero; a root's degree that large is even.
TEST(ExpressionIntegers, FunctionsGiveTheirTrueValueBeyondTheIntegers) {
    const FunctionRow rows[] = {
        {"trunc(1e20)", 1e20},
        {"trunc(-1e20)", -1e20},
        {"trunc(100000000000000000000)", 1e20},  // through a shared shape's variable
        {"trunc(2^63)", 9223372036854775808.0},
        {"trunc(0/0)", kNaN},
        {"trunc(1/0)", kInfinity},
        {"frac(1e20)", 0.0},
        {"frac(-1e20)", 0.0},
        {"frac(0/0)", kNaN},
        {"frac(1/0)", kNaN},
        {"roundn(1.25, 1e10)", 1.25},
        {"roundn(1e9, 1e10)", 1e9},
        {"roundn(1.25, 1/0)", 1.25},
        {"roundn(1.25, -1e10)", 1},
        {"roundn(1.25, 0/0)", kNaN},
        {"shl(1, 1e20)", kInfinity},
        {"shl(-3, 1e20)", -kInfinity},
        {"shl(3, -1e20)", 0.0},
        {"shl(0, 1e20)", 0.0},
        {"shl(1, 1/0)", kInfinity},
        {"shl(1, 0/0)", kNaN},
        {"shr(1, 1e20)", 0.0},
        {"shr(-1, 1e20)", -0.0},
        {"shr(1, -1e20)", kInfinity},
        {"root(16, 1e20)", 1},
        {"root(0, 1e20)", 0},
        {"root(-16, 1e20)", kNaN},
        {"root(16, 0/0)", kNaN},
        {"root(16, 1/0)", kNaN},
    };
    expectValues(rows);
}
