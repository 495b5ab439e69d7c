/*
 * Turns a document into Markdown text. write_markdown has the document exported as a list of
 * paragraph and table blocks, and a Writer walks them in order, collecting finished lines that it
 * joins at the end. Text passes two stages: write_markdown_inlines gives escaped text with
 * emphasis, links and code spans, marking line breaks with kHardBreak; the block writers then
 * split at that mark to protect line starts and swap it for what their block needs. The order
 * matters, as a prefix such as "> " added before the line escaping would itself be escaped. List
 * numbering and blank lines depend on the neighbouring blocks.
 */
#include "formats/markdown/markdown_writer.h"

#include "base/utf8.h"
#include "doc/link_target.h"
#include "formats/flow/flatten.h"
#include "formats/flow/limits.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace calvera::formats::markdown {

namespace {

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowPara;
using flow::ListKind;
using flow::ParaKind;

// The characters that would start or end Markdown markup where they stand.
bool needs_markdown_escape(char c)
{
    // append_escaped_text does not call this but looks in kEscapeStops, so a character added here
    // must go into that table too, or paragraph text and image texts would be escaped differently.
    switch (c) {
    case '&':
    case '*':
    case '<':
    case '>':
    case '[':
    case '\\':
    case ']':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}
using flow::SpanStyle;
namespace utf8 = base::utf8;

// The form append_escaped_text gives a line feed, and the exact pair the block writers search for.
// A literal backslash before a break does not confuse the search: it is escaped to two, and the
// match falls on the third backslash with the line feed.
constexpr std::string_view kHardBreak = "\\\n";
constexpr std::size_t kMaxFence = 64;

// A piece borrows its text and style from the inline list it was cut from.
struct Piece {
    std::string_view text;
    const SpanStyle* style = nullptr;  // null for raw Markdown
    bool cleared = false;              // the style without bold, italic and strike
    // Copied to the output as it stands, so whoever fills it must escape it first.
    std::string raw;
};


// markdown_link_destination straight into the output.
void append_link_destination(std::string& out, std::string_view target)
{
    // A blank would end a bare destination and an unbalanced parenthesis would cut it short, so
    // such targets go between angle brackets.
    if (target.find_first_of("<>() ") == std::string_view::npos) {
        out += target;
        return;
    }
    out += '<';
    for (const char c : target) {
        // Line feeds and angle brackets cannot stand unescaped in the bracketed form and are left
        // out: "a<b c" becomes "<ab c>".
        if (c != '\n' && c != '<' && c != '>')
            out += c;
    }
    out += '>';
}

// The search goes on after each hit in the source, not in the output, so the replacement may
// contain the searched text, as the quote and list continuations do. The searched text must not be
// empty, or the position would never advance.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (true) {
        const std::size_t hit = text.find(from, at);
        if (hit == std::string_view::npos)
            break;
        out += text.substr(at, hit - at);
        out += to;
        at = hit + from.size();
    }
    out += text.substr(at);
    return out;
}

// A line break that ends a paragraph has no Markdown form: its backslash would be read back as
// text, so the block writers leave such trailing marks out.
std::string without_trailing_breaks(std::string text)
{
    // Blanks and break marks can alternate at the end, so both are stripped until neither is left:
    // "a", a break, a space and another break come out as "a".
    while (true) {
        while (text.ends_with(' ') || text.ends_with('\t'))
            text.pop_back();
        if (!text.ends_with(kHardBreak))
            return text;
        text.resize(text.size() - kHardBreak.size());
    }
}

// Every line of a text with hard break marks protected as a line start: a line after a break that
// began with "1. " or "#" would otherwise be read back as a list item or a heading. The reader drops
// the leading blanks of such lines, so they are not written.
std::string escape_markdown_lines(std::string_view text)
{
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t hit = text.find(kHardBreak, at);
        std::string_view line = text.substr(at, hit == std::string_view::npos ? hit : hit - at);
        // The first line keeps its indent, which escape_markdown_line_start limits. On a later
        // line of blanks alone the search yields npos, and the minimum then removes the whole
        // line.
        if (at > 0)
            line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
        out += escape_markdown_line_start(line);
        if (hit == std::string_view::npos)
            return out;
        out += kHardBreak;
        at = hit + kHardBreak.size();
    }
}

