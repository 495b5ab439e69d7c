#pragma once

// What the caret commands ask of the laid-out pages of the current view. The view that shows the
// document implements these queries over its layout and lends them to the session. Without one, the caret commands lay the document out themselves
// through the session's layout cache, so a headless session moves by lines and pages too.
//
// Every query answers for the document as it was when the view laid it out; the view keeps its
// layout current with the session's revision counter. Coordinates are points in page coordinates,
// pages are counted from 0.

#include "doc/document.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

namespace calvera::engine {

enum class CaretDirection : std::uint8_t { Left, Right };

// Where and how tall the caret of a position is drawn.
struct CaretRect {
    std::size_t page = 0;
    float x = 0;
    float y = 0;  // the top of the caret
    float height = 0;

    friend bool operator==(const CaretRect&, const CaretRect&) = default;
};

// The column that vertical moves aim for, kept while the user goes up and down so that it
// survives lines too short to reach it.
struct GoalColumn {
    bool set = false;
    float x = 0;  // points

    friend bool operator==(const GoalColumn&, const GoalColumn&) = default;
};

struct VerticalTarget {
    doc::Pos pos;
    float x = 0;  // the x the layout aimed for: the goal's, or the caret's own

    friend bool operator==(const VerticalTarget&, const VerticalTarget&) = default;
};

// The two ends of a laid-out line, as caret positions.
struct LineBounds {
    doc::Pos start;
    doc::Pos end;

    friend bool operator==(const LineBounds&, const LineBounds&) = default;
};

// One laid-out line's share of a column block: both ends in the line's paragraph, start not after
// end; equal ends where the block's left edge lies past the line's text.
struct ColumnRow {
    doc::Pos start;
    doc::Pos end;

    friend bool operator==(const ColumnRow&, const ColumnRow&) = default;
};

// The answers of a visual step on the line that holds a position.
struct VisualStep {
    // The nearest caret offset of the line beyond the caret in the wanted direction.
    struct OnLine {
        std::uint64_t off = 0;
        friend bool operator==(const OnLine&, const OnLine&) = default;
    };
    // Nothing further that way on this line.
    struct LineEdge {
        std::uint64_t start = 0;  // the line's first and last caret offsets in the paragraph
        std::uint64_t end = 0;
        bool lastLine = false;  // the paragraph's last line
        bool rtl = false;       // the line reads right to left
        friend bool operator==(const LineEdge&, const LineEdge&) = default;
    };
    struct NotLaidOut {
        friend bool operator==(const NotLaidOut&, const NotLaidOut&) = default;
    };

    std::variant<OnLine, LineEdge, NotLaidOut> value;

    friend bool operator==(const VisualStep&, const VisualStep&) = default;
};

class CaretGeometry {
public:
    virtual ~CaretGeometry() = default;

    // The number of laid-out pages.
    [[nodiscard]] virtual std::size_t page_count() const = 0;

    // The number the page shows in its page-number fields, after its section's start and any
    // restarts; by default the pages count from 1.
    [[nodiscard]] virtual std::uint32_t page_number(std::size_t page) const
    {
        return page >= std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                 : static_cast<std::uint32_t>(page + 1);
    }

    // The index of the section the page belongs to, in the document's section order; none when it
    // is not known.
    [[nodiscard]] virtual std::optional<std::size_t> page_section(std::size_t) const { return std::nullopt; }

    // The caret of the position; `page` picks the instance of a story shown on several pages (a
    // header or footer). None when the position is not laid out.
    [[nodiscard]] virtual std::optional<CaretRect> caret_rect(const doc::Pos& pos, std::size_t page) const = 0;

    // The position of the story at the point of the page: an exact hit, else the nearest line of
    // the story on that page. None when the page does not exist or shows no line of the story.
    [[nodiscard]] virtual std::optional<doc::Pos> hit_test_page(std::size_t page, doc::StoryRef story, float x,
                                                                float y) const = 0;

    // One step in a visual direction on the laid-out line that holds the position.
    [[nodiscard]] virtual VisualStep visual_caret_step(const doc::Pos& pos, CaretDirection direction,
                                                       std::size_t page) const = 0;

    // The target of a step to the line above (`direction` -1) or below (+1): the goal's x when it is
    // set, the caret's own otherwise; the nearest line of the story that way on the caret's page,
    // else the last (first) line of the story on the previous (next) page. None when there is no
    // such line or the position is not laid out.
    [[nodiscard]] virtual std::optional<VerticalTarget> vertical_caret_target(const doc::Pos& pos, GoalColumn goal,
                                                                              int direction,
                                                                              std::size_t page) const = 0;

    // The start and end of the laid-out line that holds the position; on a line that ends in a
    // break, the end stays before the break. None when the position is not laid out.
    [[nodiscard]] virtual std::optional<LineBounds> line_bounds_at(const doc::Pos& pos, std::size_t page) const = 0;

    // For every laid-out line from the line of the first of the two positions (either order) to the
    // line of the last, in the document that was laid out, the text between the caret stops nearest to the two x values (either order;
    // a right-to-left line reads its offsets backwards, so its stops are compared by x, not offset).
    // At most `limit` rows; none when the positions lie in different stories. Without this query a
    // geometry offers no column blocks.
    [[nodiscard]] virtual std::vector<ColumnRow> column_rows(const doc::Document&, const doc::Pos&, const doc::Pos&,
                                                             float, float, std::size_t, std::size_t) const
    {
        return {};
    }
};

// The session's caret state beyond the selection.
struct CaretState {
    // Borrowed from the view that shows the document; it must outlive its use here, and the view
    // clears it when it goes.
    const CaretGeometry* geometry = nullptr;
    GoalColumn goal;
    // The page whose instance of the caret's story the caret is drawn on: which of the pages that
    // show a header or footer the caret refers to.
    std::size_t page_hint = 0;
};

}
