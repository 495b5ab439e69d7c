// What the parser's control words close: paragraphs, cells, rows and tables, sections,
// headers and footers, pictures and bookmarks.

#include "formats/rtf/rtf_parser.h"
#include "doc/props/bounds.h"
#include "formats/import_warnings.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <utility>

namespace calvera::formats::rtf::detail {

namespace {

// Deeper tables than this are read into the cells of the deepest one.
constexpr std::size_t kMaxTableDepth = 8;

// Depth 0 means body text, 1 the outer table and 2 or more a table nested in a cell. A positive
// itap decides by itself, even without in_table; the flag counts only when itap is 0. An itap of
// 12 gives 8.
std::size_t paragraph_depth(const GroupState& s)
{
    if (s.itap >= 1)
        return std::min<std::size_t>(s.itap, kMaxTableDepth);
    return s.in_table ? 1 : 0;
}

}

void Parser::end_paragraph(bool nested)
{
    // The text is taken and the story's paragraph replaced before anything else, so the next
    // paragraph starts empty. The formatting in m_state is left as it is and carries over until
    // pard resets it.
    FlowPara para;
    para.inlines = std::move(m_story.para.inlines);
    m_story.para = FlowPara{};
    const GroupState& s = m_state;

    // The first source that fits decides the kind: the style's name, then the outline level, then
    // the empty paragraph with a bottom border.
    bool kind_set = false;
    if (auto it = m_style_names.find(s.style_number); it != m_style_names.end()) {
        const std::string lower = base::to_ascii_lower(it->second);
        if (lower.starts_with("heading")) {
            // "heading 2" leaves "2" and "heading +3" leaves "3" once the plus is gone. "heading 1
            // char" leaves "1 char", which is longer than three characters and so is no heading.
            std::string_view rest = base::trim_whitespace(std::string_view(lower).substr(7));
            if (rest.starts_with('+'))
                rest.remove_prefix(1);
            const auto number = rest.size() <= 3 ? base::parse_unsigned_number(rest, 255, base::PlusSign::Refused)
                                                 : std::nullopt;
            if (number) {
                para.kind = flow::ParaKind::Heading;
                // Levels are kept within 1 to 6: "heading 0" becomes level 1 and "heading 9" level
                // 6.
                para.heading_level = static_cast<std::uint8_t>(*number == 0 ? 1 : std::min<std::uint64_t>(*number, 6));
                kind_set = true;
            }
        }
        // Style 0, which is also what pard sets, can be a heading by its name but never code, a
        // title or a quote.
        if (!kind_set && s.style_number != 0) {
            if (lower == "code" || lower == "plain text" || lower == "html preformatted") {
                para.kind = flow::ParaKind::Code;
                kind_set = true;
            } else if (lower == "title") {
                para.kind = flow::ParaKind::Title;
                kind_set = true;
            } else if (lower == "quote" || lower == "intense quote") {
                para.kind = flow::ParaKind::Quote;
                kind_set = true;
            }
        }
    }
    // Outline levels count from 0, so 0 gives heading 1 and 4 gives heading 5, while 5 to 8 all
    // give heading 6. Level 9 stands for body text and makes no heading.
    if (!kind_set && s.outline_level && *s.outline_level < 9) {
        para.kind = flow::ParaKind::Heading;
        para.heading_level = static_cast<std::uint8_t>(*s.outline_level < 5 ? *s.outline_level + 1 : 6);
        kind_set = true;
    }
    if (!kind_set && para.inlines.empty() && m_story.rule_candidate)
        para.kind = flow::ParaKind::Rule;
    // Cleared whether or not it was used. Otherwise a border word seen for this paragraph could
    // turn a later empty one into a rule.
    m_story.rule_candidate = false;

    para.align = s.align;
    para.page_break_before = s.page_break_before;
    para.rtl = s.rtl;
    // The sign and the multiple flag choose the rule: -240 is exactly 12 points, 360 with the flag
    // is 1.5 lines, and 360 without it is at least 18 points. Zero leaves the spacing unset.
    if (s.line_spacing < 0)
        para.line_spacing =
            doc::LineSpacing{doc::LineRule::Exactly, clampf(twips(-s.line_spacing), 1, doc::kMaxLength)};
    else if (s.line_spacing > 0 && s.multiple_spacing)
        para.line_spacing =
            doc::LineSpacing{doc::LineRule::Multiple, clampf(static_cast<float>(s.line_spacing) / 240.0f, 0.06f, 132)};
    else if (s.line_spacing > 0)
        para.line_spacing = doc::LineSpacing{doc::LineRule::AtLeast, std::min(twips(s.line_spacing), doc::kMaxLength)};
    const auto spacing = [](std::optional<std::int32_t> v) -> std::optional<float> {
        if (!v)
            return std::nullopt;
        // Negative spacing becomes zero, while the indents below may stay negative, as a hanging
        // first line needs. In both, a value that was not given stays absent instead of turning
        // into zero.
        return std::max(clampf(twips(*v), -doc::kMaxLength, doc::kMaxLength), 0.0f);
    };
    const auto indent = [](std::optional<std::int32_t> v) -> std::optional<float> {
        if (!v)
            return std::nullopt;
        return clampf(twips(*v), -doc::kMaxLength, doc::kMaxLength);
    };
    para.space_before = spacing(s.space_before);
    para.space_after = spacing(s.space_after);
    para.indent_left = indent(s.indent_left);
    para.indent_right = indent(s.indent_right);
    para.indent_first = indent(s.indent_first);
    if (has_visible_border(s.borders))
        para.borders = to_borders(s.borders);

    // The override number leads to a list id and that to the list's levels, each true if numbered.
    // If any step finds nothing, the paragraph is still a list item, but with a bullet.
    if (s.list_override) {
        const std::uint8_t level = std::min<std::uint8_t>(s.list_level, 8);
        bool numbered = false;
        if (auto o = m_overrides.find(*s.list_override); o != m_overrides.end())
            if (auto l = m_lists.find(o->second); l != m_lists.end() && level < l->second.size())
                numbered = l->second[level];
        para.list = numbered ? flow::ListKind::Ordered : flow::ListKind::Bullet;
        para.list_level = level;
    }

    // This has to follow the choice of kind, which decides what each run gives up. Pictures and
    // bookmarks are inlines too, but have no style to change.
    for (FlowInline& item : para.inlines) {
        auto* span = std::get_if<flow::FlowSpan>(&item.value);
        if (!span)
            continue;
        // A heading keeps the size and weight its runs give it: RTF writes a heading's look on its
        // runs, and that look is the document's, not the one our heading styles have.
        switch (para.kind) {
        case flow::ParaKind::Title: span->style.size.reset(); break;
        case flow::ParaKind::Quote: span->style.italic = false; break;
        case flow::ParaKind::Code:
            span->style.size.reset();
            span->style.bold = false;
            span->style.code = false;
            span->style.font = std::nullopt;
            break;
        default: break;
        }
    }
    // end_row and end_header read this flag to see whether text is still waiting to be closed.
    m_story.has_text = false;

    std::size_t depth = paragraph_depth(s);
    // The cell words pass nested as true: their text belongs to a cell even when neither itap nor
    // in_table says so.
    if (nested && depth == 0)
        depth = 1;
    // Tables deeper than this paragraph are over and must go into their parent cell first, or they
    // would land after the text that follows them. The outer table is not closed here, hence the
    // minimum of 1.
    close_nested(std::max<std::size_t>(depth, 1));
    if (depth >= 1) {
        table_at(depth).cell_blocks.emplace_back(std::move(para));
    } else {
        // A body paragraph ends the outer table. The table is added to the blocks first, which
        // keeps the document's order.
        finish_table();
        m_story.blocks.emplace_back(std::move(para));
    }
}

// Depth 1 is the story's own table and depth 2 is nested[0]; missing levels are created on the
// way. The reference points into m_story, so fetch it again after a call that may add or close
// nested tables.
TableState& Parser::table_at(std::size_t depth)
{
    if (depth <= 1)
        return m_story.table;
    const std::size_t index = std::min(depth, kMaxTableDepth) - 2;
    if (m_story.nested.size() <= index)
        m_story.nested.resize(index + 1);
    return m_story.nested[index];
}

// At least depth 1, so that row words such as trowd find the outer table even before intbl has
// been read.
TableState& Parser::current_table() { return table_at(std::max<std::size_t>(paragraph_depth(m_state), 1)); }

// Closes the nested tables deeper than the given depth, innermost first. With tables open at
// depths 2 and 3, a call with 2 closes only the one at 3. The depth must be at least 1: with 0 the
// loop would go on after nested is empty.
void Parser::close_nested(std::size_t depth)
{
    while (m_story.nested.size() + 1 > depth) {
        TableState inner = std::move(m_story.nested.back());
        m_story.nested.pop_back();
        std::optional<FlowTable> table = take_table(inner);
        // The inner table has been popped by now, so size() + 1 is the depth of its parent. A
        // nested table that never got a row leaves nothing behind.
        if (table)
            table_at(m_story.nested.size() + 1).cell_blocks.emplace_back(std::move(*table));
    }
}

void Parser::end_cell()
{
    // The paragraph may itself lie in a nested table. It is stored at its own depth first, and
    // close_nested then folds that table into the outer cell before the cell is built.
    end_paragraph(true);
    close_nested(1);
    end_cell_of(m_story.table);
}

void Parser::end_cell_of(TableState& t)
{
    std::vector<FlowBlock> blocks = std::move(t.cell_blocks);
    t.cell_blocks.clear();
    // The blocks were taken out before this test, so the content of a cell over the limit is
    // dropped and does not spill into the next cell.
    if (t.cells.size() >= kMaxRowCells) {
        import_warning(kRowCellsDropped);
        return;
    }
    FlowCell cell;
    cell.blocks = std::move(blocks);
    t.cells.push_back(std::move(cell));
}

void Parser::end_row()
{
    // Text after the last cell word gets a cell of its own instead of slipping into the next row.
    if (m_story.has_text)
        end_cell();
    close_nested(1);
    end_row_of(m_story.table);
}

// Cells and definitions are paired by position only here, so a row's definition may come before or
// after its text. The definitions stay afterwards, and a row without its own trowd uses those of
// the row before.
void Parser::end_row_of(TableState& t)
{
    std::vector<FlowCell> cells = std::move(t.cells);
    t.cells.clear();
    FlowRow row;
    std::vector<std::int32_t> bounds;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellDef* def = i < t.defs.size() ? &t.defs[i] : nullptr;
        // A continued cell gives its width to the cell on its left and its own content is dropped.
        // With right edges 1000, 2000 and 3000 and the second cell continued, two cells remain,
        // with edges 2000 and 3000 and spans 2 and 1. The first cell of a row has nothing to join
        // and stays.
        if (def && def->hmerge == Merge::Continue && !row.cells.empty()) {
            bounds.back() = def->right;
            row.cells.back().col_span = std::min<std::uint32_t>(row.cells.back().col_span + 1, 63);
            continue;
        }
        // A cell without a definition gets edge 0, which makes take_table give up the column grid
        // for the whole table.
        bounds.push_back(def ? def->right : 0);
        FlowCell cell = std::move(cells[i]);
        if (def) {
            if (has_visible_border(def->borders))
                cell.borders = to_borders(def->borders);
            cell.shading = def->shading;
            // The rows below are not known yet, so 2 only marks the start of a vertical merge and
            // is no count of rows.
            if (def->vmerge == Merge::First)
                cell.row_span = 2;
            cell.merged = def->vmerge == Merge::Continue;
        }
        cell.header = t.header_row;
        row.cells.push_back(std::move(cell));
    }
    // Rows and boundaries grow together, because take_table matches them by index. A single
    // right-to-left row makes the whole table right-to-left.
    if (!row.cells.empty() && t.rows.size() < kMaxRows - 1) {
        t.rows.push_back(std::move(row));
        t.boundaries.push_back(std::move(bounds));
        if (t.row_rtl)
            t.table_rtl = true;
    } else if (!row.cells.empty()) {
        import_warning(kTableRowsDropped);
    }
}

