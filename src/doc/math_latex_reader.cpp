/*
 * Turns the body of a LaTeX formula into a list of math nodes in two passes. tokenize() cuts the
 * source into flat tokens and settles which blanks survive. Parser then walks them by recursive
 * descent: sequence() collects siblings, atom() reads one unit and command() picks the node for a
 * control word. Scripts bind to the node before them as they are read, while sums and integrals
 * take their operands once their sequence is complete, because the operand follows the operator.
 * The methods share one token position and one nesting counter; past the bound the position jumps
 * to the end and the open calls unwind with what they have.
 */
#include "doc/math_latex.h"

#include "base/utf8.h"
#include "doc/math_control_words.h"
#include "doc/math_linear.h"

#include <array>
#include <functional>
#include <utility>

namespace calvera::doc {

namespace {

// Blanks have no kind of their own: outside text groups they are dropped, inside them they become
// a Char holding a space.
enum class Tok : std::uint8_t { Command, Open, Close, Sup, Sub, Align, RowBreak, Char };

struct Token {
    Tok kind = Tok::Char;
    // Held without the backslash: "alpha" for "\alpha". An escape such as "\{" is a Command named
    // "{" and not an Open, so it never counts as a brace.
    std::string name;  // Command
    char32_t ch = 0;   // Char
};

// Limits two things: how deep a node may be and still be wrapped by a further script or taken as
// an operand, and the nesting up to which large operators collect operands.
constexpr std::size_t kMaxScriptDepth = 32;

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Tells control words such as "\alpha" from escapes such as "\{" once the backslash is gone. An
// empty name is no word.
bool all_letters(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name)
        if (!is_ascii_letter(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool one_of(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (const auto n : names)
        if (n == name)
            return true;
    return false;
}

// Blanks matter only inside the braces of a text command, so the tokenizer follows those braces
// itself: "\text{a b}" keeps its space, while "a b" becomes two adjacent Chars. The source is cut
// by decoded characters, not bytes, and a lone backslash at the end yields no token.
std::vector<Token> tokenize(std::string_view source)
{
    std::u32string chars;
    for (std::size_t i = 0; i < source.size() && chars.size() < kMaxLatexMathChars;) {
        const auto d = base::utf8::decode(source, i);
        chars.push_back(d.scalar);
        i += d.length;
    }
    std::vector<Token> tokens;
    // Set while the last pushed token is a text command. An opening brace then starts text mode,
    // and any other token clears the flag. Blanks do not go through push(), so "\text {a b}" works
    // as well.
    bool armed = false;
    bool text_mode = false;
    // Braces open inside the text group, without its own: in "\text{a{b}c}" the first "}" takes
    // this from 1 to 0, and the second, met at 0, ends text mode.
    std::size_t depth = 0;
    auto push = [&](Token token) {
        const bool was_text = text_mode;
        if (!was_text) {
            if (armed && token.kind == Tok::Open) {
                text_mode = true;
                depth = 0;
                armed = false;
                tokens.push_back(std::move(token));
                return;
            }
            armed = token.kind == Tok::Command
                && one_of(token.name, {"text", "mbox", "textrm", "textbf", "textit", "textnormal"});
        } else if (token.kind == Tok::Open) {
            ++depth;
        } else if (token.kind == Tok::Close) {
            if (depth == 0)
                text_mode = false;
            else
                --depth;
        }
        tokens.push_back(std::move(token));
    };
    const std::size_t n = chars.size();
    for (std::size_t i = 0; i < n;) {
        const char32_t c = chars[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            while (i < n && (chars[i] == '\t' || chars[i] == '\n' || chars[i] == '\r' || chars[i] == ' '))
                ++i;
            // A run of blanks becomes one space. There is always a last token to look at, since
            // text mode begins by pushing its opening brace.
            if (text_mode && !(tokens.back().kind == Tok::Char && tokens.back().ch == ' '))
                tokens.push_back({Tok::Char, {}, ' '});
            continue;
        }
        if (c == '\\') {
            // A control word takes every letter that follows, so "\alpha2" is the word "alpha" and
            // then the character 2.
            std::size_t j = i + 1;
            while (j < n && is_ascii_letter(chars[j]))
                ++j;
            if (j > i + 1) {
                std::string name;
                for (std::size_t k = i + 1; k < j; ++k)
                    name += static_cast<char>(chars[k]);
                push({Tok::Command, std::move(name), 0});
                i = j;
            } else if (i + 1 < n && chars[i + 1] == '\\') {
                push({Tok::RowBreak, {}, 0});
                i += 2;
            } else if (i + 1 < n) {
                // An escape covers one character, which may lie outside ASCII and then gives a
                // name of several bytes.
                push({Tok::Command, base::utf8::encode(chars[i + 1]), 0});
                i += 2;
            } else {
                i = n;
            }
            continue;
        }
        switch (c) {
        case '{': push({Tok::Open, {}, 0}); break;
        case '}': push({Tok::Close, {}, 0}); break;
        case '^': push({Tok::Sup, {}, 0}); break;
        case '_': push({Tok::Sub, {}, 0}); break;
        case '&': push({Tok::Align, {}, 0}); break;
        case '~': push({Tok::Char, {}, 0x00A0}); break;
        default: push({Tok::Char, {}, c}); break;
        }
        ++i;
    }
    return tokens;
}

MRun plain_run(std::string text)
{
    MRun run;
    run.text = std::move(text);
    return run;
}

MNode run_node(std::string text) { return MNode(plain_run(std::move(text))); }

// How many levels of lists lie below the node, counted up to `cap`.
std::size_t node_depth(const MNode& node, std::size_t cap)
{
    if (cap == 0)
        return 0;
    std::size_t deepest = 0;
    for (std::size_t slot = 0;; ++slot) {
        const MList* list = math_child_list(node, slot);
        if (!list)
            break;
        for (const auto& child : *list)
            deepest = std::max(deepest, 1 + node_depth(child, cap - 1));
        // An empty child list still counts as a level, so a node that has one is at depth 1, while
        // a node without child lists is at 0.
        if (list->empty())
            deepest = std::max<std::size_t>(deepest, 1);
        // Depth beyond the cap makes no difference to the callers, so the walk ends as soon as the
        // cap is reached.
        if (deepest >= cap)
            return cap;
    }
    return deepest;
}

// Tested before a node is wrapped in another. Without it a chain such as "x^a^a^a" would deepen
// the tree with every "^", since each one puts the previous script into the base of a new one.
bool too_deep(const MNode& node) { return node_depth(node, kMaxScriptDepth) >= kMaxScriptDepth; }

bool any_too_deep(const MList& nodes)
{
    for (const auto& node : nodes)
        if (too_deep(node))
            return true;
    return false;
}

// Adds one script to the base. A script of the opposite kind completes the pair, so "x_1^2" and
// "x^2_1" both give a single SubSup node; a repeated kind, as in "x^a^b", makes the first script
// the base of a second. Depth is not checked here, so callers that add scripts in a loop must test
// it first.
MNode attach_math_script(MNode base, bool superscript, MList argument)
{
    if (auto* script = std::get_if<MNode::Script>(&base.value)) {
        if (script->kind == ScriptKind::Sub && superscript) {
            script->kind = ScriptKind::SubSup;
            script->sup = std::move(argument);
            return base;
        }
        if (script->kind == ScriptKind::Sup && !superscript) {
            script->kind = ScriptKind::SubSup;
            script->sub = std::move(argument);
            return base;
        }
    }
    // Scripts on an operator that has no operand yet become its limits. Once the operand is filled
    // in, as in "{\sum x}^2", the operator is a base like any other and the script wraps all of
    // it.
    if (auto* nary = std::get_if<MNode::Nary>(&base.value); nary && nary->e.empty()) {
        if (superscript) {
            nary->sup = std::move(argument);
            nary->sup_hide = false;
        } else {
            nary->sub = std::move(argument);
            nary->sub_hide = false;
        }
        return base;
    }
    MNode::Script script;
    script.kind = superscript ? ScriptKind::Sup : ScriptKind::Sub;
    script.base.push_back(std::move(base));
    (superscript ? script.sup : script.sub) = std::move(argument);
    return MNode(std::move(script));
}

// Decides which control words command() turns into Nary nodes. An operator typed directly as a
// character stays a plain run, since atom() does not ask here.
bool is_large_operator(char32_t c)
{
    return c == 0x220F || c == 0x2210 || c == 0x2211 || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3)
        || c == 0x2A00 || c == 0x2A01 || c == 0x2A02 || c == 0x2A04 || c == 0x2A06 || c == 0x2A0C;
}

// Characters that end the operand of a large operator: binary operators, relations, arrows and
// some punctuation. In "\sum x+y" the operand is x, and the plus begins what comes after the sum.
bool is_operand_stop(char32_t c)
{
    if (std::u32string_view(U"&*+,-:;<=>\u00B1\u00B7\u00D7\u00F7").find(c) != std::u32string_view::npos)
        return true;
    // Both ends of a range belong to it; a single character is written as a range of one.
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD},
        {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB},
        {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C}, {0x2212, 0x2214}, {0x2216, 0x2219}, {0x221D, 0x221D},
        {0x2223, 0x222A}, {0x2234, 0x2238}, {0x223A, 0x223C}, {0x2240, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249},
        {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262}, {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277},
        {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228E, 0x229B}, {0x229E, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA},
        {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8}, {0x22BB, 0x22BD}, {0x22C4, 0x22C6}, {0x22C8, 0x22CC},
        {0x22CE, 0x22D3}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC},
        {0x2A3F, 0x2A3F}, {0x2A7D, 0x2A7E},
    };
    for (const auto& [lo, hi] : kRanges)
        if (c >= lo && c <= hi)
            return true;
    return false;
}

