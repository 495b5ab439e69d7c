/*
 * Works out the reading direction of an opened Markdown document from its letters. The source is
 * decoded and split into lines, and up to a thousand direction-carrying letters outside code,
 * links and front matter give a verdict for the document as a whole. That verdict sets the last
 * section and becomes the default for a walk over the blocks already built, where tables and
 * paragraphs other than code are judged by their own letters and the default settles ties. A table
 * hands its own verdict down to its cells. Directions are switched on here and not off, so a mark
 * that is already set stays.
 */
#include "engine/io/markdown_rtl.h"

#include "base/utf8.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "formats/text_decode.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace calvera::engine {

namespace {

namespace utf8 = base::utf8;

// Ends the scan of the source however long the file is. The later counts over the document's
// blocks have no such bound.
constexpr std::uint64_t kSourceLetterBudget = 1000;
// Code is recognised in the built document by these exact names: the style for a whole paragraph,
// the font for a run inside one. If the document were built with other names, code letters would
// count as prose.
constexpr std::string_view kCodeStyle = "Code";
constexpr std::string_view kCodeFont = "Courier New";

// Arabic marks carry no direction of their own.
bool is_combining_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x08D3 && c <= 0x08FF);
}

// Digits, punctuation and spaces are not alphabetic and so do not vote. Arabic marks need the
// explicit exclusion because Unicode calls many of them alphabetic, and vowelled text would
// otherwise count more than once per letter.
bool is_strong_letter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) && !is_combining_mark(c);
}

