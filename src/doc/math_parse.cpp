/*
 * Reads linear math text into a tree of nodes by recursive descent. parse_linear_math decodes the
 * text and gives it to a Reader, then cleans and merges the nodes it returns. In the Reader,
 * read_math_sequence loops over the text and applies postfix marks to the last node of its list,
 * read_math_operand reads one unit, and read_math_term and read_script_argument read arguments of
 * different extent. They share one position, a nesting depth and a step count. Malformed text
 * raises no error: it stays as plain runs, and when a limit is passed the methods fall back on a
 * plain run of the remaining text.
 */
#include "doc/math_parse.h"

#include "base/utf8.h"
#include "doc/math_linear.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

namespace calvera::doc {

namespace {

using Terms = std::u32string;

// Parts limits or scripts from the operand that follows them.
constexpr char32_t kArgSep = 0x2592;    // ▒
constexpr char32_t kFuncApply = 0x2061;
constexpr char32_t kExplicitOpen = 0x251C;   // ├
constexpr char32_t kExplicitClose = 0x2524;  // ┤
constexpr char32_t kElementSep = 0x2502;     // │
constexpr char32_t kLimitBelow = 0x252C;     // ┬
constexpr char32_t kLimitAbove = 0x2534;     // ┴
constexpr char32_t kInvisibleOpen = 0x3016;  // 〖
constexpr char32_t kInvisibleClose = 0x3017;
// Marks an empty slot. clean_math_nodes drops runs made only of it, so a fraction with this as its
// numerator ends up with an empty numerator.
constexpr char32_t kPlaceholder = 0x2B1A;

// The letters in the text must match a name exactly, case included. The longest names have six
// letters, and kLongestName in read_function_name has to keep up with any longer one.
constexpr std::array<std::string_view, 38> kFunctionNames = {
    "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg",  "cos",    "cosh",   "cot",
    "coth",   "csc",    "csch",   "deg",    "det",    "dim",    "exp",  "gcd",    "hom",    "inf",
    "ker",    "lg",     "lim",    "liminf", "limsup", "ln",     "log",  "max",    "min",    "mod",
    "Pr",     "sec",    "sech",   "sin",    "sinh",   "sup",    "tan",  "tanh",
};
// For these a "_" that directly follows the name sets a limit below it instead of a subscript. A
// name works here only if it is in kFunctionNames too.
constexpr std::array<std::string_view, 10> kLimitNames = {"Pr",  "liminf", "limsup", "lim", "max",
                                                          "min", "sup",    "inf",    "det", "gcd"};

struct Range {
    char32_t first;
    char32_t last;
};

// Both ends of a range are included. Closing brackets are in the table and opening ones are not,
// so a term stops at ")" but goes on through "(". The marks "^" and "_", letters, digits and the
// point are absent as well.
constexpr std::array<Range, 74> kOperatorRanges = {{
    {0x20, 0x20}, {0x23, 0x23}, {0x26, 0x26}, {0x29, 0x2D}, {0x2F, 0x2F}, {0x3A, 0x3E},
    {0x40, 0x40}, {0x5D, 0x5D}, {0x7D, 0x7D}, {0xA6, 0xA6}, {0xB1, 0xB1}, {0xB7, 0xB7},
    {0xD7, 0xD7}, {0xF7, 0xF7}, {0x2044, 0x2044}, {0x2061, 0x2061}, {0x2190, 0x2199}, {0x219C, 0x219E},
    {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7},
    {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB}, {0x21DD, 0x21DD}, {0x2208, 0x2209},
    {0x220B, 0x220C}, {0x2212, 0x2219}, {0x221D, 0x221D}, {0x2223, 0x222A}, {0x2234, 0x2238}, {0x223A, 0x223C},
    {0x2240, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262},
    {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228E, 0x229B},
    {0x229E, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8},
    {0x22BB, 0x22BD}, {0x22C4, 0x22C6}, {0x22C8, 0x22CC}, {0x22CE, 0x22D3}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3},
    {0x22E6, 0x22ED}, {0x2309, 0x2309}, {0x230B, 0x230B}, {0x2502, 0x2502}, {0x2524, 0x2524}, {0x2592, 0x2592},
    {0x27E7, 0x27E7}, {0x27E9, 0x27E9}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC}, {0x2A3F, 0x2A3F}, {0x2A7D, 0x2A7E},
    {0x3009, 0x3009}, {0x3017, 0x3017},
}};

