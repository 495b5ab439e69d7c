/*
 * Turns a tree of math nodes into MathML text by appending to one string that is passed down by
 * reference. math_to_mathml opens the root element and starts write_math_nodes at depth 0; that
 * hands each node to write_node, which picks the markup by node type and comes back to
 * write_math_nodes for child lists, directly or through row, one level deeper. Runs are the
 * leaves: write_run cuts their text into number, identifier and operator tokens. The helpers share
 * no state beyond the output string, so the depth and the equation_row flag travel as arguments.
 */
#include "formats/mathml/mathml_writer.h"

#include "base/utf8.h"
#include "doc/math_linear.h"
#include "doc/math_parse.h"
#include "formats/html/html_escape.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <array>
#include <optional>
#include <utility>

namespace calvera::formats::mathml {

namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;
namespace utf8 = base::utf8;

// Both ends are inclusive, so a lone character is entered with first equal to last.
struct Range {
    char32_t first;
    char32_t last;
};

// Characters that write_run puts in mo instead of mi. Digits are absent: the first range stops at
// U+002F and the second resumes at U+003A. The array size has to equal the number of entries,
// since a larger one would add zeroed ranges that match U+0000.
constexpr std::array<Range, 65> kMoRanges = {{
    {0x0021, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00B1, 0x00B1}, {0x00B7, 0x00B7},
    {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x2061, 0x2061}, {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0},
    {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4},
    {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB}, {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C},
    {0x220F, 0x2214}, {0x2216, 0x2219}, {0x221D, 0x221D}, {0x2223, 0x2238}, {0x223A, 0x223C}, {0x2240, 0x2241},
    {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262}, {0x2264, 0x226B},
    {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228E, 0x229B}, {0x229E, 0x22A3},
    {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8}, {0x22BB, 0x22BD},
    {0x22C0, 0x22C6}, {0x22C8, 0x22CC}, {0x22CE, 0x22D3}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED},
    {0x2308, 0x230B}, {0x27E6, 0x27E9}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC}, {0x2A00, 0x2A02}, {0x2A04, 0x2A04},
    {0x2A06, 0x2A06}, {0x2A0C, 0x2A0C}, {0x2A3F, 0x2A3F}, {0x2A7D, 0x2A7E}, {0x3008, 0x3009},
}};

