#pragma once

// The "select." commands that set the selection by unit (word, sentence, line, paragraph, the whole
// story), by explicit ends and while the pointer drags after a double or triple click, and the one
// that ends a selection, and the column block over laid-out lines. They change no content.

#include "doc/document.h"
#include "engine/command_spec.h"

#include <span>
#include <string>

namespace calvera::engine {

struct Session;

enum class SelectUnit : std::uint8_t { Word, Sentence, Line, Paragraph, Document };

struct UnitRange {
    doc::Pos start;
    doc::Pos end;
};

// The unit around the position, in its story; the position itself, collapsed, when no paragraph is
// there (or, for lines, when the position is not laid out).
[[nodiscard]] UnitRange unit_range_at(Session& session, const doc::Pos& pos, SelectUnit unit);

// The selection commands, in the three places the table gives them.
[[nodiscard]] std::span<const CommandSpec> select_unit_commands();
[[nodiscard]] std::span<const CommandSpec> select_collapse_commands();
[[nodiscard]] std::span<const CommandSpec> select_extend_commands();

// Column blocks: (anchor, focus) becomes the selection, and the block over it holds, for every
// laid-out line between the two, the text between the two page x values (non-finite ones taken as
// 0). Asks the view's geometry, else the session's layout.
void set_column_block(Session& session, const doc::Pos& anchor, const doc::Pos& focus, float x_anchor, float x_focus);
// The paragraph text between the two ends, clamped; empty when they lie in different paragraphs.
[[nodiscard]] std::string column_row_text(const Session& session, const doc::Pos& start, const doc::Pos& end);
// {"anchor", "focus", "rows": the block's row texts (none without a valid block), "columnMode"}.
[[nodiscard]] json::Value column_selection_result(const Session& session);

// A caret move in column mode: the handler runs extending (whatever "extend" said), its result is
// dropped, and the block is set again from its anchor to the new focus, at the remembered goal x
// of a vertical move, else at the new caret's x, else at the old focus x. Its error comes back as
// it is.
[[nodiscard]] Result<json::Value> grow_column_block(Session& session, HandlerFn handler, const json::Value& params);
// A command run once for each row of the column block, from the last row to the first, each row
// the selection in turn (empty rows and rows across paragraphs skipped); then the block is the
// selection again. An error puts the block back and stops, the selection on the failing row.
[[nodiscard]] Result<json::Value> run_on_column_rows(Session& session, HandlerFn handler, const json::Value& params);

}
