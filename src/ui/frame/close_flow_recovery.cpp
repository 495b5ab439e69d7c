#include "ui/frame/close_flow.h"
#include "ui/frame/close_flow_internal.h"

#include "base/log.h"
#include "base/settings_paths.h"
#include "engine/recovery/client.h"
#include "engine/recovery/session_recovery.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/state/save_settings.h"

#include <algorithm>
#include <memory>

namespace calvera::ui {

namespace {

// The interval the user chose for recovery copies.
std::uint64_t recovery_seconds(const AppState& state) { return effective_save_settings(state.ui.kept).recoverySeconds; }

void pump_session(engine::Session& session, std::uint64_t seconds, engine::RecoveryClock::time_point now,
                  std::optional<std::chrono::milliseconds>& soonest)
{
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

}

void start_local_recovery(AppState& state, const std::string& settings_folder, std::function<void()> wake)
{
    auto host = std::make_shared<engine::RecoveryHost>();
    host->folder = base::join_path(settings_folder, "recovery");
    host->wake = std::move(wake);
    host->interval_setting = recovery_seconds(state);
    state.session.recovery_host = host;
    for (DocumentTab& tab : state.workspace.background_tabs)
        tab.state.session.recovery_host = host;
    engine::ensure_recovery_client(state.session, engine::RecoveryClock::now());
    const engine::RecoveryClient* client = state.session.recovery.get();
    if (client && !client->available && client->message)
        base::log::warn(close_flow_detail::kLog, "local recovery unavailable: " + *client->message);
}

std::optional<std::chrono::milliseconds> pump_local_recovery(AppState& state)
{
    const auto now = engine::RecoveryClock::now();
    const std::uint64_t seconds = recovery_seconds(state);
    std::optional<std::chrono::milliseconds> soonest;
    pump_session(state.session, seconds, now, soonest);
    for (DocumentTab& tab : state.workspace.background_tabs)
        pump_session(tab.state.session, seconds, now, soonest);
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
    // Only a document that already has a file is written without being asked.
    if (!session.file_path || seen.failed || !engine::is_modified(session))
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
    autosave_session(state.session, state.autosave.seen[state.workspace.active_tab], delay, now, soonest);
    seen[state.workspace.active_tab] = state.autosave.seen[state.workspace.active_tab];
    for (DocumentTab& tab : state.workspace.background_tabs) {
        autosave_session(tab.state.session, state.autosave.seen[tab.id], delay, now, soonest);
        seen[tab.id] = state.autosave.seen[tab.id];
    }
    // Closed tabs are forgotten.
    state.autosave.seen = std::move(seen);
    return soonest;
}

}
