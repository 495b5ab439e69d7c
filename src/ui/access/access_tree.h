#pragma once

// The document as assistive technologies see it: the canvas draws pages as pictures, so the body
// paragraphs on screen are described as a tree of accessibility nodes (paragraphs, headings, lists
// with their items and markers, runs of text with the screen position of every character, links,
// pictures, tables with rows and cells), and the selection as a text selection over the runs. The tree is a
// pure function of the document, the layout and the page rectangles; nothing is kept between builds.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace calvera::ui {

// The tree never holds more nodes than this, and a run never more characters than
// kMaxAccessRunChars: character lengths and word starts are single bytes.
inline constexpr std::size_t kMaxAccessNodes = 6000;
inline constexpr std::size_t kMaxAccessRunChars = 255;
// Tables nested deeper than this are not described.
inline constexpr std::size_t kMaxAccessTableDepth = 16;

enum class AccessRole : std::uint8_t {
    Document,
    Paragraph,
    Heading,
    List,
    ListItem,
    ListMarker,
    TextRun,
    Link,
    Image,
    Table,
    Row,
    Cell,
};

struct AccessBounds {
    double x0 = 0;  // screen points
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    friend bool operator==(const AccessBounds&, const AccessBounds&) = default;
};

struct AccessNode {
    AccessRole role = AccessRole::Paragraph;
    std::vector<std::uint64_t> children;
    std::optional<std::string> label;
    std::optional<std::string> value;
    std::optional<std::string> url;
    std::optional<AccessBounds> bounds;
    std::optional<bool> rtl;  // the text direction
    std::vector<std::uint8_t> character_lengths;  // bytes of each character of the value
    std::vector<std::uint8_t> word_starts;        // character indexes
    std::vector<float> character_positions;       // screen points from the run's left edge
    std::vector<float> character_widths;
    std::optional<std::uint64_t> previous_on_line;
    std::optional<std::uint64_t> next_on_line;
    std::optional<std::uint64_t> row_count;
    std::optional<std::uint64_t> column_count;
    std::optional<std::uint64_t> row_index;
    std::optional<std::uint64_t> column_index;
    std::optional<std::uint64_t> level;
};

// Where a paragraph's text offset lies among the runs: the run and the index of the character.
struct AccessPosition {
    std::uint64_t run = 0;
    std::uint64_t offset = 0;
    std::uint64_t character = 0;
};
struct AccessTextPoint {
    std::uint64_t run = 0;
    std::uint64_t character = 0;
    friend bool operator==(const AccessTextPoint&, const AccessTextPoint&) = default;
};
struct AccessSelection {
    AccessTextPoint anchor;
    AccessTextPoint focus;
    friend bool operator==(const AccessSelection&, const AccessSelection&) = default;
};

struct DocAccessTree {
    std::vector<std::pair<std::uint64_t, AccessNode>> nodes;  // in creation order
    std::vector<std::uint64_t> top_level;                     // nodes without a parent in the tree
    std::unordered_map<std::uint64_t, std::size_t> index;     // id to position in `nodes`
    std::uint64_t root = 0;                                   // the canvas's own id
    std::map<doc::BlockPath, std::vector<AccessPosition>> positions;
    // By container (the root or a cell): the open list and the block index of its last item.
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> open_lists;
    std::optional<AccessSelection> selection;

    [[nodiscard]] const AccessNode* find(std::uint64_t id) const;
};

// A child's id from its parent's and a tag with numbers; the same inputs give the same id from one
// build and one run to the next, so a node keeps its id while the document keeps its shape there.
// Never 0.
[[nodiscard]] std::uint64_t derive_access_id(std::uint64_t base, std::string_view tag,
                                             std::span<const std::uint64_t> values = {});

// Adds the node under `parent` (none: at the top); false when it was refused (a repeated id, a
// parent not in the tree, or a full tree).
bool access_add_node(DocAccessTree& tree, std::uint64_t id, std::optional<std::uint64_t> parent, AccessNode node);

// Pages [first_page, end_page) of the layout are described; `rects` are the screen rectangles of
// all pages in page order.
[[nodiscard]] DocAccessTree build_doc_access_tree(const doc::Document& document, const layout::DocLayout& layout,
                                                  std::uint64_t root, std::span<const Rect> rects,
                                                  std::size_t first_page, std::size_t end_page,
                                                  const doc::Pos& anchor, const doc::Pos& focus);

// The last tree built and what it was built from: the layout by identity, the pages described, their
// rectangles and the selection. A tree is built again only when one of them changed.
struct AccessTreeCache {
    std::optional<DocAccessTree> tree;
    std::weak_ptr<const layout::DocLayout> layout;
    std::uint64_t root = 0;
    std::size_t first_page = 0;
    std::size_t end_page = 0;
    std::vector<Rect> rects;  // of the described pages
    doc::Pos anchor;
    doc::Pos focus;
    std::uint64_t builds = 0;  // trees built since the cache was last dropped
};

// The tree for this frame: the pages meeting `visible` and one page on each side. While no
// assistive technology listens (`active` false) nothing is built and the cache is dropped.
const DocAccessTree* refresh_access_tree(AccessTreeCache& cache, bool active, const doc::Document& document,
                                         const layout::SharedDocLayout& layout, std::uint64_t root,
                                         std::span<const Rect> rects, const Rect& visible, const doc::Pos& anchor,
                                         const doc::Pos& focus);

// The run and character a body position maps to; none when its paragraph was not described.
[[nodiscard]] std::optional<AccessTextPoint> access_text_position(const DocAccessTree& tree, const doc::Pos& pos);

}
