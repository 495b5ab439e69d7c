#include "formats/flow/builder.h"

#include "base/utf8.h"
#include "doc/edit/builders.h"
#include "doc/construct.h"
#include "doc/lists/list_label.h"
#include "doc/paragraph.h"
#include "doc/styles/style_sheet.h"
#include "doc/edit/table_edit.h"
#include "formats/flow/limits.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <tuple>

namespace calvera::formats::flow {

namespace {

constexpr std::string_view kCodeStyleId = "Code";
constexpr std::string_view kCodeFont = "Courier New";
constexpr float kCodeFontSize = 10;
constexpr doc::Rgb kRuleColor{0xA0, 0xA0, 0xA0};
constexpr float kRuleWidth = 0.75f;
constexpr float kRuleSpace = 1;

using RevisionKey = std::tuple<doc::RevisionKind, std::string, std::string, std::optional<std::uint32_t>>;

struct Context {
    doc::Document& document;
    std::map<RevisionKey, std::uint32_t> revisions;
    bool in_note = false;  // a note inside a note is left out
    // The level templates every new list starts from, made once: a long document has hundreds of lists.
    std::vector<doc::Level> numbered_levels;
    std::vector<doc::Level> bullet_levels;
};

Context new_builder_context(doc::Document& document)
{
    Context context{document, {}};
    const auto& revisions = *document.revisions;
    for (std::size_t i = 0; i < revisions.size(); ++i) {
        const auto& revision = revisions[i];
        if (revision.move_name)
            continue;
        const auto index = static_cast<std::uint32_t>(std::min<std::size_t>(i, std::numeric_limits<std::uint32_t>::max()));
        context.revisions.try_emplace(RevisionKey{revision.kind, revision.author, revision.date, std::nullopt}, index);
    }
    return context;
}

std::uint32_t intern_revision(Context& context, doc::RevisionKind kind, const FlowRevision& mark)
{
    RevisionKey key{kind, mark.author, mark.date, mark.source_id};
    if (const auto found = context.revisions.find(key); found != context.revisions.end())
        return found->second;
    auto& revisions = context.document.revisions.make_mut();
    const auto index =
        static_cast<std::uint32_t>(std::min<std::size_t>(revisions.size(), std::numeric_limits<std::uint32_t>::max()));
    doc::Revision revision;
    revision.kind = kind;
    revision.author = mark.author;
    revision.date = mark.date;
    revisions.push_back(std::move(revision));
    context.revisions.emplace(std::move(key), index);
    return index;
}

bool is_dropped_char(char32_t c)
{
    if (c == doc::kObjectReplacement || c == 0x7F)
        return true;
    if (c < 0x20)
        return c != U'\t' && c != U'\n' && c != U'\f' && c != U'\x0E';
    return c >= 0x80 && c <= 0x9F;
}

// Object characters are the model's own, and the other controls have no meaning in a paragraph.
void append_clean_text(std::string& out, std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        // Printable ASCII and the two-byte characters past the C1 controls (Arabic, Hebrew, Greek,
        // Cyrillic, accented Latin) are kept as they are, a stretch at a time: most text is nothing else.
        std::size_t end = offset;
        while (end < text.size()) {
            const auto b = static_cast<unsigned char>(text[end]);
            if (b >= 0x20 && b < 0x7F) {
                ++end;
                continue;
            }
            if (b < 0xC2 || b > 0xDF || end + 1 >= text.size())
                break;
            const auto next = static_cast<unsigned char>(text[end + 1]);
            if ((next & 0xC0) != 0x80 || (b == 0xC2 && next <= 0x9F))
                break;
            end += 2;
        }
        if (end > offset) {
            out.append(text.substr(offset, end - offset));
            offset = end;
            continue;
        }
        const auto decoded = base::utf8::decode(text, offset);
        if (!decoded.valid)
            base::utf8::append(out, base::utf8::kReplacement);
        else if (!is_dropped_char(decoded.scalar))
            out.append(text.substr(offset, decoded.length));
        offset += decoded.length;
    }
}

std::string clean_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_clean_text(out, text);
    return out;
}