void Parser::finish_table()
{
    close_nested(1);
    if (std::optional<FlowTable> table = take_table(m_story.table))
        m_story.blocks.emplace_back(std::move(*table));
}

// Builds a table from the collected rows and clears them, so the same state can serve the next
// table. Placing the result is left to the caller, and without rows there is none.
std::optional<FlowTable> Parser::take_table(TableState& t)
{
    // The document may leave the table without a last cell or row word. What is still open is
    // closed here so that its text is kept.
    if (!t.cell_blocks.empty()) {
        FlowCell cell;
        cell.blocks = std::move(t.cell_blocks);
        t.cell_blocks.clear();
        if (t.cells.size() < kMaxRowCells)
            t.cells.push_back(std::move(cell));
        else
            import_warning(kRowCellsDropped);
        end_row_of(t);
    } else if (!t.cells.empty()) {
        end_row_of(t);
    }
    if (t.rows.empty())
        return std::nullopt;
    // The grid holds each distinct right edge of all rows. Rows with edges 2000, 4000 and 1000,
    // 4000 give the grid 1000, 2000, 4000: the first row's cells span 2 and 1 columns, the second
    // row's 1 and 2, and the widths are 50, 50 and 100 points.
    std::vector<std::int32_t> grid;
    for (const auto& bounds : t.boundaries)
        for (const std::int32_t b : bounds)
            if (b > 0)
                grid.push_back(b);
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());

    // The grid counts only if it has at most 63 columns and every row has one positive, rising
    // edge per cell. Otherwise the table gets no widths and the cells keep the spans that
    // end_row_of gave them.
    bool usable = !grid.empty() && grid.size() <= 63 && t.boundaries.size() == t.rows.size();
    for (std::size_t r = 0; usable && r < t.rows.size(); ++r) {
        const auto& bounds = t.boundaries[r];
        if (bounds.size() != t.rows[r].cells.size() || bounds.empty() || bounds.front() <= 0) {
            usable = false;
            break;
        }
        for (std::size_t i = 1; i < bounds.size(); ++i)
            if (bounds[i] <= bounds[i - 1])
                usable = false;
    }
    FlowTable table;
    if (usable) {
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            std::int32_t previous = 0;
            for (std::size_t i = 0; i < t.rows[r].cells.size(); ++i) {
                const std::int32_t right = t.boundaries[r][i];
                const auto lines = static_cast<std::uint32_t>(std::count_if(
                    grid.begin(), grid.end(), [&](std::int32_t g) { return g > previous && g <= right; }));
                t.rows[r].cells[i].col_span = std::max<std::uint32_t>(lines, 1);
                previous = right;
            }
        }
        std::int32_t previous = 0;
        for (const std::int32_t g : grid) {
            table.widths.push_back(twips(g - previous));
            previous = g;
        }
    }
    table.rows = std::move(t.rows);
    table.borderless = true;
    table.rtl = t.table_rtl;
    t.rows.clear();
    t.boundaries.clear();
    t.table_rtl = false;
    return table;
}

