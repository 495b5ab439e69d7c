#pragma once

// What the units of the HTML reader's parser share: the parser with its stack of open elements and
// the records it keeps. The parser is split where its work changes: the token loop, text, end tags
// and the paragraphs, cells and tables it closes (html_parser.cpp), MathML islands read as element
// trees (html_parser_math.cpp), and what a start tag opens and how an element's attributes and
// style format its text (html_parser_elements.cpp). Only the reader's entry (html_reader.cpp) sees
// the flow builder and the document model.

#include "formats/flow/flow_model.h"
#include "formats/html/html_flow_reader.h"
#include "formats/html/html_tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::xml {
struct XmlNode;
}

namespace calvera::formats::html::detail {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

enum class ElementKind : std::uint8_t { Inline, Block, Heading, Quote, Preformatted, List, ListItem, Table, Row, Cell, Head };

// The name without its prefix: "m:math" is "math".
std::string_view local_name(std::string_view name);

bool is_one_of(std::string_view name, std::span<const std::string_view> names);

// Words split on Unicode white space, joined by single spaces.
std::string fold_words(std::string_view text);

struct OpenElement {
    std::string name;
    SpanStyle style;
    ElementKind kind = ElementKind::Inline;
    std::uint8_t heading_level = 0;
    ListKind list = ListKind::Bullet;
    bool preformatted = false;
    bool page_break = false;
    bool content_emitted = false;
    std::optional<doc::ParaAlign> align;
    std::optional<bool> rtl;  // from "dir"
    bool note_mark = false;  // the shown mark of a note reference or of a note's text: not read as text
    bool fixed_mark = false;  // the shown mark of a reference is the note's own, not its number
    std::string note_key;    // a note's text: the id its reference names
    std::optional<bool> page_part;  // a page's header (false) or footer (true), read apart from the body
};

// What the page shows above and below the text, read apart from the body.
struct PageParts {
    std::optional<std::vector<FlowBlock>> header;
    std::optional<std::vector<FlowBlock>> footer;
};

struct TableBuild {
    std::vector<FlowRow> rows;
    std::optional<FlowRow> current_row;
    bool has_border = false;
    bool rtl = false;
};

class HtmlParser {
public:
    HtmlParser(std::string_view html, const ResourceLoader& loader);

    flow::FlowDoc run(std::size_t max_tokens);

    PageParts take_page_parts() { return std::move(m_page_parts); }

private:
    void parse(std::size_t max_tokens);

    // Each reference in document order takes the text read for the id it named.
    void fill_notes(std::vector<FlowBlock>& blocks, std::size_t& next);

    // --- element stack queries

    bool any_open(ElementKind kind) const;

    const SpanStyle& current_style() const;

    std::optional<std::size_t> innermost(ElementKind kind) const;

    // The innermost element of `kind` that lies above the innermost table. A table past the
    // nesting bound is a plain block but still bounds the search, so that its end tags never close
    // the cells of the table around it.
    std::optional<std::size_t> innermost_in_table(ElementKind kind) const;

    bool innermost_table_is_real() const;

    std::vector<FlowBlock>& top_container();

    // --- text

    void handle_text(const std::string& text);

    // --- end tags

    void handle_end_tag(const std::string& name);

    // --- start tags

    void handle_start_tag(StartTag& tag);

    // --- MathML islands

    static xml::XmlNode math_node(StartTag& tag);

    void read_math_island(StartTag& root_tag);

    void skip_math_island();

    // --- paragraphs

    FlowPara& ensure_paragraph();

    std::optional<doc::ParaAlign> cell_alignment(std::size_t cell) const;

    void flush_paragraph();

    void close_elements_to(std::size_t depth);

    void close_cell();

    void close_table();

    // --- elements and their formatting

    void implied_closes(std::string_view name);

    void open_element(const StartTag& tag);

    // The text shown inside a fixed reference becomes its note's custom mark, if the reference is
    // still the paragraph's; an empty one leaves the automatic number.
    void end_fixed_mark();

    void read_meta(const std::vector<HtmlAttr>& attrs);

    void open_cell(std::string_view name, const std::vector<HtmlAttr>& attrs, const SpanStyle& style);

    void apply_tag_formatting(SpanStyle& style, std::string_view name, const std::vector<HtmlAttr>& attrs) const;

    static void apply_font_attributes(SpanStyle& style, const std::vector<HtmlAttr>& attrs);

    static void apply_css(OpenElement& element, std::string_view style_attribute);

    void read_image(const std::vector<HtmlAttr>& attrs);

    HtmlLexer m_lexer;
    const ResourceLoader& m_loader;
    flow::FlowDoc m_doc;
    std::vector<std::vector<FlowBlock>> m_containers;
    std::vector<TableBuild> m_tables;
    std::vector<FlowCell> m_pending_cells;
    std::vector<OpenElement> m_elements;
    std::optional<FlowPara> m_current;
    bool m_continuation = false;
    std::optional<bool> m_keep_leading_blanks;
    bool m_keep_trailing_blanks = false;
    std::optional<std::string> m_title_buffer;
    PageParts m_page_parts;
    bool m_page_part_open = false;
    std::size_t m_note_marks_open = 0;
    std::optional<std::string> m_fixed_mark;  // the shown text of a fixed reference, while it is open
    std::optional<std::size_t> m_fixed_mark_at;  // its note among the current paragraph's inlines
    std::size_t m_note_texts_open = 0;
    std::vector<std::string> m_note_keys;  // per reference, in order
    std::set<std::string, std::less<>> m_note_key_set;
    std::map<std::string, std::vector<FlowBlock>, std::less<>> m_note_texts;
};

}
