/*
 * Gathers what a layout run needs before anything is placed: note settings and numbers, the
 * endnote queue, the reference page and the starting LayoutState. prepare_run drives it. It first
 * empties the caches if the formatting fingerprint changed, then takes over the note numbers of
 * the last run or counts them anew, and derives the endnote queue and the note digest from them.
 * Screen views swap the section's page for one sized by the options. The resulting state points at
 * the caller's document, context and options, so these must outlive it.
 */
#include "layout/run_preparation.h"

#include "layout/flow_record.h"
#include "layout/layout_fingerprint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace calvera::layout {

RunPreparation::RunPreparation() = default;
RunPreparation::RunPreparation(RunPreparation&&) noexcept = default;
RunPreparation& RunPreparation::operator=(RunPreparation&&) noexcept = default;
RunPreparation::~RunPreparation() = default;

namespace {

constexpr float kMinScreenPage = 144;
constexpr float kMaxScreenPage = 20000;
constexpr float kDefaultScreenWidth = 300;
constexpr float kDefaultScreenHeight = 500;
constexpr float kScreenMargin = 18;

std::uint32_t saturating_increment(std::uint32_t v)
{
    // Stays at the largest value instead of wrapping round to 0.
    return v == std::numeric_limits<std::uint32_t>::max() ? v : v + 1;
}

float screen_extent(float value, float fallback)
{
    // A finite size is forced into range, so 0 gives 144 and 50000 gives 20000. NaN and infinities
    // take the fallback, since clamping would let NaN through and turn infinity into the largest
    // page.
    return std::isfinite(value) ? std::clamp(value, kMinScreenPage, kMaxScreenPage) : fallback;
}

// Calls visit(top-level block index, paragraph) for every paragraph in document order, descending
// into table cells as deep as the model's walks go.
template <typename Visit>
void walk_paragraphs(const doc::BlockList& blocks, std::size_t top, std::size_t level, Visit& visit)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Paragraphs inside a table report the index of the outermost table: one nested two tables
        // deep in body block 4 is visited as 4. Callers can therefore compare the index with
        // section boundaries.
        const std::size_t index = level == 0 ? i : top;
        const doc::Block& block = *blocks[i];
        if (const auto* paragraph = block.paragraph()) {
            // A table met at kMaxWalkLevel is not entered, which bounds the recursion; notes in
            // its cells are neither numbered nor found.
            visit(index, *paragraph);
        } else if (const auto* table = block.table(); table && level < doc::kMaxWalkLevel) {
            for (const auto& row : table->rows) {
                for (const auto& cell : row.cells)
                    walk_paragraphs(cell.blocks, index, level + 1, visit);
            }
        }
    }
}

// The running state of one kind of note while numbering.
struct NoteCursor {
    bool any = false;
    std::uint64_t section = 0;
    std::uint32_t number = 0;
    std::uint32_t sequence = 0;
    bool page_known = false;
    std::uint64_t page = 0;
};

}

NoteSettings note_settings_for_section(const doc::Document& document, const doc::SectionProps& section,
                                       NoteKindIndex kind)
{
    const auto& settings = *document.settings;
    const bool footnote = kind == NoteKindIndex::Footnote;
    const doc::NoteProps& own = footnote ? section.footnotePr : section.endnotePr;
    const doc::NoteProps& base = footnote ? settings.footnotePr : settings.endnotePr;
    NoteSettings out;
    // The section's own value wins, then the document's, then 1. The clamp afterwards turns a
    // start of 0 into 1 and caps large ones at kMaxNoteStart.
    const std::uint32_t start = own.numStart.value_or(base.numStart.value_or(1));
    out.start = std::clamp<std::uint32_t>(start, 1, kMaxNoteStart);
    out.format = own.numFmt.value_or(footnote ? settings.footnoteFormat : settings.endnoteFormat);
    // The section's position wins as soon as it is set, even if it does not suit the kind of note.
    // What does not suit falls to the kind's default below: BeneathText on an endnote gives
    // DocEnd, and so does no position at all.
    const auto position = own.pos ? own.pos : base.pos;
    if (footnote)
        out.position = position == doc::NotePos::BeneathText ? doc::NotePos::BeneathText : doc::NotePos::PageBottom;
    else
        out.position = position == doc::NotePos::SectEnd ? doc::NotePos::SectEnd : doc::NotePos::DocEnd;
    out.restart = own.numRestart.value_or(base.numRestart.value_or(doc::NoteRestart::Continuous));
    return out;
}

