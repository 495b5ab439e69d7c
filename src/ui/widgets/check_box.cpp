/*
 * Draws a check box with its caption, leaving the order to ImGui in a left-to-right interface and
 * placing caption and box itself otherwise.
 */
#include "ui/widgets/check_box.h"

#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace calvera::ui {

bool check_box(std::string_view id, std::string_view text, bool& value, bool rtl, CheckBoxPlace place)
{
    std::string label = widget_label(text, rtl);
    if (!rtl)
        return ImGui::Checkbox((label + "##" + std::string(id)).c_str(), &value);
    // The toolkit draws its caption after the box; here the caption comes first and the box after.
    if (const std::size_t ids = label.find("###"); ids != std::string::npos)
        label.resize(ids);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = ImGui::CalcTextSize(label.c_str()).x + style.ItemInnerSpacing.x + ImGui::GetFrameHeight();
    if (place == CheckBoxPlace::LineEnd)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label.c_str());
    // Must be read before the box becomes the last item.
    const bool caption_clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    ImGui::SameLine(0, style.ItemInnerSpacing.x);
    bool toggled = ImGui::Checkbox(("##" + std::string(id)).c_str(), &value);
    // Flipping both keeps the result true to the value: if the box had toggled in this frame too,
    // the two changes would cancel out.
    if (caption_clicked) {
        value = !value;
        toggled = !toggled;
    }
    return toggled;
}

}
