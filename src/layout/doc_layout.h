#pragma once

// The laid-out document: the pages in order with their item lists, the index from body paragraphs
// to the items that show them, and the time the layout took. A DocLayout is a value handed out
// behind a shared, immutable handle; a new layout replaces it as a whole.

#include "doc/document.h"
#include "layout/geometry.h"
#include "layout/page_item.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace calvera::layout {

// Largest float / 4: the height an endless page is opened with, until the driver sets it to the
// bottom of its content plus 36.
inline constexpr float kEndlessPageHeight = 8.5070587e37F;

enum class HeaderSetKind : std::uint8_t { Primary, First, Even };

struct LayoutPage {
    // In order: the drawings behind the text (behind_items of them), the page-border rules
    // (border_items), the column separators, then the body, notes and floating content as placed.
    std::vector<PageItem> body;
    std::vector<PageItem> header;
    std::vector<PageItem> footer;
    std::optional<std::uint32_t> header_part;
    std::optional<std::uint32_t> footer_part;
    std::uint64_t section = 0;
    std::uint64_t behind_items = 0;
    std::uint64_t border_items = 0;
    Rect body_rect;  // x = left margin plus gutter, y = body top; at least 18 wide and 36 high
    std::uint64_t first_block = 0;  // the body block that opens the page
    float width = 0;                // paper width, markup_width included
    float height = 0;
    std::uint32_t number = 0;  // as displayed
    float markup_width = 0;    // the comments and changes area at the right edge
    HeaderSetKind header_set = HeaderSetKind::Primary;

    friend bool operator==(const LayoutPage&, const LayoutPage&) = default;
};

// A paragraph of a story by its block path.
struct StoryPath {
    doc::BlockPath path;
    doc::StoryRef story;

    friend bool operator==(const StoryPath&, const StoryPath&) = default;
};

struct StoryPathHash {
    std::size_t operator()(const StoryPath& key) const;
};

struct ItemRef {
    std::uint64_t page = 0;
    std::uint64_t item = 0;  // position in the page's body list

    friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

// Every LineRun of the pages' body lists, in page and list order, under its paragraph; header and
// footer lists are not indexed.
using LayoutIndex = std::unordered_map<StoryPath, std::vector<ItemRef>, StoryPathHash>;

struct DocLayout {
    std::vector<LayoutPage> pages;  // page index = position
    LayoutIndex index;
    double layout_ms = 0;    // wall time of the layout; the control channel's "layoutMs"
    std::uint64_t stat = 0;  // 0 as the page driver leaves it

    friend bool operator==(const DocLayout&, const DocLayout&) = default;
};

using SharedDocLayout = std::shared_ptr<const DocLayout>;

// Fills `index` from the pages' body lists.
void build_layout_index(DocLayout& layout);

// An owned copy of an object frame with its page: nothing in it points into the layout.
struct ObjectPlacement {
    std::uint64_t page = 0;
    doc::Pos pos;  // off = the frame's offset
    std::optional<std::uint32_t> text_box;
    Spin transform;
    Rect rect;
    Point anchor;
    doc::WrapKind wrap = doc::WrapKind::Inline;

    friend bool operator==(const ObjectPlacement&, const ObjectPlacement&) = default;
};

// The frame of the object at `pos` on one page: the body list first, then header, then footer,
// each from its last item back, so the frame drawn last wins.
[[nodiscard]] std::optional<ObjectPlacement> find_page_object(const std::vector<LayoutPage>& pages,
                                                              const doc::Pos& pos, std::size_t page);
// The same on any page, the hinted one first, then from page 0 up.
[[nodiscard]] std::optional<ObjectPlacement> find_object_placement(const std::vector<LayoutPage>& pages,
                                                                   const doc::Pos& pos, std::size_t hint);

}
