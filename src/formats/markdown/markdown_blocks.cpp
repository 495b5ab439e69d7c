// The block structure of Markdown: line preparation, paragraphs, headings, breaks, code, quotes,
// pipe tables and lists. The text inside each block goes to the inline parser.

#include "base/utf8.h"
#include "formats/flow/builder.h"
#include "formats/flow/limits.h"
#include "formats/markdown/markdown_reader.h"

#include <algorithm>
#include <deque>

namespace calvera::formats::markdown {

namespace {

using flow::FlowBlock;
using flow::FlowPara;
using flow::ListKind;
using flow::ParaKind;
namespace utf8 = base::utf8;

// Works by scalar value, so Unicode spaces go as well as ASCII ones. The result is a view into the
// same buffer. A malformed byte counts as text and stops the trimming.
std::string_view trim_start(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        // ASCII bytes are tested directly, which spares the decoder in the common case.
        if (static_cast<unsigned char>(text[offset]) < 0x80) {
            if (!base::is_unicode_whitespace(static_cast<char32_t>(text[offset])))
                break;
            ++offset;
            continue;
        }
        const auto decoded = utf8::decode(text, offset);
        if (!decoded.valid || !base::is_unicode_whitespace(decoded.scalar))
            break;
        offset += decoded.length;
    }
    return text.substr(offset);
}

std::string_view trim_end(std::string_view text)
{
    while (!text.empty()) {
        if (static_cast<unsigned char>(text.back()) < 0x80) {
            if (!base::is_unicode_whitespace(static_cast<char32_t>(text.back())))
                break;
            text.remove_suffix(1);
            continue;
        }
        // A scalar can take several bytes, so the cut has to go back to where the last one starts;
        // removing a single byte would leave broken UTF-8.
        const std::size_t start = utf8::prev_boundary(text, text.size());
        const auto decoded = utf8::decode(text, start);
        if (!decoded.valid || !base::is_unicode_whitespace(decoded.scalar))
            break;
        text = text.substr(0, start);
    }
    return text;
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

// Empty lines and lines of nothing but Unicode whitespace both count as blank.
bool is_blank(std::string_view line) { return trim_start(line).empty(); }

// Counts spaces alone. That works as a column because parse_markdown has already expanded tabs in
// the indentation, and it lets callers pass the result straight to substr.
std::size_t indentation(std::string_view line)
{
    std::size_t n = 0;
    while (n < line.size() && line[n] == ' ')
        ++n;
    return n;
}

// Tells whether a line needs a rewritten copy: a tab counts only in the leading whitespace. For a
// line that is all whitespace the position is npos and the whole line is searched.
bool needs_tab_expansion(std::string_view line)
{
    if (line.empty() || (line[0] != ' ' && line[0] != '\t'))
        return false;
    const std::size_t text = line.find_first_not_of(" \t");
    return line.substr(0, text).find('\t') != std::string_view::npos;
}

// Tab stops are four columns apart, so a tab's width depends on where it stands: a space and then
// a tab give 1 + 3 = 4 spaces, not 5. Tabs after the first text character stay.
std::string expand_leading_tabs(std::string_view line)
{
    std::string out;
    std::size_t column = 0;
    std::size_t i = 0;
    for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
        const std::size_t add = line[i] == ' ' ? 1 : 4 - column % 4;
        out.append(add, ' ');
        column += add;
    }
    out += line.substr(i);
    return out;
}

// The text skips the inline parser, so asterisks and brackets in it stay as typed.
FlowPara plain_para(ParaKind kind, std::string_view text)
{
    FlowPara para;
    para.kind = kind;
    flow::push_text_run(para.inlines, text, flow::SpanStyle{});
    return para;
}

// Needs at least three of one mark, with spaces or tabs allowed between them: "* * *" passes,
// "**-" and "--" do not.
bool is_thematic_break(std::string_view t)
{
    char mark = 0;
    std::size_t count = 0;
    for (const char c : t) {
        if (c == ' ' || c == '\t')
            continue;
        if (c != '*' && c != '-' && c != '_')
            return false;
        if (mark != 0 && c != mark)
            return false;
        mark = c;
        ++count;
    }
    return count >= 3;
}

// The text is a view into the line that was parsed, so it must not outlive that line.
struct Heading {
    std::uint8_t level = 1;
    std::string_view text;
};

// Takes a line without its indentation. "## Title ##" gives level 2 and "Title"; "# C#" keeps its
// last sign, because no space stands before it.
std::optional<Heading> parse_atx_heading(std::string_view t)
{
    std::size_t n = 0;
    while (n < t.size() && t[n] == '#')
        ++n;
    if (n == 0 || n > 6)
        return std::nullopt;
    // "#tag" is ordinary text, while a bare "#" is a heading with no text.
    if (n < t.size() && t[n] != ' ' && t[n] != '\t')
        return std::nullopt;
    std::string_view text = trim(t.substr(n));
    std::size_t k = text.size();
    while (k > 0 && text[k - 1] == '#')
        --k;
    // A closing run of signs is dropped if it is the whole text or follows a space; k is where
    // that run begins.
    if (k < text.size()) {
        if (k == 0)
            text = {};
        else if (text[k - 1] == ' ')
            text = trim_end(text.substr(0, k));
    }
    return Heading{static_cast<std::uint8_t>(n), text};
}

struct Fence {
    char ch = '`';
    std::size_t length = 0;
};

std::optional<Fence> parse_code_fence(std::string_view t)
{
    if (t.empty() || (t[0] != '`' && t[0] != '~'))
        return std::nullopt;
    std::size_t n = 0;
    while (n < t.size() && t[n] == t[0])
        ++n;
    if (n < 3)
        return std::nullopt;
    // A backtick later on the line means inline code within a paragraph, as in "```a```". Tilde
    // fences have no such limit.
    if (t[0] == '`' && t.substr(n).find('`') != std::string_view::npos)
        return std::nullopt;
    return Fence{t[0], n};
}

// The closing run must use the same character, be at least as long as the opening one and have
// nothing but whitespace after it. So a line of three backticks is plain content inside a fence of
// four.
bool closes_fence(std::string_view line, const Fence& fence)
{
    if (indentation(line) > 3)
        return false;
    const std::string_view t = trim_start(line);
    std::size_t n = 0;
    while (n < t.size() && t[n] == fence.ch)
        ++n;
    return n >= fence.length && is_blank(t.substr(n));
}

// Keeps prose that merely looks like a list inside its paragraph: a wrapped line such as "1986. A
// good year" does not begin one, nor does a lone "-". The second argument must be the text the
// marker was parsed from, since the width is an offset into it.
bool can_interrupt(const ListMarker& marker, std::string_view trimmed)
{
    return (!marker.ordered || marker.start == 1) && !is_blank(trimmed.substr(marker.width));
}

// In the result a newline stands for a hard break and a space for an ordinary line end: "a  " and
// "b" give "a\nb", while "a" and "b" give "a b".
std::string join_paragraph_lines(std::span<const std::string_view> lines)
{
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view s = trim_start(lines[k]);
        // Nothing follows the last line, so its trailing spaces make no break and are just
        // removed.
        if (k + 1 == lines.size()) {
            out += trim_end(s);
        } else if (s.size() >= 2 && s.substr(s.size() - 2) == "  ") {
            out += trim_end(s);
            out += '\n';
        } else if (s.size() >= 2 && s.back() == '\\' && s[s.size() - 2] != '\\') {
            // One backslash at the line end is a hard break and is dropped. Two are an escaped
            // backslash, so such a line falls through to the ordinary join.
            out += s.substr(0, s.size() - 1);
            out += '\n';
        } else if (s == "\\") {
            // A line that is just a backslash is too short for the test above, which looks at two
            // characters.
            out += '\n';
        } else {
            out += trim_end(s);
            out += ' ';
        }
    }
    return out;
}

