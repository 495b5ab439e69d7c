/*
 * Counts the lines of a placed chunk and appends a label for each number due to the last page of
 * the flow. The count lives in the flow and carries on from call to call, so each chunk must be
 * passed once, in reading order, while its page is the last one. Laid-out labels are kept in the
 * run state by number.
 */
#include "layout/line_numbers.h"

#include "doc/construct.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"

#include <limits>
#include <string>

namespace calvera::layout {

namespace {

constexpr std::uint32_t kMaxLineNumber = std::numeric_limits<std::uint32_t>::max();
constexpr float kFallbackLabelMetric = 10;

// Compares by subtraction because a + b could wrap: at the maximum, adding 1 gives the maximum
// again.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) { return a > kMaxLineNumber - b ? kMaxLineNumber : a + b; }

SharedParaLayout label_for(LayoutState& state, std::uint32_t number)
{
    if (const auto found = state.line_number_labels.find(number); found != state.line_number_labels.end())
        return found->second;
    doc::CharProps props;
    props.size = kLineNumberSize;
    const doc::Paragraph paragraph = doc::paragraph_from_text(std::to_string(number), props);
    ParagraphLayoutRequest request;
    request.document = state.document;
    request.state = &state;
    request.width = kLineNumberLabelWidth;
    request.numeral_mode = state.options ? state.options->numeral_mode : NumeralMode::Arabic;
    SharedParaLayout laid = state.paragraph_layouter ? state.paragraph_layouter(paragraph, request)
                                                     : lay_out_paragraph(paragraph, request);
    // A null layout is stored too, so a number that could not be laid out is not tried again in
    // this run.
    state.line_number_labels.emplace(number, laid);
    return laid;
}

}

void emit_line_numbers(LayoutState& state, PageFlow& flow, const ParaLayout& para, std::size_t first, std::size_t end,
                       float chunk_top)
{
    const doc::SectionProps& section = *flow.section;
    // Returns before any counting, so the lines of a suppressed paragraph leave no gap in the
    // numbers.
    if (!section.lineNumbers || flow.endless || para.format.suppressLineNumbers || para.format.style == "Header" || flow.pages.empty())
        return;
    const doc::LineNumbers& numbering = *section.lineNumbers;
    // A start of 5 gives offset 4, so the first counted line shows 5; a start of 0 acts like 1.
    const std::uint32_t offset = numbering.start > 0 ? numbering.start - 1 : 0;
    const float distance = numbering.distance > 0 ? numbering.distance : kDefaultLineNumberDistance;
    auto& body = flow.pages.back().body;
    for (std::size_t k = first; k < end && k < para.lines.size(); ++k) {
        const auto& line = para.lines[k];
        if (line.continued)
            continue;
        // Advances before the countBy test, so unlabelled lines count as well: with countBy 5 and
        // start 3, the third counted line is the first to get a label, 5.
        flow.line_counter = saturating_add(flow.line_counter, 1);
        const std::uint32_t number = saturating_add(flow.line_counter, offset);
        if (numbering.countBy > 1 && number % numbering.countBy != 0)
            continue;
        SharedParaLayout label = label_for(state, number);
        if (!label || label->lines.empty())
            continue;
        const auto& label_line = label->lines[0];
        // The last position serves as the label's width, which is subtracted below to align right
        // edges. With margin 72, no gutter, distance 18 and width 10, the label runs from 44 to
        // 54.
        const float width = label_line.positions.empty() ? kFallbackLabelMetric : label_line.positions.back();
        const float baseline = label_line.baseline;
        LineRun run;
        run.story = doc::StoryRef::part(kMarginLabelStory);
        run.para = std::move(label);
        run.first_line = 0;
        run.end_line = 1;
        // Line positions are relative to the paragraph, so the first line's top is taken off. With
        // chunk_top 100, first top 40, line baseline 52 and label baseline 9, the label's origin
        // is at 103.
        run.origin = Point{section.marginLeft + section.gutter - distance - width,
                           chunk_top + (line.baseline - para.lines[first].top) - baseline};
        body.push_back(std::move(run));
    }
}

}
