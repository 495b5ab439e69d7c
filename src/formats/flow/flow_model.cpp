/*
 * Builds, trims and flattens the contents of the flow model, and interprets the CSS colours, font
 * families and style names met on the way. Runs of text are joined in push_text_run, which
 * inlines_with_equations_as_text uses to merge equations with their neighbours. Plain text comes
 * from one mutual recursion between blocks and cells, bounded by a nesting depth. expand_row_spans
 * edits its rows in place from top to bottom and counts placeholders it inserted earlier as
 * columns. Nothing is kept between calls.
 */
#include "formats/flow/flow_model.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/props/prop_values.h"
#include "formats/flow/limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace calvera::formats::flow {

// FlowBlock declares its moves noexcept, so a variant move that threw would end the program. These
// checks turn a member type that breaks the promise into a compile error.
static_assert(std::is_nothrow_move_constructible_v<FlowBlock::Value>);
static_assert(std::is_nothrow_move_assignable_v<FlowBlock::Value>);

FlowBlock::FlowBlock(const FlowBlock& other) = default;
FlowBlock::FlowBlock(FlowBlock&& other) noexcept = default;
FlowBlock& FlowBlock::operator=(const FlowBlock& other) = default;
FlowBlock& FlowBlock::operator=(FlowBlock&& other) noexcept = default;
FlowBlock::~FlowBlock() = default;

bool operator==(const FlowBlock& a, const FlowBlock& b) = default;

namespace {

// At least one column per cell, so the column sums in expand_row_spans grow with each cell.
std::uint32_t clamped_span(std::uint32_t span) { return std::clamp<std::uint32_t>(span, 1, kMaxColSpan); }

bool contains_char(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// Works on whole scalars, so a multi-byte character in the set is removed entirely. The offset is
// advanced first and the text erased once, and a byte that is not valid UTF-8 ends the trimming.
void trim_front(std::string& text, std::u32string_view set)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto decoded = base::utf8::decode(text, offset);
        if (!decoded.valid || !contains_char(set, decoded.scalar))
            break;
        offset += decoded.length;
    }
    text.erase(0, offset);
}

void trim_back(std::string& text, std::u32string_view set)
{
    std::size_t end = text.size();
    while (end > 0) {
        // Steps back to the start of the previous character before decoding, since decoding only
        // runs forwards.
        const std::size_t start = base::utf8::prev_boundary(text, end);
        const auto decoded = base::utf8::decode(text, start);
        if (!decoded.valid || !contains_char(set, decoded.scalar))
            break;
        end = start;
    }
    text.erase(end);
}

// A CSS number, or none for anything else ("1e3" and "+5" are numbers, "abc" and "" are not).
std::optional<double> css_number(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return base::parse_finite_number(text);
}

// Clamping comes before the cast, so the rounded result fits a byte: 300 gives 255, and 10% gives
// 25.5, which rounds to 26.
std::optional<std::uint8_t> css_channel(std::string_view component)
{
    component = base::trim_whitespace(component);
    double value = 0;
    if (component.ends_with('%')) {
        const auto number = css_number(component.substr(0, component.size() - 1));
        if (!number)
            return std::nullopt;
        // 2.55 per percent, computed as 255 / 100 so that 50% is exactly 127.5 and rounds up.
        value = std::clamp(*number, 0.0, 100.0) * 255.0 / 100.0;
    } else {
        const auto number = css_number(component);
        if (!number)
            return std::nullopt;
        value = std::clamp(*number, 0.0, 255.0);
    }
    return static_cast<std::uint8_t>(std::lround(value));
}

