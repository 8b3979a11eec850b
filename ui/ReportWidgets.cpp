/*
 * Draws the small ImGui pieces both report windows share: text in a pushed colour with a wrapped
 * tooltip on hover, the same text centred, a rectangle around the last item, and the not-saved
 * line. Each depends on ImGui's current window and last item.
 */
#include "ui/ReportWidgets.h"

#include "ui/ReportView.h"
#include "ui/WidgetHelpers.h"

namespace reportwidgets {

void colouredText(const std::string& text, const ImVec4& colour, const std::string& tooltip) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    if (!tooltip.empty() && ImGui::IsItemHovered()) WrappedTooltip(tooltip.c_str());
}

void centredText(const std::string& text, const ImVec4& colour, const std::string& tooltip) {
    // Half the window width less half the text width centres the text; e.g. a 600-wide window and
    // 120-pixel text start at x 240.
    ImGui::SetCursorPosX(ImGui::GetWindowWidth() * 0.5f - ImGui::CalcTextSize(text.c_str()).x * 0.5f);
    colouredText(text, colour, tooltip);
}

void frameLastItem(const ImVec4& colour) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 8, min.y - 2), ImVec2(max.x + 8, max.y + 2),
                                        ImGui::ColorConvertFloat4ToU32(colour), 0.0f, 0, 1.0f);
}

void notSavedLine() { centredText("[ERROR] Report not saved. See log for details.", colour::red); }

}  // namespace reportwidgets
