/*
 * Builds the parser's stack of open elements and its flow content from start tags. A tag first
 * closes what its name implicitly ends, then either adds content at once, as pictures, rules, line
 * breaks and note references do, or goes onto m_elements with a style that starts as a copy of the
 * current one. Tables, cells, note texts and page parts also push onto m_tables, m_pending_cells
 * or m_containers, so an element must be refused before those pushes, not after. Later decisions
 * read the stack from the innermost element outward, which makes the order of the steps in
 * open_element matter.
 */
#include "formats/html/html_parser.h"

#include "base/utf8.h"
#include "doc/link_target.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"
#include "formats/html/html_css.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace calvera::formats::html::detail {

namespace {

// The defaults describe an inline element. heading_level is set for headings and list for lists;
// with other kinds they keep their defaults and carry no meaning.
struct KindInfo {
    ElementKind kind = ElementKind::Inline;
    std::uint8_t heading_level = 0;
    ListKind list = ListKind::Bullet;
};

// Names are compared exactly, so they must arrive in lower case. A name found in none of the tests
// is Inline, which lets unknown tags pass through without breaking a paragraph.
KindInfo element_kind(std::string_view name)
{
    static constexpr std::string_view kBlocks[] = {
        "p",      "div",    "nav",     "dl",      "dt",      "dd",      "main",     "form",    "body",      "html",
        "aside",  "thead",  "tbody",   "tfoot",   "header",  "footer",  "figure",   "center",  "legend",    "hgroup",
        "section", "article", "address", "caption", "details", "summary", "fieldset", "figcaption",
    };
    // "h3" gives level '3' - '0' = 3. The digit range keeps "hr" and "h7" out, and both end as
    // Inline.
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

// Font sizes of the "size" attribute of "font", 1 to 7.
constexpr float kFontElementSizes[] = {7.5f, 10, 12, 13.5f, 18, 24, 36};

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

// An empty result means that the element states no direction, which is kept apart from an explicit
// left-to-right. A missing attribute and values such as "auto" both give it.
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

// A value outside the list gives no alignment rather than Left, so the element does not claim one
// of its own.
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
    // Trimming after the cut lets "12 px" through as well as "12px": the suffix goes, then the
    // space, and "12" is parsed.
    while (text.ends_with("px"))
        text = trim_html_space(text.substr(0, text.size() - 2));
    const auto number = parse_decimal(text);
    if (!number)
        return std::nullopt;
    const double points = *number * static_cast<double>(flow::kPointsPerPixel);
    // Checked while still a double, because converting a value outside float's range is undefined
    // behaviour.
    if (std::fabs(points) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(points);
}

}

// Makes room for a tag whose arrival ends earlier elements without an end tag. Each search runs
// from the innermost element outward and gives up at a boundary element, so a tag inside a nested
// list or table leaves the outer ones alone. The rules run one after another, and each looks at
// the stack as the previous one left it.
void HtmlParser::implied_closes(std::string_view name)
{
    static constexpr std::string_view kClosesParagraph[] = {
        "p",     "div",   "nav",    "pre",   "dl",     "h1",      "h2",      "h3",     "h4",
        "h5",    "h6",    "hr",     "ol",    "ul",     "dd",      "dt",      "li",     "form",
        "main",  "aside", "table",  "footer", "header", "figure", "center", "address", "article",
        "section", "fieldset", "blockquote",
    };
    if (is_one_of(name, kClosesParagraph)) {
        // Testing i before the decrement makes the unsigned index stop at 0 and skips the loop for
        // an empty stack.
        for (std::size_t i = m_elements.size(); i-- > 0;) {
            const OpenElement& element = m_elements[i];
            if (element.name == "p") {
                close_elements_to(i);
                // The loop must end here: closing shrinks m_elements, so neither the index nor the
                // reference to the element may be used again.
                break;
            }
            // A paragraph outside one of these stays open. With p, blockquote, b on the stack, a
            // new "div" meets the blockquote first and closes nothing.
            if (element.kind == ElementKind::Quote || element.kind == ElementKind::ListItem ||
                element.kind == ElementKind::Table || element.kind == ElementKind::Cell)
                break;
        }
    }
    // Looks at the innermost element alone: "h2" directly inside an open "h1" ends it, but with a
    // "b" open in between the "h1" stays.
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
            // The first item of a nested list stops here. For ul, li, ul the search meets the
            // inner "ul" before the outer "li", so the outer item stays open around the nested
            // list.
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
            // The "dl" bound does for nested definition lists what the list bound does for "li": a
            // term of the inner list leaves the outer "dd" open.
            if (element.kind == ElementKind::Table || element.kind == ElementKind::Cell || element.name == "dl")
                break;
        }
    }
    // A table past the nesting bound has kind Block, so this search would run through it and close
    // a cell of the real table around it. The check keeps such cells away from the outer table.
    if ((name == "td" || name == "th") && innermost_table_is_real()) {
        for (std::size_t i = m_elements.size(); i-- > 0;) {
            const ElementKind kind = m_elements[i].kind;
            if (kind == ElementKind::Cell) {
                close_elements_to(i);
                break;
            }
            // Reaching the row first means it has no open cell. Going further could close a cell
            // that contains the row.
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
                // Walks down over the whole run of adjacent rows and cells so that they close
                // together. For table, tr, td, b the search finds "td" at 2, first moves to 1
                // because a table lies at 0, and everything from "tr" up is closed. A "tbody" is a
                // Block and ends the run, so it stays open for the next row.
                while (first > 0 && (m_elements[first - 1].kind == ElementKind::Row ||
                                     m_elements[first - 1].kind == ElementKind::Cell))
                    --first;
                close_elements_to(first);
                break;
            }
        }
    }
}

