// The debug window's text rules on their own: which log lines each display
// level shows, the log joined for the clipboard, the time stamp and a secret
// hidden inside a text.
#include <gtest/gtest.h>

#include "ui/DebugTexts.h"

namespace {

TEST(DebugTexts, TheFirstMatchingRuleDecidesALinesLook) {
    using L = LogLineLook;
    struct Case {
        const char* line;
        LogLineLook atDebug, atInfo, atError;
    };
    const Case cases[] = {
        {"12:00:00 Glideward [FATAL] gone\n", L::Fatal, L::Fatal, L::Fatal},
        {"12:00:00 Glideward [ERROR] bad\n", L::Error, L::Error, L::Error},
        {"12:00:00 Glideward [INFO] reply [ERROR] text\n", L::Error, L::Error, L::Error},
        {"12:00:00 Glideward [ERROR] reply [FATAL] text\n", L::Fatal, L::Fatal, L::Fatal},
        {"12:00:00 Glideward [INFO] fine\n", L::Plain, L::Plain, L::Hidden},
        {"12:00:00 Glideward [WARN] careful\n", L::Plain, L::Hidden, L::Hidden},
        {"12:00:00 Glideward [DEBUG] detail\n", L::Plain, L::Hidden, L::Hidden},
        {"Glideward (1.3.3):\n", L::Plain, L::Hidden, L::Hidden},
        {"[error] lower case is no level\n", L::Plain, L::Hidden, L::Hidden},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logLineLook(c.line, 0), c.atDebug) << c.line;
        EXPECT_EQ(logLineLook(c.line, 1), c.atInfo) << c.line;
        EXPECT_EQ(logLineLook(c.line, 2), c.atError) << c.line;
    }
}

TEST(DebugTexts, TheLogIsJoinedWithNothingBetweenItsLines) {
    EXPECT_EQ(joinLogLines({}), "");
    EXPECT_EQ(joinLogLines({"a\n", "", "b %s\n"}), "a\nb %s\n");
}

TEST(DebugTexts, TheTimeStampShowsMicrosecondsOnlyWhenThereAreAny) {
    const long long noon = 1717243200LL * 1000000;  // 2024-06-01T12:00:00Z
    EXPECT_EQ(isoExtendedUtc(noon), "2024-06-01T12:00:00");
    EXPECT_EQ(isoExtendedUtc(noon + 5), "2024-06-01T12:00:00.000005");
    EXPECT_EQ(isoExtendedUtc(noon + 1500000), "2024-06-01T12:00:01.500000");
}

TEST(DebugTexts, EveryOccurrenceOfTheSecretIsReplaced) {
    struct Case {
        const char* text;
        const char* secret;
        const char* expected;
    };
    const Case cases[] = {
        {"id=abcdef ok abcdef", "abcdef", "id=ab* ok ab*"},
        {"abcdefabcdef", "abcdef", "ab*ab*"},
        {"nothing here", "abcdef", "nothing here"},
        {"abc", "", "abc"},
        {"xxxx", "xx", "xx*xx*"},
    };
    for (const Case& c : cases) {
        const std::string shown = std::string(c.secret).empty() ? "" : std::string(c.secret).substr(0, 2) + "*";
        EXPECT_EQ(maskSecret(c.text, c.secret, shown), c.expected) << c.text;
    }
}

}  // namespace
