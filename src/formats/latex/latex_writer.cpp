#include "formats/latex/latex_writer.h"

#include "base/utf8.h"
#include "doc/link_target.h"
#include "doc/props/bounds.h"
#include "formats/latex/latex_math.h"
#include "formats/latex/latex_text.h"
#include "formats/product_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace calvera::formats::latex {

namespace {

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;

constexpr float kTextWidth = 345;
constexpr std::size_t kMaxCellDepth = 8;
constexpr std::uint32_t kMaxSpan = 63;
constexpr std::uint32_t kMaxRowSpan = 1000;

std::string trimmed(std::string_view text) { return std::string(base::trim_whitespace(text)); }

std::string hex_colour(doc::Rgb c) { return fmt::format("{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

std::uint32_t clamp_span(std::uint32_t span) { return std::clamp<std::uint32_t>(span, 1, kMaxSpan); }

std::string_view list_environment(ListKind kind) { return kind == ListKind::Ordered ? "enumerate" : "itemize"; }

std::string indent(std::size_t lists) { return std::string(2 * lists, ' '); }

void close_latex_list(LatexWriter& writer, std::vector<ListKind>& stack)
{
    const ListKind kind = stack.back();
    stack.pop_back();
    writer.out += indent(stack.size());
    writer.out += "\\end{";
    writer.out += list_environment(kind);
    writer.out += "}\n";
    if (stack.empty() && !writer.in_cell)
        writer.out += '\n';
}

// The items that may land in a numbered list opened at `level` (1-based) for the block at `index`:
// the numbered items of that level up to the next block that is not a list item.
std::size_t numbered_items_ahead(std::span<const FlowBlock> blocks, std::size_t index, std::size_t level)
{
    std::size_t count = 0;
    for (std::size_t i = index; i < blocks.size(); ++i) {
        const FlowPara* para = blocks[i].para();
        if (!para || para->list == ListKind::None)
            break;
        if (para->list == ListKind::Ordered && std::min<std::size_t>(para->list_level, 3) + 1 == level)
            ++count;
    }
    return count;
}

void adjust_lists(LatexWriter& writer, std::vector<ListKind>& stack, std::span<const FlowBlock> blocks,
                  std::size_t index)
{
    const FlowPara* para = blocks[index].para();
    if (!para || para->list == ListKind::None) {
        while (!stack.empty())
            close_latex_list(writer, stack);
        return;
    }
    const std::size_t wanted = std::min<std::size_t>(para->list_level, 3) + 1;
    while (stack.size() > wanted)
        close_latex_list(writer, stack);
    if (stack.size() == wanted && stack.back() != para->list)
        close_latex_list(writer, stack);
    while (stack.size() < wanted) {
        writer.out += indent(stack.size());
        writer.out += "\\begin{";
        writer.out += list_environment(para->list);
        writer.out += "}\n";
        stack.push_back(para->list);
        // The second and fourth levels count in letters, and LaTeX stops at z: a longer list
        // counts in digits instead, for this environment only.
        const std::size_t level = stack.size();
        if (para->list == ListKind::Ordered && (level == 2 || level == 4)
            && numbered_items_ahead(blocks, index, level) > 26) {
            const std::string_view counter = level == 2 ? "enumii" : "enumiv";
            writer.out += indent(level) + "\\renewcommand{\\the" + std::string(counter) + "}{\\arabic{"
                + std::string(counter) + "}}\n";
        }
        // LaTeX refuses a list that opens directly inside another one: an item without a label
        // carries each level that the paragraph skips.
        if (stack.size() < wanted)
            writer.out += indent(stack.size()) + "\\item[]\n";
    }
}

std::string separator(const LatexWriter& writer) { return writer.in_cell ? "\\par\n" : "\n\n"; }

void page_break(LatexWriter& writer, const FlowPara& para)
{
    if (para.page_break_before && !writer.in_cell)
        writer.out += "\\clearpage\n\n";
}

std::string remove_controls_but_tab(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        if (c == '\t' || !(c < 0x20 || (c >= 0x7F && c <= 0x9F)))
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

std::string no_break_spaces(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == ' ')
            out += "\u00A0";
        else
            out += c;
    }
    return out;
}

// The characters beyond ASCII that pdflatex sets with the T1 and TS1 fonts that LaTeX declares for
// UTF-8 input; any other character stops it with "not set up for use with LaTeX", so a text that
// holds one is written for a Unicode engine (xelatex, lualatex) with fonts that have its letters.
struct CodeRange {
    char32_t first;
    char32_t last;
};
constexpr CodeRange kPdflatexCharacters[] = {
    {0x00A0, 0x0125}, {0x0128, 0x0137}, {0x0139, 0x013E}, {0x0141, 0x0148}, {0x014A, 0x0165}, {0x0168, 0x017E},
    {0x0192, 0x0192}, {0x01C4, 0x01D4}, {0x01E2, 0x01E3}, {0x01E6, 0x01EB}, {0x01F0, 0x01F0}, {0x01F4, 0x01F5},
    {0x0218, 0x021B}, {0x0232, 0x0233}, {0x0237, 0x0237}, {0x02C6, 0x02C7}, {0x02D8, 0x02D9}, {0x02DB, 0x02DD},
    {0x0E3F, 0x0E3F}, {0x1E02, 0x1E03}, {0x1E0D, 0x1E0D}, {0x1E1E, 0x1E21}, {0x1E25, 0x1E25}, {0x1E30, 0x1E31},
    {0x1E37, 0x1E37}, {0x1E43, 0x1E43}, {0x1E45, 0x1E45}, {0x1E47, 0x1E47}, {0x1E5B, 0x1E5B}, {0x1E63, 0x1E63},
    {0x1E6D, 0x1E6D}, {0x1E8E, 0x1E91}, {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF3}, {0x200C, 0x200C}, {0x2010, 0x2016},
    {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026}, {0x2030, 0x2031}, {0x2039, 0x203B},
    {0x203D, 0x203D}, {0x2044, 0x2044}, {0x204E, 0x204E}, {0x2052, 0x2052}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4},
    {0x20A6, 0x20A6}, {0x20A9, 0x20A9}, {0x20AB, 0x20AC}, {0x20B1, 0x20B1}, {0x2103, 0x2103}, {0x2116, 0x2117},
    {0x211E, 0x211E}, {0x2120, 0x2120}, {0x2122, 0x2122}, {0x2126, 0x2127}, {0x212E, 0x212E}, {0x2190, 0x2193},
    {0x2329, 0x232A}, {0x2422, 0x2423}, {0x25E6, 0x25E6}, {0x25EF, 0x25EF}, {0x266A, 0x266A}, {0x27E8, 0x27E9},
    {0x3008, 0x3009}, {0xFB00, 0xFB06}, {0xFEFF, 0xFEFF},
};

bool pdflatex_sets(char32_t c)
{
    if (c < 0x80)
        return true;
    const auto* range = std::lower_bound(std::begin(kPdflatexCharacters), std::end(kPdflatexCharacters), c,
                                         [](const CodeRange& r, char32_t value) { return r.last < value; });
    return range != std::end(kPdflatexCharacters) && range->first <= c;
}

bool needs_unicode_engine(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (!pdflatex_sets(d.scalar))
            return true;
        i += d.length;
    }
    return false;
}

