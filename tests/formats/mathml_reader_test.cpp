/*
 * Checks how the MathML reader turns markup into equations, from single elements up to its limits.
 * Most cases are pairs of markup and expected linear text: read() parses the markup, passes it to
 * read_html_math and folds the result into one string, so that a missing result and display mode
 * are compared along with the text. math() and nested() wrap short pieces of markup for it. Where
 * the linear text would hide a property, such as a run's style, read_mathml_element is called
 * directly and its nodes are inspected.
 */
#include "formats/mathml/mathml_reader.h"

#include "xml/xml_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::mathml {
namespace {

xml::XmlNode parse(std::string_view text)
{
    auto node = xml::parse_xml(text, xml::NamespaceTables{});
    EXPECT_TRUE(node) << text;
    // EXPECT_TRUE does not end the function, so a failed parse must give an empty node here
    // instead of dereferencing an empty optional.
    return node ? *node : xml::XmlNode{};
}

// The linear text of a math element, "-" when it gives nothing, "!" appended when it is display.
std::string read(std::string_view math)
{
    const auto result = read_html_math(parse(math));
    if (!result)
        return "-";
    return result->linear + (result->display ? "!" : "");
}

std::string math(std::string_view inner) { return "<math>" + std::string(inner) + "</math>"; }

// Each level is one mrow around the leaf, so inside math() the leaf stands at depth levels; zero
// levels give the leaf alone.
std::string nested(std::size_t levels, std::string_view leaf)
{
    std::string out;
    for (std::size_t i = 0; i < levels; ++i)
        out += "<mrow>";
    out += leaf;
    for (std::size_t i = 0; i < levels; ++i)
        out += "</mrow>";
    return out;
}

TEST(MathmlReader, AnnotationAndDisplay)
{
    // A UnicodeMath annotation wins over the presentation. Its encoding is matched in any letter
    // case and its text is trimmed, so " a/b " gives a/b and not z. A blank one falls back to the
    // presentation, one in another encoding is passed over, and annotation-xml does not count. The
    // display value is matched in any case too, but mode is not: "display" counts, even beside an
    // inline display attribute, while "Display" does not.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<math><semantics><mi>z</mi><annotation encoding=\"APPLICATION/X-UNICODEMATH\"> a/b </annotation>"
         "</semantics></math>",
         "a/b"},
        {"<math><semantics><mi>z</mi><annotation encoding=\"application/x-unicodemath\"> </annotation>"
         "</semantics></math>",
         "z"},
        {"<math><semantics><mi>z</mi><annotation encoding=\"other\">q</annotation>"
         "<annotation encoding=\"application/x-unicodemath\">w</annotation></semantics></math>",
         "w"},
        {"<math><semantics><annotation-xml encoding=\"application/x-unicodemath\">q</annotation-xml></semantics></math>",
         "-"},
        // With no presentation to read, a TeX annotation gives the equation through the LaTeX reader.
        {"<math><semantics><annotation encoding=\"application/x-tex\">\\frac{a}{b}</annotation></semantics></math>",
         "a/b"},
        {"<math display=\"BLOCK\"><mi>x</mi></math>", "x!"},
        {"<math display=\"inline\" mode=\"display\"><mi>x</mi></math>", "x!"},
        {"<math mode=\"Display\"><mi>x</mi></math>", "x"},
        {"<math><mi>x</mi></math>", "x"},
        {"<math>  </math>", "-"},
        {"<math><mtext>a&#x1;b</mtext></math>", "ab"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(read(input), expected) << input;
}

// Meaning depends on neighbours. A known function name takes U+2061 when another mi follows it,
// but not before an mo, at the end of the row or when capitalised. An n-ary operator with limits
// takes the next sibling as its operand, even when the operator sits in an mrow of its own.
TEST(MathmlReader, StructureTable)
{
    // Small differences in the markup choose the node. A thickness of "0px" removes the fraction
    // bar while "0.0" keeps it, and bevelled wins over both. An arrow over x is a group character,
    // over AB an accent. A displaystyle table is an equation array with one column and a matrix
    // with two; an malignmark or a labelled row also gives an equation array without displaystyle.
    // Unknown enclosures leave their content, and loose text in an mrow is dropped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<mi>sin</mi><mi>x</mi>", "sin\u2061x"},
        {"<mi>sin</mi><mo>x</mo>", "sinx"},
        {"<mi>Sin</mi><mi>x</mi>", "Sinx"},
        {"<mi>x</mi><mi>sin</mi>", "xsin"},
        {"<munderover><mo>\u2211</mo><mi>a</mi><mi>b</mi></munderover><mi>k</mi>", "\u2211_a^b\u2592k"},
        {"<mrow><munderover><mo>\u2211</mo><mi>a</mi><mi>b</mi></munderover></mrow><mi>k</mi>",
         "\u2211_a^b\u2592k"},
        {"<msubsup><mo>\u222B</mo><mn>0</mn><mn>1</mn></msubsup><mi>x</mi>", "\u222B_0^1\u2592x"},
        {"<mover><mi>x</mi><mo>^</mo></mover>", "x\u0302"},
        {"<mover><mi>x</mi><mo>\u2192</mo></mover>", "\u2192x"},
        {"<mover><mi>AB</mi><mo>\u2192</mo></mover>", "AB\u20D7"},
        {"<munder><mi>x</mi><mo>_</mo></munder>", "\u2581x"},
        {"<mover><mi>x</mi><mo>_</mo></mover>", "x\u2534(_)"},
        {"<mover><mi>x</mi><mo>\u00AF</mo></mover>", "\u00AFx"},
        {"<munderover><mi>x</mi><mi>a</mi><mi>b</mi></munderover>", "(x\u252Ca)\u2534b"},
        {"<mfrac><mi>a</mi><mi>b</mi></mfrac>", "a/b"},
        {"<mfrac linethickness=\"0px\"><mi>a</mi><mi>b</mi></mfrac>", "a\u00A6b"},
        {"<mfrac linethickness=\"0.0\"><mi>a</mi><mi>b</mi></mfrac>", "a/b"},
        {"<mfrac bevelled=\"true\" linethickness=\"0\"><mi>a</mi><mi>b</mi></mfrac>", "a\u2044b"},
        {"<msqrt><mi>x</mi><mo>+</mo><mn>1</mn></msqrt>", "\u221A(x+1)"},
        {"<mroot><mi>x</mi><mn>3</mn></mroot>", "\u221A(3&x)"},
        {"<msub><mi>x</mi><mi>i</mi></msub>", "x_i"},
        {"<msup><mi>x</mi><mn>2</mn></msup>", "x^2"},
        {"<mmultiscripts><mi>X</mi><mprescripts/><mi>a</mi><mi>b</mi></mmultiscripts>", "_a^b\u2592X"},
        {"<mmultiscripts><mi>X</mi><mi>a</mi><none/></mmultiscripts>", "X_a"},
        {"<mmultiscripts><mi>X</mi></mmultiscripts>", "X"},
        {"<mfenced open=\" \"><mi>a</mi></mfenced>", "\u251Ca)\u2524"},
        {"<mfenced><mi>a</mi><mi>b</mi></mfenced>", "(a\u2502b)"},
        {"<menclose notation=\"roundedbox\"><mi>x</mi></menclose>", "\u25ADx"},
        {"<menclose notation=\"circle\"><mi>x</mi></menclose>", "x"},
        {"<menclose><mi>x</mi></menclose>", "x"},
        {"<mphantom><mi>x</mi></mphantom>", "\u27E1x"},
        {"<mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd></mtr></mtable>",
         "\u2588(a@b)"},
        {"<mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr></mtable>",
         "\u25A0(a&b)"},
        {"<mtable><mtr><mtd><mi>a</mi><malignmark/></mtd></mtr></mtable>", "\u2588(a)"},
        {"<mtable><mlabeledtr><mtd><mi>a</mi></mtd></mlabeledtr></mtable>", "\u2588(a)"},
        {"<mtable></mtable>", "-"},
        {"<mtext>  </mtext>", "-"},
        {"<mtext> if </mtext><mi>x</mi>", "if x"},
        {"<mrow>loose text<mi>x</mi></mrow>", "x"},
        {"<mi mathvariant=\"normal\">x</mi><mi>y</mi>", "xy"},
        {"<semantics><mi>q</mi><mi>r</mi></semantics>", "q"},
        {"<mspace/><mi>x</mi>", "x"},
        {"<m:mi xmlns:m=\"urn:x\">x</m:mi>", "x"},
    };
    for (const auto& [inner, expected] : cases)
        EXPECT_EQ(read(math(inner)), expected) << inner;
}

