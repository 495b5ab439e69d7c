// The HTML reader's cells, images and equations, and the bounds at their edges.

#include "formats/html/html_css.h"

#include "html_reader_fixtures.h"
#include "base/base64.h"
#include "formats/html/html_entities.h"
#include "formats/html/html_reader.h"
#include "formats/html/html_tokenizer.h"
#include "formats/html/html_writer.h"
#include "formats/mathml/mathml_reader.h"
#include "formats/mathml/mathml_writer.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "formats/flow/flatten.h"
#include "formats/flow/flow_dump.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using mathml::equation_to_mathml;
using mathml::kLinearMathEncoding;

using namespace html_reader_fixtures;

TEST(html_elements, cells_spans_and_headers)
{
    const FlowDoc doc = parse("<table><tr><th>h<td colspan=0>a<td colspan=100>b<td colspan=' +2 '>c"
                              "<td rowspan=5000 bgcolor=#102030>d</table>");
    ASSERT_EQ(doc.blocks.size(), 1u);
    const auto& cells = doc.blocks[0].table()->rows[0].cells;
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_TRUE(cells[0].header);
    EXPECT_EQ(cells[1].col_span, 1u);
    EXPECT_EQ(cells[2].col_span, 63u);
    EXPECT_EQ(cells[3].col_span, 2u);
    EXPECT_EQ(cells[4].row_span, kMaxHtmlRowSpan);
    EXPECT_EQ(cells[4].shading, (doc::Rgb{0x10, 0x20, 0x30}));
}

TEST(html_elements, images)
{
    const FlowDoc doc = parse("<p><img src=' " + png_data_url() + "' width=100 alt=pic></p>");
    const std::string dump = flow::dump_flow_doc(doc);
    EXPECT_NE(dump.find("image png 75x37.5 bytes=33 alt=\"pic\""), std::string::npos) << dump;
    EXPECT_NE(flow::dump_flow_doc(parse("<img src='" + png_data_url() + "' style='width:2in'>"))
                  .find("image png 144x72"),
              std::string::npos);

    EXPECT_EQ(summary("<p><img src='picture.png' alt='A picture'></p>"), "p:A picture");
    EXPECT_EQ(summary("<p><img src='picture.png'></p>"), "");

    std::vector<std::string> asked;
    const ResourceLoader loader = [&](std::string_view source) {
        asked.emplace_back(source);
        return base::Bytes{};
    };
    const FlowDoc loaded = parse_html("<img src=' a.png ' alt=x><img src='data:,'><img alt=y>", loader);
    EXPECT_EQ(asked, std::vector<std::string>{"a.png"});
    EXPECT_EQ(blocks_summary(loaded.blocks), "p:xy");
}

TEST(html_elements, equations_written_by_us_come_back)
{
    const std::string html = "<p>a " + equation_to_mathml("x^2 < y", false) + " b " +
                             equation_to_mathml("E=mc^2", true) + "</p>";
    const std::string dump = flow::dump_flow_doc(parse(html));
    EXPECT_NE(dump.find("equation \"x^2 < y\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("equation display \"E=mc^2\""), std::string::npos) << dump;
    EXPECT_EQ(summary(html), "p:a x^2 < y b E=mc^2");
}

// The bounds, each at its edge.
TEST(html_limits, open_elements)
{
    std::string html;
    for (std::size_t i = 0; i < kMaxOpenElements - 1; ++i)
        html += "<span>";
    html += "<b>in<i>out";
    const std::string dump = flow::dump_flow_doc(parse(html));
    EXPECT_NE(dump.find("\"inout\" bold\n"), std::string::npos) << "the element past the bound is ignored";
}