// The scripts that the main font (Latin, Greek, Cyrillic) lacks and that babel sets in a language of
// their own: Arabic and Hebrew also run right to left, and Chinese breaks lines between characters.
struct ScriptFont {
    std::string_view language;
    std::string_view font;  // a fontconfig family name
    bool right_to_left;
    bool has_ascii;  // the face also has ASCII digits and punctuation
};
// XeTeX has no font fallback, so a right-to-left paragraph, which is set in its script's face
// throughout, needs a face with the Latin punctuation and digits as well: Amiri and Liberation
// Serif have them (the Noto Arabic and Hebrew faces lack brackets and most punctuation), and Amiri
// maps its contextual forms back to the base letters, so text copied out of the PDF is the text
// that was written.
constexpr ScriptFont kScriptFonts[] = {
    {"arabic", "Amiri", true, true},
    {"hebrew", "Liberation Serif", true, true},
    {"chinese", "Droid Sans Fallback", false, false},
};
constexpr int kNoScript = -1;

int script_of(char32_t c)
{
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
        || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE))
        return 0;
    if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F))
        return 1;
    if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x303F && c != 0x3008 && c != 0x3009)
        || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x3190 && c <= 0x31FF)
        || (c >= 0x3200 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF)
        || (c >= 0x20000 && c <= 0x3FFFF))
        return 2;
    return kNoScript;
}