// Turns lines into a flat run of blocks. Paragraph lines wait in pending_ until something ends
// them; quotes and list items strip their own prefix from their lines and hand the rest to a new
// parser one level deeper.
class BlockParser {
public:
    BlockParser(std::span<const std::string_view> lines, std::size_t depth, std::uint8_t list_level)
        : lines_(lines), depth_(depth), level_(list_level)
    {
    }

    // Relies on step returning an index beyond the one it was given, or the loop would not end.
    // The last flush catches a paragraph that runs to the final line. The blocks are moved out, so
    // a parser runs once.
    std::vector<FlowBlock> run()
    {
        std::size_t i = 0;
        while (i < lines_.size())
            i = step(i);
        flush();
        return std::move(out_);
    }

private:
    // Has to be called before a block of another kind is added, to keep the blocks in source
    // order. With no lines waiting it does nothing.
    void flush()
    {
        if (pending_.empty())
            return;
        FlowPara para;
        para.inlines = parse_markdown_inline(join_paragraph_lines(pending_), flow::SpanStyle{}, depth_);
        pending_.clear();
        out_.emplace_back(std::move(para));
    }

    // Handles the block that starts at line i and returns the index of the first line after it.
    // The order of the tests decides what an ambiguous line is.
    std::size_t step(std::size_t i)
    {
        const std::string_view line = lines_[i];
        if (is_blank(line)) {
            flush();
            return i + 1;
        }
        if (indentation(line) >= 4) {
            // Deep indentation cannot interrupt a paragraph; the line joins it and loses its
            // leading spaces in join_paragraph_lines.
            if (!pending_.empty()) {
                pending_.push_back(line);
                return i + 1;
            }
            return indented_code(i);
        }
        const std::string_view t = trim_start(line);
        // Under an open paragraph a line of just "=" or "-" turns that paragraph into a heading.
        // This must come before the tests for rules and lists: "---" after text is a level 2
        // heading, but after a blank line it is a rule.
        if (!pending_.empty()) {
            const std::string_view both = trim(t);
            if (!both.empty() && (both.find_first_not_of('=') == std::string_view::npos ||
                                  both.find_first_not_of('-') == std::string_view::npos)) {
                FlowPara para;
                para.kind = ParaKind::Heading;
                para.heading_level = both[0] == '=' ? 1 : 2;
                para.inlines = parse_markdown_inline(join_paragraph_lines(pending_), flow::SpanStyle{}, depth_);
                pending_.clear();
                out_.emplace_back(std::move(para));
                return i + 1;
            }
        }
        if (auto heading = parse_atx_heading(t)) {
            flush();
            FlowPara para;
            para.kind = ParaKind::Heading;
            para.heading_level = heading->level;
            para.inlines = parse_markdown_inline(heading->text, flow::SpanStyle{}, depth_);
            out_.emplace_back(std::move(para));
            return i + 1;
        }
        // Comes before the list test because "- - -" would also parse as a bullet.
        if (is_thematic_break(t)) {
            flush();
            FlowPara para;
            para.kind = ParaKind::Rule;
            out_.emplace_back(std::move(para));
            return i + 1;
        }
        if (auto fence = parse_code_fence(t)) {
            flush();
            return fenced_code(i, *fence);
        }
        if (t.starts_with('>')) {
            flush();
            return quote(i);
        }
        // A table's header row has to begin a block, so inside an open paragraph a line with pipes
        // stays text.
        if (pending_.empty()) {
            if (auto end = table(i))
                return *end;
        }
        if (auto marker = parse_list_marker(t)) {
            // After a blank line an ordered list may start at any number, but in an open paragraph
            // the stricter can_interrupt decides.
            if (pending_.empty() || can_interrupt(*marker, t)) {
                flush();
                return parse_list(i);
            }
        }
        pending_.push_back(line);
        return i + 1;
    }

