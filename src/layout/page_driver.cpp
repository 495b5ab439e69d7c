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

    // The record of the last run, when this one reads the same inputs: pages before the first
    // changed block are taken over, and once the flow meets the old one again, the rest.
    const auto lookups = [&context] { return context.cache_hits + context.cache_misses; };
    const std::uint64_t lookups_start = lookups();
    // A run that hands its pages out keeps no record: the pages it would take over are gone.
    const bool recording = !endless && !settings.mirrorMargins && !input.sink;
    // As the proofing marks of this run read it; the context's own key is cleared with its caches
    // when the formatting changes.
    const std::uint64_t cache_key =
        layout_cache_key_hash(options.show_proofing, options.proof_kinds, proofing_generation());
    std::shared_ptr<FlowRecord> old_holder = context.flow_record;
    FlowRecord* old = recording && old_holder && flow_record_applies(*old_holder, input, prep, context, cache_key)
                          ? old_holder.get()
                          : nullptr;
    // The record is the context's and this run's alone once the context lets go of it: a record
    // shared with a copied context is read, never changed.
    if (old)
        context.flow_record.reset();
    // Its marks are taken over in place only when this run cannot end in a page-count retry that
    // would want the record again: the old layout showed no page counts.
    const bool old_counts_pages =
        old && (old->page_count_fields_after ||
                std::any_of(old->marks.begin(), old->marks.end(), [](const FlowMark& m) { return m.page_count_fields; }));
    const bool take_marks = old_holder.use_count() == 1 && !old_counts_pages;
    const std::size_t block_count = document.body.size();
    const RecordMatch match = old ? match_flow_record(*old, document.body) : RecordMatch{};
    const FlowResume* resume = match.resume;
    const std::size_t meet_from = match.meet_from;
    const std::size_t shared_head = match.shared_head;
    const std::size_t shared_tail = match.shared_tail;
    std::vector<FlowMark> marks;
    std::vector<std::shared_ptr<const FlowResume>> resumes;
    std::shared_ptr<const doc::ListCounters> lists;
    std::uint64_t last_resume_pages = 0;
    const std::deque<QueuedEndnote> endnotes_at_start = recording ? prep.endnotes : std::deque<QueuedEndnote>{};
    // With the record this run's alone and the body as long, the marks are updated in place: each
    // one is read before the new one replaces it.
    const std::vector<FlowMark>* old_marks = old ? &old->marks : nullptr;
    if (recording && old && take_marks && old->marks.size() == block_count) {
        marks = std::move(old->marks);
        old_marks = &marks;
    } else if (recording) {
        marks.resize(block_count);
    }
    if (resume) {
        // The keys of the blocks taken over stay in use, as if they had been looked up again.
        const auto& log = old->used_keys;
        const std::uint64_t upto = std::min<std::uint64_t>((*old_marks)[resume->block].logged_keys, log.size());
        for (std::uint64_t k = 0; k < upto; ++k)
            context.used_keys.insert_hash(log[k]);
        if (old_marks != &marks)
            std::copy(old_marks->begin(), old_marks->begin() + static_cast<std::ptrdiff_t>(resume->block), marks.begin());
        for (const auto& point : old->resumes) {
            if (point->block < resume->block)
                resumes.push_back(point);
        }
        lists = (*old_marks)[resume->block].lists;
        last_resume_pages = resume->page_count;
    }
    bool resumed = false;
    std::optional<std::size_t> met;
    FlowMark met_then;  // the old mark where the flows met

    // Stable records the flow points at.
    const std::vector<doc::SectionProps> records = section_pages(sections, options);
    // TODO: sections of vertical text are laid out on turned pages and turned back when finished.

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
        if (resume && !resumed && i < resume->flow.section_index) {
            // Poured by the old run and taken over whole with its pages.
            previous_direction = section.textDirection;
            next_block = body.empty() ? 0 : std::min(sections[i].block, body.size() - 1) + 1;
            if (prep.endnote_settings[i].position == doc::NotePos::SectEnd) {
                while (!prep.endnotes.empty() && prep.endnotes.front().section <= i)
                    prep.endnotes.pop_front();
            }
            continue;
        }
        flow.section = &section;
        flow.section_index = i;
        state.grid = GridMetrics{};
        flow.notes_beneath_text = prep.footnote_settings[i].position == doc::NotePos::BeneathText;
        lay_out_footnote_separators(state, flow);
        state.page_fields.section_number =
            static_cast<std::uint32_t>(std::min<std::size_t>(i + 1, std::numeric_limits<std::uint32_t>::max()));
        state.page_fields.section_page_count =
            i < input.counts.sections.size() ? input.counts.sections[i] : 1;
        state.page_fields.page_number_format = section.pageNumFormat;

        const SectionBands bands = measure_section_bands(state, sections, i, section, screen);
        state.grid = doc_grid_metrics(document, section);
        if (section.lineNumbers && section.lineNumbers->restart == doc::LineNumberRestart::Section)
            flow.line_counter = 0;

        const std::size_t first_block = next_block;
        const std::size_t end_block =
            body.empty() ? 0 : std::min(sections[i].block, body.size() - 1) + 1;
        const doc::SectionStart start = i == 0 ? doc::SectionStart::NextPage : section.start;
        if (!(endless && i > 0)) {
            open_section(SectionOpening{sections, records, i, start, previous_direction, first_block, bands, settings,
                                        screen},
                         state, flow);
        }
        previous_direction = section.textDirection;

        flow.footer_top = bands.footer_top;
        flow.column_break_page.reset();
        flow.next_section_breaks_page =
            !endless && i + 1 < sections.size() && sections[i + 1].props.start != doc::SectionStart::Continuous;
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
        std::size_t start_block = first_block;
        if (resume && !resumed) {
            restore_flow_resume(*resume, old->pages, flow, state);
            start_block = resume->block;
            resumed = true;
            // The blocks taken over count the lookups they made in the old run, all of which would
            // hit now: the counters keep telling the layouts needed from the layouts made.
            const std::uint64_t made = lookups() - lookups_start;
            const std::uint64_t then = (*old_marks)[resume->block].lookups;
            if (then > made)
                context.cache_hits += then - made;
        }
        for (std::size_t b = start_block; b < end_block; ++b) {
            if (recording) {
                if (!lists || !(*lists == state.list_counters))
                    lists = std::make_shared<const doc::ListCounters>(state.list_counters);
                FlowMark mark = flow_mark(flow, state, lists, balancing);
                mark.lookups = lookups() - lookups_start;
                mark.logged_keys = context.used_keys.log().size();
                if (old && b >= meet_from && mark.same_flow((*old_marks)[b]) &&
                    open_page_matches(flow, old->pages, mark)) {
                    met = b;
                    met_then = (*old_marks)[b];
                    marks[b] = std::move(mark);
                    break;
                }
                if (mark.comparable && mark.pages != last_resume_pages) {
                    resumes.push_back(take_flow_resume(flow, state, b));
                    last_resume_pages = mark.pages;
                }
                marks[b] = std::move(mark);
            }
            std::optional<LayoutCheckpoint> before;
            if (balancing) {
                before = take_layout_checkpoint(flow, state);
                before->first_block = b;
            }
            const std::size_t pages_before = flow.pages.size();
            if (!flow.pages.empty()) {
                const auto count = static_cast<std::int64_t>(flow.pages.back().body.size());
                const auto mark = flow.page_marks.empty() ? 0 : static_cast<std::int64_t>(flow.page_marks.back());
                flow.gap_items.push_back(static_cast<std::uint64_t>(std::max<std::int64_t>(count - mark, 0)));
            }
            if (b < outline_hidden.size() && outline_hidden[b])
                continue;
            const doc::SharedBlock& block = body[b];
            // Which blocks show page counts is kept per block, for a later run that takes blocks over.
            const bool seen_before = state.total_page_field_seen;
            state.total_page_field_seen = false;
            if (block->is_paragraph())
                place_paragraph_block(state, flow, block, b, bands.body_top);
            else if (const doc::Table* table = block->table())
                place_table(state, flow, *table, b, bands.body_top);
            if (recording)
                marks[b].page_count_fields = state.total_page_field_seen;
            state.total_page_field_seen = state.total_page_field_seen || seen_before;
            if (before && flow.pages.size() > pages_before)
                balance_point = std::move(before);
            if (window) {
                // Every page but the one being filled is finished, except those that balancing the
                // section's last page may pour again: from the checkpoint's last page on.
                std::size_t finished = flow.pages.empty() ? 0 : flow.pages.size() - 1;
                if (balance_point)
                    finished = std::min(finished, balance_point->page_count > 0 ? balance_point->page_count - 1 : 0);
                window->flush(flow, finished);
                if (window->stopped())
                    break;
            }
        }
        if (met || (window && window->stopped()))
            break;
        if (balance_point && !flow.pages.empty()) {
            const BalanceTrial trial{&*balance_point, balance_point->first_block, end_block, flow.pages.size() - 1,
                                     flow.body_top, bands.body_top};
            balance_last_page(trial, state, flow);
        }
        next_block = end_block;
        if (prep.endnote_settings[i].position == doc::NotePos::SectEnd && !flow.pages.empty()) {
            std::vector<std::uint32_t> ids;
            while (!prep.endnotes.empty() && prep.endnotes.front().section <= i) {
                ids.push_back(prep.endnotes.front().part);
                prep.endnotes.pop_front();
            }
            place_endnotes(state, flow, std::move(ids), end_block > 0 ? end_block - 1 : 0);
        }
    }

    std::uint64_t lookups_end = 0;
    std::uint64_t logged_keys_end = 0;
    bool page_count_fields_after = false;
    if (met) {
        const RunEnd end = take_over_after_meeting(
            FlowMeeting{*met, met_then, *old, old_marks, marks, resumes, block_count}, flow, state, context);
        lookups_end = end.lookups_end;
        logged_keys_end = end.logged_keys_end;
        page_count_fields_after = end.page_count_fields_after;
    } else {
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
        page_count_fields_after = state.total_page_field_seen;
        state.total_page_field_seen = state.total_page_field_seen || seen_before;
        lookups_end = lookups() - lookups_start;
        logged_keys_end = context.used_keys.log().size();
    }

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
        PageCounts found;
        found.sections.assign(sections.size(), 0);
        for (const auto& page : pages) {
            if (page.section < found.sections.size() &&
                found.sections[page.section] < std::numeric_limits<std::uint32_t>::max())
                ++found.sections[page.section];
        }
        for (auto& count : found.sections)
            count = std::max<std::uint32_t>(count, 1);
        found.total = static_cast<std::uint32_t>(
            std::clamp<std::size_t>(pages.size(), 1, std::numeric_limits<std::uint32_t>::max()));
        if (!(found == input.counts)) {
            // The retry pours with other counts, and the layout after it with the final ones.
            if (old && !take_marks)
                context.flow_record = std::move(old_holder);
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
    if (recording) {
        keep_flow_record(RunRecordParts{input, prep, cache_key, endnotes_at_start, old, old_holder.use_count() == 1,
                                        shared_head, shared_tail, marks, resumes, lookups_end, logged_keys_end,
                                        page_count_fields_after, pages});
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
