/*
 * Converts equations between the linear notation and LaTeX in both directions. On the way out,
 * math_linear_to_latex decodes the text to code points and LinearWriter walks them, starting a new
 * writer for each bracketed part. On the way in, latex_math_to_linear cuts the source into tokens,
 * and latex_math_tokens_to_linear, convert_command and the argument readers call each other while
 * moving one shared `position`. Both directions use the same symbol tables, and both limit their
 * recursion by a depth count that is passed down.
 */
#include "formats/latex/latex_math.h"

#include "base/utf8.h"
#include "formats/latex/latex_inline_name.h"

#include <array>
#include <utility>

namespace calvera::formats::latex {

namespace {

// One pairing of a command name and a character. The longest names, such as "leftrightarrow", fill
// the 14 characters exactly; a longer one does not compile until the capacity is raised.
struct Symbol {
    InlineName<14> name;
    char32_t ch;
};

// The order decides ties: the first name of a character is the one written.
constexpr std::array<Symbol, 118> kSymbols{{
    {"alpha", U'\u03B1'},    {"beta", U'\u03B2'},       {"gamma", U'\u03B3'},        {"delta", U'\u03B4'},
    {"epsilon", U'\u03F5'},  {"varepsilon", U'\u03B5'}, {"zeta", U'\u03B6'},         {"eta", U'\u03B7'},
    {"theta", U'\u03B8'},    {"vartheta", U'\u03D1'},   {"iota", U'\u03B9'},         {"kappa", U'\u03BA'},
    {"lambda", U'\u03BB'},   {"mu", U'\u03BC'},         {"nu", U'\u03BD'},           {"xi", U'\u03BE'},
    {"pi", U'\u03C0'},       {"varpi", U'\u03D6'},      {"rho", U'\u03C1'},          {"varrho", U'\u03F1'},
    {"sigma", U'\u03C3'},    {"varsigma", U'\u03C2'},   {"tau", U'\u03C4'},          {"upsilon", U'\u03C5'},
    {"phi", U'\u03D5'},      {"varphi", U'\u03C6'},     {"chi", U'\u03C7'},          {"psi", U'\u03C8'},
    {"omega", U'\u03C9'},    {"Gamma", U'\u0393'},      {"Delta", U'\u0394'},        {"Theta", U'\u0398'},
    {"Lambda", U'\u039B'},   {"Xi", U'\u039E'},         {"Pi", U'\u03A0'},           {"Sigma", U'\u03A3'},
    {"Upsilon", U'\u03A5'},  {"Phi", U'\u03A6'},        {"Psi", U'\u03A8'},          {"Omega", U'\u03A9'},
    {"pm", U'\u00B1'},       {"mp", U'\u2213'},         {"times", U'\u00D7'},        {"div", U'\u00F7'},
    {"cdot", U'\u22C5'},     {"cdot", U'\u00B7'},       {"circ", U'\u2218'},         {"ast", U'\u2217'},
    {"leq", U'\u2264'},      {"geq", U'\u2265'},        {"neq", U'\u2260'},          {"approx", U'\u2248'},
    {"equiv", U'\u2261'},    {"sim", U'\u223C'},        {"simeq", U'\u2243'},        {"cong", U'\u2245'},
    {"propto", U'\u221D'},   {"ll", U'\u226A'},         {"gg", U'\u226B'},           {"in", U'\u2208'},
    {"notin", U'\u2209'},    {"ni", U'\u220B'},         {"subset", U'\u2282'},       {"supset", U'\u2283'},
    {"subseteq", U'\u2286'}, {"supseteq", U'\u2287'},   {"cup", U'\u222A'},          {"cap", U'\u2229'},
    {"setminus", U'\u2216'}, {"emptyset", U'\u2205'},   {"forall", U'\u2200'},       {"exists", U'\u2203'},
    {"neg", U'\u00AC'},      {"wedge", U'\u2227'},      {"vee", U'\u2228'},          {"oplus", U'\u2295'},
    {"otimes", U'\u2297'},   {"to", U'\u2192'},         {"leftarrow", U'\u2190'},    {"leftrightarrow", U'\u2194'},
    {"Rightarrow", U'\u21D2'}, {"Leftarrow", U'\u21D0'}, {"Leftrightarrow", U'\u21D4'}, {"mapsto", U'\u21A6'},
    {"uparrow", U'\u2191'},  {"downarrow", U'\u2193'},  {"sum", U'\u2211'},          {"prod", U'\u220F'},
    {"coprod", U'\u2210'},   {"int", U'\u222B'},        {"iint", U'\u222C'},         {"iiint", U'\u222D'},
    {"oint", U'\u222E'},     {"bigcup", U'\u22C3'},     {"bigcap", U'\u22C2'},       {"infty", U'\u221E'},
    {"partial", U'\u2202'},  {"nabla", U'\u2207'},      {"hbar", U'\u210F'},         {"ell", U'\u2113'},
    {"aleph", U'\u2135'},    {"Re", U'\u211C'},         {"Im", U'\u2111'},           {"angle", U'\u2220'},
    {"perp", U'\u22A5'},     {"parallel", U'\u2225'},   {"prime", U'\u2032'},        {"ldots", U'\u2026'},
    {"cdots", U'\u22EF'},    {"vdots", U'\u22EE'},      {"ddots", U'\u22F1'},        {"langle", U'\u27E8'},
    {"rangle", U'\u27E9'},   {"lfloor", U'\u230A'},     {"rfloor", U'\u230B'},       {"lceil", U'\u2308'},
    {"rceil", U'\u2309'},    {"circ", U'\u00B0'},
}};

// Read only from name to character.
constexpr std::array<Symbol, 22> kAliases{{
    {"le", U'\u2264'},     {"ge", U'\u2265'},      {"ne", U'\u2260'},         {"rightarrow", U'\u2192'},
    {"gets", U'\u2190'},   {"land", U'\u2227'},    {"lor", U'\u2228'},        {"lnot", U'\u00AC'},
    {"dots", U'\u2026'},   {"dotsc", U'\u2026'},   {"dotsb", U'\u22EF'},      {"varnothing", U'\u2205'},
    {"implies", U'\u21D2'}, {"iff", U'\u21D4'},    {"degree", U'\u00B0'},     {"lbrace", U'{'},
    {"rbrace", U'}'},      {"vert", U'|'},         {"mid", U'|'},             {"Vert", U'\u2016'},
    {"lvert", U'|'},       {"rvert", U'|'},
}};

// Names of functions set as words. On the way in they become the bare word and a space, on the way
// out they keep their backslash.
constexpr std::array<InlineName<6>, 32> kFunctionNames{
    "sin", "cos",  "tan",  "cot",    "sec",    "csc", "arcsin", "arccos", "arctan", "sinh", "cosh",
    "tanh", "coth", "log", "ln",     "lg",     "exp", "lim",    "liminf", "limsup", "min",  "max",
    "sup",  "inf",  "det", "dim",    "gcd",    "deg", "arg",    "ker",    "Pr",     "hom",
};

// Commands that may stand in linear text and are written out as they are, though they are neither
// symbols nor functions. A name missing from here and from the other tables gets its backslash
// written as a visible character.
constexpr std::array<InlineName<12>, 18> kPassThrough{
    "not",    "left",   "quad",   "right",   "qquad",    "mathbb",   "mathbf",    "mathit",    "mathrm",
    "mathsf", "mathtt", "limits", "mathcal", "mathfrak", "nolimits", "textstyle", "boldsymbol", "displaystyle",
};

// Just these letters make up a command name, in both directions; a digit or an accented letter
// ends it.
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The tokenizer turns each of these into a plain space, so that later steps have one character to
// test for.
bool is_math_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == ' ' || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}


std::string to_utf8(std::u32string_view text)
{
    std::string out;
    for (const char32_t c : text)
        base::utf8::append(out, c);
    return out;
}

void trim_in_place(std::string& text)
{
    const std::string_view trimmed = base::trim_whitespace(text);
    // The view points into `text` itself, so a separate string is built before `text` is replaced.
    text = std::string(trimmed);
}

// Writes one stretch of linear text as LaTeX in a single pass. It holds a view and not the
// characters, so the caller has to keep them alive until run returns.
class LinearWriter {
public:
    LinearWriter(std::u32string_view chars, std::size_t depth) : m_chars(chars), m_depth(depth) {}

