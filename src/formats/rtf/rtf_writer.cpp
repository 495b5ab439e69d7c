/*
 * Turns a document's flow blocks into one RTF string. write_rtf seeds font 0 and the body size,
 * then lets write_rtf_blocks send paragraphs through list_label and write_paragraph and top-level
 * tables through write_table, which calls back into write_rtf_blocks for the contents of its
 * cells. The RtfWriter passed along is the shared state: the index functions and list_label add
 * entries to it and hand back the numbers that go straight into the body text. Those numbers are
 * positions, so entries must stay where they are until the tables at the top of the output have
 * been printed from them.
 */
#include "formats/rtf/rtf_writer.h"

#include "base/utf8.h"
#include "doc/link_target.h"
#include "doc/props/bounds.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/flatten.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"
#include "formats/rtf/dttm.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::formats::rtf {

namespace {

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;

// Code spans and code paragraphs both ask for this name, so they share one font table entry.
constexpr std::string_view kCodeFont = "Courier New";
// Bounds the recursion of write_rtf_blocks when tables are nested inside flattened tables.
constexpr std::size_t kMaxFlattenDepth = 8;
constexpr doc::Rgb kLinkColour{5, 99, 193};

// Half away from zero, saturating, NaN as 0.
std::int64_t round_saturating(double value)
{
    // NaN fails both range comparisons below and would reach the integer cast, which is undefined
    // for it.
    if (std::isnan(value))
        return 0;
    const double r = std::round(value);
    // The largest int64 has no exact double and converts to 2^63, so equality has to saturate as
    // well: casting 2^63 itself would be out of range.
    if (r >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// A span of 0 counts as one column. write_table uses the same clamp when it counts columns and
// when it places cell edges, and the two passes must agree.
std::uint32_t clamp_span(std::uint32_t span) { return std::clamp<std::uint32_t>(span, 1, 63); }

// List state carried from block to block within one write_rtf_blocks call. Every call has its own,
// so a list never continues from one cell into the next.
struct ListTracking {
    bool in_list = false;
    // The "\ls" number of the latest list, counted from 1; 0 until the first list starts. It keeps
    // its value after a list ends, where it goes unused because the paragraph has no label.
    std::uint32_t number = 0;
    // Kind of the latest level 0 item, against which the next level 0 item is compared.
    ListKind base = ListKind::Bullet;
    flow::ListMarkerState labels;
};

void write_paragraph(RtfWriter& writer, const FlowPara& para, bool in_table, std::uint32_t list_number,
                     const std::optional<std::string>& label, std::string_view terminator, std::string& out);
void write_table(RtfWriter& writer, const FlowTable& table, std::string& out);

// Starts or continues a list for the paragraph at `index`; returns the label of its item.
std::optional<std::string> list_label(RtfWriter& writer, ListTracking& tracking,
                                      std::span<const FlowBlock> blocks, std::size_t index)
{
    const FlowPara& para = *blocks[index].para();
    // A paragraph outside any list ends the current one, so the next item gets a new definition
    // and its labels start over.
    if (para.list == ListKind::None) {
        tracking.in_list = false;
        return std::nullopt;
    }
    const ListKind kind = para.list;
    const std::uint8_t level = std::min<std::uint8_t>(para.list_level, flow::kMaxListLevel);
    // A nested item joins the running list whatever its kind, while a level 0 item joins only if
    // its kind matches. A bullet followed by a level 0 numbered item therefore makes two lists.
    const bool continues = tracking.in_list && (level > 0 || kind == tracking.base);
    if (!continues) {
        std::array<ListKind, 9> kinds;
        // Levels that no item uses take the kind of the first item, so all nine are defined.
        kinds.fill(kind);
        std::array<bool, 9> seen{};
        bool level0_seen = false;
        // The definition needs the kind of every level before the first item is written, so this
        // looks ahead over the items that will belong to the list. Bullet, numbered at level 1,
        // bullet gives the definition 0, 1, 0, 0 and so on.
        for (std::size_t i = index; i < blocks.size(); ++i) {
            const FlowPara* p = blocks[i].para();
            if (!p || p->list == ListKind::None)
                break;
            const std::uint8_t l = std::min<std::uint8_t>(p->list_level, flow::kMaxListLevel);
            // Mirrors the test for continuing a list: a level 0 item of another kind will start
            // its own, so it must not shape this definition.
            if (l == 0 && level0_seen && p->list != kinds[0])
                break;
            // The first item seen at a level decides its kind; later ones at that level don't
            // change it.
            if (!seen[l]) {
                seen[l] = true;
                kinds[l] = p->list;
            }
            if (l == 0)
                level0_seen = true;
        }
        std::array<std::uint8_t, 9> definition{};
        for (std::size_t l = 0; l < 9; ++l)
            definition[l] = kinds[l] == ListKind::Ordered ? 1 : 0;
        writer.lists.push_back(definition);
        // Taken after the push, so the size is the 1-based number of the list just added.
        tracking.number = static_cast<std::uint32_t>(writer.lists.size());
        tracking.labels = {};
    }
    // Nested items leave base alone, so a bullet after a numbered sub-item still belongs to the
    // bullet list.
    if (level == 0)
        tracking.base = kind;
    tracking.in_list = true;
    return flow::list_marker_text(tracking.labels, kind, level);
}

// Builds the control words for a span's style, empty when it has none. Fonts, colours and authors
// are registered on the way, so calling it changes the writer even if the result is dropped.
std::string span_properties(RtfWriter& writer, const flow::SpanStyle& style)
{
    std::string p;
    if (style.ins) {
        p += fmt::format("\\revised\\revauth{}", rtf_author_index(writer, style.ins->author));
        // A date that yields no DTTM value only loses its date word; the revision mark and its
        // author stay.
        if (auto dttm = rtf_dttm_from_text(style.ins->date))
            p += fmt::format("\\revdttm{}", static_cast<std::int32_t>(*dttm));
    }
    if (style.del) {
        p += fmt::format("\\deleted\\revauthdel{}", rtf_author_index(writer, style.del->author));
        if (auto dttm = rtf_dttm_from_text(style.del->date))
            p += fmt::format("\\revdttmdel{}", static_cast<std::int32_t>(*dttm));
    }
    if (style.bold)
        p += "\\b";
    if (style.italic)
        p += "\\i";
    if (style.underline || style.link)
        p += "\\ul";
    if (style.strike)
        p += "\\strike";
    // The two are exclusive here, and superscript wins if both are set.
    if (style.superscript)
        p += "\\super";
    else if (style.subscript)
        p += "\\sub";
    // Code takes the fixed font even when the span names a font of its own.
    if (style.code)
        p += fmt::format("\\f{}", rtf_font_index(writer, kCodeFont));
    else if (style.font)
        p += fmt::format("\\f{}", rtf_font_index(writer, *style.font));
    // RTF sizes are in half points, so 10.5 pt is written as 21. Finite sizes are kept at 2 or
    // more, which is 1 pt, and infinities saturate in the rounding before they are clamped to the
    // same range.
    if (style.size)
        p += fmt::format("\\fs{}",
            std::isnan(*style.size)
                ? 0
                : std::clamp<std::int64_t>(round_saturating(doc::points_to_half_points(*style.size)), 2, doc::kMaxFontHalfPoints));
    // A link's own colour goes before the usual link colour.
    if (style.color)
        p += fmt::format("\\cf{}", rtf_color_index(writer, *style.color));
    else if (style.link)
        p += fmt::format("\\cf{}", rtf_color_index(writer, kLinkColour));
    if (style.background)
        p += fmt::format("\\chcbpat{}", rtf_color_index(writer, *style.background));
    return p;
}

void write_span(RtfWriter& writer, const FlowSpan& span, std::string& out)
{
    const std::string p = span_properties(writer, span.style);
    const std::string text = rtf_escape(span.text);
    // The braces confine the properties to this run, so the next span starts from the paragraph's
    // formatting. The space ends the last control word and is not part of the text.
    const std::string run = p.empty() ? text : "{" + p + " " + text + "}";
    // A target that fails this check gets no field, but its text is still written, with the
    // underline that span_properties gives to links.
    if (span.style.link && doc::is_safe_link_target(*span.style.link)) {
        std::string target(*span.style.link);
        // A bare quote would end the quoted field argument early. Each becomes %22, and the search
        // resumes three characters on, past the replacement.
        for (std::size_t at = target.find('"'); at != std::string::npos; at = target.find('"', at + 3))
            target.replace(at, 1, "%22");
        out += "{\\field{\\*\\fldinst{HYPERLINK \"";
        out += rtf_escape(target);
        out += "\"}}{\\fldrslt{";
        out += run;
        out += "}}}";
        return;
    }
    out += run;
}

void write_image(const flow::FlowImage& image, std::string& out)
{
    // An image without data leaves no trace in the output.
    if (!image.data)
        return;
    std::span<const std::uint8_t> bytes = *image.data;
    // Owns the re-encoded picture. It is declared outside the branch because bytes points into it
    // until the hex dump is done.
    std::optional<std::vector<std::uint8_t>> converted;
    std::string_view blip;
    // The comparison is case sensitive, so "PNG" takes the re-encoding path below.
    if (image.format == "png") {
        blip = "\\pngblip";
    } else if (image.format == "jpg" || image.format == "jpeg") {
        blip = "\\jpegblip";
    } else {
        converted = flow::reencode_as_png(bytes);
        // A picture that can't be converted is left out, and the paragraph goes on without it.
        if (!converted)
            return;
        bytes = *converted;
        blip = "\\pngblip";
    }
    // Read from the bytes that are actually written, after any conversion. If the size can't be
    // read, 1 by 1 stands in, while the goal sizes still carry the wanted display size.
    const auto size = flow::picture_pixel_size(bytes).value_or(flow::PixelSize{1, 1});
    out += fmt::format("{{\\pict{}\\picw{}\\pich{}\\picwgoal{}\\pichgoal{}\n", blip, size.width, size.height,
        round_saturating(doc::points_to_twips(image.width)), round_saturating(doc::points_to_twips(image.height)));
    static constexpr char kHex[] = "0123456789abcdef";
    // Two hex digits per byte, 64 bytes to a line, so lines hold at most 128 digits. RTF readers
    // skip the line breaks.
    for (std::size_t i = 0; i < bytes.size(); i += 64) {
        const std::size_t end = std::min(bytes.size(), i + 64);
        for (std::size_t j = i; j < end; ++j) {
            out.push_back(kHex[bytes[j] >> 4]);
            out.push_back(kHex[bytes[j] & 15]);
        }
        out.push_back('\n');
    }
    out += "}";
}

// Writes one paragraph from reset to terminator. The order matters: the reset comes first, then
// the body size, then the kind's own formatting, because a later "\fs" overrides an earlier one.
void write_paragraph(RtfWriter& writer, const FlowPara& para, bool in_table, std::uint32_t list_number,
                     const std::optional<std::string>& label, std::string_view terminator, std::string& out)
{
    out += "\\pard\\plain";
    out += writer.body_size;
    if (in_table)
        out += "\\intbl";
    // Without its direction an Arabic paragraph would come back left to right.
    if (para.rtl == true)
        out += "\\rtlpar";
    // Levels run from 1 to 6, and 0 counts as 1. The clamp also keeps the index into kHeadingSizes
    // in range.
    const int level = std::clamp<int>(para.heading_level == 0 ? 1 : para.heading_level, 1, 6);
    switch (para.kind) {
    // Outline levels count from 0, so heading 2 becomes "\s2\outlinelevel1". The style numbers
    // here have to match the stylesheet printed by write_rtf.
    case ParaKind::Heading: out += fmt::format("\\s{}\\outlinelevel{}", level, level - 1); break;
    case ParaKind::Title: out += "\\s7"; break;
    case ParaKind::Quote: out += "\\s8"; break;
    case ParaKind::Code: out += "\\s9"; break;
    default: break;
    }
    switch (para.align.value_or(doc::ParaAlign::Left)) {
    case doc::ParaAlign::Center: out += "\\qc"; break;
    case doc::ParaAlign::Right: out += "\\qr"; break;
    case doc::ParaAlign::Justify:
    case doc::ParaAlign::Distribute: out += "\\qj"; break;
    case doc::ParaAlign::Left: out += "\\ql"; break;
    }
    if (para.page_break_before)
        out += "\\pagebb";
    static constexpr int kHeadingSizes[] = {40, 32, 28, 24, 24, 22};
    // A style number alone does not format the text, since RTF expects the style's properties to
    // be repeated in the paragraph. Sizes here must stay in step with the stylesheet.
    switch (para.kind) {
    case ParaKind::Heading: out += fmt::format("\\sb240\\sa80\\keepn\\b\\fs{}", kHeadingSizes[level - 1]); break;
    case ParaKind::Title: out += "\\sa80\\fs56"; break;
    case ParaKind::Quote: out += "\\li720\\ri720\\i"; break;
    case ParaKind::Code: out += fmt::format("\\sa0\\f{}\\fs20", rtf_font_index(writer, kCodeFont)); break;
    case ParaKind::Rule: out += "\\brdrb\\brdrs\\brdrw15\\brsp20"; break;
    case ParaKind::Normal: break;
    }
    // The "\listtext" group holds the finished label for readers that don't know list tables;
    // others skip it and number from "\ls". Level 1 is indented by (1 + 1) * 720 = 1440 twips, the
    // same figure as in its list definition.
    if (para.list != ListKind::None && label) {
        const int l = std::min<int>(para.list_level, flow::kMaxListLevel);
        out += fmt::format("\\ls{}\\ilvl{}\\fi-360\\li{} {{\\listtext\\pard\\plain {}\\tab}}", list_number, l,
                           (l + 1) * 720, rtf_escape(*label));
    }
    // Ends a control word such as "\ql", which would otherwise swallow the first letters of the
    // text.
    out += " ";
    for (const FlowInline& item : flow::inlines_with_equations_as_text(para.inlines)) {
        if (const auto* span = std::get_if<FlowSpan>(&item.value)) {
            write_span(writer, *span, out);
        } else if (const auto* image = std::get_if<flow::FlowImage>(&item.value)) {
            write_image(*image, out);
        } else if (const auto* bookmark = std::get_if<FlowInline::Bookmark>(&item.value)) {
            const std::string name = rtf_escape(bookmark->name);
            // Start and end sit side by side, so the bookmark marks a point and covers no text.
            // Both must carry the same name to be paired.
            out += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}";
        }
    }
    out += terminator;
    out += "\n";
}

// Writes a table that is not nested. Each row is complete in itself: all cell definitions first,
// then the contents in the same order, then "\row".
void write_table(RtfWriter& writer, const FlowTable& table, std::string& out)
{
    // The widest row sets the column count. Starting at 1 keeps the division below valid for a
    // table without rows or cells.
    std::uint32_t columns = 1;
    for (const auto& row : table.rows) {
        std::uint32_t sum = 0;
        for (const auto& cell : row.cells)
            sum += clamp_span(cell.col_span);
        columns = std::max(columns, sum);
    }
    // Even shares of 9360 twips, so four columns get 2340 each. The table's own widths replace
    // them only if there is one for each column and all are finite and positive; one bad width
    // discards the whole set.
    std::vector<double> widths(columns, 9360.0 / columns);
    if (table.widths.size() == columns &&
        std::all_of(table.widths.begin(), table.widths.end(), [](float w) { return std::isfinite(w) && w > 0; }))
        for (std::size_t i = 0; i < columns; ++i)
            widths[i] = doc::points_to_twips(table.widths[i]);

    for (const auto& row : table.rows) {
        out += "\\trowd\\trgaph108\\trleft0";
        // all_of is true for an empty range, so a row without cells has to be ruled out
        // separately.
        if (!row.cells.empty() &&
            std::all_of(row.cells.begin(), row.cells.end(), [](const auto& cell) { return cell.header; }))
            out += "\\trhdr";
        std::uint32_t column = 0;
        double x = 0;
        for (const auto& cell : row.cells) {
            const std::uint32_t span = clamp_span(cell.col_span);
            // "\cellx" takes the right edge of a cell, not its width, so x keeps growing along the
            // row. With columns of 2340, a single cell and then one spanning two give 2340 and
            // 7020. Rounding only when printing keeps fractions from adding up.
            for (std::uint32_t c = column; c < column + span; ++c)
                if (c < columns)
                    x += widths[c];
            column += span;
            // A cell covered from above continues the vertical merge; one spanning several rows
            // opens it.
            if (cell.merged)
                out += "\\clvmrg";
            else if (cell.row_span > 1)
                out += "\\clvmgf";
            out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
            if (cell.shading)
                out += fmt::format("\\clcbpat{}", rtf_color_index(writer, *cell.shading));
            out += fmt::format("\\cellx{}", round_saturating(x));
        }
        out += "\n";
        for (const auto& cell : row.cells) {
            // A covered cell still needs its own "\cell", because contents are matched to
            // definitions by position.
            if (cell.merged) {
                out += "\\pard\\plain\\intbl \\cell\n";
                continue;
            }
            if (cell.header)
                write_rtf_blocks(writer, rtf_cell_blocks(cell), true, "\\cell", 0, out);
            else
                write_rtf_blocks(writer, cell.blocks, true, "\\cell", 0, out);
        }
        out += "\\row\n";
    }
}

// Cuts the date fields out by position: "2024-03-05T14:07" gives year 2024, month 3, day 5, hour
// 14 and minute 7. The separators aren't looked at. Without a readable year, month and day nothing
// is written, while a missing hour or minute becomes 0.
void write_created(std::string_view created, std::string& out)
{
    const auto number = [&](std::size_t begin, std::size_t end) -> std::optional<std::uint64_t> {
        // A slice that runs past the end or would split a UTF-8 sequence counts as no number.
        if (end > created.size() || !base::utf8::is_char_boundary(created, begin) ||
            !base::utf8::is_char_boundary(created, end))
            return std::nullopt;
        std::string_view digits = created.substr(begin, end - begin);
        if (digits.starts_with('+'))
            digits.remove_prefix(1);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        // Slices are at most four bytes long, so this can't overflow.
        std::uint64_t value = 0;
        for (const char c : digits)
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        return value;
    };
    const auto year = number(0, 4);
    const auto month = number(5, 7);
    const auto day = number(8, 10);
    if (!year || !month || !day)
        return;
    out += fmt::format("{{\\creatim\\yr{}\\mo{}\\dy{}\\hr{}\\min{}}}", *year, *month, *day,
                       number(11, 13).value_or(0), number(14, 16).value_or(0));
}

}

std::string rtf_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto decoded = base::utf8::decode(text, i);
        const char32_t c = decoded.scalar;
        // Moves on by at least one byte, so a decoded length of 0 can't stall the loop.
        i += std::max<std::size_t>(decoded.length, 1);
        switch (c) {
        // The trailing space ends the control word and is swallowed by the reader, so letters that
        // follow aren't taken into its name.
        case 0x09: out += "\\tab "; continue;
        case 0x0A: out += "\\line "; continue;
        case 0x0C: out += "\\page "; continue;
        case '\\': out += "\\\\"; continue;
        case '{': out += "\\{"; continue;
        case '}': out += "\\}"; continue;
        case 0xA0: out += "\\~"; continue;
        case 0xAD: out += "\\-"; continue;
        case 0x2011: out += "\\_"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F)
            continue;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const auto unit = [&](std::uint32_t u) { out += fmt::format("\\u{}?", static_cast<std::int16_t>(u)); };
        // Beyond 16 bits a character becomes a surrogate pair. U+1F600 leaves 0xF600, which splits
        // into 0xD83D and 0xDE00.
        if (c > 0xFFFF) {
            const std::uint32_t v = c - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

// Names differing only in ASCII case share an entry, and the spelling seen first is kept. Numbers
// start at 0, where write_rtf has already put the default font.
std::uint32_t rtf_font_index(RtfWriter& writer, std::string_view family)
{
    for (std::size_t i = 0; i < writer.fonts.size(); ++i)
        if (base::equals_ignore_ascii_case(writer.fonts[i], family))
            return static_cast<std::uint32_t>(i);
    writer.fonts.emplace_back(family);
    return static_cast<std::uint32_t>(writer.fonts.size() - 1);
}

std::uint32_t rtf_color_index(RtfWriter& writer, doc::Rgb colour)
{
    const std::array<std::uint8_t, 3> triple = {colour.r, colour.g, colour.b};
    // Numbers start at 1 because entry 0 of the colour table is the empty one, meaning the
    // reader's automatic colour.
    for (std::size_t i = 0; i < writer.colours.size(); ++i)
        if (writer.colours[i] == triple)
            return static_cast<std::uint32_t>(i + 1);
    writer.colours.push_back(triple);
    return static_cast<std::uint32_t>(writer.colours.size());
}

std::uint32_t rtf_author_index(RtfWriter& writer, std::string_view author)
{
    // Created even for a blank author: the 0 returned below refers to the "Unknown" entry, which
    // is printed only when this registry exists.
    if (!writer.authors)
        writer.authors.emplace();
    const std::string_view name = base::trim_whitespace(author);
    if (name.empty())
        return 0;
    auto& authors = *writer.authors;
    for (std::size_t i = 0; i < authors.size(); ++i)
        if (authors[i] == name)
            return static_cast<std::uint32_t>(i + 1);
    authors.emplace_back(name);
    return static_cast<std::uint32_t>(authors.size());
}

void write_rtf_blocks(RtfWriter& writer, std::span<const FlowBlock> blocks, bool in_table,
                      std::string_view terminator, std::size_t depth, std::string& out)
{
    // Even an empty cell must be closed by its terminator, so no blocks means one empty paragraph.
    if (blocks.empty()) {
        out += "\\pard\\plain";
        if (in_table)
            out += "\\intbl";
        out += " ";
        out += terminator;
        out += "\n";
        return;
    }
    ListTracking tracking;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The terminator replaces the last "\par" and doesn't follow it: three paragraphs in a
        // cell end in "\par", "\par" and "\cell". Otherwise the cell would gain an empty line.
        const std::string_view end = i + 1 == blocks.size() ? terminator : std::string_view("\\par");
        if (const FlowTable* table = blocks[i].table()) {
            // Tables within cells are flattened into plain blocks and written by this same
            // function. Passing end on lets the last flattened paragraph close whatever this table
            // was the last block of.
            if (in_table || depth > 0) {
                if (depth < kMaxFlattenDepth) {
                    const std::vector<FlowBlock> flat = flow::table_cell_blocks(table->rows);
                    write_rtf_blocks(writer, flat, in_table, end, depth + 1, out);
                }
            } else {
                write_table(writer, *table, out);
            }
            // A table breaks a list, so items after it get a new list number.
            tracking.in_list = false;
            continue;
        }
        const FlowPara& para = *blocks[i].para();
        const std::optional<std::string> label = list_label(writer, tracking, blocks, i);
        write_paragraph(writer, para, in_table, tracking.number, label, end, out);
    }
}

std::vector<FlowBlock> rtf_cell_blocks(const flow::FlowCell& cell)
{
    std::vector<FlowBlock> blocks = cell.blocks;
    if (!cell.header)
        return blocks;
    // Works on the copy, so the cell keeps its own styles.
    for (auto& block : blocks) {
        auto* para = block.para();
        if (!para)
            continue;
        for (auto& inl : para->inlines)
            if (auto* span = std::get_if<flow::FlowSpan>(&inl.value))
                span->style.bold = true;
    }
    return blocks;
}

std::string write_rtf(const doc::Document& document)
{
    const flow::FlowDoc flow = flow::export_blocks(document, flow::Revisions::Keep);
    RtfWriter writer;
    const auto& default_font = document.styles->defaultChr.font;
    // Must be the first font registered, since "\deff0" names entry 0 as the default.
    writer.fonts.emplace_back(default_font ? std::string(*default_font) : std::string("Aptos"));
    // 24 half points are the 12 pt that "\plain" gives anyway, so body_size stays empty then.
    const int body_half_points = flow::body_text_half_points(document);
    if (body_half_points != 24)
        writer.body_size = fmt::format("\\fs{}", body_half_points);

    std::string body;
    write_rtf_blocks(writer, flow.blocks, false, "\\par", 0, body);

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl";
    for (std::size_t i = 0; i < writer.fonts.size(); ++i)
        out += fmt::format("{{\\f{}{}\\fcharset0 {};}}", i,
                           flow::is_monospace_font(writer.fonts[i]) ? "\\fmodern" : "\\fswiss",
                           rtf_escape(writer.fonts[i]));
    // The lone semicolon is entry 0, the automatic colour.
    out += "}\n{\\colortbl;";
    for (const auto& c : writer.colours)
        out += fmt::format("\\red{}\\green{}\\blue{};", c[0], c[1], c[2]);
    out += "}\n{\\*\\generator Norvel Calvera;}\n{\\stylesheet{\\s0\\snext0 Normal;}";
    // The same sizes as kHeadingSizes in write_paragraph; change both together.
    static constexpr int kSizes[] = {40, 32, 28, 24, 24, 22};
    for (int n = 1; n <= 6; ++n)
        out += fmt::format("{{\\s{}\\sbasedon0\\snext0\\outlinelevel{}\\keepn\\b\\fs{} heading {};}}", n, n - 1,
                           kSizes[n - 1], n);
    out += "{\\s7\\sbasedon0\\snext0\\fs56 Title;}{\\s8\\sbasedon0\\snext0\\li720\\ri720\\i Quote;}"
           "{\\s9\\sbasedon0\\snext9\\sa0\\fs20 Code;}}\n";
    if (!writer.lists.empty()) {
        out += "{\\*\\listtable";
        // The list k gets the id k, and its override carries both "\listid" and "\ls" k, so the
        // numbers in the body lead straight to their definitions.
        for (std::size_t k = 1; k <= writer.lists.size(); ++k) {
            out += fmt::format("\n{{\\list\\listtemplateid{}\\listhybrid", k);
            for (int j = 0; j < 9; ++j) {
                const int ind = (j + 1) * 720;
                if (writer.lists[k - 1][static_cast<std::size_t>(j)] == 1) {
                    // Numbered levels cycle through decimal, lower-case letters and lower-case
                    // roman numerals, and level 3 is decimal again.
                    static constexpr int kNfc[] = {0, 4, 2};
                    const int nfc = kNfc[j % 3];
                    // The level text begins with its length: two characters, the placeholder for
                    // the level's number and a full stop. "\levelnumbers" says that the
                    // placeholder is the first of them.
                    out += fmt::format("{{\\listlevel\\levelnfc{0}\\levelnfcn{0}\\leveljc0\\leveljcn0\\levelfollow0"
                                       "\\levelstartat1\\levelspace0\\levelindent0{{\\leveltext\\'02\\'{1:02x}.;}}"
                                       "{{\\levelnumbers\\'01;}}\\fi-360\\li{2}\\lin{2}}}",
                                       nfc, j, ind);
                } else {
                    static constexpr int kBullets[] = {8226, 9702, 9642};
                    // The text is a single bullet character with no placeholder, so
                    // "\levelnumbers" stays empty.
                    out += fmt::format("{{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0"
                                       "\\levelstartat1\\levelspace0\\levelindent0{{\\leveltext\\'01\\u{0}?;}}"
                                       "{{\\levelnumbers;}}\\fi-360\\li{1}\\lin{1}}}",
                                       kBullets[j % 3], ind);
                }
            }
            out += fmt::format("{{\\listname ;}}\\listid{}}}", k);
        }
        out += "}\n{\\*\\listoverridetable";
        for (std::size_t k = 1; k <= writer.lists.size(); ++k)
            out += fmt::format("{{\\listoverride\\listid{0}\\listoverridecount0\\ls{0}}}", k);
        out += "}\n";
    }
    if (writer.authors) {
        // Comes first to take number 0, which puts the author at position i at i + 1.
        out += "{\\*\\revtbl {Unknown;}";
        for (std::string name : *writer.authors) {
            // A semicolon ends an entry, so one inside a name would shift the numbers of all later
            // authors. The loop works on a copy, leaving the registry as it is.
            std::replace(name.begin(), name.end(), ';', ',');
            out += "{" + rtf_escape(name) + ";}";
        }
        out += "}\n";
    }
    out += "{\\info";
    const std::pair<std::string_view, const std::string*> info[] = {
        {"title", &flow.title},       {"author", &flow.author},          {"subject", &flow.subject},
        {"keywords", &flow.keywords}, {"doccomm", &flow.description},
    };
    for (const auto& [key, value] : info)
        if (!value->empty())
            out += fmt::format("{{\\{} {}}}", key, rtf_escape(*value));
    write_created(flow.created, out);
    out += "}\n";
    // The page size and margins are written once for the whole output, from this one section. RTF
    // measures them in twips, 20 to the point, so a width of 612 pt is 12240.
    const doc::SectionProps& page = document.lastSection;
    const auto tw = [](float points) { return round_saturating(doc::points_to_twips(points)); };
    out += fmt::format("\\paperw{}\\paperh{}\\margl{}\\margr{}\\margt{}\\margb{}\\viewkind4\n", tw(page.pageW),
                       tw(page.pageH), tw(page.marginLeft), tw(page.marginRight), tw(page.marginTop),
                       tw(page.marginBottom));
    out += body;
    out += "}\n";
    return out;
}

}