void refresh_formatting_fingerprint(LayoutContext& context, const doc::Document& document,
                                    const LayoutOptions& options)
{
    const std::uint64_t fingerprint = formatting_fingerprint(document, options, context.formatting_memo);
    if (fingerprint != context.formatting_fingerprint) {
        // These caches hold results made under the old formatting and go together. The proof
        // caches must not outlive the paragraph cache, because their states and queue refer to
        // paragraphs by its keys.
        context.paragraph_cache.clear();
        context.proof_caches = new_layout_caches();
        context.width_cache.clear();
        context.table_rows.clear();
        context.formatting_fingerprint = fingerprint;
    }
    // Cleared on every run, whether or not the fingerprint changed.
    context.used_keys.clear();
}

NoteNumbers number_notes(const doc::Document& document, const std::vector<doc::SectionEntry>& sections,
                         const NotePageMap& note_pages)
{
    // Settings are resolved once per section, so that the visitor below can pick them by section
    // index for each note.
    std::vector<NoteSettings> footnotes;
    std::vector<NoteSettings> endnotes;
    for (const auto& entry : sections) {
        footnotes.push_back(note_settings_for_section(document, entry.props, NoteKindIndex::Footnote));
        endnotes.push_back(note_settings_for_section(document, entry.props, NoteKindIndex::Endnote));
    }
    NoteNumbers numbers;
    std::array<NoteCursor, 2> cursors{};
    std::size_t section = 0;
    auto visit = [&](std::size_t top, const doc::Paragraph& paragraph) {
        // An entry's block is the last one of its section. With sections closing at 4 and 9, block
        // 4 still belongs to section 0 and block 5 moves on to section 1. The walk goes in
        // document order, so the index never has to go back, and the last section takes whatever
        // follows.
        while (section + 1 < sections.size() && sections[section].block < top)
            ++section;
        // TODO: leave out note references that the hidden-object mask hides (hidden or deleted
        // text as the view shows it) once floating objects bring that mask.
        for (const auto& object : paragraph.objects()) {
            const auto* note = std::get_if<doc::InlineObject::NoteRef>(&object.value);
            // Without sections the settings vectors are empty and must not be indexed.
            if (!note || sections.empty())
                continue;
            const bool footnote = note->kind == doc::NoteKind::Footnote;
            const NoteSettings& settings = footnote ? footnotes[section] : endnotes[section];
            NoteCursor& cursor = cursors[footnote ? 0 : 1];
            bool page_known = false;
            std::uint64_t page = 0;
            // Pages matter to footnotes alone. A footnote missing from the map counts as having no
            // known page.
            if (footnote && !note_pages.empty()) {
                if (const auto found = note_pages.find(note->id); found != note_pages.end()) {
                    page_known = true;
                    page = found->second;
                }
            }
            // The first note of a kind takes the start value of its section, whatever the restart
            // rule.
            std::uint32_t number = settings.start;
            if (cursor.any) {
                switch (settings.restart) {
                case doc::NoteRestart::Continuous:
                    // Continuous numbering ignores the start value of later sections.
                    number = saturating_increment(cursor.number);
                    break;
                case doc::NoteRestart::EachSect:
                    number = section != cursor.section ? settings.start : saturating_increment(cursor.number);
                    break;
                case doc::NoteRestart::EachPage:
                    // Restarts when the page is known and differs from the last note's, or the
                    // last note's was unknown. With start 1, notes on pages 3, 3 and 4 get 1, 2
                    // and 1; without known pages they get 1, 2 and 3.
                    number = page_known && (!cursor.page_known || cursor.page != page)
                                 ? settings.start
                                 : saturating_increment(cursor.number);
                    break;
                }
            }
            // Unlike the number, the sequence never restarts, so it keeps the document order of
            // the notes of one kind.
            cursor.sequence = saturating_increment(cursor.sequence);
            // If a note is referenced twice, the later reference decides its entry, though both
            // have moved the counters on.
            numbers.insert_or_assign(note->id, NoteNumberEntry{section, number, cursor.sequence, settings.format});
            cursor.any = true;
            cursor.section = section;
            cursor.number = number;
            cursor.page_known = page_known;
            cursor.page = page;
        }
    };
    walk_paragraphs(document.body, 0, 0, visit);
    return numbers;
}