bool is_mo_char(char32_t c)
{
    for (const Range& range : kMoRanges)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

// Settles the limit placement in write_nary when the node gives none: for these the limits go
// beside the sign, for others, such as the sum U+2211, below and above it.
bool is_integral_char(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

// ASCII is answered without ICU. U+00AA is the first alphabetic character past ASCII, so the range
// between needs no lookup.
bool is_letter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Maps a combining mark to a spacing character, because inside its own mo element the mark has no
// base to sit on. U+0302, for example, becomes the circumflex U+005E. A character not in the table
// comes back unchanged.
char32_t spacing_accent(char32_t c)
{
    constexpr std::array<std::pair<char32_t, char32_t>, 16> table = {{
        {0x0300, 0x0060}, {0x0301, 0x00B4}, {0x0302, 0x005E}, {0x0303, 0x007E}, {0x0304, 0x00AF}, {0x0305, 0x203E},
        {0x0306, 0x02D8}, {0x0307, 0x02D9}, {0x0308, 0x00A8}, {0x030A, 0x02DA}, {0x030C, 0x02C7}, {0x20D0, 0x21BC},
        {0x20D1, 0x21C0}, {0x20D6, 0x2190}, {0x20D7, 0x2192}, {0x20E1, 0x2194},
    }};
    for (const auto& [combining, spacing] : table)
        if (combining == c)
            return spacing;
    return c;
}

void escaped(std::string& out, std::string_view text) { out += html::escape_html(text); }

void escaped(std::string& out, char32_t c) { escaped(out, utf8::encode(c)); }

// The result starts with a space so that it can be joined straight to a tag name, and is empty for
// a run without colour. Red 255, green 128, blue 0 gives mathcolor="#FF8000".
std::string color_attribute(const MRun& run)
{
    if (!run.color)
        return {};
    return fmt::format(" mathcolor=\"#{:02X}{:02X}{:02X}\"", run.color->r, run.color->g, run.color->b);
}

// Wraps a list so that it counts as exactly one child. The mrow is written even when the list is
// empty or cut off by the depth limit; without it an mfrac or msubsup would have too few children
// and its later ones would shift into the wrong place. Passing false ends the special meaning of
// '&' below this point.
void row(const MList& nodes, std::string& out, std::size_t depth)
{
    out += "<mrow>";
    write_math_nodes(nodes, out, depth, false);
    out += "</mrow>";
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

void write_run(const MRun& run, std::string& out, bool equation_row)
{
    const std::string color = color_attribute(run);
    // Normal text stays in one mtext with its spaces; the token rules below, which drop white
    // space, do not apply to it.
    if (run.nor) {
        if (!run.text.empty()) {
            out += "<mtext" + color + ">";
            escaped(out, run.text);
            out += "</mtext>";
        }
        return;
    }
    // With neither a style nor a script set, letters are italic. A script other than Roman is
    // italic only when the style asks for it.
    const bool italic = run.sty == doc::MathSty::Italic || run.sty == doc::MathSty::BoldItalic ||
                        (!run.sty && run.scr == doc::MathScr::Roman);
    const bool bold = run.sty == doc::MathSty::Bold || run.sty == doc::MathSty::BoldItalic;
    const bool styled = bold || run.scr != doc::MathScr::Roman;
    // The text is decoded up front so that the number rule can look one whole character ahead.
    std::u32string chars;
    for (std::size_t i = 0; i < run.text.size();) {
        const auto decoded = utf8::decode(run.text, i);
        chars += decoded.scalar;
        i += decoded.length;
    }
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        // A point opens a number only when a digit follows, so ".5" is one mn while a lone "."
        // goes on to the operator test.
        const bool starts_number = is_digit(c) || (c == '.' && i + 1 < chars.size() && is_digit(chars[i + 1]));
        if (starts_number) {
            std::string number;
            utf8::append(number, c);
            ++i;
            while (i < chars.size()) {
                const char32_t n = chars[i];
                // A comma stays in the number only before a digit: "1,234" is one mn, but "1, x"
                // gives mn 1, mo comma and mi x. A point is taken without looking ahead, so "2."
                // stays whole.
                if (is_digit(n) || n == '.' || (n == ',' && i + 1 < chars.size() && is_digit(chars[i + 1]))) {
                    utf8::append(number, n);
                    ++i;
                    continue;
                }
                break;
            }
            if (bold)
                number = math_bold_text(number);
            out += "<mn" + color + ">";
            escaped(out, number);
            out += "</mn>";
            continue;
        }
        ++i;
        // White space writes nothing but still separates tokens: "1 2" becomes two mn elements,
        // not 12.
        if ((c >= 0x09 && c <= 0x0D) || c == ' ')
            continue;
        // In a row of an equation array '&' is an alignment mark and is dropped. Elsewhere it
        // falls in the first operator range and is written as an escaped mo.
        if (equation_row && c == '&')
            continue;
        if (c >= 0x85 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE))
            continue;
        if (is_letter(c)) {
            if (styled) {
                // Bold and script styles are expressed by swapping the letter for its mathematical
                // alphanumeric character, not by an attribute.
                const char32_t shown = doc::math_alphanumeric(c, bold, italic, run.scr);
                out += "<mi";
                // MathML draws a one-character mi in italics by default. A letter that came back
                // unchanged and is not italic therefore needs the normal variant to stand upright.
                if (shown == c && !italic)
                    out += " mathvariant=\"normal\"";
                out += color + ">";
                escaped(out, shown);
                out += "</mi>";
            } else {
                out += italic ? "<mi" + color + ">" : "<mi mathvariant=\"normal\"" + color + ">";
                escaped(out, c);
                out += "</mi>";
            }
            continue;
        }
        if (is_mo_char(c)) {
            write_mo(c, color, out);
            continue;
        }
        // Takes what is neither letter nor listed operator, such as infinity U+221E, which lies
        // between two of the ranges.
        out += "<mi" + color + ">";
        escaped(out, c);
        out += "</mi>";
    }
}

// Writes the operator with its limits, then the operand in a row of its own after the wrapper has
// closed, so that the limits attach to the sign alone.
void write_nary(const MNode::Nary& nary, std::string& out, std::size_t depth)
{
    // An explicit lim_loc wins; only without one does the character decide.
    const bool side = nary.lim_loc == doc::LimLoc::SubSup || (!nary.lim_loc && is_integral_char(nary.chr));
    bool lower = false;
    bool upper = false;
    // A limit is written only if it is neither hidden nor empty. The wrapper must match the
    // outcome, because msubsup and munderover take exactly three children and the others two. A
    // sum with both limits and no lim_loc gives munderover; an integral U+222B with just a lower
    // one gives msub. With no limit the sign stands bare in the mrow.
    if (nary.sub_hide) {
        upper = !nary.sup_hide && !nary.sup.empty();
    } else if (nary.sup_hide) {
        lower = !nary.sub.empty();
    } else {
        lower = !nary.sub.empty();
        upper = !nary.sup.empty();
    }
    std::string_view wrapper;
    if (lower && upper)
        wrapper = side ? "msubsup" : "munderover";
    else if (lower)
        wrapper = side ? "msub" : "munder";
    else if (upper)
        wrapper = side ? "msup" : "mover";
    out += "<mrow>";
    if (!wrapper.empty())
        out += fmt::format("<{}>", wrapper);
    // Turning movablelimits off keeps limits below and above the sign in inline formulas too,
    // where a renderer could otherwise move them to the side.
    write_mo(nary.chr, " largeop=\"true\" movablelimits=\"false\"", out);
    if (lower)
        row(nary.sub, out, depth);
    if (upper)
        row(nary.sup, out, depth);
    if (!wrapper.empty())
        out += fmt::format("</{}>", wrapper);
    row(nary.e, out, depth);
    out += "</mrow>";
}

// An unset beg or end leaves that fence out. Separators stand between elements only, so three
// elements get two, and an unset sep means '|'.
void write_delim(const MNode::Delim& delim, std::string& out, std::size_t depth)
{
    // Only the refusal to stretch is spelled out; otherwise the renderer's default for the
    // character applies.
    const std::string_view stretch = delim.grow ? "" : " stretchy=\"false\"";
    out += "<mrow>";
    if (delim.beg)
        write_mo(*delim.beg, fmt::format(" fence=\"true\" form=\"prefix\"{}", stretch), out);
    for (std::size_t k = 0; k < delim.elems.size(); ++k) {
        if (k > 0)
            write_mo(delim.sep.value_or(U'|'), fmt::format(" separator=\"true\"{}", stretch), out);
        row(delim.elems[k], out, depth);
    }
    if (delim.end)
        write_mo(*delim.end, fmt::format(" fence=\"true\" form=\"postfix\"{}", stretch), out);
    out += "</mrow>";
}

// Dispatches on the type held in the node. The chain has no final else, so a node type without a
// branch compiles and writes nothing; a new type needs its branch here.
void write_node(const MNode& node, std::string& out, std::size_t depth, bool equation_row)
{
    // Child lists are written with d, never with depth. This step is what makes the limit in
    // write_math_nodes take effect.
    const std::size_t d = depth + 1;
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, MRun>) {
                write_run(n, out, equation_row);
            } else if constexpr (std::is_same_v<T, MNode::Frac>) {
                if (n.kind == doc::FracKind::Bar || n.kind == doc::FracKind::NoBar) {
                    out += n.kind == doc::FracKind::Bar ? "<mfrac>" : "<mfrac linethickness=\"0\">";
                    row(n.num, out, d);
                    row(n.den, out, d);
                    out += "</mfrac>";
                } else {
                    out += "<mrow>";
                    row(n.num, out, d);
                    // Fractions without mfrac are laid out in a line, with the fraction slash
                    // U+2044 for the skewed kind and a plain slash otherwise.
                    write_mo(n.kind == doc::FracKind::Skewed ? U'\u2044' : U'/', "", out);
                    row(n.den, out, d);
                    out += "</mrow>";
                }
            } else if constexpr (std::is_same_v<T, MNode::Script>) {
                // MathML tells these children apart by position alone: base, then sub, then sup.
                switch (n.kind) {
                case doc::ScriptKind::Sup:
                    out += "<msup>";
                    row(n.base, out, d);
                    row(n.sup, out, d);
                    out += "</msup>";
                    break;
                case doc::ScriptKind::Sub:
                    out += "<msub>";
                    row(n.base, out, d);
                    row(n.sub, out, d);
                    out += "</msub>";
                    break;
                case doc::ScriptKind::SubSup:
                    out += "<msubsup>";
                    row(n.base, out, d);
                    row(n.sub, out, d);
                    row(n.sup, out, d);
                    out += "</msubsup>";
                    break;
                case doc::ScriptKind::Pre:
                    out += "<mmultiscripts>";
                    row(n.base, out, d);
                    // Scripts after mprescripts belong to the left of the base, again sub before
                    // sup.
                    out += "<mprescripts/>";
                    row(n.sub, out, d);
                    row(n.sup, out, d);
                    out += "</mmultiscripts>";
                    break;
                }
            } else if constexpr (std::is_same_v<T, MNode::Rad>) {
                if (n.deg_hide || n.deg.empty()) {
                    out += "<msqrt>";
                    // msqrt accepts any number of children and groups them itself, so no row is
                    // needed. mroot below takes exactly two, the radicand first and the degree
                    // second.
                    write_math_nodes(n.e, out, d, false);
                    out += "</msqrt>";
                } else {
                    out += "<mroot>";
                    row(n.e, out, d);
                    row(n.deg, out, d);
                    out += "</mroot>";
                }
            } else if constexpr (std::is_same_v<T, MNode::Nary>) {
                write_nary(n, out, d);
            } else if constexpr (std::is_same_v<T, MNode::Delim>) {
                write_delim(n, out, d);
            } else if constexpr (std::is_same_v<T, MNode::Func>) {
                out += "<mrow>";
                write_math_name(n.name, out, d);
                // U+2061 is the invisible function application operator; it marks the name as
                // applied to what follows, not multiplied by it.
                write_mo(0x2061, "", out);
                row(n.e, out, d);
                out += "</mrow>";
            } else if constexpr (std::is_same_v<T, MNode::Lim>) {
                out += n.upper ? "<mover>" : "<munder>";
                // The base is treated as a name so that "lim" becomes one mi instead of three
                // separate letters.
                write_math_name(n.e, out, d);
                row(n.lim, out, d);
                out += n.upper ? "</mover>" : "</munder>";
            } else if constexpr (std::is_same_v<T, MNode::Acc>) {
                out += "<mover accent=\"true\">";
                row(n.e, out, d);
                write_mo(spacing_accent(n.chr), "", out);
                out += "</mover>";
            } else if constexpr (std::is_same_v<T, MNode::Bar>) {
                out += n.top ? "<mover accent=\"true\">" : "<munder accentunder=\"true\">";
                row(n.e, out, d);
                write_mo(n.top ? U'\u203E' : U'_', "", out);
                out += n.top ? "</mover>" : "</munder>";
            } else if constexpr (std::is_same_v<T, MNode::BorderBox>) {
                std::vector<std::string_view> words;
                // The order has to match the indices of n.hide, as the order of strikes has to
                // match those of n.strike.
                constexpr std::array<std::string_view, 4> sides = {"top", "bottom", "left", "right"};
                for (std::size_t k = 0; k < sides.size(); ++k)
                    if (!n.hide[k])
                        words.push_back(sides[k]);
                // Tested before the strikes are added, while the list holds sides only. With the
                // bottom hidden and a horizontal strike the notation is "top left right
                // horizontalstrike"; with no side hidden it starts with "box".
                if (words.size() == 4)
                    words = {"box"};
                constexpr std::array<std::string_view, 4> strikes = {"horizontalstrike", "verticalstrike",
                                                                      "updiagonalstrike", "downdiagonalstrike"};
                for (std::size_t k = 0; k < strikes.size(); ++k)
                    if (n.strike[k])
                        words.push_back(strikes[k]);
                out += fmt::format("<menclose notation=\"{}\">", fmt::join(words, " "));
                write_math_nodes(n.e, out, d, false);
                out += "</menclose>";
            } else if constexpr (std::is_same_v<T, MNode::Boxed>) {
                row(n.e, out, d);
            } else if constexpr (std::is_same_v<T, MNode::GroupChr>) {
                out += n.top ? "<mover>" : "<munder>";
                row(n.e, out, d);
                write_mo(n.chr, " stretchy=\"true\"", out);
                out += n.top ? "</mover>" : "</munder>";
            } else if constexpr (std::is_same_v<T, MNode::EqArr>) {
                out += "<mtable displaystyle=\"true\">";
                for (const auto& r : n.rows) {
                    out += "<mtr><mtd>";
                    // The one place that passes true, which makes write_run drop '&' in runs
                    // standing directly in the row.
                    write_math_nodes(r, out, d, true);
                    out += "</mtd></mtr>";
                }
                out += "</mtable>";
            } else if constexpr (std::is_same_v<T, MNode::Matrix>) {
                out += "<mtable>";
                for (const auto& r : n.rows) {
                    out += "<mtr>";
                    for (std::size_t k = 0; k < r.size(); ++k) {
                        // col_jc may be shorter than the row; cells past its end get a plain mtd,
                        // which MathML centres.
                        const auto jc = k < n.col_jc.size() ? std::optional(n.col_jc[k]) : std::nullopt;
                        out += jc == doc::ColJc::Right  ? "<mtd columnalign=\"right\">"
                               : jc == doc::ColJc::Left ? "<mtd columnalign=\"left\">"
                                                        : "<mtd>";
                        write_math_nodes(r[k], out, d, false);
                        out += "</mtd>";
                    }
                    out += "</mtr>";
                }
                out += "</mtable>";
            } else if constexpr (std::is_same_v<T, MNode::Phant>) {
                // mphantom hides the content but keeps its size, while mpadded sets chosen
                // dimensions to zero. The two are independent: with zero_wid set and show false,
                // the mphantom sits inside an mpadded of width 0.
                std::string sizes;
                if (n.zero_wid)
                    sizes += " width=\"0\"";
                if (n.zero_asc)
                    sizes += " height=\"0\"";
                if (n.zero_desc)
                    sizes += " depth=\"0\"";
                if (!sizes.empty())
                    out += "<mpadded" + sizes + ">";
                out += n.show ? "<mrow>" : "<mphantom>";
                write_math_nodes(n.e, out, d, false);
                out += n.show ? "</mrow>" : "</mphantom>";
                if (!sizes.empty())
                    out += "</mpadded>";
            }
        },
        node.value);
}

}

