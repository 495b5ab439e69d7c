/*
 * Turns flow blocks into HTML by appending to one output string. write_blocks picks the form of
 * each block and goes back into itself through table cells, passing on the table depth; paragraphs
 * and list items go through inlines_html down to write_inline and write_span. A NoteList pointer
 * travels along the same path: references add their note to it, and once the body is complete
 * write_note_texts writes the texts in the same order, so that the numbers in the ids agree. With
 * a null pointer, as in the public functions for inlines, paragraphs and blocks, note references
 * are left out.
 */
#include "formats/html/html_flow_writer.h"

#include "base/base64.h"
#include "doc/link_target.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"
#include "formats/html/html_escape.h"
#include "formats/html/html_writer_internal.h"
#include "formats/mathml/mathml_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace calvera::formats::html {

namespace {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;

// The leading space lets this follow a tag name or another attribute directly.
constexpr std::string_view kRtl = " dir=\"rtl\"";
constexpr std::string_view kCellStyle = "padding:4px 6px;vertical-align:top";

// The notes met while writing the body, in order, each kind numbered on its own: their texts follow
// the body, linked both ways with their references in the form LibreOffice reads back as notes.
struct NoteList {
    // Pointers into the blocks being written, so those blocks must stay in place until the note
    // texts are out.
    std::vector<const FlowInline::Note*> footnotes;
    std::vector<const FlowInline::Note*> endnotes;
};

// References and note texts both build their ids from this prefix, so the links between them match
// only while both use it.
std::string_view note_prefix(bool endnote) { return endnote ? "sdendnote" : "sdfootnote"; }

// An unset direction is treated like left-to-right: no attribute is written.
std::string_view direction_attribute(const std::optional<bool>& rtl) { return rtl.value_or(false) ? kRtl : ""; }

// The result is a bare CSS declaration without a semicolon, so callers add the separator
// themselves. Left and unset both give an empty text.
std::string_view alignment_text(std::optional<doc::ParaAlign> align)
{
    if (!align)
        return "";
    switch (*align) {
    case doc::ParaAlign::Center:
        return "text-align:center";
    case doc::ParaAlign::Right:
        return "text-align:right";
    case doc::ParaAlign::Justify:
    case doc::ParaAlign::Distribute:
        return "text-align:justify";
    case doc::ParaAlign::Left:
        break;
    }
    return "";
}

// Two upper-case hex digits per channel: 255, 128, 0 gives "#FF8000".
std::string hex_colour(doc::Rgb rgb) { return fmt::format("#{:02X}{:02X}{:02X}", rgb.r, rgb.g, rgb.b); }

// Two decimals, then trailing zeros and a trailing point removed: 12, 10.5, 10.25.
std::string point_size_text(float size)
{
    std::string text = fmt::format("{:.2f}", size);
    // The two decimals guarantee a point, which stops this loop: "100.00" becomes "100." and then
    // "100", never "1".
    while (text.ends_with('0'))
        text.pop_back();
    if (text.ends_with('.'))
        text.pop_back();
    return text;
}

// Points to CSS pixels, halves away from zero; a size that is no number gives 0.
std::int64_t css_pixels(float points)
{
    const double pixels = std::round(static_cast<double>(points) / static_cast<double>(flow::kPointsPerPixel));
    // Must come before the clamp, which lets NaN through; converting NaN to an integer is
    // undefined. Infinities are caught by the clamp and end at the limit.
    if (std::isnan(pixels))
        return 0;
    constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int64_t>(std::clamp(pixels, -kLimit, kLimit));
}

// Each attribute starts with its own space, and an empty date or author leaves its attribute out.
std::string revision_attributes(const flow::FlowRevision& revision)
{
    std::string out;
    if (!revision.date.empty())
        out += " datetime=\"" + escape_html(revision.date) + "\"";
    if (!revision.author.empty())
        out += " data-author=\"" + escape_html(revision.author) + "\"";
    return out;
}

void write_span(const FlowSpan& span, std::string& out)
{
    const flow::SpanStyle& style = span.style;
    // End tags are collected in the order the elements open and written in reverse at the end, so
    // the nesting is right for whichever styles are set. A new element must push its end tag here
    // when it opens.
    std::vector<std::string_view> closing;
    // A span marked both deleted and inserted is written as deleted only.
    if (style.del) {
        out += "<del" + revision_attributes(*style.del) + ">";
        closing.push_back("</del>");
    } else if (style.ins) {
        out += "<ins" + revision_attributes(*style.ins) + ">";
        closing.push_back("</ins>");
    }
    // A target that is_safe_link_target rejects loses the link, but the text of the span is still
    // written.
    if (style.link && doc::is_safe_link_target(*style.link)) {
        out += "<a href=\"";
        out += escape_html(*style.link);
        out += "\">";
        closing.push_back("</a>");
    }
    const auto wrap = [&](bool on, std::string_view open, std::string_view close) {
        if (!on)
            return;
        out += open;
        closing.push_back(close);
    };
    wrap(style.bold, "<strong>", "</strong>");
    wrap(style.italic, "<em>", "</em>");
    wrap(style.underline, "<u>", "</u>");
    wrap(style.strike, "<s>", "</s>");
    wrap(style.superscript, "<sup>", "</sup>");
    // Superscript wins when both are set, so the two elements never nest.
    wrap(!style.superscript && style.subscript, "<sub>", "</sub>");
    wrap(style.code, "<code>", "</code>");

    // Declarations are gathered first, so that the span element appears only when there is one,
    // with semicolons just between them.
    std::vector<std::string> css;
    if (style.color)
        css.push_back("color:" + hex_colour(*style.color));
    if (style.background)
        css.push_back("background-color:" + hex_colour(*style.background));
    // A size that is no finite number would only make the declaration invalid.
    if (style.size && std::isfinite(*style.size))
        css.push_back("font-size:" + point_size_text(*style.size) + "pt");
    if (style.font) {
        // The name is put between single quotes in the CSS, where a quote of its own would end the
        // string early: "O'Neil Sans" becomes 'ONeil Sans'.
        std::string family(*style.font);
        std::erase(family, '\'');
        css.push_back("font-family:'" + escape_html(family) + "'");
    }
    if (!css.empty()) {
        out += "<span style=\"";
        for (std::size_t i = 0; i < css.size(); ++i) {
            if (i > 0)
                out += ';';
            out += css[i];
        }
        out += "\">";
        closing.push_back("</span>");
    }

    // HTML collapses runs of spaces, so a space after another space or a line break is written as
    // "&nbsp;". The text "a", two spaces, "b" comes out as "a &nbsp;b", which keeps one place
    // where the line can wrap.
    bool previous_space = false;
    std::size_t plain_start = 0;
    const std::string_view text = span.text;
    // Writes the pending plain text before `end` and moves the start past the byte at `end`, which
    // the calling case writes in its own form. Skipping the call in a case would output that byte
    // twice.
    const auto flush = [&](std::size_t end) {
        out += escape_html(text.substr(plain_start, end - plain_start));
        plain_start = end + 1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '\t':
            flush(i);
            out += "<span style=\"white-space:pre\">\t</span>";
            // The tab sits in a span that preserves white space, so a space after it needs no
            // special form.
            previous_space = false;
            break;
        case '\n':
            flush(i);
            out += "<br>";
            previous_space = true;
            break;
        case ' ':
            flush(i);
            out += previous_space ? "&nbsp;" : " ";
            previous_space = true;
            break;
        default:
            previous_space = false;
        }
    }
    // The text after the last tab, line break or space has not been flushed by the loop.
    if (plain_start < text.size())
        out += escape_html(text.substr(plain_start));

    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
        out += *it;
}