    std::string run()
    {
        // Pairs the parentheses of this stretch once, before the walk. Indices count from the
        // start of m_chars, and an opening parenthesis without a partner has no value and is
        // written as a plain character.
        const auto parens = match_brackets(m_chars, '(', ')');
        std::string out;
        const std::size_t n = m_chars.size();
        for (std::size_t i = 0; i < n;) {
            const char32_t c = m_chars[i];
            switch (c) {
            case '#':
            case '$':
            case '%':
            case '&':
                out += '\\';
                out += static_cast<char>(c);
                ++i;
                continue;
            case '{':
                out += "\\{";
                ++i;
                continue;
            case '}':
                out += "\\}";
                ++i;
                continue;
            case '~':
                // A bare tilde in LaTeX is an unbreakable space, so the relation has to be named.
                // Read back, it becomes U+223C and not the ASCII tilde.
                out += "\\sim ";
                ++i;
                continue;
            case '\\': {
                std::size_t j = i + 1;
                while (j < n && is_ascii_letter(m_chars[j]))
                    ++j;
                // No letters follow, so the backslash is a character of its own. The one after it
                // is not consumed and gets its turn in the next round.
                if (j == i + 1) {
                    out += "\\backslash ";
                    i = j;
                    continue;
                }
                const std::string name = to_utf8(m_chars.substr(i + 1, j - i - 1));
                // A known name stays a command, as \alpha does. An unknown one such as \foo
                // becomes "\backslash foo", so LaTeX is not handed a command it lacks.
                if (latex_symbol_char(name) || is_latex_function_name(name) || is_pass_through(name)) {
                    out += '\\';
                    out += name;
                    if (j < n && is_ascii_letter(m_chars[j]))
                        out += ' ';
                } else {
                    out += "\\backslash ";
                    out += name;
                }
                i = j;
                continue;
            }
            case '^':
            case '_': {
                // TeX reads two carets in a row as the start of a character code; the empty group
                // keeps them apart.
                if (c == '^' && out.ends_with('^'))
                    out += "{}";
                out += static_cast<char>(c);
                ++i;
                // The parentheses just group the script in linear text, so braces replace them. In
                // "x^(n+1)" the opening one is at 2 and its partner at 6: characters 3 to 5 give
                // "x^{n+1}", and the walk goes on at 7.
                if (i < n && m_chars[i] == '(' && parens[i]) {
                    const std::size_t close = *parens[i];
                    out += '{';
                    out += inner(i + 1, close);
                    out += '}';
                    i = close + 1;
                }
                continue;
            }
            case '(': {
                if (parens[i]) {
                    const std::size_t p = *parens[i];
                    // A fraction needs both sides in parentheses with just a slash between. In
                    // "(a+b)/(2)", p is 4 and q is 8, so the parts are characters 1 to 3 and
                    // character 7, giving "\frac{a+b}{2}". Other slashes, as in "a/b", stay
                    // slashes.
                    if (p + 2 < n && m_chars[p + 1] == '/' && m_chars[p + 2] == '(' && parens[p + 2]) {
                        const std::size_t q = *parens[p + 2];
                        out += "\\frac{";
                        out += inner(i + 1, p);
                        out += "}{";
                        out += inner(p + 3, q);
                        out += '}';
                        i = q + 1;
                        continue;
                    }
                }
                out += '(';
                ++i;
                continue;
            }
            case U'\u221A': {
                // A root takes its extent from the parentheses. Without a matched pair there is no
                // telling where it ends, so just the sign is written.
                if (i + 1 < n && m_chars[i + 1] == '(' && parens[i + 1]) {
                    const std::size_t p = *parens[i + 1];
                    const std::u32string_view body = m_chars.substr(i + 2, p - i - 2);
                    // The first ampersand parts the index from the radicand: a body of "3&x" gives
                    // "\sqrt[3]{x}". This is the form convert_command writes for a root with an
                    // index.
                    const auto amp = body.find('&');
                    if (amp != std::u32string_view::npos) {
                        out += "\\sqrt[";
                        out += inner_text(body.substr(0, amp));
                        out += "]{";
                        out += inner_text(body.substr(amp + 1));
                        out += '}';
                    } else {
                        out += "\\sqrt{";
                        out += inner_text(body);
                        out += '}';
                    }
                    i = p + 1;
                    continue;
                }
                out += "\\surd ";
                ++i;
                continue;
            }
            case U'\u2592':
                // The linear notation's mark between an operator and its operand; LaTeX has no
                // character for it, and a space reads the same.
                out += ' ';
                ++i;
                continue;
            case U'\u2061':
            case U'\u2062':
            case U'\u2063':
                // Invisible operators: nothing to typeset, and no LaTeX font has them.
                ++i;
                continue;
            default:
                break;
            }
            if (const auto name = latex_symbol_name(c)) {
                out += '\\';
                out += *name;
                // A letter right after the name would be read as part of it, so "αb" becomes
                // "\alpha b". Before other characters no space is needed: "α+b" gives "\alpha+b".
                if (i + 1 < n && is_ascii_letter(m_chars[i + 1]))
                    out += ' ';
            } else if (!is_control(c)) {
                // Characters without a name go out unchanged as UTF-8; control characters are
                // dropped.
                base::utf8::append(out, c);
            }
            ++i;
        }
        // Removes the space that commands such as "\sim " leave at the end, along with blanks the
        // text had at its edges.
        trim_in_place(out);
        return out;
    }

private:
    static bool is_pass_through(std::string_view name)
    {
        for (const auto entry : kPassThrough)
            if (entry == name)
                return true;
        return false;
    }

