/*
 * Turns the XML tree of a math element into linear equation text. read_html_math prefers an
 * annotation that already holds linear text, then the presentation markup read into math nodes,
 * and last a TeX annotation when the markup gives no nodes. The structural reading is a mutual
 * recursion: read_mathml_row handles siblings that belong together, read_mathml_element picks a
 * node by tag name, and the helpers for scripts, limits and tables call back into both. One budget
 * is passed by reference through the whole recursion while depth goes by value, so the first
 * bounds total work and the second bounds nesting.
 */
#include "formats/mathml/mathml_reader.h"

#include "formats/mathml/mathml_reader_internal.h"

#include "base/utf8.h"
#include "doc/math_latex.h"
#include "doc/math_linear.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <vector>

namespace calvera::formats::mathml {

namespace detail {

namespace utf8 = base::utf8;

// ASCII is settled without a Unicode look-up. U+00AA is the first alphabetic character past ASCII,
// so everything between is refused at once.
bool is_letter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Keys are compared exactly, case included, and the first match wins. The view points into the
// element's own attributes, so it must not outlive the tree.
std::optional<std::string_view> mathml_attribute(const XmlNode& element, std::string_view name)
{
    for (const auto& [key, value] : element.attrs) {
        if (key == name)
            return std::string_view(value);
    }
    return std::nullopt;
}

// Decodes the first character and checks that it uses up the whole text. A letter followed by a
// combining mark is two characters and gives none.
std::optional<char32_t> single_char(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto decoded = utf8::decode(text, 0);
    if (decoded.length != text.size())
        return std::nullopt;
    return decoded.scalar;
}

// Leaving out text children keeps positions meaningful: white space between the two parts of a
// fraction does not shift the denominator from index 1. The pointers borrow from the tree.
std::vector<const XmlNode*> element_children(const XmlNode& element)
{
    std::vector<const XmlNode*> out;
    for (const auto& child : element.children) {
        if (const auto* node = child.element())
            out.push_back(node);
    }
    return out;
}

MList read_nth(const std::vector<const XmlNode*>& children, std::size_t which, std::size_t depth,
               MathmlBudget& budget)
{
    if (which >= children.size())
        return {};
    return read_mathml_element(*children[which], depth, budget);
}

MList read_children(const XmlNode& element, std::size_t depth, MathmlBudget& budget)
{
    const auto children = element_children(element);
    return read_mathml_row(children, depth, budget);
}

}

namespace {

using namespace detail;

// Text gathering has its own limit because collect_text recurses without a MathmlBudget.
constexpr std::size_t kMaxTextDepth = 64;

// Compared with the trimmed text of an mi exactly, so "Pr" matches and "pr" does not.
constexpr std::array<std::string_view, 38> kFunctionNames = {
    "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg",  "cos",    "cosh",   "cot",
    "coth",   "csc",    "csch",   "deg",    "det",    "dim",    "exp",  "gcd",    "hom",    "inf",
    "ker",    "lg",     "lim",    "liminf", "limsup", "ln",     "log",  "max",    "min",    "mod",
    "Pr",     "sec",    "sech",   "sin",    "sinh",   "sup",    "tan",  "tanh",
};

// A blank value gives none, which mfenced takes as no character at all. Of a longer value such as
// ";," only the first character counts.
std::optional<char32_t> first_attribute_char(std::string_view value)
{
    const std::string_view trimmed = base::trim_whitespace(value);
    if (trimmed.empty())
        return std::nullopt;
    return utf8::decode(trimmed, 0).scalar;
}

// Strips letters from the end one character at a time to drop the unit, then compares what is left
// as text. "0pt" and "0 em" come down to "0", while "0.0pt" leaves "0.0" and "thin" leaves
// nothing, so neither counts as zero.
bool is_zero_thickness(std::string_view value)
{
    std::string_view v = base::trim_whitespace(value);
    while (!v.empty()) {
        const std::size_t start = utf8::prev_boundary(v, v.size());
        if (!is_letter(utf8::decode(v, start).scalar))
            break;
        v = v.substr(0, start);
    }
    return base::trim_whitespace(v) == "0";
}

// Compares whole words between white space, so "roundedbox" does not match "box". The loop runs
// once more at the end of the text to close the last word: in "left box" the space at 4 ends
// "left" and sets start to 5, and offset 8 then compares "box".
bool has_notation_word(std::string_view notation, std::string_view word)
{
    std::size_t offset = 0;
    std::size_t start = 0;
    while (offset <= notation.size()) {
        bool split = offset == notation.size();
        std::size_t length = 1;
        if (!split) {
            const auto decoded = utf8::decode(notation, offset);
            length = decoded.length;
            split = base::is_unicode_whitespace(decoded.scalar);
        }
        if (split) {
            if (notation.substr(start, offset - start) == word)
                return true;
            start = offset + length;
        }
        offset += length;
    }
    return false;
}

void collect_text(const XmlNode& element, std::string& out, std::size_t depth)
{
    for (const auto& child : element.children) {
        if (const auto* text = child.text())
            out += *text;
        else if (depth <= kMaxTextDepth)
            collect_text(*child.element(), out, depth + 1);
    }
}

// The first annotation whose encoding passes the test decides: when its text is blank the answer
// is none, and later ones are not tried. The test receives the encoding in lower case, so it must
// compare with lower-case text.
template <typename Test>
std::optional<std::string> find_annotation(const XmlNode& semantics, Test test)
{
    for (const XmlNode* child : element_children(semantics)) {
        if (child->local_name() != "annotation")
            continue;
        const auto encoding = mathml_attribute(*child, "encoding");
        if (!encoding || !test(base::to_ascii_lower(*encoding)))
            continue;
        std::string text = mathml_text_content(*child);
        if (base::trim_whitespace(text).empty())
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

MRun make_run(std::string text, bool nor)
{
    MRun run;
    run.text = std::move(text);
    run.nor = nor;
    return run;
}

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Tabs and line feeds go too, and nothing takes their place: "a", line feed, "b" becomes "ab".
std::string without_controls(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        const char32_t c = decoded.scalar;
        if (!(c < 0x20 || (c >= 0x7F && c <= 0x9F)))
            out += text.substr(i, decoded.length);
        i += decoded.length;
    }
    return out;
}

// The linear text of a TeX annotation, through the equation the TeX describes.
std::string tex_annotation_linear(std::string_view tex)
{
    return doc::math_to_linear_string(doc::parse_latex_math(tex));
}

}

std::string mathml_text_content(const XmlNode& element)
{
    std::string out;
    collect_text(element, out, 1);
    return out;
}

MList read_mathml_element(const XmlNode& element, std::size_t depth, MathmlBudget& budget)
{
    // Running out of depth or budget gives an empty list, not an error, so what was read before
    // stays and the rest of the equation falls away.
    if (depth >= kMaxMathmlDepth || budget.left == 0)
        return {};
    --budget.left;
    const std::string_view name = element.local_name();
    const std::size_t inner = depth + 1;
    if (is_one_of(name, {"mi", "mn", "mo", "ms"})) {
        const std::string content = mathml_text_content(element);
        const std::string_view text = base::trim_whitespace(content);
        if (text.empty())
            return {};
        MRun run = make_run(std::string(text), false);
        // MathML sets a one-character mi in italics and a longer one upright by default, so the
        // attribute changes the look only for a single character.
        if (name == "mi" && mathml_attribute(element, "mathvariant") == "normal" && single_char(text))
            run.sty = doc::MathSty::Plain;
        return {MNode{std::move(run)}};
    }
    if (name == "mtext") {
        // Trimming serves only the blank test here. The run keeps its outer spaces, which separate
        // words such as " if " from the mathematics around them.
        std::string content = mathml_text_content(element);
        if (base::trim_whitespace(content).empty())
            return {};
        return {MNode{make_run(std::move(content), true)}};
    }
    const auto children = element_children(element);
    if (name == "mfrac") {
        MNode::Frac frac;
        frac.num = read_nth(children, 0, inner, budget);
        frac.den = read_nth(children, 1, inner, budget);
        const auto thickness = mathml_attribute(element, "linethickness");
        // A bevelled fraction stays skewed even when its line thickness is zero, because this test
        // comes first.
        if (mathml_attribute(element, "bevelled") == "true")
            frac.kind = doc::FracKind::Skewed;
        else if (thickness && is_zero_thickness(*thickness))
            frac.kind = doc::FracKind::NoBar;
        return {MNode{std::move(frac)}};
    }
    // All children together form the radicand, as if wrapped in one mrow; the true flag hides the
    // degree.
    if (name == "msqrt")
        return {MNode{MNode::Rad{{}, true, read_mathml_row(children, inner, budget)}}};
    // MathML puts the radicand first and the index second, while the node takes the degree first.
    // For children x and 3 the result is the cube root of x, with deg 3 and e x.
    if (name == "mroot") {
        MList e = read_nth(children, 0, inner, budget);
        MList deg = read_nth(children, 1, inner, budget);
        return {MNode{MNode::Rad{std::move(deg), false, std::move(e)}}};
    }
    if (is_one_of(name, {"msub", "msup", "msubsup"}))
        return read_scripts(name, children, inner, budget);
    if (is_one_of(name, {"munder", "mover", "munderover"}))
        return read_under_over(name, children, inner, budget);
    if (name == "mmultiscripts")
        return read_multiscripts(children, inner, budget);
    if (name == "mfenced") {
        // The fallback applies only to a missing attribute. One that is present but blank gives
        // none, so open="" yields a delimiter without an opening character.
        auto fence = [&](std::string_view attribute, char32_t fallback) -> std::optional<char32_t> {
            const auto value = mathml_attribute(element, attribute);
            return value ? first_attribute_char(*value) : std::optional<char32_t>(fallback);
        };
        MNode::Delim delim;
        delim.beg = fence("open", '(');
        delim.end = fence("close", ')');
        delim.sep = fence("separators", ',');
        // Each child fills one slot even when it reads as nothing, so the number of elements
        // matches the number of children.
        for (const XmlNode* child : children)
            delim.elems.push_back(read_mathml_element(*child, inner, budget));
        return {MNode{std::move(delim)}};
    }
    if (name == "menclose") {
        // "longdiv" is the MathML default for a missing notation. It is not a box, so such an
        // element gives just its contents, as do the other notations.
        const std::string_view notation = mathml_attribute(element, "notation").value_or("longdiv");
        MList e = read_mathml_row(children, inner, budget);
        if (has_notation_word(notation, "box") || has_notation_word(notation, "roundedbox"))
            return {MNode{MNode::BorderBox{{}, {}, std::move(e)}}};
        return e;
    }
    if (name == "mphantom")
        return {MNode{MNode::Phant{false, false, false, false, read_mathml_row(children, inner, budget)}}};
    if (name == "mtable")
        return read_table(element, inner, budget);
    // The first child is the presentation form. The annotations after it are passed over so that
    // their text does not end up inside the formula.
    if (name == "semantics")
        return children.empty() ? MList{} : read_mathml_element(*children[0], inner, budget);
    if (is_one_of(name, {"none", "mspace", "annotation", "annotation-xml", "malignmark", "maligngroup", "mprescripts"}))
        return {};
    // mrow, mstyle and unknown tags are transparent: their children's nodes join the list of the
    // caller. Text placed directly in such an element is lost, since only child elements are read.
    return read_mathml_row(children, inner, budget);
}

// Siblings are read together because a function name and an n-ary operator each take the element
// after them as their operand, which a look at one element alone cannot show.
MList read_mathml_row(std::span<const XmlNode* const> elements, std::size_t depth, MathmlBudget& budget)
{
    MList out;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const XmlNode& element = *elements[i];
        const bool has_next = i + 1 < elements.size();
        // A following mo, such as an opening parenthesis or the invisible apply-function sign,
        // leaves the name an ordinary run. Otherwise exactly one element becomes the argument: in
        // "sin cos x" the sine takes "cos" and x follows as a separate node.
        if (element.local_name() == "mi" && has_next && elements[i + 1]->local_name() != "mo") {
            const std::string content = mathml_text_content(element);
            const std::string_view word = base::trim_whitespace(content);
            if (std::find(kFunctionNames.begin(), kFunctionNames.end(), word) != kFunctionNames.end() &&
                budget.left > 0) {
                // The name does not pass through read_mathml_element, so its unit is charged here.
                --budget.left;
                MRun name = make_run(std::string(word), false);
                name.sty = doc::MathSty::Plain;
                MNode::Func func;
                func.name.emplace_back(std::move(name));
                func.e = read_mathml_element(*elements[i + 1], depth + 1, budget);
                out.emplace_back(std::move(func));
                ++i;
                continue;
            }
        }
        MList nodes = read_mathml_element(element, depth, budget);
        // The script readers return an n-ary node with an empty operand, because they see only
        // their own children. The next sibling fills it here and is skipped. An operator that
        // comes out of an mrow as its sole node is completed the same way; one at the end of the
        // row keeps its empty operand.
        if (nodes.size() == 1 && has_next) {
            if (auto* nary = std::get_if<MNode::Nary>(&nodes[0].value); nary && nary->e.empty()) {
                nary->e = read_mathml_element(*elements[i + 1], depth, budget);
                ++i;
            }
        }
        for (auto& node : nodes)
            out.push_back(std::move(node));
    }
    return out;
}

std::optional<HtmlMath> read_html_math(const XmlNode& math)
{
    HtmlMath result;
    // The older mode="display" is consulted whenever display is anything but "block", so it also
    // counts beside display="inline".
    const auto display = mathml_attribute(math, "display");
    if (display && base::equals_ignore_ascii_case(*display, "block"))
        result.display = true;
    else
        result.display = mathml_attribute(math, "mode") == "display";
    const auto children = element_children(math);
    const XmlNode* semantics = nullptr;
    for (const XmlNode* child : children) {
        if (child->local_name() == "semantics") {
            semantics = child;
            break;
        }
    }
    std::string text;
    std::optional<std::string> annotation;
    // Linear text needs no interpretation, so it goes ahead of the markup. The encoding constant
    // is in lower case, as the comparison in find_annotation requires.
    if (semantics)
        annotation = find_annotation(*semantics, [](const std::string& e) { return e == kLinearMathEncoding; });
    if (annotation) {
        text = std::move(*annotation);
    } else {
        MathmlBudget budget;
        const MList nodes = doc::merge_math_runs(read_mathml_row(children, 0, budget));
        if (!nodes.empty()) {
            text = doc::math_to_linear_string(nodes);
        } else if (semantics) {
            // TeX is a last resort, reached only when the markup gave no nodes; an encoding such
            // as "application/x-tex" matches.
            if (auto tex = find_annotation(*semantics,
                                           [](const std::string& e) { return e.find("tex") != std::string::npos; }))
                text = tex_annotation_linear(*tex);
        }
    }
    // Controls go first, since removing one at either end can expose a space that the trim must
    // still take.
    text = std::string(base::trim_whitespace(without_controls(text)));
    if (text.empty())
        return std::nullopt;
    result.linear = std::move(text);
    return result;
}

}
