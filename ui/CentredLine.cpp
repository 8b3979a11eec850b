/*
 * Draws one line centred in the window, in a colour and at a font scale, then restores the colour
 * and a font scale of 1.0.
 */
#include "ui/CentredLine.h"

#include "ui/WidgetHelpers.h"

void centredLine(const char* text, float fontScale, const ImVec4& colour) {
    ImGui::SetWindowFontScale(fontScale);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextAligned(ImGui::Center, text);
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
}
