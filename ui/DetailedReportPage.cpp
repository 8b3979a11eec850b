// One landing report drawn as a page of the detailed report window: the
// identification block, the upload state, and the sections Runway, Approach,
// Touchdowns, Rollout and Requirements. Nearly every line is a label and a
// value flush right, joined by a leader of blanks and dots.
#include <boost/uuid/uuid_io.hpp>
#include <cmath>
#include <string>

#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "online/VAInfo.h"
#include "rules/Requirement.h"
#include "ui/DetailedReportWindow.h"
#include "ui/ReportWidgets.h"
#include "ui/WidgetHelpers.h"

using namespace reportview;

namespace {

// Drawn under the red "INVALID HASH!" line.
const char* const kInvalidHashText =
    "Did you try to modify the report file ? \n If not: please report this issue on discord.\n If so: Why?";
// Section headers end their value this far from the right edge.
const char* const kHeaderMargin = "        ";

// Width in pixels at the current font scale; dottedText measures its texts with this.
float textWidth(const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; }

// A collapsible section whose header reads label ... value; its ID stays the
// same while the leader changes with the window's width.
bool sectionHeader(const std::string& label, const std::string& value, const char* id) {
    // With draw set to false, dottedText returns the padded label and the value as one string; the
    // header draws that string itself.
    const std::string text = dottedText(label, value + kHeaderMargin, "", false, colour::white);
    return ImGui::CollapsingHeader((text + "###" + id).c_str());
}

void line(const std::string& label, const std::string& value, const std::string& tooltip = "") {
    dottedText(label, value, tooltip, true, colour::white);
}

}  // namespace

// The value ends 20 pixels inside the window's right edge. padLabel fills the label with a leader
// so that label and value fit between the cursor and that edge. In a window 400 wide the edge is
// at 380, so a value 60 wide starts at 320. When draw is false nothing is drawn and the joined
// text is returned; otherwise the two parts are drawn and an empty string is returned.
std::string dottedText(std::string label, std::string value, const std::string& tooltip, bool draw, ImVec4 colour) {
    const float width = ImGui::GetWindowWidth();
    const float right = width - 20;
    label = padLabel(std::move(label), value, right - ImGui::GetCursorPosX(), textWidth);
    if (!draw) return label + value;
    reportwidgets::colouredText(label, colour, tooltip);
    // Places the value by its own width on the label's line; -1 keeps the default spacing.
    ImGui::SameLine(right - textWidth(value), -1);
    reportwidgets::colouredText(value, colour, tooltip);
    return "";
}

void DetailedReportWindow::drawPage(const Report& report) {
    drawIdentification(report);
    drawServerState(report);
    drawRunway(report);
    drawApproach(report);
    drawTouchdowns(report);
    drawRollout(report);
    drawRequirements(report);
}

void DetailedReportWindow::drawIdentification(const Report& report) {
    // The line shows the first 8 characters of the ID; the tooltip holds all of it.
    const std::string id = boost::uuids::to_string(report.analysis.id);
    const bool old = isOldReportVersion(report.version);
    std::string idTooltip = id;
    if (old) idTooltip += "\n\nThis report is from an old Glideward version. Some values may be incorrect or missing.";
    dottedText("Report ID / Version", id.substr(0, 8) + " / " + report.version.to_string(), idTooltip, true,
               old ? colour::yellow : colour::white);
    // Throws for a report without touchdowns: the window shows the error below
    // the line drawn so far.
    line("Date / Time", dateTimeText(report.analysis.touchdowns.at(0).timestamp.time));
    // aircraftColour picks the colour from the official and VA flags the analysis recorded.
    dottedText("Aircraft", report.analysis.aircraft.getICAO(),
               "Aircraft ICAO Code\nColored green when using online-profile\nColored light-green when using VA profile",
               true, aircraftColour(report.analysis.official, report.analysis.va));
}