std::string math_bold_text(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        utf8::append(out, doc::math_alphanumeric(decoded.scalar, true, false, doc::MathScr::Roman));
        i += decoded.length;
    }
    return out;
}

// The attributes go in unescaped and must bring their own leading space; only the character is
// escaped.
void write_mo(char32_t c, std::string_view attributes, std::string& out)
{
    out += "<mo";
    out += attributes;
    out += '>';
    escaped(out, c);
    out += "</mo>";
}

// Writes a name such as "sin" as one mi, which MathML sets upright when it has several letters.
// This holds for a single run made of letters only and not marked as normal text; anything else,
// such as "log2", goes through row and is split into tokens.
void write_math_name(const MList& nodes, std::string& out, std::size_t depth)
{
    if (nodes.size() == 1) {
        if (const auto* run = std::get_if<MRun>(&nodes[0].value); run && !run->nor && !run->text.empty()) {
            bool word = true;
            for (std::size_t i = 0; i < run->text.size() && word;) {
                const auto decoded = utf8::decode(run->text, i);
                word = is_letter(decoded.scalar);
                i += decoded.length;
            }
            if (word) {
                out += "<mi>";
                escaped(out, run->text);
                out += "</mi>";
                return;
            }
        }
    }
    row(nodes, out, depth);
}

