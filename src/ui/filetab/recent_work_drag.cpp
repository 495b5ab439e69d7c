/*
 * Takes rows of the Recent work list out of the window by dragging, and reads recovery copies both
 * for that and for the list's pictures. A gesture leaves its keys in drag_out; drag_pending_rows
 * turns them into drag rows, and recent_work_drag_frame carries the flow on from frame to frame. A
 * recovery copy is first requested, which has to wait while the one worker or its slot is in use,
 * and then polled with take until it is read or has failed. The request, take and stamp callbacks
 * hold AppState by reference and must not outlive it.
 */
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/recent_work_page.h"
#include "ui/filetab/recent_work_internal.h"
#include "ui/frame/recovery_preview.h"

#include "engine/io/open_save.h"
#include "engine/recovery/session_recovery.h"

#include <imgui.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace calvera::ui::filetab {

using namespace recent_work_detail;

namespace {

// The toolkit's primary button, as the drag gestures see it.
bool pointer_held() { return ImGui::GetCurrentContext() && ImGui::IsMouseDown(ImGuiMouseButton_Left); }

// Whether a key is still a row the list shows, for staged copies checked before they go out.
DragRowPresent rows_present(AppState& state)
{
    // The keys are copied into a set once, so the returned test answers from the lists as they
    // stood at this call and holds no reference to the state.
    std::set<std::string> keys;
    for (const RecentFile* file : visible_recent_files(recent_work(state)))
        keys.insert("file:" + file->path);
    if (const engine::RecoveryClient* recovery = state.session.recovery.get()) {
        for (const jsonform::RecoveryInfo& copy : recovery->documents)
            keys.insert(recovery_row_key(copy.id));
    }
    return [keys = std::move(keys)](std::string_view key) { return keys.contains(std::string(key)); };
}

// The recovery worker reads one copy at a time, and what it read waits in one slot: a new read is
// asked for only when nobody else waits for one.
bool recovery_store_free(AppState& state)
{
    const FileTabState& tab = file_tab_state(state);
    const engine::RecoveryClient* client = state.session.recovery.get();
    // Four things block a new read: the preview beside the documents, a drag batch still loading,
    // the list's pictures and the worker itself. With no client this counts as free;
    // take_recovery_copy is what reports the missing worker.
    return !state.recovery_preview->request && !(tab.drag_out.batch && tab.drag_out.batch->loading) &&
           !tab.previews.reading_recovery() && !(client && client->busy);
}

// Takes the copy `id` once the worker read it: false while it is still being read; else
// `document` holds it, or the text that says why there is none.
bool take_recovery_copy(AppState& state, const std::string& id,
                        tl::expected<std::shared_ptr<const doc::Document>, std::string>& document)
{
    const engine::RecoveryClient* client = state.session.recovery.get();
    if (!client || !client->available) {
        document = tl::make_unexpected(std::string(engine::kRecoveryUnavailable));
        return true;
    }
    // The finished copy is looked for before `busy` is, and only under its own id, so a preview
    // read for someone else is left where it is.
    if (client->preview && client->preview->info.id == id) {
        std::optional<engine::RecoveryPreview> loaded = engine::take_recovery_preview(state.session);
        document = std::make_shared<const doc::Document>(std::move(loaded->document));
        return true;
    }
    if (client->busy)
        return false;
    // Neither read nor being read: the attempt is over, and the worker's message, if it left one,
    // says why.
    document = tl::make_unexpected(client->message.value_or(std::string(engine::kRecoveryUnavailable)));
    return true;
}

void show_drag_messages(AppState& state, DragMessages& messages)
{
    if (messages.recent)
        file_tab_state(state).recent_status = std::move(messages.recent);
    if (messages.notice)
        show_notice(state, std::move(*messages.notice));
}

}

