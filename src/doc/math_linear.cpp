/*
 * Turns a tree of math nodes into linear text with one recursive walk: linear goes through a list,
 * linear_node picks the notation for a node, and the operand helpers decide where an argument
 * needs parentheses. All of them append to one output string, and a depth passed down by value
 * bounds the recursion. Beside that walk, merge_runs rebuilds lists with neighbouring runs joined,
 * math_too_deep measures a tree, and math_alphanumeric maps a character to its styled code point.
 * Nothing here keeps state between calls.
 */
#include "doc/math_linear.h"

#include "base/utf8.h"
#include "doc/text/char_class.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::doc {

namespace {

// Two absent sizes count as equal, and an absent size differs from a set one. The brk flag is not
// compared here; merge_runs tests it separately on the later run.
bool same_format(const MRun& a, const MRun& b)
{
    bool size_eq = (!a.size && !b.size) || (a.size && b.size && *a.size == *b.size);
    return a.sty == b.sty && a.scr == b.scr && a.nor == b.nor && a.lit == b.lit && size_eq && a.color == b.color &&
           a.font == b.font;
}

// --- Linear text ----------------------------------------------------------------------------

void linear(const MList& nodes, std::string& out, std::size_t depth);

// Characters that get parentheses when one of them is a whole operand, so that a lone "+" is
// written as "(+)".
bool is_operator_char(char32_t c)
{
    return c == ' ' || c == '+' || c == '-' || c == 0x2212 || c == '=' || c == '/' || c == '^' || c == '_';
}

// The underscore is refused before word_char_class is asked, because in this notation it marks a
// subscript.
bool is_alnum_or_stop(char32_t c) { return c == '.' || (c != '_' && word_char_class(c)); }

// Writes an argument and puts parentheses around it unless it holds together without them. A list
// of two or more nodes is wrapped, and so is a single structure such as a script: x^2 over y
// becomes "(x^2)/y". An empty list gives "()", which keeps the place of the argument.
void linear_operand(const MList& nodes, std::string& out, std::size_t depth)
{
    std::string scratch;
    linear(nodes, scratch, depth);
    bool bare = false;
    if (nodes.size() == 1) {
        // A delimiter node writes its own brackets in each of its forms, so a second pair would
        // only add a level.
        if (std::holds_alternative<MNode::Delim>(nodes[0].value)) {
            bare = true;
        } else if (const auto* run = std::get_if<MRun>(&nodes[0].value)) {
            const std::string& t = run->text;
            std::size_t count = base::utf8::scalar_count(t);
            // An empty run adds nothing at all, unlike an empty list, which comes out as "()".
            if (count == 0) {
                bare = true;
            } else if (count == 1) {
                bare = !is_operator_char(base::utf8::decode(t, 0).scalar);
            } else {
                // With two or more characters each one must pass: "2.5" stays bare, while "a_b"
                // fails at the underscore and becomes "(a_b)".
                bare = true;
                for (std::size_t i = 0; i < t.size() && bare;) {
                    auto d = base::utf8::decode(t, i);
                    bare = is_alnum_or_stop(d.scalar);
                    i += d.length;
                }
            }
        }
    }
    if (bare) {
        out += scratch;
    } else {
        out += '(';
        out += scratch;
        out += ')';
    }
}

// Needs an ASCII digit first, so ".5" is refused; after that digits and points may come in any
// number, so "1.2.3" passes.
bool is_number(std::string_view t)
{
    if (t.empty() || t[0] < '0' || t[0] > '9')
        return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    return true;
}

// Stricter than linear_operand, because the parser takes just one letter or one number as a
// script. A run "ab" is written "(ab)", since "x^ab" would be read as x^a followed by b; "12"
// stays bare, as digits are read together.
void linear_script_operand(const MList& nodes, std::string& out, std::size_t depth)
{
    if (nodes.size() == 1)
        if (const auto* run = std::get_if<MRun>(&nodes[0].value);
            run && base::utf8::scalar_count(run->text) >= 2 && !is_number(run->text)) {
            // The text is copied straight from the run without going through linear, so the depth
            // limit has to be applied here as well.
            if (depth <= kMaxMathLinearDepth) {
                out += '(';
                out += run->text;
                out += ')';
            } else {
                out += "()";
            }
            return;
        }
    linear_operand(nodes, out, depth);
}

void put(std::string& out, char32_t c) { base::utf8::append(out, c); }

// The order matters: ")" with "(" is no standard pair. Bars are not listed either, so linear_node
// writes |x| in the framed form "├|x|┤".
bool standard_pair(char32_t beg, char32_t end)
{
    constexpr std::array<std::pair<char32_t, char32_t>, 9> pairs = {{
        {'(', ')'}, {'[', ']'}, {'{', '}'}, {0x2308, 0x2309}, {0x230A, 0x230B},
        {0x27E6, 0x27E7}, {0x27E8, 0x27E9}, {0x3008, 0x3009}, {0x3016, 0x3017},
    }};
    for (auto [b, e] : pairs)
        if (b == beg && e == end)
            return true;
    return false;
}

// Adds one to the depth itself, so the caller passes its own depth and not the raised one. No rows
// at all still give "()".
void linear_rows(const std::vector<MList>& rows, std::string& out, std::size_t depth)
{
    out += '(';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i)
            out += '@';
        linear(rows[i], out, depth + 1);
    }
    out += ')';
}