    // `to` is not included, so the index of a closing parenthesis can be passed as it is.
    std::string inner(std::size_t from, std::size_t to) const { return inner_text(m_chars.substr(from, to - from)); }

    std::string inner_text(std::u32string_view text) const
    {
        // Each level of brackets costs a level of recursion. At the limit the rest is flattened to
        // plain characters, so deeply nested input cannot use up the stack.
        if (m_depth < kMaxLinearNesting)
            return LinearWriter(text, m_depth + 1).run();
        return math_plain_fallback(text);
    }

    std::u32string_view m_chars;
    std::size_t m_depth;
};

LatexMathToken command_token(std::string name)
{
    LatexMathToken token;
    token.kind = MathTokenKind::MathCommand;
    token.name = std::move(name);
    return token;
}

LatexMathToken char_token(char32_t c)
{
    LatexMathToken token;
    token.kind = MathTokenKind::MathChar;
    token.ch = c;
    return token;
}

bool is_char(std::span<const LatexMathToken> tokens, std::size_t end, std::size_t position, char32_t c)
{
    // The bound is tested first, so callers may ask about a position at or past the end and simply
    // get false.
    return position < end && tokens[position].kind == MathTokenKind::MathChar && tokens[position].ch == c;
}

bool is_kind(std::span<const LatexMathToken> tokens, std::size_t end, std::size_t position, MathTokenKind kind)
{
    return position < end && tokens[position].kind == kind;
}

bool name_in(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (const auto entry : names)
        if (entry == name)
            return true;
    return false;
}

void lookup_command(std::string_view name, std::string& out)
{
    // The space after a function name or an unknown command keeps it apart from what follows: \sin
    // before x gives "sin x". A symbol becomes a single character and needs none.
    if (is_latex_function_name(name)) {
        out += name;
        out += ' ';
    } else if (const auto c = latex_symbol_char(name)) {
        base::utf8::append(out, *c);
    } else {
        out += '\\';
        out += name;
        out += ' ';
    }
}

// One command token at `position` - 1, already consumed.
void convert_command(std::span<const LatexMathToken> tokens, std::size_t end, std::size_t& position,
                     std::size_t depth, std::string_view name, std::string& out)
{
    // Each call moves `position` past one argument. Where a command takes two, they are read in
    // separate statements, because the order of the calls decides which is which.
    auto argument = [&] { return read_math_argument(tokens, end, position, depth); };
    // One byte that is no letter, so an ASCII sign after the backslash. The cast keeps a byte
    // above 127 from becoming negative and then a huge code point.
    if (name.size() == 1 && !is_ascii_letter(static_cast<unsigned char>(name[0]))) {
        switch (name[0]) {
        case ' ':
        case ',':
        case ':':
        case ';':
        case '\\':
            // Spacing commands and the row break both become a space, so rows run on in one line.
            out += ' ';
            return;
        case '!':
            return;
        case '#':
        case '$':
        case '%':
        case '&':
        case '_':
        case '{':
        case '}':
            // Escaped signs lose their backslash, which linear text does not need; LinearWriter
            // puts it back for most of them.
            out += name;
            return;
        default:
            lookup_command(name, out);
            return;
        }
    }
    if (name == "cr") {
        out += ' ';
    } else if (name_in(name, {"big", "Big", "bigl", "bigr", "Bigl", "Bigr", "bigg", "Bigg", "left", "right",
                              "middle"})) {
        // A full stop after a sizing command stands for no delimiter and must not be printed.
        // Other delimiters are left for the main loop, so \left(x\right) reads "(x)".
        if (is_char(tokens, end, position, '.'))
            ++position;
    } else if (name_in(name, {"quad", "qquad", "enspace", "thinspace"})) {
        out += ' ';
    } else if (name_in(name, {"limits", "nolimits", "nonumber", "notag"})) {
    } else if (name_in(name, {"tag", "label", "end"})) {
        (void)argument();
    } else if (name == "begin") {
        (void)argument();
        (void)read_math_optional(tokens, end, position, depth);
    } else if (name_in(name, {"frac", "dfrac", "tfrac", "cfrac"})) {
        const std::string a = argument();
        const std::string b = argument();
        // Parentheses are added where a part is longer than a number or one character:
        // \frac{a+b}{2} becomes "(a+b)/2" and \frac{1}{2} becomes "1/2".
        out += linear_math_operand(a);
        out += '/';
        out += linear_math_operand(b);
    } else if (name_in(name, {"binom", "dbinom", "tbinom"})) {
        const std::string n = argument();
        const std::string k = argument();
        // The parts are split by a broken bar, as in "(n¦k)". The parentheses belong to the
        // notation, so the parts need none of their own.
        out += '(';
        out += n;
        out += "\u00A6";
        out += k;
        out += ')';
    } else if (name == "sqrt") {
        std::optional<std::string> index;
        // The index has to be read before the radicand, as it comes first in the source.
        if (is_kind(tokens, end, position, MathTokenKind::OpenBracket))
            index = read_math_optional(tokens, end, position, depth);
        const std::string x = argument();
        // Written with parentheses even around one character, since LinearWriter needs them to
        // find the root again.
        out += "\u221A(";
        if (index) {
            out += *index;
            out += '&';
        }
        out += x;
        out += ')';
    } else if (name_in(name, {"hat", "widehat", "tilde", "widetilde", "dot", "ddot", "vec"})) {
        // A combining mark joins the character before it, so it has to follow the argument. On a
        // longer argument it sits on the last character: \hat{ab} puts the hat over b.
        out += argument();
        if (name == "hat" || name == "widehat")
            out += "\u0302";
        else if (name == "tilde" || name == "widetilde")
            out += "\u0303";
        else if (name == "dot")
            out += "\u0307";
        else if (name == "ddot")
            out += "\u0308";
        else
            out += "\u20D7";
    } else if (name == "bar" || name == "overline") {
        // The macron here is a character of its own and does not combine, so a longer argument is
        // put in parentheses to show how far the bar reaches: \bar{xy} gives "(xy)¯".
        out += linear_math_operand(argument());
        out += "\u00AF";
    } else if (name_in(name, {"text", "mbox", "hbox", "textrm", "textit", "textbf", "mathrm", "mathit", "mathbf",
                              "mathsf", "mathtt", "mathbb", "mathcal", "mathfrak", "boldsymbol", "operatorname"})) {
        // Linear text carries no font, so the content is kept and the styling is lost.
        out += argument();
    } else if (name_in(name, {"textstyle", "scriptstyle", "displaystyle"})) {
        if (is_kind(tokens, end, position, MathTokenKind::OpenBrace))
            out += argument();
    } else {
        lookup_command(name, out);
    }
}

}

