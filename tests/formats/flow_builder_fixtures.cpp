/*
 * Builds small flow paragraphs, list items and nested tables for the flow builder's tests and
 * turns them into documents.
 */
#include "flow_builder_fixtures.h"

namespace calvera::formats::flow {
namespace flow_builder_fixtures {

FlowPara text_para(std::string text, SpanStyle style)
{
    FlowPara para;
    push_text_run(para.inlines, text, style);
    return para;
}

FlowPara list_item(std::string text, ListKind kind, std::uint8_t level)
{
    FlowPara para = text_para(std::move(text));
    para.list = kind;
    para.list_level = level;
    return para;
}

doc::Document build(std::vector<FlowBlock> blocks)
{
    FlowDoc flow;
    flow.blocks = std::move(blocks);
    return blocks_to_document(flow, doc::SectionProps{});
}

const doc::Paragraph& para_at(const doc::Document& document, std::size_t i)
{
    // Block `i` must be a paragraph, since the pointer is dereferenced as is; an index past the
    // end throws.
    return *document.body.at(i)->paragraph();
}

FlowBlock nested_tables(std::size_t levels, std::string text)
{
    // Built from the inside out: with 2 levels the text goes into a table, which goes into
    // another; 0 levels return the bare paragraph.
    FlowBlock inner(text_para(std::move(text)));
    for (std::size_t i = 0; i < levels; ++i) {
        FlowTable table;
        FlowCell cell;
        cell.blocks.push_back(std::move(inner));
        table.rows.push_back(FlowRow{{std::move(cell)}});
        inner = FlowBlock(std::move(table));
    }
    return inner;
}

}
}
