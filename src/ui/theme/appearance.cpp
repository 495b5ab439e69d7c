/*
 * Reads and changes the stored colour theme and accent. Palettes and commands both start from
 * theme_preference, so they work from the same stored pair. A command that changes one half writes
 * the whole pair back, with the other half as it was read. Light or dark is not part of the pair:
 * it is asked of the application state when a palette is built.
 */
#include "ui/theme/appearance.h"

#include "base/utf8.h"
#include "ui/frame/app_state.h"
#include "ui/state/interface_records.h"

#include <string>

namespace calvera::ui {

ThemePreference theme_preference(const UiState& ui)
{
    const ThemePrefs stored = theme_prefs(ui);
    return ThemePreference{stored.theme, stored.accent};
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
    const json::Value* value = params.get("value");
    ThemePreference pair = theme_preference(state.ui);
    // Without a `value` the command is a query: nothing is stored, and the answer is the name now
    // in force.
    if (value) {
        if (!value->is_string())
            return tl::make_unexpected(std::string("`value` must be a string"));
        // Only the lookup sees the trimmed, lower-case text; the error messages quote the value as
        // it was given.
        const std::string wanted = base::to_ascii_lower(base::trim_whitespace(value->str()));
        if (accent) {
            const auto found = accent_from_name(wanted);
            if (!found)
                return tl::make_unexpected("unknown accent " + std::string(value->str()));
            pair.accent = *found;
            set_theme_prefs(state.ui, ThemePrefs{pair.theme, pair.accent});
        } else {
            const auto found = color_theme_from_name(wanted);
            if (!found)
                return tl::make_unexpected("unknown colour theme " + std::string(value->str()));
            pair.theme = *found;
            set_theme_prefs(state.ui, ThemePrefs{pair.theme, pair.accent});
        }
    }
    const std::string_view name = accent ? accent_name(pair.accent) : color_theme_name(pair.theme);
    return TabResult(json::Value::object({{"value", std::string(name)}}));
}

}
