/*
 * Measures how much room a section's headers and footers take from its pages, opens the section's
 * first page with that room kept, and lays the headers and footers out on finished pages.
 * measure_band gives the heights ahead of the pages they apply to; decorate_page later lays the
 * chosen parts out again with the page's own number and counts. inherited_headers supplies the
 * parts at both stages. Mirroring the margins also shifts header and footer items, so it has to
 * follow the decorations. open_page_matches stands apart: it compares the page being filled with
 * one from an earlier run.
 */
#include "layout/page_driver_internal.h"

#include "doc/props/resolve.h"
#include "layout/block_flow.h"
#include "layout/column_balance.h"
#include "layout/flow_record.h"
#include "layout/line_numbers.h"
#include "layout/notes/note_area.h"
#include "layout/outline_visibility.h"
#include "layout/para/field_results.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"
#include "layout/paragraph_layout_key.h"
#include "layout/run_preparation.h"
#include "layout/table_flow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace calvera::layout {

namespace {

// The result is a flag, not a size: 0 when no part is named or the store has none under that id, 1
// when one was laid out. The height comes back through the last parameter, so a part of zero
// height stays distinct from a missing one.
float measure_band(LayoutState& state, const doc::SectionProps& section, std::optional<std::uint32_t> part,
                   std::optional<FlowArea> area, float& height)
{
    height = 0;
    if (!part)
        return 0;
    const auto* found = state.document->parts->get(*part);
    if (!found)
        return 0;
    // The watch is off while the band is laid out and then gets back the value it had, so
    // measuring leaves the caller's setting as it was.
    const bool watch = state.watch_total_page_fields;
    state.watch_total_page_fields = false;
    BlockFlow flow;
    layout_blocks(flow, state, doc::StoryRef::part(*part), found->blocks, {}, text_width(section), false, nullptr, 0,
                  area);
    state.watch_total_page_fields = watch;
    height = flow.height;
    return 1;
}

bool is_horizontal(const doc::SectionProps& section)
{
    return section.textDirection == doc::TextDirection::Horizontal;
}

bool at_top(const PageFlow& flow) { return at_body_top(flow); }

}

SectionBands measure_section_bands(LayoutState& state, const std::vector<doc::SectionEntry>& sections,
                                   std::size_t index, const doc::SectionProps& section, bool screen)
{
    const doc::HeaderSet headers = inherited_headers(sections, index, false);
    const doc::HeaderSet footers = inherited_headers(sections, index, true);
    SectionBands bands;
    bands.body_top = bands.first_body_top = section.marginTop;
    // When this branch is skipped, both body tops stay at the top margin and both footer tops at
    // kNoFooterTop.
    if (is_horizontal(section) && !screen) {
        bands.body_top = measure_header_band(state, section, headers.primary);
        // A title page without a first-page header measures as no part and so gets the plain top
        // margin; it does not fall back to the primary header's height. The footer below follows
        // the same rule.
        bands.first_body_top =
            section.titlePage ? measure_header_band(state, section, headers.first) : bands.body_top;
        bands.footer_top = measure_footer_band(state, section, footers.primary);
        bands.first_footer_top =
            section.titlePage ? measure_footer_band(state, section, footers.first) : bands.footer_top;
    }
    return bands;
}

