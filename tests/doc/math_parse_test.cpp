/*
 * Checks the parser for linear math text, the depth test for node trees and the mapping to styled
 * math characters. Parsed trees are compared through sketch, which turns a tree into a short
 * string, so one table of input and expected text covers the grammar. The sketch overloads call
 * each other: the one for a list joins its nodes, and the one for a node formats its own lists.
 * The tests of length and depth bounds look at run sizes or at the tree written back as linear
 * text instead.
 */
#include "doc/math_parse.h"

#include "base/utf8.h"
#include "doc/math_linear.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

// Declared ahead because lists and the node overload use it before its definition.
std::string sketch(const MList& nodes);

// A missing character becomes an empty string, so "delim(,,;a)" means that begin, end and
// separator are all absent.
std::string chr(std::optional<char32_t> c) { return c ? base::utf8::encode(*c) : std::string(); }

// An empty list still leaves its separator: the lists "a" and "" joined by "|" give "a|", so empty
// cells stay visible.
std::string lists(const std::vector<MList>& items, std::string_view separator)
{
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0)
            out += separator;
        out += sketch(items[k]);
    }
    return out;
}

// A short text form of a node tree: runs as their text ({p:...} when upright), every other node
// as its kind and its lists.
std::string sketch(const MNode& node)
{
    // The explicit return type is needed because some branches return a string literal and others
    // a std::string.
    return std::visit(
        [](const auto& n) -> std::string {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, MRun>) {
                return n.sty == MathSty::Plain ? "{p:" + n.text + "}" : n.text;
            } else if constexpr (std::is_same_v<T, MNode::Frac>) {
                // Indexed by the enum's integer value, so the order must match the declaration
                // order of FracKind.
                static constexpr const char* kinds[] = {"bar", "skewed", "linear", "noBar"};
                return fmt::format("frac({};{};{})", kinds[static_cast<int>(n.kind)], sketch(n.num), sketch(n.den));
            } else if constexpr (std::is_same_v<T, MNode::Script>) {
                // Prints just the lists that belong to the kind; a sub list left on a Sup node
                // would not show up in the result.
                switch (n.kind) {
                case ScriptKind::Sup:
                    return fmt::format("sup({};{})", sketch(n.base), sketch(n.sup));
                case ScriptKind::Sub:
                    return fmt::format("sub({};{})", sketch(n.base), sketch(n.sub));
                case ScriptKind::SubSup:
                    return fmt::format("subsup({};{};{})", sketch(n.base), sketch(n.sub), sketch(n.sup));
                case ScriptKind::Pre:
                    return fmt::format("pre({};{};{})", sketch(n.base), sketch(n.sub), sketch(n.sup));
                }
                return "";
            } else if constexpr (std::is_same_v<T, MNode::Rad>) {
                return fmt::format("rad({}{};{})", n.deg_hide ? "-" : "", sketch(n.deg), sketch(n.e));
            } else if constexpr (std::is_same_v<T, MNode::Nary>) {
                // The "-" marks a hidden limit and stands before the list, which is printed even
                // when hidden.
                return fmt::format("nary({};{}{};{}{};{})", chr(n.chr), n.sub_hide ? "-" : "", sketch(n.sub),
                                   n.sup_hide ? "-" : "", sketch(n.sup), sketch(n.e));
            } else if constexpr (std::is_same_v<T, MNode::Delim>) {
                return fmt::format("delim({},{},{};{})", chr(n.beg), chr(n.end), chr(n.sep), lists(n.elems, "|"));
            } else if constexpr (std::is_same_v<T, MNode::Func>) {
                return fmt::format("func({};{})", sketch(n.name), sketch(n.e));
            } else if constexpr (std::is_same_v<T, MNode::Lim>) {
                return fmt::format("lim({};{};{})", n.upper ? "up" : "low", sketch(n.e), sketch(n.lim));
            } else if constexpr (std::is_same_v<T, MNode::Acc>) {
                // Printed as hexadecimal because a raw combining mark would join onto the "("
                // before it; U+0302 shows as "302".
                return fmt::format("acc({:X};{})", static_cast<std::uint32_t>(n.chr), sketch(n.e));
            } else if constexpr (std::is_same_v<T, MNode::Bar>) {
                return fmt::format("bar({};{})", n.top ? "top" : "bottom", sketch(n.e));
            } else if constexpr (std::is_same_v<T, MNode::BorderBox>) {
                return "bbox(" + sketch(n.e) + ")";
            } else if constexpr (std::is_same_v<T, MNode::Boxed>) {
                return "boxed(" + sketch(n.e) + ")";
            } else if constexpr (std::is_same_v<T, MNode::GroupChr>) {
                return fmt::format("group({},{};{})", chr(n.chr), n.top ? "top" : "bottom", sketch(n.e));
            } else if constexpr (std::is_same_v<T, MNode::EqArr>) {
                return "eqarr(" + lists(n.rows, "@") + ")";
            } else if constexpr (std::is_same_v<T, MNode::Matrix>) {
                std::string out = "matrix(";
                for (std::size_t r = 0; r < n.rows.size(); ++r)
                    out += (r ? "@" : "") + lists(n.rows[r], "&");
                return out + ")";
            } else {
                // Each node type not named above lands here, so a type added to the variant prints
                // as "phant" if it has a list e, and fails to compile if it has not.
                return "phant(" + sketch(n.e) + ")";
            }
        },
        node.value);
}

