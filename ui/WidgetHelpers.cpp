/*
 * Wraps Dear ImGui buttons so that a text colour and a button colour are pushed only when they
 * differ from the KeepColor value, and a tooltip shows when the item is hovered. The icon button
 * builds on the tooltip button with a flat grey style. The icon width is measured on first use and
 * cached. WrappedTooltip sizes its tooltip to the text, bounded by the display, and logs failures
 * through a shared repeatable line.
 */
#include "ui/WidgetHelpers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <limits>

#include "core/Log.h"
#include "core/RepeatableLine.h"

namespace {
// A tooltip is drawn every frame while it shows.
gw::RepeatableLine tooltipLines{10, gw::RepeatableLine::kMinute, ERROR, "Could not draw WrappedTooltip"};
}  // namespace

namespace ImGui {
namespace {
// The wrap width of a hover tooltip: longer text breaks onto more lines.
constexpr float kTooltipWrap = 300.0f;
// The window-maximize icon: the glyph an icon button is measured by.
const char* const kMeasuredIcon = "\uf2d0";

void tooltipOnHover(const char* tooltip) {
    // IsItemHovered refers to the item drawn last, so this must follow the button directly.
    if (!tooltip || !IsItemHovered()) return;
    BeginTooltip();
    PushTextWrapPos(kTooltipWrap);
    TextUnformatted(tooltip);
    PopTextWrapPos();
    EndTooltip();
}

// Draws the button (a colour given pushed for it alone) with an optional text
// colour and tooltip; true when pressed.
template <typename Draw>
bool colouredButton(ImU32 textColor, ImU32 buttonColor, const char* tooltip, Draw&& draw) {
    // The colours are pushed text first and popped in reverse. The button colour comes off right
    // after the draw, and the text colour before the tooltip, so the tooltip keeps the style's own
    // colours.
    const bool textPushed = textColor != KeepColor;
    if (textPushed) PushStyleColor(ImGuiCol_Text, textColor);
    bool pressed = false;
    if (buttonColor != KeepColor) {
        PushStyleColor(ImGuiCol_Button, buttonColor);
        pressed = draw();
        PopStyleColor();
    } else {
        pressed = draw();
    }
    if (textPushed) PopStyleColor();
    tooltipOnHover(tooltip);
    return pressed;
}

}  // namespace

// NaN marks "not measured yet"; GetWidthIconBtn fills it in.
float gWidthIconBtn = std::numeric_limits<float>::quiet_NaN();

bool ButtonTooltip(const char* label, const char* tooltip, ImU32 textColor, ImU32 buttonColor, const ImVec2& size) {
    return colouredButton(textColor, buttonColor, tooltip, [&] { return Button(label, size); });
}

bool SmallButtonTooltip(const char* label, const char* tooltip, ImU32 textColor, ImU32 buttonColor) {
    return colouredButton(textColor, buttonColor, tooltip, [&] {
        // Zero padding and spacing apply to this small button alone and are popped together
        // afterwards.
        PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
        PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        const bool pressed = SmallButton(label);
        PopStyleVar(2);
        return pressed;
    });
}

bool ButtonIcon(const char* label, const char* tooltip, bool alignRight) {
    // These are grey text, a transparent button and the scrollbar grab colour on hover; all three
    // are popped together after the button.
    PushStyleColor(ImGuiCol_Text, IM_COL32(0xB0, 0xB0, 0xB0, 0xFF));
    PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    PushStyleColor(ImGuiCol_ButtonHovered, GetStyleColorVec4(ImGuiCol_ScrollbarGrab));
    if (alignRight)
        SetCursorPosX(GetWindowContentRegionMax().x - GetWidthIconBtn(false) - GetStyle().ItemSpacing.x);
    const bool pressed = ButtonTooltip(label, tooltip, KeepColor, KeepColor, ImVec2(0, 0));
    PopStyleColor(3);
    return pressed;
}

float GetWidthIconBtn(bool withSpacing) {
    // Measured with the font current at the first call and reused afterwards, so later font scale
    // changes leave it as it is.
    if (std::isnan(gWidthIconBtn)) gWidthIconBtn = CalcTextSize(kMeasuredIcon).x;
    return gWidthIconBtn + (withSpacing ? GetStyle().ItemSpacing.x : 0.0f);
}

void TextAligned(AlignTy align, const char* text) {
    if (align != Left) {
        const float available = GetContentRegionAvail().x;
        const float width = CalcTextSize(text).x;
        // With 200 available and text 60 wide, centring moves the cursor by 70. Right alignment
        // with a spacing of 8 moves it by 132.
        const float offset = align == Center ? available * 0.5f - width * 0.5f
                                             : available - width - GetStyle().ItemSpacing.x;
        SetCursorPosX(GetCursorPosX() + offset);
    }
    TextUnformatted(text);
}

void PushID_formatted(const char* format, ...) {
    char id[500];
    va_list arguments;
    va_start(arguments, format);
    // A longer result is cut to the buffer, leaving at most 499 characters.
    std::vsnprintf(id, sizeof id, format, arguments);
    va_end(arguments);
    PushID(id);
}

}  // namespace ImGui

void WrappedTooltip(const char* text) {
    try {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        const float maxWidth = display.x - 5;
        const float maxHeight = display.y - 5;
        // On a 1920 by 1080 display, a text 400 wide gives a minimum width of 420 and a maximum
        // size of 1915 by 1075.
        const float minWidth = std::min(maxWidth, ImGui::CalcTextSize(text).x + 20);
        ImGui::SetNextWindowSizeConstraints(ImVec2(minWidth, 0), ImVec2(maxWidth, maxHeight));
        ImGui::BeginTooltip();
        ImGui::TextWrapped("%s", text);
        ImGui::EndTooltip();
    } catch (const std::exception& e) {
        if (tooltipLines.allow()) Log(ERROR, "Could not draw WrappedTooltip: %s", e.what());
    }
}