// Moves the nodes behind each operator without an operand into it, up to the next stop character
// or the end of the list: "\sum ab=c" leaves a sum holding a and b, followed by = and c. This has
// to run before runs are merged, because only the first character of a run is tested and a merged
// "a+b" would hide its plus.
void apply_nary_operands(MList& list, std::size_t depth)
{
    if (depth >= kMaxScriptDepth)
        return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* nary = std::get_if<MNode::Nary>(&list[i].value);
        if (!nary || !nary->e.empty())
            continue;
        std::size_t end = i + 1;
        while (end < list.size()) {
            const auto* run = std::get_if<MRun>(&list[end].value);
            if (run && !run->text.empty() && is_operand_stop(base::utf8::decode(run->text, 0).scalar))
                break;
            ++end;
        }
        // Nothing to take, because the operator is last or a stop character follows, so its
        // operand stays empty.
        if (end == i + 1)
            continue;
        MList collected(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                        std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(end)));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, list.begin() + static_cast<std::ptrdiff_t>(end));
        // Operators among the taken nodes get their operands first. For "\sum\int x" the sum takes
        // the integral and x, this call moves x into the integral, and the sum is left with one
        // node as its operand.
        apply_nary_operands(collected, depth + 1);
        collected = merge_math_runs(std::move(collected));
        // If taking the nodes would nest too deeply, they go back behind the operator, so no
        // content is lost. Operators among them that already received an operand are passed over
        // when the loop reaches them.
        if (any_too_deep(collected)) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::make_move_iterator(collected.begin()),
                        std::make_move_iterator(collected.end()));
            continue;
        }
        std::get<MNode::Nary>(list[i].value).e = std::move(collected);
    }
}

