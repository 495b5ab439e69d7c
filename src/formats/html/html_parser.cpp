/*
 * Turns HTML tokens into flow blocks with a stack of open elements, a stack of block containers
 * and one paragraph under construction. Text goes into that paragraph, which is created on demand
 * from the open elements and flushed into the top container when a non-inline element closes.
 * Closing a cell moves its container into the row, a row goes into its table, and the table into
 * the container beneath, so nested tables are built from the inside out. Note texts are gathered
 * apart by key and joined to their references after the last token.
 */
#include "formats/html/html_parser.h"
#include "formats/import_warnings.h"

#include "base/utf8.h"
#include "formats/flow/limits.h"
#include "formats/html/html_css.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::formats::html::detail {

namespace {

bool is_blank(std::string_view text) { return base::trim_whitespace(text).empty(); }

}

std::string_view local_name(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is_one_of(std::string_view name, std::span<const std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string fold_words(std::string_view text)
{
    std::string out;
    std::string word;
    std::size_t offset = 0;
    // The space goes in before a word, not after it, so white space at either end leaves nothing:
    // "  a   b " becomes "a b".
    const auto end_word = [&] {
        if (word.empty())
            return;
        if (!out.empty())
            out += ' ';
        out += word;
        word.clear();
    };
    while (offset < text.size()) {
        const auto decoded = base::utf8::decode(text, offset);
        if (base::is_unicode_whitespace(decoded.scalar))
            end_word();
        else
            word.append(text.substr(offset, decoded.length));
        offset += decoded.length;
    }
    end_word();
    return out;
}

// The loader is kept by reference and has to outlive the parser.
HtmlParser::HtmlParser(std::string_view html, const ResourceLoader& loader) : m_lexer{html}, m_loader(loader)
{
    m_containers.emplace_back();  // the document's own; cells push theirs above it
}

// Serves one call per parser, since the document is moved out. Notes are filled after parsing
// because a note's text may come later in the HTML than its reference.
flow::FlowDoc HtmlParser::run(std::size_t max_tokens)
{
    parse(max_tokens);
    std::size_t next_note = 0;
    fill_notes(m_doc.blocks, next_note);
    return std::move(m_doc);
}

void HtmlParser::parse(std::size_t max_tokens)
{
    std::size_t tokens = 0;
    while (tokens < max_tokens) {
        auto token = next_html_token(m_lexer);
        if (!token)
            break;
        ++tokens;
        if (auto* text = std::get_if<Text>(&*token))
            handle_text(text->text);
        else if (auto* end = std::get_if<EndTag>(&*token))
            handle_end_tag(end->name);
        else
            handle_start_tag(std::get<StartTag>(*token));
    }
    // The end of input closes what is still open as end tags would, so an unclosed table is still
    // built. The flush after it takes a paragraph that was begun outside any non-inline element.
    close_elements_to(0);
    flush_paragraph();
    // Containers left above the document's own hand their blocks down, in order, so that their
    // content is not lost.
    while (m_containers.size() > 1) {
        std::vector<FlowBlock> top = std::move(m_containers.back());
        m_containers.pop_back();
        for (FlowBlock& block : top)
            m_containers.back().push_back(std::move(block));
    }
    // A title without its end tag is taken here as it was read, without the folding that the end
    // tag does.
    if (m_title_buffer)
        m_doc.title = std::move(*m_title_buffer);
    if (!m_containers.empty())
        m_doc.blocks = std::move(m_containers.front());
}

// Walks table cells in place, and `next` is shared by the whole recursion, so the n-th note met
// pairs with the n-th key. The text is moved out of the map, not copied.
void HtmlParser::fill_notes(std::vector<FlowBlock>& blocks, std::size_t& next)
{
    for (FlowBlock& block : blocks) {
        if (FlowTable* table = block.table()) {
            for (FlowRow& row : table->rows)
                for (FlowCell& cell : row.cells)
                    fill_notes(cell.blocks, next);
            continue;
        }
        for (FlowInline& item : block.para()->inlines) {
            auto* note = std::get_if<FlowInline::Note>(&item.value);
            if (!note || next >= m_note_keys.size())
                continue;
            if (const auto found = m_note_texts.find(m_note_keys[next]); found != m_note_texts.end())
                note->blocks = std::move(found->second);
            // Advances even when no text was found for the key, or the notes after it would pair
            // with the wrong keys.
            ++next;
        }
    }
}

bool HtmlParser::any_open(ElementKind kind) const
{
    return std::any_of(m_elements.begin(), m_elements.end(), [kind](const OpenElement& e) { return e.kind == kind; });
}

// The default is static so that a reference can be returned with nothing open. Otherwise the
// result points into the element stack and holds only until that stack changes.
const SpanStyle& HtmlParser::current_style() const
{
    static const SpanStyle kDefault;
    return m_elements.empty() ? kDefault : m_elements.back().style;
}

std::optional<std::size_t> HtmlParser::innermost(ElementKind kind) const
{
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        if (m_elements[i].kind == kind)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> HtmlParser::innermost_in_table(ElementKind kind) const
{
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        if (m_elements[i].kind == kind)
            return i;
        if (m_elements[i].kind == ElementKind::Table || m_elements[i].name == "table")
            break;
    }
    return std::nullopt;
}

// Finds the table by name, then looks at its kind, so a table opened as a plain block answers
// false and does not defer to a real table around it.
bool HtmlParser::innermost_table_is_real() const
{
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        if (m_elements[i].name == "table")
            return m_elements[i].kind == ElementKind::Table;
    }
    return false;
}

std::vector<FlowBlock>& HtmlParser::top_container()
{
    if (m_containers.empty())
        m_containers.emplace_back();
    return m_containers.back();
}

// Text in the head feeds at most the title, and text inside a note mark is dropped. The rest is
// read in one of three ways: split into a paragraph per line inside a preformatted element, copied
// as it is where the innermost element keeps white space, or collapsed to single spaces.
void HtmlParser::handle_text(const std::string& text)
{
    if (any_open(ElementKind::Head)) {
        if (m_title_buffer)
            *m_title_buffer += text;
        return;
    }
    // Has to come before the test for open note marks, which may return before the mark's text is
    // collected.
    if (m_fixed_mark)
        *m_fixed_mark += text;
    if (text.empty() || m_note_marks_open > 0)
        return;
    // Whether a cell or a table part is nearer decides: white space between rows and cells is
    // layout and is dropped, while inside a cell it is read like other text.
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        const ElementKind kind = m_elements[i].kind;
        if (kind == ElementKind::Cell)
            break;
        if (kind == ElementKind::Table || kind == ElementKind::Row) {
            if (is_blank(text))
                return;
            break;
        }
    }
    SpanStyle style = current_style();
    if (const auto pre = innermost(ElementKind::Preformatted)) {
        style.code = false;
        std::size_t start = 0;
        bool first = true;
        // Equality is allowed so that text ending in a line feed gets one more pass with an empty
        // last line. That pass flushes the line before it; without it, text from the next token
        // would join that line.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            const bool last = end == std::string::npos;
            if (last)
                end = text.size();
            // A line feed ends the current line's paragraph. "a\n\nb" gives "a", an empty
            // paragraph and an open "b". Line feeds before the element's first content are
            // skipped, so "\na" starts with "a".
            if (!first) {
                const bool nothing_yet = !m_current || m_current->inlines.empty();
                if (!(nothing_yet && !m_elements[*pre].content_emitted)) {
                    ensure_paragraph();
                    flush_paragraph();
                }
            }
            first = false;
            std::string_view line = std::string_view(text).substr(start, end - start);
            while (line.ends_with('\r'))
                line.remove_suffix(1);
            if (!line.empty()) {
                flow::push_text_run(ensure_paragraph().inlines, line, style);
                m_elements[*pre].content_emitted = true;
            }
            if (last)
                break;
            start = end + 1;
        }
        return;
    }
    // The text is stored unchanged, and the two flags tell flush_paragraph to spare blanks at the
    // edges. The leading flag is set only while the paragraph is empty, since the first run
    // decides it; the trailing flag follows the latest run.
    if (!m_elements.empty() && m_elements.back().preformatted) {
        if (!m_current || m_current->inlines.empty())
            m_keep_leading_blanks = true;
        m_keep_trailing_blanks = true;
        flow::push_text_run(ensure_paragraph().inlines, text, style);
        return;
    }
    // A leading blank is dropped at the start of a paragraph or after a run that already ends in a
    // space or line feed, so "a " followed by " b" gives "a b". After an inline that is not a text
    // span it is kept.
    bool drop_leading = true;
    if (m_current && !m_current->inlines.empty()) {
        const auto* span = std::get_if<FlowSpan>(&m_current->inlines.back().value);
        drop_leading = span && !span->text.empty() && (span->text.back() == ' ' || span->text.back() == '\n');
        if (span && span->text.empty())
            drop_leading = false;
    }
    std::string collapsed;
    collapsed.reserve(text.size());
    bool in_space = false;
    // A space is written only once the next character is known. At the start of a paragraph "  a
    // \n b " becomes "a b "; the last space stays because another run may follow, and the flush
    // trims it if none does.
    for (const char c : text) {
        if (is_html_space(c)) {
            in_space = true;
            continue;
        }
        if (in_space && !(collapsed.empty() && drop_leading))
            collapsed += ' ';
        in_space = false;
        collapsed += c;
    }
    if (in_space && !(collapsed.empty() && drop_leading))
        collapsed += ' ';
    // Returning before ensure_paragraph matters: white space between blocks would otherwise open a
    // paragraph and mark a list item as having content.
    if (collapsed.empty())
        return;
    if (!m_current || m_current->inlines.empty())
        m_keep_leading_blanks = false;
    m_keep_trailing_blanks = false;
    flow::push_text_run(ensure_paragraph().inlines, collapsed, style);
}

