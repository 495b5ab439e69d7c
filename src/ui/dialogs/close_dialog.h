#pragma once

// The dialogs of closing documents: the Save Changes prompt for one document and the Close
// documents dialog for several, with the tab menu's close entries. They draw and report what the
// person chose into the close flow's slots; the flow acts on it after the frame.

#include "ui/frame/close_flow.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

struct CloseColumn {
    std::string_view title;
    float width = 0;  // px
};

inline constexpr std::array<CloseColumn, 5> kCloseColumns = {{
    {"Filename", 210},
    {"Save", 58},
    {"Save As", 300},
    {"Decide later", 86},
    {"Don't Save", 100},
}};

// Columns from left to right: the Arabic interface mirrors the table.
[[nodiscard]] std::array<std::size_t, 5> close_column_order(bool arabic);

// Each direction keeps its own scroll and width memory.
[[nodiscard]] std::string close_grid_scroll_id(bool arabic);

// What the destination cell shows under the row: the chosen folder, the folder of the document's
// file, or the invitation to choose one.
[[nodiscard]] std::string destination_label(const CloseRow& row);

// The header boxes over the columns: a choice column's box is ticked while every row has that
// choice and none is discarded (never with no rows), and a click gives every row the choice and
// clears Don't Save; it never unticks. The Don't Save box is ticked when every row is discarded,
// mixed when some are, and a toggle sets every row's Don't Save alike.
enum class DiscardedRows : std::uint8_t { None, Some, All };
[[nodiscard]] bool close_rows_all_chose(const std::vector<CloseRow>& rows, RowChoice choice);
void close_rows_choose(std::vector<CloseRow>& rows, RowChoice choice);
[[nodiscard]] DiscardedRows close_rows_discarded(const std::vector<CloseRow>& rows);

enum class TabCloseKind : std::uint8_t { Close = 1, CloseAll = 3, CloseOthers = 4, CloseFollowing = 5 };

struct TabCloseAction {
    TabCloseKind kind = TabCloseKind::Close;
    std::uint64_t tab = 0;
    std::string label;
    bool enabled = true;
    friend bool operator==(const TabCloseAction&, const TabCloseAction&) = default;
};

// The close entries of a tab's menu.
[[nodiscard]] std::vector<TabCloseAction> tab_close_actions(const std::vector<std::uint64_t>& tab_order,
                                                            std::uint64_t tab, bool vertical_tabs, bool arabic);

// The flow's command for a menu entry: "ui.documents.closeOne" or "ui.documents.closeGroup".
struct TabCloseCommand {
    std::string id;
    json::Value params;
};
[[nodiscard]] TabCloseCommand tab_close_command(const TabCloseAction& action);

// The prompt and the Close documents dialog are dialogs of the dialog host, shown while the close
// flow holds them; their bodies draw what the flow holds and report the choice into its slots.
inline constexpr std::string_view kSaveChangesDialog = "saveChanges";
inline constexpr std::string_view kCloseDocumentsDialog = "closeDocuments";
struct Dialog;
[[nodiscard]] bool save_changes_body(AppState& state, Dialog& dialog);
[[nodiscard]] bool close_documents_body(AppState& state, Dialog& dialog);

// Once per frame, before the dialog host: the dialog slot follows the close flow. The flow's
// question takes the slot from any other dialog, and leaves it once answered. Their windows have
// no close box: the question is answered by its own buttons.
void host_close_dialogs(AppState& state);

// The close questions' slot, as above, and the status notice, once per frame.
void draw_close_dialogs(AppState& state, double now_ms);

}