// Applies the change to the runs in the list and in the child lists below it. The depth bound only
// stops the recursion; deeper runs keep the style they have.
template <typename Change>
void restyle(MList& nodes, const Change& change, std::size_t depth = 0)
{
    if (depth > kMaxLatexMathNesting + 2)
        return;
    for (auto& node : nodes) {
        if (auto* run = std::get_if<MRun>(&node.value)) {
            change(*run);
            continue;
        }
        for (std::size_t slot = 0;; ++slot) {
            MList* list = math_child_list_mut(node, slot);
            if (!list)
                break;
            restyle(*list, change, depth + 1);
        }
    }
}

constexpr std::array<std::string_view, 38> kFunctionNames{
    "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg", "cos", "cosh", "cot",  "coth", "csc", "csch",
    "deg",    "det",    "dim",    "exp",    "gcd",    "hom",    "inf", "ker", "lg",   "lim",  "liminf", "limsup", "ln",
    "log",    "max",    "min",    "mod",    "Pr",     "sec",    "sech", "sin", "sinh", "sup", "tan",  "tanh",
};

// Recursive descent over the token list. sequence() leaves the token that ended it unread, and its
// caller decides what that token means and steps over it.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    // A token that ends a sequence has no enclosing construct to serve at this level, so it is
    // stepped over, which also keeps the loop moving: "a}b" gives a and b. An alignment mark is
    // kept as the text "&".
    MList parse_all()
    {
        MList result;
        while (m_pos < m_tokens.size()) {
            MList part = sequence();
            result.insert(result.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
            if (m_pos >= m_tokens.size())
                break;
            if (m_tokens[m_pos].kind == Tok::Align)
                result.push_back(run_node("&"));
            ++m_pos;
        }
        return result;
    }

private:
    // Null at the end of the current token list, which inside an optional argument is the end of
    // the brackets and not of the source.
    const Token* peek() const { return m_pos < m_tokens.size() ? &m_tokens[m_pos] : nullptr; }
    bool next_is(Tok kind) const { return peek() && peek()->kind == kind; }
    bool next_is_command(std::string_view name) const
    {
        return peek() && peek()->kind == Tok::Command && peek()->name == name;
    }
    // With no token left, the loops on peek() finish and the open calls return what they have
    // built so far.
    void abandon() { m_pos = m_tokens.size(); }

    // Reads siblings until a token that belongs to an enclosing construct. Operands are assigned
    // on the way out, when the siblings and the limits of the operators are in place.
    MList sequence()
    {
        // Sequences and atoms each count, so a brace group costs two: the outermost sequence
        // stands at 1 and the k-th nested group at 2k+1. Group 31 reaches 63 and is read; group 32
        // would reach 65, above the limit of 64, and reading ends there.
        const std::size_t entry = m_counter;
        ++m_counter;
        if (m_counter > kMaxLatexMathNesting) {
            abandon();
            m_counter = entry;
            return {};
        }
        MList list;
        while (const Token* token = peek()) {
            if (token->kind == Tok::Close || token->kind == Tok::Align || token->kind == Tok::RowBreak)
                break;
            if (token->kind == Tok::Command) {
                if (one_of(token->name, {"end", "right", "middle"}))
                    break;
                // Applies to the operator just read, which is still the last node even when its
                // limits were written first, since they are stored inside it. After any other
                // node, or at the start, the word has no effect.
                if (token->name == "limits" || token->name == "nolimits") {
                    const bool limits = token->name == "limits";
                    ++m_pos;
                    if (!list.empty())
                        if (auto* nary = std::get_if<MNode::Nary>(&list.back().value))
                            nary->lim_loc = limits ? LimLoc::UndOvr : LimLoc::SubSup;
                    continue;
                }
                if (token->name == "textstyle" || token->name == "displaystyle") {
                    ++m_pos;
                    continue;
                }
            }
            if (token->kind == Tok::Sup || token->kind == Tok::Sub) {
                const bool superscript = token->kind == Tok::Sup;
                ++m_pos;
                MList argument = required_argument();
                attach(list, superscript, std::move(argument));
                continue;
            }
            if (m_counter > kMaxLatexMathNesting) {
                abandon();
                break;
            }
            ++m_counter;
            MList nodes = atom();
            --m_counter;
            list.insert(list.end(), std::make_move_iterator(nodes.begin()), std::make_move_iterator(nodes.end()));
        }
        m_counter = entry;
        // Here entry is the nesting outside this sequence. From kMaxScriptDepth on, operators keep
        // an empty operand and the nodes after them stay siblings.
        apply_nary_operands(list, entry);
        return list;
    }

    // Binds a script to the last node of the list. Groups are already flattened into it, so in
    // "{ab}^2" the base is b alone. A script with nothing before it, as in "^2", gets an empty
    // base.
    static void attach(MList& list, bool superscript, MList argument)
    {
        if (list.empty()) {
            MNode::Script script;
            script.kind = superscript ? ScriptKind::Sup : ScriptKind::Sub;
            (superscript ? script.sup : script.sub) = std::move(argument);
            list.push_back(MNode(std::move(script)));
            return;
        }
        // A base at the depth limit is not wrapped again. The argument's nodes are added as
        // ordinary siblings, which keeps the content but not its raised or lowered position.
        if (too_deep(list.back())) {
            list.insert(list.end(), std::make_move_iterator(argument.begin()), std::make_move_iterator(argument.end()));
            return;
        }
        MNode base = std::move(list.back());
        list.pop_back();
        list.push_back(attach_math_script(std::move(base), superscript, std::move(argument)));
    }

    // Takes one brace group or else a single atom, as TeX does: "x^12" raises only the 1. A
    // command counts together with its own arguments, so "x^\frac12" raises the whole fraction. At
    // the end of the tokens the argument is empty.
    MList required_argument()
    {
        if (!peek())
            return {};
        if (next_is(Tok::Open)) {
            ++m_pos;
            MList inner = sequence();
            if (next_is(Tok::Close))
                ++m_pos;
            return inner;
        }
        if (m_counter > kMaxLatexMathNesting) {
            abandon();
            return {};
        }
        ++m_counter;
        MList nodes = atom();
        --m_counter;
        return nodes;
    }

    // Missing brackets give nullopt, empty ones an empty list. A "]" does not end a sequence, so
    // the bracket content is copied out and parsed as a token list of its own. Brackets that are
    // never closed take all remaining tokens.
    std::optional<MList> optional_argument()
    {
        if (!(peek() && peek()->kind == Tok::Char && peek()->ch == '['))
            return std::nullopt;
        ++m_pos;
        std::vector<Token> collected;
        std::size_t level = 0;
        while (const Token* token = peek()) {
            ++m_pos;
            // Only a "]" outside braces closes: in "[{]}]" the first one is met at level 1 and
            // collected, the second at level 0 ends the argument.
            if (token->kind == Tok::Char && token->ch == ']' && level == 0)
                break;
            if (token->kind == Tok::Open)
                ++level;
            else if (token->kind == Tok::Close && level > 0)
                --level;
            collected.push_back(*token);
        }
        // The parser works on the copy and then gets its own list and position back. The nesting
        // counter carries on, so depth inside the brackets adds to the depth outside. Tokens that
        // sequence() leaves unread are discarded with the copy.
        std::vector<Token> saved = std::exchange(m_tokens, std::move(collected));
        const std::size_t saved_pos = std::exchange(m_pos, 0);
        MList result = sequence();
        m_tokens = std::move(saved);
        m_pos = saved_pos;
        return result;
    }

    // Reads one unit, which can still yield several nodes: a brace group returns its contents
    // without a node around them.
    MList atom()
    {
        const Token* token = peek();
        if (!token)
            return {};
        ++m_pos;
        switch (token->kind) {
        case Tok::Command:
            // The copy keeps the name independent of m_tokens, which optional_argument() swaps
            // while a command is being read.
            return command(std::string(token->name));
        case Tok::Open: {
            MList inner = sequence();
            if (next_is(Tok::Close))
                ++m_pos;
            return inner;
        }
        case Tok::Char: {
            std::string text;
            base::utf8::append(text, token->ch);
            return MList{run_node(std::move(text))};
        }
        default:
            return {};
        }
    }

    // Uses up one token whatever its kind. The result is empty for ".", which LaTeX writes for an
    // omitted delimiter, and for tokens that name no character.
    std::optional<char32_t> delimiter()
    {
        const Token* token = peek();
        if (!token)
            return std::nullopt;
        ++m_pos;
        if (token->kind == Tok::Char)
            return token->ch == '.' ? std::nullopt : std::optional<char32_t>(token->ch);
        if (token->kind != Tok::Command)
            return std::nullopt;
        if (token->name == "{")
            return U'{';
        if (token->name == "}")
            return U'}';
        if (token->name == "|")
            return U'\u2016';
        return math_control_word(token->name);
    }

    // Runs after "\left" has been read. Each "\middle" begins another element:
    // "\left(a\middle|b\right)" gives the elements a and b, a bar as separator and parentheses
    // outside. If the content ends without "\right", the closing delimiter stays unset.
    MList left()
    {
        MNode::Delim delim;
        delim.beg = delimiter();
        delim.elems.push_back(sequence());
        std::optional<char32_t> separator;
        bool had_middle = false;
        while (const Token* token = peek()) {
            if (token->kind != Tok::Command)
                break;
            const std::string name = token->name;
            ++m_pos;
            if (name == "middle") {
                // The node holds a single separator for all its elements, so with several
                // "\middle" the last one decides. An omitted one falls back to a bar.
                separator = delimiter();
                if (!separator)
                    separator = U'|';
                had_middle = true;
                delim.elems.push_back(sequence());
                continue;
            }
            if (name == "right")
                delim.end = delimiter();
            break;
        }
        delim.sep = had_middle ? separator : std::nullopt;
        return MList{MNode(std::move(delim))};
    }

    // Reads a group as flat text and not as nodes, so math signs return to their literal
    // characters and inner braces are kept. Environment and operator names are read this way too.
    // A single character may stand without braces; if any other token comes first, nothing is
    // consumed and the text is empty.
    std::string text_group()
    {
        const Token* token = peek();
        if (!token)
            return {};
        if (token->kind == Tok::Char) {
            ++m_pos;
            return base::utf8::encode(token->ch);
        }
        if (token->kind != Tok::Open)
            return {};
        ++m_pos;
        std::string text;
        std::size_t depth = 0;
        while (const Token* t = peek()) {
            ++m_pos;
            switch (t->kind) {
            case Tok::Char:
                base::utf8::append(text, t->ch);
                break;
            case Tok::Sup:
                text += '^';
                break;
            case Tok::Sub:
                text += '_';
                break;
            case Tok::Align:
                text += '&';
                break;
            case Tok::RowBreak:
                text += '\n';
                break;
            case Tok::Open:
                ++depth;
                text += '{';
                break;
            case Tok::Close:
                if (depth == 0)
                    return text;
                --depth;
                text += '}';
                break;
            case Tok::Command:
                // A known control word gives its character and an unknown one its bare name:
                // "\foo" turns into "foo" here, whereas command() keeps the backslash.
                if (all_letters(t->name)) {
                    if (const auto c = math_control_word(t->name))
                        base::utf8::append(text, *c);
                    else
                        text += t->name;
                    // An empty group after a control word only ends the word.
                    if (m_pos + 1 < m_tokens.size() && m_tokens[m_pos].kind == Tok::Open
                        && m_tokens[m_pos + 1].kind == Tok::Close)
                        m_pos += 2;
                } else if (t->name == " ") {
                    text += "  ";
                } else {
                    text += t->name;
                }
                break;
            }
        }
        return text;
    }

    // Joins a function name with the one atom after it: "\sin 2x" applies sin to 2 and leaves x as
    // the next sibling.
    MList function(MNode name_part, std::string_view name)
    {
        // With these names a subscript becomes a limit, as in "\lim_n". Other names, and a
        // superscript on these, get an ordinary script on the name itself, so "\log_2 x" has the 2
        // inside the function name.
        if (one_of(name, {"lim", "liminf", "limsup", "max", "min", "sup", "inf", "det", "gcd", "Pr"}) && next_is(Tok::Sub)) {
            ++m_pos;
            MNode::Lim lim;
            lim.e.push_back(std::move(name_part));
            lim.lim = required_argument();
            name_part = MNode(std::move(lim));
        } else if (next_is(Tok::Sup) || next_is(Tok::Sub)) {
            const bool superscript = next_is(Tok::Sup);
            ++m_pos;
            name_part = attach_math_script(std::move(name_part), superscript, required_argument());
        }
        MList argument;
        if (m_counter < kMaxLatexMathNesting + 1) {
            ++m_counter;
            argument = atom();
            --m_counter;
        } else {
            abandon();
        }
        // Scripts after the argument belong to it: "\sin x^2" squares x. They have to be taken
        // here, because sequence() would attach them to the finished function node.
        while (next_is(Tok::Sup) || next_is(Tok::Sub)) {
            const bool superscript = next_is(Tok::Sup);
            ++m_pos;
            MList script_argument = required_argument();
            if (any_too_deep(argument)) {
                argument.insert(argument.end(), std::make_move_iterator(script_argument.begin()),
                                std::make_move_iterator(script_argument.end()));
                continue;
            }
            MNode base;
            // A script needs a single base, so an argument of several nodes is first put into a
            // group without delimiters: in "\sin{ab}^2" the 2 then applies to a and b together.
            if (argument.size() == 1) {
                base = std::move(argument[0]);
            } else {
                MNode::Delim group;
                group.elems.push_back(std::move(argument));
                base = MNode(std::move(group));
            }
            argument = MList{attach_math_script(std::move(base), superscript, std::move(script_argument))};
        }
        // Without an argument, as for a "\max" at the very end, the name stands alone and no
        // function node is made.
        if (argument.empty())
            return MList{std::move(name_part)};
        MNode::Func func;
        func.name.push_back(std::move(name_part));
        func.e = std::move(argument);
        return MList{MNode(std::move(func))};
    }

    // The argument is complete before it is restyled, so with nested commands the outer one is
    // applied later and wins: "\mathbf{\mathrm{x}}" ends up bold. Style and script are separate
    // fields, so "\mathbf{\mathcal{x}}" keeps both.
    MList styled(const std::function<void(MRun&)>& change)
    {
        MList argument = required_argument();
        restyle(argument, change);
        return argument;
    }

    MList text_run(std::optional<MathSty> sty)
    {
        MRun run = plain_run(text_group());
        // Marks the run as text; parse_latex_math() passes over such runs when it looks for "#".
        run.nor = true;
        run.sty = sty;
        return MList{MNode(std::move(run))};
    }

    MList environment();
    MList command(const std::string& name);

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    // Sequences and atoms currently open. Each increase is undone before the method returns, also
    // after abandon(), so siblings start from the same value.
    std::size_t m_counter = 0;
};

