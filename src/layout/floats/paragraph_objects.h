#pragma once

// The floating drawings of one paragraph: placing them in their flow, with the areas they take from
// the text, and turning them into page items at their placed boxes. Inline drawings are painted by
// the line they sit in and get no items here.

#include "doc/paragraph.h"
#include "doc/story.h"
#include "layout/block_flow.h"
#include "layout/geometry.h"
#include "layout/layout_state.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::layout {

// Where one floating object of a paragraph was placed, by its index in the paragraph's objects.
struct FloatPosition {
    std::uint32_t object = 0;
    Rect rect;

    friend bool operator==(const FloatPosition&, const FloatPosition&) = default;
};
using ObjectPositions = std::vector<FloatPosition>;

// What the position of a paragraph's floats is measured from: the column or box (x0, width), the
// page the flow lies on (none for a box off the page), and the reference height of the paragraph.
// Which of a paragraph's floats a flow takes. A float in a table cell that is not laid out in its
// cell belongs to the page: the cell's flow leaves it out, and once the table stands on the page
// the page takes it, measured from the page, the margins and the column outside the table.
enum class FloatsTaken : std::uint8_t {
    All,
    LaidInCell,  // the flow of a cell of a body table: floats laid out in their cell
    OutOfCell,   // the page, after the table: the floats its cells left out
};

struct FloatFlow {
    std::optional<FlowArea> area;
    float x0 = 0;
    float width = 0;
    float y = 0;
    FloatsTaken taken = FloatsTaken::All;
};

// Whether the flow takes a float of this placement.
[[nodiscard]] bool flow_takes_float(const FloatFlow& flow, const doc::Float& placement);

// The drawings (pictures, charts and diagrams, shapes, groups) that float and show: not hidden by
// their own flag, and not in text the layout hides (hidden text, deletions in the final view).
[[nodiscard]] bool is_shown_float(const doc::InlineObject& object);
[[nodiscard]] bool object_text_hidden(const ParaLayout& para, std::uint64_t offset);

// Places every shown float of the paragraph and appends the area each takes to `exclusions` (flow
// coordinates). `para` is any layout of the paragraph: only which text it hides is read.
// `kept_apart` holds the boxes of the flow's earlier floats that may not be overlapped; a float of
// that kind is moved down clear of them and then joins them. A picture wrapped tightly or through
// without a wrap polygon of its own wraps along the outline of its alpha, when the state's context
// can decode it.
[[nodiscard]] ObjectPositions place_paragraph_objects(LayoutState& state, const doc::Paragraph& paragraph,
                                                      const ParaLayout& para,
                                                      const FloatFlow& flow, std::vector<Exclusion>& exclusions,
                                                      std::vector<Rect>& kept_apart);

// Whether the paragraph holds any drawing that floats, whatever hides it.
[[nodiscard]] bool has_floating_objects(const doc::Paragraph& paragraph);

struct ObjectItems {
    std::vector<PageItem> behind;  // drawn before all text
    std::vector<PageItem> front;   // drawn after the paragraph's text, with every object's frame
};

// The items of the paragraph's floats, taken with the piece of the paragraph that holds its first
// line (first_line 0): the drawing at its placed box, a text box's text (its boxes nested `depth`
// deep), and the frame that selection and hit tests read. A float missing from `positions` is
// placed now.
[[nodiscard]] ObjectItems emit_paragraph_objects(LayoutState& state, std::size_t depth, doc::StoryRef story,
                                                 std::span<const std::uint32_t> path,
                                                 const doc::Paragraph& paragraph, const ParaLayout& para,
                                                 std::size_t first_line, const FloatFlow& flow,
                                                 const ObjectPositions& positions);

// The drawing items of one object at `rect`, turned and mirrored with its own placement composed
// with its group's (`parent`, about the pivot).
[[nodiscard]] std::vector<PageItem> object_page_items(const doc::InlineObject& object, const Rect& rect,
                                                      const Spin& parent, Point pivot, doc::StoryRef story,
                                                      std::span<const std::uint32_t> path, std::uint64_t offset);

// Puts a paragraph's behind-text items into a list at `at` (clamped to its size), in their order.
void insert_behind_items(std::vector<PageItem>& items, std::size_t at, std::vector<PageItem> behind);

}
