// What one way of evaluating a condition text gives: an exception, a refusal
// or a value.
#pragma once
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

// "throws", "refused" or "value " and the value.
inline std::string describe(const ExpressionOutcome& outcome) {
    if (outcome.threw) return "throws";
    if (!outcome.result.compiled) return "refused";
    std::ostringstream text;
    text << "value " << outcome.result.value;
    return text.str();
}

}  // namespace gwtest
