// The expression library on its own, as conditions reach it after their
// references are rewritten: any text compiles or is refused, and evaluating
// what compiled returns, without loops or assignments.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "rules/ExpressionEvaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        gw::evaluateExpression(text);
    } catch (const std::exception&) {
        // Conditions turn the library's exceptions into an error result.
    }
    return 0;
}
