// The expression library on its own, as conditions reach it after their
// references are rewritten: any text compiles or is refused, evaluating what
// compiled returns, without loops or assignments, and a text evaluated through
// its shared shape gives exactly what compiling it as written gives.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "rules/ExpressionEvaluator.h"

namespace {
// Equal values, the sign of zero and NaN included.
bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    gw::ExpressionValue shared;
    gw::ExpressionValue written;
    bool sharedThrew = false;
    bool writtenThrew = false;
    try {
        shared = gw::evaluateExpression(text);
    } catch (const std::exception&) {
        // Conditions turn the library's exceptions into an error result.
        sharedThrew = true;
    }
    try {
        written = gw::evaluateAsWritten(text);
    } catch (const std::exception&) {
        writtenThrew = true;
    }
    if (sharedThrew != writtenThrew || shared.compiled != written.compiled ||
        (shared.compiled && !same(shared.value, written.value)))
        std::abort();
    return 0;
}
