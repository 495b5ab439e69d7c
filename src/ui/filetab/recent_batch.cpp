/*
 * Runs batches over rows of recent documents: opening them as tabs or saving copies of them, a few
 * rows per call of the step function. Files are read on loader threads, each into a session of its
 * own, and handed over through a locked slot; installing tabs, asking for save paths and counting
 * results stay with the stepping side. Rows finish strictly in queue order, each one counted as
 * completed or failed. A sequence number ties loads and dialog answers to their batch, so late
 * ones are ignored. The rest turns JSON commands into actions and reports the state as JSON.
 */
#include "ui/filetab/recent_batch.h"

#include "base/thread.h"
#include "engine/executor.h"
#include "doc/construct.h"
#include "engine/session.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/file_tab.h"
#include "ui/filetab/recent_work_page.h"
#include "ui/frame/document_tabs.h"
#include "ui/frame/recovery_preview.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

namespace calvera::ui::filetab {

namespace {

constexpr std::string_view kWait = tr_noop("Wait for the current operation to finish.");
constexpr std::string_view kTooManyDragged = tr_noop("At most 64 files can be dragged at once.");
constexpr std::string_view kSelectFirst = tr_noop("Select a document first.");
constexpr std::string_view kExhausted = tr_noop("Recent work operation exhausted");
constexpr std::string_view kWorking = tr_noop("Working\xE2\x80\xA6");
constexpr std::string_view kSummary = tr_noop("Completed: {count}. Unavailable: {errors}.");
constexpr std::string_view kSaveCancelled = tr_noop("Save cancelled.");
// Not translated: the row's own state, as the loader reports it.
constexpr std::string_view kFileUnavailable = "File unavailable";

// Loader threads alive in the whole program, not per batch. A thread left over from a cancelled
// batch still holds its place until it ends, so a new batch may have to wait for it.
std::atomic<int> g_loaders{0};

std::string translated(std::string_view english) { return std::string(tr(english)); }

}

// What a loader thread hands back: the session its file was opened in, or why not. `ended` is set
// when the thread is done, with or without an answer.
struct LoadSlot {
    // Guards both fields below, which the loader thread writes while the batch polls them.
    std::mutex mutex;
    // Empty means no answer yet, or none at all once `ended` is set; a file that failed to open is
    // an answer holding the error text.
    std::optional<tl::expected<engine::Session, std::string>> result;
    bool ended = false;
};

// There are three outcomes: an action to perform, an empty optional when only a status report is
// wanted, or an error text. A missing or non-string action counts as a status request, while an
// unknown name is an error.
tl::expected<std::optional<RecentAction>, std::string> parse_recent_command(const json::Value& params)
{
    const json::Value* action = params.get("action");
    if (!action || !action->is_string())
        return std::optional<RecentAction>();
    const std::string_view name = action->str();
    // A flag that is missing or not a boolean reads as false, so select without "ctrl" and "shift"
    // is a plain selection.
    auto flag = [&](std::string_view member) {
        const json::Value* value = params.get(member);
        return value && value->is_bool() && value->boolean();
    };
    if (name == "status")
        return std::optional<RecentAction>();
    if (name == "select") {
        const json::Value* key = params.get("key");
        if (!key || !key->is_string())
            return tl::make_unexpected(std::string("key required"));
        return std::optional<RecentAction>(RecentSelect{std::string(key->str()), flag("ctrl"), flag("shift")});
    }
    if (name == "view" || name == "sort") {
        const json::Value* given = params.get("value");
        // A missing value becomes a null JSON value, leaving the parsers below to decide whether
        // that names a view or a sort key.
        const json::Value value = given ? *given : json::Value();
        if (name == "view") {
            auto mode = view_mode_from_json(value);
            if (!mode)
                return tl::make_unexpected(std::string("Unknown view"));
            return std::optional<RecentAction>(RecentSetView{*mode});
        }
        auto key = sort_key_from_json(value);
        if (!key)
            return tl::make_unexpected(std::string("Unknown sort"));
        return std::optional<RecentAction>(RecentSetSort{*key});
    }
    if (name == "descending") {
        const json::Value* value = params.get("value");
        if (!value || !value->is_bool())
            return tl::make_unexpected(std::string("value required"));
        return std::optional<RecentAction>(RecentSetDescending{value->boolean()});
    }
    struct Plain {
        std::string_view name;
        RecentAction action;
    };
    // The actions that take no parameters. "save" and "saveAs" give the same action.
    static const std::array<Plain, 12> kPlain = {{
        {"selectAll", RecentSelectAll{}},
        {"clear", RecentClear{}},
        {"cancel", RecentCancel{}},
        {"open", RecentOpen{}},
        {"openAll", RecentOpenAll{}},
        {"openLast", RecentOpenLast{}},
        {"save", RecentSave{}},
        {"saveAs", RecentSave{}},
        {"delete", RecentDelete{}},
        {"undo", RecentUndo{}},
        {"restoreRemoved", RecentRestoreRemoved{}},
        {"refresh", RecentRefresh{}},
    }};
    for (const Plain& plain : kPlain) {
        if (plain.name == name)
            return std::optional<RecentAction>(plain.action);
    }
    return tl::make_unexpected(std::string("Unknown Recent work action"));
}

// The order of the checks decides which message is shown: a busy program is reported before
// anything about the rows. An empty result means the batch may start.
std::optional<std::string_view> batch_refusal(const BatchGate& gate, BatchMode mode, std::size_t rows)
{
    if (gate.batch_running || gate.operation_running)
        return kWait;
    if (mode == BatchMode::Drag && rows > kMaxDragRows)
        return kTooManyDragged;
    if (rows == 0)
        return kSelectFirst;
    // The batch start increments this number, and at the maximum it would wrap to 0 and could
    // match old loads again.
    if (gate.sequence == std::numeric_limits<std::uint64_t>::max())
        return kExhausted;
    return std::nullopt;
}

std::string batch_summary_message(std::size_t completed, std::uint64_t errors,
                                  const std::function<std::string(std::string_view)>& translate)
{
    const std::string count = std::to_string(completed), failed = std::to_string(errors);
    const std::array<FillArgument, 2> args{FillArgument{"count", count}, FillArgument{"errors", failed}};
    return tr_fill(translate(kSummary), args);
}

// Failed rows count as progress too. With 2 completed, 1 error and 5 rows, the English text is
// "Working… 3/5 · Completed: 2. Unavailable: 1."
std::string batch_progress_message(std::size_t completed, std::uint64_t errors, std::size_t total,
                                   const std::function<std::string(std::string_view)>& translate)
{
    return translate(kWorking) + " " + std::to_string(completed + errors) + "/" + std::to_string(total) +
           " \xC2\xB7 " + batch_summary_message(completed, errors, translate);
}

const RecentBatch* running_batch(const AppState& state)
{
    // The File tab's state is made on first use, which is why its accessor takes no const.
    return file_tab_state(const_cast<AppState&>(state)).batch.get();
}

// A copy waiting for its save path is not looked at here; the batch gate and the status report add
// that check themselves.
bool recent_work_busy(const AppState& state)
{
    return running_batch(state) || operation_gate(state).has_value() || (state.pending_file_dialog != nullptr);
}

namespace {

// Where the user is now: active tab, whether the File tab is open, and its page. The value taken
// at the start is compared with a fresh one at the end to see whether the user has moved on.
RecentBatch::Origin origin_now(AppState& state)
{
    return {state.workspace.active_tab, state.backstage, file_tab_page(state)};
}

// Makes two spellings of one file compare equal: without symbolic links, "/docs/a/../b.docx" gives
// "/docs/b.docx". The weak form also accepts a path whose last parts do not exist, and on an error
// the path is compared as written.
std::string canonical(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

// The tab that already shows `path`, the active document included.
std::optional<std::uint64_t> tab_with_file(const AppState& state, const std::string& path)
{
    const std::string wanted = canonical(path);
    for (std::uint64_t id : state.workspace.tab_order) {
        const engine::Session* session = find_open_tab(state, id).session;
        // A tab whose document was never given a file path cannot match.
        if (session && session->file_path && canonical(*session->file_path) == wanted)
            return id;
    }
    return std::nullopt;
}

// A session for a loader: the user's options and language, but none of the hosts that reach the
// program's shared state, which only the interface thread may touch. They join once the session
// becomes a tab.
engine::Session loader_session(const AppState& state)
{
    engine::Session fresh = engine::session_new(doc::new_document());
    carry_session_settings(state.session, fresh);
    // These resets have to come after the settings are carried over, so that no host taken from
    // the active session stays in the loader's copy.
    fresh.proofing_host.reset();
    fresh.recovery_host.reset();
    fresh.save_observer.reset();
    fresh.revision_store.reset();
    return fresh;
}

// Returns false only when no loader place is free, and the row is then tried again on a later
// step. A thread that fails to start still returns true, with a slot that has ended without a
// result.
bool start_loader(AppState& state, RecentBatch& batch, const RecentRow& row)
{
    int running = g_loaders.load();
    do {
        // Checked again on each turn, since a failed exchange reloads `running` with the current
        // count. Place and limit are thereby settled in one atomic step.
        if (running >= kMaxLoaders)
            return false;
    } while (!g_loaders.compare_exchange_weak(running, running + 1));
    auto slot = std::make_shared<LoadSlot>();
    // The session is built in the capture list, so on the calling thread; the worker never reads
    // the application state. Sharing the slot keeps it alive even if the batch is dropped while
    // the file is loading.
    const bool started = base::spawn_thread(
        "recent-work-open", [slot, path = row.path, session = std::make_shared<engine::Session>(loader_session(state))] {
            // Whatever happens below, the slot learns that the thread is done.
            struct Ended {
                LoadSlot& slot;
                ~Ended()
                {
                    {
                        std::lock_guard lock(slot.mutex);
                        slot.ended = true;
                    }
                    g_loaders.fetch_sub(1);
                }
            } ended{*slot};
            auto opened = engine::execute(*session, "file.open", json::Value::object({{"path", path}}));
            // Declared after `ended`, so this lock is released first. The destructor of `ended`
            // takes the same mutex and would otherwise block on it.
            std::lock_guard lock(slot->mutex);
            if (opened)
                slot->result.emplace(std::move(*session));
            else
                slot->result.emplace(tl::make_unexpected(opened.error().message()));
        });
    // The thread's body never ran, so its cleanup is done by hand: the place is given back and the
    // slot marked as ended.
    if (!started) {
        g_loaders.fetch_sub(1);
        std::lock_guard lock(slot->mutex);
        slot->ended = true;
    }
    batch.in_flight.push_back({row.key, batch.sequence, std::move(slot)});
    return true;
}

// Starts loaders for the saved files at the front of the queue, up to the first recovery copy.
void start_loaders(AppState& state, RecentBatch& batch)
{
    // Going from the front keeps the loads in the same order as the rows, which take_front_load
    // relies on when it looks only at the oldest one.
    for (const RecentRow& row : batch.queue) {
        if (batch.in_flight.size() >= static_cast<std::size_t>(kMaxLoaders))
            return;
        if (row.recoveryCopy)
            return;
        // Called again on each step while the front row waits, so rows already being loaded have
        // to be skipped.
        const bool loading = std::any_of(batch.in_flight.begin(), batch.in_flight.end(),
                                         [&](const RecentBatch::InFlight& f) { return f.key == row.key; });
        if (loading)
            continue;
        if (!start_loader(state, batch, row))
            return;
    }
}

// The load of the front row, when it has arrived: none while it is still under way.
std::optional<tl::expected<engine::Session, std::string>> take_front_load(AppState& state, RecentBatch& batch,
                                                                          const RecentRow& front)
{
    if (batch.in_flight.empty())
        return std::nullopt;
    RecentBatch::InFlight& oldest = batch.in_flight.front();
    std::optional<tl::expected<engine::Session, std::string>> result;
    {
        std::lock_guard lock(oldest.slot->mutex);
        // Without an answer, only a thread that has ended settles the row; until then the caller
        // asks again on a later step.
        if (!oldest.slot->result && !oldest.slot->ended)
            return std::nullopt;
        result = std::move(oldest.slot->result);
    }
    // Worked out before the pop, because `oldest` refers to the element that is removed.
    const bool current = oldest.sequence == file_tab_state(state).batch_sequence && oldest.key == front.key;
    batch.in_flight.pop_front();
    // A thread that ended without an answer, or a load belonging to another batch or row, becomes
    // an ordinary failure of the front row, so the queue keeps moving.
    if (!result || !current)
        return tl::expected<engine::Session, std::string>(tl::make_unexpected(std::string(kFileUnavailable)));
    return result;
}

// Installs a loaded session as a tab behind the others.
[[nodiscard]] tl::expected<std::uint64_t, std::string> install(AppState& state, engine::Session loaded, const RecentRow& row)
{
    // Looked at again here because an operation or a close may have begun while the file was
    // loading. The row then fails instead of waiting.
    if (operation_gate(state) || state.close.review)
        return tl::make_unexpected(translated(kWait));
    // The same file may have been opened by other means during the load. Its tab is used and the
    // loaded session is dropped.
    if (auto open = tab_with_file(state, row.path))
        return *open;
    // Takes the active session's settings as they are now, not as they were when the load began.
    carry_session_settings(state.session, loaded);
    auto added = add_background_tab(state, std::move(loaded));
    if (!added)
        return tl::make_unexpected(translated(added.error()));
    return *added;
}

// One row of an open batch; false when the row is still under way.
bool open_front_row(AppState& state, RecentBatch& batch)
{
    const RecentRow front = batch.queue.front();
    if (!front.recoveryCopy) {
        if (auto open = tab_with_file(state, front.path)) {
            // A load begun ahead of time for this row is no longer needed. Left at the front, it
            // would be matched against the next row and make that one fail. Its thread finishes by
            // itself.
            if (!batch.in_flight.empty() && batch.in_flight.front().key == front.key)
                batch.in_flight.pop_front();
            // The existing tab counts as this row's result, so the row is completed and that tab
            // may be the one shown at the end.
            recent_work_item_done(state, *open);
            return true;
        }
        start_loaders(state, batch);
        auto loaded = take_front_load(state, batch, front);
        // Still loading, or no loader could start because the program's two are busy elsewhere.
        if (!loaded)
            return false;
        if (!*loaded) {
            recent_work_item_done(state, std::nullopt);
            return true;
        }
        auto tab = install(state, std::move(**loaded), front);
        recent_work_item_done(state, tab ? std::optional<std::uint64_t>(*tab) : std::nullopt);
        return true;
    }
    // A recovery copy is restored by the recovery store into a tab of its own, which it shows; the
    // batch's own change of tab does not count as the user moving on.
    if (operation_gate(state) || state.close.review) {
        recent_work_item_done(state, std::nullopt);
        return true;
    }
    const std::uint64_t before = state.workspace.active_tab;
    auto restored = dispatch_command(state, "file.recover", json::Value::object({{"restore", front.path}}));
    // Success also requires that the active tab changed, since the new tab's id is read from
    // there.
    if (!restored || state.workspace.active_tab == before) {
        recent_work_item_done(state, std::nullopt);
        return true;
    }
    // For example, a batch started from tab 4 whose recovery opens tab 9 now has origin 9, so the
    // comparison at the finish still matches. If the user had already left tab 4, the origin stays
    // as it is.
    if (batch.origin.tab == before)
        batch.origin.tab = state.workspace.active_tab;
    recent_work_item_done(state, state.workspace.active_tab);
    return true;
}

void report_progress(AppState& state, const RecentBatch& batch)
{
    file_tab_state(state).recent_status =
        batch_progress_message(batch.completed.size(), batch.errors, batch.total, translated);
}

// Drops the folder and the last extension only: "/docs/plan.v2.doc" gives "plan.v2", which is
// offered as "plan.v2.docx".
std::string stem_of(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

// One row of a save batch: its document is loaded, then the file dialog asks where the copy goes.
bool save_front_row(AppState& state, RecentBatch& batch)
{
    FileTabState& tab = file_tab_state(state);
    const RecoveryPreviewState& recovery = *state.recovery_preview;
    // One dialog at a time: the last row's, or the one a recovery copy's save opens once loaded.
    if (batch.awaiting_dialog || state.pending_file_dialog || recovery.request || recovery.save_channel)
        return false;
    const RecentRow front = batch.queue.front();
    if (front.recoveryCopy) {
        // The recovery store loads the copy and asks where it goes, then writes it on its worker.
        auto asked = recovery_command(state, json::Value::object({{"action", "saveAs"}, {"id", front.path}}));
        if (!asked)
            show_notice(state, asked.error());
        // The 0 stands for "done, with no tab to show"; only Open batches use the first result as
        // a tab id. The row is counted when the request is accepted.
        recent_work_item_done(state, asked ? std::optional<std::uint64_t>(0) : std::nullopt);
        return true;
    }
    start_loaders(state, batch);
    auto loaded = take_front_load(state, batch, front);
    if (!loaded)
        return false;
    if (!*loaded) {
        recent_work_item_done(state, std::nullopt);
        return true;
    }
    // The copy, its key and its sequence must be in place before the dialog opens, because
    // recent_copy_chosen compares the answer with them.
    tab.pending_copy = std::make_shared<engine::Session>(std::move(**loaded));
    tab.pending_copy_key = front.key;
    tab.pending_copy_sequence = batch.sequence;
    // Holds the batch at this row: later steps return at once until recent_copy_chosen clears the
    // flag.
    batch.awaiting_dialog = true;
    const FileDialogOutcome outcome =
        open_file_dialog(state, SaveFileRequest{stem_of(front.path) + ".docx"}, RecentCopyPurpose{front.key, batch.sequence});
    // A dialog that could not be opened ends the whole batch, with the error as the status text.
    // The reset may destroy `batch`, so nothing may use that reference afterwards.
    if (const auto* reply = std::get_if<DialogReply>(&outcome); reply && !*reply) {
        tab.recent_status = reply->error();
        tab.pending_copy.reset();
        tab.batch.reset();
        return true;
    }
    // The request was not taken up, so no answer would release the row. The batch ends here as
    // well, and returning true lets the step notice that it is gone.
    if (std::holds_alternative<DialogIgnored>(outcome)) {
        tab.recent_status = translated(kWait);
        tab.pending_copy.reset();
        tab.batch.reset();
    }
    return true;
}

}

// Only checks and sets up the batch; no file is touched until recent_work_step is called. On
// refusal the state is left as it was and the translated reason is returned.
tl::expected<void, std::string> recent_work_batch(AppState& state, BatchMode mode, std::vector<RecentRow> rows)
{
    FileTabState& tab = file_tab_state(state);
    // A copy whose save path is still being asked for counts as a running operation, so its batch
    // must be settled before another can start.
    const BatchGate gate{tab.batch != nullptr, operation_gate(state).has_value() || (state.pending_file_dialog != nullptr) ||
                                                   tab.pending_copy != nullptr,
                         tab.batch_sequence};
    if (auto refused = batch_refusal(gate, mode, rows.size()))
        return tl::make_unexpected(translated(*refused));
    auto batch = std::make_shared<RecentBatch>();
    batch->mode = mode;
    // The new number sets this batch apart from earlier ones; loads and dialog answers marked with
    // an older one no longer match.
    batch->sequence = ++tab.batch_sequence;
    batch->total = rows.size();
    batch->queue.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    batch->origin = origin_now(state);
    tab.batch = std::move(batch);
    tab.recent_status = translated(kWorking);
    return {};
}

// Settles the front row: a value marks it completed, no value counts an error. Call it exactly
// once per row, since each call removes one from the queue. Without a batch or a row it does
// nothing.
void recent_work_item_done(AppState& state, std::optional<std::uint64_t> result)
{
    FileTabState& tab = file_tab_state(state);
    RecentBatch* batch = tab.batch.get();
    if (!batch || batch->queue.empty())
        return;
    const std::string key = batch->queue.front().key;
    batch->queue.pop_front();
    if (result) {
        batch->completed.push_back(key);
        // Only the first success is remembered, so a batch that opens several files ends by
        // showing the earliest one in the queue.
        if (!batch->first_result)
            batch->first_result = result;
    } else {
        ++batch->errors;
    }
    report_progress(state, *batch);
}

// Writes the summary and ends the batch, whether its queue ran empty or it was cancelled. Rows
// still queued after a cancel appear in neither count: of 5 rows with 2 completed and 1 failed,
// the text reads "Completed: 2. Unavailable: 1."
void recent_work_batch_finish(AppState& state)
{
    FileTabState& tab = file_tab_state(state);
    // Moved out first, so the state no longer counts as having a running batch while the tab is
    // activated; the local pointer keeps the results readable until the end.
    std::shared_ptr<RecentBatch> batch = std::move(tab.batch);
    tab.batch.reset();
    if (!batch)
        return;
    // The summary replaces the progress text, also when the first tab is shown: the page is
    // what the user comes back to.
    tab.recent_status = batch_summary_message(batch->completed.size(), batch->errors, translated);
    if (batch->mode == BatchMode::Open) {
        // Replaced even when no row succeeded, which leaves an empty group.
        recent_work(state).lastGroup = batch->completed;
        store_recent_work(state);
        // If the user has changed tab or page since the start, the new tabs stay in the background
        // and the view is left alone.
        if (batch->first_result && origin_now(state) == batch->origin) {
            if (auto activated = activate_document_tab(state, *batch->first_result); activated)
                state.backstage = false;
            else
                show_notice(state, activated.error());
        }
    }
    tab.inventory.paths.clear();  // look at the files again
}

// Only an Open batch can be cancelled; Save and Drag batches return false and go on. Tabs already
// opened stay, and their keys are still stored as the last group.
bool recent_work_cancel(AppState& state)
{
    FileTabState& tab = file_tab_state(state);
    if (!tab.batch || tab.batch->mode != BatchMode::Open)
        return false;
    // Moving the number on makes loads started under the old one stale. At the maximum it stays
    // put, so that it never wraps.
    if (tab.batch_sequence != std::numeric_limits<std::uint64_t>::max())
        ++tab.batch_sequence;
    // Without a first result the finish shows no tab, so cancelling leaves the user where they
    // are.
    tab.batch->first_result.reset();
    recent_work_batch_finish(state);
    return true;
}

// Advances the batch without waiting for loads; call it repeatedly while it returns true. It
// handles at most kRowsPerFrame rows per call and stops early at a row that is not ready.
bool recent_work_step(AppState& state)
{
    FileTabState& tab = file_tab_state(state);
    for (std::size_t i = 0; i < kRowsPerFrame; ++i) {
        // Read afresh on each turn, because handling a save row may have ended the batch.
        RecentBatch* batch = tab.batch.get();
        if (!batch)
            return false;
        if (batch->queue.empty()) {
            recent_work_batch_finish(state);
            return false;
        }
        const bool done = batch->mode == BatchMode::Save ? save_front_row(state, *batch) : open_front_row(state, *batch);
        if (!done)
            break;
    }
    return tab.batch != nullptr;
}

// Receives the answer to the save dialog of a batch row. A path writes the copy and settles the
// row; no path means the user cancelled, which ends the whole batch and asks for no further rows.
tl::expected<json::Value, std::string> recent_copy_chosen(AppState& state, const std::string& key, std::uint64_t sequence,
                               const std::optional<std::string>& path)
{
    FileTabState& tab = file_tab_state(state);
    // Taken out before any check, so the pending copy is released whatever the answer turns out to
    // be and cannot block the next batch.
    std::shared_ptr<engine::Session> copy = std::move(tab.pending_copy);
    tab.pending_copy.reset();
    RecentBatch* batch = tab.batch.get();
    // An answer for a batch that has ended, or for another row, writes nothing.
    if (!copy || !batch || tab.pending_copy_key != key || tab.pending_copy_sequence != sequence ||
        batch->sequence != sequence || batch->queue.empty() || batch->queue.front().key != key)
        return json::Value::object({{"saved", false}});
    batch->awaiting_dialog = false;
    if (!path) {
        tab.batch.reset();
        tab.recent_status = translated(kSaveCancelled);
        return json::Value::object({{"saved", false}});
    }
    auto saved = engine::execute(*copy, "file.save", json::Value::object({{"path", *path}}));
    if (!saved)
        show_notice(state, saved.error().message());
    // A failed write is shown as a notice and counted as an error, but the batch goes on with its
    // next row.
    recent_work_item_done(state, saved ? std::optional<std::uint64_t>(0) : std::nullopt);
    return json::Value::object({{"saved", saved.has_value()}});
}

namespace {

json::Value row_json(const RecentRow& row)
{
    auto number = [](const std::optional<std::int64_t>& value) { return value ? json::Value(*value) : json::Value(); };
    // For a recovery copy the path field holds the id the recovery store knows it by, so it is
    // reported as an id and not as a file path.
    json::Value source = row.recoveryCopy ? json::Value::object({{"kind", "recovery"}, {"id", row.path}})
                                          : json::Value::object({{"kind", "saved"}, {"path", row.path}});
    return json::Value::object({{"key", row.key},
                                {"name", row.name},
                                {"source", std::move(source)},
                                {"dates", json::Value::object({{"createdAt", number(row.created_at)},
                                                               {"modifiedAt", number(row.modified_at)},
                                                               {"openedAt", number(row.opened_at)},
                                                               {"recoveredAt", row.recoveryCopy ? number(row.modified_at)
                                                                                                : json::Value()}})},
                                {"available", row.available},
                                {"pages", row.pages ? json::Value(*row.pages) : json::Value()},
                                {"bytes", row.bytes ? json::Value(*row.bytes) : json::Value()}});
}

}

// Builds the report from the current state; values that are not known, such as a missing date or
// page count, are given as null.
json::Value recent_status_report(AppState& state)
{
    FileTabState& tab = file_tab_state(state);
    const std::vector<RecentRow> rows = recent_work_rows(state);
    json::Value entries = json::Value::array();
    for (const RecentRow& row : rows)
        entries.push(row_json(row));
    // Sorted in a copy, so the report does not depend on the order in which rows were selected,
    // and the selection itself keeps its order.
    std::vector<std::string> selected = tab.selection.selected;
    std::sort(selected.begin(), selected.end());
    json::Value selected_json = json::Value::array();
    for (const std::string& key : selected)
        selected_json.push(json::Value(key));
    // Stays null unless a batch is present, which is how a reader tells an idle page from a batch
    // with nothing done yet.
    json::Value progress;
    if (const RecentBatch* batch = tab.batch.get()) {
        progress = json::Value::object({{"complete", static_cast<std::uint64_t>(batch->completed.size())},
                                        {"errors", batch->errors},
                                        {"total", static_cast<std::uint64_t>(batch->total)},
                                        {"inFlight", static_cast<std::uint64_t>(batch->in_flight.size())},
                                        {"recovery", false},
                                        {"cancellable", batch->mode == BatchMode::Open}});
    }
    json::Value previews = json::Value::array();
    // The keys are copied and sorted so that the report does not follow the preview store's own
    // order.
    std::vector<std::string> keys(tab.previews.order().begin(), tab.previews.order().end());
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
        const RecentPreview* entry = tab.previews.find(key);
        if (!entry)
            continue;
        previews.push(json::Value::object({{"key", key},
                                           {"page", entry->pages ? json::Value(*entry->pages) : json::Value()},
                                           {"ready", entry->texture != 0 || entry->picture.has_value()},
                                           {"error", entry->error ? json::Value(*entry->error) : json::Value()}}));
    }
    return json::Value::object(
        {{"busy", recent_work_busy(state) || tab.pending_copy != nullptr},
         {"entries", std::move(entries)},
         {"fileTab", json::Value::object({{"open", state.backstage}, {"page", file_tab_page(state)}})},
         {"focus", tab.selection.focus ? json::Value(*tab.selection.focus) : json::Value()},
         {"loading", tab.inventory.job != nullptr || tab.previews.busy()},
         {"message", json::Value(tab.recent_status.value_or(std::string()))},
         {"preferences", recent_prefs_to_json(recent_work(state))},
         {"previews", std::move(previews)},
         {"progress", std::move(progress)},
         {"selected", std::move(selected_json)}});
}

// Performs the action, if there is one, and answers with the state after it. A parse error or a
// failed action returns only the error text, without a report.
tl::expected<json::Value, std::string> recent_work_command(AppState& state, const json::Value& params)
{
    auto parsed = parse_recent_command(params);
    if (!parsed)
        return tl::make_unexpected(parsed.error());
    if (*parsed) {
        const std::vector<RecentRow> rows = recent_work_rows(state);
        if (auto done = recent_work_perform(state, **parsed, rows); !done)
            return tl::make_unexpected(done.error());
    }
    return recent_status_report(state);
}

}
