#include "formats/flow/flatten.h"

#include "base/utf8.h"
#include "doc/lists/list_label.h"
#include "doc/lists/numbering.h"
#include "doc/math_linear.h"
#include "doc/props/overlay.h"
#include "doc/props/prop_values.h"
#include "doc/props/resolve.h"
#include "doc/props/resolved.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/pictures.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

namespace calvera::formats::flow {

namespace {

constexpr std::string_view kHiddenBookmark = "_GoBack";
// Outline levels 0 to 4 are headings 1 to 5 and 5 to 8 all heading 6; level 9 and above is body
// text, the level the built-in "TOC Heading" style carries so that it stays out of the outline.
constexpr std::uint8_t kBodyTextOutlineLevel = 9;
constexpr std::uint8_t kLastDistinctHeadingOutline = 4;

std::uint32_t clamped_span(std::uint32_t span) { return std::clamp<std::uint32_t>(span, 1, kMaxColSpan); }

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


bool placement_hidden(const doc::InlineObject& object)
{
    return std::visit(
        [](const auto& value) {
            if constexpr (requires { value.placement.hidden; })
                return value.placement.hidden;
            else
                return false;
        },
        object.value);
}

bool border_visible(const std::optional<doc::Border>& border)
{
    return border && border->style != doc::BorderStyle::None && border->width > 0;
}

bool any_border_visible(const doc::Borders& borders)
{
    return border_visible(borders.top) || border_visible(borders.left) || border_visible(borders.bottom) ||
           border_visible(borders.right) || border_visible(borders.between) || border_visible(borders.inside_v);
}

bool any_cell_has_visible_border(const std::vector<doc::Row>& rows)
{
    for (const auto& row : rows) {
        for (const auto& cell : row.cells) {
            if (cell.props.borders && any_border_visible(*cell.props.borders))
                return true;
        }
    }
    return false;
}

std::string letters_number(std::uint32_t n)
{
    const std::uint32_t m = std::min(n, kMaxLetterNumber) - 1;
    return std::string(m / 26 + 1, static_cast<char>('a' + m % 26));
}

std::string roman_number(std::uint32_t n)
{
    struct Numeral {
        std::uint32_t value;
        std::string_view text;
    };
    constexpr Numeral kNumerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                     {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                     {5, "v"},    {4, "iv"},   {1, "i"}};
    n = std::min(n, kMaxRomanNumber);
    std::string out;
    for (const auto& numeral : kNumerals) {
        while (n >= numeral.value) {
            out += numeral.text;
            n -= numeral.value;
        }
    }
    return out;
}

// The state of one walk over a document: the resolver and what it has worked out per style.
class Flattener {
public:
    Flattener(const doc::Document& document, Revisions revisions, Notes notes = Notes::Drop)
        : m_document(document), m_resolver(*document.styles), m_revisions(revisions), m_notes(notes)
    {
    }

    std::vector<FlowBlock> block_list(const doc::BlockList& blocks, std::size_t depth, std::size_t nesting);
    void paragraph(const doc::Paragraph& paragraph, std::vector<FlowBlock>& out);
    ParagraphClass classify(const doc::Paragraph& paragraph);

private:
    FlowTable table(const doc::Table& table, std::size_t depth, std::size_t nesting);
    std::optional<bool> style_bidi(std::string_view style_id);
    ParaKind style_kind(std::string_view style_id);
    SpanStyle span_style(const doc::CharProps& format, const doc::CharProps& direct, bool code_paragraph) const;
    const doc::CharProps& char_style_props(std::string_view style_id);
    void append_text_box_text(const doc::InlineObject& object, std::string& pending, std::size_t depth) const;
    void list_label(const doc::ParaProps& props, FlowPara& para);
    std::optional<FlowInline::Note> note(const doc::InlineObject::NoteRef& ref);

