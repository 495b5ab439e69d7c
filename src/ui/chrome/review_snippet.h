#pragma once

// The label of a review pane's excerpt (`review_item_text` cuts it out of its paragraph): wrapped
// and ordered for either direction, with the found words highlighted and "…" where the context was
// shortened. It also serves any mixed-direction heading or notice, with an empty match.

#include "ui/panes/review_pane.h"
#include "ui/widgets/bidi_text.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

// The text the label shows, line feeds turned to spaces, and the byte range of the match in it.
struct SnippetText {
    std::string text;
    std::size_t match_begin = 0;
    std::size_t match_end = 0;
    friend bool operator==(const SnippetText&, const SnippetText&) = default;
};
[[nodiscard]] SnippetText snippet_display_text(const ReviewExcerpt& excerpt);

// One piece of a row, placed from the row's left at `x`.
struct SnippetItem {
    std::string text;
    bool rtl = false;
    bool in_match = false;
    float x = 0;
    float width = 0;
    friend bool operator==(const SnippetItem&, const SnippetItem&) = default;
};

struct SnippetRow {
    std::vector<SnippetItem> items;  // visual order, left to right; no spaces
    float width = 0;
    // The match's extent on this row, from the left of its leftmost piece to the right of its
    // rightmost, when the row holds part of it.
    std::optional<std::pair<float, float>> match;
};

struct SnippetLayout {
    std::vector<SnippetRow> rows;  // at least one
    bool rtl = false;              // the paragraph's direction
};

// The width of a piece laid out alone in its direction, in the match's face when `in_match`.
using SnippetMeasure = std::function<float(std::string_view text, bool rtl, bool in_match)>;

// Splits the text into runs of one direction, cut again where the match begins and ends, and fills
// rows greedily up to `line_width`, breaking only at spaces of the paragraph's direction: a Latin
// phrase inside an Arabic sentence never breaks apart, and a word wider than the row takes a row of
// its own. `rtl` is the paragraph's direction. `space_width` is the advance of one space.
[[nodiscard]] SnippetLayout layout_snippet(const SnippetText& text, bool rtl, float line_width, float space_width,
                                           const SnippetMeasure& measure);

// The paragraph direction of a label: its first strong letter's, else the interface's.
[[nodiscard]] bool snippet_direction(std::string_view text, bool interface_rtl);

// Draws the excerpt into the current window at `size` points across the available width (at least
// 40), the match in the accent colour over a tinted, outlined band; returns whether it is hovered.
// `accent` and `text_colour` are the palette's, in the toolkit's packed form.
bool review_snippet_label(const ReviewExcerpt& excerpt, float size, bool interface_rtl, std::uint32_t accent,
                          std::uint32_t text_colour);

}
