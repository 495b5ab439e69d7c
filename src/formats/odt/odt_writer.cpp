/*
 * Turns flow blocks into the body XML of an OpenDocument text. write_odt_blocks joins paragraphs
 * whose marks are deleted, gathers list paragraphs into lists and passes each piece to the
 * paragraph, list or table writer; table cells come back to it one level deeper. Text goes to the
 * caller's string, while the OdtWriter gathers styles, pictures, tables and tracked changes, named
 * by their one-based position, so those collections must not be reordered. An insertion may stay
 * open in writer.pending from one paragraph to the next, even when write_odt_blocks returns, so
 * its caller has to close it.
 */
#include "formats/odt/odt_writer.h"

#include "base/civil_date.h"
#include "base/utf8.h"
#include "doc/link_target.h"
#include "formats/flow/pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace calvera::formats::odt {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowImage;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRevision;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

namespace {

// Bounds the recursion between write_odt_blocks and write_table: a table met at this depth or
// deeper is left out with its content.
constexpr std::size_t kMaxTableDepth = 8;
// Caps the column span of one cell, and with it the loops that write one covered cell per spanned
// column.
constexpr std::uint32_t kMaxSpan = 63;

// Appends six lowercase digits without the leading "#", which callers add themselves: 255, 128, 0
// gives "ff8000".
void append_hex_colour(std::string& out, const doc::Rgb& rgb)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const unsigned value : {unsigned{rgb.r}, unsigned{rgb.g}, unsigned{rgb.b}}) {
        out += kDigits[(value >> 4) & 0xF];
        out += kDigits[value & 0xF];
    }
}

}

std::string hex_colour(const doc::Rgb& rgb)
{
    std::string out;
    append_hex_colour(out, rgb);
    return out;
}

namespace {

// Compares the dates as stored, before register_change fills in a blank one, so two undated
// revisions by one author with the same source id still count as one.
bool same_revision(const FlowRevision& a, const FlowRevision& b)
{
    return a.author == b.author && a.date == b.date && a.source_id == b.source_id;
}

// Stores one changed-region and returns its id for the marks in the body. The content goes in
// unescaped and must already be XML; author and date are escaped here. The id is the count before
// the push plus one, so the first change is "ct1".
std::string register_change(OdtWriter& writer, std::string_view kind, const FlowRevision& revision,
                            std::string_view content)
{
    std::string id = fmt::format("ct{}", writer.changes.size() + 1);
    // A blank date, spaces included, takes the writer's own time, so undated changes of one
    // document share one timestamp.
    const std::string date = base::trim_whitespace(revision.date).empty() ? format_utc_time(writer.now_unix_seconds)
                                                                          : revision.date;
    writer.changes.push_back(fmt::format(
        "<text:changed-region text:id=\"{}\"><text:{}><office:change-info><dc:creator>{}</dc:creator>"
        "<dc:date>{}</dc:date></office:change-info>{}</text:{}></text:changed-region>",
        id, kind, escape_xml_text(revision.author), escape_xml_text(date), content, kind));
    return id;
}

// Makes the given revision the open insertion of the slot. The slot is writer.pending for body
// text, or a local one for text inside a deletion; its start and end marks must go to the same
// output.
void open_insertion(OdtWriter& writer, std::optional<OdtPendingChange>& slot, const FlowRevision& revision,
                    std::string& out)
{
    // The same revision simply runs on, so an insertion over several runs or paragraphs becomes
    // one region instead of one per run.
    if (slot && same_revision(slot->revision, revision))
        return;
    close_odt_change(slot, out);
    std::string id = register_change(writer, "insertion", revision, "");
    out += fmt::format("<text:change-start text:change-id=\"{}\"/>", id);
    slot = OdtPendingChange{revision, std::move(id)};
}

// Font sizes repeat from span to span; their text is made once.
const std::string& points_text(OdtWriter& writer, float points)
{
    // Sizes are compared exactly, which suits a lookup of repeated values. The returned reference
    // is good only until the next call, which may evict or move entries.
    for (const auto& [value, text] : writer.points_memo)
        if (value == points)
            return text;
    // The oldest entry goes first, which keeps the scan above at 32 entries or fewer.
    if (writer.points_memo.size() >= 32)
        writer.points_memo.erase(writer.points_memo.begin());
    writer.points_memo.emplace_back(points, format_odt_points(points));
    return writer.points_memo.back().second;
}

// Builds the attributes in a fixed order, because text_style_name compares the whole string to
// find a style it can reuse. An empty result means the run needs no span around it.
std::string text_style_attributes(OdtWriter& writer, const SpanStyle& style)
{
    std::string attrs;
    if (style.bold)
        attrs += R"( fo:font-weight="bold" style:font-weight-asian="bold" style:font-weight-complex="bold")";
    if (style.italic)
        attrs += R"( fo:font-style="italic" style:font-style-asian="italic" style:font-style-complex="italic")";
    if (style.underline)
        attrs += R"( style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color")";
    if (style.strike)
        attrs += R"( style:text-line-through-style="solid")";
    // A run marked both ways comes out as superscript, since the attribute may appear only once.
    if (style.superscript)
        attrs += R"( style:text-position="super 58%")";
    else if (style.subscript)
        attrs += R"( style:text-position="sub 58%")";
    if (style.color) {
        attrs += " fo:color=\"#";
        append_hex_colour(attrs, *style.color);
        attrs += '"';
    }
    if (style.background) {
        attrs += " fo:background-color=\"#";
        append_hex_colour(attrs, *style.background);
        attrs += '"';
    }
    if (style.size) {
        attrs += " fo:font-size=\"";
        attrs += points_text(writer, *style.size);
        attrs += '"';
    }
    // Code text takes the fixed-pitch family even when the run names a font of its own.
    if (style.code) {
        attrs += R"( fo:font-family="'Courier New'" style:font-family-generic="modern" style:font-pitch="fixed")";
    } else if (style.font) {
        // The family name stands in single quotes inside the double-quoted attribute. A single
        // quote within the name would end it early, so such quotes are removed: A'B is written as
        // 'AB'.
        attrs += " fo:font-family=\"'";
        const std::string_view family = style.font.view();
        if (family.find('\'') == std::string_view::npos) {
            append_escaped_xml_text(attrs, family);
        } else {
            std::string unquoted(family);
            std::erase(unquoted, '\'');
            append_escaped_xml_text(attrs, unquoted);
        }
        attrs += "'\"";
    }
    return attrs;
}

