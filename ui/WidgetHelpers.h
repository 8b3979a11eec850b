// Small Dear ImGui widgets the windows share: buttons with tooltips and
// optional colours, a flat icon button, aligned text, a formatted ID and a
// tooltip that wraps within its window. Inside a window's buildInterface only.
#pragma once
#include "imgui.h"

// A colour argument with this value leaves the style's colour as it is.
constexpr ImU32 KeepColor = 0x00010101;

namespace ImGui {

enum AlignTy { Left = 0, Center = 1, Right = 2 };

// The width of one icon glyph, measured once per process.
extern float gWidthIconBtn;

// A button of the given size ((0, 0): fitted to the label) with an optional
// tooltip and text and button colours; true when pressed.
bool ButtonTooltip(const char* label, const char* tooltip = nullptr, ImU32 textColor = KeepColor,
                   ImU32 buttonColor = KeepColor, const ImVec2& size = ImVec2(0, 0));
bool SmallButtonTooltip(const char* label, const char* tooltip = nullptr, ImU32 textColor = KeepColor,
                        ImU32 buttonColor = KeepColor);
// A flat icon button, optionally at the right edge of the content region.
bool ButtonIcon(const char* label, const char* tooltip = nullptr, bool alignRight = false);
float GetWidthIconBtn(bool withSpacing = false);
// One text in the rest of the line: left, centred or (any other value) right.
void TextAligned(AlignTy align, const char* text);
// Pushes the formatted text (at most 499 characters) as an ID; pop with PopID.
void PushID_formatted(const char* format, ...) IM_FMTARGS(1);

}  // namespace ImGui

// A tooltip that is as wide as its text and never wider than the window.
void WrappedTooltip(const char* text);
