/*
 * Checks the tree that parse_latex_math builds from LaTeX source, including source that is
 * incomplete or unknown to it. Results are compared as linear text, node by node through as and
 * as_run, or by writing the tree back to LaTeX and parsing it again. Both helpers return
 * references into the parsed list, so the tests keep that list in a named variable for as long as
 * they use the node. The bounds test feeds very long and very deep input.
 */
#include "doc/math_latex.h"

#include "doc/math_linear.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::doc {
namespace {

const MRun& as_run(const MNode& node)
{
    // Returned when the node holds something else, so that the test records a failure and goes on
    // without reading through a null pointer.
    static const MRun none;
    const auto* run = std::get_if<MRun>(&node.value);
    EXPECT_NE(run, nullptr);
    return run ? *run : none;
}

template <typename T>
const T& as(const MNode& node)
{
    // There is one such fallback for each node type T, built on first use and shared by later
    // calls.
    static const T none{};
    const auto* value = std::get_if<T>(&node.value);
    EXPECT_NE(value, nullptr);
    return value ? *value : none;
}

TEST(parse_latex_math, linear_text_of_the_result)
{
    struct Case {
        std::string_view latex;
        std::string_view linear;
    };
    // Spaces between tokens vanish, while a run of them inside \text shrinks to one. An unknown
    // command stays as it was written. A stray \end is dropped, but the name in its braces is read
    // as ordinary content, which gives axb.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"x+1", "x+1"},
        {"a\\end{x}b", "axb"},
        {"\\alpha\\beta", "\u03B1\u03B2"},
        {"\\foo", "\\foo"},
        {"\\doubleR", "\u211D"},
        {"a \\to b", "a\u2192b"},
        {"\\text{a  b}", "a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(math_to_linear_string(parse_latex_math(c.latex)), c.linear) << c.latex;
}

TEST(parse_latex_math, structures)
{
    {
        // Without braces an argument is a single character, so 12 supplies both the numerator and
        // the denominator. A missing argument leaves its list empty and is not an error.
        const MList nodes = parse_latex_math("\\frac12");
        ASSERT_EQ(nodes.size(), 1u);
        const auto& frac = as<MNode::Frac>(nodes[0]);
        EXPECT_EQ(frac.kind, FracKind::Bar);
        EXPECT_EQ(as_run(frac.num.at(0)).text, "1");
        EXPECT_EQ(as_run(frac.den.at(0)).text, "2");
        EXPECT_TRUE(as<MNode::Frac>(parse_latex_math("\\frac{a}").at(0)).den.empty());
    }
    {
        // The superscript comes first in the source, yet both scripts land in one node. A missing
        // base or a missing script gives an empty list.
        const MList script_nodes = parse_latex_math("x^2_1");
        const auto& script = as<MNode::Script>(script_nodes.at(0));
        EXPECT_EQ(script.kind, ScriptKind::SubSup);
        EXPECT_TRUE(as<MNode::Script>(parse_latex_math("^2").at(0)).base.empty());
        EXPECT_TRUE(as<MNode::Script>(parse_latex_math("x^").at(0)).sup.empty());
        // A group gives its nodes one by one: the script takes b alone.
        const MList group = parse_latex_math("{a+b}^2");
        ASSERT_EQ(group.size(), 2u);
        EXPECT_EQ(as_run(group[0]).text, "a+");
    }
    {
        const MList rad_nodes = parse_latex_math("\\sqrt[3]{x}");
        const auto& rad = as<MNode::Rad>(rad_nodes.at(0));
        EXPECT_FALSE(rad.deg_hide);
        EXPECT_EQ(as_run(rad.deg.at(0)).text, "3");
        EXPECT_TRUE(as<MNode::Rad>(parse_latex_math("\\sqrt{x}").at(0)).deg_hide);
        // An empty pair of brackets counts as no degree, just like leaving them out.
        EXPECT_TRUE(as<MNode::Rad>(parse_latex_math("\\sqrt[]{x}").at(0)).deg_hide);
    }
    {
        const MList open_nodes = parse_latex_math("\\left( \\frac{a}{b} \\right.");
        const auto& open = as<MNode::Delim>(open_nodes.at(0));
        EXPECT_EQ(open.beg, U'(');
        // The dot after \right stands for no delimiter, so there is no closing character at all.
        EXPECT_EQ(open.end, std::nullopt);
        const MList angle_nodes = parse_latex_math("\\left\\langle a \\middle| b \\right\\rangle");
        const auto& angle = as<MNode::Delim>(angle_nodes.at(0));
        // \middle divides the content into two elements and supplies the separator between them.
        EXPECT_EQ(angle.elems.size(), 2u);
        EXPECT_EQ(angle.sep, U'|');
        EXPECT_EQ(angle.end, U'\u27E9');
    }
    {
        const MList nodes = parse_latex_math("\\sum_{i=1}^n i^2 = x");
        ASSERT_EQ(nodes.size(), 2u);
        const auto& nary = as<MNode::Nary>(nodes[0]);
        EXPECT_EQ(nary.chr, U'\u2211');
        EXPECT_FALSE(nary.sub_hide);
        EXPECT_EQ(math_to_linear_string(nary.sub), "i=1");
        // The operator takes only the next item, i with its exponent, as its operand. The rest
        // follows as a separate run.
        EXPECT_EQ(nary.e.size(), 1u);
        EXPECT_EQ(as_run(nodes[1]).text, "=x");
    }
    {
        const MList nodes = parse_latex_math("\\lim_{x\\to 0} f(x)");
        ASSERT_EQ(nodes.size(), 2u);
        const auto& func = as<MNode::Func>(nodes[0]);
        EXPECT_NO_FATAL_FAILURE(as<MNode::Lim>(func.name.at(0)));
        // The function takes one item as its argument, here f, so the parenthesis stays outside in
        // the next run.
        EXPECT_EQ(as_run(func.e.at(0)).text, "f");
        EXPECT_EQ(as_run(nodes[1]).text, "(x)");
        const MList named_nodes = parse_latex_math("\\operatorname{arg max} x");
        const auto& named = as<MNode::Func>(named_nodes.at(0));
        // The space inside the operator's name is dropped, as in ordinary math content.
        EXPECT_EQ(as_run(named.name.at(0)).text, "argmax");
    }
    {
        // The four backslashes in the literal are two in LaTeX, which end a row. The brackets
        // become a delimiter node around the matrix.
        const MList delim_nodes = parse_latex_math("\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}");
        const auto& delim = as<MNode::Delim>(delim_nodes.at(0));
        EXPECT_EQ(delim.beg, U'(');
        const auto& matrix = as<MNode::Matrix>(delim.elems.at(0).at(0));
        ASSERT_EQ(matrix.rows.size(), 2u);
        EXPECT_EQ(matrix.rows[1].size(), 2u);
        // Rows may differ in their number of columns. The & mark stays in the row's text, because
        // an equation array stores each row as one list and not as cells.
        const MList cases_nodes = parse_latex_math("\\begin{cases} a & b \\\\ c \\end{cases}");
        const auto& cases = as<MNode::Delim>(cases_nodes.at(0));
        EXPECT_EQ(cases.beg, U'{');
        EXPECT_EQ(cases.end, std::nullopt);
        const auto& arr = as<MNode::EqArr>(cases.elems.at(0).at(0));
        ASSERT_EQ(arr.rows.size(), 2u);
        EXPECT_EQ(math_to_linear_string(arr.rows[0]), "a&b");
    }
    {
        const MList text_nodes = parse_latex_math("\\text{a  b}");
        const auto& text = as_run(text_nodes.at(0));
        EXPECT_TRUE(text.nor);
        EXPECT_EQ(text.sty, MathSty::Plain);
        // Nested style commands add up on one run: the outer one sets the script and the inner one
        // the weight.
        const MList bold_nodes = parse_latex_math("\\mathcal{\\mathbf{L}}");
        const auto& bold = as_run(bold_nodes.at(0));
        EXPECT_EQ(bold.scr, MathScr::Script);
        EXPECT_EQ(bold.sty, MathSty::Bold);
        const MList brace_nodes = parse_latex_math("\\underbrace{a+b}_{n}");
        const auto& brace = as<MNode::Lim>(brace_nodes.at(0));
        EXPECT_FALSE(brace.upper);
    }
    // Each way of marking an equation number turns the whole formula into an equation array of one
    // row.
    for (const std::string_view numbered : {"a \\# b", "a \\eqno 1", "a#b"}) {
        const MList arr_nodes = parse_latex_math(numbered);
        const auto& arr = as<MNode::EqArr>(arr_nodes.at(0));
        EXPECT_EQ(arr.rows.size(), 1u) << numbered;
    }
}

TEST(parse_latex_math, bounds)
{
    const MList long_run = parse_latex_math(std::string(25000, 'x'));
    ASSERT_EQ(long_run.size(), 1u);
    // The run is cut at 20000 characters, and the rest of the input is dropped without an error.
    EXPECT_EQ(as_run(long_run[0]).text.size(), 20000u);
    std::string braces = std::string(70, '{') + "x" + std::string(70, '}');
    (void)parse_latex_math(braces);
    std::string deep;
    // Each piece opens three groups and closes none, which makes 15000 levels. Reaching the end of
    // the test is the check here, as unlimited recursion could exhaust the stack.
    for (int i = 0; i < 5000; ++i)
        deep += "\\frac{x^{\\sqrt{";
    (void)parse_latex_math(deep);
    std::string scripts;
    for (int i = 0; i < 5000; ++i)
        scripts += "x^";
    (void)parse_latex_math(scripts);
    SUCCEED();
}

TEST(parse_latex_math, survives_a_round_trip_through_the_writer)
{
    const std::string_view sources[] = {
        "\\frac{a}{b}", "\\sqrt[3]{x}", "\\sum\\limits_{i=1}^{n} {i}", "\\left(a\\middle|b\\right)", "\\hat{x}",
        "\\begin{matrix}1&2\\\\3&4\\end{matrix}", "\\mathbf{v}", "\\overline{x}", "\\underbrace{a}_{n}",
        "\\begin{aligned}a&=b\\\\c\\end{aligned}",
    };
    for (const auto source : sources) {
        const MList nodes = parse_latex_math(source);
        // Only the trees have to match. The writer may spell a formula differently from the
        // source, so the message shows both texts.
        EXPECT_EQ(parse_latex_math(math_to_latex(nodes)), nodes) << source << " -> " << math_to_latex(nodes);
    }
}

}
}