// Returns the style for this exact attribute string, adding "T1", "T2" and so on only for strings
// not seen before.
const std::string& text_style_name(OdtWriter& writer, const std::string& attrs)
{
    for (const auto& style : writer.text_styles)
        if (style.attributes == attrs)
            return style.name;
    std::string name = fmt::format("T{}", writer.text_styles.size() + 1);
    writer.text_styles.push_back({attrs, std::move(name)});
    return writer.text_styles.back().name;
}

// Writes one run so that its spacing survives the white space collapsing of ODF readers. at_start
// is shared by the runs of one write_runs call and tells whether a plain space here could be lost.
void write_text_run(OdtWriter& writer, const FlowSpan& span, bool& at_start, std::string& out)
{
    // A target the check refuses costs the run only its anchor; the text and its style are still
    // written.
    const bool link = span.style.link && doc::is_safe_link_target(*span.style.link);
    if (link) {
        out += "<text:a xlink:type=\"simple\" xlink:href=\"";
        append_escaped_xml_text(out, *span.style.link);
        out += "\">";
    }
    const std::string attrs = text_style_attributes(writer, span.style);
    if (!attrs.empty()) {
        out += "<text:span text:style-name=\"";
        out += text_style_name(writer, attrs);
        out += "\">";
    }
    std::size_t spaces = 0;
    // Readers collapse a row of plain spaces into one and drop leading ones. Three spaces after a
    // word therefore become one plain space and a text:s with count 2, while three at the start
    // become a text:s with count 3.
    auto flush = [&] {
        if (spaces == 0)
            return;
        if (at_start) {
            out += fmt::format("<text:s text:c=\"{}\"/>", spaces);
        } else {
            out += ' ';
            if (spaces > 1)
                out += fmt::format("<text:s text:c=\"{}\"/>", spaces - 1);
        }
        spaces = 0;
    };
    const std::string_view text = span.text;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == ' ') {
            ++spaces;
            ++i;
            continue;
        }
        flush();
        if (byte == '\t') {
            out += "<text:tab/>";
            at_start = false;
            ++i;
            continue;
        }
        if (byte == '\n') {
            out += "<text:line-break/>";
            // Spaces after a line break are treated as leading ones and go out as text:s.
            at_start = true;
            ++i;
            continue;
        }
        if (byte >= 0x0B && byte <= 0x0E) {
            // vertical tab, form feed, carriage return and shift-out have no place in a line
            ++i;
            continue;
        }
        // Everything up to the next space or break goes out escaped in one piece: those are all
        // ASCII, so no UTF-8 sequence straddles the end of the piece.
        std::size_t end = i + 1;
        while (end < text.size()) {
            const auto next = static_cast<unsigned char>(text[end]);
            if (next == ' ' || next == '\t' || next == '\n' || (next >= 0x0B && next <= 0x0E))
                break;
            ++end;
        }
        // A piece made only of control characters is dropped by the escaping and adds nothing.
        // Comparing the sizes keeps at_start on in that case, so spaces that follow still count as
        // leading.
        const std::size_t before = out.size();
        append_escaped_xml_text(out, text.substr(i, end - i));
        if (out.size() != before)
            at_start = false;
        i = end;
    }
    // This run ended in spaces, so the next one must not begin with a plain space. With "a "
    // followed by " b", the second space becomes a text:s; two plain spaces side by side would
    // collapse into one.
    if (spaces > 0) {
        flush();
        at_start = true;
    }
    if (!attrs.empty())
        out += "</text:span>";
    if (link)
        out += "</text:a>";
}