// The first match wins, with kSymbols before kAliases. "cdot" and "circ" are listed twice and give
// U+22C5 and U+2218 here; their later entries matter just for finding a name from a character.
std::optional<char32_t> latex_symbol_char(std::string_view name)
{
    for (const auto& symbol : kSymbols)
        if (symbol.name == name)
            return symbol.ch;
    for (const auto& symbol : kAliases)
        if (symbol.name == name)
            return symbol.ch;
    return std::nullopt;
}

// Leaves out kAliases, so U+2264 is written as "leq" and not as "le".
std::optional<std::string_view> latex_symbol_name(char32_t ch)
{
    // The loop has to go by reference. An InlineName holds its own bytes, so the view returned
    // from a copy would point at storage that is gone after the return, while the table's entries
    // last as long as the program.
    for (const auto& symbol : kSymbols)
        if (symbol.ch == ch)
            return symbol.name;
    return std::nullopt;
}

bool is_latex_function_name(std::string_view name)
{
    for (const auto entry : kFunctionNames)
        if (entry == name)
            return true;
    return false;
}

// Gives, at the index of each matched opening bracket, the index of its partner; other places stay
// empty. In "(a(b)" the one at 2 is paired with 4, and the one at 0 has no partner. A closing
// bracket with nothing open is passed over.
std::vector<std::optional<std::size_t>> match_brackets(std::u32string_view chars, char32_t open, char32_t close)
{
    std::vector<std::optional<std::size_t>> partners(chars.size());
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] == open) {
            stack.push_back(i);
        } else if (chars[i] == close && !stack.empty()) {
            partners[stack.back()] = i;
            stack.pop_back();
        }
    }
    return partners;
}