// Sets flow.section and flow.section_index only around a blank page and then puts the new section
// back, so on the other paths they must already name the section being opened.
void open_section(const SectionOpening& opening, LayoutState& state, PageFlow& flow)
{
    const auto& sections = opening.sections;
    const auto& records = opening.records;
    const std::size_t i = opening.index;
    const doc::SectionProps& section = records[i];
    const doc::SectionStart start = opening.start;
    const doc::TextDirection previous_direction = opening.previous_direction;
    const std::size_t first_block = opening.first_block;
    const SectionBands& bands = opening.bands;
    const doc::Settings& settings = opening.settings;
    const bool screen = opening.screen;

    // A continuous section whose text direction changes, or that comes before any page exists,
    // takes the other branch and opens a page.
    if (start == doc::SectionStart::Continuous && section.textDirection == previous_direction &&
        !flow.pages.empty()) {
        flow.section_started = true;
        flow.column_boxes = doc::section_column_widths(section);
        flow.column_index = 0;
        // The new columns start below the deepest of the old ones: with the cursor at 300 and
        // columns_bottom at 420 they start at 420. NaN is tested first because std::max would
        // return it when it is the first argument.
        const float y = std::isnan(flow.cursor_y) ? flow.columns_bottom
                                                  : std::max(flow.cursor_y, flow.columns_bottom);
        // The body top moves down as well, so at_top holds here and further columns on this page
        // begin below the earlier section's text.
        flow.body_top = flow.cursor_y = flow.columns_bottom = y;
    } else {
        // Takes back a page that a page break opened and nothing filled, so the section does not
        // leave it empty behind it. Requiring two pages means one is still there after the pop,
        // and page_marks has to shrink together with pages.
        if (flow.skip_space_before && at_top(flow) && flow.pending_notes.empty() && flow.pages.size() >= 2 &&
            flow.pages.back().body.size() == flow.first_body_item) {
            flow.pages.pop_back();
            flow.page_marks.pop_back();
            if (flow.page_number > 0)
                --flow.page_number;
            flow.skip_space_before = false;
            flow.first_body_item = flow.pages.back().body.size();
        }
        const std::size_t n = flow.pages.size();
        const std::uint32_t p = flow.page_number;
        std::optional<std::uint32_t> restart = section.pageNumStart;
        bool blank = false;
        if (i > 0 && !screen && n > 0) {
            if (start == doc::SectionStart::NextPage) {
                // Here n counts the pages so far, so the new page is number n + 1 in the stack.
                // Equal parity of n and the restart number means that number would land on a page
                // of the other parity: after 3 pages a restart at 1 would fall on the fourth, so a
                // blank goes in and it falls on the fifth.
                blank = restart && settings.evenOddHeaders && (*restart % 2) == (n % 2);
            } else if (start == doc::SectionStart::EvenPage || start == doc::SectionStart::OddPage) {
                const bool want_odd = start == doc::SectionStart::OddPage;
                // The number that would follow decides, even when there is a restart: after page 3
                // an odd start would get 4, so a blank page takes 4 and the section opens on 5. A
                // restart without even and odd headers or mirrored margins needs no blank.
                if (!restart || settings.evenOddHeaders || settings.mirrorMargins) {
                    // Stops at the largest value instead of wrapping to 0, which would change the
                    // parity.
                    const std::uint32_t next = p == std::numeric_limits<std::uint32_t>::max() ? p : p + 1;
                    blank = (next % 2 == 1) != want_odd;
                }
                // A restart number of the wrong parity moves up by one: an odd start that restarts
                // at 2 begins at 3.
                if (restart && (*restart % 2 == 1) != want_odd)
                    restart = *restart + 1;
            }
        }
        // The blank page belongs to the section before, so the flow points at that section, with
        // its primary header and footer bands, while the page is begun. The restart number is
        // handed over only afterwards, so that it is meant for the new section's page and not for
        // the blank one.
        if (blank) {
            const doc::SectionProps& previous = records[i - 1];
            const auto previous_headers = inherited_headers(sections, i - 1, false);
            const auto previous_footers = inherited_headers(sections, i - 1, true);
            const float top = measure_header_band(state, previous, previous_headers.primary);
            flow.footer_top = measure_footer_band(state, previous, previous_footers.primary);
            flow.section = &previous;
            flow.section_index = i - 1;
            begin_page(flow, first_block, top);
            flow.section = &section;
            flow.section_index = i;
        }
        if (restart)
            flow.pending_page_number = restart;
        flow.footer_top = bands.first_footer_top;
        flow.section_started = false;
        begin_page(flow, first_block, bands.first_body_top);
    }
}

PageDecorations page_decorations(const doc::Document& document, const std::vector<doc::SectionEntry>& sections,
                                 std::vector<std::uint32_t> section_pages, std::uint32_t total)
{
    PageDecorations out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        out.headers.push_back(inherited_headers(sections, i, false));
        out.footers.push_back(inherited_headers(sections, i, true));
    }
    out.section_pages = std::move(section_pages);
    // Missing counts are filled with 1 and surplus ones cut, leaving one entry per section, so
    // decorate_page can index by page.section once it has checked that against the sections.
    out.section_pages.resize(sections.size(), 1);
    out.total = total;
    out.even_odd = document.settings->evenOddHeaders;
    return out;
}