// Writes only the frame; the bytes go to writer.pictures under the path that the frame refers to.
// One number serves both the frame name and the file name, and it is taken before the push.
void write_picture(OdtWriter& writer, const FlowImage& image, std::string& out)
{
    const std::string extension = image.format == "jpeg" ? "jpg" : image.format;
    const std::size_t n = writer.pictures.size() + 1;
    std::string path = fmt::format("Pictures/image{}.{}", n, extension);
    // The media type comes from the original format name, not from the shortened file extension.
    writer.pictures.push_back({path, std::string(flow::image_mime_type(image.format)), image.data});
    out += fmt::format("<draw:frame draw:name=\"Image{}\" text:anchor-type=\"as-char\" svg:width=\"{}\" "
                       "svg:height=\"{}\" draw:z-index=\"0\"><draw:image xlink:href=\"{}\" xlink:type=\"simple\" "
                       "xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>",
                       n, format_odt_points(image.width), format_odt_points(image.height), escape_xml_text(path));
    if (!image.alt.empty())
        out += fmt::format("<svg:desc>{}</svg:desc>", escape_xml_text(image.alt));
    out += "</draw:frame>";
}

// Writes a stretch of inline items with no change marks of its own; write_paragraph puts those
// around it.
void write_runs(OdtWriter& writer, std::span<const FlowInline* const> runs, std::string& out)
{
    const bool has_equation = std::any_of(runs.begin(), runs.end(), [](const FlowInline* run) {
        return std::holds_alternative<FlowInline::Equation>(run->value);
    });
    // These two must live as long as items, which may point into them. The runs are copied only
    // when there is an equation to turn into text.
    std::vector<FlowInline> owned;
    std::vector<const FlowInline*> rewritten;
    std::span<const FlowInline* const> items = runs;
    if (has_equation) {
        owned.reserve(runs.size());
        for (const FlowInline* run : runs)
            owned.push_back(*run);
        owned = flow::inlines_with_equations_as_text(owned);
        // Pointers are taken only now, after the assignment above has replaced the vector's
        // contents.
        for (const FlowInline& run : owned)
            rewritten.push_back(&run);
        items = rewritten;
    }
    // Each call starts afresh, so a space that opens a stretch right after a change mark is
    // written as text:s, whatever came before the mark.
    bool at_start = true;
    for (const FlowInline* run : items) {
        if (const auto* span = std::get_if<FlowSpan>(&run->value)) {
            write_text_run(writer, *span, at_start, out);
        } else if (const auto* image = std::get_if<FlowImage>(&run->value)) {
            write_picture(writer, *image, out);
            // A picture counts as content, so a space after it can be a plain one. A bookmark
            // shows nothing and leaves the flag as it was.
            at_start = false;
        } else if (const auto* bookmark = std::get_if<FlowInline::Bookmark>(&run->value)) {
            out += fmt::format("<text:bookmark text:name=\"{}\"/>", escape_xml_text(bookmark->name));
        }
    }
}