// Recursion is bounded here, since nested lists all pass through this function. A list beyond the
// limit adds nothing, while the callers still close their tags, so the output stays well formed.
void write_math_nodes(const MList& nodes, std::string& out, std::size_t depth, bool equation_row)
{
    if (depth > kMaxMathmlWriteDepth || nodes.empty())
        return;
    for (const MNode& node : nodes)
        write_node(node, out, depth, equation_row);
}

std::string math_to_mathml(const MList& nodes, bool display, std::string_view linear)
{
    std::string out = "<math xmlns=\"";
    out += kMathmlNamespace;
    // Both variants begin with the quote that closes the xmlns value.
    out += display ? "\" display=\"block\">" : "\">";
    // semantics takes its first child as the formula and the rest as annotations, so the nodes
    // need one mrow around them.
    out += "<semantics><mrow>";
    write_math_nodes(nodes, out, 0, false);
    out += "</mrow>";
    const std::string annotation = linear.empty() ? doc::math_to_linear_string(nodes) : std::string(linear);
    if (!annotation.empty()) {
        out += "<annotation encoding=\"application/x-unicodemath\">";
        escaped(out, annotation);
        out += "</annotation>";
    }
    out += "</semantics></math>";
    return out;
}

std::string equation_to_mathml(std::string_view linear, bool display)
{
    return math_to_mathml(doc::parse_linear_math(linear), display, linear);
}

}