namespace {

bool has_note_refs(const doc::SharedBlock& block)
{
    bool found = false;
    const auto visit = [&](std::size_t, const doc::Paragraph& paragraph) {
        found = found || std::any_of(paragraph.objects().begin(), paragraph.objects().end(), [](const auto& object) {
                    return std::holds_alternative<doc::InlineObject::NoteRef>(object.value);
                });
    };
    walk_paragraphs(doc::BlockList{block}, 0, 0, visit);
    return found;
}

// The numbers of the last complete run, when they still hold: it read the same sections, settings,
// parts and note pages, and the blocks that changed since hold note references neither then nor now.
// Numbering walks every paragraph of the body, where an edit changes one.
std::shared_ptr<const NoteNumbers> kept_note_numbers(const LayoutContext& context, const doc::Document& document,
                                                     const std::vector<doc::SectionEntry>& sections,
                                                     const NotePageMap& note_pages)
{
    const FlowRecord* record = context.flow_record.get();
    // A different section list rules out reuse, because entries store a section index and
    // numbering depends on where sections close.
    if (!record || !record->note_numbers || !(record->note_pages == note_pages) || !(record->sections == sections) ||
        !record->frame.settings.shares_with(document.settings) || !record->frame.parts.shares_with(document.parts))
        return nullptr;
    const doc::BlockList& was = record->body;
    const doc::BlockList& now = document.body;
    std::size_t head = 0;
    while (head < was.size() && head < now.size() && was[head].shares_with(now[head]))
        ++head;
    std::size_t tail = 0;
    // The limits leave out the head, so that no block is counted in both ends. If block 4 of 10
    // was edited, head is 4 and tail is 5, which leaves block 4 alone to check on both sides.
    while (tail < was.size() - head && tail < now.size() - head &&
           was[was.size() - 1 - tail].shares_with(now[now.size() - 1 - tail]))
        ++tail;
    // The old blocks count as well: a reference that was removed would shift the numbers of the
    // notes after it.
    for (std::size_t b = head; b < was.size() - tail; ++b) {
        if (has_note_refs(was[b]))
            return nullptr;
    }
    for (std::size_t b = head; b < now.size() - tail; ++b) {
        if (has_note_refs(now[b]))
            return nullptr;
    }
    return record->note_numbers;
}

}

std::deque<QueuedEndnote> endnote_queue(const NoteNumbers& numbers, const doc::Document& document)
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint64_t>> entries;
    const auto& parts = *document.parts;
    for (const auto& [id, note] : numbers) {
        // The numbers cover footnotes too, so the part's kind decides. An id without a part is
        // left out.
        const auto* part = parts.get(id);
        if (part && part->kind == doc::PartKind::Endnote)
            entries.emplace_back(note.sequence, id, note.section);
    }
    // Sorting by sequence first puts the endnotes in the order of their references; the id breaks
    // ties, which can arise only once the sequence has reached its ceiling.
    std::sort(entries.begin(), entries.end());
    std::deque<QueuedEndnote> queue;
    for (const auto& [sequence, id, section] : entries)
        queue.push_back(QueuedEndnote{id, section});
    return queue;
}

namespace {

bool all_text_deleted(const doc::Paragraph& paragraph)
{
    for (const auto& run : paragraph.runs()) {
        // Empty runs are passed over, so a paragraph without any text counts as deleted whole.
        if (run.len > 0 && !run.props->del)
            return false;
    }
    return true;
}

}

