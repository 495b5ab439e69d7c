/*
 * Turns an equation tree into LaTeX source. math_to_latex starts a Writer at level 1 on the top
 * list; the writer picks the output by node kind, sends runs through write_run and its escaping,
 * and goes down into arguments through `bare` and `group`, which raise the level and stop at a
 * limit. Everything is appended to one shared string, so the order of the calls is the order of
 * the output. Characters outside ASCII get their command names from the control word table.
 */
#include "doc/math_latex.h"

#include "base/utf8.h"
#include "doc/math_control_words.h"

#include <unicode/uchar.h>

#include <array>

namespace calvera::doc {

namespace {

// Matched whole and in case. The count must equal the number of names: a larger one would leave
// empty entries at the end, and an empty run would then pass for a function name.
constexpr std::array<std::string_view, 38> kFunctionNames{
    "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg", "cos", "cosh", "cot",  "coth", "csc", "csch",
    "deg",    "det",    "dim",    "exp",    "gcd",    "hom",    "inf", "ker", "lg",   "lim",  "liminf", "limsup", "ln",
    "log",    "max",    "min",    "mod",    "Pr",     "sec",    "sech", "sin", "sinh", "sup", "tan",  "tanh",
};

bool is_function_name(std::string_view text)
{
    for (const auto name : kFunctionNames)
        if (name == text)
            return true;
    return false;
}

// Used to leave out \nolimits, since LaTeX sets the limits of integrals at the side by default.
bool is_integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

// Names that the table gives first to characters which mean structure in the linear notation; as
// LaTeX commands they would mean something else or nothing.
bool is_structure_name(std::string_view name)
{
    // Written as a command, the bare root character 0x221A would become \sqrt and take whatever
    // follows as its argument. For these names escape_math writes the character itself.
    return name == "of" || name == "box" || name == "sqrt" || name == "rect" || name == "above" || name == "below"
        || name == "matrix";
}

void escape_math(std::string_view text, std::string& out)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        // Moves on before the switch, so that each `continue` below goes straight to the next
        // character.
        i += d.length;
        switch (c) {
        case '#':
        case '$':
        case '%':
        case '&':
        case '_':
        case '{':
        case '}':
            out += '\\';
            out += static_cast<char>(c);
            continue;
        case '\\':
            // The space ends the command name; without it a following letter would be read as part
            // of the command.
            out += "\\backslash ";
            continue;
        case 0x2212:
            // In math mode LaTeX sets a hyphen as a minus sign.
            out += '-';
            continue;
        default:
            break;
        }
        // Has to come before the table lookup, which also names ASCII characters: a slash would
        // come out as \over and a bracket as \lbrack.
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // "αx" becomes "\alpha x"; math mode ignores the space, which only keeps the name apart
        // from the x.
        if (const auto name = math_control_word_name(c); name && !is_structure_name(*name)) {
            out += '\\';
            out += *name;
            out += ' ';
            continue;
        }
        base::utf8::append(out, c);
    }
}

void escape_text(std::string_view text, std::string& out)
{
    // Working byte by byte is enough: the characters looked for are ASCII, and the bytes of longer
    // UTF-8 sequences are all 0x80 or above, so they are copied unchanged.
    for (const char c : text) {
        if (c == '\\')
            out += "\\backslash{}";
        else if (c == '_' || c == '{' || c == '}' || c == '~' || c == '#' || c == '$' || c == '%' || c == '&')
            out += std::string("\\") + c;
        else
            out += c;
    }
}