doc::SectionProps Parser::page_setup() const
{
    const SectionSettings& s = m_section;
    const PageSettings& d = m_page;
    const auto pick = [](const Given<std::int32_t>& section, const Given<std::int32_t>& document, float lo, float hi,
                         float fallback) {
        // The section's value hides the document's even when it is out of range. A section width
        // of 1000 twips is 50 points, below 72, and so gives 612 whatever paperw says.
        const Given<std::int32_t>* source = section.given ? &section : document.given ? &document : nullptr;
        if (!source)
            return fallback;
        const float v = twips(source->value);
        return std::isfinite(v) && v >= lo && v <= hi ? v : fallback;
    };
    const Given<std::int32_t> none;
    doc::SectionProps out;
    out.pageW = pick(s.page_w, d.paper_w, 72, doc::kMaxLength, 612);
    out.pageH = pick(s.page_h, d.paper_h, 72, doc::kMaxLength, 792);
    out.marginLeft = pick(s.margin_l, d.margin_l, 0, 720, 72);
    out.marginRight = pick(s.margin_r, d.margin_r, 0, 720, 72);
    out.marginTop = pick(s.margin_t, d.margin_t, 0, 720, 72);
    out.marginBottom = pick(s.margin_b, d.margin_b, 0, 720, 72);
    out.header = pick(s.header, none, 0, 720, 36);
    out.footer = pick(s.footer, none, 0, 720, 36);
    out.columns.space = s.col_space.given ? clampf(twips(s.col_space.value), 0, doc::kMaxLength) : 36;

    // A section with its own page size is turned only by its own landscape word. The document's
    // flag counts only for sections that give no size.
    const bool landscape = s.page_w.given || s.page_h.given ? s.landscape : (s.landscape || d.landscape);
    // A page already written wider than high is not turned again.
    if (landscape && out.pageW < out.pageH)
        std::swap(out.pageW, out.pageH);
    // Margins that leave less than an inch of text are both replaced: 300 and 300 on a width of
    // 612 leave 12 points, so each becomes 72.
    if (out.pageW - out.marginLeft - out.marginRight < 72)
        out.marginLeft = out.marginRight = 72;
    if (out.pageH - out.marginTop - out.marginBottom < 72)
        out.marginTop = out.marginBottom = 72;
    out.columns.count = s.cols.given ? static_cast<std::uint32_t>(std::clamp(s.cols.value, 1, 45)) : 1;
    out.columns.separator = s.separator;
    // A start number has no effect without pgnrestart. A restart without a number begins at 1, and
    // numbers below 1 become 0.
    if (s.restart) {
        out.pageNumStart = s.page_start.given
                               ? static_cast<std::uint32_t>(s.page_start.value < 1 ? 0 : std::min(s.page_start.value, 32767))
                               : 1u;
        out.pageNumSet = true;
    }
    out.titlePage = s.title_page;
    static constexpr doc::SectionStart kStarts[] = {doc::SectionStart::NextPage, doc::SectionStart::Continuous,
                                                    doc::SectionStart::EvenPage, doc::SectionStart::OddPage,
                                                    doc::SectionStart::NextColumn};
    // The order of kStarts, like that of kFormats below, must match the numbers section_word
    // stores, as they are used as indexes without a check.
    out.start = kStarts[s.break_kind];
    static constexpr doc::NumFormat kFormats[] = {doc::NumFormat::Decimal, doc::NumFormat::UpperRoman,
                                                  doc::NumFormat::LowerRoman, doc::NumFormat::UpperLetter,
                                                  doc::NumFormat::LowerLetter};
    out.pageNumFormat = kFormats[s.number_format];
    // Taken from the final size and not from the flags, so it also holds for pages given wide from
    // the start.
    out.landscape = out.pageW > out.pageH;
    return out;
}