doc::CharProps span_style_to_char_props(const SpanStyle& style)
{
    doc::CharProps props;
    if (style.link && !style.link.view().empty())
        props.link = style.link;
    if (style.size && std::isfinite(*style.size) && *style.size >= kMinFontSize && *style.size <= kMaxFontSize)
        props.size = style.size;
    if (style.code)
        props.font = OptStr(kCodeFont);
    else if (style.font && !style.font.view().empty())
        props.font = style.font;
    if (style.bold)
        props.bold = true;
    if (style.italic)
        props.italic = true;
    if (style.strike)
        props.strike = true;
    if (style.underline)
        props.underline = doc::UnderlineKind::Single;
    if (style.color)
        props.color = doc::Color::rgb(*style.color);
    props.shading = style.background;
    if (style.superscript)
        props.vertAlign = doc::VertAlign::Superscript;
    else if (style.subscript)
        props.vertAlign = doc::VertAlign::Subscript;
    return props;
}

// The paragraph under construction: text, runs and objects gathered first and put into the
// paragraph in one edit.
struct ParagraphContent {
    std::string text;
    std::vector<doc::Run> runs;
    std::vector<doc::InlineObject> objects;

    void append(std::string_view piece, const doc::CharProps& props)
    {
        if (piece.empty())
            return;
        text += piece;
        add_run(piece.size(), props);
    }

    // The text cleaned straight into the paragraph's own, sparing a copy of every span.
    void append_cleaned(std::string_view raw, const doc::CharProps& props)
    {
        const std::size_t before = text.size();
        append_clean_text(text, raw);
        if (text.size() > before)
            add_run(text.size() - before, props);
    }

    void add_run(std::size_t size, const doc::CharProps& props)
    {
        if (!runs.empty() && *runs.back().props == props)
            runs.back().len += size;
        else
            runs.push_back(doc::Run{size, doc::share_run_props(props)});
    }

    void append_object(doc::InlineObject object)
    {
        objects.push_back(std::move(object));
        append(doc::kObjectReplacementUtf8, doc::CharProps{});
    }
};

float picture_extent(float value)
{
    if (!std::isfinite(value))
        value = kDefaultPictureSize;
    return std::clamp(value, 1.0f, kMaxPictureHeight);
}

std::optional<std::string> paragraph_style_id(const FlowPara& para)
{
    switch (para.kind) {
    case ParaKind::Heading: {
        const auto level = std::clamp<std::uint8_t>(para.heading_level, 1, kMaxHeadingLevel);
        return "Heading" + std::to_string(level);
    }
    case ParaKind::Title:
        return "Title";
    case ParaKind::Quote:
        return "Quote";
    case ParaKind::Code:
        return std::string(kCodeStyleId);
    case ParaKind::Normal:
    case ParaKind::Rule:
        break;
    }
    return std::nullopt;
}

doc::BlockList convert_flow_blocks(Context& context, std::span<const FlowBlock> blocks, std::size_t depth,
                                   std::size_t nesting);

// The note's blocks become a story of their own; the reference names it.
std::optional<doc::InlineObject::NoteRef> convert_note(Context& context, const FlowInline::Note& note)
{
    if (context.in_note)
        return std::nullopt;
    context.in_note = true;
    doc::BlockList blocks = convert_flow_blocks(context, note.blocks, 0, 1);
    context.in_note = false;
    if (blocks.empty())
        blocks.push_back(doc::share_block(doc::new_paragraph()));
    const auto kind = note.endnote ? doc::NoteKind::Endnote : doc::NoteKind::Footnote;
    const std::uint32_t id = doc::add_part_or_zero(
        context.document, note.endnote ? doc::PartKind::Endnote : doc::PartKind::Footnote, std::move(blocks));
    if (id == 0)
        return std::nullopt;
    return doc::InlineObject::NoteRef{kind, id, note.custom};
}

