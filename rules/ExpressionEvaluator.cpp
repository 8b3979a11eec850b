// The one translation unit that includes exprtk.
#include "rules/ExpressionEvaluator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exprtk.hpp"
// Right after the library: it defines the library's conversions to integers.
#include "rules/ExpressionIntegers.h"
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

// Texts compiled by this thread, and by every thread.
thread_local std::size_t compilations = 0;
std::atomic<std::size_t> processCompilations{0};

bool compile(Parser& parser, const std::string& text, exprtk::expression<double>& expression) {
    ++compilations;
    ++processCompilations;
    return parser.compile(text, expression);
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

std::shared_ptr<CompiledShape> compileShape(Parser& parser, const NumberTemplate& form) {
    auto compiled = std::make_shared<CompiledShape>(form.numbers.size());
    for (std::size_t i = 0; i < form.numbers.size(); ++i)
        compiled->variables.add_variable(variableName(i), compiled->numbers[i]);
    compiled->expression.register_symbol_table(compiled->variables);
    compiled->compiled = compile(parser, form.text, compiled->expression);
    return compiled;
}

// Shapes kept at most; a profile has a few dozen conditions.
constexpr std::size_t kMostShapes = 512;

// The compiled shapes by their text, the one used last first. Beyond
// kMostShapes the one unused longest goes, one per new shape: no call frees
// more than one (the hundreds at once took a call milliseconds, and a stop of
// the request queue waits for its worker's call). The caller holds the
// evaluator's lock.
class KeptShapes {
public:
    // The shape kept for the text, now the one used last; null when none is.
    std::shared_ptr<CompiledShape> find(const std::string& text) {
        const auto found = byText.find(text);
        if (found == byText.end()) return nullptr;
        order.splice(order.begin(), order, found->second);
        return found->second->second;
    }
    // Keeps `shape` for the text (which none is kept for) as the one used
    // last; gives back the shape let go to make room, for the caller to free
    // outside the lock.
    std::shared_ptr<CompiledShape> keep(const std::string& text, std::shared_ptr<CompiledShape> shape) {
        order.emplace_front(text, std::move(shape));
        try {
            byText.emplace(order.front().first, order.begin());
        } catch (...) {
            order.pop_front();
            throw;
        }
        if (order.size() <= kMostShapes) return nullptr;
        std::shared_ptr<CompiledShape> unused = std::move(order.back().second);
        byText.erase(order.back().first);
        order.pop_back();
        return unused;
    }

private:
    using Order = std::list<std::pair<std::string, std::shared_ptr<CompiledShape>>>;
    Order order;
    // Views of the texts in `order`, whose elements never move.
    std::unordered_map<std::string_view, Order::iterator> byText;
};

struct Evaluator {
    Parser parser{conditionSettings()};
    exprtk::expression<double> expression;
    // Shared with the prepared expressions that were compiled for them.
    KeptShapes shapes;
    std::mutex lock;

    ExpressionValue asWritten(const std::string& text) {
        ExpressionValue result;
        result.compiled = compile(parser, text, expression);
        if (result.compiled) result.value = expression.value();
        return result;
    }

    // The shape's expression, compiled on first use; a shape let go for it
    // goes to `unused`. The caller holds the lock.
    CompiledShape& shape(const NumberTemplate& form, std::shared_ptr<CompiledShape>& unused) {
        if (const std::shared_ptr<CompiledShape> found = shapes.find(form.text)) return *found;
        std::shared_ptr<CompiledShape> compiled = compileShape(parser, form);
        CompiledShape& made = *compiled;
        unused = shapes.keep(form.text, std::move(compiled));
        return made;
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

// Made on one thread, then shared by the copies of a condition, which may be
// evaluated on different threads.
class PreparedExpression {
public:
    // A text whose numbers do not change, and its value: the library's
    // functions compute the same value from the same text every time.
    std::string fixedText;
    std::optional<ExpressionValue> fixedValue;
    // The shape of a text whose numbers change, compiled: the evaluator
    // keeps it too, and it is used only under the evaluator's lock.
    std::string shapeText;
    std::shared_ptr<CompiledShape> shape;
};

ExpressionValue evaluateExpression(const std::string& text) { return evaluateExpression(text, nullptr); }

ExpressionValue evaluateExpression(const std::string& text, PreparedExpression* prepared) {
    if (prepared && prepared->fixedValue && prepared->fixedText == text) return *prepared->fixedValue;
    // The text's shape is worked out before the lock is taken.
    const std::optional<NumberTemplate> form = numberTemplate(text);
    const std::optional<std::vector<double>> numbers = form ? numbersOf(*form) : std::nullopt;
    Evaluator& e = evaluator();
    // Freed after the lock is released.
    std::shared_ptr<CompiledShape> unused;
    std::lock_guard<std::mutex> guard(e.lock);
    if (numbers && prepared && prepared->shape && prepared->shapeText == form->text) {
        std::copy(numbers->begin(), numbers->end(), prepared->shape->numbers.begin());
        return ExpressionValue{true, prepared->shape->expression.value()};
    }
    if (numbers) {
        CompiledShape& shape = e.shape(*form, unused);
        if (shape.compiled) {
            std::copy(numbers->begin(), numbers->end(), shape.numbers.begin());
            return ExpressionValue{true, shape.expression.value()};
        }
    }
    // A text without a shape, or whose shape does not compile, as it stands.
    return e.asWritten(text);
}

std::shared_ptr<PreparedExpression> prepareExpression(const std::string& text, bool fixed) {
    try {
        const std::optional<NumberTemplate> form = numberTemplate(text);
        const std::optional<std::vector<double>> numbers = form ? numbersOf(*form) : std::nullopt;
        Evaluator& e = evaluator();
        std::shared_ptr<CompiledShape> shape;
        if (numbers) {
            std::lock_guard<std::mutex> guard(e.lock);
            shape = e.shapes.find(form->text);
        }
        // A parser of its own: the shared one is not held while this compiles.
        std::optional<Parser> parser;
        if (numbers && !shape) {
            shape = compileShape(parser.emplace(conditionSettings()), *form);
            // Kept by the evaluator for every condition of this shape. The
            // shape it lets go is freed here, outside its lock.
            std::shared_ptr<CompiledShape> unused;
            std::lock_guard<std::mutex> guard(e.lock);
            if (const std::shared_ptr<CompiledShape> other = e.shapes.find(form->text)) {
                shape = other;
            } else {
                unused = e.shapes.keep(form->text, shape);
            }
        }
        if (shape && !shape->compiled) shape.reset();
        auto prepared = std::make_shared<PreparedExpression>();
        if (fixed) {
            // The value evaluateExpression gives: through the shape where it
            // compiles, as written otherwise.
            prepared->fixedText = text;
            ExpressionValue& value = prepared->fixedValue.emplace();
            if (shape) {
                std::lock_guard<std::mutex> guard(e.lock);
                std::copy(numbers->begin(), numbers->end(), shape->numbers.begin());
                value = ExpressionValue{true, shape->expression.value()};
            } else {
                exprtk::expression<double> written;
                value.compiled = compile(parser ? *parser : parser.emplace(conditionSettings()), text, written);
                if (value.compiled) value.value = written.value();
            }
            return prepared;
        }
        if (!shape) return nullptr;
        prepared->shapeText = form->text;
        prepared->shape = std::move(shape);
        return prepared;
    } catch (const std::exception&) {
        // The evaluation meets the failure again and reports it.
        return nullptr;
    }
}

ExpressionValue evaluateAsWritten(const std::string& text) {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> guard(e.lock);
    return e.asWritten(text);
}

std::size_t compilationsOnThisThread() { return compilations; }

std::size_t compilationsInProcess() { return processCompilations; }

}  // namespace gw
