/*
 * Checks the math-to-LaTeX writer and the control-word table it shares a header family with. The
 * table is tested in both directions, from name to character and back, because several names can
 * lead to one character. The writer tests build MList trees by hand from small run and list
 * helpers, pass each one to math_to_latex and compare the whole string, so spaces and braces
 * count. A last test nests fractions far past the writer's depth limit.
 */
#include "doc/math_latex.h"

#include "doc/math_control_words.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

// Only the text and sty are set here; a test that needs scr or nor sets it on the returned copy.
MRun run(std::string text, std::optional<MathSty> sty = std::nullopt)
{
    MRun r;
    r.text = std::move(text);
    r.sty = sty;
    return r;
}

MList list_of(std::string text) { return MList{MNode(run(std::move(text)))}; }

TEST(math_control_words, lookups)
{
    EXPECT_EQ(math_control_word("le"), U'\u2264');
    EXPECT_EQ(math_control_word("leq"), U'\u2264');
    EXPECT_EQ(math_control_word("Alpha"), U'\u0391');
    EXPECT_EQ(math_control_word("ALPHA"), std::nullopt);
    EXPECT_EQ(math_control_word("eqno"), U'#');
    EXPECT_EQ(math_control_word("hvec"), U'\u20D1');
    EXPECT_EQ(math_control_word(""), std::nullopt);
    // Letters and digits of the double-struck, script and fraktur alphabets.
    const std::pair<std::string_view, std::optional<char32_t>> alphabets[] = {
        {"doubleR", U'\u211D'}, {"scriptL", U'\u2112'}, {"frakturg", U'\U0001D524'}, {"double1", U'\U0001D7D9'},
        {"doubleZ", U'\u2124'}, {"script1", std::nullopt}, {"doubleRR", std::nullopt}, {"fraktur", std::nullopt},
        {"double\u00e9", std::nullopt},
    };
    // A prefix must be followed by exactly one character that the alphabet has: "doubleRR" has
    // two, "fraktur" has none, and "script1" asks for a digit that script lacks.
    for (const auto& [name, c] : alphabets)
        EXPECT_EQ(math_control_word(name), c) << name;
    struct Reverse {
        char32_t c;
        std::string_view name;
    };
    // The reverse lookup must settle on one name per character: "le" and "leq" both give U+2264,
    // but U+2264 gives back "le".
    const Reverse cases[] = {
        {U'\u2264', "le"},     {U'\u2192', "rightarrow"}, {U'\u2190', "leftarrow"}, {U'\u25A0', "blacksquare"},
        {U'\u25A1', "square"}, {U'\u00AC', "neg"},        {U'\u2205', "emptyset"},  {U'\u2016', "Vert"},
        {U'\u2026', "ldots"},  {U'\u2592', "of"},         {U'\u2003', "quad"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(math_control_word_name(c.c), c.name) << c.name;
    EXPECT_EQ(math_control_word_name(U'x'), std::nullopt);
    EXPECT_EQ(math_control_word_name(U'\U0001D44E'), std::nullopt);
}

TEST(math_latex, runs)
{
    struct Case {
        MRun run;
        std::string_view latex;
    };
    // With nor set the text goes into \text and the bold is not written. The backslash ends in {}
    // there, while in plain math it ends in a space.
    MRun nor = run("a\\b", MathSty::Bold);
    nor.nor = true;
    MRun script = run("L", MathSty::Bold);
    script.scr = MathScr::Script;
    // Plain runs split three ways: "sin" is a known function and becomes \sin, "d" needs \mathrm
    // to stay upright, and "2" needs no wrapper. A control word is parted from what follows by a
    // space, which is dropped at the end of the output, as after \le.
    const Case cases[] = {
        {run("x+1"), "x+1"},
        {run("d", MathSty::Plain), "\\mathrm{d}"},
        {run("sin", MathSty::Plain), "\\sin"},
        {run("2", MathSty::Plain), "2"},
        {run("50%"), "50\\%"},
        {run("a_b"), "a\\_b"},
        {run("x^2"), "x^2"},
        {nor, "\\text{a\\backslash{}b}"},
        {script, "\\mathcal{L}"},
        {run("v", MathSty::Bold), "\\mathbf{v}"},
        {run("v", MathSty::BoldItalic), "\\boldsymbol{v}"},
        {run("\u03B1\u2192\u2264"), "\\alpha \\rightarrow \\le"},
        {run("\u221A\u2592\u2212"), "\u221A\u2592-"},
        {run("a\\b"), "a\\backslash b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(math_to_latex(MList{MNode(c.run)}), c.latex) << c.latex;
    EXPECT_EQ(math_to_latex({}), "");
}

TEST(math_latex, structures)
{
    struct Case {
        MNode node;
        std::string_view latex;
    };
    MNode::Nary sum;
    sum.chr = 0x2211;
    sum.lim_loc = LimLoc::UndOvr;
    sum.sub = list_of("i=1");
    sum.sup = list_of("n");
    sum.e = list_of("i");
    // Copied from sum, so that only the character and the limit placement differ: UndOvr writes
    // \limits, SubSup on the integral does not.
    MNode::Nary integral = sum;
    integral.chr = 0x222B;
    integral.lim_loc = LimLoc::SubSup;
    // The lower limit still holds "i=1"; the flag alone keeps it out of the output.
    MNode::Nary hidden = sum;
    hidden.sub_hide = true;
    // The end is left unset and comes out as "\right.", since LaTeX requires a \right for each
    // \left.
    MNode::Delim angle;
    angle.beg = 0x27E8;
    angle.elems = {list_of("a"), list_of("b")};
    // A single row is written without the aligned environment, and its "#" is escaped. With two
    // rows, as in aligned below, "&" stays a bare alignment mark.
    MNode::EqArr numbered;
    numbered.rows = {list_of("E=mc^2#(1)")};
    MNode::EqArr aligned;
    aligned.rows = {list_of("a&=b"), list_of("c")};
    MNode::Matrix matrix;
    matrix.rows = {{list_of("1"), list_of("2")}, {list_of("3"), list_of("4")}};
    MNode::Lim lim_of_func;
    lim_of_func.e = MList{MNode(run("lim", MathSty::Plain))};
    lim_of_func.lim = list_of("x\u21920");
    MNode::Lim under_brace;
    under_brace.e = MList{MNode(MNode::GroupChr{0x23DF, false, list_of("a+b")})};
    under_brace.lim = list_of("n");
    MNode::Lim over;
    over.upper = true;
    over.e = list_of("=");
    over.lim = list_of("def");
    const Case cases[] = {
        {MNode::Frac{FracKind::Bar, list_of("x"), list_of("y")}, "\\frac{x}{y}"},
        {MNode::Frac{FracKind::NoBar, list_of("x"), list_of("y")}, "\\genfrac{}{}{0pt}{}{x}{y}"},
        {MNode::Frac{FracKind::Linear, list_of("x"), list_of("y")}, "{x}/{y}"},
        {MNode::Script{ScriptKind::Sup, list_of("x"), {}, list_of("2")}, "{x}^{2}"},
        {MNode::Script{ScriptKind::SubSup, list_of("x"), list_of("i"), list_of("2")}, "{x}_{i}^{2}"},
        {MNode::Script{ScriptKind::Pre, list_of("x"), list_of("i"), list_of("2")}, "{}_{i}^{2}{x}"},
        {MNode::Rad{list_of("3"), false, list_of("x")}, "\\sqrt[3]{x}"},
        {MNode::Rad{{}, true, list_of("x")}, "\\sqrt{x}"},
        {sum, "\\sum\\limits_{i=1}^{n} {i}"},
        {integral, "\\int_{i=1}^{n} {i}"},
        {hidden, "\\sum\\limits^{n} {i}"},
        {angle, "\\left\\langle a\\middle|b\\right."},
        {numbered, "E=mc^2\\#(1)"},
        {aligned, "\\begin{aligned}a&=b\\\\c\\end{aligned}"},
        {matrix, "\\begin{matrix}1&2\\\\3&4\\end{matrix}"},
        {MNode::Acc{0x030A, list_of("x")}, "\\vec{x}"},
        {MNode::Acc{0x0302, list_of("x")}, "\\hat{x}"},
        {MNode::Bar{true, list_of("x")}, "\\overline{x}"},
        {MNode::Func{MList{MNode(run("sin", MathSty::Plain))}, list_of("x")}, "\\sin {x}"},
        {lim_of_func, "\\lim _{x\\rightarrow 0}"},
        {under_brace, "\\underbrace{a+b}_{n}"},
        {over, "\\overset{def}{=}"},
        {MNode::Phant{true, false, false, false, list_of("x")}, "\\phantom{x}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(math_to_latex(MList{c.node}), c.latex) << c.latex;
    EXPECT_EQ(latex_delimiter_text(std::nullopt), ".");
    // A delimiter spelled as a word carries a trailing space, or a following letter would run into
    // its name; "\|" and "(" need none.
    EXPECT_EQ(latex_delimiter_text(U'\u2309'), "\\rceil ");
    EXPECT_EQ(latex_delimiter_text(U'\u2016'), "\\|");
    EXPECT_EQ(latex_delimiter_text(U'('), "(");
}

TEST(math_latex, deep_nesting_stops_writing_children)
{
    // The only "x" sits below all 100 fractions, so its absence from the output shows that the
    // innermost levels were cut off.
    MList inner = list_of("x");
    for (int i = 0; i < 100; ++i)
        inner = MList{MNode(MNode::Frac{FracKind::Bar, inner, list_of("y")})};
    const std::string latex = math_to_latex(inner);
    // Levels 1 to 65 write their fractions; the 65th writes no children.
    std::size_t fracs = 0;
    for (std::size_t at = latex.find("\\frac"); at != std::string::npos; at = latex.find("\\frac", at + 1))
        ++fracs;
    EXPECT_EQ(fracs, 65u);
    EXPECT_EQ(latex.find('x'), std::string::npos);
    EXPECT_TRUE(contains_letter("\u0645"));
    EXPECT_FALSE(contains_letter("12+\u2211"));
}

}
}
