// Compiles and evaluates one condition text with the expression library. The
// library lives in ExpressionEvaluator.cpp alone, so nothing else pays its
// compile time.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace gw {

struct ExpressionValue {
    bool compiled = false;
    double value = 0;
};

// What one condition's evaluations will compile, compiled ahead of time (see
// prepareExpression). Shared by the copies of the condition; only
// evaluateExpression uses it.
class PreparedExpression;

// The text's value, as one critical section over the process-wide parser and
// expressions. Texts that differ only in their plain numbers (a condition
// rewritten for one sample after another) share one compiled expression whose
// variables take the numbers, read as the library reads them, where the
// library computes the two alike (numberTemplate says where); every other
// text is compiled as written. So the result is the one evaluateAsWritten
// gives, and a text of a known shape is not compiled again. Loops and
// assignments do not compile. Throws what the library throws.
ExpressionValue evaluateExpression(const std::string& text);
// The same, using what `prepared` holds where it fits the text instead of
// compiling; `prepared` may be null.
ExpressionValue evaluateExpression(const std::string& text, PreparedExpression* prepared);

// Makes ahead, on any thread, what evaluateExpression needs for texts like
// `text`: for a text whose numbers do not change from one evaluation to the
// next (`fixed`), its result; for any other, its shape compiled. The
// compiling takes no lock that evaluations wait for. Null when nothing can be
// made ahead (a text with changing numbers whose shape is unknown or does not
// compile, or one the library throws on). Never throws what the library
// throws.
std::shared_ptr<PreparedExpression> prepareExpression(const std::string& text, bool fixed);

// Compiles the text as it stands and reads its value, sharing nothing with
// other texts; evaluateExpression falls back on it.
ExpressionValue evaluateAsWritten(const std::string& text);

// How many texts the calling thread has compiled: tests see with it which
// thread pays for compiling.
std::size_t compilationsOnThisThread();
// How many texts all threads have compiled: tests see with it that a worker is compiling.
std::size_t compilationsInProcess();

}  // namespace gw