// Closes the matching element together with everything opened inside it; an end tag without a
// match is ignored.
void HtmlParser::handle_end_tag(const std::string& name)
{
    if (name == "td" || name == "th") {
        if (const auto cell = innermost_in_table(ElementKind::Cell))
            close_elements_to(*cell);
        return;
    }
    if (name == "tr") {
        if (const auto row = innermost_in_table(ElementKind::Row))
            close_elements_to(*row);
        return;
    }
    // The title is held in its own buffer, so its end tag folds and stores that and leaves the
    // element stack alone.
    if (name == "title") {
        if (m_title_buffer) {
            m_doc.title = fold_words(*m_title_buffer);
            m_title_buffer.reset();
        }
        return;
    }
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        const OpenElement& element = m_elements[i];
        if (element.name == name) {
            close_elements_to(i);
            return;
        }
        // Apart from the end of a table, an end tag does not reach out of the cell or table it
        // stands in, so a stray "</div>" in a cell cannot close a div around the table.
        if (name != "table" && (element.kind == ElementKind::Table || element.kind == ElementKind::Cell))
            return;
    }
}

void HtmlParser::handle_start_tag(StartTag& tag)
{
    static constexpr std::string_view kHeadContent[] = {
        "html",  "head",     "base",     "link",     "meta",     "style",   "title",
        "script", "bgsound", "basefont", "noframes", "noscript", "template",
    };
    // The first tag that does not belong in a head closes it, even without "</head>". Otherwise
    // handle_text would go on discarding the body's text.
    if (!is_one_of(tag.name, kHeadContent)) {
        if (const auto head = innermost(ElementKind::Head))
            close_elements_to(*head);
    }
    if (local_name(tag.name) == "math" && !tag.self_closing) {
        read_math_island(tag);
        return;
    }
    static constexpr std::string_view kRawText[] = {"style", "script", "noscript", "template", "textarea"};
    if (is_one_of(tag.name, kRawText) && !tag.self_closing) {
        // The content is skipped in the lexer and never becomes tokens, so a "<" in a script opens
        // nothing. The search for ">" passes whatever follows the name in the end tag; without
        // one, the rest of the input is skipped.
        skip_past_ci(m_lexer, "</" + tag.name);
        const std::size_t close = m_lexer.text.find('>', m_lexer.position);
        m_lexer.position = close == std::string_view::npos ? m_lexer.text.size() : close + 1;
        return;
    }
    open_element(tag);
}