void write_note_reference(const FlowInline::Note& note, NoteList& notes, std::string& out)
{
    auto& list = note.endnote ? notes.endnotes : notes.footnotes;
    // Added before the ids are built, so the list size is the note's number counted from 1. The
    // second footnote gets the id "sdfootnote2anc" and links to "#sdfootnote2sym", which
    // write_note_texts gives to the second text.
    list.push_back(&note);
    const std::string_view prefix = note_prefix(note.endnote);
    // "sdfixed" tells LibreOffice (and our reader) that the mark is the note's own, not its number.
    out += fmt::format("<a class=\"{0}anc\" id=\"{0}{1}anc\" href=\"#{0}{1}sym\"{3}><sup>{2}</sup></a>", prefix,
                       list.size(), escape_html(note.mark), note.custom.empty() ? "" : " sdfixed");
}

void write_inline(const FlowInline& item, std::string& out, NoteList* notes)
{
    if (const auto* span = std::get_if<FlowSpan>(&item.value)) {
        write_span(*span, out);
    } else if (const auto* image = std::get_if<flow::FlowImage>(&item.value)) {
        out += "<img src=\"data:";
        out += flow::image_mime_type(image->format);
        out += ";base64,";
        // Without data the element still goes out, with an empty payload, its alternative text and
        // its size.
        if (image->data)
            out += base::base64_encode(*image->data);
        out += fmt::format("\" alt=\"{}\" width=\"{}\" height=\"{}\">", escape_html(image->alt),
                           css_pixels(image->width), css_pixels(image->height));
    } else if (const auto* bookmark = std::get_if<FlowInline::Bookmark>(&item.value)) {
        out += "<a id=\"" + escape_html(bookmark->name) + "\"></a>";
    } else if (const auto* drawing = std::get_if<FlowInline::DrawingText>(&item.value)) {
        out += "<img alt=\"" + escape_html(drawing->text) + "\">";
    } else if (const auto* equation = std::get_if<FlowInline::Equation>(&item.value)) {
        out += mathml::equation_to_mathml(equation->linear, equation->display);
    } else if (const auto* note = std::get_if<FlowInline::Note>(&item.value)) {
        // Without a list there is nowhere to collect the text, so the reference is omitted rather
        // than left pointing at nothing.
        if (notes)
            write_note_reference(*note, *notes, out);
    }
}

