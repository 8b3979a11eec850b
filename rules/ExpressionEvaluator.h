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

// Compiles the text afresh and reads its value, as one critical section over
// the process-wide parser and expression. Loops and assignments do not compile.
// Throws what the library throws.
ExpressionValue evaluateExpression(const std::string& text);

}  // namespace gw
