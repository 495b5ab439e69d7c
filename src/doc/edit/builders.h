#pragma once

// The preset list definitions and small builders that the constructors of paragraphs, tables,
// drawings and lists share. Nothing here fails, keeps state or changes a document. The mapping of
// symbol-font text to Unicode lives beside the symbol tables (doc/prop_values.h).

#include "doc/block.h"
#include "doc/inline_object.h"
#include "doc/lists/list_label.h"
#include "doc/lists/numbering.h"
#include "doc/paragraph.h"
#include "doc/props/props.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {

// One level per index from `first` up to `end` (excluded); none when `first` is not below `end`.
[[nodiscard]] std::vector<Level> default_list_levels(ListKind kind, std::uint8_t first, std::uint8_t end);

// Rows of `cols` new cells each, every cell `width` points wide.
[[nodiscard]] std::vector<Row> new_table_rows(std::size_t rows, std::size_t cols, float width);
[[nodiscard]] std::vector<Cell> new_row_cells(std::size_t count, float width);
// One unformatted paragraph per piece, carriage returns at its end dropped.
[[nodiscard]] std::vector<Paragraph> paragraphs_from_lines(std::span<const std::string_view> pieces);
[[nodiscard]] std::string strip_object_chars(std::string_view text);
// Only the Unicode letters and numbers, in order.
[[nodiscard]] std::string alphanumeric_chars(std::string_view text);
// The first `count` stops with position and transparency clamped to 0..100 (not finite: 0).
[[nodiscard]] std::vector<GradStop> clamp_gradient_stops(std::span<const GradStop> stops, std::size_t count);

inline constexpr std::size_t kMaxFreePathPoints = 5000;
// The first `count` paths, each with its first 5000 points scaled and then offset.
[[nodiscard]] std::vector<FreePath> transform_free_paths(std::span<const FreePath> paths, std::size_t count,
                                                         float x_offset, float x_scale, float y_offset,
                                                         float y_scale);
[[nodiscard]] std::vector<std::array<float, 2>> wrap_points_to_fractions(
    std::span<const std::array<std::int32_t, 2>> points, std::size_t count, float divisor);
// The tables and the paragraphs that hold text, in order.
[[nodiscard]] BlockList drop_empty_paragraphs(BlockList blocks);
// The first n characters (not bytes); the whole text when it is shorter.
[[nodiscard]] std::string take_chars(std::string_view text, std::size_t n);

}