bool is_break_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// True for three or more of one mark with blanks ignored: "- - -" and "***" pass, "--" and "-*-"
// do not. A list marker counts as a mark, which is why write_item tests the marker and the item
// together.
bool looks_like_thematic_break(std::string_view text)
{
    char mark = 0;
    std::size_t count = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        if ((c != '*' && c != '-' && c != '_') || (mark != 0 && c != mark))
            return false;
        mark = c;
        ++count;
    }
    return count >= 3;
}

// Keeps letters and digits of any script and four punctuation marks, and drops the rest: "My mark
// 1" becomes "Mymark1". Two names that differ only in dropped characters give the same anchor.
std::string bookmark_anchor_name(std::string_view name)
{
    std::string out;
    std::size_t offset = 0;
    while (offset < name.size()) {
        const auto decoded = utf8::decode(name, offset);
        const auto piece = name.substr(offset, decoded.length);
        offset += decoded.length;
        const char32_t c = decoded.scalar;
        const bool keep = decoded.valid &&
                          (c == '-' || c == '.' || c == ':' || c == '_' || u_isalpha(static_cast<UChar32>(c)) ||
                           u_isdigit(static_cast<UChar32>(c)));
        if (keep)
            out += piece;
    }
    return out;
}

// Cuts the inlines into pieces that each need one set of delimiters. Inlines of a kind without a
// branch here give no piece, so equations have to be turned into text beforehand.
std::vector<Piece> inline_pieces(const std::vector<FlowInline>& inlines)
{
    std::vector<Piece> pieces;
    pieces.reserve(inlines.size());
    for (const auto& inl : inlines) {
        if (const auto* span = std::get_if<flow::FlowSpan>(&inl.value)) {
            const SpanStyle& style = span->style;
            // Emphasis delimiters do not open before a blank or close after one, so the blanks at
            // both edges become cleared pieces: a bold " a b " is written as a space, "**a b**"
            // and a space. Code is left whole, since its backticks stand between the delimiters
            // and the blanks.
            if ((style.bold || style.italic || style.strike) && !style.code) {
                const std::string_view text = span->text;
                std::size_t lead = 0;
                while (lead < text.size() && is_break_space(text[lead]))
                    ++lead;
                if (lead == text.size()) {
                    pieces.push_back({text, &style, true, {}});
                    continue;
                }
                std::size_t end = text.size();
                while (end > lead && is_break_space(text[end - 1]))
                    --end;
                if (lead > 0)
                    pieces.push_back({text.substr(0, lead), &style, true, {}});
                pieces.push_back({text.substr(lead, end - lead), &style, false, {}});
                if (end < text.size())
                    pieces.push_back({text.substr(end), &style, true, {}});
            } else {
                pieces.push_back({span->text, &style, false, {}});
            }
        } else if (const auto* image = std::get_if<flow::FlowImage>(&inl.value)) {
            // Only the alternative text and the format reach the output; the destination is a
            // fixed name with the format as its extension, such as "image.png".
            pieces.push_back({{}, nullptr, false, "![" + escape_markdown_text(image->alt) + "](image." + image->format + ")"});
        } else if (const auto* bookmark = std::get_if<FlowInline::Bookmark>(&inl.value)) {
            // Markdown has no syntax for a bare anchor, so this is inline HTML. The name filter
            // also keeps quotes and angle brackets out of the attribute.
            pieces.push_back({{}, nullptr, false, "<a id=\"" + bookmark_anchor_name(bookmark->name) + "\"></a>"});
        } else if (const auto* drawing = std::get_if<FlowInline::DrawingText>(&inl.value)) {
            pieces.push_back({{}, nullptr, false, "![" + escape_markdown_text(drawing->text) + "]()"});
        }
    }
    return pieces;
}

// The values index the array of wanted styles in write_markdown_inlines, so the order here and
// there must agree. It is also the order in which delimiters open.
enum class Marker : std::uint8_t { Bold, Italic, Strike };

std::string_view delimiter(Marker marker)
{
    switch (marker) {
    case Marker::Bold:
        return "**";
    case Marker::Italic:
        return "*";
    case Marker::Strike:
        return "~~";
    }
    return "";
}