// What may stand between two letters of one script without ending its stretch: spaces, and where
// the script's face has them, digits and the punctuation scripts share. Commands, braces and
// letters of other scripts end it.
bool joins_script_stretch(char32_t c, int script)
{
    if (script >= 0 && script < static_cast<int>(std::size(kScriptFonts)) && !kScriptFonts[script].has_ascii)
        return c == ' ';
    return c == ' ' || c == '~' || (c >= '0' && c <= '9') || c == '.' || c == ',' || c == ':' || c == ';'
        || c == '!' || c == '?' || c == '(' || c == ')' || c == '-' || c == '/' || c == '"' || c == '\''
        || c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The letters that run left to right (Latin, Greek, Cyrillic and the rest of the alphabets before
// Hebrew), which a right-to-left paragraph sets apart as English.
constexpr int kLeftToRight = static_cast<int>(std::size(kScriptFonts));

bool is_left_to_right_letter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x058F && c != 0xD7 && c != 0xF7);
}

// The right-to-left script of a paragraph: the paragraph's own direction where it has one (then its
// first right-to-left letter names the script), else the script of its first letter.
int right_to_left_script(const FlowPara& para)
{
    if (para.rtl == false)
        return kNoScript;
    for (const auto& run : para.inlines) {
        const auto* span = std::get_if<FlowSpan>(&run.value);
        if (!span)
            continue;
        for (std::size_t i = 0; i < span->text.size();) {
            const auto d = base::utf8::decode(span->text, i);
            i += d.length;
            const int script = script_of(d.scalar);
            if (script != kNoScript && kScriptFonts[script].right_to_left)
                return script;
            if (!para.rtl && (script != kNoScript || is_left_to_right_letter(d.scalar)))
                return kNoScript;
        }
    }
    return kNoScript;
}

std::string_view stretch_language(int script) { return script == kLeftToRight ? "english" : kScriptFonts[script].language; }

// The script whose stretches are set apart at c: the scripts above, and inside a right-to-left
// paragraph the left-to-right letters instead of the paragraph's own script.
int stretch_script(const LatexWriter& writer, char32_t c)
{
    const int script = script_of(c);
    if (writer.paragraph_script == kNoScript)
        return script;
    if (script == writer.paragraph_script)
        return kNoScript;
    return script == kNoScript && is_left_to_right_letter(c) ? kLeftToRight : script;
}

// Wraps each stretch of an escaped text that is in one of those scripts in \foreignlanguage, which
// also tells pandoc and our own reader the language without changing the text.
std::string mark_scripts(LatexWriter& writer, std::string_view escaped)
{
    std::string out;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < escaped.size()) {
        // The letters of a command name are no text.
        if (escaped[i] == '\\') {
            ++i;
            while (i < escaped.size() && is_ascii_letter(escaped[i]))
                ++i;
            if (i < escaped.size() && escaped[i - 1] == '\\')
                ++i;
            continue;
        }
        const auto d = base::utf8::decode(escaped, i);
        const int script = stretch_script(writer, d.scalar);
        if (script == kNoScript) {
            i += d.length;
            continue;
        }
        const std::size_t start = i;
        std::size_t end = i + d.length;
        std::size_t at = end;
        while (at < escaped.size()) {
            const auto next = base::utf8::decode(escaped, at);
            if (stretch_script(writer, next.scalar) == script)
                end = at + next.length;
            else if (!joins_script_stretch(next.scalar, script))
                break;
            at += next.length;
        }
        if (script != kLeftToRight)
            writer.scripts |= static_cast<std::uint8_t>(1u << script);
        out.append(escaped.substr(copied, start - copied));
        out += "\\foreignlanguage{";
        out += stretch_language(script);
        out += "}{";
        out.append(escaped.substr(start, end - start));
        out += '}';
        copied = end;
        i = end;
    }
    if (copied == 0)
        return std::string(escaped);
    out.append(escaped.substr(copied));
    return out;
}