// Chooses the notation from the type held in the node; arguments are written one level deeper. The
// chain has no final else, so a node type without a branch compiles and silently gives no text.
void linear_node(const MNode& node, std::string& out, std::size_t depth)
{
    const std::size_t d = depth + 1;
    std::visit(
        [&](const auto& n) {
            using T = std::remove_cvref_t<decltype(n)>;
            if constexpr (std::is_same_v<T, MRun>) {
                out += n.text;
            } else if constexpr (std::is_same_v<T, MNode::Frac>) {
                linear_operand(n.num, out, d);
                // The parser's fraction_kind maps these four separators back to the same kinds, so
                // the two must be changed together.
                switch (n.kind) {
                case FracKind::Bar: out += '/'; break;
                case FracKind::Skewed: put(out, 0x2044); break;
                case FracKind::Linear: put(out, 0x2215); break;
                case FracKind::NoBar: put(out, 0x00A6); break;
                }
                linear_operand(n.den, out, d);
            } else if constexpr (std::is_same_v<T, MNode::Script>) {
                // Both marks are written even when a script is empty. The ▒ keeps the upper script
                // apart from the base: in "_1^2▒3" the digits 2 and 3 would otherwise be read as
                // 23.
                if (n.kind == ScriptKind::Pre) {
                    out += '_';
                    linear_script_operand(n.sub, out, d);
                    out += '^';
                    linear_script_operand(n.sup, out, d);
                    put(out, 0x2592);
                    linear_operand(n.base, out, d);
                    return;
                }
                linear_operand(n.base, out, d);
                if (n.kind == ScriptKind::Sub || n.kind == ScriptKind::SubSup) {
                    out += '_';
                    linear_script_operand(n.sub, out, d);
                }
                if (n.kind == ScriptKind::Sup || n.kind == ScriptKind::SubSup) {
                    out += '^';
                    linear_script_operand(n.sup, out, d);
                }
            } else if constexpr (std::is_same_v<T, MNode::Rad>) {
                put(out, 0x221A);
                // A hidden degree is left out even if its list has nodes. In the other form the
                // parentheses enclose both parts, so degree and radicand are written without any
                // of their own: "√(3&x)".
                if (n.deg_hide || n.deg.empty()) {
                    linear_operand(n.e, out, d);
                } else {
                    out += '(';
                    linear(n.deg, out, d);
                    out += '&';
                    linear(n.e, out, d);
                    out += ')';
                }
            } else if constexpr (std::is_same_v<T, MNode::Nary>) {
                put(out, n.chr);
                // A limit is written only if it is shown and has nodes. The ▒ follows in either
                // case and parts the limits from the operand, as in "∑_(i=1)^n▒x".
                if (!n.sub_hide && !n.sub.empty()) {
                    out += '_';
                    linear_script_operand(n.sub, out, d);
                }
                if (!n.sup_hide && !n.sup.empty()) {
                    out += '^';
                    linear_script_operand(n.sup, out, d);
                }
                put(out, 0x2592);
                linear_operand(n.e, out, d);
            } else if constexpr (std::is_same_v<T, MNode::Delim>) {
                auto elems = [&] {
                    for (std::size_t i = 0; i < n.elems.size(); ++i) {
                        if (i)
                            put(out, 0x2502);
                        linear(n.elems[i], out, d);
                    }
                };
                if (n.beg && n.end && standard_pair(*n.beg, *n.end)) {
                    put(out, *n.beg);
                    elems();
                    put(out, *n.end);
                } else if (!n.beg && !n.end) {
                    put(out, 0x3016);
                    elems();
                    put(out, 0x3017);
                } else {
                    // An unusual or one-sided pair is framed, so that the reader does not look for
                    // a partner: an opening "(" with no end becomes "├(x┤".
                    put(out, 0x251C);
                    if (n.beg)
                        put(out, *n.beg);
                    elems();
                    if (n.end)
                        put(out, *n.end);
                    put(out, 0x2524);
                }
            } else if constexpr (std::is_same_v<T, MNode::Func>) {
                // The name goes through linear and not linear_operand, which would put parentheses
                // around a name that carries a script, such as log_2.
                linear(n.name, out, d);
                put(out, 0x2061);
                linear_operand(n.e, out, d);
            } else if constexpr (std::is_same_v<T, MNode::Lim>) {
                linear_operand(n.e, out, d);
                put(out, n.upper ? 0x2534 : 0x252C);
                linear_script_operand(n.lim, out, d);
            } else if constexpr (std::is_same_v<T, MNode::Acc>) {
                // The accent comes after its operand, because the parser applies an accent to what
                // stands before it. Bars, boxes and group characters are prefixes instead.
                linear_operand(n.e, out, d);
                put(out, n.chr);
            } else if constexpr (std::is_same_v<T, MNode::Bar>) {
                put(out, n.top ? 0x00AF : 0x2581);
                linear_operand(n.e, out, d);
            } else if constexpr (std::is_same_v<T, MNode::BorderBox>) {
                put(out, 0x25AD);
                linear_operand(n.e, out, d);
            } else if constexpr (std::is_same_v<T, MNode::Boxed>) {
                put(out, 0x25A1);
                linear_operand(n.e, out, d);
            } else if constexpr (std::is_same_v<T, MNode::GroupChr>) {
                put(out, n.chr);
                linear_operand(n.e, out, d);
            } else if constexpr (std::is_same_v<T, MNode::EqArr>) {
                // A single row with "#" in one of its own math runs is written as the bare row,
                // because parse_linear_math wraps such text in a one-row array again. Normal and
                // literal runs do not count, nor does a "#" deeper inside the row.
                if (n.rows.size() == 1) {
                    bool numbered = false;
                    for (const MNode& m : n.rows[0])
                        if (const auto* run = std::get_if<MRun>(&m.value);
                            run && !run->nor && !run->lit && run->text.find('#') != std::string::npos)
                            numbered = true;
                    if (numbered) {
                        linear(n.rows[0], out, d);
                        return;
                    }
                }
                put(out, 0x2588);
                linear_rows(n.rows, out, depth);
            } else if constexpr (std::is_same_v<T, MNode::Matrix>) {
                // Cells are parted by "&" and rows by "@", so a two by two matrix reads
                // "■(a&b@c&d)".
                put(out, 0x25A0);
                out += '(';
                for (std::size_t r = 0; r < n.rows.size(); ++r) {
                    if (r)
                        out += '@';
                    for (std::size_t c = 0; c < n.rows[r].size(); ++c) {
                        if (c)
                            out += '&';
                        linear(n.rows[r][c], out, d);
                    }
                }
                out += ')';
            } else if constexpr (std::is_same_v<T, MNode::Phant>) {
                put(out, 0x27E1);
                linear_operand(n.e, out, d);
            }
        },
        node.value);
}