// Returns the name of a shared style when the paragraph has no formatting of its own, else of an
// automatic "P" style derived from it. A call may therefore add to writer.paragraph_styles.
std::string paragraph_style(OdtWriter& writer, const FlowPara& para)
{
    std::string parent = "Standard";
    switch (para.kind) {
    case ParaKind::Heading:
        // Levels above 5 share the sixth style, so level 9 gives "Heading_20_6", in step with the
        // clamped outline level in write_paragraph. "_20_" is how ODF encodes a space in a style
        // name.
        parent = para.heading_level >= 1 && para.heading_level <= 5 ? fmt::format("Heading_20_{}", para.heading_level)
                                                                    : std::string("Heading_20_6");
        break;
    case ParaKind::Title:
        parent = "Title";
        break;
    case ParaKind::Quote:
        parent = "Quotations";
        break;
    case ParaKind::Code:
        parent = "Preformatted_20_Text";
        break;
    case ParaKind::Normal:
    case ParaKind::Rule:
        break;
    }
    // The heading of level 0 is a heading of level 1, in its style as in its outline level.
    if (para.kind == ParaKind::Heading && para.heading_level == 0)
        parent = "Heading_20_1";
    std::string attrs;
    if (para.align) {
        switch (*para.align) {
        case doc::ParaAlign::Left:
            attrs += R"( fo:text-align="start")";
            break;
        case doc::ParaAlign::Center:
            attrs += R"( fo:text-align="center")";
            break;
        case doc::ParaAlign::Right:
            attrs += R"( fo:text-align="end")";
            break;
        // Distribute is written as justify too, so the two can no longer be told apart in the
        // output.
        case doc::ParaAlign::Justify:
        case doc::ParaAlign::Distribute:
            attrs += R"( fo:text-align="justify")";
            break;
        }
    }
    // A direction set on the paragraph is written whichever way it points. When writer.rtl is on,
    // a paragraph without one is marked left to right explicitly, so that it does not inherit the
    // other direction.
    if (para.rtl)
        attrs += *para.rtl ? R"( style:writing-mode="rl-tb")" : R"( style:writing-mode="lr-tb")";
    else if (writer.rtl)
        attrs += R"( style:writing-mode="lr-tb")";
    if (para.page_break_before)
        attrs += R"( fo:break-before="page")";
    if (para.kind == ParaKind::Rule)
        attrs += R"( fo:border-bottom="0.75pt solid #a0a0a0" fo:padding-bottom="1pt")";
    if (attrs.empty())
        return parent;
    // Both parts must match: the same attributes over another parent make a different style.
    for (const auto& style : writer.paragraph_styles)
        if (style.parent == parent && style.attributes == attrs)
            return style.name;
    std::string name = fmt::format("P{}", writer.paragraph_styles.size() + 1);
    writer.paragraph_styles.push_back({parent, attrs, name});
    return name;
}

enum class ChangeState : std::uint8_t { Plain, Inserted, Deleted };

// One step through a paragraph or group: an inline item, or the paragraph mark between two
// members. The pointers lead into the caller's paragraphs and own nothing.
struct Entry {
    const FlowInline* run = nullptr;  // none: the boundary after `para`
    const FlowPara* para = nullptr;
    ChangeState state = ChangeState::Plain;
    // Null exactly when the state is Plain; same_state relies on this and reads it only for the
    // other two states.
    const FlowRevision* revision = nullptr;
};

bool same_state(const Entry& a, const Entry& b)
{
    if (a.state != b.state)
        return false;
    if (a.state == ChangeState::Plain)
        return true;
    return same_revision(*a.revision, *b.revision);
}

// Gives the insertion a run belongs to, also for a run that was deleted later. Pictures, bookmarks
// and equations carry none and give null.
const FlowRevision* run_insertion(const FlowInline& run)
{
    const auto* span = std::get_if<FlowSpan>(&run.value);
    return span && span->style.ins ? &*span->style.ins : nullptr;
}

