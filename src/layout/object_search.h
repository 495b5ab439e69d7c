#pragma once

// Finding a laid-out drawing object again: by the part that holds its text, by a point inside a
// header or footer text box, or by the story it is anchored in; the geometry the pointer handling
// needs of a found frame; and the text under a point that an object moved on a page is anchored to.
// Read-only queries over finished pages; every result is an owned copy.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "layout/geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace calvera::layout {

// The frame showing the text-box part, on that page: the body list, then header, then footer,
// each from its last item back.
[[nodiscard]] std::optional<ObjectPlacement> find_page_item(const PageList& pages, std::uint32_t part_id,
                                                            std::size_t page);
// The text box of the page's header or footer under the point (edges included): the header list,
// then the footer list, each from its last item back.
[[nodiscard]] std::optional<ObjectPlacement> band_text_box_at(const PageList& pages, std::size_t page, float x,
                                                              float y);
// The first object anchored in the story, page after page from `from_page`: on each page the body
// list, then header, then footer, each from its last item back.
[[nodiscard]] std::optional<ObjectPlacement> find_story_object(const PageList& pages, doc::StoryRef story,
                                                               std::size_t from_page);

// The position of the object's own character.
[[nodiscard]] doc::Pos placement_anchor(const ObjectPlacement& placement);
// The upright rectangle the turned frame covers, about the frame's centre; all zero when a value
// is not finite.
[[nodiscard]] Rect rotated_bounds(const ObjectPlacement& placement);
// The point in the frame's unturned, unmirrored axes, to be tested against the frame itself.
[[nodiscard]] Point unrotate_point(const ObjectPlacement& placement, Point point);

// Where an object's top-left corner may go on a page W × H: at least 12 pt of a w × h object stays
// on it, and pages are taken as no taller than 4000 pt. A NaN bound gives way to the other.
[[nodiscard]] Point clamp_object_target(float page_width, float page_height, float x, float y, float w, float h);

// The paragraph of the story (outside tables) that an object dropped at (x, y) belongs to: among
// the paragraphs beginning on the page in the point's text column, the last whose first line
// starts at or above the point, else the column's first; the page's paragraphs when the column has
// none. Headers and footers have one column. None without paragraphs on the page.
[[nodiscard]] std::optional<doc::BlockPath> paragraph_anchor_at(const doc::Document& document,
                                                                const PageList& pages, std::size_t page,
                                                                doc::StoryRef story, float x, float y);
// The start of the line of the story (outside tables) nearest to the height; the first of equally
// near lines.
[[nodiscard]] std::optional<doc::Pos> nearest_line_start(const DocLayout& layout, std::size_t page,
                                                         doc::StoryRef story, float y);

}