    const doc::Document& m_document;
    doc::StyleResolver m_resolver;
    Revisions m_revisions;
    Notes m_notes;
    bool m_in_note = false;
    doc::ListCounters m_counters;
    std::uint32_t m_footnotes = 0;
    std::uint32_t m_endnotes = 0;
    std::map<std::string, std::optional<bool>, std::less<>> m_style_bidi;
    std::map<std::string, ParaKind, std::less<>> m_style_kinds;
    std::map<std::string, doc::CharProps, std::less<>> m_char_styles;
};

// The direction the paragraph style's chain gives, when it gives one (the style sheet's cell-text
// resolution: the chain over empty bases).
std::optional<bool> Flattener::style_bidi(std::string_view style_id)
{
    if (const auto found = m_style_bidi.find(style_id); found != m_style_bidi.end())
        return found->second;
    const auto props = doc::apply_style_chain(*m_document.styles, style_id, {}, {});
    const std::optional<bool> bidi = props.para.bidi;
    m_style_bidi.emplace(std::string(style_id), bidi);
    return bidi;
}

// The kind the paragraph style's chain names (title, quote or code), Normal when it names none;
// worked out once per style, as every paragraph of a style asks the same.
ParaKind Flattener::style_kind(std::string_view style_id)
{
    if (const auto found = m_style_kinds.find(style_id); found != m_style_kinds.end())
        return found->second;
    const auto& chain = m_resolver.chain(style_id);
    const auto has_id = [&](std::string_view id) {
        return std::any_of(chain.begin(), chain.end(), [&](const doc::Style* s) { return s->id == id; });
    };
    ParaKind kind = ParaKind::Normal;
    if (has_id("Title")) {
        kind = ParaKind::Title;
    } else if (has_id("Quote") || has_id("IntenseQuote")) {
        kind = ParaKind::Quote;
    } else if (is_code_style_name(style_id) || std::any_of(chain.begin(), chain.end(), [](const doc::Style* s) {
                   return is_code_style_name(s->id) || is_code_style_name(s->name);
               })) {
        kind = ParaKind::Code;
    }
    m_style_kinds.emplace(std::string(style_id), kind);
    return kind;
}

// The character style chain, ancestors first, overlaid into one record.
const doc::CharProps& Flattener::char_style_props(std::string_view style_id)
{
    if (const auto found = m_char_styles.find(style_id); found != m_char_styles.end())
        return found->second;
    doc::CharProps props;
    for (const doc::Style* style : m_resolver.chain(style_id))
        doc::overlay_char_props(props, style->chr);
    props.style.reset();
    return m_char_styles.emplace(std::string(style_id), std::move(props)).first->second;
}

// A text box is a story of its own, which the writers never visit: its text goes into the paragraph
// that holds the shape, so that it is not lost. Group members count too.
void Flattener::append_text_box_text(const doc::InlineObject& object, std::string& pending, std::size_t depth) const
{
    if (depth > kMaxNesting || placement_hidden(object))
        return;
    if (const auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value)) {
        if (!shape->story)
            return;
        const auto part = m_document.parts->find(*shape->story);
        if (part == m_document.parts->end() || part->second.kind != doc::PartKind::TextBox)
            return;
        const std::string text =
            doc::story_plain_text(m_document, doc::StoryRef::part(*shape->story), doc::PlainTextMode::WithoutDeletions);
        if (!text.empty() && !pending.empty() && pending.back() != ' ')
            pending += ' ';
        pending += text;
    } else if (const auto* group = std::get_if<doc::InlineObject::Group>(&object.value)) {
        for (const auto& child : group->children)
            append_text_box_text(child.obj, pending, depth + 1);
    }
}

// The label as the layout counts it, in document order; a bullet in a symbol font becomes the
// character it shows.
void Flattener::list_label(const doc::ParaProps& props, FlowPara& para)
{
    const auto ref = m_resolver.para(props).numbering;
    if (!ref)
        return;
    const auto label = doc::list_label(m_counters, *m_document.numbering, ref->num, ref->level);
    if (!label)
        return;
    const OptStr& font = label->level.chr.font;
    para.label = font && doc::symbol_font_table(font.view()) ? doc::symbol_text_to_unicode(label->text, font.view())
                                                             : label->text;
    para.list_format = label->level.format;
    if (const auto values = doc::list_counters_of(m_counters, *m_document.numbering, ref->num))
        para.list_number = (*values)[std::min<std::size_t>(ref->level, doc::kListLevels - 1)];
}

// Notes count apart from the body's lists, each kind in the number format the settings give it.
std::optional<FlowInline::Note> Flattener::note(const doc::InlineObject::NoteRef& ref)
{
    if (m_notes == Notes::Drop || m_in_note)
        return std::nullopt;
    FlowInline::Note out;
    out.endnote = ref.kind == doc::NoteKind::Endnote;
    out.custom = ref.custom;
    if (ref.custom.empty()) {
        std::uint32_t& count = out.endnote ? m_endnotes : m_footnotes;
        if (count < std::numeric_limits<std::uint32_t>::max())
            ++count;
        const auto& settings = *m_document.settings;
        out.mark = doc::format_list_number(out.endnote ? settings.endnoteFormat : settings.footnoteFormat, count);
    } else {
        out.mark = ref.custom;
    }
    const auto part = m_document.parts->find(ref.id);
    if (part != m_document.parts->end() &&
        (part->second.kind == doc::PartKind::Footnote || part->second.kind == doc::PartKind::Endnote)) {
        doc::ListCounters body_counters = std::exchange(m_counters, {});
        m_in_note = true;
        out.blocks = block_list(part->second.blocks, 0, 1);
        m_in_note = false;
        m_counters = std::move(body_counters);
    }
    return out;
}

ParagraphClass Flattener::classify(const doc::Paragraph& paragraph)
{
    ParagraphClass out;
    const auto resolved = m_resolver.para(paragraph.props());
    const std::string_view style_id = doc::paragraph_style_id(paragraph.props());
    if (resolved.outlineLevel && *resolved.outlineLevel < kBodyTextOutlineLevel) {
        out.kind = ParaKind::Heading;
        out.heading_level = *resolved.outlineLevel <= kLastDistinctHeadingOutline
                                ? static_cast<std::uint8_t>(*resolved.outlineLevel + 1)
                                : kMaxHeadingLevel;
    } else {
        out.kind = style_kind(style_id);
        if (out.kind == ParaKind::Normal && resolved.borders && border_visible(resolved.borders->bottom) &&
            std::all_of(paragraph.objects().begin(), paragraph.objects().end(),
                        [](const doc::InlineObject& o) { return doc::is_marker_kind(o.kind()); }) &&
            is_blank(doc::visible_text(paragraph))) {
            out.kind = ParaKind::Rule;
        }
    }
    if (resolved.numbering) {
        const auto& numbering = *m_document.numbering;
        const auto ref = *resolved.numbering;
        const auto num = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                                      [&](const doc::Num& n) { return n.id == ref.num; });
        const doc::Level* level = nullptr;
        if (num != numbering.nums.end()) {
            for (const auto& [index, replacement] : num->levelOverrides) {
                if (index == ref.level)
                    level = &replacement;
            }
            if (!level) {
                const auto abstract =
                    std::find_if(numbering.abstracts.begin(), numbering.abstracts.end(),
                                 [&](const doc::AbstractNum& a) { return a.id == num->abstractId; });
                if (abstract != numbering.abstracts.end() && ref.level < abstract->levels.size())
                    level = &abstract->levels[ref.level];
            }
        }
        if (level) {
            const bool bullet = level->format == doc::NumFormat::Bullet || level->format == doc::NumFormat::None;
            out.list = bullet ? ListKind::Bullet : ListKind::Ordered;
            out.list_level = std::min(ref.level, kMaxListLevel);
        }
    }
    return out;
}