// An empty set contains nothing, which is how the top level reads without any terminator.
bool in(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

bool is_closing(char32_t c) { return in(c, U")]}\u2309\u230B\u2524\u27E7\u27E9\u3009\u3017"); }

// read_math_operand uses the result without a check, so each opener it passes here must have an
// entry.
std::optional<char32_t> partner_of(char32_t open)
{
    constexpr std::array<std::pair<char32_t, char32_t>, 9> pairs = {{{'(', ')'},
                                                                     {'[', ']'},
                                                                     {'{', '}'},
                                                                     {0x2308, 0x2309},
                                                                     {0x230A, 0x230B},
                                                                     {0x27E6, 0x27E7},
                                                                     {0x27E8, 0x27E9},
                                                                     {0x3008, 0x3009},
                                                                     {0x3016, 0x3017}}};
    for (const auto& [o, c] : pairs)
        if (o == open)
            return c;
    return std::nullopt;
}

// The two strings are matched by position and must stay equally long and in the same order. Bars
// have no distinct opener and give no value.
std::optional<char32_t> opener_of(char32_t close)
{
    constexpr std::u32string_view closers = U")]}\u2309\u230B\u27E7\u27E9";
    constexpr std::u32string_view openers = U"([{\u2308\u230A\u27E6\u27E8";
    const auto at = closers.find(close);
    if (at == std::u32string_view::npos)
        return std::nullopt;
    return openers[at];
}

bool is_delimiter_char(char32_t c) { return in(c, U"()[]{}|\u2016\u2308\u2309\u230A\u230B\u27E6\u27E7\u27E8\u27E9"); }
bool is_fraction_char(char32_t c) { return c == '/' || c == 0x2044 || c == 0x2215 || c == 0x00A6; }
bool is_accent(char32_t c) { return (c >= 0x0300 && c <= 0x036F) || (c >= 0x20D0 && c <= 0x20FF); }
bool is_nary(char32_t c)
{
    return (c >= 0x220F && c <= 0x2211) || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) ||
           c == 0x2A00 || c == 0x2A01 || c == 0x2A02 || c == 0x2A04 || c == 0x2A06 || c == 0x2A0C;
}
bool is_radical(char32_t c) { return c >= 0x221A && c <= 0x221C; }
bool is_group_char(char32_t c) { return c == 0x23B4 || c == 0x23B5 || (c >= 0x23DC && c <= 0x23DF); }
bool is_structure_mark(char32_t c) { return in(c, U"\u00AF\u2581\u2588\u25A0\u25A1\u25AD\u27E1"); }
bool is_sign(char32_t c) { return in(c, U"+-\u00B1\u2212\u2213"); }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Expects a character that passed is_fraction_char, so the default branch stands for "/".
FracKind fraction_kind(char32_t c)
{
    switch (c) {
    case 0x2044:
        return FracKind::Skewed;
    case 0x2215:
        return FracKind::Linear;
    case 0x00A6:
        return FracKind::NoBar;
    default:
        return FracKind::Bar;
    }
}

MNode run_of(std::u32string_view text)
{
    MRun run;
    for (const char32_t c : text)
        base::utf8::append(run.text, c);
    return MNode{std::move(run)};
}

// The view points at the parameter, which lives until the text has been copied into the run.
MNode run_of(char32_t c) { return run_of(std::u32string_view(&c, 1)); }

// Empty text passes. The "#" is itself in the operator table; read_fraction lets it bound a
// numerator, whereas read_script refuses it here, so that a "#" can carry a script.
bool all_operator_chars(std::string_view text, bool hash_allowed)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = base::utf8::decode(text, i);
        if (!is_math_operator_char(decoded.scalar) || (!hash_allowed && decoded.scalar == '#'))
            return false;
        i += decoded.length;
    }
    return true;
}

const MRun* as_run(const MNode& node) { return std::get_if<MRun>(&node.value); }

// A one-element group in round parentheses or without delimiters gives its element.
MList unwrap(MNode node)
{
    if (auto* delim = std::get_if<MNode::Delim>(&node.value)) {
        // The grouping parentheses served only to hold the argument together: "(a+b)/c" gets the
        // numerator a+b. Square brackets, or a group with several elements, stay as they are.
        const bool round = delim->beg == U'(' && delim->end == U')';
        const bool invisible = !delim->beg && !delim->end;
        if (delim->elems.size() == 1 && (round || invisible))
            return std::move(delim->elems[0]);
    }
    MList out;
    out.push_back(std::move(node));
    return out;
}

void append(MList& to, MList nodes)
{
    for (auto& node : nodes)
        to.push_back(std::move(node));
}

// Adds a script to a base. In "x_1^2" the first mark makes a subscript node and the second fills
// that node's free upper slot, so one node holds both. A repeated mark, as in "x^1^2", finds its
// slot taken and wraps the whole node as the base of a new one. Without a base the new node's base
// list stays empty.
MNode make_script_node(std::optional<MNode> base, bool above, MList argument)
{
    if (base) {
        if (auto* script = std::get_if<MNode::Script>(&base->value)) {
            if (script->kind == ScriptKind::Sub && above) {
                script->kind = ScriptKind::SubSup;
                script->sup = std::move(argument);
                return std::move(*base);
            }
            if (script->kind == ScriptKind::Sup && !above) {
                script->kind = ScriptKind::SubSup;
                script->sub = std::move(argument);
                return std::move(*base);
            }
        }
    }
    MNode::Script script;
    script.kind = above ? ScriptKind::Sup : ScriptKind::Sub;
    if (base)
        script.base.push_back(std::move(*base));
    (above ? script.sup : script.sub) = std::move(argument);
    return MNode{std::move(script)};
}

