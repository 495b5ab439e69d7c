/*
 * Commands that sort a table's rows, build tables from presets, sizes or selected paragraphs, turn
 * a table back into paragraphs, insert a formula field, and set cell margins and borders. A
 * command reads its parameters with a fallback or a bad-params error, finds its table or insertion
 * point, then edits the document held by the session. Sorting and formulas look for a language in
 * the document first and the session's locale last, because it decides how cell text is read as a
 * number. Commands that put in or replace blocks also set a new caret, as the old paths no longer
 * fit.
 */
#include "engine/cmd/table/table.h"
#include "engine/cmd/table/table_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/text/collation.h"
#include "doc/edit/edit.h"
#include "doc/props/prop_values.h"
#include "doc/props/resolve.h"
#include "doc/section.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "doc/edit/table_edit.h"
#include "engine/cmd/edit/caret.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_access.h"
#include "engine/cmd/table/table_formula.h"
#include "engine/cmd/table/table_styles.h"
#include "engine/executor.h"
#include "engine/params.h"
#include "engine/session.h"
#include "jsonform/props_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace calvera::engine {

namespace {

// --- Sort ------------------------------------------------------------------------------------

struct SortKey {
    // Chooses which of the other two fields counts: when set, `number` holds the key and `text`
    // stays empty; otherwise `text` holds it and `number` stays 0.
    bool is_number = false;
    double number = 0;
    doc::CollationKey text;
};

// Numbers before texts; numbers by the total order of doubles; texts by their collation keys.
int compare_keys(const SortKey& a, const SortKey& b)
{
    if (a.is_number != b.is_number)
        return a.is_number ? -1 : 1;
    if (a.is_number) {
        // Gives every pair of doubles an order, with -0.0 before 0.0, so the comparison stays
        // consistent for the sort.
        const auto order = std::strong_order(a.number, b.number);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Secondaries are looked at only when the primaries are equal, and the text itself only when
    // both are, so two different texts with the same weights still get a fixed order.
    const auto order = std::tie(a.text.primaries, a.text.secondaries, a.text.text) <=>
                       std::tie(b.text.primaries, b.text.secondaries, b.text.text);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Joins language and region with a hyphen: "en" and "US" give "en-US", "en" alone gives "en".
// Without a language the region is ignored and none comes back.
std::optional<std::string> session_language(const Session& session)
{
    if (session.locale.language.empty())
        return std::nullopt;
    if (session.locale.region.empty())
        return session.locale.language;
    return session.locale.language + "-" + session.locale.region;
}

// Takes the language that the "Normal" style resolves to with no direct character properties on
// top; none when nothing in that resolution sets one.
std::optional<std::string> document_language(const Session& session)
{
    const auto resolved = doc::resolve_char_style(*session.document.styles, "Normal", nullptr, doc::CharProps{});
    if (resolved.lang)
        return std::string(*resolved.lang);
    return std::nullopt;
}

}

// Sorts the body rows by the cell at index `column`, counted in cells of each row and not in grid
// columns. It builds one key per row, orders groups of rows by those keys, then moves the rows
// into place, so nothing in the document changes until all keys are ready.
[[nodiscard]] Result<json::Value> table_sort(Session& session, const json::Value& params)
{
    std::size_t column = 0;
    // A missing, negative or non-finite number leaves column 0. The cap at 1e9 comes before the
    // cast because converting a double too large for the integer type is undefined. A fraction is
    // cut off: 2.7 means column 2.
    if (const auto number = number_param(params, "column"); number && std::isfinite(*number) && *number >= 0)
        column = static_cast<std::size_t>(std::min(*number, 1e9));
    const bool descending = bool_param(params, "descending").value_or(false);
    const auto header_param = bool_param(params, "header");
    const TableCaret caret = TRY(require_table_caret(session));
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(CommandError::failed(std::string(kNoTable)));
    // An explicit `header` parameter wins; without it, the first row's own header mark decides.
    const bool header = header_param.value_or(!table->rows.empty() && table->rows.front().props.header);
    // Offset between keys and rows from here on: `keys[i]` belongs to table row `skip + i`.
    const std::size_t skip = header && !table->rows.empty() ? 1 : 0;
    const auto& styles = *session.document.styles;

    // One fallback language for the column: the first body cell there that has a language, then
    // the document's, then the session's. A cell with its own language still uses that one for its
    // key below.
    std::optional<std::string> table_language;
    for (std::size_t r = skip; r < table->rows.size() && !table_language; ++r)
        if (column < table->rows[r].cells.size())
            table_language = cell_language(table->rows[r].cells[column], styles);
    if (!table_language)
        table_language = document_language(session);
    if (!table_language)
        table_language = session_language(session);

    std::vector<SortKey> keys;
    for (std::size_t r = skip; r < table->rows.size(); ++r) {
        // A row too short to have this column keeps an empty text and still gets a key, since the
        // later steps need exactly one key per body row.
        const auto& cells = table->rows[r].cells;
        std::string text;
        std::optional<std::string> language = table_language;
        if (column < cells.size()) {
            text = cell_text(cells[column]);
            if (auto own = cell_language(cells[column], styles))
                language = std::move(own);
        }
        const std::string_view trimmed = base::trim_whitespace(text);
        const std::optional<std::string_view> lang =
            language ? std::optional<std::string_view>(*language) : std::nullopt;
        SortKey key;
        // A value that parses but isn't finite is sorted as text.
        if (const auto number = parse_cell_number(trimmed, lang); number && std::isfinite(*number)) {
            key.is_number = true;
            key.number = *number;
        } else {
            key.text = doc::collation_key(trimmed, lang);
        }
        keys.push_back(std::move(key));
    }

    // Rows joined by a vertical merge move as one group, ordered by the key of its first row, so that
    // no merge is cut apart or left to continue under a row it never started in.
    std::vector<bool> joins_above(keys.size(), false);
    std::vector<std::size_t> group_starts;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The `i > 0` test makes the first body row start a group even when it continues a merge
        // from the header. Otherwise that row would belong to no group and never reach `sorted`.
        joins_above[i] = i > 0 && doc::row_continues_merge(*table, skip + i);
        if (!joins_above[i])
            group_starts.push_back(i);
    }
    // Descending turns the comparison round instead of reversing the result, so groups with equal
    // keys keep their present order both ways. It also puts texts first: 3, "b", 10 becomes 3, 10,
    // "b" ascending and "b", 10, 3 descending.
    std::stable_sort(group_starts.begin(), group_starts.end(), [&](std::size_t a, std::size_t b) {
        const int c = compare_keys(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });

    // Keys and groups must be complete by now, because the loop below moves the rows out of the
    // table they were read from.
    doc::Table* target = TRY(doc::table_mut_at(session.document, caret.story, caret.table));
    std::vector<doc::Row> sorted;
    sorted.reserve(keys.size());
    for (const std::size_t first : group_starts) {
        std::size_t i = first;
        // Takes the group's first row, then each following row joined to it. With three rows where
        // only the second joins above, the groups start at 0 and 2; if group 2 sorts first, the
        // rows come out as 2, 0, 1.
        do {
            sorted.push_back(std::move(target->rows[skip + i]));
            ++i;
        } while (i < keys.size() && joins_above[i]);
    }
    // `sorted` holds one row per key, so this fills exactly the rows after the header and leaves
    // the header where it is.
    std::move(sorted.begin(), sorted.end(), target->rows.begin() + static_cast<std::ptrdiff_t>(skip));
    // A merge the header row starts cannot follow its rows into the sorted body.
    doc::mend_all_vertical_merges(*target);
    TRY(touch_table_paragraphs(session, caret.table));
    return selection_to_json(session);
}

namespace {

// --- Inserting tables --------------------------------------------------------------------------

// Splits the paragraph at a position inside it and puts the table between the halves; at offset 0
// the table goes before the paragraph. Returns the table's path.
[[nodiscard]] Result<doc::BlockPath> place_table(Session& session, const doc::Pos& at, doc::Table table, bool split_at_start)
{
    // With `split_at_start` the split happens at offset 0 too, which leaves an empty paragraph in
    // front of the table.
    doc::BlockPath path = at.path;
    if (at.off > 0 || split_at_start) {
        // The table takes the second half's path and pushes that half down. Splitting paragraph 4
        // in its middle gives 4 and 5; the table goes in at 5 and the second half ends at 6.
        const doc::Pos second = TRY(doc::split_paragraph_at(session.document, at));
        path = second.path;
    }
    TRY(doc::insert_block_at(session.document, at.story, path, doc::Block(std::move(table))));
    auto first = path;
    // Adds row 0, cell 0 and block 0 to the table's path, so a table at {4} puts the caret in the
    // paragraph at {4, 0, 0, 0}.
    first.insert(first.end(), {0, 0, 0});
    session.selection = selection_caret(doc::Pos{at.story, first, 0});
    return path;
}

// The views point at string literals, so nothing here owns text. Rows may differ in length; the
// widest one sets the table's column count.
struct QuickTable {
    std::vector<std::vector<std::string_view>> rows;
    std::string_view style;
};

// Any kind other than "matrix" and "calendar" gets the item list at the end, including the
// caller's default "tabular".
QuickTable quick_table(std::string_view kind)
{
    if (kind == "matrix")
        return {{{"", "Column A", "Column B", "Column C"},
                 {"Row 1", "1", "2", "3"},
                 {"Row 2", "4", "5", "6"},
                 {"Row 3", "7", "8", "9"}},
                "GridTable4AccentBlue"};
    if (kind == "calendar")
        return {{{"M", "T", "W", "T", "F", "S", "S"},
                 {"", "", "1", "2", "3", "4", "5"},
                 {"6", "7", "8", "9", "10", "11", "12"},
                 {"13", "14", "15", "16", "17", "18", "19"},
                 {"20", "21", "22", "23", "24", "25", "26"},
                 {"27", "28", "29", "30", "31", "", ""},
                 {""}},
                "GridTable1Light"};
    return {{{"Item", "Needed"},
             {"Books", "1"},
             {"Magazines", "3"},
             {"Notebooks", "1"},
             {"Paper pads", "1"},
             {"Pens", "3"},
             {"Pencils", "2"}},
            "GridTable4AccentBlue"};
}

// Replaces all blocks of the cell with a single paragraph. An empty text also gives a paragraph,
// so the cell is never left without one.
void fill_cell(doc::Cell& cell, std::string_view text)
{
    cell.blocks.clear();
    cell.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, doc::CharProps{}))));
}

}