// Writes one heading or paragraph element. A group holds paragraphs joined by deleted marks, with
// para as its first member: the first gives the element and its style, and the others add their
// text to it. The deleted marks survive only in the content of the deletion regions.
void write_paragraph(OdtWriter& writer, const FlowPara& para, std::span<const FlowPara* const> group,
                     std::string& out)
{
    std::vector<const FlowPara*> paras;
    if (group.empty())
        paras.push_back(&para);
    else
        paras.assign(group.begin(), group.end());
    const std::string main_style = paragraph_style(writer, para);
    std::vector<std::string> group_styles;
    if (!group.empty())
        for (const FlowPara* member : group)
            group_styles.push_back(paragraph_style(writer, *member));
    // Index of the group member that the deleted text has reached. It moves on at each deleted
    // boundary and is kept from one segment to the next, so every deleted piece gets the style of
    // its own paragraph.
    std::size_t counter = 0;

    const bool heading = para.kind == ParaKind::Heading;
    if (heading)
        out += fmt::format("<text:h text:style-name=\"{}\" text:outline-level=\"{}\">", main_style,
                           std::clamp<unsigned>(para.heading_level, 1, 6));
    else
        out.append("<text:p text:style-name=\"").append(main_style).append("\">");

    const auto revised = [](const FlowPara& p) {
        return std::any_of(p.inlines.begin(), p.inlines.end(), [](const FlowInline& item) {
            const auto* span = std::get_if<FlowSpan>(&item.value);
            return span && (span->style.ins || span->style.del);
        });
    };
    if (paras.size() == 1 && !revised(para)) {
        // An insertion left open by the paragraph before ends here, at the start of this one, so
        // its range covers the paragraph break between them. That is how an inserted paragraph
        // mark is expressed.
        close_odt_change(writer.pending, out);
        std::vector<const FlowInline*> runs;
        for (const FlowInline& item : para.inlines)
            runs.push_back(&item);
        write_runs(writer, runs, out);
    } else {
        std::vector<Entry> entries;
        for (std::size_t p = 0; p < paras.size(); ++p) {
            for (const FlowInline& item : paras[p]->inlines) {
                Entry entry{&item, paras[p]};
                if (const auto* span = std::get_if<FlowSpan>(&item.value)) {
                    // Deletion wins for a run that was inserted and later deleted. Its insertion
                    // is not lost: it is marked again inside the deletion's content below.
                    if (span->style.del)
                        entry.state = ChangeState::Deleted, entry.revision = &*span->style.del;
                    else if (span->style.ins)
                        entry.state = ChangeState::Inserted, entry.revision = &*span->style.ins;
                }
                entries.push_back(entry);
            }
            // Only marks between members become boundaries; the last member's mark is handled
            // after the loop.
            if (p + 1 < paras.size()) {
                Entry boundary{nullptr, paras[p]};
                if (paras[p]->mark_del)
                    boundary.state = ChangeState::Deleted, boundary.revision = paras[p]->mark_del.get();
                else if (paras[p]->mark_ins)
                    boundary.state = ChangeState::Inserted, boundary.revision = paras[p]->mark_ins.get();
                entries.push_back(boundary);
            }
        }
        // Each round takes the longest stretch with one state and one revision, so neighbouring
        // runs of the same change share a single region.
        for (std::size_t start = 0; start < entries.size();) {
            std::size_t end = start + 1;
            while (end < entries.size() && same_state(entries[start], entries[end]))
                ++end;
            const std::span<const Entry> segment(entries.data() + start, end - start);
            std::vector<const FlowInline*> runs;
            if (segment[0].state != ChangeState::Deleted) {
                for (const Entry& entry : segment)
                    if (entry.run)
                        runs.push_back(entry.run);
                // Plain text must not fall within an insertion, so an open one ends first. A
                // deleted segment leaves writer.pending alone: its mark is a single point, and an
                // insertion can run on around it.
                if (segment[0].state == ChangeState::Plain)
                    close_odt_change(writer.pending, out);
                else
                    open_insertion(writer, writer.pending, *segment[0].revision, out);
                write_runs(writer, runs, out);
            } else {
                // Deleted text goes into the change region, and the body gets only a point mark.
                // The insertions inside it need their own slot, because mixing them with
                // writer.pending would put a start mark in one place and its end in the other.
                std::string buffer;
                std::optional<OdtPendingChange> local;
                // Boundaries cut the segment into pieces, one paragraph each: a segment that
                // ends with a deleted mark ends with an empty piece.
                std::size_t i = 0;
                for (bool first_piece = true;; first_piece = false) {
                    if (!first_piece)
                        ++counter;
                    // With "x" deleted at the end of one paragraph, then its mark, then "y" in the
                    // next, the pieces are a paragraph with "x" in the first style and one with
                    // "y" in the second.
                    const std::string& style =
                        group_styles.empty() ? main_style : group_styles[std::min(counter, group_styles.size() - 1)];
                    buffer += fmt::format("<text:p text:style-name=\"{}\">", style);
                    std::size_t j = i;
                    // A null run is a boundary, so j stops at the paragraph mark that ends this
                    // piece or at the end of the segment.
                    while (j < segment.size() && segment[j].run)
                        ++j;
                    // The piece's runs in stretches of one insertion each.
                    for (std::size_t k = i; k < j;) {
                        const FlowRevision* ins = run_insertion(*segment[k].run);
                        std::size_t l = k + 1;
                        while (l < j) {
                            const FlowRevision* next = run_insertion(*segment[l].run);
                            // A stretch ends where inserted text meets text that was not inserted,
                            // or where the insertion changes.
                            if ((ins == nullptr) != (next == nullptr) || (ins && !same_revision(*ins, *next)))
                                break;
                            ++l;
                        }
                        if (ins)
                            open_insertion(writer, local, *ins, buffer);
                        else
                            close_odt_change(local, buffer);
                        std::vector<const FlowInline*> stretch;
                        for (std::size_t m = k; m < l; ++m)
                            stretch.push_back(segment[m].run);
                        write_runs(writer, stretch, buffer);
                        k = l;
                    }
                    // If the deleted mark had itself been inserted, the insertion stays open
                    // across the end of this paragraph and covers the break. The last piece has no
                    // boundary and closes the slot, so none is open when the buffer is registered.
                    const bool at_boundary = j < segment.size();
                    if (at_boundary && segment[j].para->mark_ins)
                        open_insertion(writer, local, *segment[j].para->mark_ins, buffer);
                    else
                        close_odt_change(local, buffer);
                    buffer += "</text:p>";
                    if (!at_boundary)
                        break;
                    i = j + 1;
                }
                // Registered only once the buffer is complete, so insertions nested in the
                // deletion have lower numbers than the deletion itself.
                const std::string id = register_change(writer, "deletion", *segment[0].revision, buffer);
                out += fmt::format("<text:change text:change-id=\"{}\"/>", id);
            }
            start = end;
        }
    }
    // An inserted mark leaves the insertion open past the end tag. The next paragraph carries it
    // on or closes it at its start; before a table or at the end of a cell it is closed
    // explicitly.
    const FlowPara& last = *paras.back();
    if (last.mark_ins)
        open_insertion(writer, writer.pending, *last.mark_ins, out);
    else
        close_odt_change(writer.pending, out);
    out += heading ? "</text:h>" : "</text:p>";
}

