/*
 * Builds small flow paragraphs, list items and cells for the writer tests, and cuts the body out
 * of a written file so that expectations need not repeat the preamble.
 */
#include "latex_writer_fixtures.h"

namespace calvera::formats::latex {
namespace latex_writer_fixtures {

FlowPara para_of(std::string_view text, SpanStyle style)
{
    FlowPara para;
    flow::push_text_run(para.inlines, text, style);
    return para;
}

FlowPara kind_of(std::string_view text, ParaKind kind, std::uint8_t level)
{
    FlowPara para = para_of(text);
    para.kind = kind;
    para.heading_level = level;
    return para;
}

FlowPara item(std::string_view text, ListKind kind, std::uint8_t level)
{
    FlowPara para = para_of(text);
    para.list = kind;
    para.list_level = level;
    return para;
}

std::string body_of(const std::string& file)
{
    // Both markers include the blank lines that the writer puts around the body, so the returned
    // text has none of that framing.
    const std::string begin = "\\begin{document}\n\n";
    const std::size_t start = file.find(begin);
    const std::size_t end = file.rfind("\n\n\\end{document}");
    // An end before the start would make the unsigned length below wrap around. An empty result
    // therefore means either an empty body or a missing frame.
    if (start == std::string::npos || end == std::string::npos || end < start + begin.size())
        return {};
    return file.substr(start + begin.size(), end - start - begin.size());
}

std::string body_of_blocks(std::vector<FlowBlock> blocks)
{
    FlowDoc doc;
    doc.blocks = std::move(blocks);
    return body_of(write_latex_flow(doc));
}

FlowCell cell_of(std::string_view text)
{
    FlowCell cell;
    cell.blocks.emplace_back(para_of(text));
    return cell;
}

}
}
