/*
 * Changes the look and size of the table at the caret: style, shading, borders, alignment,
 * direction, alt text, and row and column sizes. A command first reads and checks its parameters,
 * so a bad one is reported before the table is touched, and then gives change_table a callback
 * that receives the mutable table, the caret and a list of cell indexes. Column widths live in the
 * table's grid, and code that changes the grid calls sync_cell_widths afterwards. The only shared
 * state is the measuring function, which has to be installed before a table can be fitted to its
 * contents.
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

// Null until set_table_measure installs a function. Only the "contents" mode of table_autofit
// calls it, and that mode reports not_available while it is null; the other modes work without it.
TableMeasureFn g_table_measure = nullptr;

// --- Formatting ------------------------------------------------------------------------------

doc::Border line_border(float width, std::optional<doc::Rgb> color)
{
    // A missing color is passed on as an empty optional; no default color is filled in here.
    return doc::Border{doc::BorderStyle::Single, width, color, 0};
}

}

// Resolves the reference to a style id before starting the edit, so an unknown style gives
// bad_params and leaves the table as it was. The table stores just the id, not a copy of the
// style.
[[nodiscard]] Result<json::Value> table_style(Session& session, const json::Value& params)
{
    const std::string_view given = TRY(param_str_required(params, "style"));
    const auto id = table_style_by_ref(*session.document.styles, given);
    if (!id)
        return tl::make_unexpected(CommandError::bad_params(fmt::format("no table style `{}`", given)));
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        table.props.style = doc::OptStr(*id);
        return {};
    });
}

// Flags that are absent from the parameters keep their present value, so {"totalRow": true}
// switches that one on and leaves the other five alone.
[[nodiscard]] Result<json::Value> table_look(Session& session, const json::Value& params)
{
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        auto& look = table.props.look;
        // Pairs each parameter name with a pointer to the matching member, so that one loop can
        // read and assign them all. A new flag needs only a new pair here.
        const std::pair<std::string_view, bool doc::TableLook::*> flags[] = {
            {"headerRow", &doc::TableLook::headerRow},     {"totalRow", &doc::TableLook::totalRow},
            {"bandedRows", &doc::TableLook::bandedRows},   {"firstColumn", &doc::TableLook::firstColumn},
            {"lastColumn", &doc::TableLook::lastColumn},   {"bandedColumns", &doc::TableLook::bandedColumns},
        };
        for (const auto& [key, member] : flags)
            if (const auto value = bool_param(params, key))
                look.*member = *value;
        return {};
    });
}

namespace {

// Runs the edit on the listed cells that exist in the table. An index past the last row or past
// the end of its row is skipped silently; the row has to be tested first, because the cell test
// already reads that row.
template <typename Edit>
void for_selected_cells(doc::Table& table, const std::vector<CellIndex>& cells, Edit&& edit)
{
    for (const auto& ref : cells)
        if (ref.row < table.rows.size() && ref.cell < table.rows[ref.row].cells.size())
            edit(table.rows[ref.row].cells[ref.cell]);
}

}

// Leaving out the color is how shading is removed: the empty optional is then written to the
// selected cells in place of a color.
[[nodiscard]] Result<json::Value> table_shading(Session& session, const json::Value& params)
{
    std::optional<doc::Rgb> color;
    if (const auto text = text_param(params, "color"))
        color = doc::parse_color(*text);
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        for_selected_cells(table, cells, [&](doc::Cell& cell) { cell.props.shading = color; });
        return {};
    });
}

namespace {

// The defaults are what a call with no parameters draws: lines on all sides, 0.5 wide, with no
// color of their own.
struct BorderRequest {
    std::string kind = "all";
    float width = 0.5f;
    std::optional<doc::Rgb> color;
};

// Does not fail: a missing part keeps its default, and the width is brought into 0.25 to 6, so 10
// becomes 6 and 0.1 becomes 0.25. The kind is passed on unchecked and is matched in table_borders.
BorderRequest read_border_request(const json::Value& params)
{
    BorderRequest request;
    if (const auto kind = text_param(params, "kind"))
        request.kind = std::string(*kind);
    // The test is made on the value as a float, because a number that is finite as a double may be
    // too large for a float. NaN has to be stopped here too, since std::clamp would let it
    // through.
    if (const auto width = number_param(params, "width"); width && std::isfinite(static_cast<float>(*width)))
        request.width = static_cast<float>(*width);
    request.width = std::clamp(request.width, 0.25f, 6.0f);
    if (const auto color = text_param(params, "color"))
        request.color = doc::parse_color(*color);
    return request;
}

}

// Works on the whole table whatever cells are selected: the lines go into the table's own border
// set, and the borders of the single cells are removed.
[[nodiscard]] Result<json::Value> table_borders(Session& session, const json::Value& params)
{
    const BorderRequest request = read_border_request(params);
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        // Starts from the borders the table already has, so that a request for one side, such as
        // "top", keeps the other sides.
        doc::Borders borders = table.props.borders ? *table.props.borders : doc::Borders{};
        const doc::Border line = line_border(request.width, request.color);
        const std::string& kind = request.kind;
        // The four whole-table kinds draw their lines and mark every other side as explicitly none,
        // so that a table style's borders do not show through; a single side leaves the others.
        if (kind == "all" || kind == "outside" || kind == "inside" || kind == "none") {
            // Order matters: "none" first marks the sides, then the wanted lines are drawn over
            // that. With "outside", the inner sides therefore end as explicitly none and the outer
            // ones as lines.
            MUST(apply_border_edges("none", line, borders));
            if (kind != "none")
                MUST(apply_border_edges(kind, line, borders));
        } else if (kind == "top" || kind == "bottom" || kind == "left" || kind == "right") {
            MUST(apply_border_edges(kind, line, borders));
        }
        table.props.borders = borders;
        // A cell with borders of its own would otherwise keep them and differ from what was just
        // set for the table.
        for (auto& row : table.rows)
            for (auto& cell : row.cells)
                cell.props.borders.reset();
        return {};
    });
}

// One name such as "topLeft" stands for two settings: the vertical alignment goes to the cell, the
// horizontal one to its paragraphs. The name is looked up before the edit starts, so an unknown
// one changes nothing.
[[nodiscard]] Result<json::Value> table_cell_align(Session& session, const json::Value& params)
{
    const std::string_view value = text_param(params, "value").value_or("topLeft");
    const auto aligns = cell_alignments();
    const auto found =
        std::find_if(aligns.begin(), aligns.end(), [&](const CellAlignment& a) { return a.name == value; });
    if (found == aligns.end())
        return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown alignment `{}`", value)));
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        for_selected_cells(table, cells, [&](doc::Cell& cell) {
            cell.props.valign = found->valign;
            for (auto& block : cell.blocks) {
                // Other kinds of block have no paragraph properties to set, so whatever they
                // contain keeps its alignment.
                if (!block->is_paragraph())
                    continue;
                auto edit = doc::make_block_mut(block).paragraph()->edit();
                edit.props().align = found->align;
            }
        });
        return {};
    });
}

namespace {

// Accepts two spellings for each direction and is case-sensitive. The empty result lets the caller
// put the rejected word in its error message.
std::optional<doc::TextDirection> parse_text_direction(std::string_view value)
{
    if (value == "horizontal" || value == "lrTb")
        return doc::TextDirection::Horizontal;
    if (value == "down" || value == "tbRl")
        return doc::TextDirection::Down;
    if (value == "up" || value == "btLr")
        return doc::TextDirection::Up;
    return std::nullopt;
}

}

// With a value, sets that direction; without one, steps to the next in the cycle horizontal, down,
// up, horizontal. The step is worked out from the caret's cell alone and then given to all
// selected cells, so a mixed selection ends up uniform.
[[nodiscard]] Result<json::Value> table_text_direction(Session& session, const json::Value& params)
{
    const TableCaret caret = TRY(require_table_caret(session));
    // Also the result when no value is given and the caret's indexes lie outside the table, since
    // the switch below is then skipped.
    doc::TextDirection direction = doc::TextDirection::Down;
    if (const auto value = text_param(params, "value")) {
        const auto parsed = parse_text_direction(*value);
        if (!parsed)
            return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown text direction `{}`", *value)));
        direction = *parsed;
    } else {
        // Only reads the current direction. The table is looked up again as a mutable one inside
        // change_table, so this pointer is not used for the edit.
        const auto* table = doc::table_at(session.document, caret.story, caret.table);
        if (!table)
            return tl::make_unexpected(not_in_table());
        if (caret.row < table->rows.size() && caret.cell < table->rows[caret.row].cells.size()) {
            switch (table->rows[caret.row].cells[caret.cell].props.textDirection) {
            case doc::TextDirection::Horizontal:
                direction = doc::TextDirection::Down;
                break;
            case doc::TextDirection::Down:
                direction = doc::TextDirection::Up;
                break;
            case doc::TextDirection::Up:
                direction = doc::TextDirection::Horizontal;
                break;
            }
        }
    }
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        for_selected_cells(table, cells, [&](doc::Cell& cell) { cell.props.textDirection = direction; });
        return {};
    });
}

// Acts on the caret's row only, not on the selection. Without a value it toggles, so a second call
// undoes the first.
[[nodiscard]] Result<json::Value> table_repeat_header(Session& session, const json::Value& params)
{
    const auto value = bool_param(params, "value");
    return change_table(session, [&](doc::Table& table, const TableCaret& caret, const auto&) -> Result<void> {
        if (caret.row < table.rows.size()) {
            auto& header = table.rows[caret.row].props.header;
            header = value.value_or(!header);
        }
        return {};
    });
}

namespace {

// The first `limit` characters of the text.
std::string cut_characters(std::string_view text, std::size_t limit)
{
    // A byte offset that moves on by whole decoded characters, so the cut cannot fall inside one.
    // With a limit of 2, "é£a" is cut after 4 bytes, as the first two characters take two bytes
    // each.
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size() && count < limit; ++count)
        at += base::utf8::decode(text, at).length;
    return std::string(text.substr(0, at));
}

}

// The title is stored as the table's caption and the text as its description. Either one is
// enough, and the one that is not given stays unchanged.
[[nodiscard]] Result<json::Value> table_alt_text(Session& session, const json::Value& params)
{
    const auto title = text_param(params, "title");
    const auto text = text_param(params, "text");
    if (!title && !text)
        return tl::make_unexpected(CommandError::bad_params("`text` or `title` (string) is required"));
    // Blank text clears the field, so that a table does not carry a description made of spaces.
    // Other text is stored with its outer spaces, cut to kMaxAltText characters.
    auto assign = [](doc::OptStr& field, std::string_view value) {
        if (base::trim_whitespace(value).empty())
            field = doc::OptStr();
        else
            field = doc::OptStr(cut_characters(value, kMaxAltText));
    };
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        if (title)
            assign(table.props.caption, *title);
        if (text)
            assign(table.props.description, *text);
        return {};
    });
}

// Without a value, flips the table's present direction; true is the fallback if the table cannot
// be found at this point.
[[nodiscard]] Result<json::Value> table_rtl(Session& session, const json::Value& params)
{
    const TableCaret caret = TRY(require_table_caret(session));
    bool value = true;
    if (const auto given = bool_param(params, "value"))
        value = *given;
    else if (const auto* table = doc::table_at(session.document, caret.story, caret.table))
        value = !table->props.bidiVisual;
    auto answer = TRY(change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        table.props.bidiVisual = value;
        return {};
    }));
    // Reached only once the table edit has succeeded, because TRY returns early on an error. The
    // caller gets the answer of the table edit; this call is checked for errors only.
    TRY(set_table_direction(session, value));
    return answer;
}

namespace {

// --- Sizes and properties ----------------------------------------------------------------------

void spread_grid(doc::Table& table, float total)
{
    // Without columns there is nothing to share out, and the division below would be by zero.
    // Otherwise a total of 468 over 3 columns gives 156 each.
    if (table.grid.empty())
        return;
    const float each = total / static_cast<float>(table.grid.size());
    std::fill(table.grid.begin(), table.grid.end(), each);
}

}

// "fixed" and "contents" return from their own branches; the code after them is the "window" mode,
// which is also the default. "fixed" only sets the flag and keeps the widths as they are.
[[nodiscard]] Result<json::Value> table_autofit(Session& session, const json::Value& params)
{
    const std::string_view mode = text_param(params, "mode").value_or("window");
    const float available = available_width_at_caret(session);
    if (mode == "fixed")
        return change_table(session, [](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
            table.props.fixed = true;
            return {};
        });
    if (mode == "contents") {
        const TableCaret caret = TRY(require_table_caret(session));
        const auto* table = doc::table_at(session.document, caret.story, caret.table);
        if (!table)
            return tl::make_unexpected(not_in_table());
        if (!g_table_measure)
            return tl::make_unexpected(
                CommandError::not_available("fitting to contents needs the page layout"));
        // Only a positive, finite indent takes room away from the columns. A negative one counts
        // as 0, so a table that starts left of the margin is not given extra width.
        float indent = 0;
        if (table->props.indent && std::isfinite(*table->props.indent))
            indent = std::max(0.0f, *table->props.indent);
        // Measures the table before the edit starts. The room offered is at least 72: with 468
        // available and an indent of 36 it is 432, while 90 available and an indent of 40 would
        // leave 50 and is raised to 72.
        const auto widths = fit_column_widths(g_table_measure(session.document, *table),
                                              std::max(72.0f, available - indent));
        return change_table(session, [&](doc::Table& t, const TableCaret&, const auto&) -> Result<void> {
            t.props.fixed = false;
            // Both overall widths are cleared so that neither an old length nor an old percentage
            // competes with the new column widths.
            t.props.width.reset();
            t.props.widthPct.reset();
            t.grid = widths;
            // Has to come after the grid is assigned, since it works on the table as it then
            // stands. The same holds wherever this file changes the grid.
            sync_cell_widths(t);
            return {};
        });
    }
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        table.props.fixed = false;
        // Records the full width as a percentage and also gives the columns equal shares in the
        // grid: 468 available over 4 columns makes 117 each.
        table.props.widthPct = 100.0f;
        spread_grid(table, available);
        sync_cell_widths(table);
        return {};
    });
}

// Keeps the total and evens out the shares: columns of 100, 50 and 150 become 100 each. The whole
// grid takes part, not just the selected columns.
[[nodiscard]] Result<json::Value> table_distribute_columns(Session& session, const json::Value&)
{
    return change_table(session, [](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        float sum = 0;
        for (const float w : table.grid)
            sum += w;
        spread_grid(table, sum);
        sync_cell_widths(table);
        return {};
    });
}

// Gives all rows the largest height set on one of them, and at least 18. Heights of 20, none and
// 30 become 30 throughout; if no row has a height, they become 18. The height rule of a row is
// left as it is.
[[nodiscard]] Result<json::Value> table_distribute_rows(Session& session, const json::Value&)
{
    return change_table(session, [](doc::Table& table, const TableCaret&, const auto&) -> Result<void> {
        float h = 0;
        for (const auto& row : table.rows)
            if (row.props.height && !std::isnan(*row.props.height))
                h = std::max(h, *row.props.height);
        h = std::max(h, 18.0f);
        for (auto& row : table.rows)
            row.props.height = h;
        return {};
    });
}

[[nodiscard]] Result<json::Value> table_column_width(Session& session, const json::Value& params)
{
    const float width = std::clamp(TRY(param_f32_required(params, "width")), kMinLength, kMaxLength);
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        // A set, because a selection over several rows names the same column once for each row.
        // Cells are translated to grid columns, as a cell's index in its row can differ from its
        // column when an earlier cell spans several.
        std::set<std::size_t> columns;
        for (const auto& ref : cells)
            if (ref.row < table.rows.size())
                columns.insert(doc::cell_grid_column(table, ref.row, ref.cell));
        bool set = false;
        for (const std::size_t c : columns) {
            if (c < table.grid.size()) {
                table.grid[c] = width;
                set = true;
            }
        }
        // If no selected column lies within the grid, the table keeps its overall width. Otherwise
        // that width no longer fits the changed columns and is dropped before the cells are
        // brought into line.
        if (set) {
            table.props.width.reset();
            table.props.widthPct.reset();
            sync_cell_widths(table);
        }
        return {};
    });
}

// Sets height and rule together, so leaving out the rule turns an "exact" row back into "atLeast".
[[nodiscard]] Result<json::Value> table_row_height(Session& session, const json::Value& params)
{
    const float height = std::clamp(TRY(param_f32_required(params, "height")), 1.0f, kMaxLength);
    doc::HeightRule rule = doc::HeightRule::AtLeast;
    if (const auto text = text_param(params, "rule")) {
        if (*text == "exact")
            rule = doc::HeightRule::Exact;
        else if (*text != "atLeast")
            return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown height rule `{}`", *text)));
    }
    return change_table(session, [&](doc::Table& table, const TableCaret&, const auto& cells) -> Result<void> {
        // Skips further cells of the row just handled. It starts empty, which compares unequal to
        // row 0, so the first row is not skipped. A row that turned up again later would only get
        // the same values once more.
        std::optional<std::size_t> previous;
        for (const auto& ref : cells) {
            if (previous == ref.row)
                continue;
            previous = ref.row;
            if (ref.row < table.rows.size()) {
                table.rows[ref.row].props.height = height;
                table.rows[ref.row].props.heightRule = rule;
            }
        }
        return {};
    });
}

namespace {

// If one of these keys is present, table_properties makes an edit; otherwise it answers a query. A
// key that is read there but missing here would, when sent alone, be taken for a query and change
// nothing.
constexpr std::array<std::string_view, 12> kPropertyKeys = {
    "align", "rtl", "width", "widthPct", "indent", "rowHeight", "rowHeightRule", "allowBreak", "headerRow",
    "columnWidth", "cellWidth", "valign"};

// Puts the table's own properties at the top level and adds "row", "columnWidth" and "cell" for
// the caret's position. These three keys are set in every case, with an empty value when the caret
// lies outside the rows, cells or grid.
json::Value table_properties_query(const Session& session, const TableCaret& caret)
{
    const auto* table = doc::table_at(session.document, caret.story, caret.table);
    json::Value answer = jsonform::table_props_to_json(table ? table->props : doc::TableProps{});
    if (!answer.is_object())
        answer = json::Value::object();
    const doc::Row* row = table && caret.row < table->rows.size() ? &table->rows[caret.row] : nullptr;
    answer.set("row", row ? jsonform::row_props_to_json(row->props) : json::Value());
    json::Value column_width;
    if (table && row) {
        const std::size_t column = doc::cell_grid_column(*table, caret.row, caret.cell);
        // A width that is not finite is reported as empty, since JSON has no way to write NaN or
        // infinity.
        if (column < table->grid.size() && std::isfinite(table->grid[column]))
            column_width = json::Value(static_cast<double>(table->grid[column]));
    }
    answer.set("columnWidth", std::move(column_width));
    const doc::Cell* cell = row && caret.cell < row->cells.size() ? &row->cells[caret.cell] : nullptr;
    answer.set("cell", cell ? jsonform::cell_props_to_json(cell->props) : json::Value());
    return answer;
}

// Null clears, a finite number is clamped, anything else is left alone.
struct NullableLength {
    // Tells "not mentioned" from "clear it": given is false for the first, and true with an empty
    // value for the second. A plain optional could not hold both.
    bool given = false;
    std::optional<float> value;
};
NullableLength nullable_length(const json::Value& params, std::string_view key, float lo, float hi)
{
    const auto* member = params.get(key);
    if (!member)
        return {};
    if (member->is_null())
        return {true, std::nullopt};
    if (const auto clamped = clamped_param(params, key, lo, hi))
        return {true, clamped};
    return {};
}

}

// Both query and edit, depending on the keys that are present. The words are checked before the
// edit, so a misspelled alignment cannot leave half of the other settings applied, and all table,
// row and cell settings then go through a single change_table call.
[[nodiscard]] Result<json::Value> table_properties(Session& session, const json::Value& params)
{
    const TableCaret caret = TRY(require_table_caret(session));
    // Looks at presence, not value: {"width": null} is an edit that clears the width.
    const bool setting = std::any_of(kPropertyKeys.begin(), kPropertyKeys.end(),
                                     [&](std::string_view key) { return params.get(key) != nullptr; });
    if (!setting)
        return table_properties_query(session, caret);

    std::optional<doc::ParaAlign> align;
    if (const auto text = text_param(params, "align")) {
        if (*text == "left")
            align = doc::ParaAlign::Left;
        else if (*text == "center")
            align = doc::ParaAlign::Center;
        else if (*text == "right")
            align = doc::ParaAlign::Right;
        else
            return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown table alignment `{}`", *text)));
    }
    std::optional<doc::HeightRule> row_rule;
    if (const auto text = text_param(params, "rowHeightRule")) {
        if (*text == "atLeast")
            row_rule = doc::HeightRule::AtLeast;
        else if (*text == "exact")
            row_rule = doc::HeightRule::Exact;
        else
            return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown height rule `{}`", *text)));
    }
    std::optional<doc::ContentVAlign> valign;
    if (const auto text = text_param(params, "valign")) {
        if (*text == "top")
            valign = doc::ContentVAlign::Top;
        else if (*text == "center")
            valign = doc::ContentVAlign::Center;
        else if (*text == "bottom")
            valign = doc::ContentVAlign::Bottom;
        else
            return tl::make_unexpected(
                CommandError::bad_params(fmt::format("unknown vertical alignment `{}`", *text)));
    }
    const NullableLength width = nullable_length(params, "width", kMinLength, kMaxLength);
    const auto width_pct = clamped_param(params, "widthPct", 1, 100);
    // The lower bound is negative, so a table may start to the left of its normal position.
    const auto indent = clamped_param(params, "indent", -kMaxLength, kMaxLength);
    const NullableLength row_height = nullable_length(params, "rowHeight", 1, kMaxLength);
    const auto column_width = clamped_param(params, "columnWidth", kMinLength, kMaxLength);
    const NullableLength cell_width = nullable_length(params, "cellWidth", kMinLength, kMaxLength);
    const auto rtl = bool_param(params, "rtl");
    const auto allow_break = bool_param(params, "allowBreak");
    const auto header_row = bool_param(params, "headerRow");

    auto answer = TRY(change_table(session, [&](doc::Table& table, const TableCaret& at, const auto&) -> Result<void> {
        auto& props = table.props;
        if (align)
            props.align = align;
        if (rtl)
            props.bidiVisual = *rtl;
        if (indent)
            props.indent = indent;
        // Comes before width and widthPct because it clears both. With a columnWidth of 100 and a
        // width of 300 in one call, the column gets 100 and the table still ends with 300.
        if (column_width) {
            const std::size_t column = doc::cell_grid_column(table, at.row, at.cell);
            if (at.row < table.rows.size() && column < table.grid.size())
                table.grid[column] = *column_width;
            props.width.reset();
            props.widthPct.reset();
            sync_cell_widths(table);
        }
        // A new or cleared length drops the stored percentage. A percentage from the same call is
        // written just after this and so is kept.
        if (width.given) {
            props.width = width.value;
            props.widthPct.reset();
        }
        if (width_pct)
            props.widthPct = width_pct;
        if (at.row < table.rows.size()) {
            auto& row = table.rows[at.row].props;
            if (row_height.given) {
                row.height = row_height.value;
                // Clearing the height also returns the rule to Auto, even if a rule was sent
                // along. A height without a rule means "at least".
                row.heightRule = row_height.value ? row_rule.value_or(doc::HeightRule::AtLeast) : doc::HeightRule::Auto;
            } else if (row_rule && row.height) {
                // A rule sent alone is applied only if the row has a height for it to act on.
                row.heightRule = *row_rule;
            }
            // The parameter says the row may break across pages and the stored flag says it may
            // not, hence the negation.
            if (allow_break)
                row.cantSplit = !*allow_break;
            if (header_row)
                row.header = *header_row;
            if (at.cell < table.rows[at.row].cells.size()) {
                // Written after the column width has been spread to the cells, so a cellWidth in
                // the same call has the last word for this one cell.
                auto& cell = table.rows[at.row].cells[at.cell].props;
                if (cell_width.given)
                    cell.width = cell_width.value;
                if (valign)
                    cell.valign = valign;
            }
        }
        return {};
    }));
    // The same second step as in table_rtl, taken only when a direction was given and the table
    // edit succeeded.
    if (rtl)
        TRY(set_table_direction(session, *rtl));
    return answer;
}

namespace {

// --- The lists ---------------------------------------------------------------------------------

}

// Replaces the function used for fitting to contents; passing null makes that mode unavailable
// again.
void set_table_measure(TableMeasureFn measure) { g_table_measure = measure; }

}
