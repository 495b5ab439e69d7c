/*
 * Opens and closes the pages of a flow and keeps the vertical limits that blocks are fitted
 * against. When a column is full, move_on goes to the next column or calls begin_page, which
 * aligns the finished page, places its footnotes and then resets the per-page state for a new one.
 * The section pointer, footer top and any page number restart must be set in the flow before a
 * page is opened. Pending footnotes tie the parts together: their height lowers the fitting limit
 * and reduces the space that alignment may distribute.
 */
#include "layout/page_flow.h"

#include "base/assert.h"
#include "layout/notes/note_area.h"
#include "layout/para/para_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::layout {

namespace {

// Page-border sides that do not count still leave this distance from the paper edge when the
// borders are measured from the page.
constexpr float kDefaultPageBorderSpace = 24;
constexpr float kColumnRuleWidth = 0.5F;
constexpr std::size_t kExpectedPageItems = 16;

// Keeps infinities and NaN out of the page's body rectangle.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

bool side_counts(const std::optional<doc::Border>& side)
{
    return side && side->style != doc::BorderStyle::None && side->width > 0;
}

// Depends on being asked before begin_page sets section_started: until then the flag is false and
// the page counts as the section's first. The final return covers a value outside the enumeration.
bool borders_shown(const doc::SectionProps& section, bool section_started)
{
    switch (section.pgDisplay) {
    case doc::PageBorderDisplay::AllPages:
        return true;
    case doc::PageBorderDisplay::FirstPage:
        return !section_started;
    case doc::PageBorderDisplay::NotFirstPage:
        return section_started;
    }
    return true;
}

// Appends the rules of the counting sides in the order top, bottom, left, right; returns how many.
std::uint64_t page_border_rules(const doc::SectionProps& section, std::vector<PageItem>& out)
{
    const auto& borders = *section.pageBorders;
    const bool top = side_counts(borders.top);
    const bool bottom = side_counts(borders.bottom);
    const bool left = side_counts(borders.left);
    const bool right = side_counts(borders.right);
    const auto space = [](bool counts, const std::optional<doc::Border>& side, float fallback) {
        return counts ? side->space : fallback;
    };
    float x0 = 0;
    float x1 = 0;
    float y0 = 0;
    float y1 = 0;
    // Measured from the page, spaces run inwards from the paper edge: a width of 612 and a right
    // space of 24 give x1 = 588. Otherwise they run outwards from the text area: a left margin of
    // 72, no gutter and a space of 4 give x0 = 68. Sides that are not drawn still fix where the
    // adjoining rules end.
    if (section.pgOffsetFrom == doc::PageBorderOffset::Page) {
        x0 = space(left, borders.left, kDefaultPageBorderSpace);
        x1 = section.pageW - space(right, borders.right, kDefaultPageBorderSpace);
        y0 = space(top, borders.top, kDefaultPageBorderSpace);
        y1 = section.pageH - space(bottom, borders.bottom, kDefaultPageBorderSpace);
    } else {
        x0 = section.marginLeft + section.gutter - space(left, borders.left, 0);
        x1 = section.pageW - section.marginRight + space(right, borders.right, 0);
        y0 = section.marginTop - space(top, borders.top, 0);
        y1 = section.pageH - section.marginBottom + space(bottom, borders.bottom, 0);
    }
    const std::size_t before = out.size();
    if (top)
        out.push_back(Rule{*borders.top, {x0, y0}, {x1, y0}});
    if (bottom)
        out.push_back(Rule{*borders.bottom, {x0, y1}, {x1, y1}});
    if (left)
        out.push_back(Rule{*borders.left, {x0, y0}, {x0, y1}});
    if (right)
        out.push_back(Rule{*borders.right, {x1, y0}, {x1, y1}});
    return out.size() - before;
}

void column_separator_rules(const doc::SectionProps& section, const std::vector<doc::ColumnBox>& boxes, float top,
                            float bottom, std::vector<PageItem>& out)
{
    if (!section.columns.separator || boxes.size() < 2)
        return;
    doc::Border line;
    line.style = doc::BorderStyle::Single;
    line.width = kColumnRuleWidth;
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
        // Neighbouring boxes may run right to left, so each pair is ordered by x before the gap is
        // measured. With boxes at 0 (200 wide) and 224, a left margin of 72 and no gutter, the
        // rule stands at 72 + 212 = 284.
        const auto& a = boxes[i].x <= boxes[i + 1].x ? boxes[i] : boxes[i + 1];
        const auto& b = boxes[i].x <= boxes[i + 1].x ? boxes[i + 1] : boxes[i];
        const float x = section.marginLeft + section.gutter + (a.x + a.width + b.x) / 2;
        out.push_back(Rule{line, {x, top}, {x, bottom}});
    }
}

}

