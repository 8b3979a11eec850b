// Conditions evaluated through shared shapes: which numbers of a rewritten
// condition become variables, and that a shape gives exactly the value of the
// text compiled as written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

bool sameValue(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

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
        {"-3.000000^2 <= (1.5)", "-gwnum0^gwnum1 <= (gwnum2)", {"3.000000", "2", "1.5"}},
        {"abs(-0.250000)", "abs(-gwnum0)", {"0.250000"}},
        // Beside letters, points or exponents: part of a name or another number.
        {"x3.0 + 2.5e3 + .5 + 3. + 1.2.3", "x3.0 + 2.5e3 + .5 + 3. + 1.2.3", {}},
        // Before a bracket a number multiplies, a name would be a call.
        {"3.000000(2) + 4 [1]", "3.000000(gwnum0) + 4 [gwnum1]", {"2", "1"}},
        // Two numbers side by side are refused, two names would multiply.
        {"2 3.000000 + 1", "2 3.000000 + gwnum0", {"1"}},
        // Strings keep their numbers; a quote next to a number keeps it too.
        {"'12.000000' == '12' and 1 < 2", "'12.000000' == '12' and gwnum0 < gwnum1", {"1", "2"}},
        {"'a' 5", "'a' 5", {}},
        // Texts that this reading cannot follow as the library does.
        {"1 + 2 # 3", std::nullopt, {}},
        {"1 // 2", std::nullopt, {}},
        {"'it\\'s' == 'x' and 1", std::nullopt, {}},
        {"'open", std::nullopt, {}},
        {"GWNUM0 + 1", std::nullopt, {}},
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
