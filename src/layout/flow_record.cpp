/*
 * Records where a page flow stands at a block boundary and lets a later run stand there again.
 * flow_mark reduces the flow and the run state to one small value, and same_flow tells whether two
 * such values agree. take_flow_resume stores the flow without its pages, and restore_flow_resume
 * rebuilds it from that and the old run's page list, so the two belong together. document_frame
 * keeps the document's shared members, which flow_record_applies holds against the current
 * document before an old record is used.
 */
#include "layout/flow_record.h"

#include "layout/layout_context.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace calvera::layout {

FlowMark::FlowMark() = default;
FlowMark::FlowMark(const FlowMark&) = default;
FlowMark::FlowMark(FlowMark&&) noexcept = default;
FlowMark& FlowMark::operator=(const FlowMark&) = default;
FlowMark& FlowMark::operator=(FlowMark&&) noexcept = default;
FlowMark::~FlowMark() = default;

namespace {

// Differs from comparing floats in both directions: 0.0 and -0.0 give 0 and 0x80000000 and count
// as different, while a NaN matches a NaN of the same pattern.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Each value is its own bit of FlowMark::flags, so one integer comparison covers them all. The
// field has 16 bits and twelve are taken, which leaves room for four more.
enum FlowFlag : std::uint16_t {
    kSectionStarted = 1 << 0,
    kNotesBeneathText = 1 << 1,
    kPageNotesBeneathText = 1 << 2,
    kSkipSpaceBefore = 1 << 3,
    kNextSectionBreaksPage = 1 << 4,
    kContextualSpacing = 1 << 5,
    kSpaceAfterAuto = 1 << 6,
    kHadListLabel = 1 << 7,
    kHideDeleted = 1 << 8,
    kWatchPageCounts = 1 << 9,
    kMirror = 1 << 10,
    kEndless = 1 << 11,
};

bool same_grid(const GridMetrics& a, const GridMetrics& b)
{
    // Keeps an absent pitch apart from a pitch of zero: the first stays nullopt, the second
    // becomes an optional holding 0.
    const auto optional_bits = [](const std::optional<float>& v) {
        return v ? std::optional<std::uint32_t>(bits(*v)) : std::nullopt;
    };
    return optional_bits(a.line_pitch) == optional_bits(b.line_pitch) &&
           optional_bits(a.char_pitch) == optional_bits(b.char_pitch) &&
           bits(a.base_font_size) == bits(b.base_font_size) && a.snap_to_chars == b.snap_to_chars;
}

}

// A field that the pouring of later blocks depends on has to be filled in flow_mark and compared
// here as well; if it is missing in either place, two flows that will go on differently count as
// the same and old pages are taken over wrongly.
bool FlowMark::same_flow(const FlowMark& other) const
{
    // One mark that is not comparable is enough to refuse, so such a mark does not even equal its
    // own copy.
    if (!comparable || !other.comparable)
        return false;
    // Marks holding the same handle, or both holding none, agree without looking at the counters.
    // Two different handles are compared by value, and a handle against none is a difference.
    const bool same_lists = lists == other.lists || (lists && other.lists && *lists == *other.lists);
    return pages == other.pages && items == other.items && section_index == other.section_index &&
           first_body_item == other.first_body_item && column_index == other.column_index &&
           column_break_page == other.column_break_page && pending_page_number == other.pending_page_number &&
           next_format_block == other.next_format_block && previous_style == other.previous_style && same_lists &&
           cursor_y == other.cursor_y && body_top == other.body_top && limit_bottom == other.limit_bottom &&
           body_bottom == other.body_bottom && columns_bottom == other.columns_bottom &&
           content_bottom == other.content_bottom && footer_top == other.footer_top &&
           previous_space_after == other.previous_space_after && page_number == other.page_number &&
           line_counter == other.line_counter && equation_counter == other.equation_counter &&
           field_page_number == other.field_page_number && field_page_count == other.field_page_count &&
           field_section_pages == other.field_section_pages && field_section_number == other.field_section_number &&
           field_format == other.field_format && same_grid(grid, other.grid) && flags == other.flags;
}