// Splits nodes into rows at "@" and, for a matrix, into cells at "&". A separator is recognised as
// a run of exactly that character, so this has to happen before runs are merged. "a&b@c" as a
// matrix gives a row of two cells and a row of one; short rows are not filled up.
MNode build_math_array(bool matrix, MList nodes)
{
    // Starting with one row and one empty cell keeps both back() calls below valid, and empty
    // input gives a single empty cell.
    std::vector<std::vector<MList>> rows(1, std::vector<MList>(1));
    for (auto& node : nodes) {
        const MRun* run = as_run(node);
        if (run && run->text == "@") {
            rows.emplace_back(1);
            continue;
        }
        if (matrix && run && run->text == "&") {
            rows.back().emplace_back();
            continue;
        }
        rows.back().back().push_back(std::move(node));
    }
    if (matrix)
        return MNode{MNode::Matrix{std::move(rows), {}}};
    // In an equation array "&" did not split anything, so it stays in its row as an ordinary run.
    MNode::EqArr array;
    for (auto& row : rows) {
        MList joined;
        for (auto& cell : row)
            append(joined, std::move(cell));
        array.rows.push_back(std::move(joined));
    }
    return MNode{std::move(array)};
}

// Drops the spaces and placeholders that the Reader needed as boundaries. It has to run before
// merging, because a space joined into "a b" would no longer be a run of its own.
MList clean_math_nodes(MList nodes)
{
    MList out;
    for (auto& node : nodes) {
        if (const MRun* run = as_run(node)) {
            if (run->text == " ")
                continue;
            // Stays true for an empty run, which is therefore dropped too.
            bool placeholder_only = true;
            for (std::size_t i = 0; i < run->text.size() && placeholder_only;) {
                const auto decoded = base::utf8::decode(run->text, i);
                placeholder_only = decoded.scalar == kPlaceholder;
                i += decoded.length;
            }
            if (placeholder_only)
                continue;
        } else {
            for (std::size_t slot = 0;; ++slot) {
                MList* list = math_child_list_mut(node, slot);
                if (!list)
                    break;
                *list = clean_math_nodes(std::move(*list));
            }
        }
        out.push_back(std::move(node));
    }
    return out;
}

// Holds its own copy of the text and reads it from front to back. Each reading method starts at
// pos_ and leaves it on the first character it did not use.
class Reader {
public:
    // Depth and steps come from the caller, so a Reader made for a nested part continues the same
    // limits instead of starting afresh.
    Reader(std::u32string chars, std::size_t depth, std::size_t steps)
        : chars_(std::move(chars)), depth_(depth), steps_(steps)
    {
    }

    // With no terminators given, a stray closer such as the one in "a)" does not end the sequence
    // but becomes a run.
    MList read_all()
    {
        MList result;
        while (true) {
            append(result, read_math_sequence({}));
            if (pos_ >= chars_.size())
                break;
            result.push_back(run_of(chars_[pos_++]));
        }
        return result;
    }

    std::size_t steps() const { return steps_; }

private:
    // Restores the depth on every way out of a method, early returns included.
    struct DepthGuard {
        std::size_t& depth;
        explicit DepthGuard(std::size_t& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    };

    bool at_end() const { return pos_ >= chars_.size(); }
    // Needs an unread character: test at_end first.
    char32_t peek() const { return chars_[pos_]; }
    // The count never goes down, so once this is true it stays true, and the loops that test it
    // stop one after another on the way out.
    bool over() const { return steps_ > kMaxLinearMathSteps; }

    // Moves the position to the end, so the callers' loops find nothing more to read.
    MList rest_as_run()
    {
        MList out;
        if (pos_ < chars_.size())
            out.push_back(run_of(std::u32string_view(chars_).substr(pos_)));
        pos_ = chars_.size();
        return out;
    }

    // The search starts after the current character, so it must be called before pos_ moves past
    // the bar.
    bool occurs_later(char32_t c) const { return chars_.find(c, pos_ + 1) != std::u32string::npos; }