std::string inlines_html(std::span<const FlowInline> inlines, NoteList* notes)
{
    std::string out;
    for (const FlowInline& item : inlines)
        write_inline(item, out, notes);
    return out;
}

// Declared early because the calls form a circle: blocks write tables, tables write cells, and
// cells write blocks.
void write_blocks(std::span<const FlowBlock> blocks, std::string& out, std::size_t depth, NoteList* notes);

// What separates a spelled-out label from the text: the tab or space the level asks for, as one
// space.
std::string label_prefix(const FlowPara& para)
{
    // An empty label must not leave a lone space at the start of the heading.
    if (para.label.empty())
        return {};
    return escape_html(para.label) + " ";
}

// The kind is a parameter apart from para.kind so that a caller can override it: quote paragraphs
// are written as Normal inside their blockquote.
std::string paragraph_element(const FlowPara& para, ParaKind kind, NoteList* notes)
{
    std::string inline_html = inlines_html(para.inlines, notes);
    const std::string style = html_paragraph_style(para.page_break_before, para.align);
    const std::string_view dir = direction_attribute(para.rtl);
    switch (kind) {
    case ParaKind::Heading: {
        // A numbered heading stays a heading, its label spelled out as text before it.
        if (para.list != ListKind::None)
            inline_html.insert(0, label_prefix(para));
        // Keeps the tag name valid whatever the model holds: level 0 becomes h1, and a level above
        // the maximum becomes the maximum.
        const int level = std::clamp<int>(para.heading_level, 1, flow::kMaxHeadingLevel);
        return fmt::format("<h{}{}{}>{}</h{}>", level, dir, style, inline_html, level);
    }
    case ParaKind::Title:
        return fmt::format("<h1{}{}>{}</h1>", dir, style, inline_html);
    case ParaKind::Rule:
        return "<hr>";
    case ParaKind::Normal:
    case ParaKind::Quote:
    case ParaKind::Code:
        break;
    }
    // Browsers give an empty paragraph element no line height, so a blank paragraph gets a
    // no-break space to keep its line.
    return fmt::format("<p{}{}>{}</p>", dir, style, inline_html.empty() ? "&nbsp;" : inline_html);
}

// Tables have no paragraph and so give false, which ends a run of quote or code paragraphs at a
// table.
bool is_plain_paragraph(const FlowBlock& block, ParaKind kind)
{
    const FlowPara* para = block.para();
    return para && para->list == ListKind::None && para->kind == kind;
}

// One cell paragraph written straight into the cell, without a paragraph element of its own.
const FlowPara* simple_cell_paragraph(const FlowCell& cell)
{
    if (cell.blocks.size() != 1)
        return nullptr;
    const FlowPara* para = cell.blocks.front().para();
    // A list item needs its list around it, and a page break needs a paragraph element to carry
    // its style, so such cells take the general path through write_blocks.
    if (!para || para->kind != ParaKind::Normal || para->list != ListKind::None || para->page_break_before)
        return nullptr;
    return para;
}

