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

}
