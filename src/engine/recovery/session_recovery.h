#pragma once

// Local recovery as the session and the interface see it: starting a session's client, the
// per-frame step that applies a restored copy and takes copies, the check before a document closes,
// and the "file.recover" command's answer.

#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engine/recovery/client.h"
#include "json/value.h"

#include <optional>
#include <span>
#include <string>

namespace calvera::engine {

struct Session;

inline constexpr std::string_view kRecoveryUnavailableNotice =
    "Local recovery is unavailable; leave the document open or save it first.";
inline constexpr std::string_view kRecoveryUnavailable = "Local recovery is unavailable.";
inline constexpr std::string_view kPasswordNotKeptNotice =
    "Password-protected documents must be saved before closing; recovery does not store an unencrypted copy.";

// Starts the session's client when the program has a recovery folder and the session has none yet.
void ensure_recovery_client(Session& session, RecoveryClock::time_point now);
// Applies a finished restore (when the document did not change meanwhile) and, with `tick`, lets the
// client take a copy or drop one. Failures become the client's message and the session's last error.
void restore_recovery_copy(Session& session, bool tick, RecoveryClock::time_point now);
// Why the document must stay open, or none when closing keeps nothing unsaved from being lost:
// writing the final copy and waiting for the worker's confirmation.
[[nodiscard]] std::optional<std::string> recovery_notice(Session& session, RecoveryClock::time_point now);
// After a save to a file: the document's copy goes.
[[nodiscard]] std::optional<std::string> forget_recovery_copy(Session& session);
// How long the interface may sleep before the next step is owed; none when nothing is owed.
[[nodiscard]] std::optional<std::chrono::milliseconds> recovery_wake_delay(Session& session,
                                                                          RecoveryClock::time_point now);
// "file.recover": {"restore": id}, {"discard": id}, {"preview": id} or {"refresh": true}; answers
// {"enabled", "busy", "documents", "error"}.
[[nodiscard]] Result<json::Value> recover_command(Session& session, const json::Value& params);
// "file.recover", in the command table's file area.
[[nodiscard]] std::span<const CommandSpec> recovery_commands();
// Asks the worker to load the copy for a preview beside the open document: "Local recovery is
// unavailable." without a working worker, "no such recovery copy" for an id it does not list.
[[nodiscard]] RecoveryClientResult<void> request_recovery_copy(Session& session, std::string_view id);
// The copy the worker loaded for a preview, taken out of the client; none while none arrived.
[[nodiscard]] std::optional<RecoveryPreview> take_recovery_preview(Session& session);
// The file stem a restored copy's name gives the document; none when nothing usable is left.
[[nodiscard]] std::optional<std::string> restored_document_name(std::string_view name);

}
