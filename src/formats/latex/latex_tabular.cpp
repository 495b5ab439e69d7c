/*
 * Turns a table environment into a FlowTable block and reads column specifications.
 * Parser::table_environment reads the arguments, finds the matching end, splits the tokens between
 * them into rows of cell windows, and gives each cell a Parser of its own, whose blocks move into
 * the table. A cell may hold another table, so depth grows by one per level and bounds the
 * nesting. Row spans are tracked in counters per column that carry over from row to row. The
 * widths from parse_column_spec are used only at the end, when the real number of columns is
 * known.
 */
#include "formats/latex/latex_reader_internal.h"

#include "base/number_text.h"
#include "formats/latex/latex_math.h"
#include "formats/latex/latex_text.h"

namespace calvera::formats::latex {

namespace latex_reader_detail {

namespace {

constexpr std::size_t kMaxColumnSpec = 4096;
// A larger repeat count is taken as this many, so *{1000}{c} counts as 64 columns.
constexpr std::size_t kMaxSpecRepeat = 64;
constexpr std::size_t kMaxSpecWidths = 63;
constexpr std::size_t kMaxTableRows = 32767;
constexpr std::uint32_t kMaxColSpan = 63;
constexpr std::uint32_t kMaxRowSpan = 1000;
constexpr std::size_t kMaxCellTableDepth = 32;

// Tells what can be cut from both ends of a cell. Rules that carry a column range, such as cline,
// are left out because their arguments have to be skipped with them.
bool is_table_filler(const LatexToken& token)
{
    if (token.kind == Kind::Text)
        return base::trim_whitespace(token.text).empty();
    return token.kind == Kind::Command
        && name_in(token.text, {"hline", "toprule", "midrule", "bottomrule", "endhead", "endfoot", "endfirsthead",
                                "endlastfoot", "noalign"});
}

// A count in an argument. With `allow_sign` a "-" is read past: \multirow's negative counts, for
// rows above, are taken by their size.
std::optional<std::uint64_t> read_unsigned(std::string_view text, bool allow_sign)
{
    // Beyond this a count is no number at all, and the caller's default stands.
    constexpr std::uint64_t kMaxCount = 10'000'000'009;
    text = base::trim_whitespace(text);
    if (allow_sign && text.starts_with('-')) {
        text.remove_prefix(1);
        return base::parse_unsigned_number(text, kMaxCount, base::PlusSign::Refused);
    }
    return base::parse_unsigned_number(text, kMaxCount, base::PlusSign::Allowed);
}

struct CellStart {
    Window window;
    std::uint32_t col_span = 1;
    std::uint32_t row_span = 1;
    std::optional<doc::Rgb> background;
};

}

// Expects position to stand at the environment's arguments and leaves it behind the matching end.
void Parser::table_environment(const std::string& name)
{
    (void)optional_argument();
    // These environments take a target width before the specification; if it were not read past,
    // it would be parsed as the columns.
    if (name_in(name, {"tabular*", "tabularx", "tabulary"}))
        (void)next_argument();
    std::string spec_text = argument_source();
    if (spec_text.size() > kMaxColumnSpec)
        spec_text.resize(base::utf8::floor_boundary(spec_text, kMaxColumnSpec));
    const ColumnSpec spec = parse_column_spec(spec_text, 0);

    // The body up to the matching end.
    const std::size_t body_start = position;
    // Without a matching end the body runs to the last token. Only environments of the same name
    // are counted, so a tabular inside a tabular closes the inner one first.
    std::size_t body_end = tokens.size();
    std::size_t level = 0;
    for (std::size_t i = body_start; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::Begin && tokens[i].text == name) {
            ++level;
        } else if (tokens[i].kind == Kind::End && tokens[i].text == name) {
            if (level == 0) {
                body_end = i;
                break;
            }
            --level;
        }
    }
    position = std::min(body_end + 1, tokens.size());
    const Window body = tokens.subspan(body_start, body_end - body_start);
    // The text before the table has to become a block now, or it would land after the table.
    flush_paragraph();

    // Rows and cells.
    std::vector<std::vector<Window>> rows(1);
    std::size_t cell_start = 0;
    std::size_t group = 0;
    std::size_t environment = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const LatexToken& token = body[i];
        if (rows.size() > kMaxTableRows) {
            break;
        }
        switch (token.kind) {
        case Kind::BeginGroup:
            ++group;
            break;
        case Kind::EndGroup:
            // A stray closer leaves the counter at 0; wrapping below it would hide the separators
            // that follow.
            group = group > 0 ? group - 1 : 0;
            break;
        case Kind::Begin:
            ++environment;
            break;
        case Kind::End:
            environment = environment > 0 ? environment - 1 : 0;
            break;
        default:
            break;
        }
        if (group != 0 || environment != 0)
            continue;
        if (is_command(token, "\\") || is_command(token, "tabularnewline")) {
            rows.back().push_back(body.subspan(cell_start, i - cell_start));
            cell_start = i + 1;
            rows.emplace_back();
        } else if (token.kind == Kind::AlignTab) {
            rows.back().push_back(body.subspan(cell_start, i - cell_start));
            cell_start = i + 1;
        }
    }
    rows.back().push_back(body.subspan(std::min(cell_start, body.size())));

