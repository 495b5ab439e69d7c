/*
 * Plans the work for the prefill: one job for each body paragraph without inline objects, in
 * document order, and one assumed layout request for each section. The constructor first counts
 * the paragraphs to size the job table, then builds the section requests, then walks the body once
 * to give the jobs their paragraph, list label and section. It also builds the table that finds a
 * job by its paragraph's address. The workers are started last, so the planning itself runs on the
 * calling thread alone. With no threads or no suitable paragraph the shared state stays empty and
 * no worker starts.
 */
#include "layout/paragraph_prefill.h"

#include "doc/story.h"
#include "layout/block_flow.h"
#include "layout/layout_state.h"
#include "layout/page_flow.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"
#include "layout/paragraph_prefill_internal.h"

#include <algorithm>
#include <vector>

namespace calvera::layout {

using namespace prefill_detail;

namespace {

// A section is represented by its first column: with columns of 200 and 150 the assumed width is
// 200, and a request at 150 will not match it. A section that lists no columns uses its whole text
// width.
float column_start_width(const doc::SectionProps& section)
{
    const auto columns = doc::section_column_widths(section);
    return columns.empty() ? text_width(section) : columns.front().width;
}

}

ParagraphPrefill::ParagraphPrefill(const doc::Document& document, const LayoutOptions& options, unsigned threads)
{
    const auto& body = document.body;
    std::size_t paragraphs = 0;
    for (const auto& block : body) {
        // Inline objects may show fields, note numbers and pictures, which depend on where the
        // paragraph lands: those stay with the driver.
        if (const doc::Paragraph* paragraph = block->paragraph(); paragraph && paragraph->objects().empty())
            ++paragraphs;
    }
    // The table gets its final size here because a job holds an atomic and cannot be moved, which
    // rules out growing the vector later. The count must therefore use the same test as the
    // filling loop below.
    m_shared = std::make_shared<Shared>(document, options, threads == 0 ? 0 : paragraphs);
    if (threads == 0 || paragraphs == 0)
        return;
    Shared& shared = *m_shared;
    ParagraphLayoutRequest assumed;
    assumed.document = &document;
    assumed.read_line_spacing =
        options.view_mode == ViewMode::ReadMode ? options.read_line_spacing : std::optional<float>();
    assumed.show_marks = options.show_marks != 0;
    assumed.field_codes = options.field_codes != 0;
    // As the driver places top-level paragraphs: deleted text hidden without markup.
    assumed.hide_deleted = options.final_view != 0 || options.final_body != 0;
    assumed.fit_objects = options.view_mode == ViewMode::PlainView && options.plain_view != 0;
    assumed.numeral_mode = options.numeral_mode;

    const std::vector<doc::SectionEntry> sections = doc::section_list(document);
    std::vector<float> widths;
    std::vector<GridMetrics> grids;
    for (const auto& entry : sections) {
        widths.push_back(column_start_width(entry.props));
        grids.push_back(doc_grid_metrics(document, entry.props));
    }
    // One default entry keeps the width list from being empty, so a document without sections
    // still has a request 0 and the clamp on the section index below does not wrap.
    if (sections.empty()) {
        widths.push_back(text_width(doc::SectionProps{}));
        grids.emplace_back();
    }
    for (std::size_t i = 0; i < widths.size(); ++i) {
        ParagraphLayoutRequest request = assumed;
        request.width = widths[i];
        request.grid = grids[i];
        shared.section_requests.push_back(std::move(request));
    }
    shared.job_of.reserve(paragraphs);
    std::size_t job = 0;
    std::uint32_t section = 0;
    // List labels count through the body in order, so they are found here, before any worker
    // starts; the formats resolved on the way are few lookups each.
    const bool lists = !document.numbering->nums.empty();
    LayoutState label_state;
    label_state.document = &document;
    label_state.options = &shared.options;
    doc::ListCounters counters;
    for (std::size_t b = 0; b < body.size(); ++b) {
        // A section's block is the last one that belongs to it. With sections ending at blocks 4
        // and 9, block 4 stays in section 0 and block 5 moves on to section 1; blocks after the
        // last end stay in the last section.
        while (section + 1 < sections.size() && b > sections[section].block)
            ++section;
        const doc::Paragraph* paragraph = body[b]->paragraph();
        if (!paragraph)
            continue;
        std::optional<doc::ListLabel> label;
        if (lists) {
            const doc::ResolvedParaFormat format = resolve_paragraph_format(label_state, paragraph->props());
            if (format.numbering && format.numbering->num != 0)
                label = doc::list_label(counters, *document.numbering, format.numbering->num,
                                        format.numbering->level);
        }
        // The test comes after the label is made: a list paragraph with objects gets no job but
        // still has to count, or the labels of the list paragraphs after it would be one behind.
        if (!paragraph->objects().empty())
            continue;
        Job& slot = shared.jobs[job];
        slot.paragraph = paragraph;
        if (label)
            slot.label = std::make_unique<const doc::ListLabel>(std::move(*label));
        slot.section = static_cast<std::uint32_t>(std::min<std::size_t>(section, widths.size() - 1));
        shared.job_of.emplace_back(paragraph, job);
        ++job;
    }
    // Sorted by address for lookup; the second member keeps the index into the job table, which
    // itself stays in document order.
    std::sort(shared.job_of.begin(), shared.job_of.end());

    start_workers(threads);
}

}