// A span of 0 counts as one column. Column counting, the delimiter row and the row cells all use
// this, so that their widths agree.
std::size_t clamp_span(std::uint32_t span) { return std::clamp<std::uint32_t>(span, 1, flow::kMaxColSpan); }

// Numbering carried from item to item: the last number given at each level, the kind of the latest
// outermost item, and whether the block just written was an item.
struct ListState {
    std::array<std::uint32_t, flow::kListLevelCount> counters{};
    ListKind top = ListKind::Bullet;
    bool previous_item = false;
};

// Serves a single document, as nothing resets its lines or list state. An empty entry in lines_ is
// the blank line that separates blocks; an entry may itself hold several lines when its text has
// breaks.
class Writer {
public:
    std::string run(const flow::FlowDoc& doc)
    {
        const auto& blocks = doc.blocks;
        for (std::size_t b = 0; b < blocks.size();) {
            if (const auto* table = blocks[b].table()) {
                write_table(*table);
                state_.previous_item = false;
                ++b;
                continue;
            }
            const FlowPara& para = *blocks[b].para();
            if (para.list != ListKind::None) {
                write_item(para, b + 1 == blocks.size() ? nullptr : &blocks[b + 1]);
                state_.previous_item = true;
                ++b;
            } else if (para.kind == ParaKind::Code) {
                // Takes the whole run of code paragraphs and returns the index after it. The block
                // at b is known to qualify, so the loop always moves on.
                b = write_code_run(blocks, b);
                state_.previous_item = false;
            } else {
                write_paragraph(para);
                state_.previous_item = false;
                ++b;
            }
        }
        std::string out;
        for (std::size_t k = 0; k < lines_.size(); ++k) {
            if (k > 0)
                out += '\n';
            out += lines_[k];
        }
        // The last block usually leaves an empty entry behind, so surplus line feeds are cut down
        // to one. A document that gives no lines still yields a single line feed.
        while (out.ends_with("\n\n"))
            out.pop_back();
        if (out.empty() || !out.ends_with('\n'))
            out += '\n';
        return out;
    }

private:
    void write_paragraph(const FlowPara& para)
    {
        const std::string text = without_trailing_breaks(write_markdown_inlines(para.inlines, false));
        std::string line;
        switch (para.kind) {
        case ParaKind::Heading: {
            const std::size_t level = std::clamp<std::size_t>(para.heading_level, 1, flow::kMaxHeadingLevel);
            // A "#" heading is limited to one line, so breaks inside it become spaces.
            line = std::string(level, '#') + " " + replace_all(text, kHardBreak, " ");
            break;
        }
        case ParaKind::Title:
            line = "# " + replace_all(text, kHardBreak, " ");
            break;
        case ParaKind::Quote:
            // Each line is protected first and gets its "> " afterwards. Without the prefix on the
            // later lines, a line after a break would stand outside the written quote markup.
            line = "> " + replace_all(escape_markdown_lines(text), kHardBreak, "\\\n> ");
            break;
        case ParaKind::Rule:
            line = "---";
            break;
        default:
            // An empty paragraph leaves no trace, not even a separating blank line.
            if (text.empty())
                return;
            line = escape_markdown_lines(text);
        }
        lines_.push_back(std::move(line));
        lines_.emplace_back();
    }