    // Reads nodes up to a terminator and leaves that terminator unread for the caller. Fractions,
    // scripts, limits and accents take their base from the end of the list built so far; other
    // characters add to it.
    MList read_math_sequence(const Terms& terms)
    {
        ++steps_;
        DepthGuard guard(depth_);
        if (over() || depth_ > kMaxLinearMathNesting)
            return rest_as_run();
        MList list;
        while (!at_end()) {
            const char32_t c = peek();
            // Inside a group a closer of the wrong kind ends the sequence as well, so an enclosing
            // group can still claim it.
            if (in(c, terms) || (is_closing(c) && !terms.empty()))
                break;
            // Counting each round, and not just each call, bounds long flat text as well as nested
            // text.
            ++steps_;
            if (over() || depth_ > kMaxLinearMathNesting) {
                append(list, rest_as_run());
                break;
            }
            if (is_fraction_char(c)) {
                ++pos_;
                read_fraction(list, c, terms);
            } else if (c == '^' || c == '_') {
                read_script(list, c, terms);
            } else if (c == kLimitBelow || c == kLimitAbove) {
                ++pos_;
                MList argument = read_script_argument(terms);
                const bool upper = c == kLimitAbove;
                if (list.empty()) {
                    list.push_back(MNode{MNode::Lim{upper, {}, std::move(argument)}});
                } else if (math_too_deep(list.back())) {
                    list.push_back(run_of(c));
                    append(list, std::move(argument));
                } else {
                    MNode last = std::move(list.back());
                    list.pop_back();
                    list.push_back(MNode{MNode::Lim{upper, unwrap(std::move(last)), std::move(argument)}});
                }
            } else if (is_accent(c)) {
                ++pos_;
                if (list.empty()) {
                    list.push_back(MNode{MNode::Acc{c, {}}});
                } else if (math_too_deep(list.back())) {
                    list.push_back(run_of(c));
                } else {
                    MNode last = std::move(list.back());
                    list.pop_back();
                    list.push_back(MNode{MNode::Acc{c, unwrap(std::move(last))}});
                }
            } else if (c == ' ') {
                ++pos_;
                // The space is kept for now: it bounds a numerator and makes a following script a
                // prescript. Cleaning removes it later.
                list.push_back(run_of(U' '));
            } else if (c == kFuncApply || c == kArgSep) {
                ++pos_;
            } else {
                append(list, read_math_operand(terms));
            }
        }
        return list;
    }

    // Takes the numerator back out of the list. It reaches back to the last run made only of
    // operator characters, spaces included: in "a+b/c" the nodes are a, + and b, start is 2, and
    // only b moves into the fraction, while "2x/3" takes both 2 and x.
    void read_fraction(MList& list, char32_t c, const Terms& terms)
    {
        std::size_t start = 0;
        for (std::size_t k = list.size(); k > 0; --k) {
            const MRun* run = as_run(list[k - 1]);
            if (run && all_operator_chars(run->text, true)) {
                start = k;
                break;
            }
        }
        const bool too_deep = std::any_of(list.begin() + static_cast<std::ptrdiff_t>(start), list.end(),
                                          [](const MNode& node) { return math_too_deep(node); });
        if (start < list.size() && too_deep) {
            list.push_back(run_of(c));
            return;
        }
        MList num(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(start)),
                  std::make_move_iterator(list.end()));
        // Cuts off the nodes whose contents have just been moved into the numerator.
        list.resize(start);
        // Brackets go only if one group is the entire numerator; in "(a)(b)/c" both groups keep
        // theirs.
        if (num.size() == 1)
            num = unwrap(std::move(num[0]));
        MList den = read_math_term(terms);
        list.push_back(MNode{MNode::Frac{fraction_kind(c), std::move(num), std::move(den)}});
    }

    // Expects pos_ still on the mark, unlike read_fraction, because the prescript branch reads the
    // marks in its own loop. A script at the start of the list, after a space or after an operator
    // has no base to its left and belongs to the term that follows.
    void read_script(MList& list, char32_t c, const Terms& terms)
    {
        bool pre = list.empty();
        if (!pre) {
            const MRun* run = as_run(list.back());
            pre = run && (run->text == " " || all_operator_chars(run->text, false));
        }
        if (pre) {
            MList sub;
            MList sup;
            // The marks may come in either order, and a repeated one replaces the earlier
            // argument: "_1_2" leaves the subscript 2.
            while (!at_end() && (peek() == '^' || peek() == '_')) {
                const bool above = chars_[pos_++] == '^';
                (above ? sup : sub) = read_script_argument(terms);
            }
            if (!at_end() && peek() == kArgSep)
                ++pos_;
            MList base = read_math_term(terms);
            list.push_back(MNode{MNode::Script{ScriptKind::Pre, std::move(base), std::move(sub), std::move(sup)}});
            return;
        }
        ++pos_;
        MList argument = read_script_argument(terms);
        if (math_too_deep(list.back())) {
            list.push_back(run_of(c));
            append(list, std::move(argument));
            return;
        }
        MNode last = std::move(list.back());
        list.pop_back();
        list.push_back(make_script_node(std::move(last), c == '^', std::move(argument)));
    }

