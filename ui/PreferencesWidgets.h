// Controls the settings window's pages share: help markers, the condition
// "Check" button, dialog placement and text fields over std::string with the
// byte limits of the window's fields. Inside a window's buildInterface only.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "imgui.h"

namespace prefs {

// The button colour of a page with unsaved changes.
const ImVec4 kUnsavedRed(0.39f, 0.0f, 0.0f, 1.0f);

// Buffer sizes of the text fields (the text holds one byte less).
constexpr std::size_t kLongField = 4096;
constexpr std::size_t kEditorField = 2048;

// A base-10 integer at the start of the text (leading blanks and one sign
// allowed, reading stops at the first other character); 0 without digits,
// limited to the range of int.
int leadingInteger(const std::string& text);

// Where the window's controls were drawn in its last frame, by label, in the
// coordinates of its interface (minimum and maximum corner). Kept only while
// someone asked for it: tests find the controls a pilot clicks.
using ControlSpots = std::map<std::string, std::pair<ImVec2, ImVec2>>;
void trackControls(ControlSpots* spots);
// Starts a frame's record (the controls of earlier frames are forgotten).
void beginControlFrame();
// Records the last item drawn under the label.
void noteControl(const char* label);

// Dear ImGui's controls, recorded under their label.
bool button(const char* label, const ImVec2& size = ImVec2(0, 0));
bool radioButton(const char* label, int* value, int buttonValue);
bool radioButton(const char* label, bool active);
bool checkbox(const char* label, bool* value);
bool selectable(const char* label, bool selected);
bool beginCombo(const char* label, const char* preview);
bool combo(const char* label, int* current, const char* const items[], int count);
bool collapsingHeader(const char* label, ImGuiTreeNodeFlags flags = 0);
bool treeNode(const char* label);
bool beginTabItem(const char* label);
bool sliderInt(const char* label, int* value, int min, int max, const char* format);

// A text field over `text`, cut to the buffer when longer; the text changes
// only when the pilot edits it. True when edited.
bool inputText(const char* label, std::string& text, std::size_t bufferSize, float width = 0.0f,
               ImGuiInputTextFlags flags = 0);
bool inputTextMultiline(const char* label, std::string& text, std::size_t bufferSize, const ImVec2& size,
                        ImGuiInputTextFlags flags = 0);
// A text field over an integer: shows it in decimal and reads the edited
// text back with leadingInteger.
void inputInteger(const char* label, int& value, std::size_t bufferSize, float width,
                  ImGuiInputTextFlags flags = 0);

}  // namespace prefs

// A help icon on the line of the control before it; hovering shows the text.
// The icon is recorded under its text (noteControl).
void HelpMarker(const char* text);
// The same icon where the cursor is.
void helpIcon(const char* text);

// The "Check" button of one condition text and its status text after it. A
// press evaluates the text once against the live values: `state` 1 met, 2 not
// met (an empty text or a marker is not evaluated and reads so), 3 error.
void buttonCheck(const std::string& text, int& state);

// Places the next window begun (a modal dialog): centred on the display, the
// display's width less 10, automatic height; on every frame.
void autoAlignModalWindow();

// Centres the next window begun on the display when it appears (dialogs that
// size themselves).
void centreNextDialog();