// Builds a preset table at the full width available at the caret. Cells beyond the end of a short
// preset row, such as the calendar's last row with its one entry, stay as `new_table` made them.
[[nodiscard]] Result<json::Value> table_quick(Session& session, const json::Value& params)
{
    const QuickTable content = quick_table(text_param(params, "kind").value_or("tabular"));
    std::size_t columns = 0;
    for (const auto& row : content.rows)
        columns = std::max(columns, row.size());
    doc::Table table = doc::new_table(content.rows.size(), columns, available_width_at_caret(session));
    table.props.style = doc::OptStr(std::string(content.style));
    for (std::size_t r = 0; r < content.rows.size(); ++r)
        for (std::size_t c = 0; c < content.rows[r].size() && c < table.rows[r].cells.size(); ++c)
            fill_cell(table.rows[r].cells[c], content.rows[r][c]);
    // `front()` needs at least one row, so a new preset must have one too.
    table.rows.front().props.header = true;
    const doc::Pos at = TRY(insertion_point(session));
    TRY(place_table(session, at, std::move(table), true));
    return selection_to_json(session);
}

// Inserts an empty table and, unlike the other commands that build one, returns the table's path
// and not the selection. An unknown style fails before the document is touched.
[[nodiscard]] Result<json::Value> insert_table(Session& session, const json::Value& params)
{
    // A missing, negative or non-finite number gives 2; anything else is cut off to a whole number
    // and held between 1 and `most`. For rows, 0 and 0.5 give 1, and 5000 gives 1000.
    auto count = [&](std::string_view key, std::size_t most) -> std::size_t {
        const auto number = number_param(params, key);
        if (!number || !std::isfinite(*number) || *number < 0)
            return 2;
        return std::clamp<std::size_t>(static_cast<std::size_t>(std::min(*number, 1e9)), 1, most);
    };
    const std::size_t rows = count("rows", 1000);
    const std::size_t cols = count("cols", doc::kMaxGridColumns);
    const auto sections = doc::section_list(session.document);
    const float width = sections.empty() ? doc::kMinTextExtent : doc::section_text_width(sections.front().props);
    doc::Table table = doc::new_table(rows, cols, width);
    if (const auto style = text_param(params, "style")) {
        const auto* found = doc::style_by_id(*session.document.styles, *style);
        if (!found)
            return tl::make_unexpected(CommandError::bad_params(fmt::format("no table style `{}`", *style)));
        table.props.style = doc::OptStr(found->id);
    }
    // A reference into the session's selection, which `place_table` later replaces, so the
    // paragraph that decides the table's direction has to be looked up before that call.
    const auto& focus = session.selection.focus;
    if (const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path))
        table.props.bidiVisual = paragraph_is_rtl(session.document, *paragraph);
    const doc::Pos at = TRY(insertion_point(session));
    const doc::BlockPath path = TRY(place_table(session, at, std::move(table), false));
    json::Value array = json::Value::array();
    for (const std::uint32_t index : path)
        array.push(json::Value(static_cast<std::uint64_t>(index)));
    return json::Value::object({{"table", std::move(array)}});
}

