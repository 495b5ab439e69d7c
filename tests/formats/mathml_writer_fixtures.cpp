/*
 * Helpers that build node lists, write them as MathML, parse the result and gather equations from
 * a document body, so that the writer tests can state their cases briefly.
 */
#include "mathml_writer_fixtures.h"

#include "doc/block.h"
#include "doc/inline_object.h"
#include "doc/math_linear.h"
#include "xml/xml_parse.h"

#include <gtest/gtest.h>

namespace calvera::formats::mathml {
namespace mathml_writer_fixtures {

MNode run(std::string text)
{
    return MNode{MRun{std::move(text)}};
}

MNode styled_run(std::string text, std::optional<doc::MathSty> sty, doc::MathScr scr)
{
    MRun r{std::move(text)};
    r.sty = sty;
    r.scr = scr;
    return MNode{std::move(r)};
}

// Starts at depth 0, which is what the depth limits in the tests are counted from.
std::string body(const MList& nodes)
{
    std::string out;
    write_math_nodes(nodes, out, 0, false);
    return out;
}

// The operand is fixed as x. Limits stay in the node even when their hide flag is set, so a case
// can show that the flag alone suppresses them.
MNode nary(char32_t chr, MList sub, MList sup, bool sub_hide, bool sup_hide)
{
    MNode::Nary n;
    n.chr = chr;
    n.sub = std::move(sub);
    n.sup = std::move(sup);
    n.sub_hide = sub_hide;
    n.sup_hide = sup_hide;
    n.e = MList{run("x")};
    return MNode{std::move(n)};
}

xml::XmlNode parse(std::string_view text)
{
    auto node = xml::parse_xml(text, xml::NamespaceTables{});
    EXPECT_TRUE(node) << text;
    return node ? *node : xml::XmlNode{};
}

void remove_annotations(xml::XmlNode& node)
{
    // Matching is by local name, so annotation-xml stays. Erasing comes before the descent, which
    // then visits just the children that remain.
    erase_if(node.children, [](const xml::XmlChild& child) {
        return child.element() && child.element()->local_name() == "annotation";
    });
    for (auto& child : node.children) {
        if (auto* element = child.element())
            remove_annotations(*element);
    }
}

void collect_equations(const doc::BlockList& blocks, std::vector<std::string>& out)
{
    for (const auto& block : blocks) {
        if (const auto* paragraph = block->paragraph()) {
            for (const auto& object : paragraph->objects()) {
                // An equation without stored linear text gets it from its nodes, so the caller can
                // treat both kinds alike.
                if (const auto* equation = std::get_if<doc::InlineObject::Equation>(&object.value))
                    out.push_back(equation->linear.empty() ? doc::math_to_linear_string(equation->math.nodes)
                                                           : equation->linear);
            }
        } else if (const auto* table = block->table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    collect_equations(cell.blocks, out);
        }
    }
}

}
}
