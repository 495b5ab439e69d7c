#pragma once

// The one palette every colour of the interface comes from: a pure function of the colour theme,
// the accent and the light or dark mode over tables built into the program. It keeps no state,
// allocates nothing and cannot fail, so drawing code calls it wherever it needs a colour.
// Colours are the toolkit's packed form: red in the low byte, then green, blue and alpha, with the
// colour channels premultiplied by alpha.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::ui {

enum class ColorTheme : std::uint8_t { Spectrum = 0, Paper = 1 };
enum class Accent : std::uint8_t { Amber = 0, Blue = 1, Coral = 2, Lime = 3, Mint = 4, Cyan = 5 };

// The names settings and command answers use ("spectrum", "amber"), and those the interface shows.
inline constexpr std::array<std::string_view, 2> kColorThemeNames = {"spectrum", "paper"};
inline constexpr std::array<std::string_view, 6> kAccentNames = {"amber", "blue", "coral", "lime", "mint", "cyan"};
inline constexpr std::array<std::string_view, 2> kColorThemeLabels = {"Spectrum", "Paper"};
inline constexpr std::array<std::string_view, 6> kAccentLabels = {"Amber", "Blue", "Coral", "Lime", "Mint", "Cyan"};

// Exact, lower-case names; none for anything else.
[[nodiscard]] std::optional<ColorTheme> color_theme_from_name(std::string_view name);
[[nodiscard]] std::optional<Accent> accent_from_name(std::string_view name);
[[nodiscard]] std::string_view color_theme_name(ColorTheme theme);
[[nodiscard]] std::string_view accent_name(Accent accent);

struct ThemePalette {
    std::uint32_t bg = 0;
    std::uint32_t panel_fill = 0;
    std::uint32_t bg_alt = 0;
    std::uint32_t bg_sunken = 0;
    std::uint32_t faint_bg = 0;
    std::uint32_t border = 0;
    std::uint32_t border_strong = 0;
    std::uint32_t text = 0;
    std::uint32_t text_muted = 0;
    std::uint32_t text_faint = 0;
    std::uint32_t control_text = 0;
    std::uint32_t hover_fill = 0;
    std::uint32_t accent_tint = 0;
    std::uint32_t accent_tint_alt = 0;
    std::uint32_t accent = 0;
    std::uint32_t accent_strong = 0;
    std::uint32_t accent_shade = 0;
    std::uint32_t accent_secondary = 0;
    std::uint32_t on_accent = 0;
    std::uint32_t input_fill = 0;
    std::uint32_t input_border = 0;
    std::uint32_t text_muted_alt = 0;
    std::uint32_t raised_fill = 0;
    std::uint32_t raised_fill_alt = 0;
    std::uint32_t text_soft = 0;
    std::uint32_t status_bg = 0;
    std::uint32_t selection_fill = 0;
    std::uint32_t highlight_fill = 0;
    std::uint32_t shadow_soft = 0;
    std::uint32_t bright_fill = 0;
    std::uint32_t shadow = 0;
    std::uint32_t magenta = 0;
    std::uint32_t black = 0;
    std::uint32_t overlay_dark = 0;
    std::uint32_t window_fill = 0;
    std::uint32_t chrome_bg = 0;
    std::uint32_t chrome_bg_deep = 0;
    std::uint32_t chrome_text = 0;
    std::uint32_t chrome_text_muted = 0;
    std::uint32_t chrome_text_faint = 0;
    std::uint32_t chrome_active = 0;
    std::uint32_t chrome_hover = 0;
    std::uint32_t status_blue = 0;
    std::uint32_t status_red = 0;
    std::uint32_t status_green = 0;
    std::uint32_t status_orange = 0;
    bool dark = false;

    friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};
static_assert(sizeof(ThemePalette) == 46 * 4 + 4);

[[nodiscard]] ThemePalette theme_palette(bool paper, Accent accent, bool dark);

// One channel times alpha / 255, rounded to nearest, in integers.
[[nodiscard]] constexpr std::uint32_t premultiply_channel(std::uint32_t c, std::uint32_t alpha)
{
    const std::uint32_t t = c * alpha;
    return (t + 128 + ((t + 128) >> 8)) >> 8;
}

}
