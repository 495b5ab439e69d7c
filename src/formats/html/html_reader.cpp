#include "formats/html/html_reader.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/link_target.h"
#include "formats/flow/builder.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"
#include "formats/html/html_css.h"
#include "formats/html/html_tokenizer.h"
#include "formats/mathml/mathml_reader.h"
#include "formats/text_decode.h"
#include "xml/xml_node.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace calvera::formats::html {

namespace {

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

struct KindInfo {
    ElementKind kind = ElementKind::Inline;
    std::uint8_t heading_level = 0;
    ListKind list = ListKind::Bullet;
};

KindInfo element_kind(std::string_view name)
{
    static constexpr std::string_view kBlocks[] = {
        "p",      "div",    "nav",     "dl",      "dt",      "dd",      "main",     "form",    "body",      "html",
        "aside",  "thead",  "tbody",   "tfoot",   "header",  "footer",  "figure",   "center",  "legend",    "hgroup",
        "section", "article", "address", "caption", "details", "summary", "fieldset", "figcaption",
    };
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return {ElementKind::Heading, static_cast<std::uint8_t>(name[1] - '0')};
    if (std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks))
        return {ElementKind::Block};
    if (name == "blockquote")
        return {ElementKind::Quote};
    if (name == "pre" || name == "xmp" || name == "listing" || name == "plaintext")
        return {ElementKind::Preformatted};
    if (name == "ul" || name == "menu" || name == "dir")
        return {ElementKind::List, 0, ListKind::Bullet};
    if (name == "ol")
        return {ElementKind::List, 0, ListKind::Ordered};
    if (name == "li")
        return {ElementKind::ListItem};
    if (name == "table")
        return {ElementKind::Table};
    if (name == "tr")
        return {ElementKind::Row};
    if (name == "td" || name == "th")
        return {ElementKind::Cell};
    if (name == "head")
        return {ElementKind::Head};
    return {};
}

