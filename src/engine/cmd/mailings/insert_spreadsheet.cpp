// Insert › Spreadsheet Table: comma-separated values become a table in the light grid style.

#include "engine/cmd/mailings/mailings.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/params.h"
#include "engine/session.h"

#include <algorithm>
#include <array>

namespace calvera::engine {

namespace {

// Turns delimited text into a filled table at the selection. The text goes through
// parse_delimited_text, the insert.table command creates an empty grid of the size found, and the
// cells are then written directly into the document. The fill finds the new table through the
// caret that insert.table leaves behind, so nothing may move the selection between those two
// steps.
constexpr std::string_view kSample = "A,B,C\n1,2,3\n4,5,6";
constexpr std::size_t kMaxColumns = 63;

[[nodiscard]] Result<json::Value> insert_spreadsheet(Session& session, const json::Value& params)
{
    const std::vector<MergeRow> records = parse_delimited_text(param_str(params, "csv").value_or(kSample));
    // Both counts start from 1, so text that yields no records still asks for a 1 by 1 table.
    std::size_t columns = 1;
    for (const auto& record : records)
        columns = std::max(columns, record.size());
    // Fields past column 63 are dropped, because the fill loop stops at the cells the table really
    // has.
    columns = std::min(columns, kMaxColumns);
    const std::size_t rows = std::max<std::size_t>(records.size(), 1);
    TRY(execute(session, "insert.table",
                json::Value::object({{"rows", json::Value(rows)},
                                     {"cols", json::Value(columns)},
                                     {"style", json::Value("GridTable1Light")}})));
    const doc::Pos caret = session.selection.focus;
    // The last three steps of the caret's path go from the table to a row, a cell and a block, so
    // cutting them off leaves the table's own path. A path of three steps or fewer leaves nothing
    // to address, and the table then stays empty.
    if (caret.path.size() > 3) {
        const doc::BlockPath table_path(caret.path.begin(), caret.path.end() - 3);
        auto table = doc::table_mut_at(session.document, caret.story, table_path);
        if (!table)
            return tl::make_unexpected(CommandError::failed(table.error().message()));
        for (std::size_t r = 0; r < records.size() && r < (*table)->rows.size(); ++r) {
            auto& cells = (*table)->rows[r].cells;
            // A record shorter than the widest one leaves its remaining cells as insert.table made
            // them.
            for (std::size_t f = 0; f < records[r].size() && f < cells.size(); ++f)
                cells[f].blocks = {doc::share_block(doc::Block(doc::paragraph_from_text(records[r][f], {})))};
        }
    }
    return selection_to_json(session);
}

constexpr ParamSpec kSpreadsheetParams[] = {
    {.name = "csv", .type = ParamType::String,
     .description = "comma-separated values, a record a line; left out, a three-column sample"}};

constexpr std::array kSpreadsheetCommands = {
    CommandSpec{"insert.spreadsheet", "Spreadsheet Table", "Insert \u203a Tables", "", R"({"csv"?: string})",
                always_available, insert_spreadsheet, true, {}, declare_params(kSpreadsheetParams)},
};

}

std::span<const CommandSpec> insert_spreadsheet_commands() { return kSpreadsheetCommands; }

}
