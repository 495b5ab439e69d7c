/*
 * Reads the MathML elements whose children get their meaning from position: scripts, limits,
 * prescripts and tables. The script and limit readers first read their children into node lists,
 * then inspect the lists to choose the node, so a base or mark is recognised even inside a wrapper
 * such as mrow. A lone n-ary operator as base becomes an n-ary node whose operand stays empty
 * until read_mathml_row fills it from the next sibling. The depth received is already that of the
 * children, and the budget is the one shared by the whole equation.
 */
#include "formats/mathml/mathml_reader_internal.h"

#include "base/utf8.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::formats::mathml::detail {

namespace {

namespace utf8 = base::utf8;

// Covers products and sums, integrals, the large logical and set operators, and some of the large
// circled and union operators. A base outside this set takes the ordinary script or limit path.
bool is_nary_char(char32_t c)
{
    return (c >= 0x220F && c <= 0x2211) || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) ||
           c == 0x2A00 || c == 0x2A01 || c == 0x2A02 || c == 0x2A04 || c == 0x2A06 || c == 0x2A0C;
}

// A subset of is_nary_char. The two groups differ in where limits usually stand: beside an
// integral, but above and below a sum.
bool is_integral_char(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

// Arrows, brackets, parentheses and braces that stretch along the whole base. The three single
// arrows are also in accent_from_mathml, and read_under_over chooses between the two by the base.
bool is_stretchy_group_char(char32_t c)
{
    switch (c) {
    case 0x2190:
    case 0x2192:
    case 0x2194:
    case 0x21D0:
    case 0x21D2:
    case 0x21D4:
    case 0x23B4:
    case 0x23B5:
    case 0x23DC:
    case 0x23DD:
    case 0x23DE:
    case 0x23DF:
        return true;
    default:
        return false;
    }
}

// MathML usually writes an accent as a spacing character, while the accent node takes the
// combining one: both '^' and U+02C6 become U+0302. The combining characters listed here pass
// through unchanged.
std::optional<char32_t> accent_from_mathml(char32_t c)
{
    switch (c) {
    case '^':
    case 0x02C6:
        return 0x0302;
    case '`':
        return 0x0300;
    case '~':
    case 0x02DC:
        return 0x0303;
    case 0x00A8:
        return 0x0308;
    case 0x00AF:
        return 0x0304;
    case 0x00B4:
        return 0x0301;
    case 0x02C7:
        return 0x030C;
    case 0x02D8:
        return 0x0306;
    case 0x02D9:
        return 0x0307;
    case 0x02DA:
        return 0x030A;
    case 0x0302:
    case 0x0303:
    case 0x0307:
    case 0x0308:
    case 0x20D7:
        return c;
    case 0x203E:
        return 0x0305;
    case 0x2190:
        return 0x20D6;
    case 0x2192:
        return 0x20D7;
    case 0x2194:
        return 0x20E1;
    case 0x21BC:
        return 0x20D0;
    case 0x21C0:
        return 0x20D1;
    default:
        return std::nullopt;
    }
}

// Exactly one run of at least two characters, all letters.
bool is_word_run(const MList& nodes)
{
    if (nodes.size() != 1)
        return false;
    const auto* run = std::get_if<MRun>(&nodes[0].value);
    // Counts characters, not bytes, so a single accented letter of two bytes is not a word.
    if (!run || utf8::scalar_count(run->text) < 2)
        return false;
    for (std::size_t i = 0; i < run->text.size();) {
        const auto decoded = utf8::decode(run->text, i);
        if (!is_letter(decoded.scalar))
            return false;
        i += decoded.length;
    }
    return true;
}

// The character of a base that is one run holding just one character after trimming.
std::optional<char32_t> lone_run_char(const MList& nodes)
{
    // A wrapped operator qualifies as well, because an mrow around one mo reads as the same single
    // run. The trim matters for mtext, whose runs keep their outer spaces.
    if (nodes.size() != 1)
        return std::nullopt;
    const auto* run = std::get_if<MRun>(&nodes[0].value);
    if (!run)
        return std::nullopt;
    return single_char(base::trim_whitespace(run->text));
}

bool has_labeled_row(std::span<const XmlNode* const> children)
{
    return std::any_of(children.begin(), children.end(),
                       [](const XmlNode* child) { return child->local_name() == "mlabeledtr"; });
}

// Looks one level further down than `levels` says: with 4, as read_table passes, marks are found
// from the row's children to five levels below the row.
bool has_alignment_mark(const XmlNode& element, std::size_t levels)
{
    for (const XmlNode* child : element_children(element)) {
        const auto name = child->local_name();
        if (name == "malignmark" || name == "maligngroup")
            return true;
        if (levels > 0 && has_alignment_mark(*child, levels - 1))
            return true;
    }
    return false;
}

}