    void push_code_line(std::string_view text) { out_.emplace_back(plain_para(ParaKind::Code, text)); }

    // Blank lines inside the block are kept as empty code lines, while those at its end are
    // dropped. The returned index may lie past those trailing blanks, which is harmless since no
    // paragraph is open.
    std::size_t indented_code(std::size_t i)
    {
        std::vector<std::string_view> block;
        std::size_t j = i;
        for (; j < lines_.size(); ++j) {
            const std::string_view line = lines_[j];
            if (is_blank(line)) {
                block.emplace_back();
                continue;
            }
            if (indentation(line) < 4)
                break;
            block.push_back(line.substr(4));
        }
        while (!block.empty() && block.back().empty())
            block.pop_back();
        for (const auto text : block)
            push_code_line(text);
        return j;
    }

    // Whatever follows the opening fence on its line is ignored. Without a closing fence the code
    // runs to the end of this parser's lines, which inside a quote or list item is the end of that
    // container.
    std::size_t fenced_code(std::size_t i, const Fence& fence)
    {
        const std::size_t strip = indentation(lines_[i]);
        std::size_t j = i + 1;
        for (; j < lines_.size(); ++j) {
            const std::string_view line = lines_[j];
            if (closes_fence(line, fence))
                return j + 1;
            // Content loses at most the indentation of the opening fence: with a fence indented by
            // 2, a line indented by 5 keeps 3 spaces and one indented by 1 keeps none.
            push_code_line(line.substr(std::min(strip, indentation(line))));
        }
        return j;
    }

