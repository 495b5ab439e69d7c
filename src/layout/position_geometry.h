#pragma once

// Where a document position is on paper, and which position a point of a page lands on: the line
// runs showing a paragraph, the caret of a position, the line around it, visual steps in mixed-
// direction lines, hit testing and the vertical caret move. Read-only queries over a finished
// layout; the page hint only orders the search in part stories.

#include "doc/document.h"
#include "layout/doc_layout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace calvera::layout {

struct PositionBox {
    std::size_t page = 0;
    const LineRun* run = nullptr;
};

struct CaretBox {
    std::uint64_t page = 0;
    float x = 0;
    float y = 0;
    float height = 0;  // the bar's length for horizontal text
    float width = 0;   // the bar's length across a turned run

    friend bool operator==(const CaretBox&, const CaretBox&) = default;
};

struct LineRange {
    doc::Pos start;
    doc::Pos end;
};

struct LineSpan {
    doc::Pos start;
    doc::Pos end;
    bool last_line = false;
};

struct VisualMoved {
    doc::Pos pos;
};
struct VisualAtLineEdge {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool last_line = false;
    bool rtl = false;
};
struct VisualNotShown {};
using VisualStepResult = std::variant<VisualMoved, VisualAtLineEdge, VisualNotShown>;

// One unturned line of a page in page coordinates.
struct LineBox {
    doc::StoryRef story;
    doc::BlockPath path;
    const ParaLayout* para = nullptr;
    std::size_t line = 0;
    float origin_x = 0;
    float top = 0;
    float bottom = 0;
    float left = 0;
    float right = 0;
};

struct VerticalMove {
    doc::Pos pos;
    float goal_x = 0;
};

// Sizes are never negative and non-finite coordinates are stored as 0.
struct SelectionRect {
    std::uint64_t page = 0;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const SelectionRect&, const SelectionRect&) = default;
};

// One line's share of a column selection; both ends in one paragraph, start not after end.
struct ColumnRange {
    doc::Pos start;
    doc::Pos end;

    friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};

// The caret is never drawn shorter than this.
inline constexpr float kMinCaretLength = 4;

[[nodiscard]] std::vector<PositionBox> find_position_boxes(const DocLayout& layout, doc::StoryRef story,
                                                           const doc::BlockPath& path, std::size_t hint);
// The line of the paragraph that holds the offset.
[[nodiscard]] std::size_t line_of_offset(const ParaLayout& para, std::uint64_t offset);
[[nodiscard]] std::optional<CaretBox> caret_box(const DocLayout& layout, const doc::Pos& pos, std::size_t hint);
[[nodiscard]] std::optional<LineRange> line_range_at(const DocLayout& layout, const doc::Pos& pos,
                                                     std::size_t hint);
[[nodiscard]] std::optional<LineSpan> line_span_at(const DocLayout& layout, const doc::Pos& pos, std::size_t hint);
[[nodiscard]] VisualStepResult visual_step(const DocLayout& layout, const doc::Pos& pos, bool leftwards,
                                           std::size_t hint);

// The line boxes of a story on one page: for a part the header, footer and body lists, for the body
// its list.
[[nodiscard]] std::vector<LineBox> page_line_boxes(const DocLayout& layout, std::size_t page, doc::StoryRef story);
[[nodiscard]] std::optional<doc::Pos> hit_test_page(const DocLayout& layout, std::size_t page, doc::StoryRef story,
                                                    float x, float y);
// The rectangles covering the text between two positions (either order), paragraph by paragraph,
// then run, line and span; a paragraph that the range runs past gets a mark box 5 pt long.
[[nodiscard]] std::vector<SelectionRect> selection_rects(const DocLayout& layout, const doc::Document& document,
                                                         const doc::Pos& a, const doc::Pos& b, std::size_t hint);
// For each shown line between two positions of one story, the text between the x values; at most
// `limit` ranges.
[[nodiscard]] std::vector<ColumnRange> column_ranges(const DocLayout& layout, const doc::Document& document,
                                                     const doc::Pos& a, const doc::Pos& b, float x1, float x2,
                                                     std::size_t hint, std::size_t limit);

// The story of the first line run of the body list under the point; text-box stories shown by the
// page's frames are passed over, since the frame decides about them.
[[nodiscard]] std::optional<doc::StoryRef> story_under_point(const DocLayout& layout, std::size_t page, float x,
                                                             float y);
// The drawing object under the point, the one drawn last first; behind-text objects only where no
// text is under the point. The inside of a text box belongs to its text, its border band of width
// 2 × tolerance to the shape. In a part only that part's frames count.
[[nodiscard]] std::optional<ObjectPlacement> object_at_point(const DocLayout& layout, std::size_t page, bool in_part,
                                                             std::uint32_t part_id, float x, float y,
                                                             float tolerance);

// `direction` negative: up, else down.
[[nodiscard]] std::optional<VerticalMove> vertical_move(const DocLayout& layout, const doc::Pos& pos,
                                                        bool use_goal, int direction, std::size_t hint, float goal_x);

}
