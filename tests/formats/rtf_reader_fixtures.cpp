/*
 * Parses RTF given as text and picks paragraphs, spans or a table out of the result. The lookups
 * search only the top-level blocks, so paragraphs inside table cells are not found.
 */
#include "rtf_reader_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats::rtf {
namespace rtf_reader_fixtures {

// The span borrows the text's memory, which must outlive it.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

RtfParse parse(std::string_view text)
{
    auto parsed = parse_rtf(bytes_of(text));
    // A failed parse is recorded but doesn't stop the test; the caller goes on with an empty
    // result.
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? std::move(*parsed) : RtfParse{};
}

std::vector<std::string> paragraph_texts(const RtfParse& parsed)
{
    std::vector<std::string> out;
    for (const auto& block : parsed.flow.blocks)
        if (const FlowPara* para = block.para())
            out.push_back(flow::para_text(*para));
    return out;
}

const FlowPara& first_para(const RtfParse& parsed)
{
    // Static, because a reference to it is returned when there is no paragraph.
    static const FlowPara kEmpty;
    for (const auto& block : parsed.flow.blocks)
        if (const FlowPara* para = block.para())
            return *para;
    return kEmpty;
}

std::vector<FlowSpan> spans(const FlowPara& para)
{
    std::vector<FlowSpan> out;
    for (const auto& item : para.inlines)
        if (const auto* span = std::get_if<FlowSpan>(&item.value))
            out.push_back(*span);
    return out;
}

const FlowTable* first_table(const RtfParse& parsed)
{
    for (const auto& block : parsed.flow.blocks)
        if (const FlowTable* table = block.table())
            return table;
    return nullptr;
}

}
}
