#pragma once

// What the pointer finds on a laid-out page beyond the plain hit test: the line beside a point of
// the left margin, the start of the body line at a height, and the header or footer band above or
// below the text block; and the state a drag by whole units or by a column carries across frames.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "ui/shell/shell.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::ui {

// A selection made by whole units on a press, extended by dragging in those units.
struct UnitDrag {
    doc::Pos start;  // the unit selection the press made, in document order
    doc::Pos end;
    doc::Pos last;   // the position last sent
    std::string unit;  // "word", "sentence", "line", "paragraph" or "document"
    std::uint8_t count = 1;  // the press count that made it
};

// An Alt drag that selects a column; points in page points.
struct ColumnDrag {
    bool active = false;
    std::size_t start_page = 0;
    Point2 start;
    std::size_t last_page = 0;
    Point2 last;
};

// The band outside the text block that a page-local height falls in.
struct HeaderFooterZone {
    bool header = true;
    std::optional<std::uint32_t> part;  // the header or footer the page shows, when it has one
};

// The start of the body line beside a point of the page's left margin: the point lies left of
// the text block and within its height, beside a line of a paragraph outside tables whose left
// edge is not left of the text block by more than half a point.
[[nodiscard]] std::optional<doc::Pos> selection_bar_line(const layout::DocLayout& layout, std::size_t page,
                                                         Point2 local);

// The start of the body line (outside tables) nearest the height on the page.
[[nodiscard]] std::optional<doc::Pos> line_start_at(const layout::DocLayout& layout, std::size_t page, float y);

// The header band above the text block or the footer band below it; none inside the text block's
// height (edges included), for a missing page or a height that is not finite.
[[nodiscard]] std::optional<HeaderFooterZone> header_footer_zone(const layout::DocLayout& layout, std::size_t page,
                                                                 float y);

}