    // Reads one unit, chosen by its first character. Unless the text is at its end each branch
    // moves forward by at least one character, and the loops in read_math_sequence and
    // read_math_term rely on that.
    MList read_math_operand(const Terms& terms)
    {
        if (at_end())
            return {};
        const char32_t c = peek();
        if (c == kExplicitOpen) {
            ++pos_;
            // Without a matching ┤ the position has not moved, and the text is read as a group
            // with no opener that ends at the first fitting closer.
            if (auto delim = read_explicit_delimiters())
                return {std::move(*delim)};
            return {read_bracket_group(std::nullopt, U")]}\u27E9\u2309\u230B|\u2016")};
        }
        if (in(c, U"([{\u2308\u230A\u27E6\u27E8\u3008\u3016")) {
            ++pos_;
            return {read_bracket_group(c, std::u32string(1, *partner_of(c)))};
        }
        if (c == '|' || c == 0x2016) {
            // The same bar opens and closes, so it counts as an opener only if another one
            // follows; otherwise it is a plain character. "|a|+|b|" gives two groups.
            const bool paired = occurs_later(c);
            ++pos_;
            if (paired)
                return {read_bracket_group(c, std::u32string(1, c))};
            return {run_of(c)};
        }
        if (c == 0x00AF || c == 0x2581) {
            ++pos_;
            return {MNode{MNode::Bar{c == 0x00AF, read_math_term(terms)}}};
        }
        if (c == 0x2588 || c == 0x25A0) {
            // Without a parenthesis right after it the mark is just a character.
            if (pos_ + 1 < chars_.size() && chars_[pos_ + 1] == '(') {
                pos_ += 2;
                MList nodes = read_math_sequence(U")");
                // A missing ")" at the end of the text is accepted.
                if (!at_end() && peek() == ')')
                    ++pos_;
                return {build_math_array(c == 0x25A0, std::move(nodes))};
            }
            ++pos_;
            return {run_of(c)};
        }
        if (c == 0x25A1) {
            ++pos_;
            return {MNode{MNode::Boxed{read_math_term(terms)}}};
        }
        if (c == 0x25AD) {
            ++pos_;
            return {MNode{MNode::BorderBox{{}, {}, read_math_term(terms)}}};
        }
        if (c == 0x27E1) {
            ++pos_;
            return {MNode{MNode::Phant{false, false, false, false, read_math_term(terms)}}};
        }
        if (is_radical(c))
            return {read_radical(terms)};
        if (is_nary(c))
            return {read_nary(terms)};
        if (is_group_char(c)) {
            ++pos_;
            // A counter and not a flag, because group characters can be nested in one another's
            // arguments.
            ++group_chr_depth_;
            MList e = read_math_term(terms);
            --group_chr_depth_;
            const bool top = c == 0x23B4 || c == 0x23DC || c == 0x23DE;
            return {MNode{MNode::GroupChr{c, top, std::move(e)}}};
        }
        if (is_ascii_letter(c))
            return read_function_name(terms);
        ++pos_;
        return {run_of(c)};
    }

    // A group's element nodes when it has exactly one element and, for "(", was closed by ")".
    static MList group_contents(MNode node, bool need_close)
    {
        // Throws for a node that is not a delimiter, so pass only what read_bracket_group returns.
        auto& delim = std::get<MNode::Delim>(node.value);
        // A "(" closed by something else keeps its node, so that the unmatched bracket still
        // shows. An invisible closer is not recorded in the node, which is why that case cannot
        // ask for it.
        if (delim.elems.size() == 1 && (!need_close || delim.end == U')'))
            return std::move(delim.elems[0]);
        return {std::move(node)};
    }

    // Reads the short argument of a script or limit: a group, one structure, one number or one
    // character. "x^12" takes 12, but "x^ab" takes only a and leaves b to the caller.
    MList read_script_argument(const Terms& terms)
    {
        ++steps_;
        if (over() || depth_ > kMaxLinearMathNesting)
            return rest_as_run();
        DepthGuard guard(depth_);
        if (at_end())
            return {};
        const char32_t c = peek();
        if (c == '(') {
            ++pos_;
            return group_contents(read_bracket_group(U'(', U")"), true);
        }
        if (c == kInvisibleOpen) {
            ++pos_;
            return group_contents(read_bracket_group(c, U"\u3017"), false);
        }
        if (in(c, U"[{\u2308\u230A\u27E6\u27E8\u3008") || is_radical(c) || is_nary(c) || is_group_char(c) ||
            is_structure_mark(c))
            return read_math_operand(terms);
        // A sign takes what follows along, so "x^-1" has the script -1. Before another operator it
        // stands alone, as in "x^+=".
        if (is_sign(c) && pos_ + 1 < chars_.size() && !is_math_operator_char(chars_[pos_ + 1])) {
            ++pos_;
            MList out{run_of(c)};
            append(out, read_script_argument(terms));
            return out;
        }
        if (c >= '0' && c <= '9') {
            const std::size_t start = pos_;
            while (!at_end() && ((peek() >= '0' && peek() <= '9') || peek() == '.'))
                ++pos_;
            return {run_of(std::u32string_view(chars_).substr(start, pos_ - start))};
        }
        if (is_ascii_letter(c)) {
            ++pos_;
            return {run_of(c)};
        }
        // Gives an empty argument and leaves the character unread, so that whoever waits for the
        // terminator still finds it.
        if (c == ' ' || in(c, terms) || is_closing(c))
            return {};
        ++pos_;
        return {run_of(c)};
    }