SpanStyle Flattener::span_style(const doc::CharProps& format, const doc::CharProps& direct, bool code_paragraph) const
{
    SpanStyle style;
    const bool monospace = format.font && is_monospace_font(format.font.view());
    style.code = monospace && !code_paragraph;
    if (format.font && !style.code && !code_paragraph)
        style.font = format.font;
    style.bold = format.bold.value_or(false);
    style.italic = format.italic.value_or(false);
    style.underline = format.underline && *format.underline != doc::UnderlineKind::None && !format.link;
    style.strike = format.strike.value_or(false) || format.doubleStrike.value_or(false);
    if (format.vertAlign) {
        style.superscript = *format.vertAlign == doc::VertAlign::Superscript;
        style.subscript = *format.vertAlign == doc::VertAlign::Subscript;
    }
    style.link = format.link;
    style.size = format.size;
    if (format.color)
        style.color = format.color->explicit_rgb();
    if (format.highlight && *format.highlight != doc::HighlightColor::None)
        style.background = doc::highlight_rgb(*format.highlight);
    else
        style.background = format.shading;
    if (m_revisions == Revisions::Keep) {
        auto marks = export_revision_marks(*m_document.revisions, direct);
        style.ins = std::move(marks.ins);
        style.del = std::move(marks.del);
    }
    return style;
}

