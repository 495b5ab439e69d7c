/*
 * Builds flow content in few words and gives two views of the result: the bare XML of the block
 * writer, and single parts of an unzipped package.
 */
#include "odt_writer_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats::odt {
namespace odt_writer_fixtures {

FlowInline text(std::string t, SpanStyle style)
{
    return FlowInline{FlowSpan{std::move(t), std::move(style)}};
}

FlowPara para(std::vector<FlowInline> inlines)
{
    FlowPara p;
    p.inlines = std::move(inlines);
    return p;
}

std::string body_of(const std::vector<FlowBlock>& blocks, OdtWriter* out_writer)
{
    OdtWriter writer;
    writer.now_unix_seconds = 1700000000;
    std::string out;
    write_odt_blocks(writer, blocks, 0, out);
    // A tracked change can run over several paragraphs and still be open after the last block;
    // this call writes its end into the output.
    close_odt_change(writer.pending, out);
    if (out_writer)
        *out_writer = writer;
    return out;
}

FlowPara item(const char* t, ListKind kind, std::uint8_t level)
{
    FlowPara p = para({text(t)});
    p.list = kind;
    p.list_level = level;
    return p;
}

FlowCell cell(const char* t, std::uint32_t span)
{
    FlowCell c;
    c.blocks.push_back(para({text(t)}));
    c.col_span = span;
    return c;
}

doc::Document document_of(std::vector<FlowBlock> blocks, doc::SectionProps section)
{
    flow::FlowDoc flow;
    flow.blocks = std::move(blocks);
    return flow::blocks_to_document(flow, section);
}

std::string entry(const std::vector<testing::PackageEntry>& entries, std::string_view name)
{
    for (const auto& e : entries)
        if (e.name == name)
            return e.bytes;
    // A missing entry fails the test without stopping it, and the caller goes on with an empty
    // string.
    ADD_FAILURE() << "no entry " << name;
    return {};
}

}
}
