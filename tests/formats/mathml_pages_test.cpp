// Pages another writer made: pandoc's --mathml output (tests/data/mathml, regenerated there by
// make_pages.sh from the Markdown and LaTeX sources beside them) carries only presentation MathML
// and a TeX annotation, so every equation is read by its structure. The expected linear texts were
// worked out by hand from the sources.

#include "corpus_files.h"
#include "formats/flow/flatten.h"
#include "formats/html/html_reader.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calvera::formats::mathml {
namespace {

void collect_equations(const std::vector<flow::FlowBlock>& blocks, std::vector<std::string>& out)
{
    for (const auto& block : blocks) {
        if (const auto* table = block.table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    collect_equations(cell.blocks, out);
            continue;
        }
        for (const auto& inl : block.para()->inlines)
            if (const auto* equation = std::get_if<flow::FlowInline::Equation>(&inl.value))
                out.push_back(equation->linear + (equation->display ? " (display)" : ""));
    }
}

std::vector<std::string> page_equations(const std::string& name)
{
    const auto path = std::filesystem::path(CALVERA_SOURCE_DIR) / "tests" / "data" / "mathml" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> out;
    collect_equations(flow::export_blocks(html::read_html(html), flow::Revisions::Drop).blocks, out);
    return out;
}

TEST(MathmlPages, PandocPagesReadByStructure)
{
    struct Page {
        std::string name;
        std::vector<std::string> equations;
    };
    const std::vector<Page> pages = {
        {"fractions_roots.html", {"(a+b)/2", "\u221A(x+1)", "\u221A(3&y)"}},
        {"scripts.html", {"x^2", "x_i", "x_i^2", "e^(i\u03C0)"}},
        // The thin space before dx is spacing only.
        {"sums_integrals.html", {"\u2211_(k=1)^n\u2592k (display)", "\u222B_0^1\u2592xdx"}},
        // pandoc sets sin as an operator (mo), not as an identifier, so it is not read as a function name.
        {"functions_greek.html", {"\u03B1+\u03B2\u2264\u03B3", "sinx"}},
        {"matrix.html", {"(\u25A0(a&b@c&d))"}},
        {"accents.html", {"x\u0302", "\u00AFy", "v\u20D7"}},
        {"fences_text.html", {"(1/n)", "x if x>0"}},
        {"equation.html", {"a^2+b^2=c^2 (display)"}},
    };
    for (const auto& page : pages)
        EXPECT_EQ(page_equations(page.name), page.equations) << page.name;
}

}
}
