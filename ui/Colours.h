// The colours the windows share, as Dear ImGui takes them: the text colours
// and the dark blue-grey behind the windows.
#pragma once
#include "imgui.h"

namespace colour {

inline const ImVec4 white(1.0f, 1.0f, 1.0f, 1.0f);
inline const ImVec4 yellow(1.0f, 1.0f, 0.0f, 1.0f);
inline const ImVec4 orange(0.89f, 0.32f, 0.03f, 1.0f);
inline const ImVec4 red(1.0f, 0.0f, 0.0f, 1.0f);
inline const ImVec4 green(0.2f, 0.9f, 0.2f, 1.0f);
inline const ImVec4 lightGreen(0.56f, 0.93f, 0.56f, 1.0f);
inline const ImVec4 grey(0.6f, 0.6f, 0.6f, 1.0f);

// Behind the windows without the simulator's decoration (the head-up windows,
// the short report, the splash): partly see-through.
inline const ImVec4 background(0.149f, 0.196f, 0.251f, 0.8f);
// Behind the decorated windows: none of it shows, the decoration does.
inline const ImVec4 clearBackground(background.x, background.y, background.z, 0.0f);

}  // namespace colour
