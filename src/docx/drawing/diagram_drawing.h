#pragma once

// The finished picture of a diagram: its drawing part ("dsp:drawing") turned into the flat items a
// Graphic holds, for foreign diagrams and this program's own alike, so the canvas shows exactly
// the shapes that are saved.

#include "doc/inline_object.h"
#include "docx/xml.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

// Bounds against hostile drawings.
inline constexpr std::size_t kMaxDiagramShapes = 10'000;
inline constexpr std::size_t kMaxDiagramGroupDepth = 8;
inline constexpr std::size_t kMaxDiagramItems = 50'000;

// Answers a picture's relationship id with the media key of its bytes, or nothing.
using DiagramImageLoader = std::function<std::optional<std::string>(std::string_view rel_id)>;

// `theme` is the document's colour table: dk1, lt1, dk2, lt2, accent1-6, hlink, folHlink. Lengths
// in points; never fails, a malformed drawing just gives fewer items.
[[nodiscard]] std::vector<doc::GraphicItem> read_diagram_drawing(const XmlNode& root, std::span<const doc::Rgb> theme,
                                                                 const DiagramImageLoader& images, float width,
                                                                 float height);
// The items of a SmartArtSpec: its drawing written and read back.
[[nodiscard]] std::vector<doc::GraphicItem> smart_art_graphic_items(const doc::SmartArtSpec& spec,
                                                                    std::span<const doc::Rgb> theme, float width,
                                                                    float height);

// The shape kind a diagram item's preset is drawn with; none means it is always drawn as a path.
// Names without a row, "cloud" among them, are rectangles.
[[nodiscard]] std::optional<doc::ShapeKind> diagram_preset_kind(std::string_view prst);

struct PresetPolygon {
    std::vector<std::array<double, 2>> points;
    bool closed = false;
};
// The outline of a preset in its own box (origin at the top-left corner), with its adjust values.
[[nodiscard]] PresetPolygon preset_polygon(std::string_view prst, const XmlNode* prst_geom, double w, double h);
// The adjust value named `name` of an "a:prstGeom": "val n" formulas only, else the default.
[[nodiscard]] double read_adjust_value(const XmlNode* prst_geom, std::string_view name, double fallback);
// Flipped in the box, rotated about its centre, clamped, as path segments.
[[nodiscard]] std::vector<doc::PathSeg> place_polygon(const PresetPolygon& polygon, std::array<float, 4> box,
                                                      double rotation, bool flip_h, bool flip_v);

}