// A Unicode engine loads fonts by name: the Noto faces cover Latin, Greek and Cyrillic, and each
// script above gets its own face through babel, right to left where the script runs so.
std::string unicode_font_setup(std::uint8_t scripts)
{
    bool right_to_left = false;
    for (std::size_t s = 0; s < std::size(kScriptFonts); ++s)
        right_to_left = right_to_left || ((scripts >> s & 1u) != 0 && kScriptFonts[s].right_to_left);
    std::string setup = right_to_left ? "\\usepackage[english, bidi=default]{babel}\n" : "\\usepackage[english]{babel}\n";
    for (std::size_t s = 0; s < std::size(kScriptFonts); ++s)
        if ((scripts >> s & 1u) != 0)
            setup += "\\babelprovide[import]{" + std::string(kScriptFonts[s].language) + "}\n";
    setup += "\\babelfont{rm}{Noto Serif}\n\\babelfont{sf}{Noto Sans}\n\\babelfont{tt}{DejaVu Sans Mono}\n";
    for (std::size_t s = 0; s < std::size(kScriptFonts); ++s)
        if ((scripts >> s & 1u) != 0)
            setup += "\\babelfont[" + std::string(kScriptFonts[s].language) + "]{rm}{" + std::string(kScriptFonts[s].font)
                + "}\n";
    return setup;
}

std::string write_text_run(LatexWriter& writer, const FlowSpan& span)
{
    const flow::SpanStyle& style = span.style;
    std::string s;
    const LineBreakForm breaks = writer.in_cell ? LineBreakForm::Newline : LineBreakForm::Backslashes;
    if (style.code)
        s = "\\texttt{" + escape_latex_text(no_break_spaces(span.text), breaks) + "}";
    else
        s = escape_latex_text(span.text, breaks);
    if (s.empty())
        return s;
    s = mark_scripts(writer, s);
    auto wrap = [&s](std::string_view command) { s = "\\" + std::string(command) + "{" + s + "}"; };
    if (style.superscript)
        wrap("textsuperscript");
    else if (style.subscript)
        wrap("textsubscript");
    if (style.bold)
        wrap("textbf");
    if (style.italic)
        wrap("textit");
    if (style.underline) {
        wrap("uline");
        writer.uses_ulem = true;
    }
    if (style.strike) {
        wrap("sout");
        writer.uses_ulem = true;
    }
    if (style.color && !(*style.color == doc::Rgb{0, 0, 0})) {
        s = "\\textcolor[HTML]{" + hex_colour(*style.color) + "}{" + s + "}";
        writer.uses_xcolor = true;
    }
    if (style.size && std::isfinite(*style.size) && *style.size >= doc::kMinFontSize
        && *style.size <= doc::kMaxFontSize) {
        const float size = std::round(*style.size * 100.0f) / 100.0f;
        const float skip = std::round(*style.size * 1.2f * 100.0f) / 100.0f;
        // TeX drops the spaces after a control word, so a run that starts with one needs the
        // word closed off by an empty group.
        const std::string_view end = s.starts_with(' ') ? "}\\selectfont{}" : "}\\selectfont ";
        s = "{\\fontsize{" + format_latex_number(size) + "}{" + format_latex_number(skip) + std::string(end) + s + "}";
    }
    if (style.link && !style.link.view().empty()) {
        const std::string_view target = style.link.view();
        if (target.starts_with('#'))
            s = "\\hyperlink{" + escape_latex_link(target.substr(1)) + "}{" + s + "}";
        else if (doc::is_safe_link_target(target))
            s = "\\href{" + escape_latex_link(target) + "}{" + s + "}";
    }
    return s;
}

void write_paragraph_text(LatexWriter& writer, const FlowPara& para);