std::string math_linear_to_latex(std::string_view linear, std::size_t depth)
{
    // A named local, because the writer just views these characters.
    const std::u32string chars = base::utf8::to_u32(linear);
    return LinearWriter(chars, depth).run();
}

// Used where nesting goes too deep. Signs that would need escaping are left out, which keeps the
// result free of commands and braces and so usable inside the braces of the caller.
std::string math_plain_fallback(std::u32string_view text)
{
    std::string out;
    for (const char32_t c : text) {
        if (c == '#' || c == '$' || c == '%' || c == '&' || c == '\\' || c == '{' || c == '}' || is_control(c))
            continue;
        // Two carets in a row would start a TeX character code, so the second is dropped: "a^^b"
        // gives "a^b".
        if (c == '^' && out.ends_with('^'))
            continue;
        base::utf8::append(out, c);
    }
    return out;
}

std::vector<LatexMathToken> tokenize_latex_math(std::string_view source)
{
    const std::u32string chars = base::utf8::to_u32(source);
    std::vector<LatexMathToken> tokens;
    // Enough for the worst case, since a token uses up at least one character.
    tokens.reserve(chars.size());
    const std::size_t n = chars.size();
    for (std::size_t i = 0; i < n;) {
        const char32_t c = chars[i];
        if (c == '%') {
            // A comment runs up to the line's end. The newline stays and becomes a space, so words
            // on both sides do not join. An escaped percent sign does not get here, as the branch
            // for the backslash takes both characters.
            while (i < n && chars[i] != '\n')
                ++i;
            continue;
        }
        if (c == '\\') {
            std::size_t j = i + 1;
            while (j < n && is_ascii_letter(chars[j]))
                ++j;
            if (j > i + 1) {
                tokens.push_back(command_token(to_utf8(std::u32string_view(chars).substr(i + 1, j - i - 1))));
                i = j;
            } else if (i + 1 < n) {
                // A backslash before anything but a letter names a command of that one character,
                // whatever it is.
                std::string name;
                base::utf8::append(name, chars[i + 1]);
                tokens.push_back(command_token(std::move(name)));
                i += 2;
            } else {
                // A backslash at the very end names nothing and is dropped.
                i = n;
            }
            continue;
        }
        LatexMathToken token;
        switch (c) {
        case '[':
            token.kind = MathTokenKind::OpenBracket;
            break;
        case ']':
            token.kind = MathTokenKind::CloseBracket;
            break;
        case '{':
            token.kind = MathTokenKind::OpenBrace;
            break;
        case '}':
            token.kind = MathTokenKind::CloseBrace;
            break;
        default:
            token = char_token(is_math_space(c) ? U' ' : c);
            break;
        }
        tokens.push_back(std::move(token));
        ++i;
    }
    return tokens;
}