    // Reads the longer argument of fractions, radicals and the like: operands with their scripts
    // up to the next operator. "a/2x+1" has the denominator 2x. If the term starts with a round or
    // invisible bracket, it is that group and its scripts alone, so in "a/(b)c" the c is left
    // outside.
    MList read_math_term(const Terms& terms)
    {
        ++steps_;
        if (over() || depth_ > kMaxLinearMathNesting)
            return rest_as_run();
        DepthGuard guard(depth_);
        if (!at_end() && (peek() == '(' || peek() == kInvisibleOpen)) {
            const char32_t c = peek();
            ++pos_;
            MList list = c == '(' ? group_contents(read_bracket_group(U'(', U")"), true)
                                  : group_contents(read_bracket_group(c, U"\u3017"), false);
            attach_trailing_scripts(list, true, terms);
            return list;
        }
        MList list;
        // A leading sign would end the loop below at once, as it is an operator; taking it first
        // lets "a/-b" have the denominator -b.
        if (!at_end() && is_sign(peek()) && pos_ + 1 < chars_.size() && !is_math_operator_char(chars_[pos_ + 1]))
            list.push_back(run_of(chars_[pos_++]));
        while (!at_end()) {
            const char32_t c = peek();
            if (in(c, terms) || is_math_operator_char(c))
                break;
            // Inside a group character's argument a limit ends the argument, so that it applies
            // to the group character.
            if (group_chr_depth_ > 0 && (c == kLimitBelow || c == kLimitAbove))
                break;
            ++steps_;
            if (over())
                break;
            append(list, read_math_operand(terms));
            attach_trailing_scripts(list, false, terms);
        }
        // When the next character is an operator nothing has been read yet, and that operator is
        // taken as the whole term, as in "a/+". Characters that separate or close something are
        // left for the caller.
        if (list.empty() && !at_end()) {
            const char32_t c = peek();
            if (c != ' ' && !in(c, terms) &&
                !in(c, U"#&)/@]}\u00A6\u2044\u2215\u2309\u230B\u2502\u2524\u2592\u27E7\u27E9\u3009\u3017")) {
                ++pos_;
                list.push_back(run_of(c));
            }
        }
        return list;
    }

    // Applies the scripts, limits and accents that follow to the last node or, if whole is set, to
    // the list as a unit. It loops so that several marks in a row each build on the result of the
    // one before.
    void attach_trailing_scripts(MList& list, bool whole, const Terms& terms)
    {
        while (!at_end()) {
            ++steps_;
            if (over())
                return;
            const char32_t c = peek();
            const bool script = c == '^' || c == '_';
            // Within a group character's argument a limit is left unread, to be applied around the
            // group character itself.
            const bool limit = (c == kLimitBelow || c == kLimitAbove) && group_chr_depth_ == 0;
            if (!script && !limit && !is_accent(c))
                return;
            ++pos_;
            // Only the nodes that would be wrapped are measured: all of them for a whole group,
            // otherwise just the last.
            const bool too_deep = whole ? std::any_of(list.begin(), list.end(), [](const MNode& n) { return math_too_deep(n); })
                                        : !list.empty() && math_too_deep(list.back());
            if (too_deep) {
                list.push_back(run_of(c));
                if (script || limit)
                    append(list, read_script_argument(terms));
                continue;
            }
            std::optional<MNode> base;
            if (whole && list.size() == 1) {
                base = std::move(list[0]);
                list.clear();
            } else if (whole && list.size() > 1) {
                MNode::Delim group;
                group.beg = std::nullopt;
                group.end = std::nullopt;
                group.elems.push_back(std::move(list));
                list.clear();
                base = MNode{std::move(group)};
            } else if (!whole && !list.empty()) {
                base = std::move(list.back());
                list.pop_back();
            }
            if (script) {
                MList argument = read_script_argument(terms);
                list.push_back(make_script_node(std::move(base), c == '^', std::move(argument)));
            } else if (limit) {
                MList argument = read_script_argument(terms);
                MList e;
                if (base)
                    e.push_back(std::move(*base));
                list.push_back(MNode{MNode::Lim{c == kLimitAbove, std::move(e), std::move(argument)}});
            } else {
                list.push_back(MNode{MNode::Acc{c, base ? unwrap(std::move(*base)) : MList{}}});
            }
        }
    }

    // Expects the opener to be read already. Each round reads one element up to a separator, so
    // "(a│b)" gives two. A closer that does not fit ends the group but stays unread: in "[(a]" the
    // inner group ends at "]" without a closing delimiter, and the outer one then uses it.
    MNode read_bracket_group(std::optional<char32_t> opener, std::u32string_view closers)
    {
        Terms terms(closers);
        terms += kExplicitClose;
        terms += kElementSep;
        MNode::Delim delim;
        std::optional<char32_t> closing;
        while (true) {
            delim.elems.push_back(read_math_sequence(terms));
            if (at_end())
                break;
            const char32_t c = peek();
            if (c == kElementSep) {
                ++pos_;
                ++steps_;
                if (over())
                    break;
                continue;
            }
            // This mark ends the group without counting as a visible delimiter, so the end stays
            // unset.
            if (c == kExplicitClose) {
                ++pos_;
                break;
            }
            if (in(c, closers)) {
                ++pos_;
                closing = c;
            }
            break;
        }
        // Invisible brackets are stored as no delimiter at all, the form that unwrap and
        // linear_node test for.
        if (opener && *opener != kInvisibleOpen)
            delim.beg = opener;
        if (closing && *closing != kInvisibleClose)
            delim.end = closing;
        if (delim.elems.size() >= 2)
            delim.sep = U'|';
        return MNode{std::move(delim)};
    }

