/*
 * Builds flow paragraphs and writes them either as bare body RTF or as a complete document.
 */
#include "rtf_writer_fixtures.h"

namespace calvera::formats::rtf {
namespace rtf_writer_fixtures {

FlowPara para_of(std::string_view text, SpanStyle style)
{
    FlowPara para;
    flow::push_text_run(para.inlines, text, style);
    return para;
}

FlowPara list_item(std::string_view text, ListKind kind, std::uint8_t level)
{
    FlowPara para = para_of(text);
    para.list = kind;
    para.list_level = level;
    return para;
}

std::string body_of(const std::vector<FlowBlock>& blocks, RtfWriter* writer_out)
{
    RtfWriter writer;
    // Takes font index 0 before anything is written, so a run that needs another font gets \f1 or
    // higher.
    writer.fonts.emplace_back("Aptos");
    std::string out;
    write_rtf_blocks(writer, blocks, false, "\\par", 0, out);
    // Copied after writing, when the colours and lists the blocks asked for are registered.
    if (writer_out)
        *writer_out = writer;
    return out;
}

std::string document_rtf(const std::vector<FlowBlock>& blocks)
{
    flow::FlowDoc flow;
    flow.blocks = blocks;
    return write_rtf(flow::blocks_to_document(flow, doc::SectionProps{}));
}

bool contains(std::string_view haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string_view::npos;
}

}
}
