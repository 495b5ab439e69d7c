#include "ui/widgets/group_frame.h"

#include "ui/theme/theme_style.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace calvera::ui {

GroupFrame begin_group_frame()
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    GroupFrame frame;
    frame.top = Point2{at.x, at.y};
    frame.width = std::max(ImGui::GetContentRegionAvail().x, 2 * kGroupFrameMargin);
    // The toolkit measures the room left in a row against these edges; pulling them in by the
    // margin is what keeps the right (or, mirrored, the left) margin of wrapped content.
    frame.saved_content_right = window->ContentRegionRect.Max.x;
    frame.saved_work_right = window->WorkRect.Max.x;
    const float inner_right = at.x + frame.width - kGroupFrameMargin;
    window->ContentRegionRect.Max.x = inner_right;
    window->WorkRect.Max.x = inner_right;
    ImGui::SetCursorScreenPos(ImVec2(at.x + kGroupFrameMargin, at.y + kGroupFrameMargin));
    ImGui::BeginGroup();
    return frame;
}

Rect end_group_frame(const GroupFrame& frame, std::uint32_t outline)
{
    ImGui::EndGroup();
    const float content_bottom = ImGui::GetItemRectMax().y;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->ContentRegionRect.Max.x = frame.saved_content_right;
    window->WorkRect.Max.x = frame.saved_work_right;
    const Rect rect{frame.top, {frame.top.x + frame.width, content_bottom + kGroupFrameMargin}};
    // Half a stroke in, so the whole line falls inside the frame's rectangle.
    const float inset = kGroupFrameStroke / 2;
    ImGui::GetWindowDrawList()->AddRect(ImVec2(rect.min.x + inset, rect.min.y + inset),
                                        ImVec2(rect.max.x - inset, rect.max.y - inset), outline, kWidgetRounding, 0,
                                        kGroupFrameStroke);
    ImGui::SetCursorScreenPos(ImVec2(rect.min.x, rect.min.y));
    ImGui::Dummy(ImVec2(rect.width(), rect.height()));
    return rect;
}

}