    // Called after ├ has been read. It looks for the ┤ on the same level, reads the text between
    // them with a Reader of its own and moves past it. Without a match it gives no value and
    // leaves the position alone, which the caller's fallback needs.
    std::optional<MNode> read_explicit_delimiters()
    {
        std::size_t level = 1;
        std::size_t j = pos_;
        for (; j < chars_.size(); ++j) {
            // The level drops only on ┤, as the comparison in front of the decrement guards it.
            if (chars_[j] == kExplicitOpen)
                ++level;
            else if (chars_[j] == kExplicitClose && --level == 0)
                break;
        }
        if (j >= chars_.size())
            return std::nullopt;
        std::u32string content = chars_.substr(pos_, j - pos_);
        pos_ = j + 1;
        MNode::Delim delim;
        // The outer characters are taken as they stand, even when they point the wrong way:
        // "├]a,b[┤" opens with "]" and closes with "[".
        if (!content.empty() && is_delimiter_char(content.front())) {
            delim.beg = content.front();
            content.erase(0, 1);
        }
        if (!content.empty() && is_delimiter_char(content.back())) {
            const char32_t last = content.back();
            const auto partner = opener_of(last);
            const std::u32string_view before = std::u32string_view(content).substr(0, content.size() - 1);
            // A last bracket that closes one opened in the content belongs to the content. In
            // "├|f(x)┤" the text before the final ")" has one "(" and no ")", so the bracket stays
            // with f(x) and the group has no end delimiter.
            const bool unbalanced =
                partner && std::count(before.begin(), before.end(), *partner) > std::count(before.begin(), before.end(), last);
            if (!unbalanced) {
                delim.end = last;
                content.pop_back();
            }
        }
        // The inner Reader goes on with this one's limits and group character state, and its step
        // count is copied back afterwards, so nesting cannot win extra steps.
        Reader inner(std::move(content), depth_ + 1, steps_);
        inner.group_chr_depth_ = group_chr_depth_;
        // Makes sure there is an element to append to; an empty pair gives one empty element.
        delim.elems.emplace_back();
        while (true) {
            ++inner.steps_;
            if (inner.over())
                break;
            append(delim.elems.back(), inner.read_math_sequence(U"\u2502"));
            if (inner.at_end())
                break;
            // The sequence also stops at closers that end nothing here. They are kept as text: in
            // "├(a]b)┤" the "]" becomes a run between a and b.
            const char32_t c = inner.chars_[inner.pos_++];
            if (c == kElementSep)
                delim.elems.emplace_back();
            else
                delim.elems.back().push_back(run_of(c));
        }
        steps_ = inner.steps_;
        if (delim.elems.size() >= 2)
            delim.sep = U'|';
        return MNode{std::move(delim)};
    }

    // Expects a letter at pos_. The whole stretch of letters must be a name, otherwise one letter
    // is taken and the next one is tried afresh: "sinx" is four letters, but "asin" gives a and
    // then sin.
    MList read_function_name(const Terms& terms)
    {
        // No name is longer than six letters, so a longer stretch need not be measured whole.
        constexpr std::size_t kLongestName = 6;
        std::size_t end = pos_;
        // Stops after seven letters, which is enough to tell a longer word from any name and
        // avoids scanning a long word again for each of its letters.
        while (end < chars_.size() && end - pos_ <= kLongestName && is_ascii_letter(chars_[end]))
            ++end;
        std::string word;
        for (std::size_t k = pos_; k < end; ++k)
            word += static_cast<char>(chars_[k]);
        if (std::find(kFunctionNames.begin(), kFunctionNames.end(), word) == kFunctionNames.end())
            return {run_of(chars_[pos_++])};
        pos_ = end;
        MRun name_run;
        name_run.text = word;
        name_run.sty = MathSty::Plain;
        MNode name{std::move(name_run)};
        if (!at_end()) {
            const char32_t c = peek();
            const bool limit_name = std::find(kLimitNames.begin(), kLimitNames.end(), word) != kLimitNames.end();
            // The name carries the script itself, as in "sin^2 x", and a second mark fills the
            // other slot. A limit name gets its limit form only if "_" comes first; after "^" it
            // is an ordinary subscript.
            if (c == '^' || (c == '_' && !limit_name)) {
                ++pos_;
                name = make_script_node(std::move(name), c == '^', read_script_argument(terms));
                if (!at_end() && (peek() == '^' || peek() == '_')) {
                    const bool above = chars_[pos_++] == '^';
                    name = make_script_node(std::move(name), above, read_script_argument(terms));
                }
            } else if (c == '_') {
                ++pos_;
                MList argument = read_script_argument(terms);
                name = MNode{MNode::Lim{false, {std::move(name)}, std::move(argument)}};
            } else if (c == kLimitBelow || c == kLimitAbove) {
                ++pos_;
                MList argument = read_script_argument(terms);
                name = MNode{MNode::Lim{c == kLimitAbove, {std::move(name)}, std::move(argument)}};
            }
        }
        // Skips one separator at most. A second space is an operator and leaves the name without
        // an argument.
        if (!at_end() && (peek() == ' ' || peek() == kFuncApply || peek() == kArgSep))
            ++pos_;
        if (at_end())
            return {std::move(name)};
        const char32_t c = peek();
        // An operator ends the function, except for the signs that may begin its argument, as in
        // "sin -x".
        if (in(c, terms) || is_closing(c) || (is_math_operator_char(c) && c != '+' && c != '-' && c != 0x2212))
            return {std::move(name)};
        MList argument = read_math_term(terms);
        if (argument.empty())
            return {std::move(name)};
        MNode::Func func;
        func.name.push_back(std::move(name));
        func.e = std::move(argument);
        return {MNode{std::move(func)}};
    }

