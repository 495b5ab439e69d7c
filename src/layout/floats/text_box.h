#pragma once

// The text of a text box laid out inside the box's insets, aligned and turned as its body says, and
// the text of a chain of linked boxes flowing from one box to the next.

#include "layout/geometry.h"
#include "layout/layout_state.h"
#include "layout/page_item.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace calvera::layout {

// Default insets of a text box without its own: DrawingML's 0.1" at the sides, 0.05" above and below.
inline constexpr float kTextBoxSideInset = 7.2F;
inline constexpr float kTextBoxTopInset = 3.6F;
// Text is never laid out narrower than this, also in a box narrower than its insets.
inline constexpr float kMinTextBoxWidth = 12;
// Text boxes nest within text boxes and cells at most this deep.
inline constexpr std::size_t kMaxTextBoxDepth = 8;

struct TextBoxInsets {
    float left = kTextBoxSideInset;
    float top = kTextBoxTopInset;
    float right = kTextBoxSideInset;
    float bottom = kTextBoxTopInset;
};

// The insets of a text-box part in points, each at most 1584; the defaults without a part or insets.
[[nodiscard]] TextBoxInsets text_box_insets(const doc::Document& document, std::uint32_t part);

// The page items of the text the box `part` shows, in the coordinates `box` is given in (page
// coordinates on a page). A box of a linked chain shows the piece of the chain's text that the boxes
// before it left; a part that is not a text box, or a box nested too deep, shows nothing.
[[nodiscard]] std::vector<PageItem> layout_text_box(LayoutState& state, std::uint32_t part, const Rect& box,
                                                    std::size_t depth);

}