    flow::FlowTable table;
    // For each column, the number of rows, the current one included, that a cell from above still
    // covers.
    std::vector<std::uint32_t> covering;
    std::size_t widest = 0;
    for (const auto& row_cells : rows) {
        flow::FlowRow row;
        std::size_t column = 0;
        for (Window cell_tokens : row_cells) {
            // Cleaning: fillers and rule commands with their trim specifications at the start.
            std::size_t first = 0;
            while (first < cell_tokens.size()) {
                const LatexToken& token = cell_tokens[first];
                if (is_table_filler(token)) {
                    ++first;
                    continue;
                }
                // In \cmidrule(lr){1-2} the bracketed text and the group go with the command; left
                // in place they would show up as the cell's text.
                if (token.kind == Kind::Command && name_in(token.text, {"addlinespace", "cmidrule", "cline"})) {
                    ++first;
                    while (first < cell_tokens.size()) {
                        const LatexToken& next = cell_tokens[first];
                        if (is_blank_text(next) || (next.kind == Kind::Text && (next.text.starts_with('(') || next.text.starts_with('[')))) {
                            ++first;
                        } else if (next.kind == Kind::BeginGroup) {
                            while (first < cell_tokens.size() && cell_tokens[first].kind != Kind::EndGroup)
                                ++first;
                            if (first < cell_tokens.size())
                                ++first;
                        } else {
                            break;
                        }
                    }
                    continue;
                }
                break;
            }
            std::size_t last = cell_tokens.size();
            while (last > first && is_table_filler(cell_tokens[last - 1]))
                --last;
            // Each cell starts from default style, list and alignment state, so nothing set in one
            // cell reaches the next.
            Parser cell;
            cell.depth = depth + 1;
            cell.warned_dropped = warned_dropped;
            cell.tokens = cell_tokens.subspan(first, last - first);
            CellStart start{cell.tokens};
            // Leading cell commands may be combined: \multicolumn{2}{c}{\cellcolor{red}x} sets the
            // span, then the loop goes on inside the last argument and finds the colour there.
            // Anything else ends the loop.
            while (true) {
                cell.skip_blank();
                if (cell.position >= cell.tokens.size() || cell.tokens[cell.position].kind != Kind::Command)
                    break;
                const std::string& command = cell.tokens[cell.position].text;
                if (command == "cellcolor") {
                    ++cell.position;
                    // The model is read in a statement of its own because both calls advance
                    // position and the order in which call arguments are evaluated is not fixed.
                    const auto model = cell.optional_argument();
                    start.background = parse_latex_colour(model, cell.argument_plain());
                } else if (command == "multicolumn") {
                    ++cell.position;
                    const auto n = read_unsigned(cell.argument_plain(), false);
                    // The limit is applied before narrowing: 4294967298 gives 63, where narrowing
                    // first would wrap it to 2. A count of 0 or an unreadable one gives 1.
                    start.col_span = std::clamp<std::uint32_t>(n ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, kMaxColSpan)) : 1, 1, kMaxColSpan);
                    (void)cell.next_argument();
                    start.window = cell.next_argument();
                    cell.tokens = start.window;
                    cell.position = 0;
                } else if (command == "multirow" || command == "multirow*") {
                    ++cell.position;
                    (void)cell.optional_argument();
                    // Optional arguments can stand before the count, before the width and before
                    // the text; each place is tried so that the braced arguments keep their roles.
                    const auto n = read_unsigned(cell.argument_plain(), true);
                    start.row_span = std::clamp<std::uint32_t>(n ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, kMaxRowSpan)) : 1, 1, kMaxRowSpan);
                    (void)cell.optional_argument();
                    (void)cell.next_argument();
                    (void)cell.optional_argument();
                    start.window = cell.next_argument();
                    cell.tokens = start.window;
                    cell.position = 0;
                } else {
                    break;
                }
            }
            flow::FlowCell out;
            out.col_span = start.col_span;
            out.row_span = start.row_span;
            out.shading = start.background;
            if (column < covering.size() && covering[column] > 0) {
                out.merged = true;
            } else {
                if (depth < kMaxCellTableDepth) {
                    cell.pending_text.reset();
                    cell.parse_blocks(std::nullopt);
                    // This moves the last open paragraph into blocks, so it has to run before they
                    // are taken.
                    cell.finish_parse();
                    out.blocks = std::move(cell.blocks);
                }
                if (out.row_span > 1) {
                    if (covering.size() < column + out.col_span)
                        covering.resize(column + out.col_span, 0);
                    for (std::size_t k = column; k < column + out.col_span; ++k)
                        covering[k] = out.row_span;
                }
            }
            column += out.col_span;
            row.cells.push_back(std::move(out));
        }
        // The row that set a span is counted too: 3 drops to 2 here, and the next two rows see 2
        // and 1 and are covered.
        for (auto& counter : covering)
            counter = counter > 0 ? counter - 1 : 0;
        bool survives = row.cells.size() >= 2;
        for (const auto& cell : row.cells)
            survives = survives || !cell.blocks.empty() || cell.merged;
        if (!survives)
            continue;
        widest = std::max(widest, column);
        table.rows.push_back(std::move(row));
    }
    if (table.rows.empty())
        return;
    // Widths are kept only if there is one for each column of the widest row; two widths and a row
    // of three cells leave them out.
    if (!spec.widths.empty() && std::min<std::size_t>(spec.columns, kMaxSpecWidths) == spec.widths.size()
        && spec.widths.size() == widest)
        table.widths = spec.widths;
    blocks.emplace_back(std::move(table));
}

}