void DetailedReportWindow::drawServerState(const Report& report) {
    // A report without a server status draws no server line.
    if (report.serverStatus) {
        const ServerLine state = detailedServerLine(
            *report.serverStatus, aircraftColour(report.analysis.official, report.analysis.va));
        dottedText("VA Server", state.value, state.tooltip, true, state.colour);
        // The text below is drawn only when either of its parts holds text; "%s%s" keeps both from
        // being read as a format.
        if (*state.textBelowLead != '\0' || !state.textBelow.get().empty())
            ImGui::TextWrapped("%s%s", state.textBelowLead, state.textBelow.get().c_str());
        // The button is offered only when the state allows resending. A click sends this report's
        // ID to the VA report server.
        if (state.resend && ImGui::Button("Re-send report"))
            sendReport(report.analysis.id, VAInfo::Instance()->getReportServer());
    }
    // A report whose hash did not match shows the red marker and the question text.
    if (!report.valid) {
        reportwidgets::colouredText("INVALID HASH!\n", colour::red);
        ImGui::TextUnformatted(kInvalidHashText);
    }
}

void DetailedReportWindow::drawRunway(const Report& report) {
    const Analysis& analysis = report.analysis;
    // An airport type of 0 draws the red notice in place of the Runway section.
    if (analysis.apt.type == 0) {
        reportwidgets::colouredText("NO AIRPORT / RUNWAY DETECTED. DID YOU LAND ON A RUNWAY?", colour::red);
        return;
    }
    if (!sectionHeader("Runway ", analysis.rwy.begin.name + " / " + analysis.apt.icao, "Runway")) return;
    line("   LDA ", lengthText("%.0f ", analysis.rwy.useable, feet), "Landing distance available");
    line("   TDZ length ", lengthText("%.0f ", analysis.rwy.tdz, feet),
         "Touchdown zone length\n\nIs calculated from LDA\naccording ICAO Annex 14");
}

void DetailedReportWindow::drawApproach(const Report& report) {
    const std::optional<Approach>& app = report.analysis.app;
    if (!app) {
        reportwidgets::colouredText("- CHECK HEIGHT NOT REACHED - ", colour::orange);
        return;
    }
    // The localizer and the glideslope are optional; without a localizer the header reads
    // "VISUAL".
    const ApproachNavaids navaids = approachNavaids(app->nav);
    const std::string kind =
        navaids.localizer ? navaids.localizer->name + "(" + navaids.localizer->ident + ")" : "VISUAL";
    // ImGuiCond_Once opens the header only the first time it appears, so a later collapse by the
    // user is kept.
    ImGui::SetNextItemOpen(true, ImGuiCond_Once);
    if (!sectionHeader("Approach ", kind, "Approach")) return;
    line("   check height ",
         app->checkHeight.getName() + " / " + std::to_string(app->checkHeight.getHeight()) + " ft",
         "Height above touchdowns point, \nwhere approach must be stable.");
    // Deviation lines appear only for the navaids the approach actually had.
    if (navaids.localizer) line("   max LOC deviation ", format("%.2f dots", app->loc_dev.max));
    if (navaids.glideslope) line("   max GS deviation  ", format("%.2f dots", app->gs_dev.max));
    line("   sinkrate (min/max)", format("%+.0f / %+.0f ft/min", app->sinkrate.min, app->sinkrate.max));
    line("   IAS (min/max)", format("%.1f / %.1f kn", app->kias.min, app->kias.max));
    line("   TCH ", format("%+.0f ft", app->crossing_height), "Threshold crossing height");
}

