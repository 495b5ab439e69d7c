#pragma once

// The session's selection: a pair of document positions, the rectangular cell selection that can
// lie over it, and the helpers every command uses to order, clamp and read it.

#include "doc/document.h"
#include "doc/props/props.h"
#include "doc/table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::engine {

struct Session;

// The focus is the caret end; both ends equal make a caret.
struct Selection {
    doc::Pos anchor;
    doc::Pos focus;

    bool collapsed() const { return anchor == focus; }
    friend bool operator==(const Selection&, const Selection&) = default;
};

struct TableRange {
    doc::StoryRef story;
    doc::BlockPath table;
    std::uint32_t first_row = 0;  // inclusive grid indexes
    std::uint32_t last_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_col = 0;
    bool cells_disabled = false;

    friend bool operator==(const TableRange&, const TableRange&) = default;
};

// Valid only while `made_for` equals the session's selection: a caret move makes it stale without
// anybody clearing it.
struct CellSelection {
    Selection made_for;
    std::vector<Selection> cells;  // one per selected cell, covering its content; a column block's rows
    std::optional<TableRange> range;
    // A column block (no `range`): the page x values in points its rows were cut at, in the order
    // of the selection's ends; always finite.
    float x_anchor = 0;
    float x_focus = 0;

    friend bool operator==(const CellSelection&, const CellSelection&) = default;
};

// The caret inside an equation: the (node index, slot) steps down to the node list that holds it
// and its position there, counting a run's characters one each and every other node one.
struct MathCaret {
    std::vector<std::pair<std::size_t, std::size_t>> path;
    std::size_t off = 0;

    friend bool operator==(const MathCaret&, const MathCaret&) = default;
};

struct EquationEdit {
    doc::Pos pos;  // at the equation's object character
    MathCaret math_caret;

    friend bool operator==(const EquationEdit&, const EquationEdit&) = default;
};

// The selection the view shows instead of `recorded_for` while that is the session's selection.
struct DisplaySelection {
    Selection recorded_for;
    Selection shown;
};

[[nodiscard]] Selection selection_caret(const doc::Pos& pos);
// Document order: story (body first, parts by id), block path, offset.
[[nodiscard]] bool pos_before(const doc::Pos& a, const doc::Pos& b);
// (start, end) in document order; equal ends come back as they are.
[[nodiscard]] std::pair<doc::Pos, doc::Pos> selection_range(const Selection& selection);

// After edits: both ends made valid positions of the current document; equation editing ends when
// the equation it names is gone.
void clamp_selection(Session& session);
[[nodiscard]] std::string selected_text(const Session& session);
// The character properties that text typed at the caret takes.
[[nodiscard]] doc::CharProps typing_char_props(const Session& session);
[[nodiscard]] bool is_whole_story_selected(const Session& session);
[[nodiscard]] Selection shown_selection(const Session& session);
[[nodiscard]] std::optional<TableRange> cell_selection(const Session& session);
[[nodiscard]] std::optional<std::vector<Selection>> cell_selection_cells(const Session& session);
// The rows of the column block over the selection; none without a valid block (or with a table
// cell rectangle instead).
[[nodiscard]] std::optional<std::vector<Selection>> column_block_rows(const Session& session);

struct CellIndex {
    std::size_t row = 0;
    std::size_t cell = 0;  // within the row

    friend bool operator==(const CellIndex&, const CellIndex&) = default;
};
[[nodiscard]] std::vector<CellIndex> cells_in_cell_selection(const TableRange& range, const doc::Table& table);

// The edit.goBack walk over the remembered edit locations, newest first, skipping the caret's place.
[[nodiscard]] std::optional<doc::Pos> go_back(Session& session);

}