// A list at depth 64 is still written and one at 65 is not. The marks and brackets around a list
// that is cut off still appear, since its caller writes them.
void linear(const MList& nodes, std::string& out, std::size_t depth)
{
    if (depth > kMaxMathLinearDepth)
        return;
    for (const MNode& node : nodes)
        linear_node(node, out, depth);
}

// Builds a new list and moves the nodes over. Each run is compared with the last node already
// kept, so three equal runs collapse into one.
MList merge_runs(MList nodes, std::size_t depth)
{
    MList out;
    out.reserve(nodes.size());
    for (MNode& node : nodes) {
        if (auto* run = std::get_if<MRun>(&node.value)) {
            if (!out.empty())
                if (auto* last = std::get_if<MRun>(&out.back().value); last && !run->brk && same_format(*last, *run)) {
                    last->text += run->text;
                    continue;
                }
            out.push_back(std::move(node));
            continue;
        }
        // Below this depth (2 * 64 + 2 = 130) nodes are kept, but the lists inside them stay
        // unmerged, which bounds the recursion.
        if (depth <= kMaxMathLinearDepth * 2 + 2)
            for (std::size_t slot = 0;; ++slot) {
                MList* list = math_child_list_mut(node, slot);
                if (!list)
                    break;
                *list = merge_runs(std::move(*list), depth + 1);
            }
        out.push_back(std::move(node));
    }
    return out;
}

}