doc::Paragraph convert_flow_para(Context& context, const FlowPara& para, std::optional<std::uint32_t> list)
{
    doc::Paragraph paragraph = doc::new_paragraph();
    ParagraphContent content;
    const bool code = para.kind == ParaKind::Code;
    for (const auto& item : para.inlines) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, FlowSpan>) {
                    doc::CharProps props = span_style_to_char_props(value.style);
                    if (value.style.ins)
                        props.ins = intern_revision(context, doc::RevisionKind::Insert, *value.style.ins);
                    if (value.style.del)
                        props.del = intern_revision(context, doc::RevisionKind::Delete, *value.style.del);
                    if (code && props.font == kCodeFont)
                        props.font.reset();
                    content.append_cleaned(value.text, props);
                } else if constexpr (std::is_same_v<T, FlowImage>) {
                    doc::InlineObject::Image image;
                    image.media = doc::add_media(context.document, value.data, value.format);
                    image.alt = value.alt;
                    image.w = picture_extent(value.width);
                    image.h = picture_extent(value.height);
                    content.append_object(std::move(image));
                } else if constexpr (std::is_same_v<T, FlowInline::Bookmark>) {
                    content.append_object(doc::InlineObject::BookmarkStart{value.name});
                    content.append_object(doc::InlineObject::BookmarkEnd{value.name});
                } else if constexpr (std::is_same_v<T, FlowInline::Equation>) {
                    std::string linear = clean_text(value.linear);
                    if (linear.empty())
                        return;
                    doc::InlineObject::Equation equation;
                    equation.linear = std::move(linear);
                    equation.display = value.display;
                    content.append_object(std::move(equation));
                } else if constexpr (std::is_same_v<T, FlowInline::Note>) {
                    if (auto ref = convert_note(context, value))
                        content.append_object(std::move(*ref));
                }
                // Drawing texts stand for what the model cannot carry; the document has no place for them.
            },
            item.value);
    }

    {
        auto edit = paragraph.edit();
        auto& props = edit.props();
        const auto style = paragraph_style_id(para);
        if (style)
            props.style = OptStr(*style);
        if (para.kind == ParaKind::Rule) {
            doc::Borders borders;
            borders.bottom = doc::Border{doc::BorderStyle::Single, kRuleWidth, kRuleColor, kRuleSpace};
            props.borders = borders;
        } else if (para.borders) {
            props.borders = *para.borders;
        }
        if (list) {
            if (!style)
                props.style = OptStr("ListParagraph");
            props.numbering = doc::NumRef{*list, std::min(para.list_level, kMaxListLevel)};
        }
        props.align = para.align;
        props.bidi = para.rtl;
        props.spaceBefore = para.space_before;
        props.spaceAfter = para.space_after;
        props.indentLeft = para.indent_left;
        props.indentRight = para.indent_right;
        props.indentFirst = para.indent_first;
        props.lineSpacing = para.line_spacing;
        if (para.page_break_before)
            props.pageBreakBefore = true;
        if (para.section)
            edit.section() = *para.section;
        if (para.mark_ins)
            edit.mark().ins = intern_revision(context, doc::RevisionKind::Insert, *para.mark_ins);
        if (para.mark_del)
            edit.mark().del = intern_revision(context, doc::RevisionKind::Delete, *para.mark_del);
        edit.text() = std::move(content.text);
        edit.runs() = std::move(content.runs);
        edit.objects() = std::move(content.objects);
    }
    doc::normalize_runs(paragraph);
    return paragraph;
}

std::uint32_t clamped_span(std::uint32_t span) { return std::clamp<std::uint32_t>(span, 1, kMaxColSpan); }