    // Gathers the lines with their ">" removed, then parses them as a document of their own, so
    // quotes can hold lists, code and further quotes.
    std::size_t quote(std::size_t i)
    {
        std::vector<std::string_view> collected;
        std::size_t j = i;
        for (; j < lines_.size(); ++j) {
            const std::string_view line = lines_[j];
            const std::string_view t = trim_start(line);
            if (indentation(line) <= 3 && t.starts_with('>')) {
                std::string_view rest = t.substr(1);
                // One space belongs to the marker. More are content and may make indented code
                // inside the quote.
                if (rest.starts_with(' '))
                    rest.remove_prefix(1);
                collected.emplace_back(rest);
                continue;
            }
            // A line without ">" still belongs to the quote when it follows a non-blank quoted
            // line and starts no block itself, so wrapped text may leave the marker out.
            if (!is_blank(line) && !starts_markdown_block(line) && !collected.empty() && !is_blank(collected.back())) {
                collected.emplace_back(line);
                continue;
            }
            break;
        }
        // Bounds the recursion on deeply nested input. At the limit the lines are joined with
        // spaces into one quote paragraph, and marks in them stay literal.
        if (depth_ > kMaxMarkdownDepth - 1) {
            std::string joined;
            for (std::size_t k = 0; k < collected.size(); ++k) {
                if (k > 0)
                    joined += ' ';
                joined += collected[k];
            }
            out_.emplace_back(plain_para(ParaKind::Quote, joined));
            return j;
        }
        // The list level is passed on unchanged, as a quote adds none. Headings, code and rules
        // inside the quote keep their own kind.
        for (auto& block : parse_markdown_blocks(collected, depth_ + 1, level_)) {
            if (auto* para = block.para(); para && para->kind == ParaKind::Normal)
                para->kind = ParaKind::Quote;
            out_.push_back(std::move(block));
        }
        return j;
    }

    // Returns nullopt, with nothing consumed or added, when the two lines at i do not form a
    // table; step then goes on with its other tests.
    std::optional<std::size_t> table(std::size_t i)
    {
        const std::string_view t = trim_start(lines_[i]);
        if (t.find('|') == std::string_view::npos || i + 1 >= lines_.size())
            return std::nullopt;
        const auto aligns = parse_table_delimiter_row(lines_[i + 1]);
        if (!aligns)
            return std::nullopt;
        const auto header = split_table_row(t);
        // "a | b" over "---" has two cells against one, so it is no table.
        if (header.size() != aligns->size())
            return std::nullopt;
        flow::FlowTable out;
        // Rows are fitted to the header's width: missing cells become empty ones and surplus cells
        // are dropped. That also keeps the index into the alignments in range.
        auto add_row = [&](const std::vector<std::string>& cells, bool is_header) {
            flow::FlowRow row;
            for (std::size_t c = 0; c < header.size(); ++c)
                row.cells.push_back(markdown_table_cell(depth_, c < cells.size() ? std::string_view(cells[c]) : "",
                                                        is_header, (*aligns)[c]));
            out.rows.push_back(std::move(row));
        };
        add_row(header, true);
        std::size_t j = i + 2;
        for (; j < lines_.size(); ++j) {
            const std::string_view line = lines_[j];
            if (is_blank(line) || line.find('|') == std::string_view::npos || starts_markdown_block(line))
                break;
            add_row(split_table_row(line), false);
        }
        out_.emplace_back(std::move(out));
        return j;
    }

    std::size_t parse_list(std::size_t start);

