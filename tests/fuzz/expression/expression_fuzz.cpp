// The expression library on its own, as conditions reach it after their
// references are rewritten: any text compiles or is refused, evaluating what
// compiled returns, without loops or assignments, and a text evaluated through
// its shared shape gives exactly what compiling it as written gives. Each
// text is also tried with other values in place of its numbers, as a
// condition is rewritten for one sample after another: zeros that sums and
// differences reach, negatives, divisions by zero.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include "rules/ExpressionEvaluator.h"

namespace {
// Equal values, the sign of zero and NaN included.
bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The shared evaluation and the one as written agree on exceptions, on
// refusals and, bit for bit, on values.
void compare(const std::string& text) {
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
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Values for the numbers of a text, in turn: the i-th number of variant k
// takes kValues[(i + k) % size], so neighbours differ and some meet in a sum
// of zero (-2 - (0 - 2)).
constexpr std::array<const char*, 5> kValues = {"2.000000", "0.000000", "2.000000", "-2.000000", "0.500000"};
// Texts with more numbers are tried as they are only.
constexpr std::size_t kMostNumbers = 16;

// The text with its k-th variant of values: every run of digits and points
// that starts with a digit is replaced, wherever it stands.
std::string withValues(const std::string& text, std::size_t k) {
    std::string out;
    std::size_t index = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            out += text[i++];
            continue;
        }
        while (i < text.size() && (isDigit(text[i]) || text[i] == '.')) ++i;
        out += kValues[(index++ + k) % kValues.size()];
    }
    return out;
}

// How many runs withValues replaces.
std::size_t numbersIn(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        while (i < text.size() && (isDigit(text[i]) || text[i] == '.')) ++i;
        ++count;
    }
    return count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    compare(text);
    // One variant of values for each text, chosen by the text (an input must
    // always run alike): each variant costs a compilation as written.
    const std::size_t numbers = numbersIn(text);
    if (numbers == 0 || numbers > kMostNumbers) return 0;
    compare(withValues(text, std::hash<std::string>{}(text) % kValues.size()));
    return 0;
}