// Returns indices of top-level body blocks, in rising order and without duplicates; paragraphs in
// table cells are not considered.
std::vector<std::uint64_t> zero_height_paragraphs(const doc::Document& document,
                                                  const std::vector<doc::SectionEntry>& sections,
                                                  const LayoutOptions& options)
{
    std::vector<std::uint64_t> out;
    const auto& body = document.body;
    for (std::size_t i = 1; i < sections.size(); ++i) {
        if (sections[i].props.start != doc::SectionStart::Continuous)
            continue;
        // Looks at the paragraph that closes the section before a continuous one. If section 0
        // closes at block 7 and section 1 is continuous, block 7 gets no height when it is an
        // empty paragraph.
        const std::size_t closing = sections[i - 1].block;
        if (closing < body.size()) {
            const auto* paragraph = body[closing]->paragraph();
            if (paragraph && paragraph->text().empty())
                out.push_back(closing);
        }
    }
    if (options.show_marks == 0) {
        for (std::size_t i = 0; i < body.size(); ++i) {
            const auto* paragraph = body[i]->paragraph();
            // Both are needed: a hidden mark and no visible text. With marks shown this rule is
            // off, since the paragraph then has something to show.
            if (paragraph && paragraph->mark().hidden.value_or(false) && doc::visible_text(*paragraph).empty())
                out.push_back(i);
        }
    }
    if (options.final_view != 0 || options.final_body != 0) {
        // A paragraph deleted whole, its mark with it, is not there in the final text.
        for (std::size_t i = 0; i < body.size(); ++i) {
            const auto* paragraph = body[i]->paragraph();
            // A paragraph that carries section properties is kept out of this rule even when it is
            // deleted whole.
            if (paragraph && paragraph->mark().del && !paragraph->section() && all_text_deleted(*paragraph))
                out.push_back(i);
        }
    }
    // One paragraph can meet several of the rules above, and std::unique removes only neighbouring
    // duplicates, so the sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool uses_screen_page(ViewMode mode)
{
    return mode == ViewMode::ReadMode || mode == ViewMode::Outline || mode == ViewMode::PlainView;
}

doc::SectionProps screen_page(const doc::SectionProps& first, const LayoutOptions& options)
{
    doc::SectionProps page = first;
    const ViewMode mode = options.view_mode;
    page.pageW = screen_extent(options.page_width, kDefaultScreenWidth);
    // Only read mode takes its height from the options; outline and plain view keep the section's
    // page height.
    if (mode == ViewMode::ReadMode)
        page.pageH = screen_extent(options.page_height, kDefaultScreenHeight);
    float side = kScreenMargin;
    if (mode == ViewMode::PlainView && std::isfinite(options.plain_margin) && options.plain_margin > 0)
        side = std::min(options.plain_margin, std::max(page.pageW - 72, 0.0F) / 2);
    page.marginTop = side;
    page.marginLeft = side;
    page.marginRight = side;
    // Elsewhere the bottom margin stays the section's own, while the top follows the side margin.
    if (mode == ViewMode::ReadMode)
        page.marginBottom = kScreenMargin;
    page.gutter = 0;
    if (mode == ViewMode::ReadMode) {
        page.pageBorders.reset();
        page.lineNumbers.reset();
    }
    page.columns = doc::Columns{};
    page.valign = doc::PageVAlign::Top;
    return page;
}

// Gives one page per section in the same order, so an index into the sections also fits the
// result.
std::vector<doc::SectionProps> section_pages(const std::vector<doc::SectionEntry>& sections,
                                             const LayoutOptions& options)
{
    const bool screen = uses_screen_page(options.view_mode);
    std::vector<doc::SectionProps> pages;
    pages.reserve(sections.size());
    for (const auto& entry : sections)
        pages.push_back(screen ? screen_page(entry.props, options) : entry.props);
    return pages;
}

doc::SectionProps reference_section(const std::vector<doc::SectionEntry>& sections, const LayoutOptions& options)
{
    // A document without sections falls back to default section properties.
    const doc::SectionProps first = sections.empty() ? doc::SectionProps{} : sections.front().props;
    return uses_screen_page(options.view_mode) ? screen_page(first, options) : first;
}

RunPreparation prepare_run(const doc::Document& document, const std::vector<doc::SectionEntry>& sections,
                           LayoutContext& context, const LayoutOptions& options, const NotePageMap& note_pages,
                           const PageCounts& counts)
{
    RunPreparation prep;
    refresh_formatting_fingerprint(context, document, options);
    prep.sections = sections;
    for (const auto& entry : prep.sections) {
        prep.footnote_settings.push_back(note_settings_for_section(document, entry.props, NoteKindIndex::Footnote));
        prep.endnote_settings.push_back(note_settings_for_section(document, entry.props, NoteKindIndex::Endnote));
    }
    // Null means that the last run's numbers do not hold, and the whole body is then walked again.
    std::shared_ptr<const NoteNumbers> numbers = kept_note_numbers(context, document, prep.sections, note_pages);
    if (!numbers)
        numbers = std::make_shared<const NoteNumbers>(number_notes(document, prep.sections, note_pages));
    prep.endnotes = endnote_queue(*numbers, document);
    prep.reference = reference_section(prep.sections, options);

    LayoutState& state = prep.state;
    state.document = &document;
    state.context = &context;
    state.options = &options;
    state.page_fields.page_number = 1;
    state.page_fields.page_count = counts.total;
    // The run starts in the first section, so its count is used; without counts from the caller it
    // is taken as 1.
    state.page_fields.section_page_count = counts.sections.empty() ? 1 : counts.sections.front();
    state.page_fields.section_number = 1;
    state.page_fields.page_number_format = doc::NumFormat::Decimal;
    state.bookmark_pages_digest = 0;
    // Has to be read before the move on the next line, which leaves numbers null; the endnote
    // queue above depends on the same order.
    state.note_digest = note_numbers_digest(*numbers);
    state.note_numbers = std::move(numbers);
    state.title = std::make_shared<const std::string>(document.core->title);
    state.author = std::make_shared<const std::string>(document.core->creator);
    state.invisible_paragraphs = zero_height_paragraphs(document, prep.sections, options);
    state.grid = GridMetrics{};
    state.equation_counter = 0;
    // Without markup deleted text is gone from every story, the body included; placement reads this
    // flag for body paragraphs, which no block flow sets it for.
    state.hide_deleted = options.final_view != 0 || options.final_body != 0;
    state.total_page_field_seen = false;
    state.watch_total_page_fields = true;
    // Screen pages use the same margin left and right, so mirroring is switched off for them.
    state.mirror = document.settings->mirrorMargins && !uses_screen_page(options.view_mode);
    return prep;
}

}
