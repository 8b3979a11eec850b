// Colours compared exactly, component by component: the windows draw the
// very constants the code names.
#pragma once
#include "imgui.h"

inline bool sameColour(const ImVec4& a, const ImVec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