// The special members are defaulted here because the header only declares Exclusion, and a vector
// of it needs the complete type to be copied or destroyed. A copied flow points at the same
// section, which it does not own.
PageFlow::PageFlow() = default;
PageFlow::~PageFlow() = default;
PageFlow::PageFlow(const PageFlow&) = default;
PageFlow& PageFlow::operator=(const PageFlow&) = default;
PageFlow::PageFlow(PageFlow&&) noexcept = default;
PageFlow& PageFlow::operator=(PageFlow&&) noexcept = default;

float text_width(const doc::SectionProps& section)
{
    return std::max(section.pageW - section.marginLeft - section.marginRight - section.gutter, doc::kMinTextExtent);
}

float note_reserve(const PageFlow& flow)
{
    if (flow.pending_notes.empty())
        return 0;
    // The first pending note alone picks the separator, so a continued note has to stand at the
    // front to get the continuation one. Without separator content, notes of 20 and 30 reserve 12
    // + 20 + 30 = 62.
    const auto slot = flow.pending_notes.front().continued ? NoteSlotKind::ContinuationSeparator
                                                            : NoteSlotKind::Separator;
    const auto& separator = flow.note_separators[static_cast<std::size_t>(slot)];
    float reserve = separator ? separator->height : kEmptySeparatorHeight;
    for (const auto& note : flow.pending_notes)
        reserve += note.height;
    return reserve;
}

void apply_vertical_alignment(PageFlow& flow)
{
    if (flow.endless || flow.pages.empty() || flow.valign == doc::PageVAlign::Top)
        return;
    auto& body = flow.pages.back().body;
    // Measured from body_bottom rather than limit_bottom, which a column-balancing trial may have
    // lowered.
    const float free = flow.body_bottom - note_reserve(flow) - flow.cursor_y;
    if (flow.valign == doc::PageVAlign::Center || flow.valign == doc::PageVAlign::Bottom) {
        const float factor = flow.valign == doc::PageVAlign::Center ? 0.5F : 1.0F;
        const float dy = factor * std::max(free, 0.0F);
        // Starting at first_body_item leaves page borders and column rules in place.
        for (std::size_t i = flow.first_body_item; i < body.size(); ++i)
            offset_item(body[i], 0, dy);
        return;
    }
    // Vertical justification shares the free space among the gaps between blocks; columns would
    // have to be justified one by one, which no section asks for.
    if (flow.column_boxes.size() > 1)
        return;
    const std::uint64_t mark = flow.page_marks.empty() ? 0 : flow.page_marks.back();
    const std::uint64_t count = body.size() > mark ? body.size() - mark : 0;
    std::vector<std::uint64_t> gaps;
    for (const auto gap : flow.gap_items) {
        // A gap at the first body item is dropped, so the first block stays at the top and space
        // goes only between blocks.
        if (gap > flow.first_body_item && gap < count)
            gaps.push_back(gap);
    }
    std::sort(gaps.begin(), gaps.end());
    // An index recorded twice would otherwise take two shares of the space.
    gaps.erase(std::unique(gaps.begin(), gaps.end()), gaps.end());
    // Written as a negation so that a NaN also ends here.
    if (!(free > 0) || gaps.empty())
        return;
    const float step = free / static_cast<float>(gaps.size());
    for (std::uint64_t i = flow.first_body_item + mark; i < body.size(); ++i) {
        // k is the number of gaps at or before the item. With gaps at 5 and 9 and 30 free, the
        // step is 15: items 5 to 8 move by 15, and those from 9 on by 30.
        const auto k = static_cast<std::size_t>(std::upper_bound(gaps.begin(), gaps.end(), i - mark) - gaps.begin());
        if (k > 0)
            offset_item(body[i], 0, static_cast<float>(k) * step);
    }
}

float column_width(const PageFlow& flow)
{
    if (flow.column_index < flow.column_boxes.size())
        return flow.column_boxes[flow.column_index].width;
    return text_width(*flow.section);
}

float column_x(const PageFlow& flow)
{
    const float x = flow.column_index < flow.column_boxes.size() ? flow.column_boxes[flow.column_index].x : 0.0F;
    return flow.section->marginLeft + flow.section->gutter + x;
}

bool at_body_top(const PageFlow& flow) { return flow.cursor_y <= flow.body_top + kFitTolerance; }

void move_on(PageFlow& flow, std::uint64_t first_block, float body_top)
{
    if (flow.column_index + 1 < flow.column_boxes.size()) {
        // The cursor is about to return to the top, so the depth of the deepest column so far is
        // saved first.
        flow.columns_bottom = std::max(flow.columns_bottom, flow.cursor_y);
        ++flow.column_index;
        flow.cursor_y = flow.body_top;
        return;
    }
    begin_page(flow, first_block, body_top);
}