// Builds the paragraph from the open elements, innermost first, or returns the one already begun.
// The search stops at the nearest cell or table, so lists and headings around a table do not shape
// the text in its cells.
FlowPara& HtmlParser::ensure_paragraph()
{
    if (m_current)
        return *m_current;
    FlowPara para;
    bool kind_set = false;
    std::size_t list_depth = 0;
    std::optional<ListKind> list_kind;
    std::optional<std::size_t> list_item;
    std::optional<doc::ParaAlign> align;
    std::optional<bool> rtl;
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        const OpenElement& element = m_elements[i];
        if (!kind_set) {
            if (element.kind == ElementKind::Heading) {
                para.kind = ParaKind::Heading;
                para.heading_level = std::clamp<std::uint8_t>(element.heading_level, 1, flow::kMaxHeadingLevel);
                kind_set = true;
            } else if (element.kind == ElementKind::Quote) {
                para.kind = ParaKind::Quote;
                kind_set = true;
            } else if (element.kind == ElementKind::Preformatted) {
                para.kind = ParaKind::Code;
                kind_set = true;
            }
        }
        if (element.kind == ElementKind::List) {
            ++list_depth;
            if (!list_kind)
                list_kind = element.list;
        }
        if (element.kind == ElementKind::ListItem && !list_item)
            list_item = i;
        if (element.kind == ElementKind::Table)
            break;
        if (element.kind != ElementKind::Inline && !align)
            align = element.align;
        if (element.kind != ElementKind::Inline && !rtl)
            rtl = element.rtl;
        if (element.kind == ElementKind::Cell) {
            if (!align)
                align = cell_alignment(i);
            break;
        }
    }
    // The depth is at least 1 here, so the subtraction cannot wrap: an item in two nested lists
    // gets level 1. The item's flag is read before it is set, so its first paragraph starts the
    // item and later ones are continuations, which flush_paragraph may join to it.
    if (list_kind && list_item) {
        para.list = *list_kind;
        para.list_level = static_cast<std::uint8_t>(std::min<std::size_t>(list_depth - 1, flow::kMaxListLevel));
        m_continuation = m_elements[*list_item].content_emitted;
        m_elements[*list_item].content_emitted = true;
    } else {
        m_continuation = false;
    }
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        if (m_elements[i].kind == ElementKind::Cell)
            break;
        if (m_elements[i].page_break) {
            para.page_break_before = true;
            break;
        }
    }
    para.align = align;
    para.rtl = rtl;
    m_current = std::move(para);
    return *m_current;
}