void write_cell(const FlowTable& table, const FlowCell& cell, std::string& out, std::size_t depth, NoteList* notes)
{
    const std::string_view tag = cell.header ? "th" : "td";
    const FlowPara* simple = simple_cell_paragraph(cell);
    out += "<";
    out += tag;
    if (cell.col_span > 1)
        out += fmt::format(" colspan=\"{}\"", cell.col_span);
    if (cell.row_span > 1)
        out += fmt::format(" rowspan=\"{}\"", cell.row_span);
    // With no paragraph element inside, the cell tag itself must carry the paragraph's direction,
    // and further down its alignment.
    if (simple)
        out += direction_attribute(simple->rtl);
    out += " style=\"";
    if (!table.borderless)
        out += "border:1px solid #999;";
    out += kCellStyle;
    if (cell.shading)
        out += ";background-color:" + hex_colour(*cell.shading);
    if (simple) {
        if (const std::string_view align = alignment_text(simple->align); !align.empty()) {
            out += ';';
            out += align;
        }
    }
    out += "\">";
    if (simple) {
        out += inlines_html(simple->inlines, notes);
    } else {
        out += '\n';
        // Only this step raises the depth: a table in the body is at depth 0, and one inside its
        // cell at depth 1.
        write_blocks(cell.blocks, out, depth + 1, notes);
    }
    out += "</";
    out += tag;
    out += ">";
}

