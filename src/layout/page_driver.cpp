#include "layout/page_driver.h"

#include "layout/proof_refresh.h"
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
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace calvera::layout {

namespace {

constexpr std::size_t kMaxPruneFloor = 1024;

bool is_endless_view(ViewMode mode) { return mode == ViewMode::Outline || mode == ViewMode::PlainView; }

void prune_caches(LayoutContext& context)
{
    const std::size_t in_use = std::max(context.used_keys.size(), kMaxPruneFloor);
    // Typing in the paragraph after one kept with its next leaves a look-ahead layout of it a
    // keystroke, as large as the paragraph.
    if (context.extra_cache.size() > 4 * in_use || context.extra_layout_bytes > kMaxFreshLayoutBytes) {
        context.extra_cache.clear();
        context.extra_layout_bytes = 0;
    }
    // Layouts of paragraphs as they were before an edit stay a while, for undo to find; but a run
    // of typing leaves one a keystroke, each as large as its paragraph, so beyond what this run used
    // only so many are kept, and only so many bytes of them: each miss leaves at most one old
    // layout of its paragraph behind, so the bytes laid out since the last pruning bound the old
    // layouts' bytes without a walk over the cache on every run.
    const std::size_t bound = std::min(4 * in_use, in_use + kMaxStaleLayouts);
    if (context.paragraph_cache.size() + context.width_cache.size() <= bound &&
        context.fresh_layout_bytes <= kMaxFreshLayoutBytes)
        return;
    context.fresh_layout_bytes = 0;
    const auto unused = [&](const auto& entry) { return !context.used_keys.contains(entry.first); };
    std::erase_if(context.paragraph_cache, unused);
    std::erase_if(context.width_cache, unused);
    std::erase_if(context.proof_caches.proof_states, unused);
    context.used_keys = {};
}

// Rows the run did not lay out or take over stay while the cache is small against the rows in
// use, so that a table the run took over with its pages keeps its rows for a later edit in it.
void prune_table_rows(LayoutContext& context)
{
    TableRowCache& cache = context.table_rows;
    const std::size_t bound = 4 * std::max<std::size_t>(cache.rows_used, kMaxPruneFloor);
    const auto unused = [&](const auto& entry) { return entry.second.last_run != cache.run; };
    if (cache.rows.size() > bound)
        std::erase_if(cache.rows, unused);
    if (cache.extents.size() > bound)
        std::erase_if(cache.extents, unused);
}

float endless_height(const LayoutPage& page)
{
    float bottom = 0;
    for (const auto& item : page.body) {
        const auto* run = item.get_if<LineRun>();
        if (!run || !run->para)
            continue;
        bottom = std::max(bottom, run->origin.y + lines_extent(*run->para, run->first_line, run->end_line));
    }
    return 36 + bottom;
}

}

namespace {

std::uint64_t cache_lookups(const LayoutContext& context) { return context.cache_hits + context.cache_misses; }

// What every step of a run reads: its inputs, the prepared sections and the view.
struct RunScope {
    const PageRunInput& input;
    RunPreparation& prep;
    const std::vector<doc::SectionProps>& records;  // the pages the sections pour onto
    LayoutContext& context;
    bool screen = false;
    bool endless = false;
};

// The record of the last run, when this one reads the same inputs: pages before the first changed
// block are taken over, and once the flow meets the old one again, the rest. It also collects this
// run's record as the flow goes. `old_marks` may point at `marks`, so it is filled in place and
// never moved.
struct RunRecord {
    bool recording = false;
    std::uint64_t cache_key = 0;
    std::uint64_t lookups_start = 0;
    std::shared_ptr<FlowRecord> old_holder;
    FlowRecord* old = nullptr;
    bool take_marks = false;
    RecordMatch match;
    std::vector<FlowMark> marks;
    std::vector<std::shared_ptr<const FlowResume>> resumes;
    std::shared_ptr<const doc::ListCounters> lists;
    std::uint64_t last_resume_pages = 0;
    const std::vector<FlowMark>* old_marks = nullptr;
    bool resumed = false;
    std::optional<std::size_t> met;
    FlowMark met_then;  // the old mark where the flows met
};

void begin_run_record(RunRecord& rec, const RunScope& scope)
{
    const PageRunInput& input = scope.input;
    const doc::Document& document = input.document;
    LayoutContext& context = scope.context;
    rec.lookups_start = cache_lookups(context);
    // A run that hands its pages out keeps no record: the pages it would take over are gone.
    rec.recording = !scope.endless && !document.settings->mirrorMargins && !input.sink;
    // As the proofing marks of this run read it; the context's own key is cleared with its caches
    // when the formatting changes.
    rec.cache_key =
        layout_cache_key_hash(input.options.show_proofing, input.options.proof_kinds, proofing_generation());
    rec.old_holder = context.flow_record;
    rec.old = rec.recording && rec.old_holder &&
                      flow_record_applies(*rec.old_holder, input, scope.prep, context, rec.cache_key)
                  ? rec.old_holder.get()
                  : nullptr;
    FlowRecord* old = rec.old;
    // The record is the context's and this run's alone once the context lets go of it: a record
    // shared with a copied context is read, never changed.
    if (old)
        context.flow_record.reset();
    // Its marks are taken over in place only when this run cannot end in a page-count retry that
    // would want the record again: the old layout showed no page counts.
    const bool old_counts_pages =
        old && (old->page_count_fields_after ||
                std::any_of(old->marks.begin(), old->marks.end(), [](const FlowMark& m) { return m.page_count_fields; }));
    rec.take_marks = rec.old_holder.use_count() == 1 && !old_counts_pages;
    const std::size_t block_count = document.body.size();
    if (old)
        rec.match = match_flow_record(*old, document.body);
    // With the record this run's alone and the body as long, the marks are updated in place: each
    // one is read before the new one replaces it.
    rec.old_marks = old ? &old->marks : nullptr;
    if (rec.recording && old && rec.take_marks && old->marks.size() == block_count) {
        rec.marks = std::move(old->marks);
        rec.old_marks = &rec.marks;
    } else if (rec.recording) {
        rec.marks.resize(block_count);
    }
    const FlowResume* resume = rec.match.resume;
    if (!resume)
        return;
    // The keys of the blocks taken over stay in use, as if they had been looked up again.
    const auto& log = old->used_keys;
    const std::uint64_t upto = std::min<std::uint64_t>((*rec.old_marks)[resume->block].logged_keys, log.size());
    for (std::uint64_t k = 0; k < upto; ++k)
        context.used_keys.insert_hash(log[k]);
    if (rec.old_marks != &rec.marks)
        std::copy(rec.old_marks->begin(), rec.old_marks->begin() + static_cast<std::ptrdiff_t>(resume->block),
                  rec.marks.begin());
    for (const auto& point : old->resumes) {
        if (point->block < resume->block)
            rec.resumes.push_back(point);
    }
    rec.lists = (*rec.old_marks)[resume->block].lists;
    rec.last_resume_pages = resume->page_count;
}

// A section the old run poured is taken over whole with its pages; its endnotes went with them.
void skip_taken_over_section(const RunScope& scope, std::size_t i)
{
    RunPreparation& prep = scope.prep;
    if (prep.endnote_settings[i].position != doc::NotePos::SectEnd)
        return;
    while (!prep.endnotes.empty() && prep.endnotes.front().section <= i)
        prep.endnotes.pop_front();
}

// Sets the flow and the state up for section `i` and opens it on the page its start asks for.
SectionBands open_section_flow(const RunScope& scope, std::size_t i, std::size_t first_block,
                               doc::TextDirection previous_direction, LayoutState& state, PageFlow& flow)
{
    const PageRunInput& input = scope.input;
    const auto& sections = scope.prep.sections;
    const doc::SectionProps& section = scope.records[i];
    flow.section = &section;
    flow.section_index = i;
    state.grid = GridMetrics{};
    flow.notes_beneath_text = scope.prep.footnote_settings[i].position == doc::NotePos::BeneathText;
    lay_out_footnote_separators(state, flow);
    state.page_fields.section_number =
        static_cast<std::uint32_t>(std::min<std::size_t>(i + 1, std::numeric_limits<std::uint32_t>::max()));
    state.page_fields.section_page_count = i < input.counts.sections.size() ? input.counts.sections[i] : 1;
    state.page_fields.page_number_format = section.pageNumFormat;

    const SectionBands bands = measure_section_bands(state, sections, i, section, scope.screen);
    state.grid = doc_grid_metrics(input.document, section);
    if (section.lineNumbers && section.lineNumbers->restart == doc::LineNumberRestart::Section)
        flow.line_counter = 0;

    const doc::SectionStart start = i == 0 ? doc::SectionStart::NextPage : section.start;
    if (!(scope.endless && i > 0)) {
        open_section(SectionOpening{sections, scope.records, i, start, previous_direction, first_block, bands,
                                    *input.document.settings, scope.screen},
                     state, flow);
    }
    flow.footer_top = bands.footer_top;
    flow.column_break_page.reset();
    flow.next_section_breaks_page = !scope.endless && i + 1 < sections.size() &&
                                    sections[i + 1].props.start != doc::SectionStart::Continuous;
    return bands;
}

// The first section poured after the taken-over ones starts where the old run stood at the resume
// point; the block it pours on from.
std::size_t resume_old_flow(RunRecord& rec, const RunScope& scope, LayoutState& state, PageFlow& flow)
{
    const FlowResume& resume = *rec.match.resume;
    restore_flow_resume(resume, rec.old->pages, flow, state);
    rec.resumed = true;
    // The blocks taken over count the lookups they made in the old run, all of which would hit
    // now: the counters keep telling the layouts needed from the layouts made.
    LayoutContext& context = scope.context;
    const std::uint64_t made = cache_lookups(context) - rec.lookups_start;
    const std::uint64_t then = (*rec.old_marks)[resume.block].lookups;
    if (then > made)
        context.cache_hits += then - made;
    return resume.block;
}

// Marks the flow as it stands before block `b`, for a later run; true when it stands as the old
// run stood there, so that the rest is taken over.
bool record_block_mark(RunRecord& rec, LayoutContext& context, std::size_t b, bool balancing, PageFlow& flow,
                       LayoutState& state)
{
    if (!rec.lists || !(*rec.lists == state.list_counters))
        rec.lists = std::make_shared<const doc::ListCounters>(state.list_counters);
    FlowMark mark = flow_mark(flow, state, rec.lists, balancing);
    mark.lookups = cache_lookups(context) - rec.lookups_start;
    mark.logged_keys = context.used_keys.log().size();
    if (rec.old && b >= rec.match.meet_from && mark.same_flow((*rec.old_marks)[b]) &&
        open_page_matches(flow, rec.old->pages, mark)) {
        rec.met = b;
        rec.met_then = (*rec.old_marks)[b];
        rec.marks[b] = std::move(mark);
        return true;
    }
    if (mark.comparable && mark.pages != rec.last_resume_pages) {
        rec.resumes.push_back(take_flow_resume(flow, state, b));
        rec.last_resume_pages = mark.pages;
    }
    rec.marks[b] = std::move(mark);
    return false;
}

// Places body block `b`; false when outline view hides it.
bool place_body_block(const doc::BlockList& body, std::size_t b, const std::vector<bool>& outline_hidden,
                      float body_top, RunRecord& rec, LayoutState& state, PageFlow& flow)
{
    if (!flow.pages.empty()) {
        const auto count = static_cast<std::int64_t>(flow.pages.back().body.size());
        const auto mark = flow.page_marks.empty() ? 0 : static_cast<std::int64_t>(flow.page_marks.back());
        flow.gap_items.push_back(static_cast<std::uint64_t>(std::max<std::int64_t>(count - mark, 0)));
    }
    if (b < outline_hidden.size() && outline_hidden[b])
        return false;
    const doc::SharedBlock& block = body[b];
    // Which blocks show page counts is kept per block, for a later run that takes blocks over.
    const bool seen_before = state.total_page_field_seen;
    state.total_page_field_seen = false;
    if (block->is_paragraph())
        place_paragraph_block(state, flow, block, b, body_top);
    else if (const doc::Table* table = block->table())
        place_table(state, flow, *table, b, body_top);
    if (rec.recording)
        rec.marks[b].page_count_fields = state.total_page_field_seen;
    state.total_page_field_seen = state.total_page_field_seen || seen_before;
    return true;
}

// Every page but the one being filled is finished, except those that balancing the section's last
// page may pour again: from the checkpoint's last page on.
void flush_finished_pages(StreamWindow& window, PageFlow& flow, const std::optional<LayoutCheckpoint>& balance_point)
{
    std::size_t finished = flow.pages.empty() ? 0 : flow.pages.size() - 1;
    if (balance_point)
        finished = std::min(finished, balance_point->page_count > 0 ? balance_point->page_count - 1 : 0);
    window.flush(flow, finished);
}

// The body blocks [start, end) of a section, poured onto its pages.
struct SectionBlocks {
    std::size_t start = 0;
    std::size_t end = 0;
    float body_top = 0;      // of the section's pages
    bool balancing = false;  // the section's last page is balanced from a checkpoint
    const std::vector<bool>& outline_hidden;
};

// Places the blocks, marking each for a later run, until the flow meets the old one or the
// window handing pages out is told to stop. `balance_point` follows the first block placed on
// the page being filled.
void pour_section_blocks(const RunScope& scope, const SectionBlocks& blocks, RunRecord& rec,
                         std::optional<StreamWindow>& window, std::optional<LayoutCheckpoint>& balance_point,
                         LayoutState& state, PageFlow& flow)
{
    const auto& body = scope.input.document.body;
    for (std::size_t b = blocks.start; b < blocks.end; ++b) {
        if (rec.recording && record_block_mark(rec, scope.context, b, blocks.balancing, flow, state))
            return;
        std::optional<LayoutCheckpoint> before;
        if (blocks.balancing) {
            before = take_layout_checkpoint(flow, state);
            before->first_block = b;
        }
        const std::size_t pages_before = flow.pages.size();
        if (!place_body_block(body, b, blocks.outline_hidden, blocks.body_top, rec, state, flow))
            continue;
        if (before && flow.pages.size() > pages_before)
            balance_point = std::move(before);
        if (window) {
            flush_finished_pages(*window, flow, balance_point);
            if (window->stopped())
                return;
        }
    }
}

// Endnotes gathered at the end of section `i`, for a section that places its own.
void place_section_endnotes(RunPreparation& prep, std::size_t i, std::size_t end_block, LayoutState& state,
                            PageFlow& flow)
{
    if (prep.endnote_settings[i].position != doc::NotePos::SectEnd || flow.pages.empty())
        return;
    std::vector<std::uint32_t> ids;
    while (!prep.endnotes.empty() && prep.endnotes.front().section <= i) {
        ids.push_back(prep.endnotes.front().part);
        prep.endnotes.pop_front();
    }
    place_endnotes(state, flow, std::move(ids), end_block > 0 ? end_block - 1 : 0);
}

// The flow did not meet the old one: the remaining endnotes, the last page's alignment and its
// footnotes, with pages of their own for the notes carried over.
RunEnd close_body(const RunScope& scope, const RunRecord& rec, LayoutState& state, PageFlow& flow)
{
    RunPreparation& prep = scope.prep;
    const auto& body = scope.input.document.body;
    if (flow.pages.empty()) {
        if (!flow.section)
            flow.section = &prep.reference;
        begin_page(flow, 0, prep.reference.marginTop);
    }
    const bool seen_before = state.total_page_field_seen;
    state.total_page_field_seen = false;
    const std::uint64_t last_block = body.empty() ? 0 : body.size() - 1;
    std::vector<std::uint32_t> remaining_endnotes;
    for (const auto& queued : prep.endnotes)
        remaining_endnotes.push_back(queued.part);
    prep.endnotes.clear();
    place_endnotes(state, flow, std::move(remaining_endnotes), last_block);
    apply_vertical_alignment(flow);
    place_page_footnotes(flow);
    for (std::uint32_t extra = 0; !flow.carried_notes.empty() && extra < kMaxNoteCarryPages; ++extra) {
        // The page being closed was aligned already; it must not move a second time.
        flow.valign = doc::PageVAlign::Top;
        begin_page(flow, last_block, flow.body_top);
        place_page_footnotes(flow);
    }
    flow.carried_notes.clear();
    RunEnd end;
    end.page_count_fields_after = state.total_page_field_seen;
    state.total_page_field_seen = state.total_page_field_seen || seen_before;
    end.lookups_end = cache_lookups(scope.context) - rec.lookups_start;
    end.logged_keys_end = scope.context.used_keys.log().size();
    return end;
}

// The page counts the run's pages show, per section and in all; none below 1.
PageCounts count_pages(const PageList& pages, std::size_t section_count)
{
    PageCounts found;
    found.sections.assign(section_count, 0);
    for (const auto& page : pages) {
        if (page.section < found.sections.size() &&
            found.sections[page.section] < std::numeric_limits<std::uint32_t>::max())
            ++found.sections[page.section];
    }
    for (auto& count : found.sections)
        count = std::max<std::uint32_t>(count, 1);
    found.total = static_cast<std::uint32_t>(
        std::clamp<std::size_t>(pages.size(), 1, std::numeric_limits<std::uint32_t>::max()));
    return found;
}

}

PageRunResult layout_pages(const PageRunInput& input)
{
    const doc::Document& document = input.document;
    const LayoutOptions& options = input.options;
    RunPreparation prep = prepare_run(document, input.sections, input.context, options, input.note_pages, input.counts);
    LayoutState& state = prep.state;
    const auto& sections = prep.sections;
    const bool screen = uses_screen_page(options.view_mode);
    const bool endless = is_endless_view(options.view_mode);
    const doc::Settings& settings = *document.settings;
    LayoutContext& context = input.context;
    ++context.table_rows.run;
    context.table_rows.rows_used = 0;
    context.table_rows.rows_taken = 0;

    // Stable records the flow points at.
    const std::vector<doc::SectionProps> records = section_pages(sections, options);
    // TODO: sections of vertical text are laid out on turned pages and turned back when finished.
    const RunScope scope{input, prep, records, context, screen, endless};

    RunRecord rec;
    begin_run_record(rec, scope);
    const std::deque<QueuedEndnote> endnotes_at_start = rec.recording ? prep.endnotes : std::deque<QueuedEndnote>{};
    const FlowResume* resume = rec.match.resume;

    PageFlow flow;
    flow.endless = endless;
    std::optional<StreamWindow> window;
    if (input.sink && !endless && !screen)
        window.emplace(*input.sink, state, sections, input.counts);
    const auto& body = document.body;
    // Outline view leaves out what its levels and collapsed headings hide.
    std::vector<bool> outline_hidden;
    if (options.view_mode == ViewMode::Outline)
        outline_hidden = outline_hidden_flags(outline_levels(body, *document.styles),
                                              options.outline ? &*options.outline : nullptr);
    std::size_t next_block = 0;
    doc::TextDirection previous_direction = doc::TextDirection::Horizontal;

    for (std::size_t i = 0; i < sections.size(); ++i) {
        const doc::SectionProps& section = records[i];
        const std::size_t end_block = body.empty() ? 0 : std::min(sections[i].block, body.size() - 1) + 1;
        if (resume && !rec.resumed && i < resume->flow.section_index) {
            previous_direction = section.textDirection;
            next_block = end_block;
            skip_taken_over_section(scope, i);
            continue;
        }
        const std::size_t first_block = next_block;
        const SectionBands bands = open_section_flow(scope, i, first_block, previous_direction, state, flow);
        previous_direction = section.textDirection;

        // The last page of a section with columns before a continuous break is balanced from a
        // checkpoint taken at the first block placed on that page.
        const bool balancing = !endless && doc::section_column_widths(section).size() >= 2 &&
                               section.valign == doc::PageVAlign::Top && i + 1 < sections.size() &&
                               sections[i + 1].props.start == doc::SectionStart::Continuous;
        std::optional<LayoutCheckpoint> balance_point;
        if (balancing) {
            balance_point = take_layout_checkpoint(flow, state);
            balance_point->first_block = first_block;
        }
        const std::size_t start_block =
            resume && !rec.resumed ? resume_old_flow(rec, scope, state, flow) : first_block;
        const SectionBlocks blocks{start_block, end_block, bands.body_top, balancing, outline_hidden};
        pour_section_blocks(scope, blocks, rec, window, balance_point, state, flow);
        if (rec.met || (window && window->stopped()))
            break;
        if (balance_point && !flow.pages.empty()) {
            const BalanceTrial trial{&*balance_point, balance_point->first_block, end_block, flow.pages.size() - 1,
                                     flow.body_top, bands.body_top};
            balance_last_page(trial, state, flow);
        }
        next_block = end_block;
        place_section_endnotes(prep, i, end_block, state, flow);
    }

    const RunEnd end = rec.met ? take_over_after_meeting(FlowMeeting{*rec.met, rec.met_then, *rec.old, rec.old_marks,
                                                                     rec.marks, rec.resumes, body.size()},
                                                         flow, state, context)
                               : close_body(scope, rec, state, flow);

    if (window && window->stopped()) {
        prune_caches(input.context);
        return DocLayout{};
    }
    if (window)
        window->flush(flow, flow.pages.size());
    PageList pages = std::move(flow.pages);
    if (endless && !pages.empty())
        pages.front().height = endless_height(pages.front());
    state.grid = GridMetrics{};

    if (state.total_page_field_seen && input.may_retry && !screen) {
        PageCounts found = count_pages(pages, sections.size());
        if (!(found == input.counts)) {
            // The retry pours with other counts, and the layout after it with the final ones.
            if (rec.old && !rec.take_marks)
                context.flow_record = std::move(rec.old_holder);
            return found;
        }
    }

    if (!screen) {
        state.watch_total_page_fields = false;
        // TODO: bookmark pages for PAGEREF and style references for STYLEREF in headers and footers.
        // Pages handed out got theirs on the way.
        if (!window) {
            lay_out_page_decorations(state, pages, sections);
            if (settings.mirrorMargins)
                apply_mirror_margins(pages, sections);
        }
        state.field_context = nullptr;
    }
    if (rec.recording) {
        keep_flow_record(RunRecordParts{input, prep, rec.cache_key, endnotes_at_start, rec.old,
                                        rec.old_holder.use_count() == 1, rec.match.shared_head, rec.match.shared_tail,
                                        rec.marks, rec.resumes, end.lookups_end, end.logged_keys_end,
                                        end.page_count_fields_after, pages});
    }
    prune_caches(input.context);
    prune_table_rows(input.context);

    DocLayout layout;
    layout.pages = std::move(pages);
    build_layout_index(layout);
    return layout;
}

void layout_document(DocLayout& out, const doc::Document& document, LayoutContext& context,
                     const LayoutOptions& options)
{
    run_layout_passes(out, document, context, options, layout_pages);
    // Pages taken over from the last layout, and rows from the row cache, show the paragraphs as
    // they were before a marks-only refresh replaced them.
    point_at_refreshed_marks(out, context);
    // The marks-only refresh that follows goes by the paragraphs these pages show.
    if (options.show_proofing != 0)
        index_shown_paragraphs(out, context);
}

}
