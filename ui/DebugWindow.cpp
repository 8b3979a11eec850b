/*
 * Builds the debug window's Log, Status and Datarefs tabs in each frame, keeping any exception
 * from a page inside that page's tab so the tab, child and tree stacks stay balanced. The log page
 * filters the shared log through logRows under logMutex. It copies the texts of the visible rows
 * only, under the lock, and draws them after the lock is released, with the user ID shortened.
 * Conditions evaluated by the status page hold back what they log and write it once per condition
 * text.
 */
#include "ui/DebugWindow.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "analysis/Recorder.h"
#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "rules/AircraftConfig.h"
#include "rules/ConditionCheck.h"
#include "ui/DebugTexts.h"
#include "ui/WidgetHelpers.h"

namespace {

const ImVec4 kFatalColour(1.0f, 0.0f, 0.0f, 1.0f);
const ImVec4 kErrorColour(1.0f, 0.5f, 0.0f, 1.0f);

// Kept for the process lifetime, across re-enables: whether the log page
// follows the end of the log.
bool autoscroll = false;

// Closes the child region begun last, also when its contents raise an error.
template <typename Body>
void inChild(const char* id, bool border, ImGuiWindowFlags flags, Body&& body) {
    // Dear ImGui needs EndChild after every BeginChild, whatever BeginChild returned. The catch
    // ends the child and rethrows, so buildTab sees the error with the child stack already closed.
    ImGui::BeginChild(id, ImVec2(0, 0), border, flags);
    try {
        body();
    } catch (...) {
        ImGui::EndChild();
        throw;
    }
    ImGui::EndChild();
}

}  // namespace

DebugWindow::UserIdMask DebugWindow::userIdMask() {
    const GeneralConfig* settings = GeneralConfig::Instance();
    // Without a user ID both texts are empty, and maskSecret then leaves every text unchanged.
    if (settings->getUserID().is_nil()) return {};
    return {settings->getUserIDString(), settings->getUserIDLogString()};
}

std::string DebugWindow::shownText(const std::string& text) {
    const UserIdMask mask = userIdMask();
    return maskSecret(text, mask.whole, mask.shown);
}

// Starts 600 by 445 and can be resized from 600 by 445 up to 3000 by 3000.
DebugWindow::DebugWindow(WndMode mode) : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 445, 600, 0}) {
    SetWindowTitle("Glideward: Debug");
    SetWindowResizingLimits(600, 445, 3000, 3000);
    // Developer mode starts the log page at DEBUG (0), otherwise at INFO (1).
    displayLevel = GeneralConfig::Instance()->devMode ? 0 : 1;
}

std::string DebugWindow::SingleConditionCheckDebugToString(ConditionCheck& condition) {
    const ConditionResult result = condition.isMet();
    if (result.error) return "[ERROR] " + *result.error;
    return result.met ? "1" : "0";
}

std::string DebugWindow::conditionLine(ConditionCheck& condition) {
    // An open node evaluates its conditions every frame: what an evaluation
    // logs is written the first time for the condition's text only (a syntax
    // error's line carries the live values, so the text stands for the cause).
    LogHold hold;
    const std::string line = SingleConditionCheckDebugToString(condition);
    const std::vector<HeldLogLine> lines = hold.release();
    // insert(...).second is true only the first time a condition text is seen. Only then are the
    // held lines written; on later frames they are not.
    if (!lines.empty() && conditionsLogged.insert(condition.getCondition()).second) writeHeldLines(lines);
    return line;
}

void DebugWindow::buildInterface() {
    if (!ImGui::BeginTabBar("MyTabBar")) return;
    // The && stops at the first tab that fails, so later tabs are not built in this frame, while
    // EndTabBar still runs. With a disabled profile the Datarefs tab is left out and counts as
    // built.
    const bool built = buildTab("Log", [this] { buildLogPage(); }) &&
                       buildTab("Status", [this] { buildStatusPage(); }) &&
                       (!AircraftConfig::Instance()->enabled || buildTab("Datarefs", [this] { buildDatarefsPage(); }));
    ImGui::EndTabBar();
    // lastError is cleared only after a frame without error, so the same error is logged again if
    // it comes back after such a frame.
    if (built) lastError.clear();
}

bool DebugWindow::buildTab(const char* label, const std::function<void()>& page) {
    // A tab that is not selected builds nothing and counts as built.
    if (!ImGui::BeginTabItem(label)) return true;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The tree depth before the page, so that nodes left open by an exception can be popped back
    // to it.
    const int treeDepth = window->DC.TreeDepth;
    bool built = true;
    try {
        page();
    } catch (const std::exception& e) {
        // A window open for minutes would otherwise log this line every frame.
        if (lastError != e.what()) {
            lastError = e.what();
            Log(ERROR, "%s", e.what());
        }
        while (window->DC.TreeDepth > treeDepth) ImGui::TreePop();
        built = false;
    }
    ImGui::EndTabItem();
    return built;
}