void write_table(const FlowTable& table, std::string& out, std::size_t depth, NoteList* notes)
{
    // Deeper tables are dropped whole; the cell that held one is still written.
    if (depth >= flow::kMaxTableDepth)
        return;
    out += "<table";
    if (table.rtl)
        out += kRtl;
    out += " style=\"border-collapse:collapse\">\n";
    for (const flow::FlowRow& row : table.rows) {
        out += "<tr>";
        for (const FlowCell& cell : row.cells) {
            // HTML expects no cell element in a place that another cell's colspan or rowspan
            // covers; an extra one would shift the rest of the row.
            if (!cell.merged)
                write_cell(table, cell, out, depth, notes);
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
}

// Numbered headings are written as headings, not as items.
bool is_list_item(const FlowPara& para) { return para.list != ListKind::None && para.kind != ParaKind::Heading; }

// One level of the list nesting being written. The item stays open after its text because a deeper
// list belongs inside it.
struct OpenList {
    ListKind kind = ListKind::Bullet;
    bool item_open = false;
    std::uint32_t next_number = 0;  // what a reader counts for the next item; 0 when unknown
};

// The `type` of an ordered list whose labels a browser can count itself; none for decimal and for
// the formats HTML has no letter for.
std::string_view ordered_list_type(std::optional<doc::NumFormat> format)
{
    if (!format)
        return "";
    switch (*format) {
    case doc::NumFormat::LowerLetter:
        return "a";
    case doc::NumFormat::UpperLetter:
        return "A";
    case doc::NumFormat::LowerRoman:
        return "i";
    case doc::NumFormat::UpperRoman:
        return "I";
    default:
        return "";
    }
}

// Uses the first item's own number as the expected one, so that item needs no value attribute. A
// first number of 4 gives start="4", while 1 is the HTML default and 0 means no number, so neither
// is written.
void open_list(std::vector<OpenList>& stack, const FlowPara& para, std::string& out)
{
    if (para.list != ListKind::Ordered) {
        out += "<ul>";
        stack.push_back({para.list, false, 0});
        return;
    }
    out += "<ol";
    if (const std::string_view type = ordered_list_type(para.list_format); !type.empty())
        out += fmt::format(" type=\"{}\"", type);
    if (para.list_number > 1)
        out += fmt::format(" start=\"{}\"", para.list_number);
    out += ">";
    stack.push_back({para.list, false, para.list_number});
}

// The stack must not be empty. The item is closed before its list, and the parent's item stays
// open for whatever follows.
void close_list(std::vector<OpenList>& stack, std::string& out)
{
    if (stack.back().item_open)
        out += "</li>";
    out += stack.back().kind == ListKind::Ordered ? "</ol>" : "</ul>";
    stack.pop_back();
}

// Writes the list paragraphs from `index` on; returns the index of the first block after them.
std::size_t write_list_run(std::span<const FlowBlock> blocks, std::size_t index, std::string& out, NoteList* notes)
{
    // Entry k is the open list at level k, so an item at level n needs exactly n + 1 entries
    // before it can be written.
    std::vector<OpenList> stack;
    for (; index < blocks.size(); ++index) {
        const FlowPara* para = blocks[index].para();
        // Tables, ordinary paragraphs and numbered headings end the run, and the caller goes on
        // from that block.
        if (!para || !is_list_item(*para))
            break;
        const std::size_t level = std::min<std::size_t>(para->list_level, flow::kMaxListLevel);
        const std::size_t target = level + 1;
        while (stack.size() > target)
            close_list(stack, out);
        // A switch between bullets and numbers at the same level needs a new list, which the loop
        // below opens.
        if (stack.size() == target && stack.back().kind != para->list)
            close_list(stack, out);
        // Opens the missing levels one at a time. For a numbered item at level 2 after a bullet at
        // level 0, the first pass opens a bare "<ol>" for level 1, and the second adds an "<li>"
        // to hold the real list, opened by open_list.
        while (stack.size() <= level) {
            // A list may not be the direct child of another list, so a level without an item gets
            // an unlabelled one.
            if (!stack.empty() && !stack.back().item_open) {
                out += "<li>";
                stack.back().item_open = true;
            }
            if (stack.size() == level) {
                open_list(stack, *para, out);
            } else {
                // A level the run skips: no item of its own gives it a count.
                out += para->list == ListKind::Ordered ? "<ol>" : "<ul>";
                stack.push_back({para->list, false, 0});
            }
        }
        // The previous item at this level is closed only now, since until this paragraph was seen
        // a deeper list could still have gone inside it.
        if (stack.back().item_open)
            out += "</li>\n";
        stack.back().item_open = true;
        out += "<li";
        // In a list numbered 1, 2 and then 1 again, the third item is expected to be 3, so it gets
        // value="1" and the count goes on to 2.
        OpenList& list = stack.back();
        // An item that does not continue the count, such as one after a restart at the same level.
        if (list.kind == ListKind::Ordered && para->list_number > 0 && list.next_number > 0 &&
            para->list_number != list.next_number)
            out += fmt::format(" value=\"{}\"", para->list_number);
        // Adding one to the largest number would wrap, so the next number becomes unknown instead,
        // and the item after it is not compared.
        if (list.kind == ListKind::Ordered && para->list_number > 0)
            list.next_number = para->list_number < std::numeric_limits<std::uint32_t>::max() ? para->list_number + 1 : 0;
        out += direction_attribute(para->rtl);
        out += html_paragraph_style(para->page_break_before, para->align);
        out += ">";
        out += inlines_html(para->inlines, notes);
    }
    // Lists never stay open across calls, because the block that follows the run belongs outside
    // them.
    while (!stack.empty())
        close_list(stack, out);
    out += '\n';
    return index;
}

void write_blocks(std::span<const FlowBlock> blocks, std::string& out, std::size_t depth, NoteList* notes)
{
    // Each branch must advance the index. write_list_run does so because it is called with a list
    // item at the index and consumes at least that one.
    std::size_t i = 0;
    while (i < blocks.size()) {
        if (const FlowTable* table = blocks[i].table()) {
            write_table(*table, out, depth, notes);
            ++i;
            continue;
        }
        // A block that is no table is taken to be a paragraph, without a null test.
        const FlowPara& para = *blocks[i].para();
        if (is_list_item(para)) {
            i = write_list_run(blocks, i, out, notes);
        } else if (para.kind == ParaKind::Quote && para.list == ListKind::None) {
            out += "<blockquote>\n";
            // Neighbouring quote paragraphs share one blockquote; the element would otherwise
            // repeat its margins around each of them.
            for (; i < blocks.size() && is_plain_paragraph(blocks[i], ParaKind::Quote); ++i) {
                out += paragraph_element(*blocks[i].para(), ParaKind::Normal, notes);
                out += '\n';
            }
            out += "</blockquote>\n";
        } else if (para.kind == ParaKind::Code && para.list == ListKind::None) {
            out += "<pre><code>";
            // Only the plain text is used here, so span styles do not appear inside code.
            // Neighbouring code paragraphs become lines of one pre element.
            out += escape_html(flow::para_text(para));
            for (++i; i < blocks.size() && is_plain_paragraph(blocks[i], ParaKind::Code); ++i) {
                out += '\n';
                out += escape_html(flow::para_text(*blocks[i].para()));
            }
            out += "</code></pre>\n";
        } else {
            out += paragraph_element(para, para.kind, notes);
            out += '\n';
            ++i;
        }
    }
}

// Each note as a block after the body: its first paragraph starts with the mark that links back to
// the reference.
void write_note_texts(std::span<const FlowInline::Note* const> notes, std::string& out)
{
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const FlowInline::Note& note = *notes[i];
        const std::string_view prefix = note_prefix(note.endnote);
        const std::size_t n = i + 1;
        out += fmt::format("<div id=\"{0}{1}\">", prefix, n);
        std::span<const FlowBlock> blocks = note.blocks;
        const FlowPara* first = blocks.empty() ? nullptr : blocks.front().para();
        // Only an ordinary first paragraph can share the line with the mark. If a note starts with
        // a table, list or heading, the mark gets a paragraph of its own and the blocks follow it.
        const bool joins = first && first->list == ListKind::None && first->kind == ParaKind::Normal;
        out += fmt::format("<p class=\"{}\"", prefix);
        if (joins) {
            out += direction_attribute(first->rtl);
            // The page break of a note's first paragraph is deliberately passed as false, so only
            // its alignment is kept.
            out += html_paragraph_style(false, first->align);
        }
        out += fmt::format("><a class=\"{0}sym\" id=\"{0}{1}sym\" href=\"#{0}{1}anc\">{2}</a> ", prefix, n,
                           escape_html(note.mark));
        if (joins) {
            out += write_html_inlines(first->inlines);
            // The first paragraph is already written, so it is taken off before the remaining
            // blocks go out.
            blocks = blocks.subspan(1);
        }
        out += "</p>\n";
        // Goes through the public function, which passes no note list: references inside a note
        // text are omitted, and the list being walked cannot grow.
        write_html_blocks(blocks, out, 0);
        out += "</div>\n";
    }
}

}