MList Parser::environment()
{
    std::string name(base::trim_whitespace(text_group()));
    std::vector<std::vector<MList>> rows(1);
    while (true) {
        rows.back().push_back(sequence());
        const Token* token = peek();
        if (!token)
            break;
        ++m_pos;
        // The name after "\end" is read only to move past it; it is not compared with the opening
        // name.
        if (token->kind == Tok::Command && token->name == "end") {
            (void)text_group();
            break;
        }
        if (token->kind == Tok::RowBreak)
            rows.emplace_back();
    }
    // A "\\" right before "\end" opens a row that holds nothing, and that row is dropped. A sole
    // row is kept even if empty, so there is always at least one.
    if (rows.size() > 1) {
        bool any = false;
        for (const auto& cell : rows.back())
            any = any || !cell.empty();
        if (!any)
            rows.pop_back();
    }
    // Starred forms differ from the plain ones only in numbering, so "align*" is handled as
    // "align".
    while (name.ends_with('*'))
        name.pop_back();
    // Each row becomes one list with its cell borders written as "&" text. The cells are moved out
    // of rows, so this may run only once, and not after the matrix branch has taken them.
    auto eq_arr = [&] {
        MNode::EqArr arr;
        for (auto& row : rows) {
            MList joined;
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0)
                    joined.push_back(run_node("&"));
                joined.insert(joined.end(), std::make_move_iterator(row[c].begin()), std::make_move_iterator(row[c].end()));
            }
            arr.rows.push_back(merge_math_runs(std::move(joined)));
        }
        return MNode(std::move(arr));
    };
    auto wrapped = [](MNode inner, std::optional<char32_t> beg, std::optional<char32_t> end) {
        MNode::Delim delim;
        delim.beg = beg;
        delim.end = end;
        delim.elems.push_back(MList{std::move(inner)});
        return MNode(std::move(delim));
    };
    if (one_of(name, {"matrix", "array", "smallmatrix", "pmatrix", "bmatrix", "Bmatrix", "vmatrix", "Vmatrix"})) {
        MNode::Matrix matrix;
        // Rows are passed on as written; a row with fewer cells than the others is not padded.
        matrix.rows = std::move(rows);
        MNode node(std::move(matrix));
        if (name == "pmatrix")
            return MList{wrapped(std::move(node), U'(', U')')};
        if (name == "bmatrix")
            return MList{wrapped(std::move(node), U'[', U']')};
        if (name == "Bmatrix")
            return MList{wrapped(std::move(node), U'{', U'}')};
        if (name == "vmatrix")
            return MList{wrapped(std::move(node), U'|', U'|')};
        if (name == "Vmatrix")
            return MList{wrapped(std::move(node), U'\u2016', U'\u2016')};
        return MList{std::move(node)};
    }
    // The brace stands on one side only, and the other delimiter stays unset.
    if (name == "cases" || name == "dcases")
        return MList{wrapped(eq_arr(), U'{', std::nullopt)};
    if (name == "rcases")
        return MList{wrapped(eq_arr(), std::nullopt, U'}')};
    // Every remaining environment name, known or not, ends up as an equation array, so its content
    // is kept.
    return MList{eq_arr()};
}