// Brings a span into 1 to 63: 0 becomes 1 and 100 becomes 63. Counting the columns and writing the
// cells both use it, so the two agree.
std::uint32_t cell_span(const FlowCell& cell) { return std::clamp<std::uint32_t>(cell.col_span, 1, kMaxSpan); }

// Writes a table up to its last row; the closing table tag is left to write_odt_blocks. The column
// count is that of the widest row, spans and merged cells included.
void write_table(OdtWriter& writer, const FlowTable& table, std::size_t depth, std::string& out)
{
    // Starting from one gives a table without cells a column and keeps the division below away
    // from zero.
    std::uint32_t columns = 1;
    for (const FlowRow& row : table.rows) {
        std::uint32_t sum = 0;
        for (const FlowCell& cell : row.cells)
            sum += cell_span(cell);
        columns = std::max(columns, sum);
    }
    std::vector<float> widths = table.widths;
    // The stored widths are used only if there is one for each column and each is finite and
    // positive. Otherwise the columns share 468 points equally, 156 each for three.
    const bool usable = widths.size() == columns &&
                        std::all_of(widths.begin(), widths.end(), [](float w) { return std::isfinite(w) && w > 0; });
    if (!usable)
        widths.assign(columns, 468.0f / static_cast<float>(columns));
    writer.tables.push_back({widths, table.rtl});
    // Taken before any cell is written, because nested tables add to writer.tables and would
    // change the count.
    const std::size_t n = writer.tables.size();
    out += fmt::format("<table:table table:name=\"Table{0}\" table:style-name=\"Table{0}\">", n);
    for (std::uint32_t i = 1; i <= columns; ++i)
        out += fmt::format("<table:table-column table:style-name=\"Table{}.C{}\"/>", n, i);
    // Only an unbroken run of rows from the top, with nothing but header cells, makes up the
    // header. A row without cells ends it, and a header row further down is written as an ordinary
    // one.
    std::size_t header_rows = 0;
    while (header_rows < table.rows.size()) {
        const auto& cells = table.rows[header_rows].cells;
        if (cells.empty() || !std::all_of(cells.begin(), cells.end(), [](const FlowCell& c) { return c.header; }))
            break;
        ++header_rows;
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (r == 0 && header_rows > 0)
            out += "<table:table-header-rows>";
        out += "<table:table-row>";
        std::uint32_t used = 0;
        for (const FlowCell& cell : table.rows[r].cells) {
            const std::uint32_t span = cell_span(cell);
            used += span;
            // A merged cell lies under the span of another, so its own content is not written, but
            // it still fills one covered cell per column to keep the row aligned.
            if (cell.merged) {
                for (std::uint32_t i = 0; i < span; ++i)
                    out += "<table:covered-table-cell/>";
                continue;
            }
            // Cell styles are numbered by the order in which each shading first appears, so equal
            // shadings share one style.
            std::size_t k = 0;
            while (k < writer.cell_styles.size() && writer.cell_styles[k] != cell.shading)
                ++k;
            if (k == writer.cell_styles.size())
                writer.cell_styles.push_back(cell.shading);
            std::string attrs = fmt::format(" table:style-name=\"Cell{}\" office:value-type=\"string\"", k + 1);
            if (span > 1)
                attrs += fmt::format(" table:number-columns-spanned=\"{}\"", span);
            // Nothing is written here for the rows below; there the covered places come from cells
            // marked as merged.
            if (cell.row_span > 1)
                attrs += fmt::format(" table:number-rows-spanned=\"{}\"", cell.row_span);
            out += fmt::format("<table:table-cell{}>", attrs);
            if (cell.blocks.empty())
                out += "<text:p text:style-name=\"Standard\"/>";
            else
                write_odt_blocks(writer, cell.blocks, depth + 1, out);
            // An insertion opened by the cell's last paragraph has to end inside the cell, or its
            // range would run over the cell border into the next one.
            close_odt_change(writer.pending, out);
            out += "</table:table-cell>";
            // A cell spanning three columns is followed by two covered cells, one for each further
            // column it takes.
            for (std::uint32_t i = 1; i < span; ++i)
                out += "<table:covered-table-cell/>";
        }
        // Short rows are filled with empty cells: a row using two of four columns gets two more.
        for (std::uint32_t i = used; i < columns; ++i)
            out += "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell>";
        out += "</table:table-row>";
        if (header_rows > 0 && r + 1 == header_rows)
            out += "</table:table-header-rows>";
    }
}

