#include "rules/NumberTemplate.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "rules/ExpressionBlanks.h"

namespace gw {

namespace {
constexpr const char* kVariablePrefix = "gwnum";
// A text with more numbers than this is compiled as it stands.
constexpr std::size_t kMostNumbers = 64;

// Operators between operands; "!" only as part of "!=".
constexpr const char* kOperators = "+-*/%^<>=&|!";
// Binary logical operators written as words.
constexpr std::array<const char*, 6> kLogicalWords = {"and", "or", "xor", "nand", "nor", "xnor"};
// Functions of numbers only, each one computation on its arguments, whether
// they are constants or variables.
constexpr std::array<const char*, 23> kFunctions = {
    "abs", "min", "max", "avg", "sum", "sqrt", "sgn", "floor", "ceil", "round", "trunc", "exp",
    "log", "log10", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "hypot", "not"};

// Character classes by table: every sample's evaluation scans its whole text.
enum CharClass : unsigned char { kBlank = 1, kWord = 2, kDigit = 4, kOperator = 8 };
const std::array<unsigned char, 256>& classes() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        const auto mark = [&t](const char* chars, unsigned char flags) {
            for (const char* c = chars; *c != '\0'; ++c) t[static_cast<unsigned char>(*c)] |= flags;
        };
        mark(kExpressionBlanks, kBlank);
        mark(kOperators, kOperator);
        mark("0123456789", kWord | kDigit);
        mark("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_.", kWord);
        return t;
    }();
    return table;
}
bool is(char c, CharClass kind) { return (classes()[static_cast<unsigned char>(c)] & kind) != 0; }

// Whether text[begin, end) is digits, optionally a point and more digits: what "%f" writes.
bool isPlainNumber(const std::string& text, std::size_t begin, std::size_t end) {
    std::size_t i = begin;
    while (i < end && is(text[i], kDigit)) ++i;
    if (i == begin) return false;
    if (i == end) return true;
    if (text[i] != '.' || i + 1 == end) return false;
    for (++i; i < end; ++i)
        if (!is(text[i], kDigit)) return false;
    return true;
}

// Whether text[begin, end) is one of the words, in any case (as the library reads names).
template <std::size_t N>
bool isOneOf(const std::string& text, std::size_t begin, std::size_t end, const std::array<const char*, N>& words) {
    return std::any_of(words.begin(), words.end(), [&](const char* word) {
        if (std::strlen(word) != end - begin) return false;
        for (std::size_t k = 0; k < end - begin; ++k)
            if ((text[begin + k] | 0x20) != word[k]) return false;
        return true;
    });
}

std::size_t wordEnd(const std::string& text, std::size_t i) {
    while (i < text.size() && is(text[i], kWord)) ++i;
    return i;
}
std::size_t skipBlanks(const std::string& text, std::size_t i) {
    while (i < text.size() && is(text[i], kBlank)) ++i;
    return i;
}

// Whether what follows a number at `from` ends it as an operand: the end, a
// closing bracket, a comma, an operator ("^" not after a minus taken into the
// number: "^" binds more tightly than a minus) or a logical operator word.
bool endsAnOperand(const std::string& text, std::size_t from, bool negated) {
    const std::size_t i = skipBlanks(text, from);
    if (i == text.size() || text[i] == ')' || text[i] == ',') return true;
    if (is(text[i], kOperator)) return !(negated && text[i] == '^');
    return isOneOf(text, i, wordEnd(text, i), kLogicalWords);
}

// Whether a ">" follows at `from` after blanks, closing a swap begun by "<=".
bool swapFollows(const std::string& text, std::size_t from) {
    const std::size_t i = skipBlanks(text, from);
    return i < text.size() && text[i] == '>';
}

// What came last, for what may follow it.
enum class Last {
    kOperator,  // the start, "(", "," or an operator: an operand follows, a minus is a sign
    kOperand,   // a number or ")": an operator follows
    kFunction,  // a function's name: its "(" follows
};
}  // namespace

std::string variableName(std::size_t index) { return kVariablePrefix + std::to_string(index); }

std::optional<NumberTemplate> numberTemplate(const std::string& text) {
    NumberTemplate shape;
    shape.text.reserve(text.size() + 16);
    Last last = Last::kOperator;
    bool negated = false;  // a sign taken into the next number
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (is(c, kBlank)) {
            shape.text += c;
            ++i;
            continue;
        }
        // A function's name without its bracket reads differently beside a number.
        if (last == Last::kFunction && c != '(') return std::nullopt;
        if (is(c, kWord)) {
            const std::size_t end = wordEnd(text, i);
            if (is(c, kDigit) || c == '.') {
                if (!isPlainNumber(text, i, end) || last != Last::kOperator || !endsAnOperand(text, end, negated) ||
                    shape.numbers.size() == kMostNumbers)
                    return std::nullopt;
                shape.text += variableName(shape.numbers.size());
                shape.numbers.emplace_back(negated ? "-" : "");
                shape.numbers.back().append(text, i, end - i);
                negated = false;
                last = Last::kOperand;
            } else if (isOneOf(text, i, end, kLogicalWords)) {
                shape.text.append(text, i, end - i);
                last = Last::kOperator;
            } else if (isOneOf(text, i, end, kFunctions)) {
                shape.text.append(text, i, end - i);
                last = Last::kFunction;
            } else {
                return std::nullopt;
            }
            i = end;
        } else if (is(c, kOperator)) {
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            // Comments, the swap of two variables ("<=>", which the library
            // also reads in "<=" and a ">" after blanks), and "!" other than "!=".
            if ((c == '/' && (next == '/' || next == '*')) || (c == '<' && next == '=' && swapFollows(text, i + 2)) ||
                (c == '!' && next != '='))
                return std::nullopt;
            if (c == '-' && last == Last::kOperator) {
                // A sign: taken into the number that must follow.
                i = skipBlanks(text, i + 1);
                if (i == text.size() || !is(text[i], kDigit)) return std::nullopt;
                negated = true;
                continue;
            }
            shape.text += c;
            last = Last::kOperator;
            ++i;
        } else if (c == '(' || c == ',') {
            shape.text += c;
            last = Last::kOperator;
            ++i;
        } else if (c == ')') {
            shape.text += c;
            last = Last::kOperand;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (last == Last::kFunction) return std::nullopt;
    return shape;
}

}  // namespace gw