// Writes the tokens from `position` up to `end`, or up to a closing brace, or in mode On a closing
// bracket. That closing token is not consumed: the caller steps over it. Each round either moves
// `position` or returns, so the loop ends on any input.
std::string latex_math_tokens_to_linear(std::span<const LatexMathToken> tokens, std::size_t end,
                                        std::size_t& position, std::size_t depth, OptionMode mode)
{
    end = std::min(end, tokens.size());
    std::string out;
    while (position < end) {
        const LatexMathToken& token = tokens[position];
        switch (token.kind) {
        case MathTokenKind::MathCommand:
            ++position;
            // The `break` leaves the switch and not the loop: past the limit a command is consumed
            // but writes nothing, and reading goes on with the next token.
            if (depth > kMaxMathDepth)
                break;
            convert_command(tokens, end, position, depth, token.name, out);
            break;
        case MathTokenKind::OpenBrace:
            ++position;
            if (depth <= kMaxMathDepth) {
                // The braces just group and leave no trace in the output. Mode Off applies inside
                // them, so a closing bracket within braces does not end an optional argument
                // around them.
                out += latex_math_tokens_to_linear(tokens, end, position, depth + 1, OptionMode::Off);
                if (is_kind(tokens, end, position, MathTokenKind::CloseBrace))
                    ++position;
            }
            break;
        case MathTokenKind::CloseBrace:
            return out;
        case MathTokenKind::OpenBracket:
            out += '[';
            ++position;
            break;
        case MathTokenKind::CloseBracket:
            // Outside an optional argument a closing bracket is an ordinary character, as in an
            // interval.
            if (mode == OptionMode::On)
                return out;
            out += ']';
            ++position;
            break;
        case MathTokenKind::MathChar: {
            const char32_t c = token.ch;
            ++position;
            if (c == '^' || c == '_') {
                // Past the limit no argument is read, which stops the recursion here too. The
                // operand is then empty and comes out as "()".
                const std::string s = depth > kMaxMathDepth ? std::string() : read_math_argument(tokens, end, position, depth);
                out += static_cast<char>(c);
                // Parentheses mark how far a longer script reaches: x^{n+1} becomes "x^(n+1)",
                // while x^2 stays as it is.
                out += linear_math_operand(s);
            } else if (c == '&' || c == '~') {
                // Alignment marks and ties have no place in a single line of text, so both become
                // a space.
                out += ' ';
            } else {
                base::utf8::append(out, c);
            }
            break;
        }
        }
    }
    return out;
}