namespace {

// --- Conversion and formula --------------------------------------------------------------------

}

// Replaces the caret's table with plain paragraphs, at least one per row. The cells' texts are
// joined by the separator, and the result is cut at each line feed.
[[nodiscard]] Result<json::Value> table_to_text(Session& session, const json::Value& params)
{
    const std::string_view kind = text_param(params, "separator").value_or("tab");
    // Any kind other than "paragraph" and "comma" falls back to a tab. The line feed used for
    // "paragraph" is what the loop below cuts at, so each cell then starts its own paragraph.
    const char separator = kind == "paragraph" ? '\n' : (kind == "comma" ? ',' : '\t');
    const TableCaret caret = TRY(require_table_caret(session));
    const auto* found = doc::table_at(session.document, caret.story, caret.table);
    if (!found)
        return tl::make_unexpected(CommandError::failed(std::string(kNoTable)));
    // A copy, because the block that `found` points into is removed next while its rows are still
    // needed.
    const doc::Table table = *found;
    auto removed = doc::remove_block_at(session.document, caret.story, caret.table);
    if (!removed)
        return tl::make_unexpected(command_error_from_doc(removed.error()));
    std::uint32_t index = caret.table.back();
    for (const auto& row : table.rows) {
        std::string text;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            if (c > 0)
                text += separator;
            text += cell_text(row.cells[c]);
        }
        std::size_t from = 0;
        // `cell_text` joins a cell's paragraphs with line feeds, so one row can give several
        // paragraphs for any separator. Cells "a\nb" and "c" with a tab give "a" and "b\tc". An
        // empty row text still passes through once and gives an empty paragraph.
        while (true) {
            const std::size_t cut = text.find('\n', from);
            const std::string_view piece = std::string_view(text).substr(from, cut == std::string::npos ? std::string::npos : cut - from);
            TRY(doc::insert_block_at(session.document, caret.story, doc::with_last_index(caret.table, index++),
                                     doc::Block(doc::paragraph_from_text(piece, doc::CharProps{}))));
            if (cut == std::string::npos)
                break;
            from = cut + 1;
        }
    }
    // The table's old path now names the first new paragraph, since the inserts started at that
    // index.
    session.selection = selection_caret(doc::Pos{caret.story, caret.table, 0});
    return selection_to_json(session);
}

