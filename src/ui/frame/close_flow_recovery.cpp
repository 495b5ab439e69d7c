#include "ui/frame/close_flow.h"
#include "ui/frame/close_flow_internal.h"

#include "base/log.h"
#include "base/settings_paths.h"
#include "engine/recovery/client.h"
#include "engine/recovery/session_recovery.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"

#include <algorithm>
#include <memory>

namespace calvera::ui {

namespace {

constexpr std::string_view kSaveSettingsKey = "norvelSave";

// The interval the user chose for recovery copies ("recoverySeconds" of the save settings).
std::uint64_t recovery_seconds(const AppState& state)
{
    const json::Value* settings = state.ui.kept.get(kSaveSettingsKey);
    const json::Value* seconds = settings && settings->is_object() ? settings->get("recoverySeconds") : nullptr;
    if (seconds && seconds->is_u64())
        return seconds->u64();
    return engine::kDefaultRecoverySeconds;
}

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

}