    void write_item(const FlowPara& para, const FlowBlock* next)
    {
        const std::size_t level = para.list_level;
        // The bounded level indexes the counters and sets the indent, so deeper items share the
        // last level.
        const std::size_t b = std::min<std::size_t>(level, flow::kMaxListLevel);
        // Numbering starts afresh after any block that is not an item, and when outermost items
        // change between bullets and numbers.
        if (!state_.previous_item || (level == 0 && para.list != state_.top))
            state_.counters.fill(0);
        if (level == 0)
            state_.top = para.list;
        const std::uint32_t n = ++state_.counters[b];
        // An item ends the lists nested under the one before it: for levels 0, 1, 1, 0, 1 the
        // numbers are 1, 1, 2, 2, 1.
        if (level <= 7) {
            for (std::size_t deeper = b + 1; deeper < state_.counters.size(); ++deeper)
                state_.counters[deeper] = 0;
        }
        const std::string marker = para.list == ListKind::Ordered ? std::to_string(n) + "." : "-";
        const std::string indent(4 * b, ' ');
        std::string item;
        if (para.kind == ParaKind::Code) {
            item = markdown_code_span(flow::para_text(para));
        } else {
            // Lines after a break are indented to the column where the item's text starts. For
            // "10." at level 1 that is 3 + 4 + 1 = 8 spaces.
            const std::string continuation = "\\\n" + std::string(marker.size() + 4 * b + 1, ' ');
            item = replace_all(
                escape_markdown_lines(without_trailing_breaks(write_markdown_inlines(para.inlines, false))),
                kHardBreak, continuation);
            // The marker can complete a thematic break that the text alone does not form: the item
            // "--" would give "- --", three marks, and is written as "- \--".
            if (looks_like_thematic_break(marker + " " + item))
                item = "\\" + item;
        }
        std::string line = indent + marker + " " + item;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\n'))
            line.pop_back();
        lines_.push_back(std::move(line));
        // Items follow each other without a blank line, which keeps the list tight; only the last
        // of a run is followed by one.
        const bool ends = next == nullptr || next->table() || next->para()->list == ListKind::None;
        if (ends)
            lines_.emplace_back();
    }

    // Joins neighbouring code paragraphs into one fenced block, one entry each and unescaped. Code
    // paragraphs that are list items end the run, because write_item writes those as code spans.
    std::size_t write_code_run(const std::vector<FlowBlock>& blocks, std::size_t b)
    {
        std::vector<std::string> code;
        std::size_t fence = 0;
        for (; b < blocks.size(); ++b) {
            const FlowPara* para = blocks[b].para();
            if (!para || para->kind != ParaKind::Code || para->list != ListKind::None)
                break;
            code.push_back(flow::para_text(*para));
            // Counts all backticks of a paragraph, not the longest run, which is a simple upper
            // bound for it: "a``b`" gives 3 and so a fence of 4.
            fence = std::max<std::size_t>(fence, std::count(code.back().begin(), code.back().end(), '`'));
        }
        const std::string marks(std::clamp<std::size_t>(fence + 1, 3, kMaxFence), '`');
        lines_.push_back(marks);
        for (auto& line : code)
            lines_.push_back(std::move(line));
        lines_.push_back(marks);
        lines_.emplace_back();
        return b;
    }

    static std::string row_line(std::size_t columns, const flow::FlowRow& row)
    {
        std::string line = "| ";
        const auto cells = markdown_table_row_cells(columns, row.cells);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                line += " | ";
            line += cells[c];
        }
        line += " |";
        return line;
    }

    void write_table(const flow::FlowTable& table)
    {
        if (table.rows.empty()) {
            lines_.emplace_back();
            return;
        }
        // The widest row decides, with spans counted. Every row and the delimiter row are filled
        // up to this width, because a pipe table needs a delimiter row that matches its header.
        std::size_t columns = 1;
        for (const auto& row : table.rows) {
            std::size_t sum = 0;
            for (const auto& cell : row.cells)
                sum += clamp_span(cell.col_span);
            columns = std::max(columns, sum);
        }
        lines_.push_back(row_line(columns, table.rows[0]));
        std::vector<std::string> entries;
        // Pipe tables align by column, so the first paragraph of each cell in the first row speaks
        // for the whole column. Alignments other than centre and right are written as a plain
        // "---".
        for (const auto& cell : table.rows[0].cells) {
            std::optional<doc::ParaAlign> align;
            for (const auto& block : cell.blocks) {
                if (const auto* para = block.para()) {
                    align = para->align;
                    break;
                }
            }
            entries.emplace_back(align == doc::ParaAlign::Center  ? ":---:"
                                 : align == doc::ParaAlign::Right ? "---:"
                                                                  : "---");
            // A spanning cell fills its further columns with plain entries: a centred header of
            // span 2 gives ":---:" and "---", in step with the empty cells
            // markdown_table_row_cells adds.
            for (std::size_t k = 1; k < clamp_span(cell.col_span); ++k)
                entries.emplace_back("---");
        }
        while (entries.size() < columns)
            entries.emplace_back("---");
        std::string delimiters = "| ";
        for (std::size_t c = 0; c < entries.size(); ++c) {
            if (c > 0)
                delimiters += " | ";
            delimiters += entries[c];
        }
        delimiters += " |";
        lines_.push_back(std::move(delimiters));
        for (std::size_t r = 1; r < table.rows.size(); ++r)
            lines_.push_back(row_line(columns, table.rows[r]));
        lines_.emplace_back();
    }

    std::vector<std::string> lines_;
    ListState state_;
};

}

