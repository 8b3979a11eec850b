#include "rules/NumberTemplate.h"

#include <array>
#include <cctype>
#include <cstring>

namespace gw {

namespace {
constexpr const char* kVariablePrefix = "gwnum";
// A text with more numbers than this is compiled as it stands.
constexpr std::size_t kMostNumbers = 64;

// Character classes by table: every sample's evaluation scans its whole text.
enum CharClass : unsigned char { kSpace = 1, kWord = 2, kDigit = 4, kNeutralBefore = 8, kNeutralAfter = 16 };
const std::array<unsigned char, 256>& classes() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        const auto mark = [&t](const char* chars, unsigned char flags) {
            for (const char* c = chars; *c != '\0'; ++c) t[static_cast<unsigned char>(*c)] |= flags;
        };
        // Blanks, operators and, before a number only, opening brackets: a
        // number and a name are read alike beside them.
        mark(" \t\n\r\b\v\f", kSpace | kNeutralBefore | kNeutralAfter);
        mark(")]},;+-*/%^=<>!&|:?~", kNeutralBefore | kNeutralAfter);
        mark("([{", kNeutralBefore);
        mark("0123456789", kWord | kDigit);
        mark("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_.", kWord);
        return t;
    }();
    return table;
}
bool is(char c, CharClass kind) { return (classes()[static_cast<unsigned char>(c)] & kind) != 0; }
bool isSpace(char c) { return is(c, kSpace); }
bool isWordChar(char c) { return is(c, kWord); }
bool isDigit(char c) { return is(c, kDigit); }
bool neutralBefore(char c) { return is(c, kNeutralBefore); }
bool neutralAfter(char c) { return is(c, kNeutralAfter); }

// Whether the text names one of the variables, in any case (as the library reads names).
bool namesAVariable(const std::string& text) {
    const std::size_t length = std::strlen(kVariablePrefix);
    for (std::size_t i = 0; i + length <= text.size(); ++i) {
        if ((text[i] | 0x20) != kVariablePrefix[0]) continue;
        std::size_t k = 1;
        while (k < length && std::tolower(static_cast<unsigned char>(text[i + k])) == kVariablePrefix[k]) ++k;
        if (k == length) return true;
    }
    return false;
}

// Whether text[begin, end) is digits, optionally a point and more digits: what "%f" writes.
bool isPlainNumber(const std::string& text, std::size_t begin, std::size_t end) {
    std::size_t i = begin;
    while (i < end && isDigit(text[i])) ++i;
    if (i == begin) return false;
    if (i == end) return true;
    if (text[i] != '.' || i + 1 == end) return false;
    for (++i; i < end; ++i)
        if (!isDigit(text[i])) return false;
    return true;
}


// Whether a name may stand for the number at [begin, end) of `text`.
bool replaceable(const std::string& text, std::size_t begin, std::size_t end) {
    if (begin > 0 && !neutralBefore(text[begin - 1])) return false;
    if (end < text.size() && !neutralAfter(text[end])) return false;
    // The tokens around it, past blanks: no number, quote or opening bracket
    // after it, no number or quote before it.
    std::size_t after = end;
    while (after < text.size() && isSpace(text[after])) ++after;
    if (after < text.size() && (isDigit(text[after]) || text[after] == '.' || text[after] == '(' ||
                                text[after] == '[' || text[after] == '{' || text[after] == '\''))
        return false;
    std::size_t before = begin;
    while (before > 0 && isSpace(text[before - 1])) --before;
    if (before == 0) return true;
    if (text[before - 1] == '\'') return false;
    std::size_t wordStart = before;
    while (wordStart > 0 && isWordChar(text[wordStart - 1])) --wordStart;
    return wordStart == before || !(isDigit(text[wordStart]) || text[wordStart] == '.');
}
}  // namespace

std::string variableName(std::size_t index) { return kVariablePrefix + std::to_string(index); }

std::optional<NumberTemplate> numberTemplate(const std::string& text) {
    if (namesAVariable(text)) return std::nullopt;
    // A comment or an escape may hide a quote from this scan but not from the library.
    if (text.find_first_of("#\\") != std::string::npos || text.find("//") != std::string::npos ||
        text.find("/*") != std::string::npos)
        return std::nullopt;

    NumberTemplate shape;
    shape.text.reserve(text.size() + 16);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\'') {
            // Strings are kept as they are, numbers in them included.
            shape.text += c;
            quoted = !quoted;
            ++i;
        } else if (quoted) {
            shape.text += c;
            ++i;
        } else if (isWordChar(c)) {
            std::size_t end = i;
            while (end < text.size() && isWordChar(text[end])) ++end;
            if (isPlainNumber(text, i, end) && replaceable(text, i, end)) {
                if (shape.numbers.size() == kMostNumbers) return std::nullopt;
                shape.text += variableName(shape.numbers.size());
                shape.numbers.emplace_back(text, i, end - i);
            } else {
                shape.text.append(text, i, end - i);
            }
            i = end;
        } else {
            shape.text += c;
            ++i;
        }
    }
    if (quoted) return std::nullopt;
    return shape;
}

}  // namespace gw
