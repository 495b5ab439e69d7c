#pragma once

// The Recent work page's model: the rows one frame shows, built from the recent-work record, the
// inventory of the files and the previews that arrived; the selection with its anchor and focus;
// the acts a frame's clicks produce; and the page's geometry. Nothing here reads a file or draws,
// so the page can be drawn every frame from it and its rules tested without a window.

#include "ui/filetab/recent_store.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::ui::filetab {

// What the inventory worker read about one recent file.
struct FileFacts {
    bool available = false;                // a regular file whose metadata could be read
    std::optional<std::int64_t> created;   // seconds since the Unix epoch, when the file system keeps it
    std::optional<std::int64_t> modified;
    std::uint64_t bytes = 0;
    std::string stamp;  // changes whenever the file does; empty when it could not be read
    friend bool operator==(const FileFacts&, const FileFacts&) = default;
};

struct RecentRow {
    std::string key;   // "file:" and the path
    std::string path;
    std::string name;
    std::string type;  // translated
    std::optional<std::string> location;
    std::optional<std::string> created;
    std::optional<std::string> modified;
    std::optional<std::string> lastOpened;
    std::optional<std::string> recoveryTime;
    std::optional<std::uint64_t> pages;
    std::optional<std::uint64_t> bytes;  // of a saved file, once the inventory read it
    bool recoveryCopy = false;
    bool available = false;
    // The times the rows are ordered by.
    std::optional<std::int64_t> created_at, modified_at, opened_at;
};

struct RecentSelection {
    std::optional<std::string> anchor;
    std::optional<std::string> focus;
    std::vector<std::string> selected;  // in the order the keys were added
    friend bool operator==(const RecentSelection&, const RecentSelection&) = default;
};

struct RecentListView {
    std::optional<std::string> focused;
    std::optional<std::string> status;
    std::vector<RecentRow> rows;
    std::vector<std::string> selected;
    SortKey sort = SortKey::Recent;
    ViewMode view = ViewMode::Thumbnails;
    bool descending = true;
    bool busy = false;
    bool cancellable = false;  // an open batch runs
    bool open_last = false;    // there are documents to reopen as the last group
    bool undo_available = false;
    bool removed_entries = false;
    [[nodiscard]] bool is_selected(std::string_view key) const;
};

// The local time of `seconds` as the lists show it, "2026-12-28 04:15".
[[nodiscard]] std::string local_time_text(std::int64_t seconds);
// The kind of document a path's extension names, in English (callers translate it).
[[nodiscard]] std::string_view document_type_name(std::string_view path);

struct RowSources {
    // The facts of a path; none while the inventory has not answered for it.
    std::function<std::optional<FileFacts>(std::string_view path)> facts;
    // The page count the preview of a key found, if any.
    std::function<std::optional<std::uint64_t>(std::string_view key)> pages;
    // Translates an English text.
    std::function<std::string(std::string_view english)> translate;
    // The recovery copies the recovery worker found.
    struct Recovery {
        std::string id;
        std::string name;
        std::optional<std::int64_t> saved_at;  // seconds
    };
    std::vector<Recovery> recovery;
};

// The key of a recovery copy's row, as the list's hidden entries keep it.
[[nodiscard]] std::string recovery_row_key(std::string_view id);
// The rows the list shows: the recovery copies the user has not removed, then the files in the
// record's sort order; a file the inventory has not answered for yet counts as available so that
// its preview is asked for, and the worker reports if it is gone.
[[nodiscard]] std::vector<RecentRow> recent_rows(const RecentWorkPrefs& prefs, const RowSources& sources);
// Orders rows by the key; names compare without regard to ASCII case, absent times come last in
// either direction, and ties keep the record's order (newest opening first).
void sort_recent_rows(std::vector<RecentRow>& rows, SortKey key, bool descending);

// A click on a row: plain selects it alone, Ctrl adds or removes it, Shift selects the range from
// the anchor in the list's order (Ctrl with Shift adds the range). A key that is not a row changes
// nothing.
void recent_select(RecentSelection& selection, const std::vector<RecentRow>& rows, std::string_view key, bool ctrl,
                   bool shift);