void math_to_linear_text(const MList& nodes, std::string& out) { linear(nodes, out, 0); }

// Finds the styled code point by adding the letter's offset to the start of its alphabet: bold
// Roman "C" is 0x1D400 + 2 = 0x1D402. Exceptions are looked up before the sum is used.
char32_t math_alphanumeric(char32_t ch, bool bold, bool italic, MathScr scr)
{
    const bool capital = ch >= 'A' && ch <= 'Z';
    const bool small = ch >= 'a' && ch <= 'z';
    const bool digit = ch >= '0' && ch <= '9';
    const char32_t letter = capital ? ch - 'A' : small ? ch - 'a' : 0;
    // A start of 0 means that the style has no such set, and the character comes back unchanged,
    // as an italic Roman "5" does.
    auto from = [&](char32_t capitals, char32_t smalls, char32_t digits) -> char32_t {
        if (capital && capitals)
            return capitals + letter;
        if (small && smalls)
            return smalls + letter;
        if (digit && digits)
            return digits + (ch - '0');
        return ch;
    };
    // Unicode had some styled letters among the Letterlike Symbols already and left their places
    // in the mathematical block unassigned. The sum would land on those gaps, so this lookup must
    // come first.
    auto letterlike = [&](std::initializer_list<std::pair<char, char32_t>> table) -> std::optional<char32_t> {
        for (const auto& [from_char, to] : table)
            if (static_cast<char32_t>(from_char) == ch)
                return to;
        return std::nullopt;
    };
    switch (scr) {
    case MathScr::Roman:
        if (!bold && !italic)
            return ch;
        // U+03A2 is unassigned, hence the exclusion. Bold capital omega is 0x1D6A8 + 0x18 =
        // 0x1D6C0.
        if (ch >= 0x0391 && ch <= 0x03A9 && ch != 0x03A2)
            return (bold && italic ? 0x1D71C : bold ? 0x1D6A8 : 0x1D6E2) + (ch - 0x0391);
        if (ch >= 0x03B1 && ch <= 0x03C9)
            return (bold && italic ? 0x1D736 : bold ? 0x1D6C2 : 0x1D6FC) + (ch - 0x03B1);
        if (italic) {
            const char32_t base = bold ? 0x1D736 : 0x1D6FC;
            // The 25 small letters take offsets 0 to 24, and these symbols follow them: italic
            // U+2202 is 0x1D6FC + 25 = 0x1D715.
            constexpr std::array<std::pair<char32_t, char32_t>, 7> symbols = {
                {{0x2202, 25}, {0x03F5, 26}, {0x03D1, 27}, {0x03F0, 28}, {0x03D5, 29}, {0x03F1, 30}, {0x03D6, 31}}};
            for (const auto& [symbol, offset] : symbols)
                if (symbol == ch)
                    return base + offset;
        }
        if (bold && italic)
            return from(0x1D468, 0x1D482, 0x1D7CE);
        if (bold)
            return from(0x1D400, 0x1D41A, 0x1D7CE);
        // The place computed for italic h, 0x1D44E + 7 = 0x1D455, is unassigned; the Planck
        // constant sign stands in for it.
        if (ch == 'h')
            return 0x210E;
        return from(0x1D434, 0x1D44E, 0);
    case MathScr::Script:
        // The bold alphabet has no gaps, so it needs no lookup.
        if (bold)
            return from(0x1D4D0, 0x1D4EA, 0);
        if (auto kept = letterlike({{'B', 0x212C}, {'E', 0x2130}, {'F', 0x2131}, {'H', 0x210B}, {'I', 0x2110},
                                    {'L', 0x2112}, {'M', 0x2133}, {'R', 0x211B}, {'e', 0x212F}, {'g', 0x210A},
                                    {'o', 0x2134}}))
            return *kept;
        return from(0x1D49C, 0x1D4B6, 0);
    case MathScr::Fraktur:
        if (bold)
            return from(0x1D56C, 0x1D586, 0);
        if (auto kept = letterlike({{'C', 0x212D}, {'H', 0x210C}, {'I', 0x2111}, {'R', 0x211C}, {'Z', 0x2128}}))
            return *kept;
        return from(0x1D504, 0x1D51E, 0);
    case MathScr::DoubleStruck:
        if (auto kept = letterlike({{'C', 0x2102}, {'H', 0x210D}, {'N', 0x2115}, {'P', 0x2119}, {'Q', 0x211A},
                                    {'R', 0x211D}, {'Z', 0x2124}}))
            return *kept;
        return from(0x1D538, 0x1D552, 0x1D7D8);
    // Digits have just an upright and a bold set here, so italic digits use the upright one and
    // bold italic digits the bold one.
    case MathScr::SansSerif:
        if (bold && italic)
            return from(0x1D63C, 0x1D656, 0x1D7EC);
        if (bold)
            return from(0x1D5D4, 0x1D5EE, 0x1D7EC);
        if (italic)
            return from(0x1D608, 0x1D622, 0x1D7E2);
        return from(0x1D5A0, 0x1D5BA, 0x1D7E2);
    case MathScr::Monospace:
        return from(0x1D670, 0x1D68A, 0x1D7F6);
    }
    return ch;
}

// The walk ends at the first node found on level 32. The stack holds pointers into the tree, which
// must not change meanwhile.
bool math_too_deep(const MNode& node)
{
    // An explicit stack of (node, level) pairs, so a deep tree cannot exhaust the call stack.
    constexpr std::size_t kLevels = 31;
    std::vector<std::pair<const MNode*, std::size_t>> stack{{&node, 1}};
    while (!stack.empty()) {
        const auto [current, level] = stack.back();
        stack.pop_back();
        if (level > kLevels)
            return true;
        for (std::size_t slot = 0;; ++slot) {
            const MList* list = math_child_list(*current, slot);
            if (!list)
                break;
            for (const MNode& child : *list)
                stack.emplace_back(&child, level + 1);
        }
    }
    return false;
}

std::string math_to_linear_string(const MList& nodes)
{
    std::string out;
    linear(nodes, out, 0);
    return out;
}

MList merge_math_runs(MList nodes) { return merge_runs(std::move(nodes), 0); }

}
