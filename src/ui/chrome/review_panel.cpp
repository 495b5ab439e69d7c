/*
 * Draws the frame of a review side panel and keeps its folded state. A panel is folded when its id
 * is in `chrome.collapsed_review_panels`, and a click on the chevron in `review_panel_header` adds
 * or removes that id. The caller supplies the body as a function, which is not called while the
 * panel is folded.
 */
#include "ui/chrome/review_panel.h"

#include "ui/i18n/i18n.h"
#include "ui/widgets/bidi_text.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace calvera::ui {

bool review_panel_collapsed(const ChromeState& chrome, std::string_view panel_id)
{
    return chrome.collapsed_review_panels.contains(std::string(panel_id));
}

float review_panel_width(bool collapsed, float dragged)
{
    if (collapsed)
        return kReviewPanelCollapsedWidth;
    // The negated test also catches NaN, which `std::clamp` would pass through.
    if (!(dragged > 0))
        return kReviewPanelWidth;
    return std::clamp(dragged, kReviewPanelMinWidth, kReviewPanelMaxWidth);
}

std::string_view review_panel_chevron(bool collapsed, bool rtl)
{
    // In a left to right interface the open panel shows "»" and the folded one "«"; right to left
    // swaps them.
    const bool right = collapsed == rtl;
    return right ? "\xc2\xbb" : "\xc2\xab";
}

bool review_panel_header(ChromeState& chrome, std::string_view panel_id, std::string_view title, bool rtl,
                         const std::function<void()>& content)
{
    const bool collapsed = review_panel_collapsed(chrome, panel_id);
    // Keeps "##title" and "##body" of two panels apart in ImGui's ids.
    ImGui::PushID(panel_id.data(), panel_id.data() + panel_id.size());
    constexpr float kChevronSize = 24, kSpacing = 6;
    const float start_x = ImGui::GetCursorPosX();
    const float avail = ImGui::GetContentRegionAvail().x;
    // In the Arabic interface the row starts at the right: the chevron, then the title to its left.
    if (rtl)
        ImGui::SetCursorPosX(start_x + std::max(0.0f, avail - kChevronSize));
    const WidgetResponse chevron =
        bidi_button(review_panel_chevron(collapsed, rtl), false, BidiButtonKind::Standard, kChevronSize, kChevronSize);
    if (chevron.hovered)
        show_tooltip(tr(collapsed ? "Expand" : "Collapse"), rtl);
    if (!collapsed) {
        ImGui::SameLine(0, kSpacing);
        // The title takes the rest of the row, read from its start edge.
        if (rtl)
            ImGui::SetCursorPosX(start_x);
        const float title_width = std::max(10.0f, avail - kChevronSize - kSpacing);
        ImGui::BeginChild("##title", ImVec2(title_width, kChevronSize), false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
        (void)bidi_label(title, rtl, 0, LabelColour::Strong, rtl ? BidiAlign::Right : BidiAlign::Left);
        ImGui::EndChild();
    }
    // `collapsed` was read before the click and is not refreshed, so the rest of this frame is
    // still drawn in the old state.
    if (chevron.clicked) {
        if (collapsed)
            chrome.collapsed_review_panels.erase(std::string(panel_id));
        else
            chrome.collapsed_review_panels.insert(std::string(panel_id));
    }
    if (!collapsed) {
        ImGui::Dummy(ImVec2(0, 4));
        if (ImGui::BeginChild("##body", ImVec2(0, 0), false)) {
            ImGui::BeginGroup();
            content();
            ImGui::EndGroup();
        }
        // ImGui wants EndChild after BeginChild even when that returned false, so it stands
        // outside the condition.
        ImGui::EndChild();
    }
    ImGui::PopID();
    return chevron.clicked;
}

}
