/*
 * Writes a palette into the style of the current ImGui context, converting each packed
 * premultiplied integer into the straight-alpha floats ImGui blends with. The toolkit's stock
 * colours go in first and the palette's roles are laid over them, then the corner radii are set.
 * The window and popup shadows are separate values chosen by mode alone; they are returned to the
 * caller and not stored in the style.
 */
#include "ui/theme/theme_style.h"

#include <imgui.h>

namespace calvera::ui {

namespace {

ImVec4 colour(std::uint32_t packed)
{
    // Premultiplied in the palette; the toolkit blends straight alpha.
    const float a = static_cast<float>((packed >> 24) & 0xFF) / 255.0f;
    // Dividing by alpha undoes the premultiplication: a stored 69 at alpha 72 gives about 0.96,
    // close to the original 245 / 255. Rounding could push the quotient above 1, hence the cap,
    // and zero alpha gives black instead of a division by zero.
    auto channel = [&](int shift) {
        const float c = static_cast<float>((packed >> shift) & 0xFF) / 255.0f;
        return a > 0 ? std::min(1.0f, c / a) : 0.0f;
    };
    return ImVec4(channel(0), channel(8), channel(16), a);
}

// Replaces the alpha after the colour has been restored, so the tone itself does not darken as the
// alpha falls.
ImVec4 with_alpha(std::uint32_t packed, float alpha)
{
    ImVec4 c = colour(packed);
    c.w = alpha;
    return c;
}

}

// The values are x, y, blur, spread and alpha in that order: 8 points down with a blur of 28.
ThemeShadow window_shadow(bool dark) { return {0, 8, 28, 0, static_cast<std::uint8_t>(dark ? 140 : 50)}; }

ThemeShadow popup_shadow(bool dark) { return {0, 4, 16, 0, static_cast<std::uint8_t>(dark ? 120 : 40)}; }

void install_palette_style(const ThemePalette& p)
{
    // This is a reference into the live context, so a context must exist and changes apply at
    // once. The stock colour call rewrites the colour table and has to come before the assignments
    // below.
    ImGuiStyle& style = ImGui::GetStyle();
    // The base the toolkit gives each mode fills the slots the palette has no role for.
    if (p.dark)
        ImGui::StyleColorsDark(&style);
    else
        ImGui::StyleColorsLight(&style);
    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = colour(p.text);
    c[ImGuiCol_TextDisabled] = colour(p.text_faint);
    c[ImGuiCol_WindowBg] = colour(p.window_fill);
    // Fully transparent, so a child region shows the fill of the window behind it.
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = colour(p.panel_fill);
    c[ImGuiCol_Border] = colour(p.border);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = colour(p.input_fill);
    c[ImGuiCol_FrameBgHovered] = colour(p.hover_fill);
    c[ImGuiCol_FrameBgActive] = colour(p.accent_tint);
    c[ImGuiCol_TitleBg] = colour(p.bg);
    c[ImGuiCol_TitleBgActive] = colour(p.bg);
    c[ImGuiCol_TitleBgCollapsed] = colour(p.bg);
    c[ImGuiCol_MenuBarBg] = colour(p.bg);
    c[ImGuiCol_ScrollbarBg] = colour(p.bg_sunken);
    c[ImGuiCol_ScrollbarGrab] = colour(p.border);
    c[ImGuiCol_ScrollbarGrabHovered] = colour(p.border_strong);
    c[ImGuiCol_ScrollbarGrabActive] = colour(p.text_muted);
    c[ImGuiCol_CheckMark] = colour(p.accent_strong);
    c[ImGuiCol_SliderGrab] = colour(p.accent);
    c[ImGuiCol_SliderGrabActive] = colour(p.accent_shade);
    c[ImGuiCol_Button] = colour(p.input_fill);
    c[ImGuiCol_ButtonHovered] = colour(p.hover_fill);
    c[ImGuiCol_ButtonActive] = colour(p.accent_tint);
    c[ImGuiCol_Header] = colour(p.accent_tint);
    c[ImGuiCol_HeaderHovered] = colour(p.hover_fill);
    c[ImGuiCol_HeaderActive] = colour(p.accent_tint_alt);
    c[ImGuiCol_Separator] = colour(p.border);
    c[ImGuiCol_SeparatorHovered] = colour(p.border_strong);
    c[ImGuiCol_SeparatorActive] = colour(p.accent_strong);
    c[ImGuiCol_ResizeGrip] = with_alpha(p.border_strong, 0.25f);
    c[ImGuiCol_ResizeGripHovered] = with_alpha(p.border_strong, 0.6f);
    c[ImGuiCol_ResizeGripActive] = colour(p.accent_strong);
    c[ImGuiCol_Tab] = colour(p.bg);
    c[ImGuiCol_TabHovered] = colour(p.hover_fill);
    c[ImGuiCol_TabActive] = colour(p.panel_fill);
    c[ImGuiCol_TabUnfocused] = colour(p.bg);
    c[ImGuiCol_TabUnfocusedActive] = colour(p.panel_fill);
    c[ImGuiCol_TextSelectedBg] = colour(p.selection_fill);
    c[ImGuiCol_DragDropTarget] = colour(p.accent_strong);
    c[ImGuiCol_NavHighlight] = colour(p.accent_strong);
    // The palette's black is opaque, so the dimming strength comes only from the alpha given here.
    c[ImGuiCol_ModalWindowDimBg] = with_alpha(p.black, p.dark ? 0.45f : 0.25f);
    style.WindowRounding = kWindowRounding;
    style.ChildRounding = kWidgetRounding;
    style.PopupRounding = kMenuRounding;
    style.FrameRounding = kWidgetRounding;
    style.GrabRounding = kWidgetRounding;
    style.TabRounding = kWidgetRounding;
    style.ScrollbarRounding = kWidgetRounding;
}

}