bool is_one_of(std::string_view name, std::span<const std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Font sizes of the "size" attribute of "font", 1 to 7.
constexpr float kFontElementSizes[] = {7.5f, 10, 12, 13.5f, 18, 24, 36};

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

// The classes LibreOffice (and our writer) give a note's reference and the mark that starts its
// text; each names the other by id, the text's block being the id without "sym".
struct NoteClass {
    std::string_view reference;
    std::string_view mark;
    bool endnote;
};
constexpr NoteClass kNoteClasses[] = {
    {"sdfootnoteanc", "sdfootnotesym", false},
    {"sdendnoteanc", "sdendnotesym", true},
};

struct TableBuild {
    std::vector<FlowRow> rows;
    std::optional<FlowRow> current_row;
    bool has_border = false;
    bool rtl = false;
};

std::string_view local_name(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is_blank(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto decoded = base::utf8::decode(text, offset);
        if (!base::is_unicode_whitespace(decoded.scalar))
            return false;
        offset += decoded.length;
    }
    return true;
}

// Words split on Unicode white space, joined by single spaces.
std::string fold_words(std::string_view text)
{
    std::string out;
    std::string word;
    std::size_t offset = 0;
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

std::optional<bool> direction_from(const std::vector<HtmlAttr>& attrs)
{
    const auto dir = attr_value(attrs, "dir");
    if (!dir)
        return std::nullopt;
    const std::string lower = base::to_ascii_lower(trim_html_space(*dir));
    if (lower == "rtl")
        return true;
    if (lower == "ltr")
        return false;
    return std::nullopt;
}

std::optional<doc::ParaAlign> alignment_from_attribute(std::string_view value)
{
    const std::string lower = base::to_ascii_lower(value);
    if (lower == "left")
        return doc::ParaAlign::Left;
    if (lower == "center" || lower == "middle")
        return doc::ParaAlign::Center;
    if (lower == "right")
        return doc::ParaAlign::Right;
    if (lower == "justify")
        return doc::ParaAlign::Justify;
    return std::nullopt;
}

// A size hint of an image: "width" or "height" in pixels, "px" allowed, as points.
std::optional<float> pixel_attribute_points(const std::vector<HtmlAttr>& attrs, std::string_view name)
{
    const auto value = attr_value(attrs, name);
    if (!value)
        return std::nullopt;
    std::string_view text = trim_html_space(*value);
    while (text.ends_with("px"))
        text = trim_html_space(text.substr(0, text.size() - 2));
    const auto number = parse_decimal(text);
    if (!number)
        return std::nullopt;
    const double points = *number * static_cast<double>(flow::kPointsPerPixel);
    if (std::fabs(points) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(points);
}

class HtmlParser {
public:
    HtmlParser(std::string_view html, const ResourceLoader& loader) : m_lexer{html}, m_loader(loader)
    {
        m_containers.emplace_back();  // the document's own; cells push theirs above it
    }

    flow::FlowDoc run(std::size_t max_tokens)
    {
        parse(max_tokens);
        std::size_t next_note = 0;
        fill_notes(m_doc.blocks, next_note);
        return std::move(m_doc);
    }

    PageParts take_page_parts() { return std::move(m_page_parts); }

private:
    void parse(std::size_t max_tokens)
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
        close_elements_to(0);
        flush_paragraph();
        while (m_containers.size() > 1) {
            std::vector<FlowBlock> top = std::move(m_containers.back());
            m_containers.pop_back();
            for (FlowBlock& block : top)
                m_containers.back().push_back(std::move(block));
        }
        if (m_title_buffer)
            m_doc.title = std::move(*m_title_buffer);
        if (!m_containers.empty())
            m_doc.blocks = std::move(m_containers.front());
    }

    // Each reference in document order takes the text read for the id it named.
    void fill_notes(std::vector<FlowBlock>& blocks, std::size_t& next)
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
                ++next;
            }
        }
    }
    // --- element stack queries

    bool any_open(ElementKind kind) const
    {
        return std::any_of(m_elements.begin(), m_elements.end(), [kind](const OpenElement& e) { return e.kind == kind; });
    }

    const SpanStyle& current_style() const
    {
        static const SpanStyle kDefault;
        return m_elements.empty() ? kDefault : m_elements.back().style;
    }

    std::optional<std::size_t> innermost(ElementKind kind) const
    {
        for (std::size_t i = m_elements.size(); i-- > 0;) {
            if (m_elements[i].kind == kind)
                return i;
        }
        return std::nullopt;
    }

    // The innermost element of `kind` that lies above the innermost table. A table past the
    // nesting bound is a plain block but still bounds the search, so that its end tags never close
    // the cells of the table around it.
    std::optional<std::size_t> innermost_in_table(ElementKind kind) const
    {
        for (std::size_t i = m_elements.size(); i-- > 0;) {
            if (m_elements[i].kind == kind)
                return i;
            if (m_elements[i].kind == ElementKind::Table || m_elements[i].name == "table")
                break;
        }
        return std::nullopt;
    }

    bool innermost_table_is_real() const
    {
        for (std::size_t i = m_elements.size(); i-- > 0;) {
            if (m_elements[i].name == "table")
                return m_elements[i].kind == ElementKind::Table;
        }
        return false;
    }

    std::vector<FlowBlock>& top_container()
    {
        if (m_containers.empty())
            m_containers.emplace_back();
        return m_containers.back();
    }

    // --- text

    void handle_text(const std::string& text)
    {
        if (any_open(ElementKind::Head)) {
            if (m_title_buffer)
                *m_title_buffer += text;
            return;
        }
        if (m_fixed_mark)
            *m_fixed_mark += text;
        if (text.empty() || m_note_marks_open > 0)
            return;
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
            while (start <= text.size()) {
                std::size_t end = text.find('\n', start);
                const bool last = end == std::string::npos;
                if (last)
                    end = text.size();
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
        if (!m_elements.empty() && m_elements.back().preformatted) {
            if (!m_current || m_current->inlines.empty())
                m_keep_leading_blanks = true;
            m_keep_trailing_blanks = true;
            flow::push_text_run(ensure_paragraph().inlines, text, style);
            return;
        }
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
        if (collapsed.empty())
            return;
        if (!m_current || m_current->inlines.empty())
            m_keep_leading_blanks = false;
        m_keep_trailing_blanks = false;
        flow::push_text_run(ensure_paragraph().inlines, collapsed, style);
    }

    // --- end tags

    void handle_end_tag(const std::string& name)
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
            if (name != "table" && (element.kind == ElementKind::Table || element.kind == ElementKind::Cell))
                return;
        }
    }

    // --- start tags

    void handle_start_tag(StartTag& tag)
    {
        static constexpr std::string_view kHeadContent[] = {
            "html",  "head",     "base",     "link",     "meta",     "style",   "title",
            "script", "bgsound", "basefont", "noframes", "noscript", "template",
        };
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
            skip_past_ci(m_lexer, "</" + tag.name);
            const std::size_t close = m_lexer.text.find('>', m_lexer.position);
            m_lexer.position = close == std::string_view::npos ? m_lexer.text.size() : close + 1;
            return;
        }
        open_element(tag);
    }

    // --- MathML islands

    static xml::XmlNode math_node(StartTag& tag)
    {
        xml::XmlNode node;
        node.name = std::move(tag.name);
        for (HtmlAttr& attr : tag.attrs)
            node.attrs.emplace_back(std::move(attr.name), std::move(attr.value));
        return node;
    }

    void read_math_island(StartTag& root_tag)
    {
        std::vector<xml::XmlNode> open;
        open.push_back(math_node(root_tag));
        const auto close_top = [&open] {
            xml::XmlNode node = std::move(open.back());
            open.pop_back();
            open.back().children.emplace_back(std::move(node));
        };
        std::size_t tokens = 0;
        bool ended = false;
        while (!ended) {
            if (tokens == kMaxMathTokens) {
                skip_math_island();
                return;
            }
            auto token = next_html_token(m_lexer);
            if (!token)
                break;
            ++tokens;
            if (auto* text = std::get_if<Text>(&*token)) {
                if (!text->text.empty())
                    xml::append_text(open.back(), text->text);
            } else if (auto* start = std::get_if<StartTag>(&*token)) {
                const bool self_closing = start->self_closing;
                xml::XmlNode node = math_node(*start);
                if (self_closing || open.size() >= kMaxMathDepth)
                    open.back().children.emplace_back(std::move(node));
                else
                    open.push_back(std::move(node));
            } else {
                const std::string_view name = local_name(std::get<EndTag>(*token).name);
                for (std::size_t i = open.size(); i-- > 0;) {
                    if (local_name(open[i].name) != name)
                        continue;
                    if (i == 0) {
                        ended = true;
                    } else {
                        while (open.size() > i)
                            close_top();
                    }
                    break;
                }
            }
        }
        while (open.size() > 1)
            close_top();
        if (any_open(ElementKind::Head))
            return;
        if (const auto math = mathml::read_html_math(open.front())) {
            FlowInline item{FlowInline::Equation{math->linear, math->display}};
            ensure_paragraph().inlines.push_back(std::move(item));
        }
    }

    void skip_math_island()
    {
        std::size_t depth = 1;
        while (depth > 0) {
            auto token = next_html_token(m_lexer);
            if (!token)
                return;
            if (const auto* start = std::get_if<StartTag>(&*token)) {
                if (local_name(start->name) == "math" && !start->self_closing)
                    ++depth;
            } else if (const auto* end = std::get_if<EndTag>(&*token)) {
                if (local_name(end->name) == "math")
                    --depth;
            }
        }
    }

    // --- paragraphs

    FlowPara& ensure_paragraph()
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

    std::optional<doc::ParaAlign> cell_alignment(std::size_t cell) const
    {
        for (std::size_t i = cell + 1; i-- > 0;) {
            if (m_elements[i].kind == ElementKind::Table)
                return m_elements[i].align;
            if (m_elements[i].align)
                return m_elements[i].align;
        }
        return std::nullopt;
    }

    void flush_paragraph()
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
            if (is_blank(flow::para_text(para)))
                flow::trim_para_edges(para, kBlanks, kBlanks);
        }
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
        if (!has_content && para.kind != ParaKind::Code && para.list == ListKind::None)
            return;
        std::vector<FlowBlock>& container = top_container();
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

    void close_elements_to(std::size_t depth)
    {
        while (m_elements.size() > depth) {
            OpenElement element = std::move(m_elements.back());
            m_elements.pop_back();
            if (element.kind != ElementKind::Inline)
                flush_paragraph();
            if (element.note_mark)
                --m_note_marks_open;
            if (element.fixed_mark)
                end_fixed_mark();
            if (element.page_part && m_containers.size() > 1) {
                (*element.page_part ? m_page_parts.footer : m_page_parts.header) = std::move(m_containers.back());
                m_containers.pop_back();
                m_page_part_open = false;
            }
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

    void close_cell()
    {
        std::vector<FlowBlock> blocks;
        if (m_containers.size() > 1) {
            blocks = std::move(m_containers.back());
            m_containers.pop_back();
        }
        FlowCell cell;
        if (!m_pending_cells.empty()) {
            cell = std::move(m_pending_cells.back());
            m_pending_cells.pop_back();
        }
        cell.blocks = std::move(blocks);
        if (m_tables.empty())
            return;
        TableBuild& table = m_tables.back();
        if (!table.current_row)
            table.current_row.emplace();
        table.current_row->cells.push_back(std::move(cell));
    }

    void close_table()
    {
        if (m_tables.empty())
            return;
        TableBuild build = std::move(m_tables.back());
        m_tables.pop_back();
        if (build.current_row)
            build.rows.push_back(std::move(*build.current_row));
        FlowTable table;
        for (FlowRow& row : build.rows) {
            if (row.cells.empty())
                continue;
            if (table.rows.size() == flow::kMaxTableRows)
                break;
            table.rows.push_back(std::move(row));
        }
        if (table.rows.empty())
            return;
        table.borderless = !build.has_border;
        table.rtl = build.rtl;
        flow::expand_row_spans(table.rows);
        top_container().push_back(std::move(table));
    }

    // --- elements and their formatting

    void implied_closes(std::string_view name)
    {
        static constexpr std::string_view kClosesParagraph[] = {
            "p",     "div",   "nav",    "pre",   "dl",     "h1",      "h2",      "h3",     "h4",
            "h5",    "h6",    "hr",     "ol",    "ul",     "dd",      "dt",      "li",     "form",
            "main",  "aside", "table",  "footer", "header", "figure", "center", "address", "article",
            "section", "fieldset", "blockquote",
        };
        if (is_one_of(name, kClosesParagraph)) {
            for (std::size_t i = m_elements.size(); i-- > 0;) {
                const OpenElement& element = m_elements[i];
                if (element.name == "p") {
                    close_elements_to(i);
                    break;
                }
                if (element.kind == ElementKind::Quote || element.kind == ElementKind::ListItem ||
                    element.kind == ElementKind::Table || element.kind == ElementKind::Cell)
                    break;
            }
        }
        if (element_kind(name).kind == ElementKind::Heading && !m_elements.empty() &&
            m_elements.back().kind == ElementKind::Heading)
            close_elements_to(m_elements.size() - 1);
        if (name == "li") {
            for (std::size_t i = m_elements.size(); i-- > 0;) {
                const ElementKind kind = m_elements[i].kind;
                if (kind == ElementKind::ListItem) {
                    close_elements_to(i);
                    break;
                }
                if (kind == ElementKind::List || kind == ElementKind::Table || kind == ElementKind::Cell)
                    break;
            }
        }
        if (name == "dt" || name == "dd") {
            for (std::size_t i = m_elements.size(); i-- > 0;) {
                const OpenElement& element = m_elements[i];
                if (element.name == "dt" || element.name == "dd") {
                    close_elements_to(i);
                    break;
                }
                if (element.kind == ElementKind::Table || element.kind == ElementKind::Cell || element.name == "dl")
                    break;
            }
        }
        if ((name == "td" || name == "th") && innermost_table_is_real()) {
            for (std::size_t i = m_elements.size(); i-- > 0;) {
                const ElementKind kind = m_elements[i].kind;
                if (kind == ElementKind::Cell) {
                    close_elements_to(i);
                    break;
                }
                if (kind == ElementKind::Table || kind == ElementKind::Row)
                    break;
            }
        }
        if (name == "tr" && innermost_table_is_real()) {
            for (std::size_t i = m_elements.size(); i-- > 0;) {
                const ElementKind kind = m_elements[i].kind;
                if (kind == ElementKind::Table)
                    break;
                if (kind == ElementKind::Row || kind == ElementKind::Cell) {
                    std::size_t first = i;
                    while (first > 0 && (m_elements[first - 1].kind == ElementKind::Row ||
                                         m_elements[first - 1].kind == ElementKind::Cell))
                        --first;
                    close_elements_to(first);
                    break;
                }
            }
        }
    }

    void open_element(const StartTag& tag)
    {
        const std::string& name = tag.name;
        const std::vector<HtmlAttr>& attrs = tag.attrs;
        if (name == "title")
            m_title_buffer.emplace();
        if (name == "meta") {
            read_meta(attrs);
            return;
        }
        implied_closes(name);
        static constexpr std::string_view kIgnored[] = {
            "area", "base", "link", "embed", "input", "param", "track", "frame", "source", "basefont", "col", "wbr",
        };
        if (is_one_of(name, kIgnored))
            return;
        const NoteClass* note_class = nullptr;
        bool note_reference = false;
        std::optional<std::size_t> fixed_at;  // the note of a reference whose shown text is its mark
        if (name == "a") {
            if (const auto cls = attr_value(attrs, "class")) {
                for (const NoteClass& candidate : kNoteClasses) {
                    if (*cls == candidate.reference || *cls == candidate.mark) {
                        note_class = &candidate;
                        note_reference = *cls == candidate.reference;
                    }
                }
            }
        }
        // A note inside a note's text has no place: its mark is passed over.
        if (note_class && note_reference && m_note_texts_open == 0) {
            std::string_view target = attr_value(attrs, "href").value_or("");
            if (target.starts_with('#'))
                target.remove_prefix(1);
            if (target.ends_with("sym"))
                target.remove_suffix(3);
            FlowInline::Note note;
            note.endnote = note_class->endnote;
            FlowPara& para = ensure_paragraph();
            para.inlines.push_back(FlowInline{std::move(note)});
            // LibreOffice marks a reference whose mark is not the note's number "sdfixed"; the text
            // it shows is then the mark.
            if (attr_value(attrs, "sdfixed"))
                fixed_at = para.inlines.size() - 1;
            m_note_keys.emplace_back(target);
            m_note_key_set.emplace(target);
        } else if (name == "a" && !note_class && !any_open(ElementKind::Head)) {
            auto anchor = attr_value(attrs, "id");
            if (!anchor)
                anchor = attr_value(attrs, "name");
            if (anchor && !anchor->empty())
                ensure_paragraph().inlines.push_back(FlowInline{FlowInline::Bookmark{std::string(*anchor)}});
        }
        if (name == "br") {
            if (any_open(ElementKind::Preformatted)) {
                ensure_paragraph();
                flush_paragraph();
            } else {
                flow::push_text_run(ensure_paragraph().inlines, "\n", current_style());
            }
            return;
        }
        if (name == "hr") {
            flush_paragraph();
            FlowPara rule;
            rule.kind = ParaKind::Rule;
            top_container().push_back(std::move(rule));
            return;
        }
        if (name == "img") {
            read_image(attrs);
            return;
        }
        KindInfo info = element_kind(name);
        if (tag.self_closing && info.kind == ElementKind::Inline && name != "span" && name != "a")
            return;
        if (m_elements.size() >= kMaxOpenElements)
            return;
        if (info.kind == ElementKind::Table && m_tables.size() >= kMaxOpenTables)
            info.kind = ElementKind::Block;
        // Rows and cells belong to the innermost "table" element; the rows of a table past the
        // nesting bound are plain blocks like the table, while the deepest real table keeps its own.
        if ((info.kind == ElementKind::Row || info.kind == ElementKind::Cell) && !innermost_table_is_real())
            info.kind = ElementKind::Block;
        if (info.kind != ElementKind::Inline)
            flush_paragraph();

        OpenElement element;
        if (note_class) {
            element.note_mark = true;
            ++m_note_marks_open;
            if (fixed_at && !m_fixed_mark) {
                element.fixed_mark = true;
                m_fixed_mark.emplace();
                m_fixed_mark_at = fixed_at;
            }
        }
        // LibreOffice writes a page's header and footer as divisions titled "header" and "footer"
        // straight inside the body, around the body's text; a browser shows them as text, but
        // they are the page's, so the first of each becomes the section's header or footer.
        const bool at_top = std::all_of(m_elements.begin(), m_elements.end(), [](const OpenElement& open) {
            return open.name == "html" || open.name == "body";
        });
        if (name == "div" && at_top && m_note_texts_open == 0 && !m_page_part_open) {
            if (const auto title = attr_value(attrs, "title")) {
                const std::string lower = base::to_ascii_lower(trim_html_space(*title));
                if ((lower == "header" && !m_page_parts.header) || (lower == "footer" && !m_page_parts.footer)) {
                    element.page_part = lower == "footer";
                    m_containers.emplace_back();
                    m_page_part_open = true;
                }
            }
        }
        // The block of a note's text is read apart, into the note its reference made.
        if (name == "div" && m_note_texts_open == 0 && !element.page_part) {
            if (const auto id = attr_value(attrs, "id"); id && m_note_key_set.contains(*id)) {
                element.note_key = std::string(*id);
                m_containers.emplace_back();
                ++m_note_texts_open;
            }
        }
        element.name = name;
        element.kind = info.kind;
        element.heading_level = info.heading_level;
        element.list = info.list;
        element.style = current_style();
        element.preformatted = !m_elements.empty() && m_elements.back().preformatted;
        apply_tag_formatting(element.style, name, attrs);
        if (info.kind != ElementKind::Table) {
            if (const auto align = attr_value(attrs, "align"))
                element.align = alignment_from_attribute(*align);
        }
        if (name == "center")
            element.align = doc::ParaAlign::Center;
        element.rtl = direction_from(attrs);
        if (const auto style = attr_value(attrs, "style"))
            apply_css(element, *style);
        if (info.kind == ElementKind::Preformatted)
            element.preformatted = true;

        switch (info.kind) {
        case ElementKind::Table: {
            TableBuild build;
            build.has_border = declares_border(attrs, true);
            build.rtl = element.rtl.value_or(false);
            m_tables.push_back(std::move(build));
            break;
        }
        case ElementKind::Row:
            if (m_tables.back().current_row) {
                m_tables.back().rows.push_back(std::move(*m_tables.back().current_row));
                m_tables.back().current_row.reset();
            }
            break;
        case ElementKind::Cell:
            open_cell(name, attrs, element.style);
            break;
        default:
            break;
        }
        m_elements.push_back(std::move(element));
    }

    // The text shown inside a fixed reference becomes its note's custom mark, if the reference is
    // still the paragraph's; an empty one leaves the automatic number.
    void end_fixed_mark()
    {
        const std::string mark = fold_words(*m_fixed_mark);
        m_fixed_mark.reset();
        const std::optional<std::size_t> at = std::exchange(m_fixed_mark_at, std::nullopt);
        if (mark.empty() || !at || !m_current || *at >= m_current->inlines.size())
            return;
        if (auto* note = std::get_if<FlowInline::Note>(&m_current->inlines[*at].value))
            note->custom = mark;
    }

    void read_meta(const std::vector<HtmlAttr>& attrs)
    {
        const auto name = attr_value(attrs, "name");
        if (!name)
            return;
        const std::string lower = base::to_ascii_lower(*name);
        std::string* target = nullptr;
        if (lower == "author")
            target = &m_doc.author;
        else if (lower == "subject")
            target = &m_doc.subject;
        else if (lower == "keywords")
            target = &m_doc.keywords;
        else if (lower == "description")
            target = &m_doc.description;
        if (target)
            *target = std::string(attr_value(attrs, "content").value_or(""));
    }

    void open_cell(std::string_view name, const std::vector<HtmlAttr>& attrs, const SpanStyle& style)
    {
        TableBuild& table = m_tables.back();
        bool in_row = false;
        for (std::size_t i = m_elements.size(); i-- > 0;) {
            if (m_elements[i].kind == ElementKind::Table)
                break;
            if (m_elements[i].kind == ElementKind::Row) {
                in_row = true;
                break;
            }
        }
        if (!in_row) {
            if (table.current_row)
                table.rows.push_back(std::move(*table.current_row));
            table.current_row.emplace();
        }
        if (declares_border(attrs, false))
            table.has_border = true;
        FlowCell cell;
        if (const auto bgcolor = attr_value(attrs, "bgcolor"))
            cell.shading = flow::parse_css_color(*bgcolor);
        if (!cell.shading)
            cell.shading = style.background;
        const auto span = [&attrs](std::string_view attribute, std::uint32_t cap) -> std::uint32_t {
            const auto value = attr_value(attrs, attribute);
            const auto number = value ? parse_unsigned_trimmed(*value) : std::nullopt;
            if (!number || *number == 0)
                return 1;
            return static_cast<std::uint32_t>(std::min<std::uint64_t>(*number, cap));
        };
        cell.col_span = span("colspan", flow::kMaxColSpan);
        cell.row_span = span("rowspan", kMaxHtmlRowSpan);
        cell.header = name == "th";
        m_pending_cells.push_back(std::move(cell));
        m_containers.emplace_back();
    }

    void apply_tag_formatting(SpanStyle& style, std::string_view name, const std::vector<HtmlAttr>& attrs) const
    {
        if (name == "b" || name == "strong" || name == "th")
            style.bold = true;
        else if (name == "i" || name == "em" || name == "var" || name == "dfn" || name == "cite" || name == "address")
            style.italic = true;
        else if ((name == "ins" || name == "del") && (attr_value(attrs, "datetime") || attr_value(attrs, "data-author"))) {
            // Dated or signed, the element is a tracked change rather than a look.
            flow::FlowRevision revision{std::string(attr_value(attrs, "data-author").value_or("")),
                                        std::string(attr_value(attrs, "datetime").value_or("")), std::nullopt};
            (name == "ins" ? style.ins : style.del) = std::move(revision);
        } else if (name == "u" || name == "ins")
            style.underline = true;
        else if (name == "s" || name == "strike" || name == "del")
            style.strike = true;
        else if (name == "tt" || name == "kbd" || name == "code" || name == "samp")
            style.code = true;
        else if (name == "sup")
            style.superscript = true;
        else if (name == "sub")
            style.subscript = true;
        else if (name == "mark")
            style.background = doc::Rgb{255, 255, 0};
        else if (name == "a") {
            if (const auto href = attr_value(attrs, "href"); href && doc::is_safe_link_target(*href))
                style.link = std::string(trim_html_space(*href));
        } else if (name == "font") {
            apply_font_attributes(style, attrs);
        }
    }

    static void apply_font_attributes(SpanStyle& style, const std::vector<HtmlAttr>& attrs)
    {
        if (const auto color = attr_value(attrs, "color")) {
            if (const auto rgb = flow::parse_css_color(*color))
                style.color = rgb;
        }
        if (const auto face = attr_value(attrs, "face")) {
            const std::string_view first = trim_html_space(face->substr(0, face->find(',')));
            if (flow::is_monospace_font(first))
                style.code = true;
            else if (!first.empty())
                style.font = std::string(first);
        }
        if (const auto size = attr_value(attrs, "size")) {
            if (const auto number = parse_int_trimmed(*size)) {
                const std::int32_t index = std::clamp<std::int32_t>(*number, 1, 7);
                style.size = kFontElementSizes[index - 1];
            }
        }
    }

    static void apply_css(OpenElement& element, std::string_view style_attribute)
    {
        SpanStyle& style = element.style;
        for (const CssDeclaration& declaration : parse_css_declarations(style_attribute)) {
            const std::string_view property = declaration.property;
            const std::string_view value = declaration.value;
            const std::string lower = base::to_ascii_lower(value);
            if (property == "color") {
                if (const auto rgb = flow::parse_css_color(value))
                    style.color = rgb;
            } else if (property == "background" || property == "background-color") {
                std::size_t i = 0;
                while (i < value.size()) {
                    while (i < value.size() && is_html_space(value[i]))
                        ++i;
                    const std::size_t start = i;
                    while (i < value.size() && !is_html_space(value[i]))
                        ++i;
                    if (i == start)
                        break;
                    if (const auto rgb = flow::parse_css_color(value.substr(start, i - start))) {
                        style.background = rgb;
                        break;
                    }
                }
            } else if (property == "font-size") {
                if (const auto size = parse_css_length_pt(value); size && *size >= flow::kMinFontSize &&
                                                                  *size <= flow::kMaxFontSize)
                    style.size = size;
            } else if (property == "font-style") {
                style.italic = lower == "italic" || lower == "oblique";
            } else if (property == "font-weight") {
                const auto weight = lower.starts_with('+') ? std::nullopt : parse_unsigned_trimmed(lower);
                style.bold = lower.starts_with("bold") || (weight && *weight >= 600);
            } else if (property == "font-family") {
                std::string_view family = trim_html_space(value.substr(0, value.find(',')));
                while (!family.empty() && (family.front() == '"' || family.front() == '\''))
                    family.remove_prefix(1);
                while (!family.empty() && (family.back() == '"' || family.back() == '\''))
                    family.remove_suffix(1);
                const std::string family_lower = base::to_ascii_lower(family);
                if (flow::is_monospace_font(family) || family_lower == "monospace")
                    style.code = true;
                else if (!family.empty() && family_lower != "sans-serif" && family_lower != "serif" &&
                         family_lower != "inherit" && family_lower != "initial")
                    style.font = std::string(family);
            } else if (property == "text-align") {
                if (lower == "left" || lower == "start")
                    element.align = doc::ParaAlign::Left;
                else if (lower == "center")
                    element.align = doc::ParaAlign::Center;
                else if (lower == "right" || lower == "end")
                    element.align = doc::ParaAlign::Right;
                else if (lower == "justify")
                    element.align = doc::ParaAlign::Justify;
            } else if (property == "vertical-align") {
                style.superscript = lower == "super";
                style.subscript = lower == "sub";
            } else if (property == "text-decoration" || property == "text-decoration-line") {
                if (lower.find("none") != std::string::npos) {
                    style.underline = false;
                    style.strike = false;
                }
                if (lower.find("underline") != std::string::npos)
                    style.underline = true;
                if (lower.find("line-through") != std::string::npos)
                    style.strike = true;
            } else if (property == "white-space") {
                element.preformatted = lower.size() > 2 && lower.starts_with("pre");
            } else if (property == "break-before" || property == "page-break-before") {
                element.page_break = lower == "page" || lower == "always";
            }
        }
    }

    void read_image(const std::vector<HtmlAttr>& attrs)
    {
        const std::string alt(attr_value(attrs, "alt").value_or(""));
        std::optional<float> width = pixel_attribute_points(attrs, "width");
        std::optional<float> height = pixel_attribute_points(attrs, "height");
        if (const auto style = attr_value(attrs, "style")) {
            for (const CssDeclaration& declaration : parse_css_declarations(*style)) {
                if (declaration.property != "width" && declaration.property != "height")
                    continue;
                if (const auto points = parse_css_length_pt(declaration.value))
                    (declaration.property == "width" ? width : height) = points;
            }
        }
        base::Bytes bytes;
        if (const auto src = attr_value(attrs, "src")) {
            std::string_view source = *src;
            while (!source.empty() && (is_html_space(source.front()) || source.front() == '\v'))
                source.remove_prefix(1);
            if (base::equals_ignore_ascii_case(source.substr(0, std::min<std::size_t>(5, source.size())), "data:")) {
                if (auto decoded = flow::data_url_bytes(source))
                    bytes = base::make_bytes(std::move(*decoded));
            } else if (m_loader) {
                bytes = m_loader(trim_html_space(source));
            }
        }
        std::optional<flow::FlowImage> image;
        if (bytes)
            image = flow::image_from_shared_bytes(std::move(bytes), width, height, alt);
        if (image) {
            ensure_paragraph().inlines.push_back(FlowInline{std::move(*image)});
        } else if (!alt.empty()) {
            flow::push_text_run(ensure_paragraph().inlines, alt, current_style());
        }
    }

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

bool declares_legacy_charset(std::span<const std::uint8_t> bytes)
{
    const std::size_t length = std::min(bytes.size(), kCharsetSniffBytes);
    const std::string_view prefix(reinterpret_cast<const char*>(bytes.data()), length);
    const std::string lower = base::to_ascii_lower(base::utf8::decode_lossy(prefix));
    return lower.find("charset=windows-1252") != std::string::npos ||
           lower.find("charset=iso-8859-1") != std::string::npos ||
           lower.find("charset=\"windows-1252\"") != std::string::npos;
}

}

std::string decode_html_bytes(std::span<const std::uint8_t> bytes)
{
    const bool utf16_mark = bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                                                  (bytes[0] == 0xFE && bytes[1] == 0xFF));
    const bool utf8_mark = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    if (utf16_mark || utf8_mark || declares_legacy_charset(bytes))
        return decode_text_bytes(bytes);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (base::utf8::is_valid(text))
        return std::string(text);
    return decode_text_bytes(bytes);
}