TEST(MathmlReader, NodesKeepTheirProperties)
{
    // All four reads below draw on this one budget, so it must cover their elements together, the
    // long table included.
    MathmlBudget budget;
    const auto nodes = read_mathml_element(parse("<mi mathvariant=\"normal\">x</mi>"), 0, budget);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(std::get<doc::MRun>(nodes[0].value).sty, doc::MathSty::Plain);
    // The node keeps the spaces around the text, although the linear text of a whole equation is
    // trimmed at its ends.
    const auto text = read_mathml_element(parse("<mtext> if </mtext>"), 0, budget);
    EXPECT_EQ(std::get<doc::MRun>(text[0].value), (doc::MRun{" if ", std::nullopt, doc::MathScr::Roman, true}));
    const auto fenced = read_mathml_element(parse("<mfenced separators=\";,\"><mi>a</mi><mi>b</mi><mi>c</mi></mfenced>"), 0,
                                            budget);
    const auto& delim = std::get<doc::MNode::Delim>(fenced[0].value);
    // A node holds a single separator, so the first character of ";," stands for every gap.
    EXPECT_EQ(delim.sep, U';');
    EXPECT_EQ(delim.elems.size(), 3u);

    // The loop must build more rows than kMaxMathmlTableRows, or the size check below would no
    // longer show that the surplus is cut off.
    std::string rows;
    for (int i = 0; i < 257; ++i)
        rows += "<mtr><mtd><mi>a</mi></mtd></mtr>";
    const auto table = read_mathml_element(parse("<mtable displaystyle=\"true\">" + rows + "</mtable>"), 0, budget);
    EXPECT_EQ(std::get<doc::MNode::EqArr>(table[0].value).rows.size(), kMaxMathmlTableRows);
}

TEST(MathmlReader, DepthAndBudgetHoldAtTheirEdges)
{
    // The children of math are at depth 0: an mi inside 64 rows is read at depth 64, inside 65 at 65.
    EXPECT_EQ(read(math(nested(64, "<mi>x</mi>"))), "x");
    // One level too many drops the leaf, and as nothing else was read the whole equation gives no
    // result.
    EXPECT_EQ(read(math(nested(65, "<mi>x</mi>"))), "-");

    // Each element costs one unit: the 20000th element is read, the 20001st is not.
    std::string flat;
    // This writes one element fewer than the budget, so the b added below takes the last unit.
    // Adding to i rather than subtracting from the constant keeps the unsigned arithmetic from
    // wrapping.
    for (std::uint32_t i = 0; i + 1 < kMathmlBudget; ++i)
        flat += "<mi>a</mi>";
    EXPECT_EQ(read(math(flat + "<mi>b</mi>")).back(), 'b');
    // Running out keeps what was already read: c is past the budget, so b is still the last
    // character.
    EXPECT_EQ(read(math(flat + "<mi>b</mi><mi>c</mi>")).back(), 'b');
}

}
}
