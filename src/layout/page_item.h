#pragma once

// What a page is made of: runs of laid-out lines, fills, rules, drawings, groups, table-cell boxes
// and object frames, each in the coordinates of its page. Items are changed only while the page
// driver builds a page (moves, quarter turns, clipping); a finished layout never changes.
//
// Lines are never copied into pages: a line run is a shared paragraph layout plus a line range and
// an origin, so a paragraph split over pages or columns costs one paragraph layout and a few items.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "doc/props/prop_types.h"
#include "layout/geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace calvera::layout {

struct ParaLayout;
using SharedParaLayout = std::shared_ptr<const ParaLayout>;

// Lines first_line up to end_line of one laid-out paragraph. A line's position inside the run is
// its own top minus the top of first_line; its x offsets are added to the origin's x.
struct LineRun {
    doc::BlockPath path;  // table, row and cell triples, then the block index, as in Pos
    doc::StoryRef story;
    SharedParaLayout para;
    std::uint64_t first_line = 0;
    std::uint64_t end_line = 0;
    Point origin;  // where the top of first_line starts
    Turn turn = Turn::None;

    // Paragraph layouts compare by identity: a run shows this very layout.
    friend bool operator==(const LineRun&, const LineRun&) = default;
};

// A solid area, such as paragraph shading.
struct Fill {
    Rect rect;
    doc::Rgb color;

    friend bool operator==(const Fill&, const Fill&) = default;
};

// A straight line: page, paragraph and note-separator borders and column separators.
struct Rule {
    doc::Border border;
    Point from;
    Point to;

    friend bool operator==(const Rule&, const Rule&) = default;
};

struct PictureBox {
    std::string media;  // key of the picture's bytes in the document's media
    doc::BlockPath path;
    doc::StoryRef story;
    Spin transform;
    Rect rect;
    std::array<float, 4> crop{};  // fractions cut away: left, top, right, bottom
    std::uint64_t offset = 0;     // byte offset of the object's U+FFFC in its paragraph

    friend bool operator==(const PictureBox&, const PictureBox&) = default;
};

// The drawing of a shape, or the background of a drawing canvas (no path geometry of its own).
// Carries copies of what drawing needs of the shape record, so that a renderer never reaches back
// into the document.
struct ShapeBox {
    doc::ShapeKind kind = doc::ShapeKind::Rectangle;
    Spin transform;
    Rect rect;
    std::optional<doc::Rgb> fill;
    std::optional<doc::Rgb> stroke;
    float stroke_width = 0;
    doc::Shared<doc::Freeform> freeform;
    doc::ShapeEffects effects;
    doc::ShapeExtra extra;

    friend bool operator==(const ShapeBox&, const ShapeBox&) = default;
};

// A chart, diagram or ink graphic.
struct GraphicBox {
    doc::BlockPath path;
    doc::StoryRef story;
    Spin transform;
    doc::Shared<doc::Graphic> graphic;
    Rect rect;
    std::uint64_t offset = 0;

    friend bool operator==(const GraphicBox&, const GraphicBox&) = default;
};

struct PageItem;

// Children are in page coordinates like every other item.
struct Group {
    std::vector<PageItem> children;
    Spin transform;
    Rect rect;

    friend bool operator==(const Group&, const Group&);
};

// The box of one table cell; table layout builds it with y = 0 and moves it with the row.
struct CellBox {
    doc::BlockPath path;  // the cell's block path
    doc::StoryRef story;  // of the table
    Rect rect;
    std::uint64_t row = 0;   // within the laid-out table
    std::uint64_t cell = 0;  // within its row
    // A continuation part of a vertically merged cell: its box has its own row's height.
    bool merge_continues = false;
    // A fixed-height row whose content is taller than the box by more than 0.01 pt.
    bool overflows = false;

    friend bool operator==(const CellBox&, const CellBox&) = default;
};

// Where a drawing object sits, for selection, handles and hit testing; its drawing is a separate
// PictureBox, ShapeBox, GraphicBox or Group.
struct ObjectFrame {
    doc::BlockPath path;  // the paragraph holding the object
    doc::StoryRef story;
    std::uint64_t offset = 0;  // byte offset of the object's U+FFFC
    std::optional<std::uint32_t> text_box;  // the text-box story the shape shows
    Spin transform;
    Rect rect;
    // The left edge of the object's column or box and the reference y of its paragraph; moves and
    // turns with the frame.
    Point anchor;
    doc::WrapKind wrap = doc::WrapKind::Inline;

    friend bool operator==(const ObjectFrame&, const ObjectFrame&) = default;
};

// The variant index is the item kind's number.
struct PageItem {
    using Value =
        std::variant<LineRun, Fill, Rule, PictureBox, ShapeBox, GraphicBox, Group, CellBox, ObjectFrame>;
    Value value;

    PageItem() = default;
    // Copies, moves and comparisons visit every alternative; they are compiled once, in
    // page_item.cpp, rather than in every unit that keeps items.
    PageItem(const PageItem&);
    PageItem(PageItem&&) noexcept;
    PageItem& operator=(const PageItem&);
    PageItem& operator=(PageItem&&) noexcept;
    ~PageItem();
    template <typename Alternative>
        requires(!std::is_same_v<std::remove_cvref_t<Alternative>, PageItem> &&
                 std::is_constructible_v<Value, Alternative &&>)
    PageItem(Alternative&& alternative) : value(std::forward<Alternative>(alternative))
    {
    }

    template <typename T>
    const T* get_if() const { return std::get_if<T>(&value); }
    template <typename T>
    T* get_if() { return std::get_if<T>(&value); }

    friend bool operator==(const PageItem&, const PageItem&);
};

// Moves the item; sizes never change and nothing is clamped. A group moves with all its children,
// an object frame with its anchor.
void offset_item(PageItem& item, float dx, float dy);
// Places an item laid out in a local frame into its page: Turn::None is offset_item by (a, b); the
// quarter turns map points and rectangles about (a, b). A line run keeps a turn it already has.
void rotate_item(PageItem& item, Turn turn, float a, float b);
// The box of a turned line run; none for every other item and for unturned runs, whose own origin
// and lines tell their place.
[[nodiscard]] std::optional<Rect> item_bounds(const PageItem& item);
// A deep copy: vectors, strings and groups are copied; shared handles gain a holder.
[[nodiscard]] std::vector<PageItem> clone_page_items(const std::vector<PageItem>& items);

}
