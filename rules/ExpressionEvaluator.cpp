// The one translation unit that includes exprtk.
#include "rules/ExpressionEvaluator.h"

#include <mutex>

#include "exprtk.hpp"

namespace gw {

namespace {
using Parser = exprtk::parser<double>;

// Conditions come from downloaded profiles: loops and assignments could hang
// or steer the evaluation, so they do not compile. Local variable definitions
// go too: without loops or assignments they add nothing a condition needs, and
// a vector definition or a chain of doubling text definitions takes any amount
// of memory from a single short line. Everything else stays.
Parser::settings_t conditionSettings() {
    Parser::settings_t settings;
    settings.disable_control_structure(Parser::settings_t::e_ctrl_for_loop)
        .disable_control_structure(Parser::settings_t::e_ctrl_while_loop)
        .disable_control_structure(Parser::settings_t::e_ctrl_repeat_loop)
        .disable_all_assignment_ops()
        .disable_local_vardef();
    return settings;
}

struct Evaluator {
    Parser parser{conditionSettings()};
    exprtk::expression<double> expression;
    std::mutex lock;
};

// Created once, on first use; C++ makes that safe when threads arrive together.
Evaluator& evaluator() {
    static Evaluator instance;
    return instance;
}
}  // namespace

ExpressionValue evaluateExpression(const std::string& text) {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> guard(e.lock);
    ExpressionValue result;
    result.compiled = e.parser.compile(text, e.expression);
    if (result.compiled) result.value = e.expression.value();
    return result;
}

}  // namespace gw
