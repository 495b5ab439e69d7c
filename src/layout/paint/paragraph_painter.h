#pragma once

// Laid-out lines of one paragraph into draw items: backgrounds and character borders, the list
// label and hyphen, coloured glyph runs with their decorations and the display of tracked changes,
// then per line comment shading, proofing underlines, tab leaders, objects, enclosures and
// formatting marks, in drawing order.

#include "doc/document.h"
#include "doc/review.h"
#include "layout/para/para_layout.h"
#include "layout/paint/draw_item.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::layout::paint {

struct ParagraphSource {
    const doc::Document& doc;
    doc::StoryRef story;
    const doc::BlockPath& path;
};

// Paints lines [first_line, end_line) of `para`, the first line's top at `origin`. Nothing happens
// when first_line is past the last line; end_line is cut to the line count.
void paint_paragraph_lines(const ParagraphSource& source, const ParaLayout& para, std::size_t first_line,
                           std::size_t end_line, layout::Point origin, float opacity,
                           const PageDrawOptions& options, DrawList& out);

// The author's place among the document's revision authors in order of first appearance; 0 when
// the author is not among them.
[[nodiscard]] std::uint32_t author_colour_index(std::span<const doc::Revision> revisions, std::string_view author);
// The colour of the author at `index` in that order, cycling; a moved text is always
// kMovedTextColour. Whatever else marks a change (the balloons beside the page) takes these
// colours too, so that a change and its note read as one author's.
[[nodiscard]] doc::Rgb author_palette_colour(std::uint32_t index);
inline constexpr doc::Rgb kMovedTextColour{0x1A, 0x7F, 0x37};

// Four lines (top, bottom, left, right) around [x0 - space, x1 + space] × [top, bottom].
void draw_border_box(const doc::Border& border, DrawList& out, float x0, float x1, float top, float bottom,
                     float opacity);

// Appends the text with each character in the run's capitals form, keeping the original character
// where the capital has another UTF-8 length (cluster byte ranges must not move).
void caps_text(std::string_view text, const RunStyle& style, std::string& out);

struct ProofStyle {
    float width = 0;
    Dash dash = Dash::Solid;
    doc::Rgb color;

    friend bool operator==(const ProofStyle&, const ProofStyle&) = default;
};

// The underline of a proofing issue by its kind (0 spelling, 1 grammar, other values other). A
// spelling issue over text with an Arabic letter gets the thin dotted line; the letter test needs
// the text and a range on its character boundaries.
[[nodiscard]] ProofStyle proof_mark_style(std::uint8_t kind, const std::string* text, std::size_t start,
                                          std::size_t end);

// The face labels are measured and drawn in, and the label's width at the size.
struct LabelMeasure {
    const fonts::FontFace* face = nullptr;
    float width = 0;
};
[[nodiscard]] LabelMeasure label_width(std::string_view label, float size);

}