void write_run(const MRun& run, std::string& out)
{
    // Tested first, so ordinary text ignores both the alphabet and the style of the run.
    if (run.nor) {
        out += "\\text{";
        escape_text(run.text, out);
        out += '}';
        return;
    }
    // Stays empty for a roman run that needs no wrapper, and then no closing brace is written
    // either. An alphabet other than roman takes precedence over `sty`.
    std::string_view open;
    switch (run.scr) {
    case MathScr::Script: open = "\\mathcal{"; break;
    case MathScr::Fraktur: open = "\\mathfrak{"; break;
    case MathScr::DoubleStruck: open = "\\mathbb{"; break;
    case MathScr::SansSerif: open = "\\mathsf{"; break;
    case MathScr::Monospace: open = "\\mathtt{"; break;
    case MathScr::Roman:
        if (run.sty == MathSty::Bold) {
            open = "\\mathbf{";
        } else if (run.sty == MathSty::BoldItalic) {
            open = "\\boldsymbol{";
        } else if (run.sty == MathSty::Plain && contains_letter(run.text)) {
            // Plain "sin" becomes "\sin " and plain "abc" becomes "\mathrm{abc}". Plain text
            // without letters, such as "12", never gets here and is written unwrapped. The name
            // needs no escaping because the listed names are all letters.
            if (is_function_name(run.text)) {
                out += '\\';
                out += run.text;
                out += ' ';
                return;
            }
            open = "\\mathrm{";
        }
        break;
    }
    out += open;
    escape_math(run.text, out);
    if (!open.empty())
        out += '}';
}

bool runs_contain_hash(const MList& nodes)
{
    // Checks only the runs that stand directly in the list, not those inside nested structures.
    for (const auto& node : nodes)
        if (const auto* run = std::get_if<MRun>(&node.value); run && !run->nor && !run->lit
            && run->text.find('#') != std::string::npos)
            return true;
    return false;
}

class Writer {
public:
    // Keeps a reference, so the string must outlive the writer.
    explicit Writer(std::string& out) : m_out(out) {}

    void node(const MNode& node, std::size_t level);

    void list(const MList& nodes, std::size_t level)
    {
        for (const auto& child : nodes)
            node(child, level);
    }

private:
    // The nodes of a child list at the next level, when this level may still have children.
    void bare(const MList& nodes, std::size_t level)
    {
        // Nodes at the limit still write their children; nodes one level deeper do not. What lies
        // below is dropped without an error, which bounds the recursion on this path.
        if (level <= kMaxMathLatexLevel)
            list(nodes, level + 1);
    }
    void group(const MList& nodes, std::size_t level)
    {
        // The braces are written even when the list is empty or too deep, so a command keeps its
        // number of arguments: \frac with an empty numerator still gets {} in first place.
        m_out += '{';
        bare(nodes, level);
        m_out += '}';
    }
    void braced(std::string_view open, const MList& nodes, std::size_t level)
    {
        m_out += open;
        group(nodes, level);
    }
    void lim(const MNode::Lim& n, std::size_t level);
    void eq_arr(const MNode::EqArr& n, std::size_t level);

    std::string& m_out;
};

std::string_view accent_name(char32_t c)
{
    switch (c) {
    case 0x0300: return "grave";
    case 0x0301: return "acute";
    case 0x0302: return "hat";
    case 0x0303: return "tilde";
    case 0x0305:
    case 0x00AF: return "bar";
    case 0x0306: return "breve";
    case 0x0307: return "dot";
    case 0x0308: return "ddot";
    case 0x030C: return "check";
    case 0x20D6: return "overleftarrow";
    case 0x20DB: return "dddot";
    case 0x20E1: return "overleftrightarrow";
    // Also serves 0x20D7, the vector arrow itself; an accent without a case of its own is written
    // as a vector arrow too.
    default: return "vec";
    }
}

void Writer::lim(const MNode::Lim& n, std::size_t level)
{
    if (n.e.size() == 1) {
        if (const auto* brace = std::get_if<MNode::GroupChr>(&n.e[0].value)) {
            m_out += brace->top ? "\\overbrace" : "\\underbrace";
            group(brace->e, level);
            m_out += n.upper ? '^' : '_';
            group(n.lim, level);
            return;
        }
        // A limit below plain "lim" comes out as "\lim _{x}", the space coming from write_run. A
        // limit above, or any other base, takes the general form below.
        if (const auto* run = std::get_if<MRun>(&n.e[0].value);
            run && !n.upper && run->sty == MathSty::Plain && !run->nor && is_function_name(run->text)) {
            write_run(*run, m_out);
            m_out += '_';
            group(n.lim, level);
            return;
        }
    }
    m_out += n.upper ? "\\overset" : "\\underset";
    group(n.lim, level);
    group(n.e, level);
}