void DetailedReportWindow::drawTouchdowns(const Report& report) {
    const Touchdown_combined& combined = report.analysis.touchdown_combined;
    const std::vector<Touchdown>& touchdowns = report.analysis.touchdowns;
    ImGui::SetNextItemOpen(true, ImGuiCond_Once);
    // The header's value is the highest touchdown rate and the highest vertical G over all
    // touchdowns.
    if (!sectionHeader(touchdownsHeader(combined.touchdown_count),
                       format("%+.0f ft/min | %+.2f G", combined.fpm_agl.max, combined.g_vertical.max), "Touchdowns"))
        return;
    // With at most one touchdown its details are drawn directly; at(0) throws when the list is
    // empty.
    if (combined.touchdown_count <= 1) {
        printTouchdown(touchdowns.at(0));
        return;
    }
    line("   IAS (min/max): ", format("%+.0f / %+.0f kn", combined.kias.min, combined.kias.max),
         "Min / Max indicated airspeed at touchdown");
    line("   Centerline deviation (max): ", lengthText("%.1f ", combined.centerline_dist.max, feet),
         "Max deviation from centerline to touchdowns point");
    line("   Threshold dist. (first TD): ", lengthText("%+.0f ", combined.threshold_dist.min, feet),
         "Distance from threshold to FIRST touchdowns point \n\n positive = behind threshold \n negative = before "
         "threshold");
    line("   Threshold dist. (last TD): ", lengthText("%+.0f ", combined.threshold_dist.max, feet),
         "Distance from threshold to LAST touchdowns point \n\n positive = behind threshold \n negative = before "
         "threshold");
    line("   Pitch attitude (min/max): ", format("%+.1f / %+.1f deg", combined.pitch.min, combined.pitch.max),
         "Min / Max pitch attitude at touchdowns\n(Relative to runway slope)");
    line("   Crab angle (max): ", format("%+.1f deg", combined.crab.max), "Crab angle (yaw) at touchdowns");
    line("   Bank angle (max): ", format("%+.1f deg", combined.bank.max), "Bank angle (roll) at touchdowns");
    // The nodes for single touchdowns are drawn only when the list holds at least two.
    if (touchdowns.size() < 2) return;
    for (std::size_t n = 0; n < touchdowns.size(); ++n) {
        const Touchdown& touchdown = touchdowns[n];
        // The label is built without drawing and numbered from 1. The ID suffix counts from 0, so
        // the node's open state stays the same while the leader changes.
        const std::string label =
            dottedText(" Touchdown " + std::to_string(n + 1),
                       format("%+.0f ft/min | %+.2f G       ", touchdown.fpm_agl, touchdown.g_vertical), "", false,
                       colour::white);
        if (ImGui::TreeNode((label + "###touchdown" + std::to_string(n)).c_str())) {
            printTouchdown(touchdown);
            ImGui::TreePop();
        }
    }
}

void DetailedReportWindow::printTouchdown(const Touchdown& touchdown) {
    line("   Time ", touchdownTimeText(touchdown.timestamp.time));
    line("   IAS ", format("%.0f kn", touchdown.kias), "Indicated airspeed at touchdown");
    line("   Centerline deviation ", lengthText("%+.1f ", touchdown.centerline_dist, feet),
         "Deviation from centerline to touchdown point\n\n positive = right of centerline \n negative = left of "
         "centerline");
    line("   Threshold distance ", lengthText("%+.1f ", touchdown.threshold_dist, feet),
         "Distance from threshold to touchdown point \n\n positive = behind threshold \n negative = before threshold");
    line("   Pitch attitude ", format("%+.1f deg", touchdown.pitch_gnd),
         "Pitch attitude at touchdown\n(Relative to runway slope)");
    line("   Crab angle ", format("%+.1f deg", touchdown.crab),
         "Crab angle (yaw) at touchdown \n\n positive = nose right \n negative = nose left");
    line("   Bank angle ", format("%+.1f deg", touchdown.bank),
         "Bank angle (roll) at touchdown \n\n positive = right bank \n negative = left bank");
    // The absolute value of the direction is shown, so the sign is dropped.
    line("   Wind ", format("%.0f deg / %.0f kn", std::fabs(touchdown.wind_dir), touchdown.wind_kn),
         "Wind direction and speed at the exact moment of touchdown");
}

