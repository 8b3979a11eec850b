// What one way of evaluating a condition text gives (an exception, a refusal
// or a value), and values compared bit for bit.
#pragma once
#include <cmath>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>

#include "rules/ExpressionEvaluator.h"

namespace gwtest {

struct ExpressionOutcome {
    bool threw = false;
    gw::ExpressionValue result;
};

inline ExpressionOutcome outcomeOf(gw::ExpressionValue (*evaluate)(const std::string&), const std::string& text) {
    ExpressionOutcome outcome;
    try {
        outcome.result = evaluate(text);
    } catch (const std::exception&) {
        outcome.threw = true;
    }
    return outcome;
}

// Equal values, bit for bit: the sign of zero counts, any NaN equals any NaN.
inline bool sameValue(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// "throws", "refused" or "value " and the value.
inline std::string describe(const ExpressionOutcome& outcome) {
    if (outcome.threw) return "throws";
    if (!outcome.result.compiled) return "refused";
    std::ostringstream text;
    text << "value " << outcome.result.value;
    return text.str();
}

}  // namespace gwtest
