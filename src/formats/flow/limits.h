#pragma once

// The bounds of the flow model, its builder and its flattener in one place. A flow document comes
// from a reader of outside files, so every count the builder allocates for is capped here; what
// lies beyond a cap is dropped without an error.

#include "doc/props/bounds.h"

#include <cstddef>
#include <cstdint>

namespace calvera::formats::flow {

// List levels 0 to 8 exist; deeper items count as level 8.
inline constexpr std::uint8_t kMaxListLevel = 8;
inline constexpr std::size_t kListLevelCount = 9;
inline constexpr std::uint8_t kMaxHeadingLevel = 6;

// Tables stay tables at nesting depths 0 to 7; from depth 8 on a table gives the blocks of its cells.
inline constexpr std::size_t kMaxTableDepth = 8;
// How deep the builder and the flattener follow nested flow content at all; deeper content is
// dropped, so a hostile nesting cannot exhaust the stack.
inline constexpr std::size_t kMaxNesting = 64;
inline constexpr std::size_t kMaxTableRows = 32767;
inline constexpr std::uint32_t kMaxTableColumns = 63;
inline constexpr std::size_t kMaxRowCells = 63;
inline constexpr std::uint32_t kMaxColSpan = 63;

// Row spans made explicit (expand_row_spans).
inline constexpr std::uint32_t kMaxRowSpan = 1000;
inline constexpr std::size_t kMaxRowSpanInsertions = 131072;
inline constexpr std::size_t kMaxCellsForPlaceholder = 64;

// Font sizes the builder keeps, points.
inline constexpr float kMinFontSize = doc::kMinFontSize;
inline constexpr float kMaxFontSize = doc::kMaxFontSize;

// Pictures, points.
inline constexpr float kDefaultPictureSize = 72;
inline constexpr float kMaxPictureWidth = 468;   // the text width of a default page
inline constexpr float kMaxPictureHeight = doc::kMaxLength;
inline constexpr float kPointsPerPixel = 0.75f;  // 96 pixels to the inch

// Table grid widths the builder keeps, points, and the narrowest text area it lays a table on.
inline constexpr float kMinColumnWidth = 6;
inline constexpr float kMaxColumnWidth = doc::kMaxLength;
inline constexpr float kMinTableWidth = 72;

// Letters numbers of lists stop growing here; roman numbers here.
inline constexpr std::uint32_t kMaxLetterNumber = 780;
inline constexpr std::uint32_t kMaxRomanNumber = 50000;

}
