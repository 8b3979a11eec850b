/*
 * Checks that url_encode keeps letters, digits and "/_-.~" and writes every other byte, NUL and
 * 0xFF included, as % and two uppercase hex digits.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "online/UrlEncode.h"

TEST(UrlEncode, KeepsUnreservedCharactersAndEncodesEveryOtherByte) {
    struct Case {
        std::string target;
        std::string sent;
    };
    const Case cases[] = {
        {"a/b_c-d.e~f", "a/b_c-d.e~f"},
        {"AZaz09", "AZaz09"},
        {"a b", "a%20b"},
        {"x?y=1", "x%3Fy%3D1"},
        {"100%+:", "100%25%2B%3A"},
        {"\xC3\xA4", "%C3%A4"},
        {std::string("\x00\x7F\xFF", 3), "%00%7F%FF"},
        {"/air/line/main/aircraftConfigs/B738_by_Zibo .gwcfg",
         "/air/line/main/aircraftConfigs/B738_by_Zibo%20.gwcfg"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(url_encode(c.target), c.sent) << c.target;
}

// A lone 0xE9 byte is not valid UTF-8 but is still encoded alone. The checks are skipped where
// C.UTF-8 is missing, and the previous locale is restored afterwards.
TEST(UrlEncode, DoesNotDependOnTheLocale) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8")) {
        EXPECT_EQ(url_encode("\xC3\xA4 \xE9"), "%C3%A4%20%E9");
        EXPECT_EQ(url_encode("\xC3\xA4"), "%C3%A4");
    }
    std::setlocale(LC_ALL, before.c_str());
}