// The list counters come in as a handle that the mark shares rather than copies, so the caller has
// to pass counters that match the state at this boundary. Balancing is not stored; it only makes
// the mark not comparable.
FlowMark flow_mark(const PageFlow& flow, const LayoutState& state,
                   const std::shared_ptr<const doc::ListCounters>& lists, bool balancing)
{
    FlowMark mark;
    mark.pages = flow.pages.size();
    // Counts only the page being filled, so together with the page count it fixes the place in the
    // output. Without an open page it is 0.
    mark.items = flow.pages.empty() ? 0 : flow.pages.back().body.size();
    mark.section_index = flow.section_index;
    mark.first_body_item = flow.first_body_item;
    mark.column_index = flow.column_index;
    mark.column_break_page = flow.column_break_page;
    mark.pending_page_number = flow.pending_page_number;
    // Only the block's index goes into the mark, not the format resolved for it; without a
    // look-ahead the field stays empty.
    if (state.next_body_format)
        mark.next_format_block = state.next_body_format->first;
    mark.previous_style = flow.previous_paragraph.style_id;
    mark.lists = lists;
    mark.cursor_y = bits(flow.cursor_y);
    mark.body_top = bits(flow.body_top);
    mark.limit_bottom = bits(flow.limit_bottom);
    mark.body_bottom = bits(flow.body_bottom);
    mark.columns_bottom = bits(flow.columns_bottom);
    mark.content_bottom = bits(flow.content_bottom);
    mark.footer_top = bits(flow.footer_top);
    mark.previous_space_after = bits(flow.previous_paragraph.space_after);
    mark.page_number = flow.page_number;
    mark.line_counter = flow.line_counter;
    mark.equation_counter = state.equation_counter;
    mark.field_page_number = state.page_fields.page_number;
    mark.field_page_count = state.page_fields.page_count;
    mark.field_section_pages = state.page_fields.section_page_count;
    mark.field_section_number = state.page_fields.section_number;
    mark.field_format = state.page_fields.page_number_format;
    mark.grid = state.grid;
    // Only ever sets bits, relying on the new mark starting at 0. With just the section started
    // and mirroring on, the flags are 1 + 1024 = 1025.
    const auto flag = [&](bool on, FlowFlag f) { mark.flags |= on ? f : 0; };
    flag(flow.section_started, kSectionStarted);
    flag(flow.notes_beneath_text, kNotesBeneathText);
    flag(flow.page_notes_beneath_text, kPageNotesBeneathText);
    flag(flow.skip_space_before, kSkipSpaceBefore);
    flag(flow.next_section_breaks_page, kNextSectionBreaksPage);
    flag(flow.previous_paragraph.contextual_spacing, kContextualSpacing);
    flag(flow.previous_paragraph.space_after_auto, kSpaceAfterAuto);
    flag(flow.previous_paragraph.had_list_label, kHadListLabel);
    flag(state.hide_deleted, kHideDeleted);
    flag(state.watch_total_page_fields, kWatchPageCounts);
    flag(state.mirror, kMirror);
    flag(flow.endless, kEndless);
    // Footnotes waiting for the page foot and floating frames read the items already on the page in
    // ways the scalars above do not show; a page aligned other than at the top moves them all when
    // it closes, and balancing pours the section's last page again.
    mark.comparable = !balancing && !flow.endless && !flow.pages.empty() && flow.pending_notes.empty() &&
                      flow.carried_notes.empty() && flow.page_exclusions.empty() &&
                      flow.page_kept_apart.empty() && flow.page_frames.empty() &&
                      !flow.balance_limit && flow.valign == doc::PageVAlign::Top &&
                      state.page_field_overrides.empty() && !flow.joined_through;
    return mark;
}

std::shared_ptr<const FlowResume> take_flow_resume(PageFlow& flow, const LayoutState& state, std::uint64_t block)
{
    // The pages are set aside while the flow is copied, so that the resume point does not carry
    // the whole page list. This is why the flow is taken by non-const reference, though it ends up
    // as it was.
    PageList pages = std::move(flow.pages);
    // A moved-from list need not be empty, so it is cleared before the copy is made.
    flow.pages.clear();
    auto resume = std::make_shared<FlowResume>();
    resume->flow = flow;
    // Has to come before the counts below, which would otherwise both be 0.
    flow.pages = std::move(pages);
    resume->block = block;
    resume->page_count = flow.pages.size();
    resume->last_page_items = flow.pages.empty() ? 0 : flow.pages.back().body.size();
    resume->page_fields = state.page_fields;
    resume->list_counters = state.list_counters;
    resume->next_body_format = state.next_body_format;
    resume->grid = state.grid;
    resume->equation_counter = state.equation_counter;
    resume->hide_deleted = state.hide_deleted;
    resume->watch_total_page_fields = state.watch_total_page_fields;
    resume->total_page_field_seen = state.total_page_field_seen;
    return resume;
}