void Flattener::paragraph(const doc::Paragraph& paragraph, std::vector<FlowBlock>& out)
{
    const ParagraphClass cls = classify(paragraph);
    const auto& props = paragraph.props();
    FlowPara para;
    para.kind = cls.kind;
    para.heading_level = cls.heading_level;
    para.list = cls.list;
    para.list_level = cls.list_level;
    para.align = props.align;
    para.page_break_before = props.pageBreakBefore.value_or(false);
    para.rtl = props.bidi ? props.bidi : style_bidi(doc::paragraph_style_id(props));
    if (para.list != ListKind::None)
        list_label(props, para);
    const bool code = cls.kind == ParaKind::Code;

    const auto& objects = paragraph.objects();
    std::size_t next_object = 0;
    const auto take_object = [&]() -> const doc::InlineObject* {
        return next_object < objects.size() ? &objects[next_object++] : nullptr;
    };
    const auto break_paragraph = [&] {
        FlowPara next;
        next.kind = para.kind;
        next.heading_level = para.heading_level;
        next.align = para.align;
        next.rtl = para.rtl;
        next.page_break_before = true;
        if (para.inlines.empty()) {
            next.list = para.list;
            next.list_level = para.list_level;
            next.label = std::move(para.label);
            next.list_format = para.list_format;
            next.list_number = para.list_number;
        } else {
            out.emplace_back(std::move(para));
        }
        para = std::move(next);
    };

    const std::string& text = paragraph.text();
    // A span per run at most, unless objects come between: the list is not moved while it grows.
    para.inlines.reserve(paragraph.runs().size());
    std::uint64_t start = 0;
    std::string pending;
    for (const doc::Run& run : paragraph.runs()) {
        const std::string_view piece = std::string_view(text).substr(
            std::min<std::uint64_t>(start, text.size()), run.len);
        start += run.len;
        const doc::CharProps& direct = *run.props;
        doc::CharProps styled;
        const doc::CharProps* format = &direct;
        if (direct.style) {
            styled = char_style_props(direct.style.view());
            doc::overlay_char_props(styled, direct);
            format = &styled;
        }
        const bool hidden = format->hidden.value_or(false);
        const bool deleted = format->del.has_value();
        if (hidden || (deleted && m_revisions == Revisions::Drop)) {
            // The run's objects are passed over, so later U+FFFCs still find their own.
            for (std::size_t at = piece.find(doc::kObjectReplacementUtf8); at != std::string_view::npos;
                 at = piece.find(doc::kObjectReplacementUtf8, at + doc::kObjectReplacementUtf8.size()))
                take_object();
            continue;
        }
        const SpanStyle style = span_style(*format, direct, code);
        const auto push_pending = [&] {
            push_text_run(para.inlines, pending, style);
            pending.clear();
        };
        std::size_t offset = 0;
        while (offset < piece.size()) {
            // Only a page break and an object character (U+FFFC, lead byte 0xEF) need a look of their
            // own; every other character, valid or not, goes into the text as its bytes. Neither byte
            // can be the tail of another character, so the stretch before them is taken whole.
            std::size_t stop = offset;
            while (stop < piece.size() && piece[stop] != '\f' && static_cast<unsigned char>(piece[stop]) != 0xEF)
                ++stop;
            if (stop > offset) {
                pending += piece.substr(offset, stop - offset);
                offset = stop;
                continue;
            }
            const auto decoded = base::utf8::decode(piece, offset);
            const std::string_view ch = piece.substr(offset, decoded.length);
            offset += decoded.length;
            if (decoded.scalar == U'\f' && !deleted) {
                push_pending();
                break_paragraph();
                continue;
            }
            if (decoded.scalar != doc::kObjectReplacement || !decoded.valid) {
                pending += ch;
                continue;
            }
            const doc::InlineObject* object = take_object();
            if (!object || placement_hidden(*object))
                continue;
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    using IO = doc::InlineObject;
                    if constexpr (std::is_same_v<T, IO::Field>) {
                        pending += value.result;
                    } else if constexpr (std::is_same_v<T, IO::Ruby>) {
                        pending += value.base;
                    } else if constexpr (std::is_same_v<T, IO::Opaque>) {
                        pending += value.text;
                    } else if constexpr (std::is_same_v<T, IO::BookmarkStart>) {
                        if (value.name == kHiddenBookmark)
                            return;
                        push_pending();
                        para.inlines.push_back(FlowInline{FlowInline::Bookmark{value.name}});
                    } else if constexpr (std::is_same_v<T, IO::Equation>) {
                        push_pending();
                        FlowInline::Equation equation;
                        equation.linear = value.linear.empty() ? doc::math_to_linear_string(value.math.nodes)
                                                               : value.linear;
                        equation.display = value.display;
                        para.inlines.push_back(FlowInline{std::move(equation)});
                    } else if constexpr (std::is_same_v<T, IO::Image>) {
                        push_pending();
                        const auto found = m_document.media->find(value.media);
                        if (found == m_document.media->end() || !found->second) {
                            pending += value.alt;
                            return;
                        }
                        FlowImage image;
                        image.format = picture_format_name(*found->second, value.media);
                        image.alt = value.alt;
                        image.data = found->second;
                        image.width = value.w;
                        image.height = value.h;
                        para.inlines.push_back(FlowInline{std::move(image)});
                    } else if constexpr (std::is_same_v<T, IO::Graphic>) {
                        push_pending();
                        if (!is_blank(value.alt))
                            para.inlines.push_back(FlowInline{FlowInline::DrawingText{value.alt}});
                    } else if constexpr (std::is_same_v<T, IO::Shape> || std::is_same_v<T, IO::Group>) {
                        append_text_box_text(*object, pending, 0);
                    } else if constexpr (std::is_same_v<T, IO::NoteRef>) {
                        if (auto flow_note = note(value)) {
                            push_pending();
                            para.inlines.push_back(FlowInline{std::move(*flow_note)});
                        }
                    }
                },
                object->value);
        }
        push_pending();
    }
    if (m_revisions == Revisions::Keep) {
        auto marks = export_revision_marks(*m_document.revisions, paragraph.mark());
        if (marks.ins)
            para.mark_ins = std::move(*marks.ins);
        if (marks.del)
            para.mark_del = std::move(*marks.del);
    }
    out.emplace_back(std::move(para));
}

