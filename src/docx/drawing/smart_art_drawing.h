#pragma once

// The picture of a SmartArt graphic made in this program: its shapes laid out by the program's own
// rules for each layout kind, fitted to one font size and written as the diagram drawing part that
// is saved and that the canvas shows.

#include "doc/inline_object.h"
#include "docx/drawing/smart_art_parts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

// One shape of the laid-out diagram, in points from the frame's top-left corner.
struct DiagramShape {
    std::string_view geometry;  // a preset name: "rect", "roundRect", "ellipse", ...
    std::optional<std::int64_t> adj;
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float rotation = 0;  // clockwise degrees about the centre
    bool flip_h = false;
    DiagramFill fill;
    std::optional<std::uint32_t> alpha;
    DiagramFill line;
    float line_width = 1;
    std::array<float, 4> text_box{};  // x, y, w, h
    std::vector<NodeLine> paras;
    bool dark_text = false;
};

// Pure; empty for a frame under one point either way or a graphic without items.
[[nodiscard]] std::vector<DiagramShape> layout_smart_art_shapes(const doc::SmartArtSpec& spec, float width,
                                                                float height);
// The largest of 24, 23.5, ... 5.5 at which every shape's text fits its box; 5 when none does.
[[nodiscard]] float fit_diagram_font_size(const std::vector<DiagramShape>& shapes);
[[nodiscard]] std::string write_smart_art_drawing(const doc::SmartArtSpec& spec, float width, float height);

// Words joined by single spaces into lines no wider than `max_width`, a character being
// 0.55 × size wide; a word is never broken, and words past the last allowed line are dropped.
[[nodiscard]] std::vector<std::string> wrap_text_lines(std::string_view text, float size, std::uint32_t max_lines,
                                                       float max_width);

}
