#pragma once

// The open documents as a bar of tabs across the top of the workspace, under the ribbon: a click
// activates a document, its "×" closes it through the close flow (which asks about unsaved work),
// a right click offers to close it, all, the others or those after it, a drag moves it (out of the
// window, it gives the desktop a copy of the document), and the
// leading "New document" button makes a new one. Hovering a tab tells its file and its age. The
// bar reports one action a frame; the host carries it out. Everything mirrors in Arabic.

#include "ui/frame/app_state.h"
#include "ui/dialogs/close_dialog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace calvera::ui {

inline constexpr float kDocumentsBarHeight = 34;
inline constexpr float kDocumentTabHeight = 30;
inline constexpr float kRailWidth = 252;
inline constexpr float kCompactRailWidth = 48;

struct SelectTab {
    std::uint64_t id = 0;
};
struct CloseTab {
    std::uint64_t id = 0;
};
struct NewTab {};
// An entry of a tab's context menu: close it, all, the others or those after it.
struct TabMenuChoice {
    TabCloseAction entry;
};
// A dragged tab dropped elsewhere: `to` is its index once it has left its old place.
struct MoveTab {
    std::uint64_t id = 0;
    std::uint64_t to = 0;
};
// A tab dragged out of the window: a private copy of its document goes to the desktop's drag.
struct DragTabOut {
    std::uint64_t id = 0;
};
using DocumentsAction = std::variant<SelectTab, CloseTab, NewTab, TabMenuChoice, MoveTab, DragTabOut>;

struct DocumentsRow {
    std::uint64_t id = 0;
    std::string name;
    bool modified = false;
    bool active = false;
    std::optional<std::string> location;  // the document's file, when it has one
    std::optional<std::int64_t> created_ms;
    std::optional<std::int64_t> last_edit_ms;
};

// A tab's width for a name `name_width` wide at the tab's 12-point text: room for the mark, the
// padding and the close box, held between 104 and 220.
[[nodiscard]] float document_tab_width(float name_width);

// The longest prefix of whole characters of `text` that fits `width` with "…" after it, or the
// text itself when it fits; `measure` gives a text's width.
[[nodiscard]] std::string elide_tab_label(std::string_view text, float width,
                                          const std::function<float(std::string_view)>& measure);

// How long ago `then_ms` was at `now_ms`, in the interface language: "just now", minutes, hours
// or days, with the singular, dual and plural forms Arabic asks for (a time ahead counts as now).
[[nodiscard]] std::string relative_time_text(std::int64_t now_ms, std::int64_t then_ms, bool arabic);

// Where a tab dragged from index `dragged` goes when dropped before (or `after`) the tab at
// `target`, as its index once it has left its old place; none when it would stay where it is.
[[nodiscard]] std::optional<std::uint64_t> tab_drop_index(std::size_t dragged, std::size_t target, bool after);

// One row per open tab in display order; empty until the tabs are set up.
[[nodiscard]] std::vector<DocumentsRow> documents_rows(const AppState& state);

// Whether the bar takes clicks: no close review open and no other document operation running.
[[nodiscard]] bool documents_bar_enabled(const AppState& state);

// Carries out the bar's action; a failure becomes a notice.
void perform_documents_action(AppState& state, const DocumentsAction& action);

// The document tab choices of the interface settings, which outlive the session.
[[nodiscard]] DocumentTabLayout document_tab_layout(const AppState& state);
void set_document_tab_layout(AppState& state, DocumentTabLayout layout);
[[nodiscard]] bool document_tabs_auto_hide(const AppState& state);
void set_document_tabs_auto_hide(AppState& state, bool on);

// Whether tabs of these widths fit a strip `available` wide beside its buttons; the rail takes
// over under the automatic layout when they do not.
[[nodiscard]] bool documents_strip_fits(const std::vector<float>& tab_widths, float available);

// What the documents took of the window: a strip's height across the top, or a rail's width at
// one side (the right in the Arabic interface).
struct DocumentsPlace {
    float strip_height = 0;
    float rail_width = 0;
    bool rail_at_right = false;
};

// Draws the strip at `top` across `width`, or the rail from `top` to `bottom`, when there are tabs;
// records the widgets ("doc:" and the tab id, "doc.close:" and the tab id, "doc.new",
// "doc.options") and carries out what was clicked. `now_ms` ages the tabs' hover details.
DocumentsPlace draw_documents_bar(AppState& state, float top, float width, float bottom, std::int64_t now_ms);

// The width the row of tabs takes in the title strip: the new-document and options buttons that
// lead it and every tab.
[[nodiscard]] float document_tab_row_width(const AppState& state, const std::vector<DocumentsRow>& rows);

// Draws that row into the current window within `area`, from its leading edge (the right in
// Arabic), with the same widgets, menus and actions as the bar's strip, and carries out what was
// clicked.
void draw_document_tab_row(AppState& state, const std::vector<DocumentsRow>& rows, const Rect& area, std::int64_t now_ms);

}