// One unit of output: a table, a paragraph, or the first paragraph of a group. It points into the
// blocks given to write_odt_blocks.
struct Item {
    const FlowBlock* block = nullptr;
    std::vector<const FlowPara*> group;  // two or more when the paragraph heads a group
};

// Writes consecutive list paragraphs as one list with one new list style. The members must not be
// empty, and each must be a list paragraph.
void write_list_group(OdtWriter& writer, std::span<const Item> members, std::string& out)
{
    std::array<ListKind, 9> kinds{};
    // Levels that no member uses keep the kind of the first member.
    kinds.fill(members[0].block->para()->list);
    writer.list_styles.push_back(kinds);
    const std::size_t style_index = writer.list_styles.size() - 1;
    std::array<bool, 9> recorded{};
    for (const Item& item : members) {
        const FlowPara& para = *item.block->para();
        const std::size_t level = std::min<std::size_t>(para.list_level, 8);
        // The first paragraph at a level decides its kind, and later ones there do not change it.
        // At the top level no conflict can arise, because write_odt_blocks starts a new group when
        // the kind changes.
        if (!recorded[level]) {
            recorded[level] = true;
            writer.list_styles[style_index][level] = para.list;
        }
    }
    std::vector<bool> open_items;  // one per open level: whether it has an open item
    for (const Item& item : members) {
        const FlowPara& para = *item.block->para();
        const std::size_t depth = std::min<std::size_t>(para.list_level, 8) + 1;
        // Coming back to a shallower level closes the deeper lists, each with its last item, but
        // leaves the item at the target level open for now.
        while (open_items.size() > depth) {
            if (open_items.back())
                out += "</text:list-item>";
            out += "</text:list>";
            open_items.pop_back();
        }
        while (open_items.size() < depth) {
            if (open_items.empty()) {
                out += fmt::format("<text:list text:style-name=\"L{}\">", style_index + 1);
            } else {
                // A list may hold only items, so a nested list needs one around it. If the first
                // member is at level 2, this gives list, item, list, item, list, and its own item
                // follows. An item already open is reused, which puts the nested list under the
                // previous paragraph.
                if (!open_items.back()) {
                    out += "<text:list-item>";
                    open_items.back() = true;
                }
                out += "<text:list>";
            }
            open_items.push_back(false);
        }
        // The previous item is closed only now, when a sibling arrives, because until then a
        // deeper member could still have been nested in it.
        if (open_items.back())
            out += "</text:list-item>";
        out += "<text:list-item>";
        open_items.back() = true;
        write_paragraph(writer, para, item.group, out);
    }
    while (!open_items.empty()) {
        if (open_items.back())
            out += "</text:list-item>";
        out += "</text:list>";
        open_items.pop_back();
    }
}

}

// Escapes for text and attribute values alike, which is why both kinds of quote are replaced. Tabs
// and line feeds pass unchanged, characters XML does not allow are dropped, and broken UTF-8
// becomes a replacement character.
void append_escaped_xml_text(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // Plain characters are copied a stretch at a time; so are the two- and three-byte sequences
        // that are well-formed and can be none of the characters dropped below (C1 controls are
        // C2 80 to C2 9F, U+FFFE and U+FFFF start with EF).
        std::size_t plain = i;
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const auto continuation = [&](std::size_t k) { return k < text.size() && (at(k) & 0xC0) == 0x80; };
        while (plain < text.size()) {
            const auto byte = at(plain);
            if (byte < 0x80) {
                if (byte == 0x7F || byte == '&' || byte == '<' || byte == '>' || byte == '"' || byte == '\'' ||
                    (byte < 0x20 && byte != '\t' && byte != '\n'))
                    break;
                ++plain;
            } else if (byte >= 0xC2 && byte <= 0xDF && continuation(plain + 1) &&
                       (byte != 0xC2 || at(plain + 1) >= 0xA0)) {
                plain += 2;
            } else if (((byte >= 0xE1 && byte <= 0xEC) || byte == 0xEE) && continuation(plain + 1) &&
                       continuation(plain + 2)) {
                plain += 3;
            } else {
                break;
            }
        }
        out.append(text.substr(i, plain - i));
        i = plain;
        if (i == text.size())
            break;
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                break;  // control characters are no XML characters
            }
            continue;
        }
        const auto decoded = base::utf8::decode(text, i);
        if (!decoded.valid) {
            // The bytes are those of U+FFFD, so damaged input stays visible and the output remains
            // valid UTF-8.
            out += "\xEF\xBF\xBD";
        } else if ((decoded.scalar >= 0x80 && decoded.scalar <= 0x9F) || decoded.scalar == 0xFFFE ||
                   decoded.scalar == 0xFFFF) {
            // not characters of XML
        } else {
            out.append(text.substr(i, decoded.length));
        }
        i += decoded.length;
    }
}