// Reads an argument by TeX's rule: blanks are skipped, then a brace group or else one token is
// taken. That is why \frac12 reads as 1 over 2.
std::string read_math_argument(std::span<const LatexMathToken> tokens, std::size_t end, std::size_t& position,
                               std::size_t depth)
{
    end = std::min(end, tokens.size());
    while (is_char(tokens, end, position, ' '))
        ++position;
    // A closing brace belongs to a group around the command, so it is left in place and the
    // argument is empty.
    if (position >= end || tokens[position].kind == MathTokenKind::CloseBrace)
        return {};
    if (tokens[position].kind == MathTokenKind::OpenBrace) {
        ++position;
        std::string inner = latex_math_tokens_to_linear(tokens, end, position, depth + 1, OptionMode::Off);
        if (is_kind(tokens, end, position, MathTokenKind::CloseBrace))
            ++position;
        return inner;
    }
    // Exactly this one token: its window ends right after it.
    std::size_t single = position;
    std::string inner = latex_math_tokens_to_linear(tokens, position + 1, single, depth + 1, OptionMode::Off);
    // Moves on by one token whatever the nested call did with its own cursor. A command taken this
    // way finds no arguments, because its window ends with it.
    position += 1;
    return inner;
}

// Returns nothing, and leaves `position` alone, when no bracket stands there. An empty pair of
// brackets gives an empty string instead, so callers can tell the two apart.
std::optional<std::string> read_math_optional(std::span<const LatexMathToken> tokens, std::size_t end,
                                              std::size_t& position, std::size_t depth)
{
    end = std::min(end, tokens.size());
    if (!is_kind(tokens, end, position, MathTokenKind::OpenBracket))
        return std::nullopt;
    ++position;
    std::string inner = latex_math_tokens_to_linear(tokens, end, position, depth + 1, OptionMode::On);
    if (is_kind(tokens, end, position, MathTokenKind::CloseBracket))
        ++position;
    return inner;
}