void write_paragraph(LatexWriter& writer, const FlowPara& para, std::size_t index)
{
    page_break(writer, para);
    if (writer.title_found && writer.depth == 0 && index == writer.title_index) {
        writer.out += "\\maketitle\n\n";
        return;
    }
    const int script = right_to_left_script(para);
    if (script == kNoScript) {
        write_paragraph_text(writer, para);
        return;
    }
    // babel sets the paragraph right to left, in the script's font, with the left-to-right
    // stretches inside it marked as English.
    const std::size_t start = writer.out.size();
    writer.paragraph_script = script;
    writer.scripts |= static_cast<std::uint8_t>(1u << script);
    write_paragraph_text(writer, para);
    writer.paragraph_script = kNoScript;
    if (writer.out.size() == start)
        return;
    std::string written = writer.out.substr(start);
    writer.out.resize(start);
    const std::string_view end = written.ends_with("\\par\n") ? "\\par\n" : "\n\n";
    written = trimmed(written.ends_with(end) ? written.substr(0, written.size() - end.size()) : written);
    const std::string environment = "\\begin{otherlanguage}{" + std::string(kScriptFonts[script].language) + "}\n"
        + written + "\n\\end{otherlanguage}";
    // babel refuses two changes of direction in one group, and the paragraphs of a cell share the
    // cell's group: each gets one of its own.
    if (writer.in_cell)
        writer.out += "{" + environment + "\\par}\n";
    else
        writer.out += environment + std::string(end);
}

void write_paragraph_text(LatexWriter& writer, const FlowPara& para)
{
    std::string text = trimmed(write_latex_runs(writer, para.inlines));
    if (text.empty())
        return;
    switch (para.kind) {
    case ParaKind::Heading:
        if (writer.in_cell) {
            writer.out += "\\textbf{" + text + "}" + separator(writer);
        } else {
            const std::uint8_t level = para.heading_level;
            const std::string_view command = level <= 1 ? "section"
                : level == 2                            ? "subsection"
                : level == 3                            ? "subsubsection"
                : level == 4                            ? "paragraph"
                                                        : "subparagraph";
            writer.out += "\\" + std::string(command) + "*{" + replace_all(text, "\\\\\n", " ") + "}\n\n";
        }
        return;
    case ParaKind::Title:
        writer.out += "\\begin{center}\n{\\LARGE " + text + "\\par}\n\\end{center}\n\n";
        return;
    default:
        break;
    }
    if (para.align == doc::ParaAlign::Center)
        writer.out += "\\begin{center}\n" + text + "\n\\end{center}\n\n";
    else if (para.align == doc::ParaAlign::Right)
        writer.out += "\\begin{flushright}\n" + text + "\n\\end{flushright}\n\n";
    else
        writer.out += text + separator(writer);
}

bool is_plain_kind_run(const FlowBlock& block, ParaKind kind)
{
    const FlowPara* para = block.para();
    return para && para->kind == kind && para->list == ListKind::None;
}

std::string cell_content(LatexWriter& parent, const flow::FlowCell& cell)
{
    std::string content;
    if (parent.depth >= kMaxCellDepth) {
        content = escape_latex_text(flow::blocks_plain_text(cell.blocks), LineBreakForm::Newline);
    } else {
        LatexWriter child;
        child.depth = parent.depth + 1;
        child.in_cell = true;
        write_latex_blocks(child, cell.blocks);
        parent.uses_ulem |= child.uses_ulem;
        parent.uses_xcolor |= child.uses_xcolor;
        parent.uses_multirow |= child.uses_multirow;
        parent.uses_math |= child.uses_math;
        parent.scripts |= child.scripts;
        content = std::move(child.out);
    }
    content = trimmed(content);
    while (content.ends_with("\\par")) {
        content.resize(content.size() - 4);
        content = trimmed(content);
    }
    std::string joined;
    std::size_t start = 0;
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!base::trim_whitespace(line).empty()) {
            if (!joined.empty())
                joined += '\n';
            joined += line;
        }
        start = end + 1;
    }
    return joined;
}

// A rough height of what LaTeX sets at 10 points: a line per text line of a paragraph and one more
// for each stretch of it wider than its column, at about half an em a character, and a table's rows
// one under another. It errs on the tall side, so that a table it calls short fits on a page.
constexpr float kLineHeight = 12;
constexpr float kCharWidth = 5;
constexpr float kRowPadding = 4;
// Well below the text height of an article on A4 or Letter paper (about 550 points), for the rows
// that wrap more than counted and the paragraphs above the table on its first page.
constexpr float kPageHeight = 450;