// Returns a whole attribute with its leading space, or nothing. Centred with a page break gives
// style="text-align:center;break-before:page;page-break-before:always", where the last property is
// the older name of the one before it.
std::string html_paragraph_style(bool page_break_before, std::optional<doc::ParaAlign> align)
{
    std::string entries(alignment_text(align));
    if (page_break_before) {
        if (!entries.empty())
            entries += ';';
        entries += "break-before:page;page-break-before:always";
    }
    return entries.empty() ? std::string() : " style=\"" + entries + "\"";
}

std::string write_html_inlines(std::span<const FlowInline> inlines) { return inlines_html(inlines, nullptr); }

std::string write_html_paragraph(const FlowPara& para) { return paragraph_element(para, para.kind, nullptr); }

// The depth is the number of tables already around the blocks, and it counts toward the table
// limit.
void write_html_blocks(std::span<const FlowBlock> blocks, std::string& out, std::size_t depth)
{
    write_blocks(blocks, out, depth, nullptr);
}

std::string write_html_document(const flow::FlowDoc& flow, std::string_view language)
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"" + escape_html(language) +
                      "\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"generator\" content=\"Norvel Calvera\">\n";
    out += "<title>" + escape_html(flow.title) + "</title>\n";
    // Holds pointers to avoid copying the strings, so `flow` must outlive the loop. Empty
    // properties are skipped, while the title element is written even when empty.
    const std::pair<std::string_view, const std::string*> properties[] = {
        {"author", &flow.author},
        {"description", &flow.description},
        {"keywords", &flow.keywords},
        {"subject", &flow.subject},
    };
    for (const auto& [name, text] : properties) {
        if (!text->empty())
            out += fmt::format("<meta name=\"{}\" content=\"{}\">\n", name, escape_html(*text));
    }
    out += "<style>\n"
           "body{font-family:Aptos,Calibri,'Segoe UI',Arial,sans-serif;font-size:12pt;line-height:1.15;"
           "max-width:48em;margin:2em auto;padding:0 1em}\n"
           "table{border-collapse:collapse;margin:0.5em 0}\n"
           "blockquote{margin:0.5em 2em;font-style:italic;color:#404040}\n"
           "pre{background:#f5f5f5;padding:0.5em;font-family:'Courier New',monospace;font-size:10pt}\n"
           "</style>\n"
           "</head>\n"
           "<body>\n";
    write_html_body_with_notes(flow.blocks, out);
    out += "</body>\n</html>\n";
    return out;
}

void write_html_body_with_notes(std::span<const FlowBlock> blocks, std::string& out)
{
    NoteList notes;
    // This has to run first, because it fills both lists. Footnotes and endnotes are numbered
    // separately, and their different prefixes keep the ids apart.
    write_blocks(blocks, out, 0, &notes);
    write_note_texts(notes.footnotes, out);
    write_note_texts(notes.endnotes, out);
}

}