// Form feeds and the 0x0E control are dropped. Line feeds stay as they are, unlike in
// append_escaped_text, so a caller that needs one line must replace them itself.
std::string escape_markdown_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '\f':
        case '\x0e':
            continue;
        default:
            if (needs_markdown_escape(c))
                out += '\\';
            break;
        }
        out += c;
    }
    return out;
}

std::string markdown_code_span(std::string_view text)
{
    // Backslashes do not escape inside a code span, so the fence must be longer than any run of
    // backticks in the text: "a``b" gets three on each side.
    std::size_t longest = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '`') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] == '`')
            ++i;
        longest = std::max(longest, i - start);
    }
    const std::string fence(longest + 1, '`');
    const bool some_ink = text.find_first_not_of(" \t\n\r\f\v") != std::string_view::npos;
    // A backtick at an edge would merge with the fence. Readers also strip one space from each end
    // when both ends have one and the text is not all blank, so " a " is padded to keep its own
    // spaces.
    const bool pad = text.starts_with('`') || text.ends_with('`') ||
                     (text.starts_with(' ') && text.ends_with(' ') && some_ink);
    std::string out = fence;
    if (pad)
        out += ' ';
    out += text;
    if (pad)
        out += ' ';
    out += fence;
    return out;
}

std::string markdown_link_destination(std::string_view target)
{
    std::string out;
    append_link_destination(out, target);
    return out;
}

namespace {

// The bytes append_escaped_text has to look at; every other byte is copied with its neighbours.
constexpr std::array<bool, 256> kEscapeStops = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : std::string_view("&*<>[\\]_`|~\f\x0e\n\t"))
        stops[c] = true;
    return stops;
}();

// escape_markdown_text straight into the output, with each line feed a hard break mark and each
// tab four spaces.
void append_escaped_text(std::string& out, std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        // Ordinary bytes are copied in one stretch up to the next stop. UTF-8 sequences pass
        // through whole, as all their bytes lie above the ASCII stops.
        std::size_t stop = at;
        while (stop < text.size() && !kEscapeStops[static_cast<unsigned char>(text[stop])])
            ++stop;
        out.append(text, at, stop - at);
        if (stop == text.size())
            return;
        const char c = text[stop];
        at = stop + 1;
        switch (c) {
        case '\f':
        case '\x0e':
            continue;
        case '\n':
            out += kHardBreak;
            continue;
        case '\t':
            out += "    ";
            continue;
        default:
            out += '\\';
            out += c;
        }
    }
}

// Readers drop the blanks at the edges of a line: ours every kind of white space, GFM readers only
// spaces and tabs. A no-break, en or ideographic space that opens or closes a line (an indent in
// Chinese text, a filler in a table cell) would be lost, so it is written as a character reference,
// which every reader turns back into the character after trimming. Only edge runs are looked at:
// code spans and markup are delimited by characters that are not blank, so none lies inside them.
bool is_wide_blank(char32_t c) { return c >= 0xA0 && base::is_unicode_whitespace(c); }