std::string escape_xml_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_escaped_xml_text(out, text);
    return out;
}

// Gives at most two decimals without trailing zeros: 12.5 becomes "12.5pt" and 12 becomes "12pt".
// Infinities and NaN, which are no lengths, become "0pt".
std::string format_odt_points(float points)
{
    if (!std::isfinite(points) || points == 0)
        return "0pt";
    std::string text = fmt::format("{:.2f}", points);
    // The text still has its decimal point here, which stops the loop: "100.00" shrinks to "100."
    // and keeps the zeros of the whole number.
    while (text.ends_with('0'))
        text.pop_back();
    while (text.ends_with('.'))
        text.pop_back();
    // A tiny negative value such as -0.001 rounds to "-0.00" and is cut to "-0" by the steps
    // above.
    if (text == "-0")
        text = "0";
    return text + "pt";
}

// Formats seconds since 1970 as UTC: 90061 is one day and 3661 seconds, which gives
// "1970-01-02T01:01:01Z".
std::string format_utc_time(std::int64_t unix_seconds)
{
    // Earlier times are raised to the start of 1970; a negative remainder would otherwise give
    // negative hours, minutes and seconds.
    if (unix_seconds < 0)
        unix_seconds = 0;
    const std::int64_t days = unix_seconds / 86400;
    const std::int64_t rest = unix_seconds % 86400;
    const base::CivilDate date = base::civil_from_days(days);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", date.year, date.month, date.day, rest / 3600,
                       rest / 60 % 60, rest % 60);
}

// Does nothing on an empty slot, so callers can use it wherever no insertion may be open without
// checking first.
void close_odt_change(std::optional<OdtPendingChange>& slot, std::string& out)
{
    if (!slot)
        return;
    out += fmt::format("<text:change-end text:change-id=\"{}\"/>", slot->id);
    slot.reset();
}

// Works in two passes: the first joins paragraphs across deleted marks into items, the second
// writes the items and gathers lists. Joining comes first so that a group counts as a single
// member of a list.
void write_odt_blocks(OdtWriter& writer, std::span<const FlowBlock> blocks, std::size_t depth, std::string& out)
{
    std::vector<Item> items;
    items.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        Item item{&blocks[i]};
        const FlowPara* para = blocks[i].para();
        // A deleted mark joins its paragraph to the next one, and so on while the marks are
        // deleted: if the first two of three paragraphs have such marks, all three make one item.
        // A table or the end of the blocks stops the group.
        if (para && para->mark_del && i + 1 < blocks.size() && blocks[i + 1].para()) {
            item.group.push_back(para);
            while (item.group.back()->mark_del && i + 1 < blocks.size() && blocks[i + 1].para()) {
                ++i;
                item.group.push_back(blocks[i].para());
            }
        }
        items.push_back(std::move(item));
    }
    for (std::size_t i = 0; i < items.size();) {
        const FlowBlock& block = *items[i].block;
        if (const FlowTable* table = block.table()) {
            // Moves on before the depth check, so that skipping a table still makes progress.
            ++i;
            if (depth >= kMaxTableDepth)
                continue;
            // Ends an insertion left open by the paragraph before, so its range does not reach
            // into the table.
            close_odt_change(writer.pending, out);
            write_table(writer, *table, depth, out);
            out += "</table:table>\n";
            continue;
        }
        // A block that is no table is taken to be a paragraph. For a group this is the first one,
        // whose list kind and level stand for the whole group.
        const FlowPara& para = *block.para();
        if (para.list == ListKind::None) {
            write_paragraph(writer, para, items[i].group, out);
            out += '\n';
            ++i;
            continue;
        }
        const ListKind level0 = para.list;
        bool level0_recorded = false;
        ListKind recorded0 = level0;
        std::size_t end = i;
        // Takes in list paragraphs until another block comes or the kind changes at the top level.
        // Deeper levels may differ in kind without splitting the list. The first member never
        // breaks the loop, so end moves past i and the outer loop advances.
        while (end < items.size()) {
            const FlowPara* member = items[end].block->para();
            if (!member || member->list == ListKind::None)
                break;
            if (member->list_level == 0) {
                if (!level0_recorded) {
                    level0_recorded = true;
                    recorded0 = member->list;
                } else if (member->list != recorded0) {
                    break;
                }
            }
            ++end;
        }
        write_list_group(writer, std::span<const Item>(items.data() + i, end - i), out);
        out += '\n';
        i = end;
    }
}

}
