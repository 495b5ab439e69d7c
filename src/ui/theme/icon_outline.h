#pragma once

// Reads the icon set's drawings into outlines. This is not an SVG reader: it accepts exactly the one
// shape every drawing has (a 20 x 20 "svg" holding one self-closing "path" filled #212121) and
// treats anything else as no drawing, so the icon painter falls back to its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct IconPathElement {
    enum class Kind : std::uint8_t { Move, Line, Quad, Cubic, Close };
    Kind kind = Kind::Move;
    // Move and Line use p[0]; Quad uses p[0] (control) and p[1]; Cubic p[0], p[1] and p[2].
    double p[3][2] = {};
};

struct IconPath {
    std::vector<IconPathElement> elements;
};

// The outline of a drawing of the accepted shape; none for any other text. Never fails otherwise.
[[nodiscard]] std::optional<IconPath> parse_icon_svg(std::string_view svg);

// SVG path data (M L H V C S Q T A Z, absolute and relative) as an outline; none when it does not
// parse. Arcs become cubic curves.
[[nodiscard]] std::optional<IconPath> parse_path_data(std::string_view d);

// One outline per drawing of the set, read once on first use from any thread; an empty slot for a
// drawing that was refused.
[[nodiscard]] std::span<const std::optional<IconPath>> icon_paths();

}
