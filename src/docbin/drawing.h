#pragma once

// Floating shapes and pictures drawn over the text: the drawing group of the table stream and the
// shape anchors of the main and header stories.

#include "docbin/fib.h"
#include "docbin/media.h"
#include "docbin/story.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace calvera::docbin {

// Shape id of a text box to the id of its textBox part.
using TextBoxMap = std::map<std::uint32_t, std::uint32_t>;

inline constexpr std::size_t kMaxDrawingRecords = 200'000;
inline constexpr std::size_t kMaxBlipStore = 10'000;
inline constexpr std::size_t kMaxShapeAnchors = 10'000;

struct ShapeInfo {
    std::uint16_t type = 0;
    std::uint32_t spid = 0;
    std::uint32_t persist = 0;
    std::optional<std::array<std::int32_t, 4>> group_rect;
    std::optional<std::array<std::int32_t, 4>> child_anchor;
    bool client_text = false;
    float rotation = 0;
    std::array<float, 4> crop{};  // left, top, right, bottom
    std::optional<std::uint32_t> blip;
    std::optional<doc::Rgb> fill;
    std::optional<bool> filled;
    std::optional<doc::Rgb> line;
    std::optional<std::uint32_t> line_width;  // EMU
    std::optional<bool> line_on;
    std::string alt;
    std::array<std::optional<std::uint32_t>, 4> wrap_dist;  // left, top, right, bottom, EMU
    std::optional<std::uint32_t> h_align, h_rel, v_align, v_rel;
};

struct DocShape {
    ShapeInfo info;
    bool group = false;
    std::vector<DocShape> children;
};

struct DrawingGroup {
    std::vector<ByteSpan> blips;  // FBSE contents; BLIP index k is entry k - 1
    std::map<std::uint32_t, DocShape> main;
    std::map<std::uint32_t, DocShape> header;
};

[[nodiscard]] DrawingGroup read_drawing_group(ByteSpan dgg_info);
[[nodiscard]] ShapeInfo read_shape(ByteSpan container, std::size_t& budget);
[[nodiscard]] std::vector<ShapeAnchor> read_shape_anchors(ByteSpan table_stream, std::optional<FcLcb> at,
                                                          std::uint32_t cp_base, const DrawingGroup& drawings,
                                                          bool header, const TextBoxMap& text_boxes,
                                                          ByteSpan main_stream, MediaState& media);
// The anchors of the main story and of the header stories in one list by CP, the main story's first
// where both anchor at one CP.
[[nodiscard]] std::vector<ShapeAnchor> merge_shape_anchors(std::vector<ShapeAnchor> main,
                                                           std::vector<ShapeAnchor> header);

}