// The space shows node borders: "a+ frac(bar;b;c)" is a run followed by a fraction. A space inside
// a run's own text looks the same.
std::string sketch(const MList& nodes)
{
    std::string out;
    for (std::size_t k = 0; k < nodes.size(); ++k)
        out += (k ? " " : "") + sketch(nodes[k]);
    return out;
}

// Operators take the nearest operand, so "a+b/c" divides only b, and "E=mc^2" raises only c.
// Parentheses that merely group an operand vanish, as in "(a+b)/c", while those in "f(x)" become a
// delimiter node. Fractions group from the left: "1/2/3" is (1/2)/3. One subscript and one
// superscript merge into a single node in either order, but a second superscript wraps the first.
TEST(LinearMathParse, GrammarTable)
{
    // U+2592 hands the next operand to an n-ary operator or a pre-script; without it "i" in the
    // sum stays a sibling and the operator's own list is empty. A function name counts only when
    // no letter follows it, so "sinx" is plain text while "xsin y" holds a function. Unclosed
    // input still gives a result: "(a" is a delimiter without an end, but "|x" and "a)" stay text.
    // A "#" turns the whole formula into a one-row equation array.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"   ", ""},
        {"\u2B1A", ""},
        {"a+b", "a+b"},
        {"a/b", "frac(bar;a;b)"},
        {"(a+b)/c", "frac(bar;a+b;c)"},
        {"a+b/c", "a+ frac(bar;b;c)"},
        {"1/2/3", "frac(bar;frac(bar;1;2);3)"},
        {"a\u2044b", "frac(skewed;a;b)"},
        {"a\u2215b", "frac(linear;a;b)"},
        {"a\u00A6b", "frac(noBar;a;b)"},
        {"x^2", "sup(x;2)"},
        {"x_1^2", "subsup(x;1;2)"},
        {"x^2_1", "subsup(x;1;2)"},
        {"x^2^3", "sup(sup(x;2);3)"},
        {"x^-1", "sup(x;-1)"},
        {"x^", "sup(x;)"},
        {"x^(a+b)", "sup(x;a+b)"},
        {"x^12.5", "sup(x;12.5)"},
        {"_a^b\u2592x", "pre(x;a;b)"},
        {"_a^b x", "pre(;a;b) x"},
        {"sin x", "func({p:sin};x)"},
        {"sin(x)", "func({p:sin};x)"},
        {"sin^2 x", "func(sup({p:sin};2);x)"},
        {"lim_(n\u2192\u221E) a_n", "func(lim(low;{p:lim};n\u2192\u221E);sub(a;n))"},
        {"f(x)", "f delim((,),;x)"},
        {"sinx", "sinx"},
        {"xsin y", "x func({p:sin};y)"},
        {"\u221A(x+1)", "rad(-;x+1)"},
        {"\u221Bx", "rad(3;x)"},
        {"\u221A(3&x)", "rad(3;x)"},
        {"\u221A=", "rad(-;=)"},
        {"\u2211_(i=1)^n\u2592i", "nary(\u2211;i=1;n;i)"},
        {"\u2211_(i=1)^n i", "nary(\u2211;i=1;n;) i"},
        {"\u222B\u2592x", "nary(\u222B;-;-;x)"},
        {"|x|", "delim(|,|,;x)"},
        {"|x", "|x"},
        {"(a\u2502b)", "delim((,),|;a|b)"},
        {"(a", "delim((,,;a)"},
        {"\u251C[a,b)\u2524", "delim([,),;a,b)"},
        {"\u251C(a)\u2524", "delim((,),;a)"},
        {"\u251Ca", "delim(,,;a)"},
        {"\u3016a\u3017", "delim(,,;a)"},
        {"\u25A0(a&b@c&d)", "matrix(a&b@c&d)"},
        {"\u2588(a&=b@c&=d)", "eqarr(a&=b@c&=d)"},
        {"x\u0302", "acc(302;x)"},
        {"(a+b)\u0302", "acc(302;a+b)"},
        {"\u00AFx", "bar(top;x)"},
        {"\u2581x", "bar(bottom;x)"},
        {"\u25A1x", "boxed(x)"},
        {"\u25ADx", "bbox(x)"},
        {"\u27E1x", "phant(x)"},
        {"\u23DEx", "group(\u23DE,top;x)"},
        {"\u23DFx\u252Cn", "lim(low;group(\u23DF,bottom;x);n)"},
        {"x\u252Cn", "lim(low;x;n)"},
        {"E=mc^2#(1)", "eqarr(E=m sup(c;2) # delim((,),;1))"},
        {"a)", "a)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(sketch(parse_linear_math(text)), expected) << text;
}

TEST(LinearMathParse, BoundsHold)
{
    // One character over the limit: the rest is cut off, not refused. Each "a" is one byte, so the
    // byte size of the run equals the character count.
    const auto long_run = parse_linear_math(std::string(kMaxLinearMathChars + 1, 'a'));
    ASSERT_EQ(long_run.size(), 1u);
    EXPECT_EQ(std::get<MRun>(long_run[0].value).text.size(), kMaxLinearMathChars);

    // Nesting past the depth budget ends as plain text rather than deeper structure.
    const std::string deep = std::string(200, '(') + "x" + std::string(200, ')');
    const auto nodes = parse_linear_math(deep);
    EXPECT_FALSE(nodes.empty());
    EXPECT_NE(math_to_linear_string(nodes).find('x'), std::string::npos);

    // Scripts do not attach to a tree 32 levels deep: the "^" stays text.
    std::string nested_sqrt;
    for (int i = 0; i < 40; ++i)
        nested_sqrt += "\u221A";
    const auto roots = parse_linear_math(nested_sqrt + "x^2");
    EXPECT_NE(math_to_linear_string(roots).find('^'), std::string::npos);
}

TEST(MathTooDeep, ThirtyOneLevelsAreAllowed)
{
    // The innermost run counts as the first level and each pass adds one Boxed around it, so
    // chain(31) is a run inside 30 boxes.
    auto chain = [](int levels) {
        MNode node{MRun{"x"}};
        for (int i = 1; i < levels; ++i)
            node = MNode{MNode::Boxed{{std::move(node)}}};
        return node;
    };
    // The two calls pin the border from both sides: 31 levels pass and 32 are too deep.
    EXPECT_FALSE(math_too_deep(chain(31)));
    EXPECT_TRUE(math_too_deep(chain(32)));
}

TEST(MathAlphanumeric, StyledForms)
{
    struct Case {
        char32_t ch;
        bool bold;
        bool italic;
        MathScr scr;
        char32_t expected;
    };
    // Unicode's styled alphabets have gaps whose letters live in older blocks, so a fixed offset
    // is not enough: italic "h" is U+210E, script "B" is U+212C and double-struck "R" is U+211D.
    // Bold script has no such gap, hence U+1D4D1 for "B". Characters without a form in the
    // requested style come back unchanged, such as a fraktur "7" or a sans-serif "+".
    const std::vector<Case> cases = {
        {'h', false, true, MathScr::Roman, 0x210E},
        {'a', false, true, MathScr::Roman, 0x1D44E},
        {'A', true, false, MathScr::Roman, 0x1D400},
        {'0', true, false, MathScr::Roman, 0x1D7CE},
        {'7', false, false, MathScr::Fraktur, '7'},
        {'B', false, false, MathScr::Script, 0x212C},
        {'B', true, false, MathScr::Script, 0x1D4D1},
        {'R', false, false, MathScr::DoubleStruck, 0x211D},
        {'1', false, false, MathScr::DoubleStruck, 0x1D7D9},
        {0x03D1, true, false, MathScr::Roman, 0x03D1},
        {0x03D1, true, true, MathScr::Roman, 0x1D751},
        {0x03B1, false, true, MathScr::Roman, 0x1D6FC},
        {'x', false, false, MathScr::Roman, 'x'},
        {'a', false, false, MathScr::Monospace, 0x1D68A},
        {'+', true, true, MathScr::SansSerif, '+'},
    };
    // The character is reported as a number, since a char32_t is not usefully printable in a
    // failure message.
    for (const auto& c : cases)
        EXPECT_EQ(math_alphanumeric(c.ch, c.bold, c.italic, c.scr), c.expected) << static_cast<std::uint32_t>(c.ch);
}

}
}
