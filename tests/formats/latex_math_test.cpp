/*
 * Checks the conversion between LaTeX math and the linear text form of equations, in both
 * directions. Most tests are tables of input and exact output; the others call the building blocks
 * directly: symbol lookup, bracket pairing, the argument readers and the operand rule. Two tests
 * feed very deep nesting and ask that the text survives in a reduced form. The last one chains
 * both directions and compares the LaTeX before and after.
 */
#include "formats/latex/latex_math.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::latex {
namespace {

// Which side is LaTeX and which is linear text depends on the table that uses it.
struct Case {
    std::string_view input;
    std::string_view expected;
};

TEST(latex_math, linear_text_to_latex)
{
    // A slash becomes \frac only when both sides are parenthesised, so "(a)/b" stays as it is. A
    // command gets a space behind it only when a letter follows: "\alpha\beta", but "\alpha b".
    // Unpaired brackets stay as text, and a script without an operand gets an empty group, as in
    // "x^{}^2". Control characters and the invisible U+2061 vanish, while U+2592 leaves a space.
    const Case cases[] = {
        {"(a+b)/(c)", "\\frac{a+b}{c}"},
        {"(a)/b", "(a)/b"},
        {"a/b", "a/b"},
        {"x^2", "x^2"},
        {"x^(n+1)", "x^{n+1}"},
        {"x^^2", "x^{}^2"},
        {"\u221A(x)", "\\sqrt{x}"},
        {"\u221A(3&x)", "\\sqrt[3]{x}"},
        {"\u221Ax", "\\surd x"},
        {"\u2211_(i=1)^n i", "\\sum_{i=1}^n i"},
        {"\u03B1\u03B2", "\\alpha\\beta"},
        {"\u03B1b", "\\alpha b"},
        {"\\sin x", "\\sin x"},
        {"\\foo", "\\backslash foo"},
        {"a\\", "a\\backslash"},
        {"50%", "50\\%"},
        {"{x}", "\\{x\\}"},
        {"a~b", "a\\sim b"},
        {"\u00B7\u00B0", "\\cdot\\circ"},
        {"a\u0001b", "ab"},
        {"(1)/((2)/(3))", "\\frac{1}{\\frac{2}{3}}"},
        {"((a)", "((a)"},
        {"\u2211_(i=1)^n\u2592i", "\\sum_{i=1}^n i"},
        {"sin\u2061x", "sinx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(math_linear_to_latex(c.input, 0), c.expected) << c.input;
}

TEST(latex_math, deep_fractions_fall_back_to_plain_text_inside_the_frac)
{
    // The loop wraps the first fraction 40 times, which makes 41 in all. The braces and "#" sit in
    // the innermost one, where an escaped form would show if the fallback were not used.
    std::string linear = "(x{#})/(y)";
    for (int i = 0; i < 40; ++i)
        linear = "(" + linear + ")/(z)";
    const std::string latex = math_linear_to_latex(linear, 0);
    // The innermost pieces lose their braces and "#", but every fraction is still written.
    EXPECT_EQ(latex.find("\\{"), std::string::npos);
    EXPECT_EQ(latex.find('#'), std::string::npos);
    std::size_t fracs = 0;
    for (std::size_t at = latex.find("\\frac"); at != std::string::npos; at = latex.find("\\frac", at + 1))
        ++fracs;
    // The outer 33 of the 41 fractions become \frac; the inner eight remain plain text with a
    // slash.
    EXPECT_EQ(fracs, 33u);
    // The fallback drops the characters that LaTeX would need escaped and shortens a doubled caret
    // to one, so its result can stand in LaTeX unescaped.
    EXPECT_EQ(math_plain_fallback(U"a^^b{}#$%&\\c"), "a^bc");
}

TEST(latex_math, symbol_lookup)
{
    // The two lookups are not inverses. "le" and "leq" give the same character, which goes back to
    // "leq" only; "cdot" reads as U+22C5, yet U+00B7 is written as "cdot" too, and "circ" behaves
    // the same way. Case matters: "xi" and "Xi" differ, and "Leq" is unknown.
    EXPECT_EQ(latex_symbol_char("le"), U'\u2264');
    EXPECT_EQ(latex_symbol_char("leq"), U'\u2264');
    EXPECT_EQ(latex_symbol_char("Leq"), std::nullopt);
    EXPECT_EQ(latex_symbol_char("cdot"), U'\u22C5');
    EXPECT_EQ(latex_symbol_char("circ"), U'\u2218');
    EXPECT_EQ(latex_symbol_char("xi"), U'\u03BE');
    EXPECT_EQ(latex_symbol_char("Xi"), U'\u039E');
    EXPECT_EQ(latex_symbol_name(U'\u00B7'), "cdot");
    EXPECT_EQ(latex_symbol_name(U'\u00B0'), "circ");
    EXPECT_EQ(latex_symbol_name(U'\u2264'), "leq");
    EXPECT_EQ(latex_symbol_name(U'x'), std::nullopt);
}

TEST(latex_math, bracket_pairing)
{
    // There is one entry per character. The brackets at 0 and 2 pair with 5 and 4; the one at 7
    // closes nothing and the one at 8 stays open.
    const auto partners = match_brackets(U"(a(b))c)(", '(', ')');
    ASSERT_EQ(partners.size(), 9u);
    EXPECT_EQ(partners[0], 5u);
    EXPECT_EQ(partners[2], 4u);
    EXPECT_EQ(partners[7], std::nullopt);  // a closing bracket has no entry
    EXPECT_EQ(partners[8], std::nullopt);  // never closed
}

TEST(latex_math, latex_to_linear_text)
{
    // Parentheses appear only around operands longer than one character or number: "x^10", but
    // "x_(ij)". A missing argument becomes "()", and \frac12 takes one digit for each side. An
    // unmatched closing brace ends the reading, so "a } b" gives "a". Column tabs and row ends
    // become spaces, \label and \tag go with their arguments, and an unknown command keeps its
    // name.
    const Case cases[] = {
        {"\\frac{a+b}{2}", "(a+b)/2"},
        {"x^{10}", "x^10"},
        {"x_{ij}", "x_(ij)"},
        {"\\sqrt[3]{x}", "\u221A(3&x)"},
        {"\\sqrt{x}", "\u221A(x)"},
        {"\\sin x", "sin x"},
        {"\\alpha", "\u03B1"},
        {"\\foo", "\\foo"},
        {"\\left( x \\right.", "( x"},
        {"a } b", "a"},
        {"\\binom{n}{k}", "(n\u00A6k)"},
        {"\\hat{x}", "x\u0302"},
        {"\\bar{xy}", "(xy)\u00AF"},
        {"\\text{if } x", "if x"},
        {"\\mathbb{R}", "R"},
        {"\\sum_{i=1}^{n} i", "\u2211_(i=1)^n i"},
        {"\\int\\limits_0^1", "\u222B_0^1"},
        {"a & b \\\\ c", "a b c"},
        {"\\begin{pmatrix}1&2\\end{pmatrix}", "1 2"},
        {"x % comment\n+ y", "x + y"},
        {"\\label{eq} E = mc^2 \\tag{1}", "E = mc^2"},
        {"\\frac12", "1/2"},
        {"\\frac{a}", "a/()"},
        {"\\,\\;\\!", ""},
        {"\\{ \\}", "{ }"},
        {"a\\", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(latex_math_to_linear(c.input), c.expected) << c.input;
}

TEST(latex_math, nesting_is_bounded)
{
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += '{';
    deep += "\\alpha x";
    for (int i = 0; i < 200; ++i)
        deep += '}';
    // From depth 32 on groups are not entered and commands are dropped, but the text survives.
    const std::string linear = latex_math_to_linear(deep);
    EXPECT_NE(linear.find('x'), std::string::npos);
    EXPECT_EQ(linear.find("\u03B1"), std::string::npos);
    std::string scripts;
    // Here ten thousand groups are opened and none is closed; the test asks only that the call
    // returns with some text.
    for (int i = 0; i < 10000; ++i)
        scripts += "x^{";
    EXPECT_FALSE(latex_math_to_linear(scripts).empty());
}

TEST(latex_math, argument_readers)
{
    // Positions count tokens. Two spaces, the opening brace, two letters and the closing brace
    // make 6, so reading stops just behind the group.
    auto tokens = tokenize_latex_math("  {ab} c");
    std::size_t position = 0;
    EXPECT_EQ(read_math_argument(tokens, tokens.size(), position, 0), "ab");
    EXPECT_EQ(position, 6u);

    // A closing brace is no argument. It must stay unread, because it belongs to the group around
    // the caller.
    tokens = tokenize_latex_math("}x");
    position = 0;
    EXPECT_EQ(read_math_argument(tokens, tokens.size(), position, 0), "");
    EXPECT_EQ(position, 0u);

    // A command is a single token and a whole argument, so the second one is left for the next
    // read.
    tokens = tokenize_latex_math("\\alpha\\beta");
    position = 0;
    EXPECT_EQ(read_math_argument(tokens, tokens.size(), position, 0), "\u03B1");
    EXPECT_EQ(position, 1u);

    // Unlike the reader of required arguments, this one does not skip spaces: " [3]" gives no
    // value and leaves the position where it was.
    tokens = tokenize_latex_math("[3]x");
    position = 0;
    EXPECT_EQ(read_math_optional(tokens, tokens.size(), position, 0), "3");
    EXPECT_EQ(position, 3u);
    tokens = tokenize_latex_math(" [3]");
    position = 0;
    EXPECT_EQ(read_math_optional(tokens, tokens.size(), position, 0), std::nullopt);
    EXPECT_EQ(position, 0u);
}

TEST(latex_math, operands)
{
    // Surrounding spaces are trimmed before the choice is made. One character or a run of digits
    // stands bare; a sign is enough to need parentheses, and an empty operand becomes "()" so that
    // the place stays visible.
    const Case cases[] = {{"x", "x"}, {"12", "12"}, {"ab", "(ab)"}, {"", "()"}, {"-1", "(-1)"}, {" y ", "y"},
                          {"\u03B1", "\u03B1"}};
    for (const auto& c : cases)
        EXPECT_EQ(linear_math_operand(c.input), c.expected) << c.input;
}

TEST(latex_math, linear_text_survives_a_round_trip_through_latex)
{
    // Both sides of the fraction are compound on purpose. With a denominator of 2 the way back
    // would give "(a+b)/2", which is not written as \frac again.
    const std::string_view texts[] = {"(a+b)/(c+d)", "x^(n+1)", "\u221A(3&x)", "\u2211_(i=1)^n i", "\u03B1+\u03B2=\u03B3",
                                      "a\u2264b"};
    for (const auto text : texts) {
        const std::string latex = math_linear_to_latex(text, 0);
        const std::string back = latex_math_to_linear(latex);
        EXPECT_EQ(math_linear_to_latex(back, 0), latex) << text << " -> " << latex << " -> " << back;
    }
}

}
}