// Turns each paragraph the selection touches, whole even if only partly selected, into a table row
// split at the separator. The checks and the table itself are finished before the first paragraph
// is removed, so a refused selection leaves the document unchanged.
[[nodiscard]] Result<json::Value> text_to_table(Session& session, const json::Value& params)
{
    const char separator = text_param(params, "separator") == std::optional<std::string_view>("comma") ? ',' : '\t';
    const auto [start, end] = selection_range(session.selection);
    // Both ends must be siblings: same story and same path except for the last entry. The size
    // tests come first because `std::equal` reads as many entries of the end's path as the start's
    // has before its last.
    if (!(start.story == end.story) || start.path.size() != end.path.size() || start.path.empty() ||
        !std::equal(start.path.begin(), start.path.end() - 1, end.path.begin()))
        return tl::make_unexpected(CommandError::failed("select paragraphs to convert"));
    std::vector<std::string> texts;
    std::size_t columns = 1;
    for (std::uint32_t i = start.path.back(); i <= end.path.back(); ++i) {
        const auto* block = doc::block_at(session.document, start.story, doc::with_last_index(start.path, i));
        if (!block || !block->is_paragraph())
            return tl::make_unexpected(CommandError::failed("select only paragraphs to convert"));
        texts.push_back(doc::visible_text(*block->paragraph()));
        // One more column than separators: "a\tb\tc" has two tabs and needs three. The widest
        // paragraph decides.
        columns = std::max<std::size_t>(columns, std::count(texts.back().begin(), texts.back().end(), separator) + 1);
    }
    if (columns > doc::kMaxGridColumns)
        return tl::make_unexpected(CommandError::failed("a table can have at most 63 columns"));
    // More paragraphs than a table has rows would leave text with no row to go to.
    if (texts.size() > doc::kMaxTableRows)
        return tl::make_unexpected(CommandError::failed(
            fmt::format("a table can have at most {} rows", doc::kMaxTableRows)));
    doc::Table table = doc::new_table(texts.size(), columns, available_width_at_caret(session));
    for (std::size_t r = 0; r < texts.size(); ++r) {
        std::size_t from = 0;
        // `c` stays within the row because `columns` is at least the number of pieces in any
        // paragraph. Cells after a shorter paragraph's last piece are left as `new_table` made
        // them.
        for (std::size_t c = 0;; ++c) {
            const std::size_t cut = texts[r].find(separator, from);
            const std::string_view piece = std::string_view(texts[r]).substr(
                from, cut == std::string::npos ? std::string::npos : cut - from);
            fill_cell(table.rows[r].cells[c], base::trim_whitespace(piece));
            if (cut == std::string::npos)
                break;
            from = cut + 1;
        }
    }
    // Runs from last to first so that a removal doesn't shift the paragraphs still to be removed.
    // For paragraphs 3 to 5, `i` starts at 6 and takes the values 5, 4, 3. Testing before the
    // decrement also ends the loop properly when the first index is 0, although `i` is unsigned.
    for (std::uint32_t i = end.path.back() + 1; i-- > start.path.back();) {
        auto removed = doc::remove_block_at(session.document, start.story, doc::with_last_index(start.path, i));
        if (!removed)
            return tl::make_unexpected(command_error_from_doc(removed.error()));
    }
    TRY(doc::insert_block_at(session.document, start.story, start.path, doc::Block(std::move(table))));
    auto first = start.path;
    first.insert(first.end(), {0, 0, 0});
    session.selection = selection_caret(doc::Pos{start.story, first, 0});
    return selection_to_json(session);
}