float table_height(const FlowTable& table, std::span<const float> widths, float stop);

float blocks_height(std::span<const FlowBlock> blocks, float width, float stop)
{
    const float chars_per_line = std::max(1.0F, latex_cell_width(width) / kCharWidth);
    float height = 0;
    for (const FlowBlock& block : blocks) {
        if (const FlowTable* inner = block.table()) {
            std::size_t n = 1;
            for (const auto& row : inner->rows) {
                std::size_t sum = 0;
                for (const auto& cell : row.cells)
                    sum += std::max<std::uint32_t>(cell.col_span, 1);
                n = std::max(n, sum);
            }
            const std::vector<float> equal(n, width / static_cast<float>(n));
            height += table_height(*inner, equal, stop - height);
        } else if (const FlowPara* para = block.para()) {
            const std::string text = flow::para_text(*para);
            std::size_t start = 0;
            while (start <= text.size()) {
                std::size_t end = text.find('\n', start);
                if (end == std::string::npos)
                    end = text.size();
                const auto chars =
                    static_cast<float>(base::utf8::scalar_count(std::string_view(text).substr(start, end - start)));
                height += std::max(1.0F, std::ceil(chars / chars_per_line)) * kLineHeight;
                start = end + 1;
            }
        }
        if (height > stop)
            break;
    }
    return height;
}

// Stops counting once past `stop`: only whether a table fits matters.
float table_height(const FlowTable& table, std::span<const float> widths, float stop)
{
    float height = 0;
    for (const auto& row : table.rows) {
        float tallest = kLineHeight;
        std::size_t c = 0;
        for (const auto& cell : row.cells) {
            const std::size_t span = std::max<std::uint32_t>(cell.col_span, 1);
            float width = 0;
            for (std::size_t k = c; k < c + span && k < widths.size(); ++k)
                width += widths[k];
            c += span;
            tallest = std::max(tallest, blocks_height(cell.blocks, width, stop));
        }
        height += tallest + kRowPadding;
        if (height > stop)
            break;
    }
    return height;
}

void write_table(LatexWriter& writer, const FlowTable& table)
{
    std::size_t n = 1;
    for (const auto& row : table.rows) {
        std::size_t sum = 0;
        for (const auto& cell : row.cells)
            sum += clamp_span(cell.col_span);
        n = std::max(n, sum);
    }
    n = std::clamp<std::size_t>(n, 1, kMaxSpan);
    std::vector<float> widths;
    bool usable = table.widths.size() == n;
    for (const float w : table.widths)
        usable = usable && std::isfinite(w) && w > 1;
    if (usable) {
        widths = table.widths;
        float sum = 0;
        for (const float w : widths)
            sum += w;
        if (sum > kTextWidth)
            for (float& w : widths)
                w *= kTextWidth / sum;
    } else {
        widths.assign(n, kTextWidth / static_cast<float>(n));
    }
    std::string& out = writer.out;
    // A tabular never breaks across pages: the rows of one taller than a page would be cut off at
    // its foot and lost from what LaTeX makes. Such a table of the body is a longtable, which breaks
    // between rows; a table inside a cell cannot be one, and every other table is a tabular.
    const bool long_table = !writer.in_cell && table_height(table, widths, kPageHeight) > kPageHeight;
    if (long_table) {
        writer.uses_longtable = true;
        out += "\\begin{longtable}[l]{|";
    } else {
        out += "\\noindent\\begin{tabular}{|";
    }
    for (const std::string& spec : latex_column_specs(widths))
        out += spec;
    out += "}\n\\hline\n";
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        std::size_t c = 0;
        for (const auto& cell : row.cells) {
            const std::size_t span = std::min<std::size_t>(std::max<std::size_t>(n > c ? n - c : 0, 1),
                                                           clamp_span(cell.col_span));
            float width = 60;
            if (c == n) {
                width = 12;
            } else if (c < n) {
                float sum = 0;
                for (std::size_t k = c; k < c + span && k < n; ++k)
                    sum += widths[k];
                width = latex_cell_width(sum);
            }
            std::string content = cell.merged ? std::string() : cell_content(writer, cell);
            if (cell.row_span >= 2 && !cell.merged) {
                writer.uses_multirow = true;
                content = "\\multirow{" + std::to_string(std::min(cell.row_span, kMaxRowSpan)) + "}{=}{" + content + "}";
            }
            if (cell.shading) {
                writer.uses_xcolor = true;
                content = "\\cellcolor[HTML]{" + hex_colour(*cell.shading) + "}" + content;
            }
            if (span > 1)
                content = "\\multicolumn{" + std::to_string(span) + "}{" + (c == 0 ? "|" : "") + "p{"
                    + format_latex_number(width) + "pt}|}{" + content + "}";
            cells.push_back(std::move(content));
            c += span;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += " & ";
            out += cells[i];
        }
        out += " \\\\\n\\hline\n";
    }
    out += long_table ? "\\end{longtable}\n" : "\\end{tabular}\n";
    out += writer.in_cell ? "\\par\n" : "\n";
}

}