void Writer::eq_arr(const MNode::EqArr& n, std::size_t level)
{
    // A single row with a '#' in a math run is written as bare nodes, without the environment;
    // escape_math turns the '#' into \#.
    if (n.rows.size() == 1 && runs_contain_hash(n.rows[0])) {
        bare(n.rows[0], level);
        return;
    }
    m_out += "\\begin{aligned}";
    for (std::size_t r = 0; r < n.rows.size(); ++r) {
        if (r > 0)
            m_out += "\\\\";
        for (const auto& child : n.rows[r]) {
            const auto* run = std::get_if<MRun>(&child.value);
            // An '&' in a literal run is text and not an alignment mark, so that run takes the
            // ordinary path, where it is escaped.
            if (!run || run->lit || run->text.find('&') == std::string::npos) {
                // Whatever the level, a row's own nodes are written; they go no deeper.
                if (level <= kMaxMathLatexLevel)
                    node(child, level + 1);
                else
                    node(child, kMaxMathLatexLevel + 2);
                continue;
            }
            // Splits the run at each '&' and writes the mark itself unescaped. Every piece copies
            // the run's style, because the mark cannot stand inside a braced argument: bold "a&b"
            // becomes \mathbf{a}&\mathbf{b}.
            std::size_t start = 0;
            while (true) {
                const std::size_t amp = run->text.find('&', start);
                MRun piece = *run;
                piece.text = run->text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
                write_run(piece, m_out);
                if (amp == std::string::npos)
                    break;
                m_out += '&';
                start = amp + 1;
            }
        }
    }
    m_out += "\\end{aligned}";
}