namespace {

// Functions that may be given by name alone; `table_formula` then adds the range. They are upper
// case because the formula is upper-cased before the lookup.
constexpr std::array<std::string_view, 6> kBareFunctions = {"SUM", "MAX", "MIN", "COUNT", "AVERAGE", "PRODUCT"};

std::string upper_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = base::ascii_upper(c);
    return out;
}

}

// Brings the formula into one form, evaluates it against the caret's cell, and inserts a field
// with both instruction and result at the focus. For example, "sum" becomes "=SUM(ABOVE)" when a
// number stands above in the same column, else "=SUM(LEFT)".
[[nodiscard]] Result<json::Value> table_formula(Session& session, const json::Value& params)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const std::string_view formula = text_param(params, "formula").value_or("=SUM(ABOVE)");
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(CommandError::failed(std::string(kNoTable)));
    auto language = document_language(session);
    if (!language)
        language = session_language(session);
    const std::optional<std::string_view> lang = language ? std::optional<std::string_view>(*language) : std::nullopt;

    std::string_view t = base::trim_whitespace(formula);
    if (t.starts_with("="))
        t.remove_prefix(1);
    std::string instruction;
    bool has_switch = false;
    // Only the part before the `\#` switch is upper-cased; the switch and what follows keep their
    // spelling. `=sum(above) \# "0.00"` becomes `=SUM(ABOVE) \# "0.00"`.
    if (const std::size_t at = t.find("\\#"); at != std::string_view::npos) {
        has_switch = true;
        instruction = "=" + upper_ascii(base::trim_whitespace(t.substr(0, at))) + " " + std::string(t.substr(at));
    } else {
        instruction = "=" + upper_ascii(base::trim_whitespace(t));
    }
    // A view into `instruction`, so it is valid only until `instruction` is assigned again.
    const std::string_view bare = std::string_view(instruction).substr(1);
    if (!has_switch && bare.find('(') == std::string_view::npos &&
        std::find(kBareFunctions.begin(), kBareFunctions.end(), bare) != kBareFunctions.end()) {
        std::string_view direction = "LEFT";
        if (caret.row > 0 && caret.row < table->rows.size()) {
            // Rows are matched by grid column because spans shift cell indexes. If the row above
            // starts with a cell spanning two columns, its second cell stands over the third cell
            // of an unmerged row.
            const std::size_t column = doc::cell_grid_column(*table, caret.row, caret.cell);
            // Goes from the row just above up to row 0 and stops at the first number, so texts or
            // empty cells in between don't prevent ABOVE.
            for (std::size_t r = caret.row; r-- > 0;) {
                const auto index = cell_at_grid_column(table->rows[r], column);
                if (index && cell_text_number(cell_text(table->rows[r].cells[*index]), lang)) {
                    direction = "ABOVE";
                    break;
                }
            }
        }
        // `format` builds the new string completely before the assignment replaces the text that
        // `bare` points into.
        instruction = fmt::format("={}({})", bare, direction);
    }
    // Evaluated before anything is inserted, so a formula that fails leaves the document as it
    // was.
    const std::string result = TRY(
        table_formula_eval(*table, *session.document.styles, lang, caret.row, caret.cell, instruction));
    doc::InlineObject::Field field;
    field.instr = instruction;
    field.result = result;
    const doc::Pos after = TRY(doc::insert_object_at(session.document, session.selection.focus,
                                                     doc::InlineObject(std::move(field)), typing_char_props(session)));
    session.selection = selection_caret(after);
    return json::Value::object({{"formula", instruction}, {"result", result}});
}

