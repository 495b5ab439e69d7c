#pragma once

// What the files of the table commands share: the parameter readers and bounds, the frame of the
// commands that change the table at the caret, and the handlers the command lists name.

#include "base/try.h"
#include "doc/document.h"
#include "doc/props/bounds.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_access.h"
#include "engine/command_error.h"
#include "engine/session.h"
#include "json/value.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace calvera::engine {

inline constexpr float kMinLength = 6;
using doc::kMaxLength;
inline constexpr std::size_t kMaxAltText = 10000;

[[nodiscard]] CommandError not_in_table();
// A JSON number as a double; none for other types.
[[nodiscard]] std::optional<double> number_param(const json::Value& params, std::string_view key);
[[nodiscard]] std::optional<std::string_view> text_param(const json::Value& params, std::string_view key);
[[nodiscard]] std::optional<bool> bool_param(const json::Value& params, std::string_view key);
// Finite numbers only, clamped; others give none.
[[nodiscard]] std::optional<float> clamped_param(const json::Value& params, std::string_view key, float lo, float hi);
[[nodiscard]] doc::BlockPath child_path(const doc::BlockPath& table, std::size_t row, std::size_t cell);
[[nodiscard]] std::size_t cell_span_at(const doc::Table& table, std::size_t row, std::size_t cell);

// The common frame of the formatting and size commands: the table at the caret for writing, the
// change, fresh stamps for its paragraphs, the selection as the answer.
template <typename Change>
[[nodiscard]] Result<json::Value> change_table(Session& session, Change&& change)
{
    const TableCaret caret = TRY(require_table_caret(session));
    const auto cells = selected_table_cells(session);
    auto table = doc::table_mut_at(session.document, caret.story, caret.table);
    if (!table)
        return tl::make_unexpected(command_error_from_doc(table.error()));
    TRY(change(**table, caret, cells));
    TRY(touch_table_paragraphs(session, caret.table));
    return selection_to_json(session);
}

// Formatting, sizes and properties.
[[nodiscard]] Result<json::Value> table_style(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_look(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_shading(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_borders(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_cell_align(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_text_direction(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_repeat_header(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_alt_text(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_rtl(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_autofit(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_distribute_columns(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_distribute_rows(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_column_width(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_row_height(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_properties(Session& session, const json::Value& params);

// Sorting, inserting, converting, formulas and the tools.
[[nodiscard]] Result<json::Value> table_sort(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_quick(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> insert_table(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_to_text(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> text_to_table(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_formula(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_cell_margins(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> table_border_painter(Session& session, const json::Value& params);

}
