/*
 * Turns report values into what the report windows draw: the upload state and its colours from a
 * server reply, the requirement lists and verdict, the countdown, the page index, and texts for
 * lengths, times and dotted leaders. The badge and the server line hold references either to this
 * file's constant texts or to strings inside the reply, so the reply must stay alive and unchanged
 * while they are used. countdownSeconds and hideTimePassed both measure from now cut to whole
 * seconds, so they agree on the same tick.
 */
#include "ui/ReportView.h"

#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "core/Units.h"

namespace reportview {

namespace {

// A member of a server reply as text: a string as it is, any other value as
// its JSON text; `fallback` when the reply has no such member.
std::string memberText(const nlohmann::ordered_json& reply, const char* key, const char* fallback) {
    if (!reply.is_object()) return fallback;
    const auto member = reply.find(key);
    if (member == reply.end()) return fallback;
    if (member->is_string()) return member->get<std::string>();
    // Non-text values come out as compact JSON, e.g. true as "true" and 200 as "200"; invalid
    // UTF-8 inside is replaced rather than thrown on.
    return member->dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

const std::string kNone;
const std::string kAlreadyReceived = "Already received";
const std::string kNoReason = "No reason received";
const std::string kUndefinedResponse = "Undefined server response. See log for details.";
const std::string kUndefinedResponseLead = kUndefinedResponse + "\n\n";
const std::string kPendingTooltip = "Sending the report...\nIf this does not go away, you may try re-sending.";
const std::string kReceivedTooltip = "Your VA has received this report";
const std::string kAlreadyReceivedTooltip = "Your VA has already received this report";

// The reply's "reason" where the reply keeps it; `fallback` when it has none
// that is a text.
const std::string& reason(const nlohmann::ordered_json& reply, const std::string& fallback) {
    if (!reply.is_object()) return fallback;
    const auto member = reply.find("reason");
    if (member == reply.end() || !member->is_string()) return fallback;
    return member->get_ref<const std::string&>();
}

using Micros = std::chrono::microseconds;
constexpr long long kCountdownLimitMicros = 299999999;

gw::UtcTime wholeSeconds(gw::UtcTime now) {
    return std::chrono::time_point_cast<Micros>(std::chrono::floor<std::chrono::seconds>(now));
}

}  // namespace

std::string format(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    va_list again;
    va_copy(again, arguments);
    // A null buffer makes vsnprintf only count, and that pass consumes `arguments`, hence the copy
    // for the second pass.
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        // One more for the NUL that vsnprintf writes, trimmed off below; a length of 0 or a
        // negative error result leaves the text empty.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

std::string uploadStatus(const nlohmann::ordered_json& serverStatus) {
    return memberText(serverStatus, "received", "ERROR");
}

// ERROR is red, with the undefined-response lead before any reason; OK is light green; pending is
// white; a rejection as "Already received" is yellow, any other rejection red with its reason or
// "No reason received"; an unknown status is white with no tooltip.
ServerBadge shortReportBadge(const nlohmann::ordered_json& serverStatus) {
    const std::string status = uploadStatus(serverStatus);
    if (status == "ERROR") return {colour::red, kUndefinedResponseLead, reason(serverStatus, kNone)};
    if (status == "OK") return {colour::lightGreen, kNone, kReceivedTooltip};
    if (status == "pending") return {colour::white, kNone, kPendingTooltip};
    if (status == "rejected") {
        if (reason(serverStatus, kNone) == kAlreadyReceived) return {colour::yellow, kNone, kAlreadyReceivedTooltip};
        return {colour::red, kNone, reason(serverStatus, kNoReason)};
    }
    return {colour::white, kNone, kNone};
}

// The last field offers a resend for ERROR, pending and a real rejection but not for OK or already
// received; an unknown status is shown as its own text in the aircraft's colour.
ServerLine detailedServerLine(const nlohmann::ordered_json& serverStatus, const ImVec4& aircraftColour) {
    const std::string status = uploadStatus(serverStatus);
    if (status == "ERROR") return {"ERROR", colour::red, kUndefinedResponse, "", reason(serverStatus, kNone), true};
    if (status == "OK") return {"OK", colour::green, kReceivedTooltip, "", kNone, false};
    if (status == "pending") return {"pending", colour::yellow, kPendingTooltip, "", kNone, true};
    if (status == "rejected") {
        if (reason(serverStatus, kNone) == kAlreadyReceived)
            return {"already received", colour::yellow, kAlreadyReceivedTooltip, "", kNone, false};
        const std::string& why = reason(serverStatus, kNoReason);
        return {"rejected", colour::orange, why, "Reason: ", why, true};
    }
    return {status, aircraftColour, kNone, "", kNone, false};
}

std::optional<long long> countdownSeconds(const std::optional<gw::UtcTime>& hideTime, gw::UtcTime now) {
    if (!hideTime) return std::nullopt;
    // The difference is counted in microseconds, as the limit and the division below take it; e.g.
    // hide at 12:00:30.0 and now 12:00:05.8 give 25 s, so 25.
    const long long remaining = (*hideTime - wholeSeconds(now)).count();
    if (remaining > kCountdownLimitMicros) return std::nullopt;
    return remaining / 1000000;
}

bool hideTimePassed(const std::optional<gw::UtcTime>& hideTime, gw::UtcTime now) {
    return hideTime && *hideTime < wholeSeconds(now);
}

int pageFor(int current, int requested, int count) {
    if (count <= 0) return current;
    // With 4 reports, 9999 gives 3 and -1 gives 0; with none listed, the current page stands.
    return std::clamp(requested, 0, count - 1);
}

// Old unless the major is above 0 and the minor at least 3: 1.2 and 0.9 are old, 1.3 and 2.4 are
// not.
bool isOldReportVersion(const semver::version& version) { return !(version.major != 0 && version.minor >= 3); }

ImVec4 aircraftColour(bool official, bool va) {
    if (official) return colour::green;
    if (va) return colour::lightGreen;
    return colour::white;
}

RequirementGroupLists sortGroupResults(const std::vector<RequirementGroupResult>& messages) {
    RequirementGroupLists lists;
    // The checks run in this order, so an error outranks the primary result, and no primary value
    // means not required; input order is kept within each list.
    for (const RequirementGroupResult& group : messages) {
        if (!group.error.empty()) {
            lists.errorGroups.push_back(group);
        } else if (!group.primary) {
            lists.notRequiredGroups.push_back(group);
        } else if (*group.primary) {
            lists.passedGroups.push_back(group);
        } else if (group.type >= 0 && group.type <= 2) {
            lists.failedGroups[group.type].push_back(group);
        } else {
            lists.failedOtherType.push_back(group);
        }
    }
    return lists;
}

Verdict stabilityVerdict(const RequirementGroupLists& lists) {
    if (lists.failedGroups[2].empty()) return {"STABLE", colour::green};
    return {"UNSTABLE", colour::orange};
}

const char* lengthUnit(bool feet) { return feet ? "ft" : "m"; }

std::string lengthText(const char* pattern, float metres, bool feet) {
    double value = static_cast<double>(metres);
    if (feet) value *= gw::kFeetPerMetre;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The patterns are the page's own constants, each with one double.
    return format(pattern, value) + lengthUnit(feet);
#pragma GCC diagnostic pop
}

ApproachNavaids approachNavaids(const std::vector<XPNavAid>& nav) {
    ApproachNavaids found;
    for (const XPNavAid& navaid : nav) {
        // Later entries overwrite earlier ones; the pointers point into `nav`, and each stays null
        // when that kind is absent.
        if (navaid.kind() == NavaidKind::Localizer) found.localizer = &navaid;
        if (navaid.kind() == NavaidKind::Glideslope) found.glideslope = &navaid;
    }
    return found;
}

std::string dateTimeText(const boost::posix_time::ptime& time) {
    return boost::posix_time::to_iso_extended_string(time).substr(0, 19);
}

std::string touchdownTimeText(const boost::posix_time::ptime& time) {
    const std::string text = boost::posix_time::to_iso_extended_string(time);
    // Skips the date and the "T" (11 characters) and keeps ten, so 14:06:41.523 gives 14:06:41.5;
    // a text of 11 characters or fewer gives an empty result.
    return text.size() > 11 ? text.substr(11, 10) : "";
}

std::string touchdownsHeader(int count) {
    return count == 1 ? "Touchdown" : "Touchdowns (" + std::to_string(count) + ")";
}

std::string padLabel(std::string label, const std::string& value, float room,
                     const std::function<float(const std::string&)>& width) {
    // The leader ends in a blank and stops at least a blank's width short of
    // the value: a dot against the value would read as part of it (". . .269"
    // as ".269").
    const float limit = room - width(value);
    const std::size_t bare = label.size();
    label.reserve(bare + 202);
    for (int i = 0; i < 200; ++i) {
        // The next leader character and the blank that must still fit after it.
        label += !label.empty() && label.back() == ' ' ? '.' : ' ';
        label += ' ';
        const bool fits = width(label) <= limit;
        label.pop_back();
        // If "Rate . " plus the probe is too wide, the blank just added is removed and the loop
        // stops at "Rate .".
        if (!fits) {
            label.pop_back();
            break;
        }
    }
    // That "Rate ." becomes "Rate . "; a loop that ran all 200 steps also ends in a dot, giving
    // 201 characters.
    if (label.size() > bare && label.back() == '.') label += ' ';
    return label;
}

bool OncePerCause::first(const std::string& report, const std::string& cause) {
    // insert reports true only for a new key, so a repeated report and cause gives false.
    return seen.insert(report + '\n' + cause).second;
}

}  // namespace reportview
