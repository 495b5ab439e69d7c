#include "ui/frame/close_flow.h"
#include "ui/frame/close_flow_internal.h"

#include "base/log.h"
#include "base/settings_paths.h"
#include "engine/recovery/client.h"
#include "engine/recovery/session_recovery.h"
#include "docstore/backup.h"
#include "engine/executor.h"
#include "engine/recovery/saved_revisions.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/dialogs/revision_names.h"
#include "ui/frame/document_tabs.h"
#include "ui/state/save_settings.h"

#include <algorithm>
#include <memory>

namespace calvera::ui {

namespace {

void pump_session(engine::Session& session, const SaveSettings& settings, engine::RecoveryClock::time_point now,
                  std::optional<std::chrono::milliseconds>& soonest)
{
    const std::uint64_t seconds = settings.recoverySeconds;
    if (!session.recovery_host)
        return;
    engine::ensure_recovery_client(session, now);
    if (session.recovery)
        session.recovery->interval_setting = seconds;
    engine::restore_recovery_copy(session, true, now);
    auto delay = engine::recovery_wake_delay(session, now);
    if (delay && (!soonest || *delay < *soonest))
        soonest = delay;
}

}

namespace close_flow_detail {

engine::Session* tab_session(AppState& state, std::uint64_t tab)
{
    if (tab == state.workspace.active_tab)
        return &state.session;
    for (DocumentTab& t : state.workspace.background_tabs)
        if (t.id == tab)
            return &t.state.session;
    return nullptr;
}

std::optional<std::string> recovery_notice(AppState& state, std::uint64_t tab)
{
    engine::Session* session = tab_session(state, tab);
    if (!session)
        return std::string(kNoSuchTab);
    return engine::recovery_notice(*session, engine::RecoveryClock::now());
}

void forget_recovery(AppState& state, std::uint64_t tab)
{
    engine::Session* session = tab_session(state, tab);
    if (!session || !session->recovery)
        return;
    // The user chose not to keep this document: its copy must not come back at the next start.
    session->recovery->keep = false;
    if (auto failed = engine::forget_recovery_copy(*session))
        base::log::warn(kLog, "recovery: " + *failed);
}

CloseReply recovery_discard_answer(AppState& state, const json::Value& params)
{
    const std::optional<std::string_view> answer = param_text(params, "answer");
    if (answer == "cancel")
        return json::Value::object({{"discarded", false}});
    if (answer != "discard")
        return failure("answer must be discard or cancel");
    const std::optional<std::string_view> id = param_text(params, "id");
    if (!id)
        return failure("id must be a recovery id");
    engine::Session& session = state.session;
    engine::ensure_recovery_client(session, engine::RecoveryClock::now());
    if (!session.recovery)
        return failure("Local recovery is unavailable.");
    engine::RecoveryClient& client = *session.recovery;
    // The prompt closes only once the copy is gone, so the answer waits for the worker.
    if (auto waited = engine::wait_for_recovery_reply(client); !waited)
        return failure(waited.error());
    if (auto sent = engine::request_recovery_discard(client, *id, session.revision); !sent)
        return failure(sent.error());
    if (auto waited = engine::wait_for_recovery_reply(client); !waited)
        return failure(waited.error());
    return json::Value::object({{"discarded", true}});
}

}

namespace {

// The store's own changes to the save settings (a store folder it used, the AutoSave switch) go
// into the interface settings before the user's settings are handed to it again, so that the
// settings file keeps every folder whose revisions the version history offers.
bool take_back_store_changes(AppState& state)
{
    engine::SavedRevisionStore* store = state.session.revision_store.get();
    if (!store || store->changes() == state.revision_store_changes)
        return false;
    state.revision_store_changes = store->changes();
    SaveSettings settings = effective_save_settings(state.ui.kept);
    for (const std::string& root : store->settings().knownRoots)
        docstore::remember_store_root(settings.knownRoots, root);
    settings.autoSaveEnabled = store->settings().autoSaveEnabled;
    auto written = save_settings_to_json(settings);
    if (!written) {
        base::log::warn(close_flow_detail::kLog, "save settings: " + written.error());
        return false;
    }
    state.ui.kept.set(std::string(kSaveSettingsKey), std::move(*written));
    return true;
}

}

bool sync_revision_store(AppState& state)
{
    const bool changed = take_back_store_changes(state);
    if (engine::SavedRevisionStore* store = state.session.revision_store.get())
        store->set_settings(effective_save_settings(state.ui.kept));
    return changed;
}

void start_local_recovery(AppState& state, const std::string& settings_folder, std::function<void()> wake)
{
    auto host = std::make_shared<engine::RecoveryHost>();
    host->folder = base::join_path(settings_folder, "recovery");
    host->wake = std::move(wake);
    host->interval_setting = effective_save_settings(state.ui.kept).recoverySeconds;
    // One observer for the program: its settings follow the user's at every frame.
    auto store = std::make_shared<engine::SavedRevisionStore>(settings_folder);
    store->set_settings(effective_save_settings(state.ui.kept));
    state.revision_store_changes = store->changes();
    state.session.recovery_host = host;
    state.session.save_observer = store;
    state.session.revision_store = store;
    for (DocumentTab& tab : state.workspace.background_tabs) {
        tab.state.session.recovery_host = host;
        tab.state.session.save_observer = store;
        tab.state.session.revision_store = store;
    }
    engine::ensure_recovery_client(state.session, engine::RecoveryClock::now());
    const engine::RecoveryClient* client = state.session.recovery.get();
    if (client && !client->available && client->message)
        base::log::warn(close_flow_detail::kLog, "local recovery unavailable: " + *client->message);
}

std::optional<std::chrono::milliseconds> pump_local_recovery(AppState& state)
{
    const auto now = engine::RecoveryClock::now();
    sync_revision_store(state);
    const SaveSettings settings = effective_save_settings(state.ui.kept);
    std::optional<std::chrono::milliseconds> soonest;
    pump_session(state.session, settings, now, soonest);
    for (DocumentTab& tab : state.workspace.background_tabs)
        pump_session(tab.state.session, settings, now, soonest);
    return soonest;
}

namespace {

// One document's AutoSave step.
void autosave_session(engine::Session& session, AutoSaveTimer::Seen& seen, std::chrono::seconds delay,
                      std::chrono::steady_clock::time_point now, std::optional<std::chrono::milliseconds>& soonest)
{
    if (seen.generation != session.generation || seen.revision != session.revision) {
        seen = AutoSaveTimer::Seen{session.generation, session.revision, now, false};
    }
    // Only a document that already has a file is written without being asked, and only into a
    // format that keeps all of it: a file that read with losses, or one that a save would write
    // in a lesser form, waits for the user's own save, which says what would be lost.
    if (!session.file_path || seen.failed || !is_editable_document_path(*session.file_path) ||
        !session.source_warnings.empty() || !engine::is_modified(session))
        return;
    const auto due = seen.since + delay;
    if (now < due) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
        if (!soonest || left < *soonest)
            soonest = left;
        return;
    }
    auto saved = engine::execute(session, "file.save", json::Value::object());
    if (!saved) {
        seen.failed = true;
        base::log::warn(close_flow_detail::kLog, "AutoSave: " + saved.error().message());
        return;
    }
    seen = AutoSaveTimer::Seen{session.generation, session.revision, now, false};
}

}

std::optional<std::chrono::milliseconds> pump_autosave(AppState& state, std::chrono::steady_clock::time_point now)
{
    const SaveSettings settings = effective_save_settings(state.ui.kept);
    if (!settings.autoSaveEnabled)
        return std::nullopt;
    // Nothing is written behind a dialog that decides about the same documents.
    if (state.close.review || state.close.prompt)
        return std::nullopt;
    const auto delay = std::chrono::seconds(settings.autoSaveSeconds);
    std::optional<std::chrono::milliseconds> soonest;
    std::map<std::uint64_t, AutoSaveTimer::Seen> seen;
    autosave_session(state.session, state.autosave->seen[state.workspace.active_tab], delay, now, soonest);
    seen[state.workspace.active_tab] = state.autosave->seen[state.workspace.active_tab];
    for (DocumentTab& tab : state.workspace.background_tabs) {
        autosave_session(tab.state.session, state.autosave->seen[tab.id], delay, now, soonest);
        seen[tab.id] = state.autosave->seen[tab.id];
    }
    // Closed tabs are forgotten.
    state.autosave->seen = std::move(seen);
    return soonest;
}

}