FlowTable Flattener::table(const doc::Table& table, std::size_t depth, std::size_t nesting)
{
    FlowTable out;
    out.widths = table.grid;
    out.rtl = table.props.bidiVisual;
    const bool table_borders_visible = table.props.borders && any_border_visible(*table.props.borders);
    out.borderless = !table.props.style && !table_borders_visible && !any_cell_has_visible_border(table.rows);
    const bool first_row_header = table.rows.size() > 1 && table.props.look.headerRow;

    // The grid column each cell starts at, to follow vertical merges down the rows.
    std::vector<std::vector<std::uint32_t>> starts(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::uint32_t column = 0;
        for (const auto& cell : table.rows[r].cells) {
            starts[r].push_back(column);
            column += clamped_span(cell.props.span);
        }
    }
    const auto cell_covering = [&](std::size_t r, std::uint32_t column) -> const doc::Cell* {
        const auto& cells = table.rows[r].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (starts[r][c] <= column && column < starts[r][c] + clamped_span(cells[c].props.span))
                return &cells[c];
        }
        return nullptr;
    };

    out.rows.reserve(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const doc::Row& row = table.rows[r];
        FlowRow flow_row;
        flow_row.cells.reserve(row.cells.size());
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const doc::Cell& cell = row.cells[c];
            FlowCell flow_cell;
            flow_cell.blocks = block_list(cell.blocks, depth + 1, nesting + 1);
            if (cell.props.borders)
                flow_cell.borders = *cell.props.borders;
            flow_cell.shading = cell.props.shading;
            flow_cell.col_span = clamped_span(cell.props.span);
            flow_cell.merged = cell.props.vmerge == doc::VMerge::Continue;
            flow_cell.header = row.props.header || (r == 0 && first_row_header);
            if (cell.props.vmerge == doc::VMerge::Restart) {
                std::uint32_t count = 0;
                for (std::size_t below = r + 1; below < table.rows.size(); ++below) {
                    const doc::Cell* next = cell_covering(below, starts[r][c]);
                    if (!next || next->props.vmerge != doc::VMerge::Continue)
                        break;
                    ++count;
                }
                flow_cell.row_span = 1 + count;
            }
            flow_row.cells.push_back(std::move(flow_cell));
        }
        out.rows.push_back(std::move(flow_row));
    }
    return out;
}

