/*
 * Parses, prints and orders versions of the form major.minor.patch with an optional -alpha, -beta
 * or -rc and an optional .number, each number from 0 to 255. from_string walks the text with the
 * two detail readers, and compare orders the versions field by field.
 */
#include "semver.h"

#include <cctype>
#include <stdexcept>

namespace semver {

namespace detail {

const char* from_chars(const char* first, const char* last, std::uint8_t& value) {
    unsigned accumulated = 0;
    const char* p = first;
    for (; p != last && *p >= '0' && *p <= '9'; ++p) {
        accumulated = accumulated * 10 + static_cast<unsigned>(*p - '0');
        // The check runs after each digit, so a long run of digits cannot overflow. "256" fails on
        // its last digit.
        if (accumulated > 255) return nullptr;
    }
    // A missing digit, as in "1..2", is an error. Leading zeros such as "01" are accepted.
    if (p == first) return nullptr;
    value = static_cast<std::uint8_t>(accumulated);
    return p;
}

namespace {
bool matchesWordIgnoringCase(const char* first, const char* last, const char* word) {
    for (; *word; ++word, ++first) {
        if (first == last) return false;
        // The words are lower case, so only the text is folded. Text may follow the word;
        // from_string checks what comes next.
        if (std::tolower(static_cast<unsigned char>(*first)) != *word) return false;
    }
    return true;
}
}  // namespace

const char* from_chars(const char* first, const char* last, prerelease& kind) {
    static const struct { const char* word; prerelease kind; } words[] = {
        {"alpha", prerelease::alpha}, {"beta", prerelease::beta}, {"rc", prerelease::rc}};
    for (const auto& w : words) {
        if (matchesWordIgnoringCase(first, last, w.word)) {
            kind = w.kind;
            return first + std::char_traits<char>::length(w.word);
        }
    }
    return nullptr;
}

}  // namespace detail

version from_string(const std::string& text) {
    const auto invalid = [] {
        return std::invalid_argument("semver::version::from_string invalid version.");
    };
    // A text shorter than "0.0.0" cannot be valid. The full check is the walk below.
    if (text.size() < 5) throw invalid();
    const char* p = text.data();
    const char* const end = p + text.size();
    version v;
    std::uint8_t* numbers[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p == end || *p != '.') throw invalid();
            ++p;
        }
        p = detail::from_chars(p, end, *numbers[i]);
        if (!p) throw invalid();
    }
    v.prerelease_type = prerelease::none;
    v.prerelease_number = 0;
    if (p == end) return v;
    if (*p != '-') throw invalid();
    p = detail::from_chars(p + 1, end, v.prerelease_type);
    if (!p) throw invalid();
    // A kind without a number, as in "1.2.0-rc", keeps number 0. "1.2.0-rc." fails because a digit
    // is needed after the dot.
    if (p == end) return v;
    if (*p != '.') throw invalid();
    p = detail::from_chars(p + 1, end, v.prerelease_number);
    // Anything after the number, as in "1.2.0-rc.1x", is refused.
    if (!p || p != end) throw invalid();
    return v;
}

version::version(const std::string& text) : version(from_string(text)) {}

std::string version::to_string() const {
    std::string s = std::to_string(major) + "." + std::to_string(minor) + "." +
                    std::to_string(patch);
    if (prerelease_type != prerelease::none) {
        static const char* const words[] = {"alpha", "beta", "rc"};
        s += "-";
        // The enum value (0 to 2) indexes the words. Number 0 is not written, so "1.2.0-rc.0"
        // prints as "1.2.0-rc".
        s += words[static_cast<int>(prerelease_type)];
        if (prerelease_number != 0) s += "." + std::to_string(prerelease_number);
    }
    return s;
}

int version::compare(const version& other) const {
    // The kind sorts before the number, and none (3) sorts above rc (2). So 1.2.0-alpha <
    // 1.2.0-rc.1 < 1.2.0.
    const unsigned mine[] = {major, minor, patch, static_cast<unsigned>(prerelease_type),
                             prerelease_number};
    const unsigned theirs[] = {other.major, other.minor, other.patch,
                               static_cast<unsigned>(other.prerelease_type),
                               other.prerelease_number};
    for (int i = 0; i < 5; ++i) {
        if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace semver