std::optional<doc::Table> convert_flow_table(Context& context, const FlowTable& table, std::size_t depth,
                                             std::size_t nesting)
{
    std::vector<const FlowRow*> rows;
    for (const auto& row : table.rows) {
        if (row.cells.empty())
            continue;
        if (rows.size() == kMaxTableRows)
            break;
        rows.push_back(&row);
    }
    if (rows.empty())
        return std::nullopt;
    std::uint64_t widest = 1;
    for (const FlowRow* row : rows) {
        std::uint64_t sum = 0;
        for (const auto& cell : row->cells)
            sum += clamped_span(cell.col_span);
        widest = std::max(widest, sum);
    }
    const auto columns = static_cast<std::uint32_t>(std::min<std::uint64_t>(widest, kMaxTableColumns));

    const auto& section = context.document.lastSection;
    const float available = std::max(
        kMinTableWidth, section.pageW - section.marginLeft - section.marginRight - section.gutter);
    doc::Table out = doc::new_table(1, columns, available);
    if (table.borderless)
        out.props.style.reset();
    out.props.bidiVisual = table.rtl;
    const bool usable_widths =
        table.widths.size() == columns &&
        std::all_of(table.widths.begin(), table.widths.end(), [](float w) { return std::isfinite(w) && w > 1; });
    if (usable_widths) {
        for (std::size_t i = 0; i < columns; ++i)
            out.grid[i] = std::clamp(table.widths[i], kMinColumnWidth, kMaxColumnWidth);
    }
    out.rows.clear();
    out.rows.reserve(rows.size());
    for (const FlowRow* flow_row : rows) {
        doc::Row row;
        row.props.header = std::all_of(flow_row->cells.begin(), flow_row->cells.end(),
                                       [](const FlowCell& cell) { return cell.header; });
        const std::size_t count = std::min(flow_row->cells.size(), kMaxRowCells);
        row.cells.reserve(count);
        std::uint32_t used = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const FlowCell& flow_cell = flow_row->cells[i];
            const std::uint32_t room = columns > used ? columns - used : 1;
            const std::uint32_t span = std::min(room, clamped_span(flow_cell.col_span));
            float width = 0;
            if (used > out.grid.size()) {
                width = doc::kDefaultColumnWidth;
            } else {
                for (std::uint32_t c = used; c < used + span && c < out.grid.size(); ++c)
                    width += out.grid[c];
            }
            doc::Cell cell;
            cell.props.width = width;
            cell.props.span = span;
            cell.props.vmerge = flow_cell.merged         ? doc::VMerge::Continue
                                : flow_cell.row_span > 1 ? doc::VMerge::Restart
                                                         : doc::VMerge::None;
            cell.props.shading = flow_cell.shading;
            if (flow_cell.borders)
                cell.props.borders = *flow_cell.borders;
            cell.blocks = convert_flow_blocks(context, flow_cell.blocks, depth + 1, nesting + 1);
            if (cell.blocks.empty() || cell.blocks.back()->is_table())
                cell.blocks.push_back(doc::share_block(doc::new_paragraph()));
            row.cells.push_back(std::move(cell));
            used += span;
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

std::uint32_t new_list(Context& context, std::span<const FlowBlock> run)
{
    const ListKind own = run.front().para()->list;
    RecordedListKinds recorded;
    for (const auto& block : run) {
        const FlowPara& para = *block.para();
        auto& slot = recorded[std::min(para.list_level, kMaxListLevel)];
        if (!slot)
            slot = para.list;
    }
    if (context.numbered_levels.empty()) {
        context.numbered_levels =
            doc::default_list_levels(doc::ListKind{doc::ListKind::Tag::Number}, 0, kListLevelCount);
        context.bullet_levels = doc::default_list_levels(doc::ListKind{doc::ListKind::Tag::Bullet}, 0, kListLevelCount);
    }
    const auto& numbered = context.numbered_levels;
    const auto& bullets = context.bullet_levels;

    auto& numbering = context.document.numbering.make_mut();
    doc::AbstractNum abstract;
    if (!numbering.abstracts.empty()) {
        std::uint32_t largest = 0;
        for (const auto& a : numbering.abstracts)
            largest = std::max(largest, a.id);
        abstract.id = largest + 1;
    }
    abstract.levels = list_levels_from_templates(numbered, bullets, recorded, own, 0, kListLevelCount);
    doc::Num num;
    num.id = 1;
    if (!numbering.nums.empty()) {
        std::uint32_t largest = 0;
        for (const auto& n : numbering.nums)
            largest = std::max(largest, n.id);
        num.id = largest + 1 == 0 ? 1 : largest + 1;
    }
    num.abstractId = abstract.id;
    numbering.abstracts.push_back(std::move(abstract));
    numbering.nums.push_back(num);
    return num.id;
}

bool is_list_item(const FlowBlock& block)
{
    const FlowPara* para = block.para();
    return para && para->list != ListKind::None;
}

doc::BlockList convert_flow_blocks(Context& context, std::span<const FlowBlock> blocks, std::size_t depth,
                                   std::size_t nesting)
{
    doc::BlockList out;
    if (nesting > kMaxNesting)
        return out;
    std::size_t i = 0;
    while (i < blocks.size()) {
        const FlowBlock& block = blocks[i];
        if (const FlowTable* table = block.table()) {
            ++i;
            if (depth >= kMaxTableDepth) {
                for (const auto& row : table->rows) {
                    for (const auto& cell : row.cells) {
                        auto inner = convert_flow_blocks(context, cell.blocks, kMaxTableDepth, nesting + 1);
                        std::move(inner.begin(), inner.end(), std::back_inserter(out));
                    }
                }
            } else if (auto converted = convert_flow_table(context, *table, depth, nesting)) {
                out.push_back(doc::share_block(std::move(*converted)));
            }
            continue;
        }
        if (!is_list_item(block)) {
            out.push_back(doc::share_block(convert_flow_para(context, *block.para(), std::nullopt)));
            ++i;
            continue;
        }
        std::size_t end = i;
        std::optional<ListKind> top_kind;
        while (end < blocks.size() && is_list_item(blocks[end])) {
            const FlowPara& para = *blocks[end].para();
            if (para.list_level == 0) {
                if (top_kind && *top_kind != para.list)
                    break;
                top_kind = para.list;
            }
            ++end;
        }
        const std::uint32_t list = new_list(context, blocks.subspan(i, end - i));
        for (; i < end; ++i)
            out.push_back(doc::share_block(convert_flow_para(context, *blocks[i].para(), list)));
    }
    return out;
}

bool contains_code(std::span<const FlowBlock> blocks, std::size_t depth)
{
    for (const auto& block : blocks) {
        if (const FlowPara* para = block.para()) {
            if (para->kind == ParaKind::Code)
                return true;
            continue;
        }
        if (depth >= kMaxTableDepth)
            continue;
        for (const auto& row : block.table()->rows) {
            for (const auto& cell : row.cells) {
                if (contains_code(cell.blocks, depth + 1))
                    return true;
            }
        }
    }
    return false;
}

doc::Style code_style()
{
    doc::Style style;
    style.id = std::string(kCodeStyleId);
    style.name = std::string(kCodeStyleId);
    style.kind = doc::StyleKind::Paragraph;
    style.basedOn = OptStr("Normal");
    style.chr.font = OptStr(kCodeFont);
    style.chr.size = kCodeFontSize;
    style.para.spaceBefore = 0;
    style.para.spaceAfter = 0;
    style.para.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 1};
    return style;
}

}