void decorate_page(LayoutState& state, PageList& pages, std::size_t p, const std::vector<doc::SectionEntry>& sections,
                   const PageDecorations& decorations)
{
    const doc::Document& document = *state.document;
    // Read through the const list: a page taken over from the last layout is copied only when
    // its decorations come out different.
    const LayoutPage& page = std::as_const(pages)[p];
    if (page.section >= sections.size())
        return;
    const doc::SectionProps& section = sections[page.section].props;
    const bool first = p == 0 || std::as_const(pages)[p - 1].section != page.section;
    const bool even_odd = decorations.even_odd;
    // The first page of a title-page section takes the first slot even when it is empty, and then
    // shows nothing. An even page without an even part falls back to the primary one.
    const auto choose = [&](const doc::HeaderSet& set) -> std::optional<std::uint32_t> {
        if (section.titlePage && first)
            return set.first;
        if (even_odd && page.number % 2 == 0 && set.even)
            return set.even;
        return set.primary;
    };
    // Records the kind of page, not the slot used: an even page that fell back to the primary part
    // is still marked Even.
    const HeaderSetKind header_set = section.titlePage && first       ? HeaderSetKind::First
                                     : even_odd && page.number % 2 == 0 ? HeaderSetKind::Even
                                                                        : HeaderSetKind::Primary;
    // These values have to be set before the parts are laid out below, as page fields in them show
    // this page's numbers.
    state.page_fields.page_number = page.number;
    state.page_fields.page_count = decorations.total;
    state.page_fields.section_page_count = std::max<std::uint32_t>(decorations.section_pages[page.section], 1);
    state.page_fields.section_number =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(page.section + 1, std::numeric_limits<std::uint32_t>::max()));
    state.page_fields.page_number_format = section.pageNumFormat;
    const float x = section.marginLeft + section.gutter;
    const float width = text_width(section);
    std::vector<PageItem> header;
    std::vector<PageItem> footer;
    std::optional<std::uint32_t> header_part;
    std::optional<std::uint32_t> footer_part;
    if (const auto id = choose(decorations.headers[page.section])) {
        if (const auto* part = document.parts->get(*id)) {
            // The items are laid out from the flow's own origin and then moved to the header's
            // place; the area tells the layout where on the page that will be.
            BlockFlow flow;
            layout_blocks(flow, state, doc::StoryRef::part(*id), part->blocks, {}, width, false, nullptr, 0,
                          FlowArea{&section, x, section.header, page.number, state.mirror});
            for (auto& item : flow.items)
                offset_item(item, x, section.header);
            header = std::move(flow.items);
            header_part = *id;
        }
    }
    if (const auto id = choose(decorations.footers[page.section])) {
        if (const auto* part = document.parts->get(*id)) {
            // A footer hangs from the bottom, so its top is known only once its height is. The
            // first pass measures without a place, the second lays it out there: page height 792,
            // footer distance 36 and height 20 give a top of 736.
            BlockFlow measure;
            layout_blocks(measure, state, doc::StoryRef::part(*id), part->blocks, {}, width, false, nullptr, 0,
                          std::nullopt);
            const float y = section.pageH - section.footer - measure.height;
            BlockFlow flow;
            layout_blocks(flow, state, doc::StoryRef::part(*id), part->blocks, {}, width, false, nullptr, 0,
                          FlowArea{&section, x, y, page.number, state.mirror});
            for (auto& item : flow.items)
                offset_item(item, x, y);
            footer = std::move(flow.items);
            footer_part = *id;
        }
    }
    if (page.header_set == header_set && page.header_part == header_part && page.footer_part == footer_part &&
        page.header == header && page.footer == footer)
        return;
    // Indexing the non-const list is what may copy the page, so the writes go through this
    // reference and not through the one read above.
    LayoutPage& changed = pages[p];
    changed.header_set = header_set;
    changed.header = std::move(header);
    changed.footer = std::move(footer);
    changed.header_part = header_part;
    changed.footer_part = footer_part;
}

// Needs the finished page list: the totals and the pages per section are counted before the first
// page is decorated, because fields on page 1 may already show them.
void lay_out_page_decorations(LayoutState& state, PageList& pages,
                              const std::vector<doc::SectionEntry>& sections)
{
    std::vector<std::uint32_t> section_pages(sections.size(), 0);
    for (const auto& page : pages) {
        if (page.section < section_pages.size() && section_pages[page.section] < std::numeric_limits<std::uint32_t>::max())
            ++section_pages[page.section];
    }
    const auto total = static_cast<std::uint32_t>(std::min<std::size_t>(pages.size(), std::numeric_limits<std::uint32_t>::max()));
    const PageDecorations decorations = page_decorations(*state.document, sections, std::move(section_pages), total);
    for (std::size_t p = 0; p < pages.size(); ++p)
        decorate_page(state, pages, p, sections, decorations);
}