// Handles one start tag from repair to push. Tags that hold no content return early and never
// reach the stack, since no end tag would take them off again. For the rest, limits and kinds are
// settled first, then containers, style and table state, and the push comes last.
void HtmlParser::open_element(const StartTag& tag)
{
    const std::string& name = tag.name;
    const std::vector<HtmlAttr>& attrs = tag.attrs;
    if (name == "title")
        m_title_buffer.emplace();
    // Returns before the implied closes, so a "meta" in the middle of text ends no paragraph.
    if (name == "meta") {
        read_meta(attrs);
        return;
    }
    // Must come before anything that adds content or reads the stack, or a new block would still
    // see the paragraph it has just ended.
    implied_closes(name);
    static constexpr std::string_view kIgnored[] = {
        "area", "base", "link", "embed", "input", "param", "track", "frame", "source", "basefont", "col", "wbr",
    };
    if (is_one_of(name, kIgnored))
        return;
    // Set for both the reference and the mark that starts a note's text; note_reference tells them
    // apart. It points into a constexpr table, so it stays valid throughout.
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
        // Reduces the link to the id of the block that holds the note's text: "#sdfootnote1sym"
        // loses "#" and then "sym", leaving "sdfootnote1".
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
        // The list keeps the keys in the order of the references, while the set answers whether
        // the id of a later "div" is a note's. A block opened before its reference is not in the
        // set yet and is read as ordinary text.
        m_note_keys.emplace_back(target);
        m_note_key_set.emplace(target);
    } else if (name == "a" && !note_class && !any_open(ElementKind::Head)) {
        // The name is consulted when there is no id attribute at all; an id that is present but
        // empty gives no bookmark. Anchors that belong to notes, and those in the head, do not get
        // here.
        auto anchor = attr_value(attrs, "id");
        if (!anchor)
            anchor = attr_value(attrs, "name");
        if (anchor && !anchor->empty())
            ensure_paragraph().inlines.push_back(FlowInline{FlowInline::Bookmark{std::string(*anchor)}});
    }
    if (name == "br") {
        // Preformatted text breaks into paragraphs rather than lines within one. ensure_paragraph
        // comes first so that the flush has a paragraph to end even when nothing has been written
        // on the line.
        if (any_open(ElementKind::Preformatted)) {
            ensure_paragraph();
            flush_paragraph();
        } else {
            flow::push_text_run(ensure_paragraph().inlines, "\n", current_style());
        }
        return;
    }
    if (name == "hr") {
        // The pending text must be stored first, or the rule would land ahead of the text it
        // follows.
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
    // "<b/>" and an unknown "<x/>" open nothing, while "<div/>", "<span/>" and "<a/>" are opened
    // like ordinary start tags.
    if (tag.self_closing && info.kind == ElementKind::Inline && name != "span" && name != "a")
        return;
    // Stands ahead of every push to the table, cell and container stacks, so a refused element
    // leaves no entry there without an owner. Its text still belongs to the element around it.
    if (m_elements.size() >= kMaxOpenElements)
        return;
    // As a Block the table gets no entry in m_tables, which keeps one entry for each element of
    // kind Table.
    if (info.kind == ElementKind::Table && m_tables.size() >= kMaxOpenTables)
        info.kind = ElementKind::Block;
    // Rows and cells belong to the innermost "table" element; the rows of a table past the
    // nesting bound are plain blocks like the table, while the deepest real table keeps its own.
    if ((info.kind == ElementKind::Row || info.kind == ElementKind::Cell) && !innermost_table_is_real())
        info.kind = ElementKind::Block;
    // Text collected so far belongs to the elements outside the new block and must be stored
    // before that block joins the stack.
    if (info.kind != ElementKind::Inline)
        flush_paragraph();

    OpenElement element;
    if (note_class) {
        element.note_mark = true;
        ++m_note_marks_open;
        // One mark is gathered at a time. While one is being read, another reference leaves both
        // its text and its remembered place alone.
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
    // Neither a division inside a note's text nor one inside another page part qualifies; their
    // containers would otherwise nest.
    if (name == "div" && at_top && m_note_texts_open == 0 && !m_page_part_open) {
        if (const auto title = attr_value(attrs, "title")) {
            const std::string lower = base::to_ascii_lower(trim_html_space(*title));
            if ((lower == "header" && !m_page_parts.header) || (lower == "footer" && !m_page_parts.footer)) {
                // True stands for the footer and false for the header.
                element.page_part = lower == "footer";
                // A container of its own keeps the part's blocks from mixing with those of the
                // body.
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
    // Starts from the surrounding style, then the tag changes it, then the "style" attribute.
    // Since CSS comes last, it wins: "font-weight: normal" on a "b" gives text that is not bold.
    element.style = current_style();
    element.preformatted = !m_elements.empty() && m_elements.back().preformatted;
    apply_tag_formatting(element.style, name, attrs);
    // On a table the attribute places the table itself on the page, so it must not become the
    // alignment of the text inside.
    if (info.kind != ElementKind::Table) {
        if (const auto align = attr_value(attrs, "align"))
            element.align = alignment_from_attribute(*align);
    }
    // Comes after the attribute and before the CSS, so it overrides "align" but gives way to
    // "text-align".
    if (name == "center")
        element.align = doc::ParaAlign::Center;
    element.rtl = direction_from(attrs);
    if (const auto style = attr_value(attrs, "style"))
        apply_css(element, *style);
    // Set after the CSS has been applied, so "white-space: normal" does not turn it off for "pre"
    // and its kin.
    if (info.kind == ElementKind::Preformatted)
        element.preformatted = true;

    // Runs before the element is pushed, because open_cell searches m_elements for what encloses
    // the cell. Rows and cells may use m_tables.back() because those without a real table were
    // turned into blocks above.
    switch (info.kind) {
    case ElementKind::Table: {
        TableBuild build;
        build.has_border = declares_border(attrs, true);
        build.rtl = element.rtl.value_or(false);
        m_tables.push_back(std::move(build));
        break;
    }
    case ElementKind::Row:
        // A row still under construction is stored before the new one. The reset is needed because
        // moving from the value leaves the optional filled, and the emptied row would then be
        // stored again.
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

// Writes the gathered mark into the note it belongs to. The note was remembered by its index in
// the paragraph, since adding inlines can move them in memory and leave a pointer dangling.
void HtmlParser::end_fixed_mark()
{
    const std::string mark = fold_words(*m_fixed_mark);
    // Both fields are cleared before any return, so a mark that comes to nothing does not block
    // the next one.
    m_fixed_mark.reset();
    const std::optional<std::size_t> at = std::exchange(m_fixed_mark_at, std::nullopt);
    // The paragraph may have ended since the reference was read. With no current paragraph, or one
    // of 2 inlines and an index of 2, the mark is dropped and the note keeps its number.
    if (mark.empty() || !at || !m_current || *at >= m_current->inlines.size())
        return;
    if (auto* note = std::get_if<FlowInline::Note>(&m_current->inlines[*at].value))
        note->custom = mark;
}

// Copies the known properties into the document. A tag without a name, such as one with
// "http-equiv", changes nothing.
void HtmlParser::read_meta(const std::vector<HtmlAttr>& attrs)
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
    // A repeated property replaces the earlier one, and a missing "content" leaves the field
    // empty.
    if (target)
        *target = std::string(attr_value(attrs, "content").value_or(""));
}

// Starts a cell of the innermost table. It needs an entry in m_tables and must run before the
// cell's own element is pushed. The pending cell and the container for its blocks are added as a
// pair, so the two stacks must also be taken down together.
void HtmlParser::open_cell(std::string_view name, const std::vector<HtmlAttr>& attrs, const SpanStyle& style)
{
    TableBuild& table = m_tables.back();
    bool in_row = false;
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        // The search ends at the nearest table, so a row of an outer table does not count as this
        // cell's row.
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
    // One bordered cell marks the whole table, and later cells without a border do not undo it.
    if (declares_border(attrs, false))
        table.has_border = true;
    FlowCell cell;
    if (const auto bgcolor = attr_value(attrs, "bgcolor"))
        cell.shading = flow::parse_css_color(*bgcolor);
    // Falls back when "bgcolor" is absent or is no colour. The style passed in already includes
    // the cell's CSS and what it inherited, so the colour of a surrounding element can fill the
    // cell.
    if (!cell.shading)
        cell.shading = style.background;
    // A missing, unreadable or zero span counts as 1. The cap is applied in 64 bits before
    // narrowing: 4294967297 becomes the cap, where a plain cast would wrap it to 1.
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

// Sets what the tag stands for and leaves the rest of the inherited style alone, so nested tags
// add up: "i" inside "b" is both.
void HtmlParser::apply_tag_formatting(SpanStyle& style, std::string_view name, const std::vector<HtmlAttr>& attrs) const
{
    // The order of the chain matters for "ins" and "del": the test for a date or author must come
    // before their plain branches, which would otherwise catch them as mere underline or strike.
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
        // A refused or missing target adds no link of its own; the text stays, with whatever link
        // it inherited.
        if (const auto href = attr_value(attrs, "href"); href && doc::is_safe_link_target(*href))
            style.link = std::string(trim_html_space(*href));
    } else if (name == "font") {
        apply_font_attributes(style, attrs);
    }
}

void HtmlParser::apply_font_attributes(SpanStyle& style, const std::vector<HtmlAttr>& attrs)
{
    if (const auto color = attr_value(attrs, "color")) {
        if (const auto rgb = flow::parse_css_color(*color))
            style.color = rgb;
    }
    if (const auto face = attr_value(attrs, "face")) {
        // Takes the first name of a list: "Arial, Helvetica" gives "Arial". Without a comma find
        // returns npos, and substr then takes the whole value.
        const std::string_view first = trim_html_space(face->substr(0, face->find(',')));
        // A monospaced face is recorded as the code flag, and its name is not kept.
        if (flow::is_monospace_font(first))
            style.code = true;
        else if (!first.empty())
            style.font = std::string(first);
    }
    if (const auto size = attr_value(attrs, "size")) {
        if (const auto number = parse_int_trimmed(*size)) {
            // Clamping keeps the index inside the table of seven. Size 4 reads entry 3, 13.5
            // points, and size 9 becomes 7, 36 points.
            const std::int32_t index = std::clamp<std::int32_t>(*number, 1, 7);
            style.size = kFontElementSizes[index - 1];
        }
    }
}

// Applies the declarations in order, so a later one overrides an earlier one. Colours, sizes and
// alignments that cannot be read leave the earlier value, whereas slant, weight and vertical
// position are assigned outright and so can switch off what a tag or parent turned on.
void HtmlParser::apply_css(OpenElement& element, std::string_view style_attribute)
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
            // The shorthand may mix a colour with other words, so each word is tried and the first
            // that parses wins: in "no-repeat #ff0000" the first word fails and the second is
            // taken.
            std::size_t i = 0;
            while (i < value.size()) {
                while (i < value.size() && is_html_space(value[i]))
                    ++i;
                const std::size_t start = i;
                while (i < value.size() && !is_html_space(value[i]))
                    ++i;
                // No word was found, so what remained was trailing space.
                if (i == start)
                    break;
                if (const auto rgb = flow::parse_css_color(value.substr(start, i - start))) {
                    style.background = rgb;
                    break;
                }
            }
        } else if (property == "font-size") {
            // A size outside the limits is ignored rather than clamped, and the inherited size
            // stays.
            if (const auto size = parse_css_length_pt(value); size && *size >= flow::kMinFontSize &&
                                                              *size <= flow::kMaxFontSize)
                style.size = size;
        } else if (property == "font-style") {
            style.italic = lower == "italic" || lower == "oblique";
        } else if (property == "font-weight") {
            // "bold" and "bolder" match by their prefix, and numbers count from 600 up, so "500"
            // is not bold. A leading plus is refused before parsing, which makes "+700" no number
            // here.
            const auto weight = lower.starts_with('+') ? std::nullopt : parse_unsigned_trimmed(lower);
            style.bold = lower.starts_with("bold") || (weight && *weight >= 600);
        } else if (property == "font-family") {
            // The list is cut at the comma before the quotes are stripped, so "'Times New Roman',
            // serif" gives the bare name Times New Roman.
            std::string_view family = trim_html_space(value.substr(0, value.find(',')));
            while (!family.empty() && (family.front() == '"' || family.front() == '\''))
                family.remove_prefix(1);
            while (!family.empty() && (family.back() == '"' || family.back() == '\''))
                family.remove_suffix(1);
            // Generic families and CSS keywords name no actual font, so they leave the inherited
            // one in place; "monospace" still sets the code flag.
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
            // Both flags are assigned, so "super" inside a "sub" replaces the lowering and
            // "baseline" clears both.
            style.superscript = lower == "super";
            style.subscript = lower == "sub";
        } else if (property == "text-decoration" || property == "text-decoration-line") {
            // "none" clears both lines before the others are looked for. Without it lines are
            // merely added: "underline" inside an "s" keeps the strike.
            if (lower.find("none") != std::string::npos) {
                style.underline = false;
                style.strike = false;
            }
            if (lower.find("underline") != std::string::npos)
                style.underline = true;
            if (lower.find("line-through") != std::string::npos)
                style.strike = true;
        } else if (property == "white-space") {
            // "pre", "pre-wrap" and "pre-line" turn it on; "normal" and "nowrap" turn off what the
            // parent passed down.
            element.preformatted = lower.size() > 2 && lower.starts_with("pre");
        } else if (property == "break-before" || property == "page-break-before") {
            element.page_break = lower == "page" || lower == "always";
        }
    }
}

// Adds a picture to the current paragraph, or its alternative text when no picture can be made, so
// a failed load still leaves readable text.
void HtmlParser::read_image(const std::vector<HtmlAttr>& attrs)
{
    const std::string alt(attr_value(attrs, "alt").value_or(""));
    std::optional<float> width = pixel_attribute_points(attrs, "width");
    std::optional<float> height = pixel_attribute_points(attrs, "height");
    if (const auto style = attr_value(attrs, "style")) {
        for (const CssDeclaration& declaration : parse_css_declarations(*style)) {
            if (declaration.property != "width" && declaration.property != "height")
                continue;
            // A length in the "style" attribute replaces the one from the plain attribute; one
            // that does not parse leaves it standing.
            if (const auto points = parse_css_length_pt(declaration.value))
                (declaration.property == "width" ? width : height) = points;
        }
    }
    base::Bytes bytes;
    if (const auto src = attr_value(attrs, "src")) {
        std::string_view source = *src;
        // Leading space must go before the scheme is compared. The vertical tab is tested by
        // itself because HTML does not count it as space.
        while (!source.empty() && (is_html_space(source.front()) || source.front() == '\v'))
            source.remove_prefix(1);
        // Data URLs are decoded here and never reach the loader, even when decoding fails. Without
        // a loader, any other source gives no bytes.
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

}