MList read_scripts(std::string_view name, const std::vector<const XmlNode*>& children, std::size_t depth,
                   MathmlBudget& budget)
{
    MList base = read_nth(children, 0, depth, budget);
    MList sub;
    MList sup;
    doc::ScriptKind kind = doc::ScriptKind::Sub;
    if (name == "msub") {
        sub = read_nth(children, 1, depth, budget);
    } else if (name == "msup") {
        kind = doc::ScriptKind::Sup;
        sup = read_nth(children, 1, depth, budget);
    } else {
        kind = doc::ScriptKind::SubSup;
        sub = read_nth(children, 1, depth, budget);
        sup = read_nth(children, 2, depth, budget);
    }
    if (const auto c = lone_run_char(base); c && is_nary_char(*c)) {
        MNode::Nary nary;
        nary.chr = *c;
        // Limits written as scripts are already usual for an integral, so the placement is set
        // only for the other operators.
        if (!is_integral_char(*c))
            nary.lim_loc = doc::LimLoc::SubSup;
        // The hide flags must be taken before the lists are moved away. For a sum with only a
        // subscript, sub_hide is false and sup_hide is true.
        nary.sub_hide = sub.empty();
        nary.sup_hide = sup.empty();
        nary.sub = std::move(sub);
        nary.sup = std::move(sup);
        return {MNode{std::move(nary)}};
    }
    return {MNode{MNode::Script{kind, std::move(base), std::move(sub), std::move(sup)}}};
}

// Tries the readings from most to least specific: n-ary operator, both limits, group character,
// bar, accent, and a plain limit when none fits. The order matters because some characters satisfy
// more than one test.
MList read_under_over(std::string_view name, const std::vector<const XmlNode*>& children, std::size_t depth,
                      MathmlBudget& budget)
{
    MList base = read_nth(children, 0, depth, budget);
    MList under;
    MList over;
    if (name == "munder") {
        under = read_nth(children, 1, depth, budget);
    } else if (name == "mover") {
        over = read_nth(children, 1, depth, budget);
    } else {
        under = read_nth(children, 1, depth, budget);
        over = read_nth(children, 2, depth, budget);
    }
    if (const auto c = lone_run_char(base); c && is_nary_char(*c)) {
        MNode::Nary nary;
        nary.chr = *c;
        // The reverse of read_scripts: limits above and below are usual for a sum, so here only an
        // integral needs its placement set.
        if (is_integral_char(*c))
            nary.lim_loc = doc::LimLoc::UndOvr;
        nary.sub_hide = under.empty();
        nary.sup_hide = over.empty();
        nary.sub = std::move(under);
        nary.sup = std::move(over);
        return {MNode{std::move(nary)}};
    }
    if (name == "munderover") {
        // A limit node holds one script, so two are nested: the lower limit with the base sits
        // inside, and the upper one is put around it.
        MNode::Lim lower{false, std::move(base), std::move(under)};
        return {MNode{MNode::Lim{true, {MNode{std::move(lower)}}, std::move(over)}}};
    }
    const bool top = name == "mover";
    MList& script = top ? over : under;
    if (const auto c = lone_run_char(script)) {
        // Over a single letter an arrow U+2192 becomes a group character. Over a word such as "AB"
        // it goes on to the accent table and becomes U+20D7, while a brace over the word has no
        // accent form and ends as a limit.
        if (is_stretchy_group_char(*c) && !is_word_run(base))
            return {MNode{MNode::GroupChr{*c, top, std::move(base)}}};
        if (*c == '_' && !top)
            return {MNode{MNode::Bar{false, std::move(base)}}};
        // Must come before the accent table, which also maps both characters; a macron over a base
        // therefore becomes a bar and not an accent.
        if (*c == 0x00AF || *c == 0x203E)
            return {MNode{MNode::Bar{top, std::move(base)}}};
        // Accents exist only above the base. The same mark in a munder falls through to a lower
        // limit.
        if (top) {
            if (const auto accent = accent_from_mathml(*c))
                return {MNode{MNode::Acc{*accent, std::move(base)}}};
        }
    }
    return {MNode{MNode::Lim{top, std::move(base), std::move(script)}}};
}