// Asked only after is_strong_letter has accepted the character, so the ranges can span whole
// blocks, digits and signs included, without those being counted.
bool is_rtl(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

void count_char(char32_t c, StrongLetters& counts)
{
    if (!is_strong_letter(c))
        return;
    if (is_rtl(c))
        ++counts.rtl;
    else
        ++counts.other;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Also takes off a carriage return, so a front matter line that ends in CR LF still compares equal
// to "---".
std::string_view trim_end(std::string_view text)
{
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

struct Fence {
    char ch = '`';
    std::size_t length = 0;
};

// A marker needs a space behind it: "- a" and "12. a" are list starts, while "-a", "12.a" and a
// bare "12." are not. For "12. a" the digit count is 2, the dot is at index 2 and the space at
// index 3.
bool is_list_start(std::string_view t)
{
    if (t.size() >= 2 && (t[0] == '*' || t[0] == '+' || t[0] == '-') && t[1] == ' ')
        return true;
    std::size_t digits = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9')
        ++digits;
    return digits > 0 && digits + 1 < t.size() && (t[digits] == '.' || t[digits] == ')') && t[digits + 1] == ' ';
}

// Matches lines such as "[id]: target". The label must not be empty, so "[]:" with its bracket at
// index 1 fails, and a second "[" inside the label rules the line out.
bool is_link_definition(std::string_view t)
{
    if (!t.starts_with('['))
        return false;
    const std::size_t at = t.find("]:");
    if (at == std::string_view::npos || at < 2)
        return false;
    return t.substr(1, at - 1).find('[') == std::string_view::npos;
}

StrongLetters count_source(const std::vector<std::string_view>& lines, std::size_t start)
{
    StrongLetters counts;
    Fence fence;
    bool in_fence = false;
    // An indented line right after text continues that text and counts; after a blank line it is a
    // code block and does not, unless a list is open.
    bool after_text = false;
    // Survives blank lines, because indented lines further down can still belong to the list item.
    // An unindented line decides it anew.
    bool in_list = false;
    for (std::size_t k = start; k < lines.size(); ++k) {
        if (counts.rtl + counts.other >= kSourceLetterBudget)
            break;
        const std::string_view line = lines[k];
        std::size_t indent = 0;
        while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t'))
            ++indent;
        const std::string_view trimmed = line.substr(indent);
        if (in_fence) {
            const std::string run(fence.length, fence.ch);
            std::string_view rest = trimmed;
            while (rest.ends_with(fence.ch))
                rest.remove_suffix(1);
            // A closing run may be longer than the opening one but not shorter: a fence opened
            // with three characters ends at a line of four, not at a line of two.
            if (trimmed.size() >= fence.length && trimmed.starts_with(run) && trim_end(rest).empty() &&
                rest.find_first_not_of(" \t") == std::string_view::npos) {
                in_fence = false;
                after_text = true;
            }
            continue;
        }
        // The whole run is measured, so "````cpp" opens a fence of length 4 that a line of three
        // backticks inside it does not end. The opening line itself is not counted, and a fence
        // left open hides the rest of the source.
        if (trimmed.size() >= 3 && indent <= 3 && (trimmed.starts_with("```") || trimmed.starts_with("~~~"))) {
            Fence opened{trimmed[0], 0};
            while (opened.length < trimmed.size() && trimmed[opened.length] == opened.ch)
                ++opened.length;
            fence = opened;
            in_fence = true;
            continue;
        }
        if (trimmed.empty()) {
            after_text = false;
            continue;
        }
        const bool indented = line.starts_with('\t') || indent > 3;
        if (indented && !after_text && !in_list) {
            in_list = false;
            after_text = false;
            continue;
        }
        if (!indented)
            in_list = is_list_start(trimmed);
        if (is_link_definition(trimmed)) {
            after_text = true;
            continue;
        }
        const std::string stripped = strip_markdown_line(trimmed);
        const StrongLetters line_counts = count_strong_letters(stripped);
        // A line that would overrun the budget is counted again letter by letter. With 990 letters
        // so far and 30 in the line, its first 10 are added and the scan stops at exactly 1000, so
        // one very long line cannot outweigh the rest.
        if (counts.rtl + counts.other + line_counts.rtl + line_counts.other > kSourceLetterBudget) {
            for (std::size_t i = 0; i < stripped.size() && counts.rtl + counts.other < kSourceLetterBudget;) {
                const auto decoded = utf8::decode(stripped, i);
                count_char(decoded.scalar, counts);
                i += decoded.length;
            }
            break;
        }
        counts.rtl += line_counts.rtl;
        counts.other += line_counts.other;
        after_text = true;
    }
    return counts;
}

std::string paragraph_countable_text(const doc::Paragraph& paragraph)
{
    std::string text;
    std::size_t at = 0;
    for (const auto& run : paragraph.runs()) {
        if (!(run.props->font && run.props->font.view() == kCodeFont))
            text += std::string_view(paragraph.text()).substr(at, run.len);
        // Moves on for skipped code runs too, since the run lengths together index the paragraph's
        // text.
        at += run.len;
    }
    return drop_links_and_addresses(text);
}

bool is_code_paragraph(const doc::Paragraph& paragraph)
{
    return paragraph.props().style && paragraph.props().style.view() == kCodeStyle;
}

// Nested tables add to the count of the table around them; apply_rtl_direction later counts them
// again by themselves for their own direction.
void count_table(const doc::Table& table, StrongLetters& counts)
{
    for (const auto& row : table.rows) {
        for (const auto& cell : row.cells) {
            for (const auto& block : cell.blocks) {
                if (const auto* paragraph = block->paragraph()) {
                    if (!is_code_paragraph(*paragraph)) {
                        const auto c = count_strong_letters(paragraph_countable_text(*paragraph));
                        counts.rtl += c.rtl;
                        counts.other += c.other;
                    }
                } else if (const auto* nested = block->table()) {
                    count_table(*nested, counts);
                }
            }
        }
    }
}

// Right to left needs a strict majority, except that a right-to-left default also wins ties. A
// paragraph of digits alone counts 0 to 0 and so follows its surroundings.
bool decides_rtl(const StrongLetters& counts, bool default_rtl)
{
    return counts.rtl_dominated() || (default_rtl && counts.rtl >= counts.other);
}

void apply_rtl_direction(doc::BlockList& blocks, bool default_rtl)
{
    for (auto& handle : blocks) {
        if (handle->table()) {
            auto* table = doc::make_block_mut(handle).table();
            StrongLetters counts;
            count_table(*table, counts);
            const bool rtl = decides_rtl(counts, default_rtl);
            if (rtl)
                table->props.bidiVisual = true;
            // Cells inherit the table's verdict and not the document's. In a right-to-left
            // document, a table with 10 right-to-left and 40 other letters stays as it is, and so
            // do its cells that hold just numbers.
            for (auto& row : table->rows)
                for (auto& cell : row.cells)
                    apply_rtl_direction(cell.blocks, rtl);
            continue;
        }
        const auto* paragraph = handle->paragraph();
        // Code paragraphs keep their direction even in a right-to-left document.
        if (!paragraph || is_code_paragraph(*paragraph))
            continue;
        if (decides_rtl(count_strong_letters(paragraph_countable_text(*paragraph)), default_rtl))
            doc::make_block_mut(handle).paragraph()->edit().props().bidi = true;
    }
}

}

StrongLetters count_strong_letters(std::string_view text)
{
    StrongLetters counts;
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        count_char(decoded.scalar, counts);
        i += decoded.length;
    }
    return counts;
}

std::string drop_links_and_addresses(std::string_view text)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !is_space(text[end]))
            ++end;
        const std::string_view word = text.substr(start, end - start);
        if (end < text.size())
            ++end;
        const std::string_view piece = text.substr(start, end - start);
        start = end;
        const bool ascii = std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // The test for mail addresses asks for an ASCII word, so that a right-to-left word with
        // "@" and "." in it still counts.
        const bool address = word.find("://") != std::string_view::npos ||
                             base::equals_ignore_ascii_case(word.substr(0, 4), "www.") ||
                             base::equals_ignore_ascii_case(word.substr(0, 7), "mailto:") ||
                             (ascii && word.find('@') != std::string_view::npos &&
                              word.find('.') != std::string_view::npos);
        if (!address || word.empty())
            out += piece;
    }
    return out;
}