std::string write_latex_runs(LatexWriter& writer, std::span<const FlowInline> runs)
{
    std::string out;
    for (const auto& run : runs) {
        if (const auto* span = std::get_if<FlowSpan>(&run.value)) {
            out += write_text_run(writer, *span);
        } else if (const auto* image = std::get_if<flow::FlowImage>(&run.value)) {
            const std::string alt = trimmed(image->alt);
            // The mark reads left to right as a whole, brackets included, also in a right-to-left
            // paragraph.
            const int paragraph_script = std::exchange(writer.paragraph_script, kNoScript);
            std::string mark =
                "[" + mark_scripts(writer, escape_latex_text(alt.empty() ? std::string("Picture") : "Picture: " + alt)) + "]";
            writer.paragraph_script = paragraph_script;
            if (paragraph_script != kNoScript)
                mark = "\\foreignlanguage{english}{" + mark + "}";
            out += "\\textit{" + mark + "}";
        } else if (const auto* bookmark = std::get_if<FlowInline::Bookmark>(&run.value)) {
            out += "\\hypertarget{" + escape_latex_link(bookmark->name) + "}{}";
        } else if (const auto* equation = std::get_if<FlowInline::Equation>(&run.value)) {
            writer.uses_math = true;
            const std::string m = math_linear_to_latex(equation->linear, 0);
            if (equation->display && !writer.in_cell)
                out += "\n\\[ " + m + " \\]\n";
            else
                out += "$" + m + "$";
        }
    }
    return out;
}

void write_latex_blocks(LatexWriter& writer, std::span<const FlowBlock> blocks)
{
    std::vector<ListKind> stack;
    for (std::size_t i = 0; i < blocks.size();) {
        const FlowBlock& block = blocks[i];
        adjust_lists(writer, stack, blocks, i);
        if (const FlowTable* table = block.table()) {
            write_table(writer, *table);
            ++i;
            continue;
        }
        const FlowPara& para = *block.para();
        if (para.list != ListKind::None) {
            const std::string text = write_latex_runs(writer, para.inlines);
            page_break(writer, para);
            writer.out += indent(stack.size()) + "\\item " + trimmed(text) + "\n";
            ++i;
            continue;
        }
        if (para.kind == ParaKind::Quote) {
            std::vector<std::string> parts;
            std::size_t j = i;
            for (; j < blocks.size() && is_plain_kind_run(blocks[j], ParaKind::Quote); ++j) {
                std::string text = trimmed(write_latex_runs(writer, blocks[j].para()->inlines));
                if (!text.empty())
                    parts.push_back(std::move(text));
            }
            page_break(writer, para);
            std::string joined;
            for (std::size_t k = 0; k < parts.size(); ++k) {
                if (k > 0)
                    joined += separator(writer);
                joined += parts[k];
            }
            writer.out += "\\begin{quote}\n" + joined + "\n\\end{quote}\n\n";
            i = j;
            continue;
        }
        if (para.kind == ParaKind::Code) {
            std::vector<std::string> lines;
            std::size_t j = i;
            for (; j < blocks.size() && is_plain_kind_run(blocks[j], ParaKind::Code); ++j) {
                // A line break inside a code paragraph is a line of the block as well; dropped with
                // the other control characters it would glue two lines together.
                const std::string text = flow::para_text(*blocks[j].para());
                std::size_t start = 0;
                while (true) {
                    const std::size_t end = text.find_first_of("\n\v", start);
                    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
                    if (end == std::string::npos)
                        break;
                    start = end + 1;
                }
            }
            page_break(writer, para);
            if (!writer.in_cell) {
                writer.out += "\\begin{verbatim}\n";
                for (const auto& line : lines)
                    writer.out += remove_controls_but_tab(replace_all(line, "\\end{verbatim}", "\\end {verbatim}")) + "\n";
                writer.out += "\\end{verbatim}\n\n";
            } else {
                const auto wrapped = latex_texttt_texts(lines, LineBreakForm::Newline);
                for (std::size_t k = 0; k < wrapped.size(); ++k) {
                    if (k > 0)
                        writer.out += "\\newline\n";
                    writer.out += wrapped[k];
                }
                writer.out += "\\par\n";
            }
            i = j;
            continue;
        }
        if (para.kind == ParaKind::Rule) {
            page_break(writer, para);
            writer.out += "\\noindent\\rule{\\linewidth}{0.4pt}\n\n";
            ++i;
            continue;
        }
        write_paragraph(writer, para, i);
        ++i;
    }
    while (!stack.empty())
        close_latex_list(writer, stack);
}

