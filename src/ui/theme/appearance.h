#pragma once

// The user's theme pair (colour theme and accent) kept in the interface settings, the palette in
// force for the application state, and the commands "ui.accent" and "ui.colorTheme".

#include "json/value.h"
#include "ui/frame/document_tabs.h"
#include "ui/theme/theme_palette.h"

#include <optional>
#include <string_view>

namespace calvera::ui {

struct AppState;
struct UiState;

struct ThemePreference {
    ColorTheme theme = ColorTheme::Spectrum;
    Accent accent = Accent::Amber;

    friend bool operator==(const ThemePreference&, const ThemePreference&) = default;
};

// From the settings' "colorTheme" and "accent" entries; a missing or unknown name keeps the default.
[[nodiscard]] ThemePreference theme_preference(const UiState& ui);

// The palette of the stored pair in the interface's current light or dark mode.
[[nodiscard]] ThemePalette current_palette(const AppState& state);

// The answer of "ui.accent" or "ui.colorTheme", or none for any other id.
[[nodiscard]] std::optional<TabResult> appearance_command(AppState& state, std::string_view id, const json::Value& params);

}
