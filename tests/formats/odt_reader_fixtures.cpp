/*
 * Helpers that build ODT markup, run it through the package reader and reduce the resulting blocks
 * to comparable text.
 */
#include "odt_reader_fixtures.h"

namespace calvera::formats::odt {
namespace odt_reader_fixtures {

// A failed read is recorded with its message and yields an empty result, so the calling test goes
// on; check the block count before indexing.
OdtReadResult read_body(const std::string& body, const std::string& automatic, const std::string& styles)
{
    auto result = read_odt_package(testing::text_package(testing::content_xml(body, automatic), styles));
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
    return result ? std::move(*result) : OdtReadResult{};
}

// A table becomes a fixed placeholder, so its position can be compared but its content cannot.
std::vector<std::string> texts(const std::vector<flow::FlowBlock>& blocks)
{
    std::vector<std::string> out;
    for (const flow::FlowBlock& block : blocks)
        out.push_back(block.para() ? flow::para_text(*block.para()) : std::string("<table>"));
    return out;
}

// Props go in raw as attributes, inner as child elements.
std::string layout(const std::string& name, const std::string& props, const std::string& inner)
{
    return "<style:page-layout style:name=\"" + name + "\"><style:page-layout-properties " + props + ">" + inner +
           "</style:page-layout-properties></style:page-layout>";
}

// The layout name must match one given to layout.
std::string master(const std::string& name, const std::string& layout_name)
{
    return "<style:master-page style:name=\"" + name + "\" style:page-layout-name=\"" + layout_name + "\"/>";
}

}
}
