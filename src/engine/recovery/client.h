#pragma once

// The session's side of local recovery. All file work runs on one worker thread per session, so the
// interface thread never waits on the disk while the user edits; the client decides when a copy is
// due, packs it (the document copy shares its blocks with the session's), keeps one request in
// flight at a time and takes the replies back. Only closing, refreshing and forgetting a document
// wait for the worker, because their callers must know the outcome before going on.

#include "base/chan.h"
#include "jsonform/document_json.h"

#include <tl/expected.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace calvera::engine {

struct Session;

using RecoveryClock = std::chrono::steady_clock;

namespace recovery_request {
struct Save {
    std::unique_ptr<jsonform::Snapshot> snapshot;  // boxed: a document is large and moves whole
    std::uint64_t identity = 0;
    std::uint64_t revision = 0;
};
struct Refresh {};
struct Restore {
    std::string id;
    std::uint64_t identity = 0;
    std::uint64_t revision = 0;
};
struct Discard {
    std::string id;
};
struct Preview {
    std::string id;
};
}

struct RecoveryRequest {
    std::variant<recovery_request::Save, recovery_request::Refresh, recovery_request::Restore,
                 recovery_request::Discard, recovery_request::Preview>
        value;
};

namespace recovery_outcome {
struct Saved {
    std::string id;
    std::uint64_t identity = 0;
    std::uint64_t revision = 0;
};
struct Listed {};
struct Message {
    std::string text;
};
struct Discarded {
    std::string id;
};
struct Restored {
    std::unique_ptr<jsonform::Snapshot> snapshot;
    std::uint64_t identity = 0;
    std::uint64_t revision = 0;
};
struct Preview {
    std::unique_ptr<jsonform::Snapshot> snapshot;
};
}

using RecoveryOutcome = std::variant<recovery_outcome::Saved, recovery_outcome::Listed, recovery_outcome::Message,
                                     recovery_outcome::Discarded, recovery_outcome::Restored,
                                     recovery_outcome::Preview>;

struct RecoveryReply {
    std::vector<jsonform::RecoveryInfo> documents;
    RecoveryOutcome outcome;
};

// The interval option's bounds: 0 counts as one second, and a day is the longest wait.
inline constexpr std::uint64_t kMaxRecoverySeconds = 86'400;
inline constexpr std::uint64_t kDefaultRecoverySeconds = 10;

struct RecoveryPreview {
    jsonform::RecoveryInfo info;
    doc::Document document;
};

// Lives on the interface thread with its session; the worker ends when it goes (its locks with it).
struct RecoveryClient {
    RecoveryClient() = default;
    RecoveryClient(const RecoveryClient&) = delete;
    RecoveryClient& operator=(const RecoveryClient&) = delete;
    ~RecoveryClient();

    std::optional<std::uint64_t> tracked_identity;
    std::optional<std::uint64_t> last_queued_revision;
    base::chan::Sender<RecoveryRequest> requests;
    base::chan::Receiver<RecoveryReply> replies;
    std::optional<std::thread> worker;
    std::vector<jsonform::RecoveryInfo> documents;
    std::optional<std::string> message;
    std::optional<RecoveryPreview> preview;
    std::optional<std::string> current_record;
    RecoveryClock::time_point next_due{};
    std::chrono::seconds interval{kDefaultRecoverySeconds};
    // The user's interval setting in seconds, read by every tick.
    std::uint64_t interval_setting = kDefaultRecoverySeconds;
    std::uint64_t replies_received = 0;
    bool ready = false;
    bool busy = false;
    bool available = false;
    bool restoring = false;
    bool keep = false;
};

// What the desktop program gives every session so that each can start its own worker.
struct RecoveryHost {
    std::string folder;             // "recovery" inside the settings folder
    std::function<void()> wake;     // asks the interface for a frame; called after every reply
    std::uint64_t interval_setting = kDefaultRecoverySeconds;
};

template <typename T>
using RecoveryClientResult = tl::expected<T, std::string>;

// Starts the worker on `folder`; the client holds the system's text as its message when the thread
// could not start, and is then unavailable for good.
[[nodiscard]] std::unique_ptr<RecoveryClient> spawn_recovery_worker(const std::string& folder,
                                                                    std::function<void()> wake,
                                                                    RecoveryClock::time_point now);
// The worker thread's body, public for tests that run it on a thread of their own.
void recovery_worker_loop(const std::string& folder, base::chan::Receiver<RecoveryRequest> requests,
                          base::chan::Sender<RecoveryReply> replies, const std::function<void()>& wake);

// The periodic step: a copy of an unsaved document once one is due, or the discard of the record of
// a document that was saved or protected with a password.
[[nodiscard]] RecoveryClientResult<void> recovery_tick(RecoveryClient& client, Session& session,
                                                       RecoveryClock::time_point now);
[[nodiscard]] RecoveryClientResult<std::string> queue_recovery_snapshot(RecoveryClient& client, Session& session,
                                                                        RecoveryClock::time_point now);
[[nodiscard]] RecoveryClientResult<void> send_recovery_request(RecoveryClient& client, RecoveryRequest request);
RecoveryOutcome apply_recovery_reply(RecoveryClient& client, RecoveryReply reply, RecoveryClock::time_point now);

struct RestoredCopy {
    std::unique_ptr<jsonform::Snapshot> snapshot;
    std::uint64_t identity = 0;
    std::uint64_t revision = 0;
};
// Applies every reply that has arrived, without waiting, and hands out a finished restore.
[[nodiscard]] std::optional<RestoredCopy> poll_restored_copy(RecoveryClient& client, RecoveryClock::time_point now);

[[nodiscard]] RecoveryClientResult<void> request_recovery_refresh(RecoveryClient& client);
[[nodiscard]] RecoveryClientResult<void> request_recovery_restore(RecoveryClient& client, std::string_view id,
                                                                  std::uint64_t identity, std::uint64_t revision);
[[nodiscard]] RecoveryClientResult<void> request_recovery_discard(RecoveryClient& client, std::string_view id,
                                                                  std::uint64_t revision);
[[nodiscard]] RecoveryClientResult<void> request_recovery_preview(RecoveryClient& client, std::string_view id);
[[nodiscard]] RecoveryClientResult<void> discard_current_recovery(RecoveryClient& client);
[[nodiscard]] RecoveryClientResult<void> forget_recovery_document(RecoveryClient& client, std::uint64_t identity,
                                                                  std::uint64_t revision);
// Writes the document's copy now and waits until the worker confirmed exactly that state; on success
// the record is kept across the end of the session.
[[nodiscard]] RecoveryClientResult<void> confirm_recovery_before_close(RecoveryClient& client, Session& session,
                                                                       RecoveryClock::time_point now);
// Waits for the reply to the request in flight, if any ("recovery worker is unavailable" when the
// worker is gone, a failed request's text).
[[nodiscard]] RecoveryClientResult<void> wait_for_recovery_reply(RecoveryClient& client);

// The current UTC time as "2026-12-16T21:05:09Z".
[[nodiscard]] std::string recovery_time_now();

}
