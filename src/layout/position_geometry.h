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
// `direction` negative: up, else down.
[[nodiscard]] std::optional<VerticalMove> vertical_move(const DocLayout& layout, const doc::Pos& pos,
                                                        bool use_goal, int direction, std::size_t hint, float goal_x);

}
