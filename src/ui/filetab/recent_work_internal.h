#pragma once

// What the Recent work page (recent_work_page.cpp) shares with the drawing of its list
// (recent_work_list.cpp), its acts (recent_work_actions.cpp), and its drag out of the window and
// its reading of recovery copies (recent_work_drag.cpp).

#include "ui/filetab/file_tab.h"
#include "ui/filetab/file_tab_widgets.h"
#include "ui/filetab/recent_previews.h"
#include "ui/filetab/recent_store.h"
#include "ui/filetab/recent_work_model.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/input.h"
#include "ui/system/drag_staging.h"

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::filetab::recent_work_detail {

inline constexpr std::string_view kUnknown = tr_noop("Unknown");

// What one frame of the page draws from and appends to.
struct Frame {
    PageArea& area;
    FileTabState& tab;
    const RecentListView& view;
    std::vector<RecentAction>& actions;
    Modifiers mods;  // of this frame's pointer presses, beside the toolkit's keys
};

inline ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

void spinner(ImDrawList* dl, ImVec2 centre, std::uint32_t colour);
// Paints a row's first page into `r`, or a placeholder; a picture not made yet is asked for,
// only for rectangles that can be seen.
void paint_preview(const Frame& f, const RecentRow& row, Rect r, bool large, const std::string& id);
// The menu a secondary click on a row opens, over the selection (the clicked row joins it first).
void row_menu(const Frame& f);
// "Recovery copy" or "Saved file", translated.
[[nodiscard]] std::string_view kind_of(const RecentRow& row);
// The rows as tiles, as a list or as a table of details, as the view asks.
void list_content(const Frame& f);
// The page's keys while no text field has the keyboard: Enter or Ctrl+O opens the selection,
// Delete removes it from the list and Ctrl+Z brings the last removal back, Ctrl+A selects every
// row, F5 looks at the files again, and the arrows, Home, End and the page keys move the focus
// (with Shift, the selection with it).
void list_keys(const Frame& f);

// The documents opened together last time that are still listed; else the newest listed file.
[[nodiscard]] std::vector<RecentRow> last_group_rows(const RecentWorkPrefs& prefs, const std::vector<RecentRow>& rows);

// The recovery id a row key names, none for any other row.
[[nodiscard]] std::optional<std::string> recovery_id_of(std::string_view key);

// The list's pictures of recovery copies: read by the recovery worker, drawn by the preview worker.
[[nodiscard]] RecentPreviews::RecoveryLoads recovery_loads(AppState& state);

// A recovery copy dragged out is loaded by the session's recovery worker, the one that loads a
// copy for its preview, and written as a document of its own on the drag's copy worker.
[[nodiscard]] RecoveryCopySource recovery_source(AppState& state);

// The rows a drag started on this frame, in the list's order, go to the drag-out.
void drag_pending_rows(AppState& state, const std::vector<RecentRow>& rows,
                       const std::function<std::optional<FileFacts>(std::string_view path)>& facts_of);

}
