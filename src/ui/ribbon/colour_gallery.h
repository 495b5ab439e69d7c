#pragma once

// The colour gallery of the colour drop-downs (font colour, shading, page colour, the pen): the
// theme's colours with their tints and shades, the standard colours, the colours chosen lately and
// "More Colors…", which opens the "Colors" dialog for the same target. The arithmetic is apart
// from the drawing so that it can be checked without a window.

#include "doc/document.h"
#include "json/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

// The colours of one column of the theme colour gallery, top to bottom: the theme colour itself,
// then lighter by 80, 60 and 40 percent of the way to white, then darker by 25 and 50 percent.
[[nodiscard]] std::array<doc::Rgb, 6> theme_gallery_column(doc::Rgb base);

// One channel moved by a gallery factor: towards white by f of the way when f >= 0, towards black
// by -f otherwise; whole numbers are cut, not rounded, as other word processors' galleries do.
[[nodiscard]] doc::Rgb tint_or_shade(doc::Rgb base, double factor);

// The theme colours the gallery shows as its columns: of the document's list (dark 1, light 1,
// dark 2, light 2, accents 1 to 6, ...) the first ten, with the second dark and light swapped so
// that each dark colour stands beside its light one as the lists of other word processors show them.
[[nodiscard]] std::vector<doc::Rgb> theme_gallery_bases(std::span<const doc::Rgb> theme);

// The ten standard colours under the theme colours.
[[nodiscard]] std::span<const doc::Rgb> standard_gallery_colours();

// "RRGGBB" in upper-case hexadecimal digits.
[[nodiscard]] std::string colour_hex(doc::Rgb colour);
// Six hexadecimal digits, with or without a leading '#'; none for anything else.
[[nodiscard]] std::optional<doc::Rgb> parse_colour_hex(std::string_view text);

// The remembered colour of a colour split button that a choice also sets (what its main part
// applies next).
enum class ColourMemory : std::uint8_t { None, FontColour, Shading, Highlight };

// What a chosen colour is for: the command, its parameters with the place of the colour in them.
struct ColourTarget {
    std::string command;
    json::Value params = json::Value::object();
    std::string pointer = "/color";
    ColourMemory remember = ColourMemory::None;
};

// The parameters with the colour text at the target's pointer when that names a place in them,
// otherwise beside the others under "color". The target is not changed.
[[nodiscard]] json::Value params_with_colour(const ColourTarget& target, std::string_view colour);

// The colours chosen lately, newest first, as the settings file keeps them ("recentColors").
inline constexpr std::size_t kMaxRecentColours = 10;
[[nodiscard]] std::vector<doc::Rgb> recent_colours(const AppState& state);
void remember_recent_colour(AppState& state, doc::Rgb colour);

// Runs the target's command with the colour, sets the remembered colour the target names and puts
// the colour first among the recent ones. A refusal becomes the status notice; false then.
bool apply_colour_choice(AppState& state, const ColourTarget& target, std::string_view colour);

// A swatch button of `size` at the cursor, outlined while hovered or `selected`, the colour's text
// as its hover text, recorded as `id`; true when clicked.
[[nodiscard]] bool colour_swatch(AppState& state, std::string_view id, doc::Rgb colour, float size, bool selected);

// Draws the theme colour gallery in the current window: "Theme Colors" with the theme's columns and
// their tints, then "Standard Colors". Each swatch is recorded as `prefix` + "RRGGBB" (by default
// "swatch:<scope>:"). Returns the colour clicked in this frame as "RRGGBB", or nothing.
[[nodiscard]] std::optional<std::string> theme_colour_gallery(AppState& state, std::span<const doc::Rgb> theme,
                                                              std::string_view scope);

// The whole gallery of a colour drop-down for `target`: the theme and standard colours, "Recent
// Colors" when there are any, and "More Colors…", whose click hands the target to the "Colors"
// dialog. Swatches are recorded as "menu:<command>:RRGGBB", the last entry as
// "menu:<command>:More Colors…". A colour clicked is applied as `apply_colour_choice` does. True
// when the enclosing menu should close.
[[nodiscard]] bool colour_gallery_menu(AppState& state, const ColourTarget& target);

}