void DebugWindow::buildLogPage() {
    // RadioButton writes 0, 1 or 2 into displayLevel; logRows.update is given that level on the
    // same frame.
    ImGui::Checkbox("auto scroll       ", &autoscroll);
    ImGui::SameLine();
    ImGui::TextUnformatted("   LOG LEVEL:");
    ImGui::SameLine();
    ImGui::RadioButton("DEBUG", &displayLevel, 0);
    ImGui::SameLine();
    ImGui::RadioButton("INFO", &displayLevel, 1);
    ImGui::SameLine();
    ImGui::RadioButton("ERROR", &displayLevel, 2);
    ImGui::SameLine();
    if (ImGui::SmallButtonTooltip("Clear", "Clears the whole log", KeepColor, KeepColor)) {
        // Clearing takes the same lock as the threads that log.
        std::lock_guard<std::mutex> lock(logMutex());
        log_vector.clear();
    }
    ImGui::SameLine();
    if (ImGui::SmallButtonTooltip("Copy", "Copies the whole log to clipboard", KeepColor, KeepColor)) {
        std::string all;
        {
            std::lock_guard<std::mutex> lock(logMutex());
            all = joinLogLines(log_vector);
        }
        // The text is joined under the lock and masked after it is released; an empty log leaves
        // the clipboard unchanged.
        if (!all.empty()) ImGui::SetClipboardText(shownText(all).c_str());
    }

    inChild("Scrolling", true, ImGuiWindowFlags_HorizontalScrollbar, [this] {
        {
            std::lock_guard<std::mutex> lock(logMutex());
            logRows.update(log_vector, displayLevel);
        }
        // Only the rows in view are drawn; their texts are copied under the
        // log's lock and drawn after it is released, so a thread that logs
        // never waits for the drawing.
        const UserIdMask mask = userIdMask();
        std::vector<std::string> texts;
        ImGuiListClipper clipper;
        // The clipper is given the count of filtered rows and returns, step by step, the row
        // ranges that are in view.
        clipper.Begin(static_cast<int>(logRows.size()));
        while (clipper.Step()) {
            const auto from = static_cast<std::size_t>(clipper.DisplayStart);
            const auto to = static_cast<std::size_t>(clipper.DisplayEnd);
            texts.clear();
            {
                std::lock_guard<std::mutex> lock(logMutex());
                for (std::size_t row = from; row < to; ++row) texts.push_back(logRows.text(log_vector, row));
            }
            for (std::size_t row = from; row < to; ++row) {
                std::string& text = texts[row - from];
                // The quick find avoids copying rows that do not hold the ID.
                if (!mask.whole.empty() && text.find(mask.whole) != std::string::npos)
                    text = maskSecret(text, mask.whole, mask.shown);
                const LogLineLook look = logRows[row].look;
                if (look != LogLineLook::Plain)
                    ImGui::PushStyleColor(ImGuiCol_Text, look == LogLineLook::Fatal ? kFatalColour : kErrorColour);
                // The text is passed as a begin and end pair, so it is never read as a format and
                // needs no terminator.
                ImGui::TextUnformatted(text.data(), text.data() + text.size());
                if (look != LogLineLook::Plain) ImGui::PopStyleColor();
            }
        }
        // Called after the rows, so the view keeps the last row at the bottom.
        if (autoscroll) ImGui::SetScrollHereY(1.0f);
    });
}

void DebugWindow::buildDatarefsPage() {
    inChild("Scrolling", false, 0, [] {
        // The Default and Custom headers show only the word "deprecated".
        if (ImGui::CollapsingHeader("Default")) ImGui::TextUnformatted("deprecated");
        if (ImGui::CollapsingHeader("Custom")) ImGui::TextUnformatted("deprecated");
        if (ImGui::CollapsingHeader("Requirement")) {
            const AllDref& live = Recorder::Instance()->liveSnapshot;
            std::string text;
            char value[64];
            for (const std::string& name : live.heldNames()) {
                // A held name without a number shows "-1.000000".
                std::snprintf(value, sizeof value, "%f", live.heldNumber(name).value_or(-1.0));
                text += name + " = " + value + "\n\r";
            }
            ImGui::TextUnformatted(text.c_str());
        }
    });
}