// Not repeatable: a second call would shift the page again. With margins of 90 left and 72 right
// and a gutter of 10, dx is -28, so text that began at 100 begins at 72, the right margin, and the
// gutter ends up on the other side.
void mirror_page_margins(LayoutPage& page, const std::vector<doc::SectionEntry>& sections)
{
    if (page.number % 2 != 0 || page.section >= sections.size())
        return;
    const doc::SectionProps& section = sections[page.section].props;
    const float dx = section.marginRight - section.marginLeft - section.gutter;
    if (!std::isfinite(dx) || std::fabs(dx) < 0.001F)
        return;
    const bool keep_borders = section.pgOffsetFrom == doc::PageBorderOffset::Page;
    const std::uint64_t border_start = page.behind_items;
    for (std::size_t i = 0; i < page.body.size(); ++i) {
        // Border items sit in the body straight after the items behind the text. With 2 behind and
        // 4 for borders, indexes 2 to 5 stay put when the borders are measured from the page edge.
        if (keep_borders && i >= border_start && i < border_start + page.border_items)
            continue;
        offset_item(page.body[i], dx, 0);
    }
    for (auto& item : page.header)
        offset_item(item, dx, 0);
    for (auto& item : page.footer)
        offset_item(item, dx, 0);
    page.body_rect.x += dx;
}

void apply_mirror_margins(PageList& pages, const std::vector<doc::SectionEntry>& sections)
{
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The same test as in mirror_page_margins, made through the const list first so that odd
        // pages are not copied just to be left alone.
        if (std::as_const(pages)[p].number % 2 != 0 || std::as_const(pages)[p].section >= sections.size())
            continue;
        mirror_page_margins(pages[p], sections);
    }
}

// The three slots are inherited independently: a section that sets only its primary header can
// still take its first-page header from an earlier section. An index past the end is cut to the
// last section, and no sections give an empty set.
doc::HeaderSet inherited_headers(const std::vector<doc::SectionEntry>& sections, std::size_t index, bool footers)
{
    doc::HeaderSet out;
    for (std::size_t i = std::min(index + 1, sections.size()); i-- > 0;) {
        const doc::HeaderSet& set = footers ? sections[i].props.footers : sections[i].props.headers;
        if (!out.primary)
            out.primary = set.primary;
        if (!out.first)
            out.first = set.first;
        if (!out.even)
            out.even = set.even;
        if (out.primary && out.first && out.even)
            break;
    }
    return out;
}

float measure_header_band(LayoutState& state, const doc::SectionProps& section, std::optional<std::uint32_t> part)
{
    float height = 0;
    // The band is measured once as if on page 1, and that height then stands for the pages that
    // use it.
    const FlowArea area{&section, section.marginLeft + section.gutter, section.header, 1, state.mirror};
    if (measure_band(state, section, part, area, height) == 0)
        return section.marginTop;
    const float top = section.header + height;
    if (std::isnan(top))
        return section.marginTop;
    // A tall header pushes the body down, a short one leaves the margin: with a header distance of
    // 36 and a top margin of 72, a height of 50 gives 86 and a height of 20 gives 72.
    return std::max(section.marginTop, top);
}

float measure_footer_band(LayoutState& state, const doc::SectionProps& section, std::optional<std::uint32_t> part)
{
    float height = 0;
    if (measure_band(state, section, part, std::nullopt, height) == 0)
        return kNoFooterTop;
    // The same sum as the footer's place in decorate_page; the two have to stay in step, or the
    // body would stop at a different height from where the footer is drawn.
    return section.pageH - section.footer - height;
}

bool open_page_matches(const PageFlow& flow, const PageList& old_pages, const FlowMark& mark)
{
    if (flow.pages.empty() || mark.pages == 0 || mark.pages > old_pages.size())
        return false;
    const LayoutPage& now = flow.pages.back();
    // mark.pages is a count, so the page that was open at the mark is the one before it; a count
    // of 0 was turned away above.
    const LayoutPage& was = old_pages[mark.pages - 1];
    // The old page may hold more items, as it went on filling after the mark, but never fewer: the
    // comparison below reads as many old items as there are new ones.
    if (was.body.size() < now.body.size() || now.section != was.section || now.behind_items != was.behind_items ||
        now.border_items != was.border_items || !(now.body_rect == was.body_rect) ||
        now.first_block != was.first_block || now.width != was.width || now.height != was.height ||
        now.number != was.number || now.markup_width != was.markup_width)
        return false;
    return std::equal(now.body.begin(), now.body.end(), was.body.begin());
}

}