std::string write_latex_flow(const flow::FlowDoc& flow)
{
    LatexWriter writer;
    std::string title;
    for (std::size_t i = 0; i < flow.blocks.size(); ++i) {
        const FlowPara* para = flow.blocks[i].para();
        if (!para || para->kind != ParaKind::Title)
            continue;
        bool has_content = false;
        for (const auto& run : para->inlines) {
            const auto* span = std::get_if<FlowSpan>(&run.value);
            has_content = has_content || !span || !span->text.empty();
        }
        if (!has_content)
            continue;
        title = write_latex_runs(writer, para->inlines);
        writer.title_found = true;
        writer.title_index = i;
        break;
    }
    write_latex_blocks(writer, flow.blocks);

    std::string file;
    std::string body = std::move(writer.out);
    while (!body.empty() && (body.back() == ' ' || body.back() == '\n' || body.back() == '\t' || body.back() == '\r'))
        body.pop_back();
    const bool unicode = writer.scripts != 0 || needs_unicode_engine(body) || needs_unicode_engine(title)
        || needs_unicode_engine(flow.title) || needs_unicode_engine(flow.author) || needs_unicode_engine(flow.subject)
        || needs_unicode_engine(flow.keywords);
    file += "% Written by Norvel Calvera (" + std::string(product_page()) + ").\n";
    // The magic comment that TeX editors read to pick the engine.
    if (unicode)
        file += "% !TEX program = xelatex\n";
    file += "\\documentclass{article}\n";
    file += "\\usepackage[T1]{fontenc}\n";
    if (unicode)
        file += unicode_font_setup(writer.scripts);
    if (writer.uses_ulem)
        file += "\\usepackage[normalem]{ulem}\n";
    if (writer.uses_xcolor)
        file += "\\usepackage[table]{xcolor}\n";
    if (writer.uses_multirow)
        file += "\\usepackage{multirow}\n";
    if (writer.uses_longtable)
        file += "\\usepackage{longtable}\n";
    if (writer.uses_math)
        file += "\\usepackage{amsmath}\n\\usepackage{amssymb}\n";
    file += "\\usepackage{hyperref}\n";
    std::vector<std::string> entries;
    const std::pair<std::string_view, const std::string*> metadata[] = {
        {"pdftitle", &flow.title},
        {"pdfauthor", &flow.author},
        {"pdfsubject", &flow.subject},
        {"pdfkeywords", &flow.keywords},
    };
    for (const auto& [key, value] : metadata) {
        const std::string text = trimmed(*value);
        if (!text.empty())
            entries.push_back(std::string(key) + "={" + escape_latex_text(text) + "}");
    }
    if (!entries.empty()) {
        file += "\\hypersetup{";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                file += ", ";
            file += entries[i];
        }
        file += "}\n";
    }
    if (writer.title_found)
        file += "\\title{" + title + "}\n\\author{}\n\\date{}\n";
    file += "\n\\begin{document}\n\n" + body + "\n\n\\end{document}\n";
    return file;
}

}
