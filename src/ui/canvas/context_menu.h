#pragma once

// The menu a secondary click on the pages opens: what it offers depends on what is under the caret
// (text, a table cell, a picture) and every entry runs a command. The entries are worked out apart
// from the toolkit so that the choice can be checked without a window; the menu itself only reads
// the state and is drawn anew every frame while it is open.

#include "json/value.h"
#include "layout/doc_layout.h"
#include "ui/canvas/canvas.h"
#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {
class CaretGeometry;
struct Session;
}

namespace calvera::ui {

struct AppState;

// Narrowest the menu is drawn, in points; the menu of an equation being edited is wider.
inline constexpr float kContextMenuMinWidth = 220;
inline constexpr float kEquationMenuMinWidth = 260;

struct ContextMenuEntry {
    std::string_view label;      // English, shown through the catalogue; empty for a separator
    std::string_view command;    // empty for a separator or a submenu
    json::Value params = json::Value::object();
    bool plain = false;          // never greyed (no availability test)
    std::vector<ContextMenuEntry> submenu;
    std::string text;            // a label the engine gave, in place of `label`
    bool checkable = false;      // keeps room for a check mark before its label
    bool checked = false;        // describes the current state: the mark shows

    [[nodiscard]] std::string_view english() const { return text.empty() ? label : std::string_view(text); }
    [[nodiscard]] bool separator() const { return english().empty(); }
};

// How much of a table the selection takes, which decides the table items.
enum class TableSelectionShape : std::uint8_t { OneCell, SeveralCells, WholeRows, WholeColumns, WholeTable };

[[nodiscard]] TableSelectionShape table_selection_shape(const engine::Session& session);

// The normal menu for the session's selection, in the order it is shown.
[[nodiscard]] std::vector<ContextMenuEntry> context_menu_entries(const engine::Session& session);

// The Wrap Text submenu of a selected object: the seven wrap kinds, then whether a floating object
// moves with its paragraph or stays where it is on the page; the entries that describe the first
// selected object are checked, none when no picture, graphic, shape or group is selected.
[[nodiscard]] std::vector<ContextMenuEntry> wrap_text_entries(const engine::Session& session);

// The menu while an equation is being edited, in place of the normal one: what can be done to
// the structures around the equation's caret, then the equation's own entries.
[[nodiscard]] std::vector<ContextMenuEntry> equation_menu_entries(engine::Session& session);

// The picture drawn under `point` (page points) of the page, the one drawn last winning: the
// position of its object character; none off every picture. `nearest` is the caret place the
// point hits.
[[nodiscard]] std::optional<doc::Pos> picture_under(const engine::Session& session,
                                                    const engine::CaretGeometry& geometry,
                                                    const layout::DocLayout& layout, std::size_t page, Point2 point,
                                                    const doc::Pos& nearest);

// Opens the menu when the canvas asked for it this frame (at `CanvasState::context_menu_anchor`)
// and draws it while it is open; a chosen entry runs its command and closes the menu, and so does
// an Escape among the frame's `events`.
void draw_canvas_context_menu(AppState& state, std::span<const InputEvent> events);

}
