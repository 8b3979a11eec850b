// The one translation unit that includes exprtk.
#include "rules/ExpressionEvaluator.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "exprtk.hpp"
#include "rules/NumberTemplate.h"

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

// One shape of condition text, compiled once, its numbers as variables.
struct CompiledShape {
    explicit CompiledShape(std::size_t count) : numbers(count, 0.0) {}
    // Bound by reference to the expression's variables: never resized.
    std::vector<double> numbers;
    exprtk::symbol_table<double> variables;
    exprtk::expression<double> expression;
    bool compiled = false;
};

// Shapes kept at most; a profile has a few dozen conditions.
constexpr std::size_t kMostShapes = 512;

struct Evaluator {
    Parser parser{conditionSettings()};
    exprtk::expression<double> expression;
    std::unordered_map<std::string, std::unique_ptr<CompiledShape>> shapes;
    std::mutex lock;

    ExpressionValue asWritten(const std::string& text) {
        ExpressionValue result;
        result.compiled = parser.compile(text, expression);
        if (result.compiled) result.value = expression.value();
        return result;
    }

    // The shape's expression, compiled on first use. The caller holds the lock.
    CompiledShape& shape(const NumberTemplate& form) {
        const auto found = shapes.find(form.text);
        if (found != shapes.end()) return *found->second;
        if (shapes.size() >= kMostShapes) shapes.clear();
        auto compiled = std::make_unique<CompiledShape>(form.numbers.size());
        for (std::size_t i = 0; i < form.numbers.size(); ++i)
            compiled->variables.add_variable(variableName(i), compiled->numbers[i]);
        compiled->expression.register_symbol_table(compiled->variables);
        compiled->compiled = parser.compile(form.text, compiled->expression);
        return *shapes.emplace(form.text, std::move(compiled)).first->second;
    }
};

// Created once, on first use; C++ makes that safe when threads arrive together.
Evaluator& evaluator() {
    static Evaluator instance;
    return instance;
}

// The numbers of the shape as the library reads them from the text: the
// digits read alone, then negated where a minus stood before them.
std::optional<std::vector<double>> numbersOf(const NumberTemplate& form) {
    std::vector<double> numbers(form.numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string& number = form.numbers[i];
        const bool negative = number[0] == '-';
        if (!exprtk::details::string_to_real(negative ? number.substr(1) : number, numbers[i])) return std::nullopt;
        if (negative) numbers[i] = -numbers[i];
    }
    return numbers;
}
}  // namespace

ExpressionValue evaluateExpression(const std::string& text) {
    // The text's shape is worked out before the lock is taken.
    const std::optional<NumberTemplate> form = numberTemplate(text);
    const std::optional<std::vector<double>> numbers = form ? numbersOf(*form) : std::nullopt;
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> guard(e.lock);
    if (numbers) {
        CompiledShape& shape = e.shape(*form);
        if (shape.compiled) {
            std::copy(numbers->begin(), numbers->end(), shape.numbers.begin());
            return ExpressionValue{true, shape.expression.value()};
        }
    }
    // A text without a shape, or whose shape does not compile, as it stands.
    return e.asWritten(text);
}

ExpressionValue evaluateAsWritten(const std::string& text) {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> guard(e.lock);
    return e.asWritten(text);
}

}  // namespace gw