// Looks at the cell, then outward up to its table. The table's answer is final even when it is
// none, so the alignment of a block around the table does not reach its cells.
std::optional<doc::ParaAlign> HtmlParser::cell_alignment(std::size_t cell) const
{
    for (std::size_t i = cell + 1; i-- > 0;) {
        if (m_elements[i].kind == ElementKind::Table)
            return m_elements[i].align;
        if (m_elements[i].align)
            return m_elements[i].align;
    }
    return std::nullopt;
}

// Takes the paragraph and its flags out of the parser before anything is decided, so each return
// below leaves clean state for the next paragraph.
void HtmlParser::flush_paragraph()
{
    if (!m_current)
        return;
    m_fixed_mark_at.reset();  // the paragraph that holds the note is gone
    FlowPara para = std::move(*m_current);
    m_current.reset();
    const bool keep_leading = m_keep_leading_blanks.value_or(false);
    const bool keep_trailing = m_keep_trailing_blanks;
    m_keep_leading_blanks.reset();
    m_keep_trailing_blanks = false;
    const bool continuation = std::exchange(m_continuation, false);

    static constexpr std::u32string_view kLineEnds = U"\r\n";
    static constexpr std::u32string_view kBlanks = U"\t \r\n";
    if (para.kind != ParaKind::Code) {
        flow::trim_para_edges(para, keep_leading ? kLineEnds : kBlanks, keep_trailing ? kLineEnds : kBlanks);
        // A paragraph of nothing but blanks is trimmed fully even where blanks were to be kept, so
        // it counts as empty below.
        if (is_blank(flow::para_text(para)))
            flow::trim_para_edges(para, kBlanks, kBlanks);
    }
    // A lone no-break space is how HTML commonly holds an empty line open. It is kept as an empty
    // paragraph, and this has to precede the test below, which would drop one without content. The
    // trimming above leaves it alone, as kBlanks does not contain it.
    if (para.inlines.size() == 1) {
        if (const auto* span = std::get_if<FlowSpan>(&para.inlines.front().value); span && span->text == "\u00A0") {
            para.inlines.clear();
            top_container().push_back(std::move(para));
            return;
        }
    }
    const bool has_content = std::any_of(para.inlines.begin(), para.inlines.end(), [](const FlowInline& item) {
        const auto* span = std::get_if<FlowSpan>(&item.value);
        return !span || !span->text.empty();
    });
    // Empty code paragraphs are blank lines of preformatted text and empty list paragraphs are
    // empty items, so both stay. Anything that is not a span counts as content.
    if (!has_content && para.kind != ParaKind::Code && para.list == ListKind::None)
        return;
    std::vector<FlowBlock>& container = top_container();
    // Two paragraphs "a" and "b" in one list item become a single item "a\nb" and not two items.
    // After a nested list the last block has another level, so the paragraph is pushed on its own.
    if (continuation && !container.empty() && para.list != ListKind::None) {
        FlowPara* previous = container.back().para();
        if (previous && previous->list != ListKind::None && previous->list_level == para.list_level) {
            flow::push_text_run(previous->inlines, "\n", SpanStyle{});
            for (FlowInline& item : para.inlines) {
                if (auto* span = std::get_if<FlowSpan>(&item.value))
                    flow::push_text_run(previous->inlines, span->text, span->style);
                else
                    previous->inlines.push_back(std::move(item));
            }
            return;
        }
    }
    container.push_back(std::move(para));
}

