/*
 * Wraps Dear ImGui controls so that each, after drawing, records its rectangle under its label in
 * the map handed to trackControls. beginControlFrame empties that map at the start of each frame;
 * without a map nothing is recorded. Text fields adapt std::string to fixed char buffers and write
 * back only on an edit, and inputInteger builds on them through leadingInteger. buttonCheck runs a
 * condition text through ConditionCheck and shows the status, and two helpers place the next
 * dialog on the display.
 */
#include "ui/PreferencesWidgets.h"

#include <climits>
#include <cstdlib>
#include <exception>
#include <vector>

#include "core/Log.h"
#include "rules/ConditionCheck.h"
#include "ui/WidgetHelpers.h"

namespace prefs {

int leadingInteger(const std::string& text) {
    // strtol reads the leading number and the result is clamped to int. "42abc" gives 42,
    // "99999999999" gives INT_MAX where long is wider than int, and text without digits gives 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

namespace {

// Null while nobody asked for the record; the pointer is stored as given and never freed here.
ControlSpots* trackedControls = nullptr;

template <typename Draw>
bool noted(const char* label, Draw&& draw) {
    // Records after drawing because GetItemRectMin and GetItemRectMax read the item just drawn.
    const bool result = draw();
    noteControl(label);
    return result;
}

}  // namespace

void trackControls(ControlSpots* spots) { trackedControls = spots; }

void beginControlFrame() {
    if (trackedControls) trackedControls->clear();
}

void noteControl(const char* label) {
    // A later control with the same label overwrites the earlier rectangle.
    if (trackedControls) (*trackedControls)[label] = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
}

bool button(const char* label, const ImVec2& size) {
    return noted(label, [&] { return ImGui::Button(label, size); });
}
bool radioButton(const char* label, int* value, int buttonValue) {
    return noted(label, [&] { return ImGui::RadioButton(label, value, buttonValue); });
}
bool radioButton(const char* label, bool active) {
    return noted(label, [&] { return ImGui::RadioButton(label, active); });
}
bool checkbox(const char* label, bool* value) {
    return noted(label, [&] { return ImGui::Checkbox(label, value); });
}
bool selectable(const char* label, bool selected) {
    return noted(label, [&] { return ImGui::Selectable(label, selected); });
}
bool beginCombo(const char* label, const char* preview) {
    return noted(label, [&] { return ImGui::BeginCombo(label, preview); });
}
bool combo(const char* label, int* current, const char* const items[], int count) {
    return noted(label, [&] { return ImGui::Combo(label, current, items, count); });
}
bool collapsingHeader(const char* label, ImGuiTreeNodeFlags flags) {
    return noted(label, [&] { return ImGui::CollapsingHeader(label, flags); });
}
bool treeNode(const char* label) {
    return noted(label, [&] { return ImGui::TreeNode(label); });
}
bool beginTabItem(const char* label) {
    return noted(label, [&] { return ImGui::BeginTabItem(label); });
}
bool sliderInt(const char* label, int* value, int min, int max, const char* format) {
    return noted(label, [&] { return ImGui::SliderInt(label, value, min, max, format); });
}

namespace {

// The text in a buffer of the field's size, cut to fit.
std::vector<char> fieldBuffer(const std::string& text, std::size_t bufferSize) {
    // The buffer is zero-filled and at most bufferSize - 1 bytes are copied, so it always ends in
    // a terminator; kEditorField holds 2047 bytes of text. bufferSize must be at least 1.
    std::vector<char> buffer(bufferSize, '\0');
    text.copy(buffer.data(), bufferSize - 1);
    return buffer;
}

}  // namespace

bool inputText(const char* label, std::string& text, std::size_t bufferSize, float width,
               ImGuiInputTextFlags flags) {
    // The buffer is rebuilt from the string every frame, and the string is replaced only on an
    // edit. A text longer than the buffer is therefore shown cut but kept whole until the pilot
    // edits it.
    std::vector<char> buffer = fieldBuffer(text, bufferSize);
    if (width > 0) ImGui::SetNextItemWidth(width);
    const bool edited = ImGui::InputText(label, buffer.data(), buffer.size(), flags);
    noteControl(label);
    if (!edited) return false;
    text = buffer.data();
    return true;
}

bool inputTextMultiline(const char* label, std::string& text, std::size_t bufferSize, const ImVec2& size,
                        ImGuiInputTextFlags flags) {
    std::vector<char> buffer = fieldBuffer(text, bufferSize);
    const bool edited = ImGui::InputTextMultiline(label, buffer.data(), buffer.size(), size, flags);
    noteControl(label);
    if (!edited) return false;
    text = buffer.data();
    return true;
}

void inputInteger(const char* label, int& value, std::size_t bufferSize, float width,
                  ImGuiInputTextFlags flags) {
    std::string text = std::to_string(value);
    if (inputText(label, text, bufferSize, width, flags)) value = leadingInteger(text);
}

}  // namespace prefs

void HelpMarker(const char* text) {
    ImGui::SameLine();
    helpIcon(text);
}

void helpIcon(const char* text) {
    ImGui::TextDisabled("\uf059");
    prefs::noteControl(text);
    if (ImGui::IsItemHovered()) WrappedTooltip(text);
}

namespace {

int checkCondition(const std::string& text) {
    try {
        ConditionCheck condition;
        if (!condition.setCondition(text)) return 3;
        // Text starting with '#' is parsed but not evaluated, and reads as not met.
        if (text.empty() || text[0] == '#') return 2;
        const ConditionResult result = condition.isMet();
        if (result.error) return 3;
        return result.met ? 1 : 2;
    } catch (const std::exception& e) {
        Log(ERROR, "Could not check the condition: %s", e.what());
    }
    return 3;
}

}  // namespace

void buttonCheck(const std::string& text, int& state) {
    // The condition text after ## makes the id, so Check buttons of different texts stay distinct
    // while all showing "Check".
    const std::string label = "Check## " + text;
    if (prefs::button(label.c_str())) state = checkCondition(text);
    static const char* const kStatus[] = {"", "Status: OK (currently: true)", "Status: OK (currently: false)",
                                          "Status: ERROR"};
    ImGui::SameLine();
    // State 0 and values outside 0 to 3 show no status text.
    ImGui::TextUnformatted(state >= 0 && state <= 3 ? kStatus[state] : "");
}

void autoAlignModalWindow() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // A pivot of 0.5 centres the window on the display's midpoint. ImGuiCond_Always reapplies
    // position and width every frame, so the dialog follows changes of the display size.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(display.x - 10, 0), ImGuiCond_Always);
}

void centreNextDialog() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // ImGuiCond_Appearing applies the position only on the frame the window appears.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
}