// Keeps the readable text of a line: "[abc](u) `x` <b>d</b>" leaves "[abc" and "d" with spaces
// between. Signs such as "[" or "*" may stay because they are not letters. Each removed part
// leaves a space, so that its neighbours do not join into one word for the address test.
std::string strip_markdown_line(std::string_view line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '<' && i + 1 < line.size()) {
            const char next = line[i + 1];
            // "a < b" is kept because a space follows the sign. A tag with no ">" on the same line
            // is kept as text as well.
            const bool tag_like = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' ||
                                  next == '!' || next == '?';
            if (tag_like) {
                const std::size_t close = line.find('>', i + 1);
                if (close != std::string_view::npos) {
                    out += ' ';
                    i = close + 1;
                    continue;
                }
            }
            out += c;
            ++i;
            continue;
        }
        if (c == '`') {
            std::size_t n = 0;
            while (i + n < line.size() && line[i + n] == '`')
                ++n;
            std::size_t search = i + n;
            std::optional<std::size_t> closing;
            while (search < line.size()) {
                const std::size_t at = line.find('`', search);
                if (at == std::string_view::npos)
                    break;
                std::size_t m = 0;
                while (at + m < line.size() && line[at + m] == '`')
                    ++m;
                // A code span ends at a run of exactly the same length: in "``a`b``" the single
                // backtick is passed over. Without such a run the backticks alone are dropped and
                // the text behind them counts.
                if (m == n) {
                    closing = at;
                    break;
                }
                search = at + m;
            }
            if (closing) {
                out += ' ';
                i = *closing + n;
            } else {
                i += n;
            }
            continue;
        }
        // The label has been copied already, so just the target goes. Parentheses are balanced,
        // which takes "](a(b)c)" whole; a target that is not closed drops the rest of the line.
        if (c == ']' && i + 1 < line.size() && line[i + 1] == '(') {
            std::size_t depth = 0;
            std::size_t j = i + 1;
            for (; j < line.size(); ++j) {
                if (line[j] == '(')
                    ++depth;
                else if (line[j] == ')' && --depth == 0)
                    break;
            }
            if (j >= line.size())
                return drop_links_and_addresses(out);
            out += ' ';
            i = j + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return drop_links_and_addresses(out);
}

void markdown_rtl_import(std::string_view extension, std::span<const std::uint8_t> bytes, doc::Document& document)
{
    if (extension != "md" && extension != "markdown")
        return;
    std::string text = formats::decode_text_bytes(bytes);
    std::string_view source = text;
    // A byte order mark left in place would keep the first line from matching "---".
    if (source.starts_with("\xEF\xBB\xBF"))
        source.remove_prefix(3);
    std::vector<std::string_view> lines;
    for (std::size_t from = 0;;) {
        const std::size_t lf = source.find('\n', from);
        lines.push_back(source.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
        if (lf == std::string_view::npos)
            break;
        from = lf + 1;
    }
    std::size_t start = 0;
    if (lines.size() > 1 && trim_end(lines[0]) == "---") {
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const auto t = trim_end(lines[k]);
            if (t == "---" || t == "...") {
                start = k + 1;
                break;
            }
        }
    }
    const bool dominated = count_source(lines, start).rtl_dominated();
    if (dominated)
        document.lastSection.rtl = true;
    apply_rtl_direction(document.body, dominated);
}

}