std::vector<FlowBlock> Flattener::block_list(const doc::BlockList& blocks, std::size_t depth, std::size_t nesting)
{
    std::vector<FlowBlock> out;
    if (nesting > kMaxNesting)
        return out;
    out.reserve(blocks.size());
    for (const auto& block : blocks) {
        if (const doc::Paragraph* p = block->paragraph()) {
            paragraph(*p, out);
            continue;
        }
        const doc::Table& t = *block->table();
        if (depth < kMaxTableDepth) {
            out.emplace_back(table(t, depth, nesting));
            continue;
        }
        for (const auto& row : t.rows) {
            for (const auto& cell : row.cells) {
                auto inner = block_list(cell.blocks, kMaxTableDepth, nesting + 1);
                std::move(inner.begin(), inner.end(), std::back_inserter(out));
            }
        }
    }
    return out;
}

}

FlowDoc export_blocks(const doc::Document& document, Revisions revisions, Notes notes)
{
    Flattener flattener(document, revisions, notes);
    FlowDoc out;
    out.blocks = flattener.block_list(document.body, 0, 0);
    const auto& core = *document.core;
    out.title = core.title;
    out.subject = core.subject;
    out.keywords = core.keywords;
    out.description = core.description;
    out.author = core.creator;
    out.created = core.created;
    return out;
}

ParagraphClass classify_paragraph(const doc::Document& document, const doc::Paragraph& paragraph)
{
    Flattener flattener(document, Revisions::Drop);
    return flattener.classify(paragraph);
}

RevisionMarks export_revision_marks(std::span<const doc::Revision> revisions, const doc::CharProps& props)
{
    const auto mark = [&](std::uint32_t index) {
        if (index < revisions.size())
            return FlowRevision{revisions[index].author, revisions[index].date, index};
        return FlowRevision{};
    };
    RevisionMarks out;
    if (props.ins)
        out.ins = mark(*props.ins);
    if (props.del)
        out.del = mark(*props.del);
    return out;
}

std::string list_marker_text(ListMarkerState& state, ListKind kind, std::uint8_t level)
{
    const std::size_t slot = std::min(level, kMaxListLevel);
    if (state.kinds[slot] == kind) {
        if (state.counters[slot] < std::numeric_limits<std::uint32_t>::max())
            ++state.counters[slot];
    } else {
        state.kinds[slot] = kind;
        state.counters[slot] = 1;
    }
    for (std::size_t deeper = slot + 1; deeper < kListLevelCount; ++deeper)
        state.counters[deeper] = 0;
    constexpr std::string_view kBullets[] = {"•", "◦", "▪"};
    if (kind == ListKind::Bullet)
        return std::string(kBullets[level % 3]);
    const std::uint32_t n = state.counters[slot];
    switch (level % 3) {
    case 0:
        return std::to_string(n) + ".";
    case 1:
        return letters_number(n) + ".";
    default:
        return roman_number(n) + ".";
    }
}

std::string paragraph_export_text(const FlowPara& para) { return para_text_symbols_mapped(para); }

}