// Scripts come in pairs, lower before upper, and one pair is used. After an mprescripts mark it is
// the pair that follows the mark: children C, mprescripts, 6, 14 give C with 6 at the lower left
// and 14 at the upper left. Without the mark it is the pair after the base.
MList read_multiscripts(const std::vector<const XmlNode*>& children, std::size_t depth, MathmlBudget& budget)
{
    MList base = read_nth(children, 0, depth, budget);
    auto script_at = [&](std::size_t position) -> MList {
        // "none" holds an empty place in a pair. It is answered here, without spending a unit of
        // budget.
        if (position >= children.size() || children[position]->local_name() == "none")
            return {};
        return read_mathml_element(*children[position], depth, budget);
    };
    for (std::size_t p = 0; p < children.size(); ++p) {
        if (children[p]->local_name() != "mprescripts")
            continue;
        MList sub = script_at(p + 1);
        MList sup = script_at(p + 2);
        return {MNode{MNode::Script{doc::ScriptKind::Pre, std::move(base), std::move(sub), std::move(sup)}}};
    }
    MList sub = script_at(1);
    MList sup = script_at(2);
    // With both places empty the base is returned bare, with no script node around it.
    if (sub.empty() && sup.empty())
        return base;
    const auto kind = sub.empty() ? doc::ScriptKind::Sup : sup.empty() ? doc::ScriptKind::Sub : doc::ScriptKind::SubSup;
    return {MNode{MNode::Script{kind, std::move(base), std::move(sub), std::move(sup)}}};
}

MList read_table(const XmlNode& element, std::size_t depth, MathmlBudget& budget)
{
    const auto children = element_children(element);
    std::vector<std::vector<MList>> rows;
    std::vector<const XmlNode*> row_elements;
    for (const XmlNode* child : children) {
        const auto name = child->local_name();
        if (name != "mtr" && name != "mlabeledtr")
            continue;
        // Checked after the tag test, so only real rows count towards the limit.
        if (row_elements.size() == kMaxMathmlTableRows)
            break;
        row_elements.push_back(child);
    }
    if (row_elements.empty())
        return {};
    bool wide = false;
    for (const XmlNode* row_element : row_elements) {
        std::vector<MList> cells;
        for (const XmlNode* cell : element_children(*row_element)) {
            if (cell->local_name() != "mtd")
                continue;
            if (cells.size() == kMaxMathmlTableCells)
                break;
            // An empty cell still adds an empty list, which keeps the cells after it in their
            // columns.
            cells.push_back(read_children(*cell, depth, budget));
        }
        // One row with two cells is enough to make the whole table wide; the rows need not be
        // equally long.
        wide = wide || cells.size() >= 2;
        rows.push_back(std::move(cells));
    }
    const auto displaystyle = mathml_attribute(element, "displaystyle");
    bool aligned = false;
    for (const XmlNode* row_element : row_elements) {
        if (has_alignment_mark(*row_element, 4)) {
            aligned = true;
            break;
        }
    }
    // Any one of three signs marks a table as a list of equations: display style, a labelled row
    // or an alignment mark.
    const bool equations = (displaystyle && base::trim_whitespace(*displaystyle) == "true") ||
                           has_labeled_row(children) || aligned;
    // An equation array has a single column, so a wide table becomes a matrix despite these signs,
    // as does a one-column table without them. A row without cells becomes an empty line, because
    // there is no row[0] to move.
    if (equations && !wide) {
        MNode::EqArr array;
        for (auto& row : rows)
            array.rows.push_back(row.empty() ? MList{} : std::move(row[0]));
        return {MNode{std::move(array)}};
    }
    return {MNode{MNode::Matrix{std::move(rows), {}}}};
}

}