// Collects the wide blanks at both edges of each line and then rebuilds the text once. With
// nothing found the text is left untouched.
void reference_edge_blanks(std::string& text)
{
    // (offset, length) of each wide blank to replace, in text order.
    std::vector<std::pair<std::size_t, std::size_t>> found;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(kHardBreak, start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        const std::size_t stop = end;
        std::size_t lead = start;
        while (lead < stop) {
            if (text[lead] == ' ' || text[lead] == '\t') {
                ++lead;
                continue;
            }
            const auto d = utf8::decode(text, lead);
            if (!d.valid || !is_wide_blank(d.scalar))
                break;
            found.emplace_back(lead, d.length);
            lead += d.length;
        }
        std::vector<std::pair<std::size_t, std::size_t>> trailing;
        std::size_t tail = stop;
        // Stops at the end of the leading run, so a line made only of blanks is not recorded
        // twice.
        while (tail > lead) {
            if (text[tail - 1] == ' ' || text[tail - 1] == '\t') {
                --tail;
                continue;
            }
            const std::size_t prev = utf8::prev_boundary(text, tail);
            const auto d = utf8::decode(text, prev);
            if (!d.valid || prev + d.length != tail || !is_wide_blank(d.scalar))
                break;
            trailing.emplace_back(prev, d.length);
            tail = prev;
        }
        // The trailing blanks were met from right to left; reversing them keeps the offsets
        // ascending, as the rebuild below copies the stretches between them.
        found.insert(found.end(), trailing.rbegin(), trailing.rend());
        if (last)
            break;
        start = end + kHardBreak.size();
    }
    if (found.empty())
        return;
    std::string out;
    out.reserve(text.size() + 8 * found.size());
    std::size_t at = 0;
    for (const auto& [offset, length] : found) {
        out.append(text, at, offset - at);
        static constexpr char kHex[] = "0123456789ABCDEF";
        const char32_t c = utf8::decode(text, offset).scalar;
        std::string digits;
        // Builds the hexadecimal digits from the lowest up: U+3000 becomes "&#x3000;". The value
        // is at least 0xA0, so there are always digits.
        for (char32_t v = c; v > 0; v >>= 4)
            digits.insert(digits.begin(), kHex[v & 0xF]);
        out += "&#x";
        out += digits;
        out += ';';
        at = offset + length;
    }
    out.append(text, at);
    text = std::move(out);
}

}

std::string write_markdown_inlines(const std::vector<FlowInline>& inlines, bool in_table)
{
    // Most paragraphs hold no equation, and then the inline list is used as it is.
    const bool any_equation = std::any_of(inlines.begin(), inlines.end(), [](const FlowInline& item) {
        return std::holds_alternative<FlowInline::Equation>(item.value);
    });
    // Declared outside the branch because the pieces point into whichever list is used and must
    // not outlive it.
    std::vector<FlowInline> with_text;
    if (any_equation)
        with_text = flow::inlines_with_equations_as_text(inlines);
    const auto pieces = inline_pieces(any_equation ? with_text : inlines);
    std::string out;
    // A stack of the delimiters written but not yet closed. They open inside the link's brackets,
    // so they must be closed before the link is, or the markup would overlap.
    std::vector<Marker> open;
    std::optional<std::string_view> link;
    auto close_markers = [&](std::size_t down_to) {
        while (open.size() > down_to) {
            out += delimiter(open.back());
            open.pop_back();
        }
    };
    auto close_link = [&] {
        if (!link)
            return;
        out += "](";
        append_link_destination(out, *link);
        out += ')';
        link.reset();
    };
    for (const Piece& piece : pieces) {
        // Raw markup stands outside any emphasis or link; a following span opens again what it
        // needs.
        if (!piece.style) {
            close_markers(0);
            close_link();
            out += piece.raw;
            continue;
        }
        const SpanStyle& style = *piece.style;
        std::optional<std::string_view> target;
        // A target that the check rejects is dropped, and the span's text is written without a
        // link.
        if (style.link && doc::is_safe_link_target(*style.link))
            target = style.link.view();
        // Targets compare by content, so neighbouring spans with the same target share one link
        // even when their styles differ.
        if (target != link) {
            close_markers(0);
            close_link();
            if (target) {
                out += '[';
                link = target;
            }
        }
        const bool cleared = piece.cleared;
        const std::array<bool, 3> wanted = {style.bold && !cleared, style.italic && !cleared, style.strike && !cleared};
        // Delimiters can only close from the innermost outwards. If italic was opened before bold,
        // an italic span that follows closes just the bold; opened the other way round, both close
        // and italic is opened again below.
        std::size_t keep = 0;
        while (keep < open.size() && wanted[static_cast<std::size_t>(open[keep])])
            ++keep;
        close_markers(keep);
        for (std::size_t m = 0; m < wanted.size(); ++m) {
            const auto marker = static_cast<Marker>(m);
            if (wanted[m] && std::find(open.begin(), open.end(), marker) == open.end()) {
                out += delimiter(marker);
                open.push_back(marker);
            }
        }
        // A pipe splits a table row even inside a code span, so there it gets a backslash, which
        // the row splitting removes again. Elsewhere that backslash would show up in the code.
        if (style.code) {
            // A line feed would end the line inside the span, and what follows it could read as a
            // heading or an item; readers give a space for it anyway.
            std::string code = in_table ? replace_all(piece.text, "|", "\\|") : std::string(piece.text);
            std::replace(code.begin(), code.end(), '\n', ' ');
            out += markdown_code_span(code);
        } else {
            append_escaped_text(out, piece.text);
        }
    }
    close_markers(0);
    close_link();
    // Runs last, since only the finished text shows which blanks lie at the edge of a line.
    reference_edge_blanks(out);
    return out;
}

