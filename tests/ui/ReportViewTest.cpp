// What the report windows show of a report, as values: the upload badges and
// lines, the countdown, the page index, old versions, the requirement lists,
// lengths in feet or metres, the approach's navaids, time texts and leaders.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "SameColour.h"
#include "ui/Colours.h"
#include "ui/ReportView.h"

using namespace reportview;
using nlohmann::ordered_json;

namespace {

// Returns the first of seven known colours that sameColour matches, or "other" if none matches, so
// a failing expectation prints a readable name rather than four floats.
std::string name(const ImVec4& c) {
    for (const auto& [text, known] : std::vector<std::pair<const char*, ImVec4>>{
             {"white", colour::white}, {"yellow", colour::yellow}, {"orange", colour::orange}, {"red", colour::red},
             {"green", colour::green}, {"lightGreen", colour::lightGreen}, {"grey", colour::grey}})
        if (sameColour(c, known)) return text;
    return "other";
}

// One row of the upload table: the server reply as JSON text, the expected badge colour and
// tooltip, and the detailed line's value, colour, tooltip, text below and resend flag.
struct UploadCase {
    const char* reply;
    const char* badgeColour;
    const char* badgeTooltip;
    const char* value;
    const char* lineColour;
    const char* lineTooltip;
    const char* textBelow;
    bool resend;
};

// Each reply goes through both shortReportBadge and detailedServerLine, so one row fixes what the
// short and the detailed windows show for the same upload state.
TEST(ReportView, UploadStatesGiveTheBadgeAndTheServerLineOfTheirRow) {
    const UploadCase cases[] = {
        {R"({"reason":"bad key"})", "red", "Undefined server response. See log for details.\n\nbad key", "ERROR", "red",
         "Undefined server response. See log for details.", "bad key", true},
        {R"({"received":"ERROR"})", "red", "Undefined server response. See log for details.\n\n", "ERROR", "red",
         "Undefined server response. See log for details.", "", true},
        {R"({"received":"OK"})", "lightGreen", "Your VA has received this report", "OK", "green",
         "Your VA has received this report", "", false},
        {R"({"received":"pending"})", "white",
         "Sending the report...\nIf this does not go away, you may try re-sending.", "pending", "yellow",
         "Sending the report...\nIf this does not go away, you may try re-sending.", "", true},
        {R"({"received":"rejected","reason":"Already received"})", "yellow",
         "Your VA has already received this report", "already received", "yellow",
         "Your VA has already received this report", "", false},
        {R"({"received":"rejected","reason":"Unknown pilot"})", "red", "Unknown pilot", "rejected", "orange",
         "Unknown pilot", "Reason: Unknown pilot", true},
        {R"({"received":"rejected"})", "red", "No reason received", "rejected", "orange", "No reason received",
         "Reason: No reason received", true},
        // Anything else: the aircraft line's colour (light green here) and no tooltip.
        {R"({"received":"queued"})", "white", "", "queued", "lightGreen", "", "", false},
        // Not an object, or a member that is no text: read as well as it can be, never thrown.
        {R"([1,2])", "red", "Undefined server response. See log for details.\n\n", "ERROR", "red",
         "Undefined server response. See log for details.", "", true},
        {R"({"received":7})", "white", "", "7", "lightGreen", "", "", false},
    };
    for (const UploadCase& c : cases) {
        // The reply text labels any failure, which tells the failing row apart.
        SCOPED_TRACE(c.reply);
        const ordered_json reply = ordered_json::parse(c.reply);
        const ServerBadge badge = shortReportBadge(reply);
        EXPECT_EQ(name(badge.colour), c.badgeColour);
        EXPECT_EQ(badge.tooltipText(), c.badgeTooltip);
        // lightGreen stands for the aircraft line's colour; the "queued" and numeric rows expect
        // it back as the fallback line colour.
        const ServerLine line = detailedServerLine(reply, colour::lightGreen);
        EXPECT_EQ(line.value, c.value);
        EXPECT_EQ(name(line.colour), c.lineColour);
        EXPECT_EQ(line.tooltip.get(), c.lineTooltip);
        // Lead and referenced text are compared joined. For example, "Unknown pilot" gives
        // "Reason: Unknown pilot", while a bare rejection gives "Reason: No reason received".
        EXPECT_EQ(line.textBelowLead + line.textBelow.get(), c.textBelow);
        EXPECT_EQ(line.resend, c.resend);
    }
}

// The windows build these every frame: a reply's reason is referred to where
// the report keeps it, never copied.
TEST(ReportView, TheServerLineAndBadgeReferToTheRepliesOwnReason) {
    for (const char* received : {"rejected", "ERROR"}) {
        SCOPED_TRACE(received);
        const ordered_json reply = {{"received", received}, {"reason", std::string(4096, 'r')}};
        // get_ref yields the string stored inside the JSON value itself. Comparing addresses with
        // it proves that the line and badge point into the reply, so the reply must outlive them.
        const std::string& reason = reply["reason"].get_ref<const std::string&>();
        const ServerLine line = detailedServerLine(reply, colour::white);
        EXPECT_EQ(&line.textBelow.get(), &reason);
        const ServerBadge badge = shortReportBadge(reply);
        EXPECT_EQ(&badge.tooltip.get(), &reason);
        // Only a rejection puts the reason into the line's tooltip; for ERROR the line's tooltip
        // is the fixed "Undefined server response" text from the table above.
        if (std::string(received) == "rejected") {
            EXPECT_EQ(&line.tooltip.get(), &reason);
        }
    }
}

TEST(ReportView, TheCountdownShowsWholeSecondsOnlyWhileLessThan300Remain) {
    using std::chrono::microseconds;
    // A time on a whole second, so each offset below reads directly as seconds and a fraction.
    const gw::UtcTime whole{microseconds(1717243200LL * 1000000)};
    // Offsets in microseconds after `whole`, and the seconds expected on the button, or nullopt
    // for no countdown.
    struct Case {
        long long hideAfterMicros;  // from `whole`
        long long nowAfterMicros;
        std::optional<long long> shown;
    };
    // Traced: hiding 299.5 s ahead shows 299, because the fraction is dropped. Exactly 300 s ahead
    // shows nothing, since fewer than 300 must remain. `now` at 0.999999 s still counts as second
    // 0, so 300 remain and nothing shows; at 1.0 s 299 remain. 9999 s shows nothing, and 0.5 s
    // shows 0.
    const Case cases[] = {
        {299500000, 0, 299},          {300000000, 0, std::nullopt}, {299999999, 0, 299},
        {300000000, 999999, std::nullopt},  // `now` counts in whole seconds
        {300000000, 1000000, 299},    {9999000000, 0, std::nullopt}, {500000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hideAfterMicros);
        const gw::UtcTime hide = whole + microseconds(c.hideAfterMicros);
        EXPECT_EQ(countdownSeconds(hide, whole + microseconds(c.nowAfterMicros)), c.shown);
    }
    EXPECT_EQ(countdownSeconds(std::nullopt, whole), std::nullopt) << "a window never shown counts nothing down";
    EXPECT_FALSE(hideTimePassed(std::nullopt, whole));
    // Like the countdown, the hide time counts as passed only once `now` reaches the next whole
    // second after it: 0.999999 s late is not yet passed, 1.0 s is.
    EXPECT_FALSE(hideTimePassed(whole, whole + microseconds(999999)));
    EXPECT_TRUE(hideTimePassed(whole, whole + microseconds(1000000)));
}

TEST(ReportView, APageRequestIsLimitedToTheListedReports) {
    struct Case {
        // The page shown now, the page asked for, the number of listed reports, and the page
        // expected.
        int current, requested, count, page;
    };
    // A request past the end is clamped to the last index: 999 of 3 gives 2, and 9999 of 1500
    // gives 1499. A request in range is taken as is: 2 of 3, 3 of 5, 999 of 1500. With no reports
    // the current page 4 is kept.
    const Case cases[] = {
        {0, 9999, 1, 0},     {0, 0, 1, 0},     {1, 0, 3, 0},       {1, 2, 3, 2},       {2, 999, 3, 2},
        {10, 999, 1500, 999}, {10, 9999, 1500, 1499}, {4, 9999, 0, 4}, {7, 3, 5, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageFor(c.current, c.requested, c.count), c.page)
            << c.current << " " << c.requested << " of " << c.count;
}

TEST(ReportView, ReportsBefore13AndOf0xAnd2xAreOld) {
    // Versions 1.3.x, 1.4 and 2.3 are current. Anything below 1.3, any 0.x, and 2.0 to 2.2 count
    // as old.
    const std::pair<semver::version, bool> cases[] = {
        {{1, 3, 3}, false}, {{1, 3, 0}, false}, {{1, 4, 0}, false}, {{2, 3, 0}, false},
        {{1, 2, 0}, true},  {{1, 2, 9}, true},  {{0, 9, 0}, true},  {{2, 0, 0}, true}, {{2, 2, 1}, true},
    };
    for (const auto& [version, old] : cases) EXPECT_EQ(isOldReportVersion(version), old) << version.to_string();
}

TEST(ReportView, TheAircraftColourFollowsTheProfilesSource) {
    // When the first argument is true the colour is green whatever the second is; otherwise the
    // second argument chooses light green over white.
    EXPECT_EQ(name(aircraftColour(true, true)), "green");
    EXPECT_EQ(name(aircraftColour(true, false)), "green");
    EXPECT_EQ(name(aircraftColour(false, true)), "lightGreen");
    EXPECT_EQ(name(aircraftColour(false, false)), "white");
}

// An empty error means the group has none: such a group is sorted by `primary` and type, never
// into the error list. A nullopt `primary` is a group that was not judged.
RequirementGroupResult group(const char* groupName, std::optional<bool> primary, int type, const char* error = "") {
    RequirementGroupResult g;
    g.name = groupName;
    g.primary = primary;
    g.type = type;
    g.error = error;
    return g;
}

// Keeps the list order, so each comparison below checks both membership and order.
std::vector<std::string> names(const std::vector<RequirementGroupResult>& list) {
    std::vector<std::string> result;
    for (const auto& g : list) result.push_back(g.name);
    return result;
}

TEST(ReportView, GroupResultsAreSortedIntoTheirListsInOrder) {
    // Traced: failed groups land by type, types 2, 1 and 0 each in their own list, keeping input
    // order (flaps before bank). An unknown type such as 7 goes to failedOtherType. Any non-empty
    // error wins over `primary`, even nullopt. true is passed, and nullopt without error is not
    // required.
    const RequirementGroupLists lists = sortGroupResults({
        group("flaps", false, 2),
        group("speed", false, 1),
        group("gear", true, 2),
        group("lights", std::nullopt, 0),
        group("bank", false, 2),
        group("broken", false, 2, "Dataref not found"),
        group("info", false, 0),
        group("odd", false, 7),
        group("unjudged broken", std::nullopt, 1, "no such value"),
    });
    EXPECT_EQ(names(lists.failedGroups[2]), (std::vector<std::string>{"flaps", "bank"}));
    EXPECT_EQ(names(lists.failedGroups[1]), (std::vector<std::string>{"speed"}));
    EXPECT_EQ(names(lists.failedGroups[0]), (std::vector<std::string>{"info"}));
    EXPECT_EQ(names(lists.failedOtherType), (std::vector<std::string>{"odd"}));
    EXPECT_EQ(names(lists.errorGroups), (std::vector<std::string>{"broken", "unjudged broken"}));
    EXPECT_EQ(names(lists.passedGroups), (std::vector<std::string>{"gear"}));
    EXPECT_EQ(names(lists.notRequiredGroups), (std::vector<std::string>{"lights"}));
    // A single failed type 2 group is enough for the orange UNSTABLE verdict.
    EXPECT_STREQ(stabilityVerdict(lists).text, "UNSTABLE");
    EXPECT_EQ(name(stabilityVerdict(lists).colour), "orange");

    // Failures of types 1 and 0 alone leave the verdict green and STABLE.
    const RequirementGroupLists mild = sortGroupResults({group("speed", false, 1), group("info", false, 0)});
    EXPECT_STREQ(stabilityVerdict(mild).text, "STABLE") << "Info and Caution failures do not make it unstable";
    EXPECT_EQ(name(stabilityVerdict(mild).colour), "green");
}

TEST(ReportView, LengthsAreShownInTheChosenUnit) {
    struct Case {
        const char* pattern;
        float metres;
        bool feet;
        const char* text;
    };
    // The pattern ends in a blank and the unit is appended. Traced: 12 m is 39.37 ft, shown as
    // +39.4 ft; 3000 m is 9842.5 ft, shown as 9843 ft; -45.4 m with %+.0f is -45 m.
    const Case cases[] = {
        {"%+.1f ", 12.0f, true, "+39.4 ft"}, {"%+.1f ", 12.0f, false, "+12.0 m"},
        {"%.0f ", 3000.0f, true, "9843 ft"}, {"%.0f ", 3000.0f, false, "3000 m"},
        {"%+.0f ", -45.4f, false, "-45 m"},
    };
    for (const Case& c : cases) EXPECT_EQ(lengthText(c.pattern, c.metres, c.feet), c.text);
    EXPECT_STREQ(lengthUnit(true), "ft");
    EXPECT_STREQ(lengthUnit(false), "m");
}

// Sets only type and ident, the two fields approachNavaids is tested on.
XPNavAid navaid(int type, const char* ident) {
    XPNavAid n;
    n.type = type;
    n.ident = ident;
    return n;
}

TEST(ReportView, TheApproachsLocalizerAndGlideslopeAreTheLastOfTheirKind) {
    // The localizer found is LBB, the later of the type 4 and type 5 entries. GAA is the one type
    // 6 entry, and the type 12 DAA is neither.
    const std::vector<XPNavAid> ils{navaid(4, "IAA"), navaid(6, "GAA"), navaid(12, "DAA"), navaid(5, "LBB")};
    const ApproachNavaids found = approachNavaids(ils);
    ASSERT_NE(found.localizer, nullptr);
    EXPECT_EQ(found.localizer->ident, "LBB");
    ASSERT_NE(found.glideslope, nullptr);
    EXPECT_EQ(found.glideslope->ident, "GAA");

    // Without any localizer entry the localizer pointer is null, yet the glideslope is still
    // found.
    const std::vector<XPNavAid> glideslopeOnly{navaid(6, "GCC"), navaid(12, "DCC")};
    EXPECT_EQ(approachNavaids(glideslopeOnly).localizer, nullptr) << "a visual approach";
    EXPECT_NE(approachNavaids(glideslopeOnly).glideslope, nullptr);
}

TEST(ReportView, TimesAndHeadersReadAsThePageWritesThem) {
    namespace pt = boost::posix_time;
    const pt::ptime withFraction = pt::from_iso_extended_string("2024-05-01T14:06:41.500000");
    const pt::ptime whole = pt::from_iso_extended_string("2024-05-01T14:06:43");
    // The date and time text drops the half second rather than rounding it up to 42.
    EXPECT_EQ(dateTimeText(withFraction), "2024-05-01T14:06:41");
    // Touchdown times show the half second as .5, and a whole second shows no fraction at all.
    EXPECT_EQ(touchdownTimeText(withFraction), "14:06:41.5");
    EXPECT_EQ(touchdownTimeText(whole), "14:06:43");
    // Only a count of exactly 1 gives the singular header; 0 takes the plural with its count.
    EXPECT_EQ(touchdownsHeader(1), "Touchdown");
    EXPECT_EQ(touchdownsHeader(3), "Touchdowns (3)");
    EXPECT_EQ(touchdownsHeader(0), "Touchdowns (0)");
}

TEST(ReportView, TheLeaderAlternatesBlanksAndDotsAndEndsInABlankBeforeTheValue) {
    // Every character 10 units wide.
    auto width = [](const std::string& text) { return 10.0f * static_cast<float>(text.size()); };
    // Traced: 150 of room minus 60 for "140 kn" leaves 90. "IAS . . " is 80 wide. One more dot
    // would end at 90 with no blank before the value, so the leader stops at 80.
    EXPECT_EQ(padLabel("IAS", "140 kn", 150, width), "IAS . . ") << "a further dot would touch the value at 90";
    // With 160 of room, 100 is left, and "IAS . . . " is exactly 100 wide.
    EXPECT_EQ(padLabel("IAS", "140 kn", 160, width), "IAS . . . ") << "the blank after the last dot fits";
    EXPECT_EQ(padLabel("TCH ", "+52 ft", 150, width), "TCH . . ") << "a label ending in a blank goes on with a dot";
    // 45 minus 10 for "x" leaves 35: " . " takes 30, while " . . " would take 50.
    EXPECT_EQ(padLabel("", "x", 45, width), " . ") << "an empty label starts with a blank";
    // 180 for the label plus 80 for the value exceed 100, so the label comes back unchanged.
    EXPECT_EQ(padLabel("Threshold distance", "+305.5 m", 100, width), "Threshold distance")
        << "too narrow: no leader, the value overlaps";
    // However wide the room, the leader is capped: 1 label character plus 201 leader characters.
    EXPECT_EQ(padLabel("a", "b", 1e9f, width).size(), 1u + 201u) << "at most 201 characters";
}

// "Wind . . . .269 deg" would read as ".269", ". . .ILS" as "JLS": whatever
// the room, a leader leaves a blank's width between its last dot and the
// value, and ends in a blank for a text that joins label and value.
TEST(ReportView, NoLeaderDotTouchesTheValue) {
    // A proportional font: blanks 5, dots 4, other characters 9 wide.
    auto width = [](const std::string& text) {
        float w = 0;
        for (char c : text) w += c == ' ' ? 5.0f : c == '.' ? 4.0f : 9.0f;
        return w;
    };
    // Labels with leading and trailing blanks, none at all, and an empty label; one value carries
    // trailing blanks, so its width includes them.
    for (const std::string label : {"   Wind ", "Approach ", "Touchdown", ""}) {
        for (const std::string value : {"269 deg / 12 kn", "ILS 22 (IXG)        "}) {
            // Sweeps the room in half steps, so every point where one more dot or blank would just
            // fit or just fail is crossed.
            for (float room = 60; room < 400; room += 0.5f) {
                const std::string padded = padLabel(label, value, room, width);
                // An unchanged length means no leader was added, which leaves nothing to check.
                if (padded.size() == label.size()) continue;  // no leader
                // Strips the trailing blanks, leaving the text up to and including the last dot.
                const std::string toLastDot = padded.substr(0, padded.find_last_not_of(' ') + 1);
                EXPECT_EQ(padded.back(), ' ') << label << "|" << room;
                // The last dot plus one blank's width must end no later than where the value
                // starts.
                EXPECT_LE(width(toLastDot) + width(" "), room - width(value)) << label << "|" << room;
                EXPECT_LE(width(padded), room - width(value)) << label << "|" << room;
            }
        }
    }
}

TEST(ReportView, ACauseIsReportedOncePerReport) {
    OncePerCause once;
    // Only the first call for a report and cause pair returns true. The same cause under another
    // report, or another cause under the same report, counts as new.
    EXPECT_TRUE(once.first("report-1", "out of range"));
    EXPECT_FALSE(once.first("report-1", "out of range"));
    EXPECT_TRUE(once.first("report-2", "out of range"));
    EXPECT_TRUE(once.first("report-1", "other cause"));
}

TEST(ReportView, FormattedTextsHaveAnyLength) {
    EXPECT_EQ(format("%.0f fpm / %+.2f G", -180.0, 1.2), "-180 fpm / +1.20 G");
    const std::string longName(5000, 'x');
    // "[ERROR] " is 8 characters, so the full 5000-character name must survive; the result is not
    // cut at any fixed size.
    EXPECT_EQ(format("[ERROR] %s", longName.c_str()).size(), 8u + 5000u);
    EXPECT_EQ(format("%s", ""), "");
}

}  // namespace