void Parser::section_break()
{
    // Ended before the tests, so the text is closed even where the break itself is ignored: in a
    // header or footer, in a table or over the limit.
    end_paragraph(false);
    if (m_header_kind || m_state.in_table || m_section_breaks >= kMaxSectionBreaks)
        return;
    ++m_section_breaks;
    // A section's properties sit on its last paragraph, which the call above has normally just
    // added.
    if (!m_story.blocks.empty())
        if (FlowPara* last = m_story.blocks.back().para())
            last->section = page_setup();
    // Each counted break files the headers of the section it ends, and the next section starts
    // with none. m_section is kept, so its settings carry on until sectd.
    m_finished_lists.push_back(std::move(m_header_list));
    m_header_list.clear();
}

// Sets the body aside so that the same paragraph and table methods can fill the header's story.
// There is room for one saved body, so end_header must run before this is called again.
void Parser::begin_header(StoryKind kind, PageSet pages)
{
    m_saved_body = std::move(m_story);
    m_story = Story{};
    m_state.in_table = false;
    m_header_kind = kind;
    m_header_pages = pages;
    m_header_depth = depth();
}

void Parser::end_header()
{
    // The last paragraph of a header often has no par word, so open text is closed here, and then
    // any open table, before the blocks are taken.
    if (m_story.has_text || !m_story.para.inlines.empty())
        end_paragraph(false);
    finish_table();
    std::vector<FlowBlock> blocks = std::move(m_story.blocks);
    m_story = std::move(m_saved_body);
    m_saved_body = Story{};
    // m_header_kind must still be set here, so this may only run after begin_header.
    const StoryKind kind = *m_header_kind;
    const PageSet pages = m_header_pages;
    m_header_kind.reset();
    // A later story of the same kind for the same pages replaces the earlier one. It is removed
    // before the limit is tested, so a replacement still fits into a full list.
    std::erase_if(m_header_list, [&](const HeaderStory& s) { return s.kind == kind && s.pages == pages; });
    if (m_header_list.size() >= kMaxHeaderStories)
        return;
    m_header_list.push_back(HeaderStory{kind, pages, std::move(blocks)});
}

