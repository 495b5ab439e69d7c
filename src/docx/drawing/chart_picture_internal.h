#pragma once

// What the chart picture's units share: chart_picture.cpp reads a chart and draws its frame, title,
// legend and round charts, and chart_picture_axis.cpp draws the body of the charts with axes. Only
// units of this folder include it.

#include "base/utf8.h"
#include "docx/drawing/chart_picture.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace calvera::docx::chart_picture_detail {

using doc::GraphicItem;
using doc::PathSeg;
using doc::Rgb;

inline constexpr Rgb kTextColor{0x59, 0x59, 0x59};
inline constexpr Rgb kGridColor{217, 217, 217};
inline constexpr Rgb kAxisColor{191, 191, 191};

inline float chars_of(std::string_view text) { return static_cast<float>(base::utf8::scalar_count(text)); }

inline GraphicItem::Text text_item(std::array<float, 4> rect, std::string text, float size, Rgb color, bool bold,
                            doc::ItemAlign align)
{
    GraphicItem::Text t;
    t.rect = rect;
    t.text = std::move(text);
    t.size = size;
    t.color = color;
    t.bold = bold;
    t.align = align;
    return t;
}

inline GraphicItem line_path(float x1, float y1, float x2, float y2, Rgb stroke)
{
    return GraphicItem::Path{{PathSeg::Move{x1, y1}, PathSeg::Line{x2, y2}}, std::nullopt, stroke, 0.75f};
}

inline GraphicItem rect_path(float x, float y, float w, float h, std::optional<Rgb> fill, std::optional<Rgb> stroke,
                      float width)
{
    return GraphicItem::Path{{PathSeg::Move{x, y}, PathSeg::Line{x + w, y}, PathSeg::Line{x + w, y + h},
                              PathSeg::Line{x, y + h}, PathSeg::Close{}},
                             fill,
                             stroke,
                             width};
}

inline Rgb accent(const ChartModel& m, std::size_t i) { return m.accents[i % 6]; }

}