using latex_reader_detail::kMaxSpecRepeat;
using latex_reader_detail::kMaxSpecWidths;
using latex_reader_detail::read_unsigned;

// Works on decoded characters in one pass and calls itself for the inner part of a repeat.
ColumnSpec parse_column_spec(std::string_view spec, std::size_t depth)
{
    const std::u32string chars = [&] {
        std::u32string out;
        for (std::size_t i = 0; i < spec.size();) {
            const auto d = base::utf8::decode(spec, i);
            out.push_back(d.scalar);
            i += d.length;
        }
        return out;
    }();
    const auto partners = match_brackets(chars, '{', '}');
    // Gives the text inside a group that opens exactly at open, and the index after its closing
    // brace; nothing if the brace is missing or unclosed.
    auto group_text = [&](std::size_t open) -> std::optional<std::pair<std::string, std::size_t>> {
        if (open >= chars.size() || chars[open] != '{' || !partners[open])
            return std::nullopt;
        std::string text;
        for (std::size_t k = open + 1; k < *partners[open]; ++k)
            base::utf8::append(text, chars[k]);
        return std::pair{std::move(text), *partners[open] + 1};
    };
    ColumnSpec result;
    bool widths_dropped = false;
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        // These take an argument but make no column. It is skipped whole, or the b and r in
        // >{\bfseries} would count as columns.
        if (c == '!' || c == '<' || c == '>' || c == '@') {
            if (const auto group = group_text(i + 1)) {
                i = group->second;
                continue;
            }
            ++i;
            continue;
        }
        if (c == '*') {
            const auto count = group_text(i + 1);
            const auto inner = count ? group_text(count->second) : std::nullopt;
            if (!count || !inner) {
                ++i;
                continue;
            }
            const auto n_read = read_unsigned(count->first, false);
            const std::size_t n = std::min<std::size_t>(n_read ? *n_read : 1, kMaxSpecRepeat);
            if (depth >= kMaxLatexDepth) {
                widths_dropped = true;
            } else {
                const ColumnSpec sub = parse_column_spec(inner->first, depth + 1);
                // The total stops at SIZE_MAX instead of wrapping: eleven nested repeats of 64
                // would already give 2 to the power of 66.
                result.columns = sub.columns > 0 && n > (SIZE_MAX - result.columns) / sub.columns
                    ? SIZE_MAX
                    : result.columns + n * sub.columns;
                if (sub.widths.size() == sub.columns && sub.columns > 0) {
                    for (std::size_t k = 0; k < n; ++k)
                        for (const float w : sub.widths)
                            if (result.widths.size() < kMaxSpecWidths)
                                result.widths.push_back(w);
                } else {
                    widths_dropped = true;
                }
            }
            i = inner->second;
            continue;
        }
        if (c == 'p' || c == 'm' || c == 'b') {
            ++result.columns;
            const auto group = group_text(i + 1);
            if (!group) {
                widths_dropped = true;
                ++i;
                continue;
            }
            if (const auto length = parse_tex_length(group->first)) {
                if (result.widths.size() < kMaxSpecWidths)
                    result.widths.push_back(*length + 12);
            } else {
                widths_dropped = true;
            }
            i = group->second;
            continue;
        }
        if (std::u32string_view(U"lcrLCRJSX").find(c) != std::u32string_view::npos) {
            ++result.columns;
            widths_dropped = true;
        }
        ++i;
    }
    // For lp{2cm} there are two columns and one width, so none is returned. The same holds beyond
    // 63 columns, where collecting stops.
    if (widths_dropped || result.widths.size() != result.columns)
        result.widths.clear();
    return result;
}

}
