#pragma once

// Where the toolkit drew the last item, as the window's widget records and hit tests keep it.

#include "ui/shell/window_fit.h"

#include <imgui.h>

namespace calvera::ui {

[[nodiscard]] inline Rect last_item_rect()
{
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    return Rect{{lo.x, lo.y}, {hi.x, hi.y}};
}

// The window the toolkit is drawing into: a dialog, a popup or a menu.
[[nodiscard]] inline Rect current_window_rect()
{
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    return Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}};
}

}
