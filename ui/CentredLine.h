// One line of the live windows' head-up text: horizontally centred in the
// window, at a font scale and in a colour; the font scale is back at 1.0
// afterwards. Inside a window's buildInterface only.
#pragma once
#include "imgui.h"

// The font scales of the head-up lines and of the window's heading.
constexpr float kLineScale = 1.1f;
constexpr float kCaptionScale = 0.8f;

// The text is shown as it is (it may come from a downloaded profile), never
// used as a format.
void centredLine(const char* text, float fontScale, const ImVec4& colour);
