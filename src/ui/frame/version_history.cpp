/*
 * Gathers the saved revisions behind the version history, turns them into rows and error lines,
 * and keeps the folder settings they depend on. A scan has the revision files ensured before it
 * stores the inventory in the app state; rows and errors are read from an inventory of that form.
 * The message step takes up a picked folder, remembering the old history folder before switching
 * to a new one, and passes on a pending error from the revision store.
 */
#include "ui/frame/version_history.h"

#include "docstore/backup.h"
#include "docstore/layout.h"
#include "docstore/revision_files.h"
#include "engine/executor.h"
#include "engine/recovery/saved_revisions.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/frame/recovery_preview.h"
#include "ui/i18n/i18n.h"
#include "ui/state/save_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <set>

namespace calvera::ui {

namespace {

bool is_orphan(const json::Value& document)
{
    const json::Value* orphan = document.get("orphan");
    return orphan && orphan->is_bool() && orphan->boolean();
}

std::string path_of(const json::Value& document)
{
    const json::Value* path = document.get("path");
    return path && path->is_string() ? std::string(path->str()) : std::string();
}

const json::Array* list_at(const json::Value& inventory, std::string_view key)
{
    const json::Value* list = inventory.get(key);
    return list ? list->as_array() : nullptr;
}

}

bool scan_version_history(AppState& state)
{
    auto scanned = engine::execute(state.session, "file.versions", json::Value::object({{"scan", true}}));
    // A failed scan shows its error and leaves the previous inventory in place.
    if (!scanned) {
        show_notice(state, scanned.error().message());
        return false;
    }
    // The copies come before the inventory that offers them.
    ensure_revision_files(*scanned);
    state.history_inventory = std::move(*scanned);
    return true;
}

void ensure_revision_files(const json::Value& inventory)
{
    const json::Array* documents = list_at(inventory, "documents");
    if (!documents)
        return;
    for (const json::Value& document : *documents) {
        if (!document.is_object())
            continue;
        const json::Value* root = document.get("root");
        const json::Value* file_id = document.get("fileId");
        const json::Value* sequence = document.get("sequence");
        // An entry lacking any of the three is skipped, and the rest are still handled.
        if (!root || !root->is_string() || !file_id || !file_id->is_string() || !sequence || !sequence->is_u64())
            continue;
        docstore::ensure_revision_file(root->str(), file_id->str(), sequence->u64());
    }
}

std::vector<HistoryRow> version_history_rows(const json::Value& inventory, bool only_orphans)
{
    std::vector<const json::Value*> ordered;
    if (const json::Array* documents = list_at(inventory, "documents"))
        for (const json::Value& document : *documents)
            ordered.push_back(&document);
    // Orphans move to the front while each group keeps its order: A, orphan B, C becomes B, A, C.
    // The pointers refer into the inventory, which must outlive the rows.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const json::Value* a, const json::Value* b) { return is_orphan(*a) && !is_orphan(*b); });
    std::vector<HistoryRow> rows;
    std::set<std::string> seen;
    for (const json::Value* document : ordered) {
        if (only_orphans && !is_orphan(*document))
            continue;
        std::string path = path_of(*document);
        // True for the first row of a path only, so two documents with one path give true, then
        // false. The set copies the path here, before the next line moves it away.
        const bool first = seen.insert(path).second;
        rows.push_back(HistoryRow{first, std::move(path), document});
    }
    return rows;
}

std::vector<std::string> version_history_errors(const json::Value& inventory)
{
    std::vector<std::string> out;
    if (const json::Array* errors = list_at(inventory, "errors"))
        for (const json::Value& error : *errors)
            if (error.is_string())
                out.emplace_back(error.str());
    return out;
}

// Must run while the settings still describe the old folder, since the root is worked out from
// them. Only a root present on disk is remembered, and the inventory is dropped in every case,
// even without a store.
void remember_history_folder(AppState& state)
{
    if (const engine::SavedRevisionStore* store = state.session.revision_store.get()) {
        SaveSettings settings = effective_save_settings(state.ui.kept);
        docstore::StoreLocation location;
        if (settings.location)
            location.location = std::string(*settings.location);
        location.besideFile = settings.besideFile;
        auto root = docstore::revision_store_dir(location, store->profile(), state.session.file_path);
        struct stat info {};
        if (root && ::stat(root->c_str(), &info) == 0) {
            docstore::remember_store_root(settings.knownRoots, *root);
            if (auto written = save_settings_to_json(settings))
                state.ui.kept.set(std::string(kSaveSettingsKey), std::move(*written));
        }
    }
    state.history_inventory.reset();
}

namespace {

void take_picked_folder(AppState& state)
{
    HistoryFolderPicker& picker = *state.history_folder_picker;
    auto received = picker.receiver.try_recv();
    if (received.status == base::chan::RecvStatus::Empty || received.status == base::chan::RecvStatus::TimedOut)
        return;
    // Copied out first, because resetting the picker destroys the object that `picker` refers to.
    const bool backup = picker.backup;
    state.history_folder_picker.reset();
    // A closed channel or an answer without a folder changes no setting.
    if (received.status != base::chan::RecvStatus::Ok || !*received.value)
        return;
    if (!backup)
        remember_history_folder(state);
    // Read after the step above, which may just have stored a new known root; settings loaded
    // earlier would overwrite it.
    SaveSettings settings = effective_save_settings(state.ui.kept);
    if (backup) {
        settings.backupFolder = base::OptStr(**received.value);
    } else {
        settings.location = base::OptStr(**received.value);
        // Picking a history folder also turns this off, so the stored settings do not ask for both
        // places at once.
        settings.besideFile = false;
    }
    auto written = save_settings_to_json(settings);
    if (!written) {
        show_notice(state, written.error());
        return;
    }
    state.ui.kept.set(std::string(kSaveSettingsKey), std::move(*written));
}

}

void pump_history_messages(AppState& state)
{
    if (state.history_folder_picker)
        take_picked_folder(state);
    engine::SavedRevisionStore* store = state.session.revision_store.get();
    if (!store)
        return;
    if (auto error = store->take_pending_error()) {
        const std::array<FillArgument, 1> args{FillArgument{"error", *error}};
        show_notice(state, tr_fill(tr("Revision history could not be updated: {error}"), args));
    }
}

}
