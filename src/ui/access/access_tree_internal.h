#pragma once

// What the accessibility tree's units share: where a fragment lies on the screen, the rectangles of
// a page's pictures, and the description of a fragment's lines, which compiles apart from the tree.

#include "ui/access/access_tree.h"

#include "layout/page_item.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

namespace calvera::ui::access_tree_detail {

// The fragment's place on the screen.
struct Placement {
    float ox = 0;  // page points
    float oy = 0;
    float scale = 1;
    float px = 0;  // screen points
    float py = 0;
    layout::Turn turn = layout::Turn::None;
};

// The rectangles on the screen of the pictures and graphics drawn on one page, by the paragraph and
// offset of their anchor.
using ObjectRects = std::map<std::pair<doc::BlockPath, std::uint64_t>, AccessBounds>;

// No room is left for another node.
bool full(const DocAccessTree& tree);

// A node of the role with nothing else set.
AccessNode node_of(AccessRole role);

// Blank: nothing but white space.
bool blank(std::string_view text);

// The runs of text, links and pictures of the fragment's lines under the paragraph's node, and
// where the paragraph's offsets lie among those runs.
void describe_lines(DocAccessTree& tree, const doc::Paragraph* paragraph, const layout::LineRun& fragment,
                    std::uint64_t paragraph_id, const Placement& at, const ObjectRects& objects);

}