    std::span<const std::string_view> lines_;
    std::size_t depth_;
    // The level given to entries of lists that this parser finds itself; their nested content is
    // parsed with the next one.
    std::uint8_t level_;
    // Lines of the open paragraph, kept unjoined because the last line is treated differently from
    // the others.
    std::vector<std::string_view> pending_;
    std::vector<FlowBlock> out_;
};

// Numbers do not matter, but a change of bullet or of the character after the number starts a new
// list: "- a" and "+ b" are two lists, as are "1." and "2)".
bool same_list(const ListMarker& a, const ListMarker& b) { return a.marker == b.marker && a.ordered == b.ordered; }

// For each item, collects its lines without their indentation, parses them as blocks one level
// deeper, then adds these to the flat output as list entries. The caller has already found a
// marker at start, which is why the first one is read without a test.
std::size_t BlockParser::parse_list(std::size_t start)
{
    const ListMarker first = *parse_list_marker(trim_start(lines_[start]));
    // Levels stop growing at the cap, so deeper lists share the last level.
    const std::uint8_t nested = static_cast<std::uint8_t>(std::min<unsigned>(level_ + 1u, flow::kMaxListLevel));
    const ListKind kind = first.ordered ? ListKind::Ordered : ListKind::Bullet;
    auto as_list = [&](FlowPara& para) {
        para.list = kind;
        para.list_level = level_;
    };
    std::size_t i = start;
    while (i < lines_.size()) {
        const std::string_view line = lines_[i];
        const std::size_t p = indentation(line);
        if (p > 3)
            break;
        const std::string_view t = trim_start(line);
        const auto marker = parse_list_marker(t);
        if (!marker || !same_list(*marker, first))
            break;
        const std::string_view after = t.substr(marker->width);
        const std::size_t s = indentation(after);
        const std::string_view rest = after.substr(s);
        // The column where the item's content starts, which later lines must reach to belong to
        // it. For "- a" it is 0 + 1 + 1 = 2, for "10. a" it is 0 + 3 + 1 = 4.
        std::size_t column = p + marker->width + 1;
        std::vector<std::string_view> item;
        if (is_blank(after)) {
            item.emplace_back();
        } else if (s <= 4) {
            column = p + marker->width + s;
            item.emplace_back(rest);
        } else {
            // More than four spaces mean the item opens with indented code: one space belongs to
            // the marker and the rest stays, so the nested parser sees the indentation.
            item.emplace_back(after.substr(1));
        }
        ++i;
        while (i < lines_.size()) {
            const std::string_view next = lines_[i];
            if (is_blank(next)) {
                // Taken for now; whether a blank line is inside the item or after it depends on
                // what follows.
                item.emplace_back();
                ++i;
                continue;
            }
            if (indentation(next) >= column) {
                item.emplace_back(next.substr(column));
                ++i;
                continue;
            }
            const std::string_view lazy = trim_start(next);
            // Unindented text continues the item if the line before was not blank. The extra
            // marker test is needed because "2. b" does not count as starting a block, yet must
            // begin the next item.
            if (!item.back().empty() && !starts_markdown_block(next) && !parse_list_marker(lazy)) {
                item.emplace_back(lazy);
                ++i;
                continue;
            }
            break;
        }
        // Trailing blank lines belong to what follows the item, so the list may go on after one.
        while (item.size() > 1 && item.back().empty()) {
            // Stepping i back with each line removed leaves it at the first of those blank lines,
            // where the test at the end of the loop expects it. The item's first line is kept even
            // when empty.
            item.pop_back();
            --i;
        }
        std::vector<FlowBlock> blocks;
        // The same bound on recursion as for quotes: at the limit the item becomes one unparsed
        // paragraph.
        if (depth_ < kMaxMarkdownDepth) {
            blocks = parse_markdown_blocks(item, depth_ + 1, nested);
        } else {
            std::string joined;
            for (std::size_t k = 0; k < item.size(); ++k) {
                if (k > 0)
                    joined += ' ';
                joined += item[k];
            }
            blocks.emplace_back(plain_para(ParaKind::Normal, joined));
        }
        bool first_block = true;
        for (auto& block : blocks) {
            FlowPara* para = block.para();
            if (!para) {
                // Blocks that are not paragraphs, such as tables, go out between the entries
                // without a list mark.
                out_.push_back(std::move(block));
            } else if (para->list == ListKind::None) {
                FlowPara* last = out_.empty() ? nullptr : out_.back().para();
                // A further paragraph of the item joins its entry after a newline, since an entry
                // of its own would show a second bullet. If a table or a deeper entry came last,
                // there is nothing to join and a new entry is made.
                if (!first_block && last && last->list != ListKind::None && last->list_level == level_) {
                    flow::push_text_run(last->inlines, "\n", flow::SpanStyle{});
                    for (auto& inl : para->inlines) {
                        if (auto* span = std::get_if<flow::FlowSpan>(&inl.value))
                            flow::push_text_run(last->inlines, span->text, span->style);
                        else
                            last->inlines.push_back(std::move(inl));
                    }
                } else {
                    as_list(*para);
                    out_.push_back(std::move(block));
                }
            } else {
                // The block already belongs to a nested list. When the item opens with one, as in
                // "- - a", an empty entry goes first so that the outer item is still present.
                if (first_block) {
                    FlowPara entry;
                    as_list(entry);
                    out_.emplace_back(std::move(entry));
                }
                out_.push_back(std::move(block));
            }
            first_block = false;
        }
        // An item with no content, such as a lone "-", yields no blocks but still counts as an
        // entry.
        if (blocks.empty()) {
            FlowPara entry;
            as_list(entry);
            out_.emplace_back(std::move(entry));
        }
        // One blank line between items is allowed if the next line carries a marker of the same
        // list. A second blank line ends the list, and i stays at the first for step to handle.
        if (i < lines_.size() && is_blank(lines_[i])) {
            if (i + 1 < lines_.size() && indentation(lines_[i + 1]) <= 3) {
                const auto again = parse_list_marker(trim_start(lines_[i + 1]));
                if (again && same_list(*again, first)) {
                    ++i;
                    continue;
                }
            }
            break;
        }
    }
    return i;
}

}

