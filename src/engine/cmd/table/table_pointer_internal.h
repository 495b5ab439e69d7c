#pragma once

// What the files of the pointer lookups and commands share: the bounds of a table under the
// pointer and the small readers of its laid-out cells.

#include "doc/document.h"
#include "doc/props/bounds.h"
#include "layout/doc_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace calvera::engine::table_pointer_detail {

inline constexpr std::uint32_t kMaxGridColumns = 63;
inline constexpr float kMinColumn = 6;
inline constexpr float kMaxLength = doc::kMaxLength;
inline constexpr float kMinRow = 4;
inline constexpr float kTie = 0.01f;

inline float finite_or(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

inline std::uint32_t counted_span(const doc::Cell& cell)
{
    return std::clamp<std::uint32_t>(cell.props.span == 0 ? 1 : cell.props.span, 1, kMaxGridColumns);
}

// The table path of a cell box: its path without the row and cell entries.
inline doc::BlockPath table_of(const layout::CellBox& box)
{
    doc::BlockPath path = box.path;
    path.resize(path.size() >= 2 ? path.size() - 2 : 0);
    return path;
}

inline const layout::LayoutPage* page_at(const layout::DocLayout& layout, std::size_t page)
{
    return page < layout.pages.size() ? &layout.pages[page] : nullptr;
}

}