namespace {

// --- Tools -------------------------------------------------------------------------------------

}

// Changes only the margins named in the parameters. The others keep the table's own values, or the
// defaults 0, 5.4, 0, 5.4 when the table has none.
[[nodiscard]] Result<json::Value> table_cell_margins(Session& session, const json::Value& params)
{
    const auto caret = table_caret(session);
    if (!caret)
        return tl::make_unexpected(CommandError::not_available("not in a table"));
    const auto* table = doc::table_at(session.document, caret->story, caret->table);
    if (!table)
        return tl::make_unexpected(CommandError::not_available("no table at the selected cell"));
    std::array<float, 4> margins = table->props.cellMargins.value_or(std::array<float, 4>{0, 5.4f, 0, 5.4f});
    // Must stay in the order of the margin array, since index `i` is used for both.
    constexpr std::array<std::string_view, 4> kKeys = {"top", "left", "bottom", "right"};
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const auto* value = params.get(kKeys[i]);
        if (!value)
            continue;
        const auto number = value->is_number() ? value->as_f64() : std::nullopt;
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too.
        if (!number || !(*number >= 0 && *number <= 144))
            return tl::make_unexpected(
                CommandError::bad_params(fmt::format("`{}` must be a number from 0 to 144 points", kKeys[i])));
        // The zero case turns -0.0, which passes the range test, into plain 0.
        margins[i] = *number == 0 ? 0.0f : static_cast<float>(*number);
    }
    // Reached only after every given margin has passed, so one bad value means none are applied.
    doc::Table* target = TRY(doc::table_mut_at(session.document, caret->story, caret->table));
    target->props.cellMargins = margins;
    TRY(touch_table_paragraphs(session, caret->table));
    return selection_to_json(session);
}

// Fills in defaults for kind ("all") and width (0.5) and hands the work to the "table.borders"
// command, whose result it returns unchanged.
[[nodiscard]] Result<json::Value> table_border_painter(Session& session, const json::Value& params)
{
    const std::string_view kind = text_param(params, "kind").value_or("all");
    double width = 0.5;
    // Tested as a float, the type it is narrowed to, so a double that becomes infinite as a float
    // leaves the default 0.5.
    if (const auto number = number_param(params, "width"); number && std::isfinite(static_cast<float>(*number)))
        width = static_cast<float>(*number);
    json::Value color;
    if (const auto text = text_param(params, "color"))
        color = json::Value(*text);
    // The inner command joins this command's undo step, so one undo takes the painting back.
    session.join_next = true;
    return execute(session, "table.borders",
                   json::Value::object({{"kind", kind}, {"width", width}, {"color", std::move(color)}}));
}

}