void recent_select_all(RecentSelection& selection, const std::vector<RecentRow>& rows);
// Drops the keys no row holds any more (a file removed from the list, a refresh).
void prune_selection(RecentSelection& selection, const std::vector<RecentRow>& rows);
// The selected keys in list order.
[[nodiscard]] std::vector<std::string> selected_in_order(const RecentSelection& selection,
                                                         const std::vector<RecentRow>& rows);
// The row the inspector shows: the focused row while it is selected, else the first selected row.
[[nodiscard]] const RecentRow* inspector_row(const RecentListView& view);

// One act of the page, performed after the frame in the order the controls appended them.
struct RecentSelect {
    std::string key;
    bool ctrl = false;
    bool shift = false;
};
struct RecentOpen {};
struct RecentOpenAll {};
struct RecentDelete {};
struct RecentUndo {};
struct RecentRefresh {};
struct RecentSetView {
    ViewMode mode = ViewMode::List;
};
struct RecentSetSort {
    SortKey key = SortKey::Recent;
};
struct RecentSetDescending {
    bool value = true;
};
struct RecentSelectAll {};
// The arrow, Home and End keys: the focus moves `by` rows (clamped to the list), or to the first
// or last row; with shift the selection runs from the anchor to the new focus.
enum class RecentMoveTo : std::uint8_t { By, First, Last };
struct RecentMove {
    RecentMoveTo to = RecentMoveTo::By;
    std::int64_t by = 0;
    bool shift = false;
};
// Empties the selection.
struct RecentClear {};
// Ends the running open batch.
struct RecentCancel {};
// Opens the documents opened together last time.
struct RecentOpenLast {};
// Saves a copy of each selected document where the user says.
struct RecentSave {};
// Shows every removed row again.
struct RecentRestoreRemoved {};
using RecentAction = std::variant<RecentSelect, RecentOpen, RecentOpenAll, RecentDelete, RecentUndo, RecentRefresh,
                                  RecentSetView, RecentSetSort, RecentSetDescending, RecentSelectAll, RecentMove,
                                  RecentClear, RecentCancel, RecentOpenLast, RecentSave, RecentRestoreRemoved>;

// Moves the focus as `move` says and selects as a click with shift would. Without a focus, a move
// down starts at the first row and a move up at the last.
void recent_move(RecentSelection& selection, const std::vector<RecentRow>& rows, const RecentMove& move);

// A click on a sortable column heading: sorts by it, or reverses the direction when it is the
// current key already.
[[nodiscard]] RecentAction heading_click(SortKey column, const RecentListView& view);

// Hides the selected rows and keeps them as one removal that Undo takes back; files are untouched.
void remove_selected(RecentWorkPrefs& prefs, RecentSelection& selection, const std::vector<RecentRow>& rows);
// Shows the rows of the last removal again; false when there is none.
bool undo_removal(RecentWorkPrefs& prefs);

// The split of the page below its controls, in points: the list at the left and the inspector at
// the right (not mirrored in Arabic), or stacked when the page is narrower than 640 points.
inline constexpr float kDefaultSplit = 0.61f;
inline constexpr float kSplitHandleWidth = 8;
struct RecentSplit {
    bool narrow = false;
    float height = 0;         // of each half when wide, of the whole when narrow
    float list_width = 0;
    float list_height = 0;    // narrow: 0.55 of the height
    float handle_left = 0;    // from the left edge, wide only; the handle is 8 wide
    float inspector_left = 0;
    float inspector_width = 0;
    float inspector_height = 0;
};
[[nodiscard]] RecentSplit recent_split(float width, float available_height, std::optional<float> fraction);
// The fraction a drag of the handle to `x` (from the left edge) stores.
[[nodiscard]] float split_fraction_at(float x, float width);
// Tiles per line of the thumbnails view.
[[nodiscard]] std::size_t thumbnail_columns(float width);
// The inspector's preview box for an inspector `width` points wide.
struct BoxSize {
    float width = 0;
    float height = 0;
};
[[nodiscard]] BoxSize inspector_preview_box(float width);
// A picture of `image` pixels fitted into `box`, keeping its aspect ratio, centred; may scale up.
struct FittedImage {
    float left = 0, top = 0, width = 0, height = 0;
};
[[nodiscard]] FittedImage fit_preview(float box_left, float box_top, float box_width, float box_height,
                                      float image_width, float image_height);

}
