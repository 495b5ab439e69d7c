#include "ui/theme/theme_palette.h"

#include "doc/construct.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/theme/palette.h"
#include "ui/theme/theme_style.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

constexpr std::uint32_t rgb(std::uint32_t hex)
{
    return ((hex >> 16) & 0xFF) | (hex & 0xFF00) | ((hex & 0xFF) << 16) | 0xFF000000u;
}

constexpr Accent kAccents[] = {Accent::Amber, Accent::Blue, Accent::Coral, Accent::Lime, Accent::Mint, Accent::Cyan};

// Samples from each of the four base sets and the accent tables, including every exception the
// building rules carve out (Amber under Paper, Blue's secondary, the premultiplied selection).
TEST(ThemePalette, ColoursOfTheTables)
{
    struct Case {
        bool paper;
        Accent accent;
        bool dark;
        std::uint32_t ThemePalette::*field;
        std::uint32_t want;
        const char* what;
    };
    const Case cases[] = {
        {false, Accent::Amber, false, &ThemePalette::bg, rgb(0xF3EBD6), "spectrum light bg"},
        {false, Accent::Amber, true, &ThemePalette::bg_sunken, rgb(0x0E1215), "spectrum dark sunken"},
        {true, Accent::Amber, false, &ThemePalette::border, rgb(0xD3C7A9), "paper light border"},
        {true, Accent::Amber, true, &ThemePalette::text_soft, rgb(0xC2B9A5), "paper dark soft text"},
        {false, Accent::Amber, true, &ThemePalette::chrome_bg, rgb(0x2A3439), "spectrum keeps dark chrome"},
        {true, Accent::Amber, false, &ThemePalette::chrome_bg, rgb(0xEBE1C8), "paper light chrome"},
        {true, Accent::Amber, false, &ThemePalette::accent_strong, rgb(0x7A4A00), "paper amber strong, light"},
        {true, Accent::Amber, true, &ThemePalette::accent_strong, rgb(0xFBBF24), "paper amber strong, dark"},
        {false, Accent::Amber, false, &ThemePalette::accent_strong, rgb(0x9A4A00), "spectrum amber strong"},
        {false, Accent::Amber, false, &ThemePalette::accent_tint, rgb(0xFCE3A9), "spectrum amber tint"},
        {true, Accent::Amber, false, &ThemePalette::accent_tint, rgb(0xF9E3B4), "paper amber tint"},
        {true, Accent::Mint, true, &ThemePalette::accent_tint, rgb(0x364A3D), "paper mint tint, dark"},
        {false, Accent::Coral, false, &ThemePalette::accent_secondary, rgb(0x0E7490), "spectrum teal, light"},
        {false, Accent::Lime, true, &ThemePalette::accent_secondary, rgb(0x06B6D4), "spectrum teal, dark"},
        {false, Accent::Blue, true, &ThemePalette::accent_secondary, rgb(0x9CB0F5), "spectrum blue secondary"},
        {true, Accent::Coral, false, &ThemePalette::accent_secondary, rgb(0xB4233F), "paper light: strong"},
        {true, Accent::Blue, true, &ThemePalette::accent_secondary, rgb(0x7A93F0), "paper dark: accent"},
        {true, Accent::Amber, false, &ThemePalette::accent_secondary, rgb(0xB45309), "paper amber, light"},
        {true, Accent::Amber, true, &ThemePalette::accent_secondary, rgb(0xF59E0B), "paper amber, dark"},
        {false, Accent::Amber, false, &ThemePalette::selection_fill, 0x48032D45u, "amber selection, light"},
        {false, Accent::Cyan, true, &ThemePalette::selection_fill, 0x40352E02u, "cyan selection, dark"},
        {true, Accent::Blue, true, &ThemePalette::on_accent, rgb(0x11162E), "blue on-accent, dark"},
        {false, Accent::Amber, true, &ThemePalette::highlight_fill, 0x70004A58u, "translucent highlight"},
        {false, Accent::Amber, false, &ThemePalette::shadow_soft, 0x22000000u, "light shadow"},
        {false, Accent::Amber, true, &ThemePalette::overlay_dark, 0xE02A2A2Au, "overlay"},
        {true, Accent::Lime, true, &ThemePalette::status_red, rgb(0xEE6A6A), "status red, dark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(theme_palette(c.paper, c.accent, c.dark).*c.field, c.want);
    }
}

TEST(ThemePalette, FieldsThatAlwaysAgree)
{
    for (const bool paper : {false, true}) {
        for (const bool dark : {false, true}) {
            for (const Accent accent : kAccents) {
                const ThemePalette p = theme_palette(paper, accent, dark);
                EXPECT_EQ(p.dark, dark);
                EXPECT_EQ(p.bg_alt, p.bg);
                EXPECT_EQ(p.status_bg, p.bg);
                EXPECT_EQ(p.input_border, p.border_strong);
                EXPECT_EQ(p.text_muted_alt, p.text_muted);
                EXPECT_EQ(p.accent_tint_alt, p.accent_tint);
                // Text reads on its own background in every variant.
                EXPECT_GE(contrast_ratio(p.text, p.bg), 7.0);
                EXPECT_GE(contrast_ratio(p.text_muted, p.panel_fill), 4.5);
            }
        }
    }
    for (const Accent accent : kAccents) {
        const std::uint32_t want = accent == Accent::Blue ? rgb(0xFFFFFF) : rgb(0x14191C);
        EXPECT_EQ(theme_palette(false, accent, false).on_accent, want);
    }
}

TEST(ThemePalette, NamesReadBackExactly)
{
    for (std::size_t i = 0; i < kAccentNames.size(); ++i)
        EXPECT_EQ(accent_name(*accent_from_name(kAccentNames[i])), kAccentNames[i]);
    EXPECT_EQ(color_theme_from_name("paper"), ColorTheme::Paper);
    EXPECT_FALSE(color_theme_from_name("Paper"));
    EXPECT_FALSE(accent_from_name(""));
}

TEST(AppearanceCommand, ChangesAnswersAndRefuses)
{
    AppState state{engine::session_new(doc::new_document())};
    EXPECT_EQ(current_palette(state), theme_palette(false, Accent::Amber, false));  // nothing stored yet

    struct Case {
        const char* id;
        json::Value params;
        std::string answer;  // the value answered, or the error text
        bool ok;
    };
    const Case cases[] = {
        {"ui.accent", json::Value::object({{"value", "  CYAN "}}), "cyan", true},
        {"ui.accent", json::Value::object({}), "cyan", true},
        {"ui.accent", json::Value(), "cyan", true},
        {"ui.accent", json::Value::object({{"value", "violet"}}), "unknown accent violet", false},
        {"ui.colorTheme", json::Value::object({{"value", 3}}), "`value` must be a string", false},
        {"ui.colorTheme", json::Value::object({{"value", "dark"}}), "unknown colour theme dark", false},
        {"ui.colorTheme", json::Value::object({{"value", "Paper"}}), "paper", true},
        {"ui.colorTheme", json::Value::object({}), "paper", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.params.to_compact());
        const TabResult got = dispatch_command(state, c.id, c.params);
        ASSERT_EQ(got.has_value(), c.ok) << (got ? got->to_compact() : got.error());
        if (c.ok)
            EXPECT_EQ(got->get("value")->str(), c.answer);
        else
            EXPECT_EQ(got.error(), c.answer);
    }
    EXPECT_EQ(current_palette(state), theme_palette(true, Accent::Cyan, false));
    state.ui.kept.set("theme", json::Value("dark"));
    EXPECT_EQ(current_palette(state), theme_palette(true, Accent::Cyan, true));
    // The pair is kept with the settings as one record beside the light or dark scheme.
    ASSERT_TRUE(state.ui.kept.get("nvTheme"));
    EXPECT_EQ(state.ui.kept.get("nvTheme")->to_compact(), R"({"accent":"cyan","theme":"paper"})");
    EXPECT_EQ(state.ui.kept.get("theme")->str(), "dark");
}

TEST(ThemeStyle, ToolkitColoursComeFromThePalette)
{
    ImGuiContext* context = ImGui::CreateContext();
    for (const bool dark : {false, true}) {
        const ThemePalette p = theme_palette(false, Accent::Blue, dark);
        install_palette_style(p);
        const ImGuiStyle& style = ImGui::GetStyle();
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]), p.text);
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_WindowBg]), p.window_fill);
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_CheckMark]), p.accent_strong);
        // The selection is translucent: the toolkit holds it unpremultiplied.
        EXPECT_NEAR(style.Colors[ImGuiCol_TextSelectedBg].w, (p.selection_fill >> 24) / 255.0f, 1e-6);
        EXPECT_NEAR(style.Colors[ImGuiCol_TextSelectedBg].x, 0x7A / 255.0f * (dark ? 1 : 0) + 0x3B / 255.0f * (dark ? 0 : 1), 0.02);
        EXPECT_EQ(style.WindowRounding, kWindowRounding);
        EXPECT_EQ(style.PopupRounding, kMenuRounding);
        EXPECT_EQ(style.FrameRounding, kWidgetRounding);
    }
    EXPECT_EQ(window_shadow(true).alpha, 140);
    EXPECT_EQ(popup_shadow(false).alpha, 40);
    EXPECT_TRUE(theme_mode_is_dark(ThemeMode::System, true));
    EXPECT_FALSE(theme_mode_is_dark(ThemeMode::System, false));
    ImGui::DestroyContext(context);
}

}
}
