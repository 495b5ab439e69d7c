/*
 * Carries out the acts of the Recent work page and builds the rows it lists. recent_work_perform
 * takes one action at a time with the list's rows, and looks up the keys of the selection or of
 * the last group in them. Changes to the view, the sort, the hidden entries and the undo batches
 * are made in place on the record recent_work hands out and are followed by store_recent_work.
 * Only the acts that start a batch can return an error. recent_work_rows joins that record with
 * file facts, page counts and the recovery worker's copies, then sorts the result.
 */
#include "ui/filetab/recent_work_page.h"
#include "ui/filetab/recent_work_internal.h"
#include "ui/i18n/i18n.h"

#include "engine/recovery/session_recovery.h"
#include "ui/filetab/recent_batch.h"
#include "ui/shell/control_dispatch.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace calvera::ui::filetab {

using namespace recent_work_detail;

namespace {

constexpr std::string_view kRemoved =
    tr_noop("Removed from Recent work. Original files and recovery copies are kept. Use Undo to restore.");

// The rows of `keys`, in the list's order.
std::vector<RecentRow> rows_of(const std::vector<std::string>& keys, const std::vector<RecentRow>& rows)
{
    std::vector<RecentRow> chosen;
    // A key whose row has gone from the list is passed over, so the result can be shorter than
    // `keys`, or empty.
    for (const RecentRow& row : rows) {
        if (std::find(keys.begin(), keys.end(), row.key) != keys.end())
            chosen.push_back(row);
    }
    return chosen;
}

}

namespace recent_work_detail {

std::vector<RecentRow> last_group_rows(const RecentWorkPrefs& prefs, const std::vector<RecentRow>& rows)
{
    std::vector<RecentRow> chosen;
    // Keys are looked up one by one, so the group comes back in the order it was saved, not in the
    // list's present order.
    for (const std::string& key : prefs.lastGroup) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecentRow& r) { return r.key == key; });
        if (row != rows.end())
            chosen.push_back(*row);
    }
    // The newest file is looked for through visible_recent_files, since the rows follow the user's
    // sort and the first of them may be an old one. A file with no row is passed over for the next
    // newest; with none left the result is empty.
    if (chosen.empty()) {
        for (const RecentFile* file : visible_recent_files(prefs)) {
            const std::string key = "file:" + file->path;
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecentRow& r) { return r.key == key; });
            if (row != rows.end()) {
                chosen.push_back(*row);
                break;
            }
        }
    }
    return chosen;
}

}

tl::expected<void, std::string> recent_work_perform(AppState& state, const RecentAction& action,
                                                    const std::vector<RecentRow>& rows)
{
    FileTabState& tab = file_tab_state(state);
    RecentWorkPrefs& prefs = recent_work(state);
    // Stays a success unless one of the batch calls below replaces it.
    tl::expected<void, std::string> done;
    if (const auto* select = std::get_if<RecentSelect>(&action)) {
        recent_select(tab.selection, rows, select->key, select->ctrl, select->shift);
    } else if (std::holds_alternative<RecentOpen>(action)) {
        done = recent_work_batch(state, BatchMode::Open, rows_of(selected_in_order(tab.selection, rows), rows));
    } else if (std::holds_alternative<RecentOpenAll>(action)) {
        done = recent_work_batch(state, BatchMode::Open, rows);
    } else if (std::holds_alternative<RecentOpenLast>(action)) {
        done = recent_work_batch(state, BatchMode::Open, last_group_rows(prefs, rows));
    } else if (std::holds_alternative<RecentSave>(action)) {
        done = recent_work_batch(state, BatchMode::Save, rows_of(selected_in_order(tab.selection, rows), rows));
    } else if (std::holds_alternative<RecentCancel>(action)) {
        (void)recent_work_cancel(state);
    } else if (std::holds_alternative<RecentDelete>(action)) {
        remove_selected(prefs, tab.selection, rows);
        tab.recent_status = std::string(tr(kRemoved));
        store_recent_work(state);
    } else if (std::holds_alternative<RecentUndo>(action)) {
        // With nothing to take back the status line stays as it is; after an undo it would still
        // speak of a removal that no longer holds.
        if (undo_removal(prefs))
            tab.recent_status.reset();
        store_recent_work(state);
    } else if (std::holds_alternative<RecentRestoreRemoved>(action)) {
        prefs.hidden.clear();
        prefs.undoBatches.clear();
        store_recent_work(state);
    } else if (std::holds_alternative<RecentRefresh>(action)) {
        // Copies staged for an earlier drag are made afresh by the next one.
        tab.drag_out.record.reset();
        // With these emptied, the next recent_work_rows and paint_preview find no kept facts or
        // pictures to draw on.
        tab.inventory.paths.clear();
        tab.previews.clear();
        tab.recent_status.reset();
        // The recovery worker looks for recovery copies afresh; what it says arrives later.
        (void)dispatch_command(state, "file.recover", json::Value::object({{"refresh", true}}));
    } else if (const auto* mode = std::get_if<RecentSetView>(&action)) {
        prefs.view = mode->mode;
        store_recent_work(state);
    } else if (const auto* sort = std::get_if<RecentSetSort>(&action)) {
        prefs.sort = sort->key;
        store_recent_work(state);
    } else if (std::holds_alternative<RecentSelectAll>(action)) {
        recent_select_all(tab.selection, rows);
    } else if (std::holds_alternative<RecentClear>(action)) {
        tab.selection = {};
    } else if (const auto* move = std::get_if<RecentMove>(&action)) {
        recent_move(tab.selection, rows, *move);
    } else if (const auto* down = std::get_if<RecentSetDescending>(&action)) {
        prefs.descending = down->value;
        store_recent_work(state);
    }
    return done;
}

std::vector<RecentRow> recent_work_rows(AppState& state)
{
    FileTabState& tab = file_tab_state(state);
    const RecentWorkPrefs& prefs = recent_work(state);
    RowSources sources;
    sources.facts = [&](std::string_view path) { return inventory_facts(tab.inventory, path); };
    // No count is given both when there is no preview entry and when the entry has no page count.
    sources.pages = [&](std::string_view key) -> std::optional<std::uint64_t> {
        const RecentPreview* entry = tab.previews.find(key);
        return entry ? entry->pages : std::nullopt;
    };
    sources.translate = [](std::string_view english) { return std::string(tr(english)); };
    if (const engine::RecoveryClient* recovery = state.session.recovery.get()) {
        for (const jsonform::RecoveryInfo& copy : recovery->documents) {
            // The timestamp is parsed to milliseconds while openedAt counts whole seconds, so
            // 1700000000999 becomes 1700000000. A savedAt that does not parse still passes the
            // copy on, only without a time.
            const std::optional<std::int64_t> ms = parse_iso_timestamp(copy.savedAt);
            sources.recovery.push_back({copy.id, copy.name, ms ? std::optional<std::int64_t>(*ms / 1000) : std::nullopt});
        }
    }
    std::vector<RecentRow> rows = recent_rows(prefs, sources);
    sort_recent_rows(rows, prefs.sort, prefs.descending);
    return rows;
}

}
