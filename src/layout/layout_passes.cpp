/*
 * Repeats the page driver until the values it assumed agree with what it laid out, or a limit is
 * reached. run_layout_passes carries the page counts, the footnote page map and the retry count
 * from run to run. run_with_retries replaces the counts when a run hands back others, and the pass
 * loop around it replaces the map when footnotes moved. Comment balloons are added once, to the
 * layout that is kept.
 */
#include "layout/layout_passes.h"

#include "doc/story.h"
#include "fonts/document_fonts.h"
#include "layout/notes/comment_balloons.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace calvera::layout {

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point& start_instant()
{
    // Set by whichever call comes first, so times count from the first use of the clock, not from
    // program start.
    static const Clock::time_point instant = Clock::now();
    return instant;
}

bool restarts_each_page(const doc::NoteProps& section, const doc::NoteProps& document)
{
    // A section's own setting wins even when it is not EachPage; the document's value counts only
    // where the section has none.
    const auto restart = section.numRestart ? section.numRestart : document.numRestart;
    return restart == doc::NoteRestart::EachPage;
}

PageCounts first_counts(std::size_t sections)
{
    // The opening guess: one page for each section and one in all, until a run returns the counts
    // it found.
    PageCounts counts;
    counts.sections.assign(sections, 1);
    counts.total = 1;
    return counts;
}

// Runs the driver until it stops asking for other page counts; the retries are counted across
// every call of one layout.
DocLayout run_with_retries(const doc::Document& document, const std::vector<doc::SectionEntry>& sections,
                           LayoutContext& context, const LayoutOptions& options, const PageRun& run,
                           const NotePageMap& note_pages, PageCounts& counts, int& retries)
{
    for (;;) {
        // The loop has no bound of its own. It ends because a run must return a layout once
        // may_retry is false, which is the case from the third retry on.
        PageRunResult result = run(PageRunInput{document, sections, context, options, note_pages, counts,
                                                retries < kMaxPageCountRetries});
        if (auto* layout = std::get_if<DocLayout>(&result))
            return std::move(*layout);
        // The caller's counts are overwritten, so the next footnote pass starts from the latest
        // ones and not from the opening guess.
        counts = std::move(std::get<PageCounts>(result));
        ++retries;
    }
}

}

double layout_clock_ms()
{
    const auto elapsed = Clock::now() - start_instant();
    // The two operands of the subtraction may be evaluated in either order, so on the very first
    // call now() can be read before the start instant is set, giving a negative difference.
    if (elapsed.count() < 0)
        return 0;
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

void check_layout_cache_key(LayoutContext& context, const LayoutOptions& options)
{
    const std::uint64_t key = layout_cache_key_hash(options.show_proofing, options.proof_kinds, proofing_generation());
    auto& caches = context.proof_caches;
    // A context without a key has nothing to compare with, so its first check only stores the key
    // and invalidates nothing.
    if (caches.cache_key && *caches.cache_key != key)
        invalidate_layout_caches(context);
    caches.cache_key = key;
}

bool footnote_pages_matter(const doc::Document& document, const std::vector<doc::SectionEntry>& sections,
                           const LayoutOptions& options)
{
    if (options.view_mode != ViewMode::PrintLayout)
        return false;
    const auto& document_notes = document.settings->footnotePr;
    for (const auto& entry : sections) {
        if (restarts_each_page(entry.props.footnotePr, document_notes))
            return true;
    }
    return false;
}

NotePageMap note_page_map(const DocLayout& layout, const doc::Document& document)
{
    NotePageMap map;
    const auto& parts = *document.parts;
    for (std::size_t page = 0; page < layout.pages.size(); ++page) {
        for (const auto& item : layout.pages[page].body) {
            std::optional<doc::StoryRef> story;
            if (const auto* run = item.get_if<LineRun>())
                story = run->story;
            else if (const auto* cell = item.get_if<CellBox>())
                story = cell->story;
            if (!story || !story->is_part())
                continue;
            const auto* part = parts.get(story->id);
            // Pages are visited in ascending order and try_emplace keeps an existing entry, so a
            // note that begins on page index 2 and continues on 3 stays mapped to 2.
            if (part && part->kind == doc::PartKind::Footnote)
                map.try_emplace(story->id, page);
        }
    }
    return map;
}

void run_layout_passes(DocLayout& out, const doc::Document& document, LayoutContext& context,
                       const LayoutOptions& options, const PageRun& run)
{
    const double start = layout_clock_ms();
    check_layout_cache_key(context, options);
    // Held in a named variable so that the scope lasts until the function returns and covers every
    // run as well as the balloons.
    const fonts::DocumentFontScope own_fonts(fonts::document_fonts_in(*document.passthrough));

    // Every run reads the sections; a walk of the body finds them once for all of them.
    const std::vector<doc::SectionEntry> sections = doc::section_list(document);
    PageCounts counts = first_counts(sections.size());
    NotePageMap note_pages;
    // Shared by all footnote passes. If the first pass uses up the 3 retries it takes 4 runs, and
    // the two later passes get one run each: 6 in all.
    int retries = 0;
    DocLayout layout;
    if (footnote_pages_matter(document, sections, options)) {
        for (int pass = 1;; ++pass) {
            layout = run_with_retries(document, sections, context, options, run, note_pages, counts, retries);
            // Tested before the comparison: the last permitted pass keeps its layout even if
            // footnotes moved again.
            if (pass == kMaxFootnotePasses)
                break;
            NotePageMap found = note_page_map(layout, document);
            // The first pass compares with an empty map, so a layout that shows no footnote text
            // is finished after one pass.
            if (found == note_pages)
                break;
            note_pages = std::move(found);
        }
    } else {
        layout = run_with_retries(document, sections, context, options, run, note_pages, counts, retries);
    }

    if (options.markup_balloons != 0)
        layout_comment_balloons(layout, document, context, options);

    // TODO: let the proofing refresh index the finished layout, once refreshing marks in place
    // exists.
    check_layout_cache_key(context, options);
    // The time includes the discarded runs and the balloons. `out` is assigned last, so an
    // exception from a run leaves the caller's layout untouched.
    layout.layout_ms = std::max(layout_clock_ms() - start, 0.0);
    out = std::move(layout);
}

}