void Writer::node(const MNode& node, std::size_t level)
{
    std::visit(
        [&](const auto& n) {
            using T = std::remove_cvref_t<decltype(n)>;
            if constexpr (std::is_same_v<T, MRun>) {
                write_run(n, m_out);
            } else if constexpr (std::is_same_v<T, MNode::Frac>) {
                // The bar-less fraction is a \genfrac without delimiters and with a rule of 0pt.
                // Skewed and linear fractions both become {num}/{den}, so the output does not tell
                // them apart.
                if (n.kind == FracKind::Bar || n.kind == FracKind::NoBar) {
                    m_out += n.kind == FracKind::Bar ? "\\frac" : "\\genfrac{}{}{0pt}{}";
                    group(n.num, level);
                    group(n.den, level);
                } else {
                    group(n.num, level);
                    m_out += '/';
                    group(n.den, level);
                }
            } else if constexpr (std::is_same_v<T, MNode::Script>) {
                // Writes only the lists the kind shows. The braces around the base make the script
                // belong to all of it, as in {ab}^{2}.
                switch (n.kind) {
                case ScriptKind::Sup:
                    group(n.base, level);
                    braced("^", n.sup, level);
                    break;
                case ScriptKind::Sub:
                    group(n.base, level);
                    braced("_", n.sub, level);
                    break;
                case ScriptKind::SubSup:
                    group(n.base, level);
                    braced("_", n.sub, level);
                    braced("^", n.sup, level);
                    break;
                case ScriptKind::Pre:
                    // The empty group carries the scripts that stand before the base:
                    // {}_{a}^{b}{X}.
                    m_out += "{}";
                    braced("_", n.sub, level);
                    braced("^", n.sup, level);
                    group(n.base, level);
                    break;
                }
            } else if constexpr (std::is_same_v<T, MNode::Rad>) {
                m_out += "\\sqrt";
                // A degree of 3 gives \sqrt[3]{x}. The degree is written through `bare` because
                // the brackets take the place of the braces.
                if (!n.deg_hide && !n.deg.empty()) {
                    m_out += '[';
                    bare(n.deg, level);
                    m_out += ']';
                }
                group(n.e, level);
            } else if constexpr (std::is_same_v<T, MNode::Nary>) {
                if (const auto name = math_control_word_name(n.chr)) {
                    m_out += '\\';
                    m_out += *name;
                } else {
                    base::utf8::append(m_out, n.chr);
                }
                // An unset placement writes neither command and leaves the choice to LaTeX. A sum
                // with limits under and over and only a lower limit i becomes "\sum\limits_{i}
                // {x}".
                if (n.lim_loc == LimLoc::UndOvr)
                    m_out += "\\limits";
                else if (n.lim_loc == LimLoc::SubSup && !is_integral(n.chr))
                    m_out += "\\nolimits";
                if (!n.sub_hide && !n.sub.empty())
                    braced("_", n.sub, level);
                if (!n.sup_hide && !n.sup.empty())
                    braced("^", n.sup, level);
                m_out += ' ';
                group(n.e, level);
            } else if constexpr (std::is_same_v<T, MNode::Delim>) {
                // LaTeX needs each \left paired with a \right, so both are written even when a
                // side has no delimiter. Elements a and b in parentheses give
                // \left(a\middle|b\right).
                m_out += "\\left";
                m_out += latex_delimiter_text(n.beg);
                for (std::size_t k = 0; k < n.elems.size(); ++k) {
                    if (k > 0)
                        m_out += "\\middle|";
                    bare(n.elems[k], level);
                }
                m_out += "\\right";
                m_out += latex_delimiter_text(n.end);
            } else if constexpr (std::is_same_v<T, MNode::Func>) {
                // The name goes without braces, so a plain "sin" run stays a bare command: "\sin
                // {x}".
                bare(n.name, level);
                group(n.e, level);
            } else if constexpr (std::is_same_v<T, MNode::Lim>) {
                lim(n, level);
            } else if constexpr (std::is_same_v<T, MNode::Acc>) {
                m_out += '\\';
                m_out += accent_name(n.chr);
                group(n.e, level);
            } else if constexpr (std::is_same_v<T, MNode::Bar>) {
                braced(n.top ? "\\overline" : "\\underline", n.e, level);
            } else if constexpr (std::is_same_v<T, MNode::BorderBox>) {
                braced("\\boxed", n.e, level);
            } else if constexpr (std::is_same_v<T, MNode::Boxed>) {
                group(n.e, level);
            } else if constexpr (std::is_same_v<T, MNode::GroupChr>) {
                braced(n.top ? "\\overbrace" : "\\underbrace", n.e, level);
            } else if constexpr (std::is_same_v<T, MNode::EqArr>) {
                eq_arr(n, level);
            } else if constexpr (std::is_same_v<T, MNode::Matrix>) {
                m_out += "\\begin{matrix}";
                for (std::size_t r = 0; r < n.rows.size(); ++r) {
                    if (r > 0)
                        m_out += "\\\\";
                    // Separators stand between cells only, so a shorter row just has fewer of
                    // them: rows of 2 and 1 cells give a&b\\c.
                    for (std::size_t c = 0; c < n.rows[r].size(); ++c) {
                        if (c > 0)
                            m_out += '&';
                        bare(n.rows[r][c], level);
                    }
                }
                m_out += "\\end{matrix}";
            } else if constexpr (std::is_same_v<T, MNode::Phant>) {
                braced("\\phantom", n.e, level);
            }
        },
        node.value);
}

}

bool contains_letter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        i += d.length;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
        // No character between the ASCII letters and 0xAA is alphabetic, so the Unicode property
        // lookup is skipped below that. Empty text has no letter.
        if (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))
            return true;
    }
    return false;
}

std::string latex_delimiter_text(std::optional<char32_t> c)
{
    // \left and \right must be followed by a delimiter, and the dot is LaTeX's invisible one.
    if (!c)
        return ".";
    if (*c == '{')
        return "\\{";
    if (*c == '}')
        return "\\}";
    // Comes before the table lookup, which would name this character "Vert".
    if (*c == 0x2016)
        return "\\|";
    // 0x27E8 becomes "\langle ", and a character without a name is written as UTF-8. ASCII skips
    // the lookup, so a square bracket stays a bracket.
    if (*c >= 0x80) {
        if (const auto name = math_control_word_name(*c))
            return "\\" + std::string(*name) + " ";
        return base::utf8::encode(*c);
    }
    return std::string(1, static_cast<char>(*c));
}

std::string math_to_latex(const MList& nodes)
{
    std::string out;
    Writer writer(out);
    writer.list(nodes, 1);
    // Command names end in a space, so a lone alpha leaves "\alpha " in the buffer; trimming
    // removes that last space.
    return std::string(base::trim_whitespace(out));
}

}