void Parser::end_picture()
{
    // Taken and reset at once, so a picture that is dropped below leaves no size or data for the
    // next one.
    PictureState picture = std::move(m_picture);
    m_picture = PictureState{};
    if (picture.blip == PictureState::Blip::None || picture.data.empty())
        return;
    // The scales are percentages of the goal size: 100 points at 50 give 50. The given flags go
    // along with the result, since a size that was never set has no meaning.
    float width = picture.goal_w.value;
    float height = picture.goal_h.value;
    if (picture.scale_x > 0)
        width *= static_cast<float>(picture.scale_x) / 100.0f;
    if (picture.scale_y > 0)
        height *= static_cast<float>(picture.scale_y) / 100.0f;
    auto image = flow::image_from_bytes(std::move(picture.data), picture.goal_w.given, picture.goal_h.given, width,
                                        height, "");
    if (!image)
        return;
    m_story.para.inlines.push_back(FlowInline{std::move(*image)});
    m_story.has_text = true;
}

void Parser::end_bookmark()
{
    m_bookmark_depth.reset();
    std::string name = trim_copy(m_bookmark_buffer);
    m_bookmark_buffer.clear();
    if (name.empty())
        return;
    m_story.para.inlines.push_back(FlowInline{FlowInline::Bookmark{std::move(name)}});
    // Counts as text, so that a cell or header holding only a bookmark is still closed and the
    // bookmark kept.
    m_story.has_text = true;
}

}