// Expects a line without indentation. The width leaves out the space after the marker: "12) x"
// gives width 3, start 12 and marker ")".
std::optional<ListMarker> parse_list_marker(std::string_view line)
{
    if (line.empty())
        return std::nullopt;
    ListMarker marker;
    if (line[0] == '*' || line[0] == '+' || line[0] == '-') {
        marker.width = 1;
        marker.marker = line[0];
    } else {
        std::size_t digits = 0;
        std::uint32_t value = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
            value = value * 10 + static_cast<std::uint32_t>(line[digits] - '0');
            // At most nine digits are accepted, so an accepted start is no more than 999999999 and
            // fits in 32 bits.
            if (++digits > 9)
                return std::nullopt;
        }
        if (digits == 0 || digits >= line.size() || (line[digits] != '.' && line[digits] != ')'))
            return std::nullopt;
        marker.width = digits + 1;
        marker.marker = line[digits];
        marker.start = value;
        marker.ordered = true;
    }
    // A space or the end of the line must follow, which keeps "3.14", "-x" and "**bold**" as text.
    if (marker.width < line.size() && line[marker.width] != ' ')
        return std::nullopt;
    return marker;
}

// Decides where unmarked continuation lines and table rows stop. Lists count only if they could
// interrupt a paragraph; heading underlines, tables and indented code are not looked for.
bool starts_markdown_block(std::string_view line)
{
    if (indentation(line) > 3)
        return false;
    const std::string_view t = trim_start(line);
    if (parse_atx_heading(t) || is_thematic_break(t) || parse_code_fence(t) || t.starts_with('>'))
        return true;
    const auto marker = parse_list_marker(t);
    return marker && can_interrupt(*marker, t);
}

