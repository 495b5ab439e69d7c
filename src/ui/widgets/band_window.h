#pragma once

// The bands across the top of the window (the title strip, the ribbon) are borderless windows of
// the toolkit at a fixed place, drawn edge to edge: no padding, border or spacing of their own, never
// moved, focused or brought in front of the popups and dialogs above them.

#include <imgui.h>

namespace calvera::ui {

inline constexpr ImGuiWindowFlags kBandWindowFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;

// Places the band and begins it; whatever it answers, `end_band_window` follows.
inline bool begin_band_window(const char* name, ImVec2 at, ImVec2 size)
{
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    return ImGui::Begin(name, nullptr, kBandWindowFlags);
}

inline void end_band_window()
{
    ImGui::End();
    ImGui::PopStyleVar(3);
}

}