void restore_flow_resume(const FlowResume& resume, const PageList& old_pages, PageFlow& flow, LayoutState& state)
{
    // The stored flow carries the section pointer of the run that recorded it. The pointer the
    // caller has already set is kept across the assignment.
    const doc::SectionProps* section = flow.section;
    flow = resume.flow;
    flow.section = section;
    flow.pages.clear();
    flow.pages.reserve(old_pages.size());
    // Guards against a page list shorter than the one the resume point was taken from.
    const std::size_t count = std::min<std::size_t>(resume.page_count, old_pages.size());
    // Written as p + 1 < count because count - 1 would wrap around at zero. With a count of 3,
    // pages 0 and 1 are shared and page 2 is copied below.
    for (std::size_t p = 0; p + 1 < count; ++p)
        flow.pages.push_shared(old_pages.handle(p));
    if (count > 0) {
        // The page being filled is the flow's own: the flow goes on adding to it.
        LayoutPage page = old_pages[count - 1];
        // Drops what the old run added after the resume point: of 40 body items with 25 recorded,
        // the first 25 stay. A shorter page is never padded.
        if (page.body.size() > resume.last_page_items)
            page.body.resize(resume.last_page_items);
        flow.pages.push_back(std::move(page));
    }
    state.page_fields = resume.page_fields;
    state.list_counters = resume.list_counters;
    state.next_body_format = resume.next_body_format;
    state.grid = resume.grid;
    state.equation_counter = resume.equation_counter;
    state.hide_deleted = resume.hide_deleted;
    state.watch_total_page_fields = resume.watch_total_page_fields;
    state.total_page_field_seen = resume.total_page_field_seen;
}

// Members are copied one by one and the body is left out, so a new member of the document reaches
// the frame only when it is added here.
doc::Document document_frame(const doc::Document& document)
{
    doc::Document frame;
    frame.lastSection = document.lastSection;
    frame.parts = document.parts;
    frame.styles = document.styles;
    frame.numbering = document.numbering;
    frame.comments = document.comments;
    frame.revisions = document.revisions;
    frame.settings = document.settings;
    frame.core = document.core;
    frame.sources = document.sources;
    frame.customProps = document.customProps;
    frame.footnoteSeparators = document.footnoteSeparators;
    frame.endnoteSeparators = document.endnoteSeparators;
    frame.media = document.media;
    frame.passthrough = document.passthrough;
    return frame;
}

// The body blocks are not compared, since an edit to them is what a record is meant to survive.
// The preparation must already hold this run's digests, sections and endnotes. The frame's
// sources, customProps and passthrough are not looked at either, so a change there does not rule
// the record out.
bool flow_record_applies(const FlowRecord& record, const PageRunInput& input, const RunPreparation& prep,
                         const LayoutContext& context, std::uint64_t cache_key)
{
    const doc::Document& document = input.document;
    const doc::Document& frame = record.frame;
    // shares_with asks for the same shared object, not equal content: a part rebuilt with
    // identical values counts as changed, which costs a full run but never a wrong reuse. The
    // chain stops at the first difference.
    return record.options == input.options && record.formatting_fingerprint == context.formatting_fingerprint &&
           record.cache_key == cache_key && frame.parts.shares_with(document.parts) &&
           frame.styles.shares_with(document.styles) && frame.numbering.shares_with(document.numbering) &&
           frame.comments.shares_with(document.comments) && frame.revisions.shares_with(document.revisions) &&
           frame.settings.shares_with(document.settings) && frame.core.shares_with(document.core) &&
           frame.media.shares_with(document.media) && frame.lastSection == document.lastSection &&
           frame.footnoteSeparators == document.footnoteSeparators &&
           frame.endnoteSeparators == document.endnoteSeparators && record.counts == input.counts &&
           record.note_pages == input.note_pages && record.note_digest == prep.state.note_digest &&
           record.bookmark_pages_digest == prep.state.bookmark_pages_digest && record.sections == prep.sections &&
           record.endnotes == prep.endnotes && record.invisible_paragraphs == prep.state.invisible_paragraphs;
}

}
