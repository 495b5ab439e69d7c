#pragma once

// The one intermediate form between the document model and the text formats. Readers build a
// FlowDoc span by span and hand it to the builder; writers get one from the flattener. The model is
// flat: no style sheet, no list definitions, no stories. Paragraph kinds and list membership stand
// on each paragraph, character formatting stands fully resolved on each span, and a table is rows
// of cells whose content is again a block list. Lengths are points; an optional value is absent
// rather than defaulted, and a clear flag means "not set".

#include "base/box.h"
#include "base/bytes.h"
#include "base/opt_str.h"
#include "doc/lists/number_format.h"
#include "doc/props/prop_types.h"
#include "doc/props/props.h"
#include "doc/section.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::formats::flow {

using base::Box;
using base::OptStr;

enum class ListKind : std::uint8_t { Bullet, Ordered, None };
// Rule is a horizontal rule: normally an empty paragraph drawn as a line.
enum class ParaKind : std::uint8_t { Normal, Heading, Title, Quote, Code, Rule };

struct FlowRevision {
    std::string author;
    std::string date;  // as the source gave it
    // Only keeps otherwise equal marks apart.
    std::optional<std::uint32_t> source_id;

    friend bool operator==(const FlowRevision&, const FlowRevision&) = default;
};

// Equality compares every field; a NaN size equals nothing, so such a span never merges.
struct SpanStyle {
    OptStr link;
    OptStr font;
    std::optional<FlowRevision> ins;
    std::optional<FlowRevision> del;
    std::optional<float> size;
    std::optional<doc::Rgb> color;
    std::optional<doc::Rgb> background;  // highlight or shading behind the text
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool code = false;  // monospace text
    bool superscript = false;
    bool subscript = false;

    friend bool operator==(const SpanStyle&, const SpanStyle&) = default;
};

struct FlowSpan {
    std::string text;
    SpanStyle style;

    friend bool operator==(const FlowSpan&, const FlowSpan&) = default;
};

// Copies share the picture bytes.
struct FlowImage {
    std::string format;  // lower-case subtype: "png", "jpeg", "gif", "webp", "bmp", ...
    std::string alt;
    base::Bytes data;
    float width = 0;
    float height = 0;

    friend bool operator==(const FlowImage& a, const FlowImage& b)
    {
        const bool same_bytes = a.data == b.data || (a.data && b.data && *a.data == *b.data);
        return a.format == b.format && a.alt == b.alt && same_bytes && a.width == b.width && a.height == b.height;
    }
};

struct FlowBlock;

struct FlowInline {
    struct Bookmark {
        std::string name;
        friend bool operator==(const Bookmark&, const Bookmark&) = default;
    };
    // The alternative text of a drawing the model cannot carry; the builder ignores it.
    struct DrawingText {
        std::string text;
        friend bool operator==(const DrawingText&, const DrawingText&) = default;
    };
    struct Equation {
        std::string linear;
        bool display = false;  // on a line of its own rather than in the text
        friend bool operator==(const Equation&, const Equation&) = default;
    };

    // A footnote or endnote reference with the note's own blocks. Only flattened on request.
    struct Note {
        std::vector<FlowBlock> blocks;
        std::string mark;    // the mark as shown: the custom one, or the note's number
        std::string custom;  // a custom mark; empty is the automatic number
        bool endnote = false;
        friend bool operator==(const Note&, const Note&) = default;
    };

    using Value = std::variant<FlowSpan, FlowImage, Bookmark, DrawingText, Equation, Note>;
    Value value;

    friend bool operator==(const FlowInline&, const FlowInline&) = default;
};

struct FlowPara {
    std::vector<FlowInline> inlines;
    std::optional<float> space_before;
    std::optional<float> space_after;
    std::optional<float> indent_left;
    std::optional<float> indent_right;
    std::optional<float> indent_first;
    std::optional<doc::LineSpacing> line_spacing;
    Box<doc::Borders> borders;
    Box<doc::SectionProps> section;  // present when a section ends with this paragraph
    Box<FlowRevision> mark_ins;      // the paragraph mark itself was inserted
    Box<FlowRevision> mark_del;
    ListKind list = ListKind::None;
    std::uint8_t list_level = 0;  // meaningful only in a list; above 8 counts as 8
    ParaKind kind = ParaKind::Normal;
    std::uint8_t heading_level = 0;  // Heading only: 0 counts as 1, above 6 as 6
    bool page_break_before = false;
    std::optional<bool> rtl;
    std::optional<doc::ParaAlign> align;
    // What the source document shows before a list paragraph, for writers that spell it out or
    // name its numbering: the label (symbol fonts mapped), the format of its level and the number
    // counted at that level. Readers leave them empty; the builder ignores them.
    std::string label;
    std::optional<doc::NumFormat> list_format;
    std::uint32_t list_number = 0;

