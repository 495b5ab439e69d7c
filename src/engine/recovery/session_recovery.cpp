/*
 * Ties a session to its recovery worker: it starts the worker, passes on requests, applies what
 * comes back and reports the state. The session's RecoveryClient is the shared state, holding the
 * flags, the list of copies, a loaded preview and the last message. A restore takes two steps:
 * recover_command sends the request, and a later restore_recovery_copy puts the copy in place if
 * the document has not changed since. Requests wait for the worker's first scan, as copies are
 * looked up by the ids it finds.
 */
#include "engine/recovery/session_recovery.h"

#include "base/utf8.h"
#include "engine/availability.h"
#include "engine/session.h"
#include "jsonform/document_json.h"

#include <algorithm>
#include <array>
#include <utility>

namespace calvera::engine {

namespace {

constexpr std::string_view kNeedsHost = "local recovery requires the desktop host";
constexpr std::string_view kChangedMeanwhile = "Recovery cancelled: the document changed while the copy was loading.";
// Lower limit of the delay returned by recovery_wake_delay, so that an overdue copy does not ask
// for a zero or negative wait.
constexpr auto kShortestWake = std::chrono::milliseconds(100);

CommandError bad(std::string_view text) { return CommandError(CommandErrorKind::BadParams, std::string(text)); }
CommandError failed(std::string text) { return CommandError(CommandErrorKind::Failed, std::move(text)); }

// Works without a client too and then answers disabled, not busy and no documents. `enabled` stays
// false until the first scan is in. A waiting preview is described but not taken.
json::Value status_of(const RecoveryClient* client)
{
    json::Value documents = json::Value::array();
    if (client) {
        for (const auto& info : client->documents)
            documents.push(jsonform::recovery_info_to_json(info));
    }
    json::Value out = json::Value::object();
    out.set("enabled", client && client->ready && client->available);
    out.set("busy", client && client->busy);
    out.set("documents", std::move(documents));
    out.set("error", client && client->message ? json::Value(*client->message) : json::Value());
    if (client && client->preview) {
        json::Value preview = jsonform::recovery_info_to_json(client->preview->info);
        out.set("preview", std::move(preview));
    }
    return out;
}

void apply_restored(Session& session, RecoveryClient& client, RestoredCopy restored, RecoveryClock::time_point now)
{
    // The copy carries the generation and revision the session had when it was asked for. If it
    // was requested at revision 12 and arrives at revision 13, applying it would lose an edit, so
    // it is dropped with a message.
    if (session.generation != restored.identity || session.revision != restored.revision || session.password) {
        client.message = std::string(kChangedMeanwhile);
        return;
    }
    const std::string id = restored.snapshot->info.id;
    const std::optional<std::string> name = restored_document_name(restored.snapshot->info.name);
    replace_document(session, std::move(restored.snapshot->document));
    // Without a file path the restored document cannot be saved over its original unnoticed; only
    // the name is kept, for display and as a suggestion.
    session.file_path.reset();
    session.unsaved_name = name;
    session.modified = true;
    // The restored state is what the record already holds; the next edit makes a copy due, into
    // the same record.
    client.tracked_identity = session.generation;
    client.last_queued_revision = session.revision;
    client.current_record = id;
    client.next_due = now + client.interval;
}

}

// Takes the part after the last slash and drops its last extension: "docs/report.final.docx" gives
// "report.final". A name ending in a slash leaves nothing and gives no name.
std::optional<std::string> restored_document_name(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    // A dot in first place is part of the name, so ".notes" stays whole instead of becoming empty.
    if (dot != std::string_view::npos && dot != 0)
        last = last.substr(0, dot);
    if (last.empty())
        return std::nullopt;
    return base::utf8::decode_lossy(last);
}

// Can be called repeatedly: it does nothing when a client exists or when the program offers no
// recovery host.
void ensure_recovery_client(Session& session, RecoveryClock::time_point now)
{
    if (session.recovery || !session.recovery_host)
        return;
    std::shared_ptr<RecoveryClient> client = spawn_recovery_worker(session.recovery_host->folder,
                                                                  session.recovery_host->wake, now);
    client->interval_setting = session.recovery_host->interval_setting;
    session.recovery = std::move(client);
}

// Applies a finished restore, then lets the tick queue a copy if `tick` is set. While it runs,
// session.recovery is empty, so calling ensure_recovery_client from inside would start a second
// worker.
void restore_recovery_copy(Session& session, bool tick, RecoveryClock::time_point now)
{
    // Taken out for the call, so that nothing it runs sees the client a second time.
    std::shared_ptr<RecoveryClient> client = std::move(session.recovery);
    if (!client)
        return;
    // Passed on at each step, so a client started earlier follows the host's present setting.
    if (session.recovery_host)
        client->interval_setting = session.recovery_host->interval_setting;
    // The reply is applied before the tick, so the tick already sees the restored document as
    // recorded and not as a new edit.
    if (auto restored = poll_restored_copy(*client, now))
        apply_restored(session, *client, std::move(*restored), now);
    if (tick) {
        if (auto ticked = recovery_tick(*client, session, now); !ticked)
            client->message = std::move(ticked).error();
    }
    // The message is copied and stays in the client, where status_of still reports it.
    if (client->message)
        session.last_error = *client->message;
    // The client must be put back on each path out of here; a new early return above this line
    // would lose the worker's state.
    session.recovery = std::move(client);
}

// Called before closing: no value means the copy was confirmed, and a text says why the document
// is not kept. A password document is answered first, without starting a worker.
std::optional<std::string> recovery_notice(Session& session, RecoveryClock::time_point now)
{
    if (session.password)
        return std::string(kPasswordNotKeptNotice);
    // A tab opened a moment ago may not have had the frame that starts its worker: it starts now,
    // so that closing it at once still keeps its copy.
    ensure_recovery_client(session, now);
    if (!session.recovery)
        return std::string(kRecoveryUnavailableNotice);
    std::shared_ptr<RecoveryClient> client = session.recovery;
    if (!client->ready && client->available) {
        // The first scan is still running: its answer comes before anything else.
        if (auto waited = wait_for_recovery_reply(*client); !waited) {
            // The error is stored in the client before it is moved out as the answer, so both hold
            // the text.
            client->message = waited.error();
            return std::move(waited).error();
        }
    }
    auto confirmed = confirm_recovery_before_close(*client, session, now);
    if (!confirmed) {
        client->message = confirmed.error();
        return std::move(confirmed).error();
    }
    return std::nullopt;
}

// Success means the request was sent, not that the copy is loaded; the caller collects it later
// with take_recovery_preview. Both waits may be needed, as the client can be busy again once the
// first scan is in.
RecoveryClientResult<void> request_recovery_copy(Session& session, std::string_view id)
{
    ensure_recovery_client(session, RecoveryClock::now());
    RecoveryClient* client = session.recovery.get();
    if (!client || !client->available)
        return tl::make_unexpected(std::string(kRecoveryUnavailable));
    // The first scan names the copies; a request before it has nothing to look the id up in.
    if (!client->ready) {
        if (auto waited = wait_for_recovery_reply(*client); !waited)
            return waited;
    }
    // A copy being written or a list being read goes first: the preview waits its turn.
    if (client->busy) {
        if (auto waited = wait_for_recovery_reply(*client); !waited)
            return waited;
    }
    return request_recovery_preview(*client, id);
}

std::optional<RecoveryPreview> take_recovery_preview(Session& session)
{
    if (!session.recovery)
        return std::nullopt;
    // The per-frame recovery step applies the worker's replies; the loaded copy waits here.
    RecoveryClient& client = *session.recovery;
    // Taking the preview clears it, so it is handed out once.
    return std::exchange(client.preview, std::nullopt);
}

// No value means success, which includes a session without a client, where there is nothing to
// forget. No worker is started for this.
std::optional<std::string> forget_recovery_copy(Session& session)
{
    if (!session.recovery)
        return std::nullopt;
    auto forgotten = forget_recovery_document(*session.recovery, session.generation, session.revision);
    if (!forgotten) {
        session.recovery->message = forgotten.error();
        return std::move(forgotten).error();
    }
    return std::nullopt;
}

// No value means no timer is needed: the worker cannot take a copy now, or there is no state left
// to record.
std::optional<std::chrono::milliseconds> recovery_wake_delay(Session& session, RecoveryClock::time_point now)
{
    RecoveryClient* client = session.recovery.get();
    if (!client || client->busy || !client->available || !client->ready || session.password)
        return std::nullopt;
    if (!client->keep && !is_modified(session))
        return std::nullopt;
    // Both numbers must match, since a replaced document could reach the same revision as the one
    // last queued.
    if (client->tracked_identity == session.generation && client->last_queued_revision == session.revision)
        return std::nullopt;
    // The difference is negative once the time has passed. A copy due in 2500 ms gives 2500, while
    // one due in 40 ms or overdue by 3 s gives 100.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(client->next_due - now);
    return std::max(left, std::chrono::milliseconds(kShortestWake));
}

// Without a request it only reports the state and starts no worker. Apart from restore with
// discard, which is refused, several requests in one call are not an error: the first of restore,
// discard, preview and refresh is carried out.
Result<json::Value> recover_command(Session& session, const json::Value& params)
{
    const json::Value* restore = params.get("restore");
    const json::Value* discard = params.get("discard");
    const json::Value* preview = params.get("preview");
    const json::Value* refresh = params.get("refresh");
    if (restore && discard)
        return tl::make_unexpected(bad("choose restore or discard"));
    const bool asks = restore || discard || preview || refresh;
    if (asks && !session.recovery) {
        ensure_recovery_client(session, RecoveryClock::now());
        if (!session.recovery)
            return tl::make_unexpected(CommandError(CommandErrorKind::NotAvailable, std::string(kNeedsHost)));
    }
    // The client may be null here, but only when nothing was asked; the code below uses it only
    // for a request.
    RecoveryClient* client = session.recovery.get();
    // A request right after the session began waits for its first scan, which names the copies.
    if (asks && !client->ready && client->available) {
        if (auto waited = wait_for_recovery_reply(*client); !waited)
            return tl::make_unexpected(failed(std::move(waited).error()));
    }
    // Keeps two failures apart: a value that is not a string is a bad parameter, and a refusal by
    // the recovery client is a failed command.
    auto run = [&](const json::Value* value, std::string_view wrong, auto&& request) -> Result<void> {
        if (!value->is_string())
            return tl::make_unexpected(bad(wrong));
        if (auto sent = request(value->str()); !sent)
            return tl::make_unexpected(failed(std::move(sent).error()));
        return {};
    };
    if (restore) {
        // The present generation and revision go along with the request, and apply_restored
        // compares them when the copy arrives.
        auto sent = run(restore, "restore must be a recovery id", [&](std::string_view id) {
            return request_recovery_restore(*client, id, session.generation, session.revision);
        });
        if (!sent)
            return tl::make_unexpected(std::move(sent).error());
    } else if (discard) {
        auto sent = run(discard, "discard must be a recovery id",
                        [&](std::string_view id) { return request_recovery_discard(*client, id, session.revision); });
        if (!sent)
            return tl::make_unexpected(std::move(sent).error());
    } else if (preview) {
        auto sent = run(preview, "preview must be a recovery id",
                        [&](std::string_view id) { return request_recovery_preview(*client, id); });
        if (!sent)
            return tl::make_unexpected(std::move(sent).error());
    } else if (refresh) {
        // False is refused as well, so a request that asks for nothing is not taken for a refresh.
        if (!refresh->is_bool() || !refresh->boolean())
            return tl::make_unexpected(bad("refresh must be true"));
        if (auto sent = send_recovery_request(*client, RecoveryRequest{recovery_request::Refresh{}}); !sent)
            return tl::make_unexpected(failed(std::move(sent).error()));
    }
    // This is the state just after sending. A restored copy is not in the document yet, since this
    // function does not apply replies.
    return status_of(session.recovery.get());
}

namespace {

// Asking about copies changes nothing in the open document, and works in a protected one.
constexpr CommandTraits kRecoverTraits{.records_formatting = false, .protection = ProtectionClass::Exempt};

// One request a call; with none, the state is answered.
constexpr ParamSpec kRecoverParams[] = {
    {.name = "restore", .type = ParamType::String, .description = "a recovery id: its copy replaces this document"},
    {.name = "discard", .type = ParamType::String, .description = "a recovery id: its copy goes; not with restore"},
    {.name = "preview", .type = ParamType::String, .description = "a recovery id"},
    {.name = "refresh", .type = ParamType::Boolean, .description = "true: look for copies again"},
};

constexpr std::array kRecoveryCommands = {
    CommandSpec{"file.recover", "Recover Unsaved Documents", "File \u203a Info", "",
                R"({"restore"?: recovery id (replaces this document with the copy), "discard"?: recovery id, "preview"?: recovery id, "refresh"?: true} \u2192 {"enabled", "busy", "documents": [{"id", "name", "savedAt"}], "error"})",
                always_available, recover_command, false, kRecoverTraits, declare_params(kRecoverParams)},
};

}

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const CommandSpec> recovery_commands() { return kRecoveryCommands; }

}
