// Drawing pieces the two report windows share: coloured and centred texts with
// a tooltip, the thin frame around a badge or a verdict, and the line of a
// report that is not saved. Inside a window's buildInterface only.
#pragma once
#include <string>

#include "imgui.h"

namespace reportwidgets {

// The text in the colour; `tooltip` (when not empty) while it is hovered.
void colouredText(const std::string& text, const ImVec4& colour, const std::string& tooltip = "");
// The same, centred in the window on the text's own width.
void centredText(const std::string& text, const ImVec4& colour, const std::string& tooltip = "");
// A one-pixel frame in the colour, 8 pixels wider and 2 higher on each side
// than the last item.
void frameLastItem(const ImVec4& colour);
// The red line both windows show for a report whose automatic save failed,
// until a save succeeds.
void notSavedLine();

}  // namespace reportwidgets
