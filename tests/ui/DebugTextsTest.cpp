// The debug window's text rules on their own: which log lines each display
// level shows and the rows they make as the log grows, the log joined for the
// clipboard, the time stamp and a secret hidden inside a text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/DebugTexts.h"
#include "ui/LogRows.h"

namespace {

// Checks the look each log line gets at display levels 0, 1 and 2. A FATAL tag anywhere in the
// line wins over an ERROR tag, and an ERROR tag wins over the line's own INFO tag. Error and fatal
// lines keep their look at every level. Level 0 shows every other line as plain, level 1 keeps
// only INFO lines, and level 2 hides INFO too. The header line and a lower-case tag count as no
// level.
TEST(DebugTexts, TheFirstMatchingRuleDecidesALinesLook) {
    using L = LogLineLook;
    // The expected look at levels 0, 1 and 2, in that order.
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
    // The line is streamed after each check, so a failure names the case.
    for (const Case& c : cases) {
        EXPECT_EQ(logLineLook(c.line, 0), c.atDebug) << c.line;
        EXPECT_EQ(logLineLook(c.line, 1), c.atInfo) << c.line;
        EXPECT_EQ(logLineLook(c.line, 2), c.atError) << c.line;
    }
}

TEST(DebugTexts, TheLogIsJoinedWithNothingBetweenItsLines) {
    // An empty log joins to an empty string.
    EXPECT_EQ(joinLogLines({}), "");
    // Empty lines add nothing, and the "%s" comes through unchanged, so the joined text is never
    // used as a format.
    EXPECT_EQ(joinLogLines({"a\n", "", "b %s\n"}), "a\nb %s\n");
}

// The fraction is left out at a whole second and otherwise always has six digits: noon + 5 µs ends
// in ".000005", and noon + 1 500 000 µs moves the second to 01 and ends in ".500000".
TEST(DebugTexts, TheTimeStampShowsMicrosecondsOnlyWhenThereAreAny) {
    const long long noon = 1717243200LL * 1000000;  // 2024-06-01T12:00:00Z
    EXPECT_EQ(isoExtendedUtc(noon), "2024-06-01T12:00:00");
    EXPECT_EQ(isoExtendedUtc(noon + 5), "2024-06-01T12:00:00.000005");
    EXPECT_EQ(isoExtendedUtc(noon + 1500000), "2024-06-01T12:00:01.500000");
}

// Each match is replaced, and the scan goes on after the inserted text. So "xxxx" with "xx" gives
// two replacements, not three, and the inserted "xx*" is not matched again. An empty secret leaves
// the text as it is.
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
        // The shown form is the secret's first two characters and "*", or empty for an empty
        // secret.
        const std::string shown = std::string(c.secret).empty() ? "" : std::string(c.secret).substr(0, 2) + "*";
        EXPECT_EQ(maskSecret(c.text, c.secret, shown), c.expected) << c.text;
    }
}

// The rows as (text, look) pairs.
std::vector<std::pair<std::string, LogLineLook>> rowsOf(const LogRows& rows, const std::vector<std::string>& log) {
    std::vector<std::pair<std::string, LogLineLook>> result;
    // Rows hold only line indices and looks, so the text is read back from the same log the rows
    // were built from.
    for (std::size_t row = 0; row < rows.size(); ++row) result.emplace_back(rows.text(log, row), rows[row].look);
    return result;
}

// At level 1 the header and the DEBUG line give no row. A line with inner line breaks gives one
// row per text line, without the breaks. A blank inner line gives an empty row. A last line with
// no break still gives its row. Every row keeps the look of its log line.
TEST(LogRows, EachShownLineGivesARowPerLineOfItsText) {
    using L = LogLineLook;
    const std::vector<std::string> log = {
        "Glideward (1.3.3):\n",
        "12:00:00 Glideward [INFO] one\n",
        "12:00:00 Glideward [DEBUG] hidden at INFO\n",
        "12:00:00 Glideward [ERROR] first line\nsecond line\n",
        "12:00:00 Glideward [FATAL] no line break",
        "12:00:00 Glideward [INFO] a blank line\n\nafter it\n",
    };
    LogRows rows;
    rows.update(log, 1);
    EXPECT_EQ(rowsOf(rows, log), (std::vector<std::pair<std::string, LogLineLook>>{
                                     {"12:00:00 Glideward [INFO] one", L::Plain},
                                     {"12:00:00 Glideward [ERROR] first line", L::Error},
                                     {"second line", L::Error},
                                     {"12:00:00 Glideward [FATAL] no line break", L::Fatal},
                                     {"12:00:00 Glideward [INFO] a blank line", L::Plain},
                                     {"", L::Plain},
                                     {"after it", L::Plain},
                                 }));
    rows.update(log, 0);
    // Level 0 adds the header and the DEBUG line to the seven rows above, so there are nine.
    EXPECT_EQ(rows.size(), 9u) << "another level reads the log afresh";
    // Row 0 is now the header that level 1 hid.
    EXPECT_EQ(rows.text(log, 0), "Glideward (1.3.3):");
}

TEST(LogRows, AppendedLinesAreAddedAndAClearedOrReplacedLogIsReadAfresh) {
    auto line = [](const std::string& text) { return "12:00:00 Glideward [INFO] " + text + "\n"; };
    std::vector<std::string> log = {line("a"), line("b")};
    LogRows rows;
    rows.update(log, 1);
    ASSERT_EQ(rows.size(), 2u);
    log.push_back(line("c"));
    // Only the new third line is read: one more row.
    rows.update(log, 1);
    ASSERT_EQ(rows.size(), 3u);
    // A row's `line` is the index of its log line.
    EXPECT_EQ(rows[2].line, 2u);
    EXPECT_EQ(rows.text(log, 2), "12:00:00 Glideward [INFO] c");

    struct Case {
        const char* what;
        std::vector<std::string> log;
    };
    // Each case is compared with a fresh read of the same log. Some logs are no shorter than the
    // old one but differ in their first or last line, so growth in size alone must not be taken as
    // lines appended.
    const Case cases[] = {
        {"cleared and refilled with more lines", {line("x"), line("y"), line("z"), line("w")}},
        {"replaced by as many lines with another last one", {line("a"), line("b"), line("z")}},
        {"replaced by more lines with another first one", {line("z"), line("b"), line("c"), line("d")}},
        {"cleared", {}},
    };
    for (const Case& c : cases) {
        LogRows fresh;
        fresh.update(c.log, 1);
        LogRows followed;
        // `followed` first sees the three-line log built above, then the case's log.
        followed.update(log, 1);
        followed.update(c.log, 1);
        EXPECT_EQ(rowsOf(followed, c.log), rowsOf(fresh, c.log)) << c.what;
    }
    // A row index over an empty log reads as an empty string, not out of range.
    EXPECT_EQ(rows.text({}, 0), "") << "a row whose line is gone reads empty";
}

}  // namespace
