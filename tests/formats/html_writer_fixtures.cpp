/*
 * Builds flow-model values from the inside out, a span in a paragraph in a cell in a table, and
 * renders blocks to a string for exact comparison.
 */
#include "html_writer_fixtures.h"

#include "formats/html/html_flow_writer.h"

#include <utility>

namespace calvera::formats::html {
namespace html_writer_fixtures {

FlowInline span(std::string text, SpanStyle style)
{
    return {FlowSpan{std::move(text), std::move(style)}};
}

FlowPara para(std::string text, ParaKind kind)
{
    FlowPara p;
    // Empty text adds no inline, so para("") has an empty inline list and not one empty span.
    if (!text.empty())
        p.inlines.push_back(span(std::move(text)));
    p.kind = kind;
    return p;
}

FlowPara item(std::string text, ListKind list, std::uint8_t level)
{
    FlowPara p = para(std::move(text));
    p.list = list;
    p.list_level = level;
    return p;
}

FlowCell cell(std::vector<FlowBlock> blocks)
{
    FlowCell c;
    c.blocks = std::move(blocks);
    return c;
}

FlowTable one_row(std::vector<FlowCell> cells)
{
    FlowTable t;
    t.rows.push_back(FlowRow{std::move(cells)});
    return t;
}

std::string blocks_html(const std::vector<FlowBlock>& blocks)
{
    std::string out;
    write_html_blocks(blocks, out, 0);
    return out;
}

}
}
