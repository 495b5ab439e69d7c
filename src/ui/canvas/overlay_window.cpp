/*
 * Wraps a toolkit window in two calls: the first sets the next window's place and size, pushes two
 * style values and begins it; the second ends it and pops those values.
 */
#include "ui/canvas/overlay_window.h"

#include <imgui.h>

namespace calvera::ui {

bool begin_canvas_overlay(const char* id, const Rect& rect, OverlayInput input)
{
    const bool takes = input == OverlayInput::Takes;
    ImGui::SetNextWindowPos(ImVec2(rect.min.x, rect.min.y));
    ImGui::SetNextWindowSize(ImVec2(rect.width(), rect.height() + (takes ? 2 : 0)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                             ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse;
    if (!takes)
        flags |= ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBringToFrontOnFocus;
    return ImGui::Begin(id, nullptr, flags);
}

void end_canvas_overlay()
{
    ImGui::End();
    // Undoes the two pushes made before Begin, so this must run even when Begin returned false.
    ImGui::PopStyleVar(2);
}

}