namespace recent_work_detail {

std::optional<std::string> recovery_id_of(std::string_view key)
{
    constexpr std::string_view kPrefix = "\trecovery:";
    if (!key.starts_with(kPrefix))
        return std::nullopt;
    return std::string(key.substr(kPrefix.size()));
}

RecentPreviews::RecoveryLoads recovery_loads(AppState& state)
{
    RecentPreviews::RecoveryLoads loads;
    loads.request = [&state](const std::string& id) -> std::optional<bool> {
        // There are three answers: none while the store is taken, so the caller can ask again
        // later; otherwise whether the request was accepted.
        if (!recovery_store_free(state))
            return std::nullopt;
        return engine::request_recovery_copy(state.session, id).has_value();
    };
    loads.take = [&state](const std::string& id) -> std::optional<std::shared_ptr<const doc::Document>> {
        tl::expected<std::shared_ptr<const doc::Document>, std::string> document = tl::make_unexpected(std::string());
        if (!take_recovery_copy(state, id, document))
            return std::nullopt;
        // A failed read becomes a null pointer, kept apart from the empty optional that means
        // still reading; the error text is dropped here.
        return document ? *document : nullptr;
    };
    return loads;
}

RecoveryCopySource recovery_source(AppState& state)
{
    RecoveryCopySource source;
    source.request = [&state](const std::string& id) -> tl::expected<bool, std::string> {
        // One copy is read at a time: the preview beside the documents and the list's pictures
        // take what the worker reads next.
        if (!recovery_store_free(state))
            return false;
        if (auto asked = engine::request_recovery_copy(state.session, id); !asked)
            return tl::make_unexpected(asked.error());
        return true;
    };
    source.take = [&state](const std::string& id) -> std::optional<tl::expected<DragCopyWriter, std::string>> {
        tl::expected<std::shared_ptr<const doc::Document>, std::string> document = tl::make_unexpected(std::string());
        if (!take_recovery_copy(state, id, document))
            return std::nullopt;
        if (!document)
            return tl::make_unexpected(document.error());
        // The writer runs on the drag's copy worker, so it captures a share of the document and
        // nothing of `state`; the document lives at least as long as the writer.
        return DragCopyWriter([document = *document](const std::string& to) -> tl::expected<std::string, std::string> {
            auto bytes = engine::encode_document(to, *document, engine::ExportOptions{});
            if (!bytes)
                return tl::make_unexpected(bytes.error().message());
            return write_staged_copy(to, *bytes);
        });
    };
    source.stamp = [&state](const std::string& id) -> std::optional<std::string> {
        if (const engine::RecoveryClient* client = state.session.recovery.get()) {
            for (const jsonform::RecoveryInfo& copy : client->documents) {
                if (copy.id == id)
                    return copy.savedAt;
            }
        }
        return std::nullopt;
    };
    return source;
}

void drag_pending_rows(AppState& state, const std::vector<RecentRow>& rows,
                       const std::function<std::optional<FileFacts>(std::string_view path)>& facts_of)
{
    FileTabState& tab = file_tab_state(state);
    // Taking the keys clears them, so one gesture is handed over once, even when no row matches.
    const std::optional<std::vector<std::string>> keys = std::exchange(tab.drag_out.pending_keys, std::nullopt);
    if (!keys)
        return;
    std::vector<DragRow> dragged;
    for (const RecentRow& row : rows) {
        if (std::find(keys->begin(), keys->end(), row.key) == keys->end())
            continue;
        // For a recovery copy row.path serves as its id. The stamp is the copy's saved time or the
        // one among the file's facts; it stays empty when neither is known, and a byte count is
        // given for files only.
        DragRow out{row.key, row.path, row.name, {}, std::nullopt, row.recoveryCopy};
        if (row.recoveryCopy)
            out.stamp = recovery_source(state).stamp(row.path).value_or(std::string());
        else if (const std::optional<FileFacts> facts = facts_of(row.path)) {
            out.stamp = facts->stamp;
            out.bytes = facts->bytes;
        }
        dragged.push_back(std::move(out));
    }
    DragMessages messages;
    tab.drag_out.recovery = recovery_source(state);
    drag_rows_out(tab.drag_out, dragged, operation_gate(state).has_value(), pointer_held(), rows_present(state),
                  messages);
    show_drag_messages(state, messages);
}

}

bool recent_work_drag_frame(AppState& state)
{
    DragMessages messages;
    // Set again before the flow runs, so a recovery copy that loads over several frames finds its
    // callbacks on each of them.
    file_tab_state(state).drag_out.recovery = recovery_source(state);
    const bool busy =
        drag_out_frame(file_tab_state(state).drag_out, revision_names(state.ui), pointer_held(), rows_present(state), messages);
    show_drag_messages(state, messages);
    return busy;
}

}