// Gives exactly the requested number of cells, each on a single line. Blocks of a cell and breaks
// within them become "<br>", as a table row cannot continue on a second line.
std::vector<std::string> markdown_table_row_cells(std::size_t columns, const std::vector<flow::FlowCell>& cells)
{
    std::vector<std::string> out;
    for (const auto& cell : cells) {
        // A merged cell holds its place with an empty entry, so later cells stay in their columns.
        if (cell.merged) {
            out.emplace_back();
        } else {
            std::string text;
            for (std::size_t k = 0; k < cell.blocks.size(); ++k) {
                if (k > 0)
                    text += "<br>";
                const auto& block = cell.blocks[k];
                if (const auto* para = block.para()) {
                    text += replace_all(write_markdown_inlines(para->inlines, true), kHardBreak, "<br>");
                } else {
                    std::string joined;
                    // Pipe tables cannot nest, so an inner table is reduced to its cell texts with
                    // spaces between them.
                    for (const auto& part : flow::table_cell_texts(block.table()->rows)) {
                        if (!joined.empty())
                            joined += ' ';
                        joined += part;
                    }
                    text += escape_markdown_text(joined);
                }
            }
            // Catches line feeds that never became break marks, such as those in image texts or
            // nested cells.
            std::replace(text.begin(), text.end(), '\n', ' ');
            out.push_back(std::move(text));
        }
        for (std::size_t k = 1; k < clamp_span(cell.col_span); ++k)
            out.emplace_back();
    }
    // Pads short rows with empty cells; a row wider than the given count would be cut.
    out.resize(columns);
    return out;
}

// Expects a single line whose inline characters are already escaped, and adds a backslash where
// its beginning would still read as a block marker.
std::string escape_markdown_line_start(std::string_view line)
{
    std::size_t width = 0;
    std::size_t run = 0;
    bool tab = false;
    for (; run < line.size() && (line[run] == ' ' || line[run] == '\t'); ++run) {
        width += line[run] == '\t' ? 4 : 1;
        tab = tab || line[run] == '\t';
    }
    // Four columns of indent would make the line an indented code block, so at most three spaces
    // are kept; a tab counts as four.
    const std::string lead(std::min<std::size_t>(width, 3), ' ');
    const std::string_view rest = line.substr(run);
    bool ordered = false;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    // Digits matter only when the delimiter ends the line or a space follows: "1. a" and "2024."
    // are protected, "3.14" is not.
    if (digits > 0 && digits < rest.size() && (rest[digits] == '.' || rest[digits] == ')'))
        ordered = digits + 1 == rest.size() || rest[digits + 1] == ' ';
    // The "=" cases are here because such a line under a line of text would turn that text into a
    // heading.
    const bool protect =
        !rest.empty() && (rest.starts_with('#') || rest.starts_with('>') || rest == "+" || rest == "-" || rest == "=" ||
                          (rest.size() > 1 && (rest.starts_with("- ") || rest.starts_with("+ ") || rest.starts_with('='))) ||
                          looks_like_thematic_break(rest) || ordered);
    if (protect) {
        // A backslash before a digit is not an escape and would be shown, so it goes before the
        // delimiter: "1. a" becomes "1\. a".
        if (rest[0] >= '0' && rest[0] <= '9')
            return lead + std::string(rest.substr(0, digits)) + "\\" + std::string(rest.substr(digits));
        return lead + "\\" + std::string(rest);
    }
    if (width > 3 || tab)
        return lead + std::string(rest);
    return std::string(line);
}

std::string write_markdown(const doc::Document& document)
{
    // Each call uses its own Writer, so no numbering or lines carry over from one document to the
    // next.
    return Writer().run(flow::export_blocks(document, flow::Revisions::Drop));
}

}
