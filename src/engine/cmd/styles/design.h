#pragma once

// The Design tab: themes with their fonts and colours, style sets, the default paragraph spacing
// and the page background (watermark, page colour, page borders).

#include "doc/document.h"
#include "engine/command_spec.h"

#include <span>
#include <string_view>

namespace calvera::engine {

struct Session;

// A built-in document theme as the interface offers it: its name and its heading and body fonts.
struct ThemeFonts {
    std::string_view name;
    std::string_view heading;
    std::string_view body;
};
// The six themes "design.theme" applies, in the order "design.themes" lists them.
[[nodiscard]] std::span<const ThemeFonts> builtin_theme_fonts();

// The heading and body fonts into the settings, the default run font and every style that names a
// font of its own: heading styles and styles in the old heading font take the heading font, the
// rest the body font.
void set_theme_fonts(Session& session, std::string_view heading, std::string_view body);
// The heading styles of levels 1 to 5 and the intense styles take the colour as their text colour
// and on their top and bottom paragraph borders; it also becomes accent 1 of the theme.
void apply_accent_color(doc::Document& document, doc::Rgb color);

// The design commands, in table order.
[[nodiscard]] std::span<const CommandSpec> design_command_specs();
// "design.effects", which stands with the tools table.
[[nodiscard]] std::span<const CommandSpec> design_effects_commands();

}