TEST(html_limits, nested_tables)
{
    std::string html;
    for (std::size_t i = 0; i < kMaxOpenTables + 1; ++i)
        html += "<table><tr><td>";
    html += "deep";
    FlowDoc doc = parse(html);
    std::size_t depth = 0;
    const std::vector<flow::FlowBlock>* blocks = &doc.blocks;
    while (blocks->size() == 1 && (*blocks)[0].table()) {
        ++depth;
        blocks = &(*blocks)[0].table()->rows[0].cells[0].blocks;
    }
    EXPECT_EQ(depth, kMaxOpenTables);
    EXPECT_EQ(blocks_summary(*blocks), "p:deep") << flow::dump_flow_doc(doc);

    // Closed properly, the ninth table's end tags close only its own blocks: the text after it
    // stays in the cell of the eighth.
    std::string closed;
    for (std::size_t i = 0; i < kMaxOpenTables + 1; ++i)
        closed += "<table><tr><td>";
    closed += "deep</td></tr></table>after";
    for (std::size_t i = 0; i < kMaxOpenTables; ++i)
        closed += "</td></tr></table>";
    doc = parse(closed);
    blocks = &doc.blocks;
    for (std::size_t level = 0; level < kMaxOpenTables; ++level) {
        ASSERT_EQ(blocks->size(), 1u) << level;
        ASSERT_TRUE((*blocks)[0].table()) << level;
        blocks = &(*blocks)[0].table()->rows[0].cells[0].blocks;
    }
    EXPECT_EQ(blocks_summary(*blocks), "p:deep\np:after");
}

TEST(html_limits, table_rows_and_columns)
{
    std::string html = "<table>";
    for (std::size_t i = 0; i < flow::kMaxTableRows + 1; ++i)
        html += "<tr><td>r";
    html += "</table>";
    EXPECT_EQ(parse(html).blocks[0].table()->rows.size(), flow::kMaxTableRows);

    EXPECT_EQ(parse("<table><tr><td colspan=63>a<td colspan=64>b</table>").blocks[0].table()->rows[0].cells[1].col_span,
              63u);
}

TEST(html_limits, mathml_islands)
{
    // The 65th open node still opens; past it an element is a plain child and its text goes to its
    // parent, where the MathML reader does not read text, so the equation comes back empty.
    const auto nested = [](std::size_t rows) {
        std::string html = "<math>";
        for (std::size_t i = 0; i < rows; ++i)
            html += "<mrow>";
        return html + "<mi>x</mi></math>after";
    };
    EXPECT_EQ(summary(nested(kMaxMathDepth - 2)), "p:xafter");
    EXPECT_EQ(summary(nested(kMaxMathDepth - 1)), "p:after");

    // Three tokens of an identifier, then elements up to the bound: the end tag is the last token read.
    const auto long_island = [](std::size_t elements) {
        std::string html = "<math><mi>x</mi>";
        for (std::size_t i = 0; i < elements; ++i)
            html += "<mi/>";
        return html + "<math></math></math>after";
    };
    EXPECT_EQ(summary(long_island(kMaxMathTokens - 6)), "p:xafter");
    // Past the bound the island is skipped to its own end tag, nested islands counted.
    EXPECT_EQ(summary(long_island(kMaxMathTokens)), "p:after");
}

// Every "<" before a digit and every digit is a token of its own; the tokens past the bound are
// never read. The bound of a read is the one parameter that differs from the default here.
TEST(html_limits, tokens)
{
    constexpr std::size_t kBound = 1000;
    std::string html;
    for (std::size_t i = 0; i < kBound / 2; ++i)
        html += "<3";
    const ResourceLoader none;
    const FlowDoc within = parse_html(html.substr(0, html.size() - 2) + "<b>x", none, kBound);
    ASSERT_EQ(within.blocks.size(), 1u);
    EXPECT_TRUE(flow::para_text(*within.blocks[0].para()).ends_with("<3x"));
    const FlowDoc bounded = parse_html(html + "<b>x</b><p>y", none, kBound);
    ASSERT_EQ(bounded.blocks.size(), 1u);
    EXPECT_TRUE(flow::para_text(*bounded.blocks[0].para()).ends_with("<3<3"));
}

}
}