struct NamedColor {
    std::string_view name;
    doc::Rgb rgb;
};
// Names must be lower case, as parse_css_color compares them exactly with text it has already
// lowered.
constexpr NamedColor kCssNames[] = {
    {"red", {0xFF, 0x00, 0x00}},    {"lime", {0x00, 0xFF, 0x00}},    {"blue", {0x00, 0x00, 0xFF}},
    {"cyan", {0x00, 0xFF, 0xFF}},   {"aqua", {0x00, 0xFF, 0xFF}},    {"gray", {0x80, 0x80, 0x80}},
    {"grey", {0x80, 0x80, 0x80}},   {"navy", {0x00, 0x00, 0x80}},    {"teal", {0x00, 0x80, 0x80}},
    {"black", {0x00, 0x00, 0x00}},  {"white", {0xFF, 0xFF, 0xFF}},   {"green", {0x00, 0x80, 0x00}},
    {"olive", {0x80, 0x80, 0x00}},  {"yellow", {0xFF, 0xFF, 0x00}},  {"silver", {0xC0, 0xC0, 0xC0}},
    {"maroon", {0x80, 0x00, 0x00}}, {"purple", {0x80, 0x00, 0x80}},  {"orange", {0xFF, 0xA5, 0x00}},
    {"magenta", {0xFF, 0x00, 0xFF}}, {"fuchsia", {0xFF, 0x00, 0xFF}},
};

}

void push_text_run(std::vector<FlowInline>& inlines, std::string_view text, const SpanStyle& style)
{
    if (text.empty())
        return;
    if (!inlines.empty()) {
        // Style equality covers link, ins and del as well, so text never joins across the edge of
        // a link or a tracked change.
        if (auto* last = std::get_if<FlowSpan>(&inlines.back().value); last && last->style == style) {
            last->text += text;
            return;
        }
    }
    inlines.push_back(FlowInline{FlowSpan{std::string(text), style}});
}

std::string para_text(const FlowPara& para)
{
    std::string out;
    for (const auto& item : para.inlines) {
        if (const auto* span = std::get_if<FlowSpan>(&item.value))
            out += span->text;
        else if (const auto* equation = std::get_if<FlowInline::Equation>(&item.value))
            out += equation->linear;
    }
    return out;
}

std::string para_text_symbols_mapped(const FlowPara& para)
{
    std::string out;
    for (const auto& item : para.inlines) {
        if (const auto* span = std::get_if<FlowSpan>(&item.value)) {
            // Mapped span by span, because the font that decides what the characters show stands
            // on the span. Equation text has no font and is taken as it is.
            if (span->style.font && doc::symbol_font_table(span->style.font.view()))
                out += doc::symbol_text_to_unicode(span->text, span->style.font.view());
            else
                out += span->text;
        } else if (const auto* equation = std::get_if<FlowInline::Equation>(&item.value)) {
            out += equation->linear;
        }
    }
    return out;
}

// With a space in the leading set, the spans " " and " a" become the single span "a". An empty
// span at either edge is removed even when the sets are empty.
void trim_para_edges(FlowPara& para, std::u32string_view leading, std::u32string_view trailing)
{
    auto& inlines = para.inlines;
    while (!inlines.empty()) {
        auto* span = std::get_if<FlowSpan>(&inlines.front().value);
        if (!span)
            break;
        trim_front(span->text, leading);
        if (!span->text.empty())
            break;
        inlines.erase(inlines.begin());
    }
    // Works on what the first loop left, so a paragraph of nothing but trimmed characters may
    // already be empty here.
    while (!inlines.empty()) {
        auto* span = std::get_if<FlowSpan>(&inlines.back().value);
        if (!span)
            break;
        trim_back(span->text, trailing);
        if (!span->text.empty())
            break;
        inlines.pop_back();
    }
}

