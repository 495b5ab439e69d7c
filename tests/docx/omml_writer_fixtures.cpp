/*
 * Builds lists of math nodes by hand for the writer tests. Two small helpers make plain runs, and
 * every_structure nests their results into fractions, scripts, matrices and the like. The
 * round-trip test writes that list and compares it with what the reader returns, so it may hold
 * only values that come back unchanged.
 */
#include "omml_writer_fixtures.h"

#include <optional>
#include <utility>

namespace calvera::docx {
namespace omml_writer_fixtures {

MRun run(std::string text)
{
    MRun r;
    r.text = std::move(text);
    return r;
}

// Makes one node per string, so two texts give two neighbouring runs and not one joined run.
MList runs(std::initializer_list<const char*> texts)
{
    MList out;
    for (const char* t : texts)
        out.push_back(MNode(run(t)));
    return out;
}

MList every_structure()
{
    MList nodes;
    MRun styled = run("x");
    styled.sty = doc::MathSty::Bold;
    styled.scr = doc::MathScr::DoubleStruck;
    styled.size = 14;
    styled.color = doc::Rgb{0x12, 0x34, 0x56};
    styled.brk = 3;
    nodes.push_back(MNode(styled));
    MRun text = run("if");
    text.nor = true;
    text.font = "Carlito";
    nodes.push_back(MNode(text));
    nodes.push_back(MNode(MNode::Frac{doc::FracKind::Skewed, runs({"1"}), runs({"2"})}));
    nodes.push_back(MNode(MNode::Frac{doc::FracKind::Bar, {}, runs({"n"})}));
    nodes.push_back(MNode(MNode::Script{doc::ScriptKind::SubSup, runs({"a"}), runs({"i"}), runs({"2"})}));
    nodes.push_back(MNode(MNode::Script{doc::ScriptKind::Pre, runs({"b"}), runs({"k"}), runs({"j"})}));
    nodes.push_back(MNode(MNode::Rad{{}, true, runs({"y"})}));
    MNode::Nary sum;
    sum.chr = U'∑';
    sum.lim_loc = doc::LimLoc::UndOvr;
    sum.sub = runs({"i=1"});
    sum.sup = runs({"n"});
    sum.e = runs({"i"});
    nodes.push_back(MNode(sum));
    // Unlike the sum above, this one sets nothing but its operand, so the defaults have to survive
    // a round trip as well.
    MNode::Nary integral;
    integral.e = runs({"f"});
    nodes.push_back(MNode(integral));
    MNode::Delim set;
    set.beg = U'{';
    set.end = std::nullopt;
    set.sep = U',';
    set.grow = false;
    set.shp_match = true;
    set.elems = {runs({"a"}), runs({"b"})};
    nodes.push_back(MNode(set));
    MNode::Delim parens;
    parens.beg = U'(';
    parens.end = U')';
    parens.sep = U'|';
    parens.elems = {runs({"c"})};
    nodes.push_back(MNode(parens));
    nodes.push_back(MNode(MNode::Func{runs({"sin"}), runs({"θ"})}));
    nodes.push_back(MNode(MNode::Lim{true, runs({"x"}), runs({"→"})}));
    nodes.push_back(MNode(MNode::Acc{U'̃', runs({"v"})}));
    nodes.push_back(MNode(MNode::Bar{true, runs({"z"})}));
    nodes.push_back(MNode(MNode::BorderBox{{true, false, true, false}, {false, true, false, true}, runs({"q"})}));
    nodes.push_back(MNode(MNode::Boxed{runs({"w"})}));
    nodes.push_back(MNode(MNode::GroupChr{U'⏞', true, runs({"abc"})}));
    nodes.push_back(MNode(MNode::EqArr{{runs({"x=1"}), runs({"y=2"})}}));
    // The empty cells of the second row are spelled out because the writer pads short rows to the
    // widest one: a row holding only "4" would come back with three cells and compare unequal.
    nodes.push_back(MNode(MNode::Matrix{{{runs({"1"}), runs({"2"}), runs({"3"})}, {runs({"4"}), {}, {}}},
                                        {doc::ColJc::Left, doc::ColJc::Center, doc::ColJc::Right}}));
    nodes.push_back(MNode(MNode::Phant{false, true, false, true, runs({"p"})}));
    return nodes;
}

}
}
