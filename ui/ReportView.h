// What the report windows show of a report, as functions of values: colours,
// texts, the upload state, the requirement lists, the countdown and the page
// index. The windows draw what these give; tests read them as tables.
#pragma once
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/RequirementGroupResult.h"
#include "core/Clock.h"
#include "imgui.h"
#include "navdata/XPNavAid.h"
#include "online/semver.h"
#include "ui/Colours.h"

namespace reportview {

// A printf-formatted text of any length.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The "received" member of a server reply as text, "ERROR" when absent.
std::string uploadStatus(const nlohmann::ordered_json& serverStatus);

// The texts below are the windows' own or the reply's, referred to where they
// are kept rather than copied: the windows build these every frame, and the
// reply lives as long as the report drawn.

// The short report window's "VA" badge; its tooltip is the lead followed by
// the text, joined only when it shows.
struct ServerBadge {
    ImVec4 colour;
    std::reference_wrapper<const std::string> tooltipLead;
    std::reference_wrapper<const std::string> tooltip;
    std::string tooltipText() const { return tooltipLead.get() + tooltip.get(); }
};
ServerBadge shortReportBadge(const nlohmann::ordered_json& serverStatus);

// The detailed report's "VA Server" line, the text under it (the lead
// followed by the text) and whether the report may be sent again.
struct ServerLine {
    std::string value;
    ImVec4 colour;
    std::reference_wrapper<const std::string> tooltip;
    const char* textBelowLead;
    std::reference_wrapper<const std::string> textBelow;
    bool resend = false;
};
ServerLine detailedServerLine(const nlohmann::ordered_json& serverStatus, const ImVec4& aircraftColour);

// Whole seconds left while fewer than 300 remain before `hideTime`, counted
// from `now` cut to whole seconds; none without a hide time.
std::optional<long long> countdownSeconds(const std::optional<gw::UtcTime>& hideTime, gw::UtcTime now);
// Whether the hide time lies before `now` cut to whole seconds.
bool hideTimePassed(const std::optional<gw::UtcTime>& hideTime, gw::UtcTime now);
// How long a press on the countdown keeps the window open.
constexpr auto kCountdownHold = std::chrono::hours(10);

// The page a window shows when asked for `requested` with `count` reports
// listed: `current` while the list is empty, else the request limited to the
// list.
int pageFor(int current, int requested, int count);

// Reports of plug-in versions before 1.3, of 0.x, and of 2.0 to 2.2 may lack
// values or carry wrong ones.
bool isOldReportVersion(const semver::version& version);

// Green for a profile from the product's repository, light green for the
// virtual airline's, white otherwise.
ImVec4 aircraftColour(bool official, bool va);

// A report's requirement results sorted for showing.
struct RequirementGroupLists {
    std::vector<RequirementGroupResult> failedGroups[3];  // by type: Info, Caution, Warning
    std::vector<RequirementGroupResult> failedOtherType;  // failed, of a type outside 0 to 2
    std::vector<RequirementGroupResult> errorGroups;      // evaluation gave an error
    std::vector<RequirementGroupResult> passedGroups;
    std::vector<RequirementGroupResult> notRequiredGroups;  // no requirement applied
};
RequirementGroupLists sortGroupResults(const std::vector<RequirementGroupResult>& messages);

struct Verdict {
    const char* text;
    ImVec4 colour;
};
// STABLE unless a Warning group failed; failed Info and Caution groups do not count.
Verdict stabilityVerdict(const RequirementGroupLists& lists);

// "ft" or "m".
const char* lengthUnit(bool feet);
// A length stored in metres, in feet when asked, formatted, with the unit.
std::string lengthText(const char* pattern, float metres, bool feet);

// The localizer (type 4 or 5) and the glideslope (type 6) of an approach: the
// last of each kind.
struct ApproachNavaids {
    const XPNavAid* localizer = nullptr;
    const XPNavAid* glideslope = nullptr;
};
ApproachNavaids approachNavaids(const std::vector<XPNavAid>& nav);

// "2024-05-01T14:06:41" of a moment.
std::string dateTimeText(const boost::posix_time::ptime& time);
// "14:06:41.5" (tenths only when the moment has a fraction).
std::string touchdownTimeText(const boost::posix_time::ptime& time);

// "Touchdown" for one touchdown, "Touchdowns (n)" otherwise.
std::string touchdownsHeader(int count);

// The label followed by a leader of alternating blanks and dots (at most 201
// characters), grown while label, leader and a blank still fit before the
// value in `room` as `width` measures them; a leader ends in a blank.
std::string padLabel(std::string label, const std::string& value, float room,
                     const std::function<float(const std::string&)>& width);

// Remembers which causes were reported for which report, so that a line a
// window would write every frame is written once per report and cause.
class OncePerCause {
public:
    // True the first time this report and cause are seen.
    bool first(const std::string& report, const std::string& cause);

private:
    std::set<std::string> seen;
};

}  // namespace reportview