// The outer pipes are optional: "| a | b |" and "a | b" both give "a" and "b". Even an empty line
// gives one empty cell.
std::vector<std::string> split_table_row(std::string_view line)
{
    std::string_view s = trim(line);
    if (s.starts_with('|'))
        s.remove_prefix(1);
    if (s.ends_with('|')) {
        // An odd number of backslashes before the last pipe means it is escaped and belongs to the
        // cell, so it must stay for the loop below.
        std::size_t slashes = 0;
        while (slashes + 1 < s.size() && s[s.size() - 2 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            s.remove_suffix(1);
    }
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t k = 0; k < s.size();) {
        const char c = s[k];
        // An escaped pipe becomes a plain one. An escaped backslash is kept as two, because the
        // inline parser has yet to read the escape; taking both at once lets a pipe right after
        // them split the row.
        if (c == '\\' && k + 1 < s.size() && (s[k + 1] == '|' || s[k + 1] == '\\')) {
            if (s[k + 1] == '|')
                cell += '|';
            else
                cell += "\\\\";
            k += 2;
            continue;
        }
        if (c == '|') {
            cells.emplace_back(trim(cell));
            cell.clear();
        } else {
            cell += c;
        }
        ++k;
    }
    cells.emplace_back(trim(cell));
    return cells;
}

// Each cell must be dashes with optional colons at its ends, or the row is refused as a whole.
// ":---:" gives center and "---:" right; ":---" and "---" leave the alignment unset.
std::optional<std::vector<std::optional<doc::ParaAlign>>> parse_table_delimiter_row(std::string_view line)
{
    if (line.find('-') == std::string_view::npos)
        return std::nullopt;
    std::vector<std::optional<doc::ParaAlign>> aligns;
    for (const auto& raw : split_table_row(line)) {
        const std::string_view cell = trim(raw);
        std::string_view core = cell;
        while (core.starts_with(':'))
            core.remove_prefix(1);
        while (core.ends_with(':'))
            core.remove_suffix(1);
        if (core.empty() || core.find_first_not_of('-') != std::string_view::npos)
            return std::nullopt;
        if (cell.ends_with(':'))
            aligns.emplace_back(cell.starts_with(':') ? doc::ParaAlign::Center : doc::ParaAlign::Right);
        else
            aligns.emplace_back(std::nullopt);
    }
    return aligns;
}

// The cell gets one paragraph even when its text is empty.
flow::FlowCell markdown_table_cell(std::size_t depth, std::string_view text, bool header,
                                   std::optional<doc::ParaAlign> align)
{
    flow::FlowCell cell;
    FlowPara para;
    para.inlines = parse_markdown_inline(text, flow::SpanStyle{}, depth);
    para.align = align;
    cell.blocks.emplace_back(std::move(para));
    cell.header = header;
    return cell;
}

// The entry point for the whole text as well as for nested content. Quotes and lists call it with
// depth + 1, and that count is what bounds the recursion.
std::vector<FlowBlock> parse_markdown_blocks(std::span<const std::string_view> lines, std::size_t depth,
                                             std::uint8_t list_level)
{
    return BlockParser(lines, depth, list_level).run();
}

// Splits the text into lines and parses them at depth 0. The text has to stay alive throughout, as
// do the rewritten lines.
flow::FlowDoc parse_markdown(std::string_view text)
{
    if (text.size() > 2 && text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Lines are views of the text; only those with tabs in their indentation are rewritten, and a
    // deque keeps the rewritten ones where the views point.
    std::deque<std::string> expanded;
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (true) {
        const std::size_t lf = text.find('\n', from);
        std::string_view piece = text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
        // Makes CRLF files read like LF ones; a carriage return left in place would end up in code
        // lines.
        while (piece.ends_with('\r'))
            piece.remove_suffix(1);
        if (needs_tab_expansion(piece))
            lines.push_back(expanded.emplace_back(expand_leading_tabs(piece)));
        else
            lines.push_back(piece);
        // The piece after the last newline is added too. For text that ends in a newline it is an
        // empty line, which adds no block.
        if (lf == std::string_view::npos)
            break;
        from = lf + 1;
    }
    flow::FlowDoc doc;
    doc.blocks = parse_markdown_blocks(lines, 0, 0);
    // Blank input still gives a document with one empty paragraph.
    if (doc.blocks.empty())
        doc.blocks.emplace_back(FlowPara{});
    return doc;
}

doc::Document read_markdown(std::string_view text) { return read_markdown_with_section(text, doc::SectionProps{}); }

doc::Document read_markdown_with_section(std::string_view text, const doc::SectionProps& section)
{
    return flow::blocks_to_document(parse_markdown(text), section);
}

}
