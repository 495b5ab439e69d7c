#include "layout/page_stream.h"

#include "fonts/document_fonts.h"
#include "layout/page_driver.h"
#include "layout/page_driver_internal.h"
#include "layout/para/field_results.h"
#include "layout/proof_refresh.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>

namespace calvera::layout {

namespace {

// Laid-out paragraphs a streamed run keeps cached before it empties its caches: enough for the
// look-ahead of keep rules and the trials of column balancing on the pages still open, small
// against a long document.
constexpr std::size_t kMaxStreamedLayouts = 256;
// Shaper results a streamed run keeps before it starts its cache afresh.
constexpr std::size_t kMaxStreamedShapes = 4096;
// Tables nest; past this depth the walk for page-count fields stops (layout stops earlier).
constexpr std::size_t kMaxFieldWalkDepth = 64;

// Both ways of storing a field carry an instruction; other objects leave the pointer null. The
// names are compared exactly, so field_instruction_name has to deliver them in capitals.
bool is_count_field(const doc::InlineObject& object)
{
    const std::string* instruction = nullptr;
    if (const auto* field = std::get_if<doc::InlineObject::Field>(&object.value))
        instruction = &field->instr;
    else if (const auto* start = std::get_if<doc::InlineObject::FieldStart>(&object.value))
        instruction = &start->instr;
    if (!instruction)
        return false;
    const std::string name = field_instruction_name(*instruction);
    return name == "NUMPAGES" || name == "SECTIONPAGES" || name == "PAGEREF";
}

bool blocks_show_counts(const doc::BlockList& blocks, std::size_t depth)
{
    // The story itself is depth 0 and each nested table adds one: blocks at depth 64 are still
    // searched, those at 65 count as showing nothing.
    if (depth > kMaxFieldWalkDepth)
        return false;
    for (const auto& block : blocks) {
        if (const doc::Paragraph* paragraph = block->paragraph()) {
            const auto& objects = paragraph->objects();
            if (std::any_of(objects.begin(), objects.end(), is_count_field))
                return true;
        } else if (const doc::Table* table = block->table()) {
            for (const auto& row : table->rows) {
                for (const auto& cell : row.cells) {
                    if (blocks_show_counts(cell.blocks, depth + 1))
                        return true;
                }
            }
        }
    }
    return false;
}

// Tallies pages by section, with a floor of one for sections that own no page. Pages of sections
// 0, 0, 2, 2, 2 among three sections give 2, 1, 3 and a total of 5. A page whose section index is
// out of range counts only in the total.
PageCounts counts_of(const PageList& pages, std::size_t sections)
{
    PageCounts counts;
    counts.sections.assign(sections, 0);
    for (const auto& page : pages) {
        if (page.section < counts.sections.size() && counts.sections[page.section] < std::numeric_limits<std::uint32_t>::max())
            ++counts.sections[page.section];
    }
    for (auto& count : counts.sections)
        count = std::max<std::uint32_t>(count, 1);
    counts.total = static_cast<std::uint32_t>(
        std::clamp<std::size_t>(pages.size(), 1, std::numeric_limits<std::uint32_t>::max()));
    return counts;
}

// What a page handed out leaves in the run's list.
LayoutPage stand_in(const LayoutPage& page)
{
    // Leaves out the page's items but keeps its geometry, number and section. A field that later
    // steps read from earlier pages has to be copied here too, or it reads as its default once the
    // page is handed out.
    LayoutPage out;
    out.header_part = page.header_part;
    out.footer_part = page.footer_part;
    out.section = page.section;
    out.body_rect = page.body_rect;
    out.first_block = page.first_block;
    out.width = page.width;
    out.height = page.height;
    out.number = page.number;
    out.markup_width = page.markup_width;
    out.header_set = page.header_set;
    return out;
}

}

// The decorations are worked out once, from the counts passed in, so those must be final before
// the window is built. m_state is changed in the body while the parameter is const, so it is the
// window's own copy.
StreamWindow::StreamWindow(const PageSink& sink, const LayoutState& state,
                           const std::vector<doc::SectionEntry>& sections, const PageCounts& counts)
    : m_sink(sink),
      m_state(state),
      m_sections(sections),
      m_decorations(page_decorations(*state.document, sections, counts.sections, counts.total)),
      m_mirror(state.document->settings->mirrorMargins)
{
    // As the end of a whole run lays decorations out: no grid, no watch for page counts.
    m_state.grid = GridMetrics{};
    m_state.watch_total_page_fields = false;
}

void StreamWindow::flush(PageFlow& flow, std::size_t end)
{
    end = std::min(end, flow.pages.size());
    for (; !m_stopped && m_handed_out < end; ++m_handed_out) {
        const std::size_t p = m_handed_out;
        // Decorating and mirroring edit the page in the list, so they come before its handle is
        // taken.
        decorate_page(m_state, flow.pages, p, m_sections, m_decorations);
        if (m_mirror)
            mirror_page_margins(flow.pages[p], m_sections);
        // This handle keeps the full page alive while the list entry is replaced. A sink that
        // keeps no handle of its own lets the page go when this pass of the loop ends.
        const base::Cow<LayoutPage> page = flow.pages.handle(p);
        flow.pages.set_shared(p, base::Cow<LayoutPage>(stand_in(*page)));
        ++m_since_prune;
        if (!m_sink(p, page))
            m_stopped = true;
    }
    LayoutContext& context = *m_state.context;
    // Without a page handed out since the last pruning, the caches stay, so repeated flushes on
    // one open page do not keep emptying them. Line runs already placed hold their own share of
    // their paragraph layout and outlive the clearing.
    if (m_since_prune > 0 && context.paragraph_cache.size() + context.extra_cache.size() > kMaxStreamedLayouts) {
        m_since_prune = 0;
        context.paragraph_cache.clear();
        context.width_cache.clear();
        context.extra_cache.clear();
        context.proof_caches.proof_states.clear();
        context.used_keys.clear();
        context.table_rows.clear();
    }
    if (context.shape_cache.size() > kMaxStreamedShapes)
        context.shape_cache.clear();
}

bool shows_page_counts(const doc::Document& document)
{
    if (blocks_show_counts(document.body, 0))
        return true;
    for (const auto& [id, part] : *document.parts) {
        if (blocks_show_counts(part.blocks, 0))
            return true;
    }
    return false;
}

bool can_stream_pages(const doc::Document& document, const LayoutOptions& options)
{
    if (options.view_mode != ViewMode::PrintLayout)
        return false;
    return !footnote_pages_matter(document, doc::section_list(document), options);
}

std::optional<StreamedLayout> stream_document(const doc::Document& document, LayoutContext& context,
                                              const LayoutOptions& options, const PageSink& sink)
{
    if (!can_stream_pages(document, options))
        return std::nullopt;
    check_layout_cache_key(context, options);
    // A named object, so the scope spans the trial runs as well as the last one.
    const fonts::DocumentFontScope own_fonts(fonts::document_fonts_in(*document.passthrough));
    const std::vector<doc::SectionEntry> sections = doc::section_list(document);
    PageCounts counts;
    counts.sections.assign(sections.size(), 1);
    const NotePageMap note_pages;
    if (shows_page_counts(document)) {
        // Runs that keep nothing find the counts, as the retries of a whole layout do; the last
        // run hands its pages out with them.
        const PageSink drop = [](std::size_t, const base::Cow<LayoutPage>&) { return true; };
        // A run may answer with counts instead of a layout, and the next try starts from them. The
        // flag is true for each try but the last; with a limit of 3 there are at most four runs.
        for (int retry = 0; retry <= kMaxPageCountRetries; ++retry) {
            PageRunInput input{document, sections, context, options, note_pages, counts, retry < kMaxPageCountRetries};
            input.sink = &drop;
            PageRunResult result = layout_pages(input);
            if (auto* found = std::get_if<PageCounts>(&result)) {
                counts = std::move(*found);
                continue;
            }
            counts = counts_of(std::get<DocLayout>(result).pages, sections.size());
            break;
        }
    }
    StreamedLayout streamed;
    const PageSink counting = [&](std::size_t index, const base::Cow<LayoutPage>& page) {
        // The page on which the sink says stop is counted too, since it was handed over.
        streamed.pages = index + 1;
        const bool more = sink(index, page);
        streamed.stopped = !more;
        return more;
    };
    // The flag is false as in the last trial: pages that have reached the sink cannot be laid out
    // again with other counts.
    PageRunInput input{document, sections, context, options, note_pages, counts, false};
    input.sink = &counting;
    (void)layout_pages(input);
    check_layout_cache_key(context, options);
    return streamed;
}

void layout_document_until(DocLayout& out, const doc::Document& document, LayoutContext& context,
                           const LayoutOptions& options, std::size_t last)
{
    if (shows_page_counts(document) || !can_stream_pages(document, options)) {
        layout_document(out, document, context, options);
        return;
    }
    const double start = layout_clock_ms();
    DocLayout layout;
    // Takes pages 0 to `last` inclusive: with `last` 2, pages 0 and 1 ask for more and page 2 ends
    // the run.
    const PageSink keep = [&](std::size_t index, const base::Cow<LayoutPage>& page) {
        layout.pages.push_shared(page);
        return index < last;
    };
    (void)stream_document(document, context, options, keep);
    build_layout_index(layout);
    layout.layout_ms = std::max(layout_clock_ms() - start, 0.0);
    point_at_refreshed_marks(layout, context);
    // The marks-only refresh that follows goes by the paragraphs these pages show.
    if (options.show_proofing != 0)
        index_shown_paragraphs(layout, context);
    // The result is built in a local and moved over at the end, so `out` keeps its old layout if
    // streaming throws.
    out = std::move(layout);
}

}
