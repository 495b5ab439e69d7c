/*
 * Builds small spans and cells for the flow model tests, and reduces paragraphs and rows to plain
 * vectors that one EXPECT_EQ can compare.
 */
#include "flow_model_fixtures.h"

namespace calvera::formats::flow {
namespace flow_model_fixtures {

FlowInline span(std::string text, SpanStyle style)
{
    // Made without push_text_run, so neighbours of equal style stay apart and an empty text is
    // kept.
    return FlowInline{FlowSpan{std::move(text), style}};
}

std::vector<std::string> span_texts(const FlowPara& para)
{
    std::vector<std::string> out;
    for (const auto& item : para.inlines) {
        if (const auto* s = std::get_if<FlowSpan>(&item.value))
            out.push_back(s->text);
        else
            out.push_back("<item>");
    }
    return out;
}

FlowCell text_cell(std::string text)
{
    FlowCell cell;
    FlowPara para;
    push_text_run(para.inlines, text, SpanStyle{});
    cell.blocks.push_back(FlowBlock(std::move(para)));
    return cell;
}

std::vector<std::vector<bool>> merged_map(const std::vector<FlowRow>& rows)
{
    std::vector<std::vector<bool>> out;
    for (const auto& row : rows) {
        std::vector<bool> cells;
        for (const auto& cell : row.cells)
            cells.push_back(cell.merged);
        out.push_back(cells);
    }
    return out;
}

}
}
