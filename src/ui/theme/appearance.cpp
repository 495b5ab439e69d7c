#include "ui/theme/appearance.h"

#include "base/utf8.h"
#include "ui/frame/app_state.h"

#include <string>

namespace calvera::ui {

namespace {

constexpr std::string_view kThemeKey = "colorTheme";
constexpr std::string_view kAccentKey = "accent";

std::string_view stored_name(const UiState& ui, std::string_view key)
{
    const json::Value* value = ui.kept.get(key);
    return value && value->is_string() ? value->str() : std::string_view();
}

}

ThemePreference theme_preference(const UiState& ui)
{
    ThemePreference out;
    if (auto theme = color_theme_from_name(stored_name(ui, kThemeKey)))
        out.theme = *theme;
    if (auto accent = accent_from_name(stored_name(ui, kAccentKey)))
        out.accent = *accent;
    return out;
}

ThemePalette current_palette(const AppState& state)
{
    const ThemePreference pair = theme_preference(state.ui);
    return theme_palette(pair.theme == ColorTheme::Paper, pair.accent, interface_is_dark(state));
}

std::optional<TabResult> appearance_command(AppState& state, std::string_view id, const json::Value& params)
{
    const bool accent = id == "ui.accent";
    if (!accent && id != "ui.colorTheme")
        return std::nullopt;
    const json::Value* value = params.is_object() ? params.get("value") : nullptr;
    ThemePreference pair = theme_preference(state.ui);
    if (value) {
        if (!value->is_string())
            return tl::make_unexpected(std::string("`value` must be a string"));
        const std::string wanted = base::to_ascii_lower(base::trim_whitespace(value->str()));
        if (accent) {
            const auto found = accent_from_name(wanted);
            if (!found)
                return tl::make_unexpected("unknown accent " + std::string(value->str()));
            pair.accent = *found;
            state.ui.kept.set(std::string(kAccentKey), json::Value(std::string(accent_name(pair.accent))));
        } else {
            const auto found = color_theme_from_name(wanted);
            if (!found)
                return tl::make_unexpected("unknown colour theme " + std::string(value->str()));
            pair.theme = *found;
            state.ui.kept.set(std::string(kThemeKey), json::Value(std::string(color_theme_name(pair.theme))));
        }
    }
    const std::string_view name = accent ? accent_name(pair.accent) : color_theme_name(pair.theme);
    return TabResult(json::Value::object({{"value", std::string(name)}}));
}

}
