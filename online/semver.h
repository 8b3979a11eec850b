// Semantic versions of the plug-in: parsing, text form and ordering.
#pragma once
#include <cstdint>
#include <string>

namespace semver {

enum struct prerelease : std::uint8_t { alpha = 0, beta = 1, rc = 2, none = 3 };

struct version {
    std::uint8_t major = 0;
    std::uint8_t minor = 1;
    std::uint8_t patch = 0;
    prerelease prerelease_type = prerelease::none;
    std::uint8_t prerelease_number = 0;

    constexpr version() = default;
    constexpr version(std::uint8_t mj, std::uint8_t mn, std::uint8_t pt,
                      prerelease kind = prerelease::none, std::uint8_t number = 0)
        : major(mj), minor(mn), patch(pt), prerelease_type(kind), prerelease_number(number) {}
    explicit version(const std::string& text);

    std::string to_string() const;

    int compare(const version& other) const;
};

inline bool operator==(const version& a, const version& b) { return a.compare(b) == 0; }
inline bool operator!=(const version& a, const version& b) { return a.compare(b) != 0; }
inline bool operator<(const version& a, const version& b) { return a.compare(b) < 0; }
inline bool operator<=(const version& a, const version& b) { return a.compare(b) <= 0; }
inline bool operator>(const version& a, const version& b) { return a.compare(b) > 0; }
inline bool operator>=(const version& a, const version& b) { return a.compare(b) >= 0; }

// Throws std::invalid_argument("semver::version::from_string invalid version.").
version from_string(const std::string& text);

namespace detail {
// Reads decimal digits from [first, last) as a value of at most 255; returns the
// position after them, or nullptr when there is no digit or the value is too big.
const char* from_chars(const char* first, const char* last, std::uint8_t& value);
// Reads "alpha", "beta" or "rc" in any letter case; nullptr when the word is not one.
const char* from_chars(const char* first, const char* last, prerelease& kind);
}  // namespace detail

}  // namespace semver