    friend bool operator==(const FlowPara&, const FlowPara&) = default;
};

struct FlowCell {
    std::vector<FlowBlock> blocks;
    Box<doc::Borders> borders;
    std::optional<doc::Rgb> shading;
    std::uint32_t col_span = 1;  // 0 counts as 1, above 63 as 63
    std::uint32_t row_span = 1;  // above 1 starts a vertical merge
    bool merged = false;         // continues a vertical merge from above; a placeholder
    bool header = false;

    friend bool operator==(const FlowCell&, const FlowCell&) = default;
};

struct FlowRow {
    std::vector<FlowCell> cells;

    friend bool operator==(const FlowRow&, const FlowRow&) = default;
};

struct FlowTable {
    std::vector<FlowRow> rows;
    std::vector<float> widths;  // may be empty or not match the columns: the builder then uses equal ones
    bool borderless = false;
    bool rtl = false;  // visually reversed

    friend bool operator==(const FlowTable&, const FlowTable&) = default;
};

struct FlowBlock {
    using Value = std::variant<FlowPara, FlowTable>;
    Value value;

    FlowBlock() = default;
    FlowBlock(FlowPara para) : value(std::move(para)) {}
    FlowBlock(FlowTable table) : value(std::move(table)) {}
    // Out of line: copying, moving, destroying and comparing the whole tree of paragraphs and
    // tables is compiled once, in flow_model.cpp, rather than in every unit that holds blocks.
    // The moves stay noexcept, as the variant's own are.
    FlowBlock(const FlowBlock& other);
    FlowBlock(FlowBlock&& other) noexcept;
    FlowBlock& operator=(const FlowBlock& other);
    FlowBlock& operator=(FlowBlock&& other) noexcept;
    ~FlowBlock();

    const FlowPara* para() const { return std::get_if<FlowPara>(&value); }
    FlowPara* para() { return std::get_if<FlowPara>(&value); }
    const FlowTable* table() const { return std::get_if<FlowTable>(&value); }
    FlowTable* table() { return std::get_if<FlowTable>(&value); }

    friend bool operator==(const FlowBlock&, const FlowBlock&);
};

struct FlowDoc {
    std::vector<FlowBlock> blocks;
    // Document properties; empty means absent.
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
    std::string description;
    std::string created;  // "YYYY-MM-DDTHH:MM" with optional seconds

    friend bool operator==(const FlowDoc&, const FlowDoc&) = default;
};

// Appends the text to the last span when that span has an equal style, otherwise as a new span;
// empty text adds nothing. Text after any other kind of item always starts a new span.
void push_text_run(std::vector<FlowInline>& inlines, std::string_view text, const SpanStyle& style);

// Span texts and equation linear texts in order; the other items give nothing.
[[nodiscard]] std::string para_text(const FlowPara& para);
// As para_text, with the text of spans in a symbol font mapped to the characters the font shows.
[[nodiscard]] std::string para_text_symbols_mapped(const FlowPara& para);

// Removes characters of `leading` from the start of the first spans and of `trailing` from the end
// of the last ones; a span left empty is removed and trimming goes on into the next item while that
// is a span.
void trim_para_edges(FlowPara& para, std::u32string_view leading, std::u32string_view trailing);

// One line per block, joined by line feeds: a paragraph its para_text, a table its cell texts joined
// by spaces.
[[nodiscard]] std::string blocks_plain_text(std::span<const FlowBlock> blocks);
// blocks_plain_text of each cell, row by row, merged cells included.
[[nodiscard]] std::vector<std::string> table_cell_texts(std::span<const FlowRow> rows);

// Copies of the blocks of every cell, row by row and cell by cell: a table flattened for a writer
// that cannot nest tables.
[[nodiscard]] std::vector<FlowBlock> table_cell_blocks(std::span<const FlowRow> rows);

// Makes vertical merges explicit: each cell with a row span gets a merged placeholder in the rows
// it covers. Bounded by kMaxRowSpan rows per cell and kMaxRowSpanInsertions rows per call.
void expand_row_spans(std::vector<FlowRow>& rows);

// The list itself when it holds no equation; otherwise a copy in which each equation is its linear
// text in a default-style span, merged with its neighbours.
[[nodiscard]] std::vector<FlowInline> inlines_with_equations_as_text(const std::vector<FlowInline>& inlines);

// "#rgb", "#rrggbb", "rgb(...)", "rgba(...)" (alpha ignored) and the basic colour names.
[[nodiscard]] std::optional<doc::Rgb> parse_css_color(std::string_view text);
[[nodiscard]] bool is_monospace_font(std::string_view family);
[[nodiscard]] bool is_code_style_name(std::string_view name);

}