std::optional<std::string> decode_html_bytes_within(std::span<const std::uint8_t> bytes, std::uint64_t max_bytes)
{
    if (bytes.size() > max_bytes)
        return std::nullopt;
    std::string text = decode_html_bytes(bytes);
    if (text.size() > max_bytes)
        return std::nullopt;
    return text;
}

flow::FlowDoc parse_html(std::string_view html, const ResourceLoader& loader, std::size_t max_tokens)
{
    return HtmlParser(html, loader).run(max_tokens);
}

doc::Document read_html(std::string_view html)
{
    static const ResourceLoader kNoResources;
    return read_html_fragment(html, kNoResources, doc::SectionProps{});
}

doc::Document read_html_fragment(std::string_view html, const ResourceLoader& loader, const doc::SectionProps& section)
{
    HtmlParser parser(html, loader);
    const flow::FlowDoc flow = parser.run(kMaxHtmlTokens);
    doc::Document document = flow::blocks_to_document(flow, section);
    const PageParts parts = parser.take_page_parts();
    const auto add = [&document](const std::optional<std::vector<FlowBlock>>& blocks,
                                 doc::PartKind kind) -> std::optional<std::uint32_t> {
        if (!blocks)
            return std::nullopt;
        doc::BlockList converted = flow::rtf_blocks_to_document(document, *blocks);
        const std::uint32_t id = doc::add_part_or_zero(document, kind, std::move(converted));
        return id == 0 ? std::nullopt : std::optional<std::uint32_t>(id);
    };
    if (const auto id = add(parts.header, doc::PartKind::Header))
        document.lastSection.headers.primary = id;
    if (const auto id = add(parts.footer, doc::PartKind::Footer))
        document.lastSection.footers.primary = id;
    return document;
}

}
