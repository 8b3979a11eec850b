// Compiles and evaluates one condition text with the expression library. The
// library lives in ExpressionEvaluator.cpp alone, so nothing else pays its
// compile time.
#pragma once
#include <string>

namespace gw {

struct ExpressionValue {
    bool compiled = false;
    double value = 0;
};

// The text's value, as one critical section over the process-wide parser and
// expressions. Texts that differ only in their plain numbers (a condition
// rewritten for one sample after another) share one compiled expression whose
// variables take the numbers, read as the library reads them, where the
// library computes the two alike (numberTemplate says where); every other
// text is compiled as written. So the result is the one evaluateAsWritten
// gives, and a text of a known shape is not compiled again. Loops and
// assignments do not compile. Throws what the library throws.
ExpressionValue evaluateExpression(const std::string& text);

// Compiles the text as it stands and reads its value, sharing nothing with
// other texts; evaluateExpression falls back on it.
ExpressionValue evaluateAsWritten(const std::string& text);

}  // namespace gw