    // The cube and fourth root signs bring their own degree. An "&" in the argument overrides it:
    // "√(3&x)" has the degree 3 and the radicand x, because read_math_term has already removed the
    // parentheses and left the "&" at the top of the list.
    MNode read_radical(const Terms& terms)
    {
        const char32_t c = chars_[pos_++];
        MList deg;
        if (c == 0x221B)
            deg.push_back(run_of(U'3'));
        else if (c == 0x221C)
            deg.push_back(run_of(U'4'));
        MList e = read_math_term(terms);
        const auto amp = std::find_if(e.begin(), e.end(), [](const MNode& node) {
            const MRun* run = as_run(node);
            return run && run->text == "&";
        });
        if (amp != e.end()) {
            deg.assign(std::make_move_iterator(e.begin()), std::make_move_iterator(amp));
            // The rest is collected in a separate list, since the iterators point into e and would
            // not survive assigning to it directly.
            MList rest(std::make_move_iterator(amp + 1), std::make_move_iterator(e.end()));
            e = std::move(rest);
        }
        // Has to be read before deg is moved into the node.
        const bool hide = deg.empty();
        return MNode{MNode::Rad{std::move(deg), hide, std::move(e)}};
    }

    // Limits may come in either order, and a repeated one replaces the earlier. The ▒ ends them
    // and is dropped.
    MNode read_nary(const Terms& terms)
    {
        MNode::Nary nary;
        nary.chr = chars_[pos_++];
        bool lower = false;
        bool upper = false;
        while (!at_end()) {
            const char32_t c = peek();
            if (c == '^') {
                ++pos_;
                nary.sup = read_script_argument(terms);
                upper = true;
            } else if (c == '_') {
                ++pos_;
                nary.sub = read_script_argument(terms);
                lower = true;
            } else {
                if (c == kArgSep)
                    ++pos_;
                break;
            }
        }
        // A limit is hidden when its mark was missing, not when its argument is empty, so "∑_"
        // still shows an empty lower slot.
        nary.sub_hide = !lower;
        nary.sup_hide = !upper;
        // A space right after the limits leaves the operand empty, and what follows it stays in
        // the surrounding list.
        if (at_end() || peek() != ' ')
            nary.e = read_math_term(terms);
        return MNode{std::move(nary)};
    }

    std::u32string chars_;
    // Index of the next unread character; it only moves forward.
    std::size_t pos_ = 0;
    std::size_t depth_;
    // Above zero while a group character's argument is read.
    std::size_t group_chr_depth_ = 0;
    // Work done so far, counted together with that of nested Readers.
    std::size_t steps_;
};

}

bool is_math_operator_char(char32_t c)
{
    for (const Range& range : kOperatorRanges) {
        if (c >= range.first && c <= range.last)
            return true;
    }
    return false;
}

MList parse_linear_math(std::string_view text)
{
    std::u32string chars;
    // Text past the character limit is cut off before any reading begins.
    for (std::size_t i = 0; i < text.size() && chars.size() < kMaxLinearMathChars;) {
        const auto decoded = base::utf8::decode(text, i);
        chars += decoded.scalar;
        i += decoded.length;
    }
    Reader reader(std::move(chars), 0, 0);
    MList result = merge_math_runs(clean_math_nodes(reader.read_all()));
    // Runs have been merged by now, so the "#" may sit inside a longer one and is searched for.
    // Only runs at the top level count; a "#" within a fraction does not make the equation
    // numbered.
    const bool numbered = std::any_of(result.begin(), result.end(), [](const MNode& node) {
        const MRun* run = as_run(node);
        return run && run->text.find('#') != std::string::npos;
    });
    if (numbered) {
        // The whole equation becomes the single row of an array, the form that linear_node writes
        // back as the bare row.
        MNode::EqArr array;
        array.rows.push_back(std::move(result));
        MList out;
        out.push_back(MNode{std::move(array)});
        return out;
    }
    return result;
}

}
