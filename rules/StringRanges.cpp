#include "rules/StringRanges.h"

#include <cstddef>

#include "rules/ExpressionBlanks.h"

namespace gw {

namespace {
// A bracket not closed yet.
struct OpenBracket {
    char kind;
    std::size_t at;
    // A square bracket after a text, a closing bracket or another range: the
    // library reads what it holds as a range's first bound, colon or not.
    bool afterOperand = false;
    int choices = 0;                       // "?" waiting for their ":"
    std::size_t colon = std::string::npos;  // a square bracket's range colon
    bool holdsRange = false;
};

// Where a quoted text or a comment starting at `i` ends (the position of its
// last character); `i` itself when none starts there.
std::size_t skipped(const std::string& text, std::size_t i) {
    const std::size_t n = text.size();
    const char next = i + 1 < n ? text[i + 1] : '\0';
    if (text[i] == '\'') {
        std::size_t j = i + 1;
        while (j < n && text[j] != '\'') j += text[j] == '\\' ? 2 : 1;
        return j < n ? j : n - 1;
    }
    if (text[i] == '#' || (text[i] == '/' && next == '/')) {
        const std::size_t end = text.find('\n', i);
        return end == std::string::npos ? n - 1 : end;
    }
    if (text[i] == '/' && next == '*') {
        const std::size_t end = text.find("*/", i + 2);
        return end == std::string::npos ? n - 1 : end + 1;
    }
    return i;
}

void addBound(const std::string& text, std::size_t begin, std::size_t end, std::vector<std::string>& bounds) {
    std::string bound = text.substr(begin, end - begin);
    for (char c : bound)
        if (!isExpressionBlank(c)) {
            bounds.push_back(std::move(bound));
            return;
        }
}
}  // namespace

std::optional<std::vector<std::string>> stringRangeBounds(const std::string& text) {
    std::vector<std::string> bounds;
    std::vector<OpenBracket> open;
    char lastSignificant = '\0';  // blanks and comments left out, a quoted text as its quote
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const std::size_t end = skipped(text, i);
        if (end != i) {
            if (c == '\'') lastSignificant = c;
            i = end;
            continue;
        }
        if (isExpressionBlank(c)) continue;
        if (c == '(' || c == '[' || c == '{') {
            const bool afterOperand = lastSignificant == '\'' || lastSignificant == ')' || lastSignificant == ']';
            open.push_back({c, i, c == '[' && afterOperand});
        } else if (c == ')' || c == ']' || c == '}') {
            if (!open.empty()) {
                const OpenBracket closed = open.back();
                open.pop_back();
                const bool range = closed.kind == '[' && (closed.colon != std::string::npos || closed.afterOperand);
                if (range && closed.holdsRange) return std::nullopt;
                if (range && closed.colon != std::string::npos) {
                    addBound(text, closed.at + 1, closed.colon, bounds);
                    addBound(text, closed.colon + 1, i, bounds);
                } else if (range) {
                    addBound(text, closed.at + 1, i, bounds);
                }
                if (range)
                    for (OpenBracket& outer : open) outer.holdsRange = true;
            }
        } else if (c == '?' && !open.empty()) {
            ++open.back().choices;
        } else if (c == ':' && !open.empty() && (i + 1 == text.size() || text[i + 1] != '=')) {
            OpenBracket& inner = open.back();
            if (inner.choices > 0)
                --inner.choices;
            else if (inner.kind == '[' && inner.colon == std::string::npos)
                inner.colon = i;
        }
        lastSignificant = c;
    }
    return bounds;
}

}  // namespace gw
