// Conditions evaluated through shared shapes: which numbers of a rewritten
// condition become variables, and that a shape gives exactly the value of the
// text compiled as written.
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ExpressionOutcome.h"
#include "rules/ExpressionEvaluator.h"
#include "rules/NumberTemplate.h"

namespace {

// The text with each "{}" replaced by the next value, written as a rewritten
// reference writes it ("%f").
std::string rewritten(std::string pattern, const std::vector<double>& values) {
    for (double value : values) {
        char text[512];
        std::snprintf(text, sizeof text, "%f", value);
        pattern.replace(pattern.find("{}"), 2, text);
    }
    return pattern;
}

using gwtest::outcomeOf;
using gwtest::sameValue;
using Outcome = gwtest::ExpressionOutcome;

}  // namespace

TEST(ExpressionShape, NumbersBecomeNamesOnlyWhereBothReadAlike) {
    struct Case {
        const char* text;
        std::optional<std::string> shape;  // none: compiled as written
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {"121.000000 > 50 and 112.5 < 180", "gwnum0 > gwnum1 and gwnum2 < gwnum3",
         {"121.000000", "50", "112.5", "180"}},
        {"ABS(1) < 2 AND max(3, 4) >= 5 or not(6) != 7", "ABS(gwnum0) < gwnum1 AND max(gwnum2, gwnum3) >= gwnum4 or "
                                                        "not(gwnum5) != gwnum6",
         {"1", "2", "3", "4", "5", "6", "7"}},
        {"1 / 0", "gwnum0 / gwnum1", {"1", "0"}},
        // A minus before a number goes into its value, as folding puts it there.
        {"abs(-0.250000)", "abs(gwnum0)", {"-0.250000"}},
        {"-3.000000 * 2 > - 1", "gwnum0 * gwnum1 > gwnum2", {"-3.000000", "2", "-1"}},
        {"1 - -2 * 3", "gwnum0 - gwnum1 * gwnum2", {"1", "-2", "3"}},
        {"2 ^ -3.000000", "gwnum0 ^ gwnum1", {"2", "-3.000000"}},
        // "^" binds more tightly than a minus; a minus before anything but a
        // number is moved across sums.
        {"-3.000000^2 <= (1.5)", std::nullopt, {}},
        {"1 - -2 ^ 3", std::nullopt, {}},
        {"-(1 + 2)", std::nullopt, {}},
        {"--1", std::nullopt, {}},
        {"-abs(1)", std::nullopt, {}},
        // Numbers the library reads as constants beside the variables.
        {"x3.0 + 2.5e3 + .5 + 3. + 1.2.3", std::nullopt, {}},
        {"1 + 2.5e3", std::nullopt, {}},
        {"1 + 3.", std::nullopt, {}},
        {"1 and true", std::nullopt, {}},
        // A number beside a bracket, a name or another number: multiplied or refused.
        {"3.000000(2) + 4 [1]", std::nullopt, {}},
        {"2 3.000000 + 1", std::nullopt, {}},
        {"(1) 2", std::nullopt, {}},
        {"2 abs(1)", std::nullopt, {}},
        // Strings, in any place.
        {"'12.000000' == '12' and 1 < 2", std::nullopt, {}},
        {"'a' 5", std::nullopt, {}},
        {"'27'[2:2] == 'L'", std::nullopt, {}},
        // Comments, escapes, names the shape does not know, other operators.
        {"1 + 2 # 3", std::nullopt, {}},
        {"1 // 2", std::nullopt, {}},
        {"1 /* 2 */", std::nullopt, {}},
        {"'it\\'s' == 'x' and 1", std::nullopt, {}},
        {"'open", std::nullopt, {}},
        {"GWNUM0 + 1", std::nullopt, {}},
        {"x > 1", std::nullopt, {}},
        {"1 and abs", std::nullopt, {}},
        {"1 <=> 2", std::nullopt, {}},
        // The library joins "<=" and a ">" after blanks into the swap too.
        {"150200<=  > 50", std::nullopt, {}},
        {"(1 <= >2)", std::nullopt, {}},
        {"!1", std::nullopt, {}},
        {"1 > 0 ? 2 : 3", std::nullopt, {}},
        {"1; 2", std::nullopt, {}},
        {"{1} + [2]", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<gw::NumberTemplate> shape = gw::numberTemplate(c.text);
        ASSERT_EQ(shape.has_value(), c.shape.has_value());
        if (!shape) continue;
        EXPECT_EQ(shape->text, *c.shape);
        EXPECT_EQ(shape->numbers, c.numbers);
    }
}

// Every condition form with every value, as rewriting pastes values in: the
// shared shape and the text compiled as written agree on whether it compiles
// and, bit for bit, on its value.
TEST(ExpressionShape, SharedShapesGiveTheValueOfTheTextAsWritten) {
    const char* const patterns[] = {
        "{} > 50 and {} < 180",
        "{} ^ 2 < 10",
        "2 ^ {}",
        "-{} > 0",
        "{} - {}",
        "{} / {}",
        "{} % 3",
        "{} * {} + 0.1",
        "abs({}) < 1",
        "sqrt({})",
        "min({}, {}) == {}",
        "not({} > 1)",
        "if ({} > 1, 2, 3)",
        "{} > 1 ? 5 : 6",
        "{} == 3 or {} != 3",
        "'{}' == '3.000000'",
        "{}(2)",
        "2 {}",
        "{} {}",
        "{} 2",
        "{} +",
        "{} - ({} - {})",
        "1 / ({} - ({} - {}))",
        "{} * ({} - {}) / {}",
        "atan2({} - {}, {})",
        "avg({}, {}, {}) - {}",
        "hypot({}, {}) ^ {}",
    };
    const std::vector<double> values = {0,     -0.0,  3,    -3,        0.1234567, 1e-7,   -1e-7, 1e20,
                                        -1e20, 1e300, 0.5f, 123456.789, 1.1f,     -2.25f, 180,   1e-300};
    for (const char* pattern : patterns) {
        const std::size_t slots = [&] {
            std::size_t n = 0;
            for (std::size_t p = std::string(pattern).find("{}"); p != std::string::npos;
                 p = std::string(pattern).find("{}", p + 2))
                ++n;
            return n;
        }();
        for (std::size_t first = 0; first < values.size(); ++first) {
            std::vector<double> chosen;
            for (std::size_t k = 0; k < slots; ++k) chosen.push_back(values[(first + 5 * k) % values.size()]);
            const std::string text = rewritten(pattern, chosen);
            SCOPED_TRACE(text);
            const gw::ExpressionValue shared = gw::evaluateExpression(text);
            const gw::ExpressionValue written = gw::evaluateAsWritten(text);
            ASSERT_EQ(shared.compiled, written.compiled);
            if (written.compiled) {
                EXPECT_TRUE(sameValue(shared.value, written.value)) << shared.value << " " << written.value;
            }
        }
    }
}

// Texts where the library treats a number differently from a variable: string
// ranges checked while compiling, constants folded or used for shortcuts
// beside values, negations moved across sums (the sign of a zero), the swap
// operator. Evaluated through the shared path, each gives what compiling it as
// written gives: the same refusal, exception or value, bit for bit.
TEST(ExpressionShape, TextsTheLibraryReadsApartFromTheirShapeGiveTheirValueAsWritten) {
    const char* const texts[] = {
        // A runway letter out of a short name: refused as written.
        "'27'[2:2] == 'L'",
        "'9'[2:2] == 'L'",
        "'EG'[0:3] == 'EG'",
        "'abc' in 'xabca' and 'a' like '*' and ('abc')[4:2] == 'bc'",
        // Numbers the shape would keep as constants beside values.
        "-1500.000000 / 0.",
        "-3.000000 * 0.",
        "0.000000(1.000000 / 0.000000)",
        "(25.823025 + 2.955498)^3.",
        // Negations of sums and differences: a zero keeps its sign as written.
        "-2.000000 - (0.000000 - 2.000000)",
        "-(2.000000) + -(0.000000 - 2.000000)",
        "-abs(0.000000) - abs(-0.000000 * 1.000000)",
        "1.000000 / (-2.000000 * 1.000000 - (0.000000 - 2.000000)) > 0",
        // Swapping needs variables: refused as written.
        "1.000000 <=> 2.000000",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Outcome shared = outcomeOf(gw::evaluateExpression, text);
        const Outcome written = outcomeOf(gw::evaluateAsWritten, text);
        EXPECT_EQ(shared.threw, written.threw);
        EXPECT_EQ(shared.result.compiled, written.result.compiled);
        if (!shared.threw && !written.threw && shared.result.compiled && written.result.compiled) {
            EXPECT_TRUE(sameValue(shared.result.value, written.result.value))
                << shared.result.value << " " << written.result.value;
        }
    }
}