bool blocks_contain_code(std::span<const FlowBlock> blocks) { return contains_code(blocks, 0); }

std::vector<doc::Level> list_levels_from_templates(std::span<const doc::Level> numbered,
                                                   std::span<const doc::Level> bullet,
                                                   const RecordedListKinds& recorded, ListKind own,
                                                   std::uint8_t first, std::uint8_t end)
{
    std::vector<doc::Level> levels;
    for (unsigned i = first; i < end; ++i) {
        ListKind kind = own;
        if (i < recorded.size() && recorded[i])
            kind = *recorded[i];
        const auto templates = kind == ListKind::Bullet ? bullet : numbered;
        if (i < templates.size()) {
            levels.push_back(templates[i]);
        } else {
            doc::Level level;
            level.text = "%1.";
            levels.push_back(std::move(level));
        }
    }
    return levels;
}

doc::Document blocks_to_document(const FlowDoc& flow, const doc::SectionProps& section)
{
    doc::Document document = doc::new_document();
    document.lastSection = section;
    document.numbering = doc::Numbering{};
    if (blocks_contain_code(flow.blocks))
        doc::upsert_style(document.styles.make_mut(), code_style());
    Context context = new_builder_context(document);
    document.body = convert_flow_blocks(context, flow.blocks, 0, 0);
    auto& core = document.core.make_mut();
    core.title = flow.title;
    core.subject = flow.subject;
    core.creator = flow.author;
    core.keywords = flow.keywords;
    core.description = flow.description;
    core.created = flow.created;
    doc::normalize_document(document);
    return document;
}

doc::BlockList rtf_blocks_to_document(doc::Document& document, std::span<const FlowBlock> blocks)
{
    Context context = new_builder_context(document);
    doc::BlockList out = convert_flow_blocks(context, blocks, 0, 0);
    if (out.empty())
        out.push_back(doc::share_block(doc::new_paragraph()));
    return out;
}

}