void DetailedReportWindow::drawRollout(const Report& report) {
    // A report without a rollout draws the orange notice instead of the section.
    const std::optional<Rollout>& rollout = report.analysis.rollout;
    if (!rollout) {
        reportwidgets::colouredText("- ROLLOUT NOT DETECTED - ", colour::orange);
        return;
    }
    ImGui::SetNextItemOpen(true, ImGuiCond_Once);
    if (!ImGui::CollapsingHeader("Rollout ")) return;
    line("   Max centerline deviation: ", lengthText("%.1f ", rollout->centerline_dist.max, feet),
         "Maximum distance from centerline during rollout");
    line("   Max pitch attitude: ", format("%+.1f deg", rollout->pitch.max),
         "Maximum pitch attitude during rollout\n(Measured relative to runway slope)");
    line("   Landing distance (50ft): ", lengthText("%.0f ", rollout->landing_dist50, feet),
         "Distance between a point 50ft above the runway\nand where taxi-speed is reached");
    line("   Landing ground roll: ", lengthText("%.0f ", rollout->roll_dist, feet),
         "Distance between first touchdowns point \nand point where taxi-speed is reached");
    line("   Runway remaining: ", lengthText("%+.0f ", rollout->rwy_remaining, feet),
         "Distance between point where taxi speed was reached\nand and of runway\n\nnegative = runway overshoot");
    // Drawn as the word "true" or "false".
    line("   Go-Around / Touch & Go: ", rollout->go_around ? "true" : "false");
}

void DetailedReportWindow::drawRequirements(const Report& report) {
    // There is no requirements section without an approach.
    if (!report.analysis.app) return;
    ImGui::SetNextItemOpen(true, ImGuiCond_Once);
    if (!ImGui::CollapsingHeader("Requirements ")) return;
    // The messages are sorted into the member groups again in each frame.
    groups = sortGroupResults(report.messages);

    ImGui::SetWindowFontScale(1.2f);
    // Any error group replaces the verdict with the red error text; stabilityVerdict is used only
    // when there are none.
    const Verdict verdict = groups.errorGroups.empty() ? stabilityVerdict(groups) : Verdict{"ERROR! SEE LOG", colour::red};
    reportwidgets::centredText(verdict.text, verdict.colour);
    ImGui::SetWindowFontScale(1.0f);
    ImGui::Separator();

    for (const RequirementGroupResult& group : groups.errorGroups)
        dottedText("[ERROR]" + group.name, "ERROR", group.error, true, colour::red);
    // Failed groups are drawn by type from 2 down to 0, each with its type's name and colour, and
    // a separator follows each block that is not empty.
    for (int type = 2; type >= 0; --type) {
        for (const RequirementGroupResult& group : groups.failedGroups[type])
            dottedText("   " + group.name, REQ_TYPE_NAMES[type], group.description, true, requirementTypeColor(type));
        if (!groups.failedGroups[type].empty()) ImGui::Separator();
    }
    // A type the profile format does not know: listed in red, its lines logged once.
    for (const RequirementGroupResult& group : groups.failedOtherType) {
        // The two lines are written only when logged.first returns true for the shown report and
        // this type, and then only as each line's own limiter allows.
        if (logged.first(shownId, "type " + std::to_string(group.type))) {
            if (unknownTypeNameLines().allow()) Log(ERROR, "Requirement type %d does not exist. (names)", group.type);
            if (unknownTypeColorLines().allow()) Log(ERROR, "Requirement type %d does not exist. (color)", group.type);
        }
        dottedText("   " + group.name, "TYPE ERROR", group.description, true, colour::red);
    }
    if (!groups.failedOtherType.empty()) ImGui::Separator();
    // Passed groups are drawn in green and groups that are not required in grey, each block
    // followed by a separator when it has any entries.
    for (const RequirementGroupResult& group : groups.passedGroups)
        dottedText("   " + group.name, "OK", group.description, true, colour::green);
    if (!groups.passedGroups.empty()) ImGui::Separator();
    for (const RequirementGroupResult& group : groups.notRequiredGroups)
        dottedText("   " + group.name, "not required", group.description, true, colour::grey);
    if (!groups.notRequiredGroups.empty()) ImGui::Separator();
}