MList Parser::command(const std::string& name)
{
    // Two statements fix the reading order, numerator first. As arguments of a single call, the
    // two reads could run in either order in C++.
    auto two = [&](auto make) {
        MList a = required_argument();
        MList b = required_argument();
        return MList{MNode(make(std::move(a), std::move(b)))};
    };
    auto accent = [&](char32_t c) { return MList{MNode(MNode::Acc{c, required_argument()})}; };
    if (one_of(name, {"frac", "dfrac", "tfrac", "cfrac"}))
        return two([](MList a, MList b) { return MNode::Frac{FracKind::Bar, std::move(a), std::move(b)}; });
    // A fraction without a bar inside parentheses, since the node types used here have no binomial
    // of their own.
    if (one_of(name, {"binom", "dbinom", "tbinom"})) {
        MList a = required_argument();
        MList b = required_argument();
        MNode::Delim delim;
        delim.beg = U'(';
        delim.end = U')';
        delim.elems.push_back(MList{MNode(MNode::Frac{FracKind::NoBar, std::move(a), std::move(b)})});
        return MList{MNode(std::move(delim))};
    }
    if (name == "sqrt") {
        MNode::Rad rad;
        if (auto degree = optional_argument())
            rad.deg = std::move(*degree);
        // "\sqrt{x}" and "\sqrt[]{x}" both end with an empty degree, which is then hidden.
        rad.deg_hide = rad.deg.empty();
        rad.e = required_argument();
        return MList{MNode(std::move(rad))};
    }
    if (name == "left")
        return left();
    // The size is dropped and only the delimiter character stays, as ordinary text. Unlike "\left"
    // these commands need no partner, so nothing is enclosed.
    if (one_of(name, {"big", "Big", "bigl", "Bigl", "bigr", "Bigr", "bigg", "Bigg", "biggl", "Biggl", "biggr", "Biggr"})) {
        if (const auto c = delimiter())
            return MList{run_node(base::utf8::encode(*c))};
        return {};
    }
    if (one_of(name, {"text", "mbox", "textrm", "textnormal"}))
        return text_run(MathSty::Plain);
    if (name == "textbf")
        return text_run(MathSty::Bold);
    if (name == "textit")
        return text_run(MathSty::Italic);
    if (name == "operatorname") {
        std::string text = text_group();
        std::erase(text, ' ');
        MRun run = plain_run(text);
        run.sty = MathSty::Plain;
        return function(MNode(std::move(run)), text);
    }
    auto set_sty = [](MathSty sty) { return [sty](MRun& run) { run.sty = sty; }; };
    auto set_scr = [](MathScr scr) { return [scr](MRun& run) { run.scr = scr; }; };
    if (name == "mathrm" || name == "rm")
        return styled(set_sty(MathSty::Plain));
    if (name == "mathbf" || name == "bf")
        return styled(set_sty(MathSty::Bold));
    if (name == "mathit")
        return styled(set_sty(MathSty::Italic));
    if (name == "boldsymbol" || name == "bm")
        return styled(set_sty(MathSty::BoldItalic));
    if (name == "mathcal" || name == "mathscr")
        return styled(set_scr(MathScr::Script));
    if (name == "mathfrak")
        return styled(set_scr(MathScr::Fraktur));
    if (name == "mathbb")
        return styled(set_scr(MathScr::DoubleStruck));
    if (name == "mathsf")
        return styled(set_scr(MathScr::SansSerif));
    if (name == "mathtt")
        return styled(set_scr(MathScr::Monospace));
    if (name == "hat" || name == "widehat")
        return accent(0x0302);
    if (name == "tilde" || name == "widetilde")
        return accent(0x0303);
    // A combining mark over the argument, whereas "\overline" below builds a Bar node.
    if (name == "bar")
        return accent(0x0305);
    if (name == "vec" || name == "overrightarrow")
        return accent(0x20D7);
    if (name == "dot")
        return accent(0x0307);
    if (name == "ddot")
        return accent(0x0308);
    if (name == "dddot")
        return accent(0x20DB);
    if (name == "check")
        return accent(0x030C);
    if (name == "breve")
        return accent(0x0306);
    if (name == "acute")
        return accent(0x0301);
    if (name == "grave")
        return accent(0x0300);
    if (name == "mathring")
        return accent(0x030A);
    if (name == "overleftarrow")
        return accent(0x20D6);
    if (name == "overleftrightarrow")
        return accent(0x20E1);
    if (name == "overline" || name == "underline")
        return MList{MNode(MNode::Bar{name == "overline", required_argument()})};
    if (one_of(name, {"overbrace", "underbrace", "overparen", "underparen"})) {
        const bool top = name.starts_with("over");
        const char32_t c = name == "overbrace" ? 0x23DE : name == "underbrace" ? 0x23DF : name == "overparen" ? 0x23DC : 0x23DD;
        MNode brace(MNode::GroupChr{c, top, required_argument()});
        // Only a script on the brace's own side becomes its label, as in "\overbrace{ab}^n". One
        // on the other side is left unread for the caller, which attaches it as an ordinary
        // script.
        if ((top && next_is(Tok::Sup)) || (!top && next_is(Tok::Sub))) {
            ++m_pos;
            MNode::Lim lim;
            lim.upper = top;
            lim.e.push_back(std::move(brace));
            lim.lim = required_argument();
            return MList{MNode(std::move(lim))};
        }
        return MList{std::move(brace)};
    }
    // The source gives the annotation first and the base second, so these two reads must stay in
    // this order.
    if (name == "overset" || name == "stackrel" || name == "underset") {
        MNode::Lim lim;
        lim.upper = name != "underset";
        lim.lim = required_argument();
        lim.e = required_argument();
        return MList{MNode(std::move(lim))};
    }
    if (name == "boxed" || name == "fbox") {
        MNode::BorderBox box;
        box.e = required_argument();
        return MList{MNode(std::move(box))};
    }
    if (name == "phantom") {
        MNode::Phant phant;
        phant.show = false;
        phant.e = required_argument();
        return MList{MNode(std::move(phant))};
    }
    if (name == "begin")
        return environment();
    if (name == " ")
        return MList{run_node(" ")};
    if (name == "," || name == "thinspace")
        return MList{run_node("\u2009")};
    if (name == ":" || name == ">" || name == "medspace")
        return MList{run_node("\u205F")};
    if (name == ";" || name == "thickspace")
        return MList{run_node("\u2005")};
    if (name == "qquad")
        return MList{run_node("\u2003\u2003")};
    // Negative space has no counterpart among the nodes, so it leaves nothing behind.
    if (name == "!" || name == "negthinspace")
        return {};
    if (one_of(name, {"#", "$", "%", "&", "_", "{", "}"})) {
        MRun run = plain_run(name);
        run.lit = name == "#";
        return MList{MNode(std::move(run))};
    }
    if (name == "|")
        return MList{run_node("\u2016")};
    // Looked up before the control words, so a name found in both is read as a function with an
    // argument.
    for (const auto function_name : kFunctionNames) {
        if (function_name == name) {
            MRun run = plain_run(name);
            run.sty = MathSty::Plain;
            return function(MNode(std::move(run)), name);
        }
    }
    if (const auto c = math_control_word(name)) {
        if (is_large_operator(*c)) {
            MNode::Nary nary;
            nary.chr = *c;
            // Both limits start hidden; attach_math_script() shows each one when its script
            // arrives.
            nary.sub_hide = true;
            nary.sup_hide = true;
            return MList{MNode(std::move(nary))};
        }
        return MList{run_node(base::utf8::encode(*c))};
    }
    // An unknown command stays visible with its backslash. Its arguments are not consumed, so the
    // content of their braces follows as normal math.
    return MList{run_node("\\" + name)};
}

}

MList parse_latex_math(std::string_view source)
{
    std::vector<Token> tokens = tokenize(source);
    if (tokens.empty())
        return {};
    Parser parser(std::move(tokens));
    MList merged = merge_math_runs(parser.parse_all());
    for (const auto& node : merged) {
        const auto* run = std::get_if<MRun>(&node.value);
        // A "#" in a math run at the top level turns the whole formula into an equation array with
        // one row. Text runs and nested lists are not considered. The move empties the list being
        // walked, so the function has to return at once.
        if (run && !run->nor && run->text.find('#') != std::string::npos) {
            MNode::EqArr arr;
            arr.rows.push_back(std::move(merged));
            return MList{MNode(std::move(arr))};
        }
    }
    return merged;
}

}