namespace {

// Declared ahead because cells hold blocks and blocks hold tables: this function and cell_texts_of
// call each other.
void plain_text_of(std::span<const FlowBlock> blocks, std::string& out, std::size_t nesting);

std::vector<std::string> cell_texts_of(std::span<const FlowRow> rows, std::size_t nesting)
{
    std::vector<std::string> texts;
    for (const auto& row : rows) {
        for (const auto& cell : row.cells) {
            std::string text;
            // Past the limit the text stays empty but is still added, so the result keeps one
            // entry per cell and indexes stay in step with the cells.
            if (nesting < kMaxNesting)
                plain_text_of(cell.blocks, text, nesting + 1);
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

void plain_text_of(std::span<const FlowBlock> blocks, std::string& out, std::size_t nesting)
{
    // A flag rather than a test for empty output, so an empty first paragraph still counts as a
    // line: "" and "a" give a line feed followed by "a".
    bool first = true;
    for (const auto& block : blocks) {
        if (!first)
            out += '\n';
        first = false;
        if (const auto* para = block.para()) {
            out += para_text(*para);
            continue;
        }
        // Line feeds inside a cell are kept, so a cell with several blocks spreads the table over
        // several lines.
        const auto texts = cell_texts_of(block.table()->rows, nesting);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0)
                out += ' ';
            out += texts[i];
        }
    }
}

}

std::string blocks_plain_text(std::span<const FlowBlock> blocks)
{
    std::string out;
    plain_text_of(blocks, out, 0);
    return out;
}

std::vector<std::string> table_cell_texts(std::span<const FlowRow> rows) { return cell_texts_of(rows, 0); }

// Opens one level only: a table inside a cell comes out as a table block of its own.
std::vector<FlowBlock> table_cell_blocks(std::span<const FlowRow> rows)
{
    std::vector<FlowBlock> out;
    for (const auto& row : rows)
        for (const auto& cell : row.cells)
            out.insert(out.end(), cell.blocks.begin(), cell.blocks.end());
    return out;
}

// The row spans themselves stay set, so call this once per table; a second call would insert a
// second set of placeholders.
void expand_row_spans(std::vector<FlowRow>& rows)
{
    std::size_t considered = 0;
    // Goes from the top down so that by the time a row is scanned it already holds the
    // placeholders from above, and the columns of its own cells come out right.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::uint32_t column = 0;
        // Index-based: inserting into later rows never touches this one, but keep no reference
        // into `rows` across the inner loop all the same.
        for (std::size_t i = 0; i < rows[r].cells.size(); ++i) {
            const FlowCell& cell = rows[r].cells[i];
            const std::uint32_t span = clamped_span(cell.col_span);
            const std::uint32_t start = column;
            column += span;
            if (cell.row_span <= 1 || cell.merged)
                continue;
            // The count includes the cell's own row: a span of 3 reaches rows r + 1 and r + 2.
            const std::size_t covered = std::min(cell.row_span, kMaxRowSpan);
            for (std::size_t next = r + 1; next < r + covered && next < rows.size(); ++next) {
                // Counts rows visited, including those skipped for their size just below, so the
                // work stays bounded. Reaching the limit ends the whole call and leaves later
                // spans without placeholders.
                if (++considered > kMaxRowSpanInsertions)
                    return;
                auto& cells = rows[next].cells;
                if (cells.size() >= kMaxCellsForPlaceholder)
                    continue;
                std::size_t at = 0;
                std::uint32_t sum = 0;
                // Finds the first position at or past the starting column. For a cell that starts
                // in column 1, a lower row holding one single-column cell gets the placeholder
                // after it. A wider cell that crosses the column is not split; the placeholder
                // follows it, and in a row that is too short it goes at the end.
                while (at < cells.size() && sum < start) {
                    sum += clamped_span(cells[at].col_span);
                    ++at;
                }
                FlowCell placeholder;
                // Takes the clamped width of the cell above, so the cells to its right keep their
                // columns.
                placeholder.col_span = span;
                placeholder.merged = true;
                cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(at), std::move(placeholder));
            }
        }
    }
}