void begin_page(PageFlow& flow, std::uint64_t first_block, float body_top)
{
    CALVERA_ASSERT(flow.section);
    const doc::SectionProps& section = *flow.section;
    const float top = body_top;

    // Alignment must run before anything is reset: it reads the closing page's gap items, first
    // body item, pending notes and valign. It also shifts every item to the end of the body list,
    // so it comes before the footnotes are placed.
    apply_vertical_alignment(flow);
    if (!flow.pages.empty())
        place_page_footnotes(flow);

    flow.page_notes_beneath_text = flow.notes_beneath_text;
    flow.page_exclusions.clear();
    flow.page_kept_apart.clear();
    flow.page_frames.clear();
    flow.last_frame.reset();
    flow.gap_items.clear();

    if (section.lineNumbers && section.lineNumbers->restart == doc::LineNumberRestart::Page)
        flow.line_counter = 0;

    // A restart number is used once and then cleared. Otherwise the number goes up by one and
    // stays at the maximum instead of wrapping to 0.
    if (flow.pending_page_number) {
        flow.page_number = *flow.pending_page_number;
        flow.pending_page_number.reset();
    } else if (flow.page_number < std::numeric_limits<std::uint32_t>::max()) {
        ++flow.page_number;
    }

    const float page_height = flow.endless ? kEndlessPageHeight : section.pageH;
    const float margin_bottom = section.pageH - section.marginBottom;
    // The footer may raise the bottom only to 36 below the top, and the bottom margin still caps
    // the result. With a top of 72 and a margin bottom of 720, a footer top of 700 gives 700 and
    // one of 80 gives 108. A NaN operand is passed over in favour of the other value.
    const float inner = std::isnan(top + kMinBodyHeight) ? flow.footer_top : std::fmax(flow.footer_top, top + kMinBodyHeight);
    const float bottom = std::isnan(inner) ? margin_bottom : std::fmin(margin_bottom, inner);

    std::vector<PageItem> decorations;
    // Room for a page of paragraphs, so that the body list grows without moving its items.
    decorations.reserve(kExpectedPageItems);
    std::uint64_t border_items = 0;
    if (!flow.endless) {
        if (section.pageBorders && borders_shown(section, flow.section_started))
            border_items = page_border_rules(section, decorations);
        column_separator_rules(section, doc::section_column_widths(section), top, bottom, decorations);
    }
    // Taken before the list is moved into the page; items below this index are decorations, which
    // alignment must not shift.
    flow.first_body_item = decorations.size();

    flow.valign = section.valign;
    flow.section_started = true;

    LayoutPage page;
    page.body = std::move(decorations);
    page.section = flow.section_index;
    page.border_items = border_items;
    // Margins may be negative, hence the absolute values. The height is held at kMinBodyHeight
    // even where the bottom margin leaves less.
    page.body_rect = Rect{finite_or_zero(std::fabs(section.marginLeft + section.gutter)),
                          finite_or_zero(std::fabs(top)), finite_or_zero(text_width(section)),
                          finite_or_zero(std::fmax(bottom - top, kMinBodyHeight))};
    page.first_block = first_block;
    page.width = section.pageW;
    page.height = page_height;
    page.number = flow.page_number;
    flow.pages.push_back(std::move(page));
    // Gives the new page its own mark, which alignment reads from the back of the list.
    flow.page_marks.push_back(0);

    flow.column_boxes = doc::section_column_widths(section);
    flow.column_index = 0;
    flow.body_top = top;
    flow.cursor_y = top;
    flow.body_bottom = flow.endless ? kEndlessBodyLimit : bottom;
    flow.limit_bottom = flow.body_bottom;
    // Remainders from the previous page become the first notes of this one. An endless page leaves
    // them where they are. The clear after the move makes the list certainly empty.
    if (!flow.carried_notes.empty() && !flow.endless) {
        flow.pending_notes = std::move(flow.carried_notes);
        flow.carried_notes.clear();
    }
    flow.columns_bottom = flow.body_top;
    flow.content_bottom = flow.body_top;
    // Runs last because it needs the new page in the list, its body_top and body_bottom, and the
    // carried notes, whose height then counts from the start of the page.
    limit_bottom_by_notes(flow);
}

void limit_bottom_by_notes(PageFlow& flow)
{
    flow.limit_bottom = flow.body_bottom - note_reserve(flow);
    // The trial's page is an index, so page 3 matches while four pages exist. With body_top 72,
    // body_bottom 720 and 62 reserved the limit is 658; a trial height of 200 lowers it to 272. A
    // NaN height leaves the limit alone.
    if (flow.balance_limit && flow.balance_limit->page + 1 == flow.pages.size()) {
        const float limit = flow.body_top + flow.balance_limit->height;
        if (!std::isnan(limit))
            flow.limit_bottom = std::fmin(flow.limit_bottom, limit);
    }
}

}