// Pops elements until `depth` of them remain, finishing what each one had begun.
void HtmlParser::close_elements_to(std::size_t depth)
{
    while (m_elements.size() > depth) {
        OpenElement element = std::move(m_elements.back());
        m_elements.pop_back();
        // The flush has to come before the containers below are popped, or the last paragraph of a
        // cell or note would land in the container around it. Inline elements do not flush, so
        // text goes on in the same paragraph after them.
        if (element.kind != ElementKind::Inline)
            flush_paragraph();
        if (element.note_mark)
            --m_note_marks_open;
        if (element.fixed_mark)
            end_fixed_mark();
        // The bottom container is the document's own, so here and below one is taken only when
        // another lies under it.
        if (element.page_part && m_containers.size() > 1) {
            (*element.page_part ? m_page_parts.footer : m_page_parts.header) = std::move(m_containers.back());
            m_containers.pop_back();
            m_page_part_open = false;
        }
        // Stored under its key until fill_notes hands it to the reference.
        if (!element.note_key.empty() && m_containers.size() > 1) {
            m_note_texts[element.note_key] = std::move(m_containers.back());
            m_containers.pop_back();
            --m_note_texts_open;
        }
        switch (element.kind) {
        case ElementKind::Cell:
            close_cell();
            break;
        case ElementKind::Row:
            if (!m_tables.empty() && m_tables.back().current_row) {
                m_tables.back().rows.push_back(std::move(*m_tables.back().current_row));
                m_tables.back().current_row.reset();
            }
            break;
        case ElementKind::Table:
            close_table();
            break;
        default:
            break;
        }
    }
}

void HtmlParser::close_cell()
{
    std::vector<FlowBlock> blocks;
    if (m_containers.size() > 1) {
        blocks = std::move(m_containers.back());
        m_containers.pop_back();
    }
    FlowCell cell;
    // Pending cells form a stack, so with nested tables the inner cell is taken first. The record
    // is kept as it is and only its blocks are set.
    if (!m_pending_cells.empty()) {
        cell = std::move(m_pending_cells.back());
        m_pending_cells.pop_back();
    }
    cell.blocks = std::move(blocks);
    if (m_tables.empty())
        return;
    TableBuild& table = m_tables.back();
    // A cell closed with no row begun still gets one.
    if (!table.current_row)
        table.current_row.emplace();
    table.current_row->cells.push_back(std::move(cell));
}

void HtmlParser::close_table()
{
    if (m_tables.empty())
        return;
    TableBuild build = std::move(m_tables.back());
    m_tables.pop_back();
    // A row still under construction when the table closes, such as one begun by close_cell, is
    // added here.
    if (build.current_row)
        build.rows.push_back(std::move(*build.current_row));
    FlowTable table;
    for (FlowRow& row : build.rows) {
        if (row.cells.empty())
            continue;
        // Tested after empty rows are skipped, so those do not count towards the limit. Rows past
        // it are dropped with a warning and the table keeps the ones before.
        if (table.rows.size() == flow::kMaxTableRows) {
            import_warning(kTableRowsDropped);
            break;
        }
        table.rows.push_back(std::move(row));
    }
    if (table.rows.empty())
        return;
    table.borderless = !build.has_border;
    table.rtl = build.rtl;
    // Runs once the empty and surplus rows are gone, so it works on the rows the table will really
    // have.
    flow::expand_row_spans(table.rows);
    // The table's own cells have given up their containers by now, so a nested table lands in the
    // cell around it.
    top_container().push_back(std::move(table));
}

}