// Decides whether a part can stand beside an operator without parentheses. "12" and "x" stay bare,
// "ab" becomes "(ab)", and empty text becomes "()", which keeps the place visible.
std::string linear_math_operand(std::string_view text)
{
    const std::string_view trimmed = base::trim_whitespace(text);
    bool digits = !trimmed.empty();
    for (const char c : trimmed)
        digits = digits && c >= '0' && c <= '9';
    // Counts characters and not bytes, so a Greek letter of two bytes counts as one. A letter with
    // a combining mark is two and gets parentheses.
    if (digits || (!trimmed.empty() && base::utf8::scalar_count(trimmed) == 1))
        return std::string(trimmed);
    std::string out = "(";
    out += trimmed;
    out += ')';
    return out;
}

std::string latex_math_to_linear(std::string_view source)
{
    const auto tokens = tokenize_latex_math(source);
    std::size_t position = 0;
    // Commands leave more spaces than needed, as after function names; collapsing them at the end
    // saves each step from checking its neighbours.
    return collapse_whitespace(latex_math_tokens_to_linear(tokens, tokens.size(), position, 0, OptionMode::Off));
}

std::vector<std::string> whitespace_words(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (base::is_unicode_whitespace(d.scalar)) {
            if (!word.empty())
                words.push_back(std::move(word));
            // The string may have been moved from above, and clearing puts it back into a known
            // empty state before the next word.
            word.clear();
        } else {
            // The bytes are taken over as they were in the text; the decoded value just serves the
            // whitespace test.
            word.append(text.substr(i, d.length));
        }
        i += d.length;
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// Joins the words with single spaces, so blanks at the edges go as well: "  a   b " becomes "a b",
// and text of blanks alone becomes empty.
std::string collapse_whitespace(std::string_view text)
{
    std::string out;
    for (const auto& word : whitespace_words(text)) {
        if (!out.empty())
            out += ' ';
        out += word;
    }
    return out;
}

}