std::vector<FlowInline> inlines_with_equations_as_text(const std::vector<FlowInline>& inlines)
{
    const bool any_equation = std::any_of(inlines.begin(), inlines.end(), [](const FlowInline& item) {
        return std::holds_alternative<FlowInline::Equation>(item.value);
    });
    if (!any_equation)
        return inlines;
    std::vector<FlowInline> out;
    out.reserve(inlines.size());
    for (const auto& item : inlines) {
        // Equations and spans both go through push_text_run, so "a", an equation "x" and "b"
        // become one span "axb" when both neighbours have the default style.
        if (const auto* equation = std::get_if<FlowInline::Equation>(&item.value))
            push_text_run(out, equation->linear, SpanStyle{});
        else if (const auto* span = std::get_if<FlowSpan>(&item.value))
            push_text_run(out, span->text, span->style);
        else
            out.push_back(item);
    }
    return out;
}

std::optional<doc::Rgb> parse_css_color(std::string_view text)
{
    const std::string lower = base::to_ascii_lower(base::trim_whitespace(text));
    // A view into lower, which therefore has to stay alive and unchanged to the end of the
    // function.
    std::string_view s = lower;
    if (s.empty())
        return std::nullopt;
    if (s.front() == '#') {
        const std::string_view digits = s.substr(1);
        if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(),
                                              [](char c) { return base::ascii_hex_value(c) >= 0; })) {
            const auto channel = [&](std::size_t i) {
                // Multiplying by 17 doubles the digit: f gives 15 * 17 = 255, and 8 gives 136,
                // which is 0x88.
                return static_cast<std::uint8_t>(base::ascii_hex_value(digits[i]) * 17);
            };
            return doc::Rgb{channel(0), channel(1), channel(2)};
        }
        return doc::parse_color(s);
    }
    // The length of the prefix doubles as the test, 0 meaning neither form.
    const std::size_t open = s.starts_with("rgb(") ? 4 : s.starts_with("rgba(") ? 5 : 0;
    if (open > 0) {
        std::string_view rest = s.substr(open);
        // The closing bracket is removed when present but not required.
        while (rest.ends_with(')'))
            rest.remove_suffix(1);
        std::array<std::uint8_t, 3> channels{};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t comma = rest.find(',');
            const std::string_view component = rest.substr(0, comma);
            // The first two channels must be followed by a comma, so a form separated by spaces
            // gives none. The third ends at a comma or at the end of the text, which is how alpha
            // is ignored: "rgba(255,0,0,0.5)" gives 255, 0, 0.
            if (i < 2 && comma == std::string_view::npos)
                return std::nullopt;
            const auto channel = css_channel(component);
            if (!channel)
                return std::nullopt;
            channels[i] = *channel;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return doc::Rgb{channels[0], channels[1], channels[2]};
    }
    for (const auto& named : kCssNames) {
        if (named.name == s)
            return named.rgb;
    }
    return std::nullopt;
}

bool is_monospace_font(std::string_view family)
{
    std::string lower = base::to_ascii_lower(family);
    // "Unicode" in a name (Arial Unicode MS, Lucida Sans Unicode) says nothing of the pitch.
    for (auto at = lower.find("unicode"); at != std::string::npos; at = lower.find("unicode", at))
        lower.erase(at, 7);
    // "code" also occurs inside "unicode", so that word has to be gone by now. The parts match
    // anywhere, so a family list that ends in "monospace" counts too.
    for (std::string_view part : {"courier", "mono", "consolas", "menlo", "code"}) {
        if (lower.find(part) != std::string::npos)
            return true;
    }
    // None of the parts above occurs in this name, so it has its own test, and only as the whole
    // name.
    return lower == "monaco";
}

bool is_code_style_name(std::string_view name)
{
    // Case, spaces, hyphens and underscores are dropped, so "Source Code" and "source-code" both
    // become "sourcecode".
    std::string folded;
    for (char c : name) {
        if (c != ' ' && c != '-' && c != '_')
            folded += base::ascii_lower(c);
    }
    // Whole names except for the last test, so "Zip Code" is not code, while "HTML Preformatted"
    // is.
    return folded == "code" || folded == "sourcecode" || folded == "plaintext" || folded == "codeblock" ||
           folded.find("preformatted") != std::string::npos;
}

}
