/*
 * Runs the request and reply cycle between an editing session and its recovery worker thread.
 * Requests pass through send_recovery_request, which lets one through at a time; the worker serves
 * each against the store it owns and answers with an outcome and a fresh list of copies. Replies
 * come back through apply_recovery_reply, whether polled or waited for, and that is where the
 * client's flags and list are brought up to date. The two threads share only the channels, so
 * client fields need no lock. A client must be spawned first, and nothing is saved by the tick
 * until the first reply has marked it ready.
 */
#include "engine/recovery/client.h"

#include "base/overloaded.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "engine/recovery/snapshot_file.h"
#include "engine/recovery/store.h"
#include "engine/session.h"

#include <ctime>
#include <type_traits>
#include <utility>

namespace calvera::engine {

namespace {

constexpr std::string_view kUnavailable = "recovery worker is unavailable";
constexpr std::string_view kBusy = "recovery is busy; try again when it finishes";
constexpr std::string_view kFull = "sending on a full channel";
constexpr std::string_view kClosed = "sending on a closed channel";
constexpr std::string_view kNoSuchCopy = "no such recovery copy";
constexpr std::string_view kNotConfirmed = "Recovery did not confirm the current document; leave it open.";
constexpr std::string_view kRemovalNotConfirmed = "recovery did not confirm removal";
constexpr std::string_view kUntitled = "Untitled draft";

tl::unexpected<std::string> fail(std::string_view text) { return tl::make_unexpected(std::string(text)); }

// Turns a store result into a reply outcome: an error becomes a Message with its text, a value
// goes to `on_success`. A void result has no value to pass, so the callback gets a dummy 0, which
// is why the callbacks for save and discard take an unused `auto`.
template <typename T>
RecoveryOutcome outcome_of(RecoveryResult<T>&& result, auto&& on_success)
{
    if (!result)
        return recovery_outcome::Message{std::move(result).error()};
    if constexpr (std::is_void_v<T>)
        return on_success(0);
    else
        return on_success(std::move(*result));
}

std::unique_ptr<jsonform::Snapshot> boxed(jsonform::Snapshot&& snapshot)
{
    return std::make_unique<jsonform::Snapshot>(std::move(snapshot));
}

// Runs on the worker thread. Carries out one request and sends exactly one reply, failures
// included, because the client stays busy until a reply arrives.
void serve(RecoveryStore& store, RecoveryRequest&& request, const base::chan::Sender<RecoveryReply>& replies,
           bool& stop)
{
    RecoveryOutcome outcome = std::visit(
        base::overloaded{
            [&](recovery_request::Save& save) -> RecoveryOutcome {
                const std::string id = save.snapshot->info.id;
                return outcome_of(save_recovery_snapshot(store, *save.snapshot), [&](auto) -> RecoveryOutcome {
                    return recovery_outcome::Saved{id, save.identity, save.revision};
                });
            },
            [&](recovery_request::Refresh&) -> RecoveryOutcome {
                // The scan ends in one of three ways: it fails, it succeeds but has a text to
                // report, or it succeeds with nothing to say. The first two both reach the client
                // as a Message; only the last counts as Listed.
                auto scanned = scan_recovery_records(store);
                if (!scanned)
                    return recovery_outcome::Message{std::move(scanned).error()};
                if (*scanned)
                    return recovery_outcome::Message{std::move(**scanned)};
                return recovery_outcome::Listed{};
            },
            [&](recovery_request::Restore& restore) -> RecoveryOutcome {
                // The identity and revision are not looked at here. They go back with the snapshot
                // so that the receiver can tell which document state the restore was asked for.
                return outcome_of(read_recovery_copy(store, restore.id), [&](jsonform::Snapshot s) -> RecoveryOutcome {
                    return recovery_outcome::Restored{boxed(std::move(s)), restore.identity, restore.revision};
                });
            },
            [&](recovery_request::Discard& discard) -> RecoveryOutcome {
                return outcome_of(discard_recovery_record(store, discard.id),
                                  [&](auto) -> RecoveryOutcome { return recovery_outcome::Discarded{discard.id}; });
            },
            [&](recovery_request::Preview& preview) -> RecoveryOutcome {
                // A copy that is only looked at stays free for whoever restores it.
                const bool held_before = holds_recovery_record(store, preview.id);
                auto read = read_recovery_copy(store, preview.id);
                // This runs before the result is examined, so a failed read releases the record
                // too. A record already held before the preview stays held.
                if (!held_before)
                    release_recovery_record(store, preview.id);
                return outcome_of(std::move(read), [&](jsonform::Snapshot s) -> RecoveryOutcome {
                    return recovery_outcome::Preview{boxed(std::move(s))};
                });
            },
        },
        request.value);
    // The list is built after the request was carried out, so it already reflects a save or
    // discard. A failed send means the client's receiving end is gone, and the loop then ends.
    if (!replies.send(RecoveryReply{recovery_document_list(store), std::move(outcome)}))
        stop = true;
}

// The part after the last slash: "/tmp/notes.txt" gives "notes.txt", and a path without a slash is
// used whole.
std::string file_name_of(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return base::utf8::decode_lossy(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Picks the name shown for a copy, first match wins: the file's name, the name given to an unsaved
// document, a title that is not empty, then "Untitled draft".
std::string snapshot_name(const Session& session)
{
    if (session.file_path)
        return file_name_of(*session.file_path);
    if (session.unsaved_name)
        return *session.unsaved_name;
    if (!session.document.core->title.empty())
        return session.document.core->title;
    return std::string(kUntitled);
}

bool is_message(const RecoveryOutcome& outcome) { return std::holds_alternative<recovery_outcome::Message>(outcome); }

// Records that the worker has ended. Clearing `busy` matters as much as clearing `available`:
// otherwise a later wait would try to receive a reply that cannot come. An earlier message is
// kept, since it may hold the actual reason, such as the store failing to open.
void mark_gone(RecoveryClient& client)
{
    client.busy = false;
    client.available = false;
    client.restoring = false;
    if (!client.message)
        client.message = std::string(kUnavailable);
}

// Blocks until the reply to the request in flight arrives.
RecoveryClientResult<RecoveryOutcome> await_reply(RecoveryClient& client)
{
    // Call this only with a reply outstanding; with an idle worker it would block until the worker
    // ends.
    auto reply = client.replies.recv();
    if (!reply) {
        mark_gone(client);
        return fail(kUnavailable);
    }
    // The clock is read after the wait, so that the pause following a failure counts from the
    // reply's arrival and not from the start of the wait.
    RecoveryOutcome outcome = apply_recovery_reply(client, std::move(*reply), RecoveryClock::now());
    if (auto* message = std::get_if<recovery_outcome::Message>(&outcome))
        return fail(message->text);
    return outcome;
}

// Brings the setting into 1 to 86400 seconds: 0 becomes 1, 10 stays 10, and 100000 becomes 86400.
std::chrono::seconds clamp_interval(std::uint64_t setting)
{
    if (setting == 0)
        setting = 1;
    return std::chrono::seconds(std::min(setting, kMaxRecoverySeconds));
}

// Steps 1 and 2 of the tick: the interval and the document being tracked.
void follow_session(RecoveryClient& client, const Session& session, RecoveryClock::time_point now)
{
    const std::chrono::seconds interval = clamp_interval(client.interval_setting);
    // A changed interval restarts the countdown from now, so a shorter setting takes effect
    // without waiting out the old, longer one.
    if (interval != client.interval) {
        client.interval = interval;
        client.next_due = now + interval;
    }
    // Another document is in the session. Its copies must not go under the previous document's
    // record id, and its revision numbers cannot be compared with the previous ones, so both are
    // forgotten. The earlier record itself is not discarded here.
    if (client.tracked_identity != session.generation) {
        client.tracked_identity = session.generation;
        client.current_record.reset();
        client.last_queued_revision.reset();
    }
}

// Checks the list from the last applied reply, so a copy made since then is not found until the
// next reply.
bool in_list(const RecoveryClient& client, std::string_view id)
{
    for (const auto& info : client.documents)
        if (info.id == id)
            return true;
    return false;
}

}

RecoveryClient::~RecoveryClient()
{
    // Closing the request channel ends the worker once it finished what it does; joining it means
    // every lock it held is released before the session is gone.
    requests.reset();
    // With the receiving end closed, a reply the worker still sends fails, which also ends its
    // loop.
    replies.reset();
    if (worker && worker->joinable())
        worker->join();
}

std::string recovery_time_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    // The text takes 20 characters and the terminating zero, so 32 bytes are enough.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void recovery_worker_loop(const std::string& folder, base::chan::Receiver<RecoveryRequest> requests,
                          base::chan::Sender<RecoveryReply> replies, const std::function<void()>& wake)
{
    // When the store cannot be opened, the worker sends the reason as its only reply and ends. The
    // client reads that message first and finds the channel disconnected afterwards.
    auto opened = open_recovery_store(folder);
    if (!opened) {
        (void)replies.send(RecoveryReply{{}, recovery_outcome::Message{std::move(opened).error()}});
        if (wake)
            wake();
        return;
    }
    RecoveryStore store = std::move(*opened);
    bool stop = false;
    // The folder is listed before any request is taken. This unasked reply is the one that makes
    // the client ready.
    serve(store, RecoveryRequest{recovery_request::Refresh{}}, replies, stop);
    if (wake)
        wake();
    while (!stop) {
        // Receiving yields nothing once the client has closed its sending end, which is the normal
        // way for the worker to end.
        auto request = requests.recv();
        if (!request)
            break;
        serve(store, std::move(*request), replies, stop);
        if (wake)
            wake();
    }
}

// Builds the client and starts its thread. The channel ends are attached to the client only after
// the thread has started, so a client without a worker stays unavailable and refuses requests.
std::unique_ptr<RecoveryClient> spawn_recovery_worker(const std::string& folder, std::function<void()> wake,
                                                      RecoveryClock::time_point now)
{
    auto client = std::make_unique<RecoveryClient>();
    auto requests = base::chan::bounded<RecoveryRequest>(1);
    auto replies = base::chan::unbounded<RecoveryReply>();
    // The closure holds the channel ends through shared pointers, so a copy of the closure shares
    // them instead of needing its own; the thread body then moves them out.
    auto receiver = std::make_shared<base::chan::Receiver<RecoveryRequest>>(std::move(requests.receiver));
    auto sender = std::make_shared<base::chan::Sender<RecoveryReply>>(std::move(replies.sender));
    client->worker = base::start_thread("scribova-recovery", [folder, receiver, sender, wake = std::move(wake)] {
        base::chan::Sender<RecoveryReply> out = std::move(*sender);
        // Empties what the closure still holds, leaving the loop's sender as the one whose end
        // tells the client that the worker is gone.
        sender->reset();
        recovery_worker_loop(folder, std::move(*receiver), std::move(out), wake);
    });
    client->next_due = now + client->interval;
    if (!client->worker) {
        client->message = std::string("the recovery worker thread could not be started");
        return client;
    }
    client->requests = std::move(requests.sender);
    client->replies = std::move(replies.receiver);
    // Busy from the start, because the worker's opening list is already on its way without having
    // been requested. Its reply clears the flag like any other.
    client->busy = true;
    client->available = true;
    return client;
}

// The one way in for requests. State changes only after the channel has accepted the request, so a
// refused one leaves the flags and the previous message as they were.
RecoveryClientResult<void> send_recovery_request(RecoveryClient& client, RecoveryRequest request)
{
    if (!client.available)
        return fail(kUnavailable);
    if (client.busy)
        return fail(kBusy);
    // Noted before the request is moved into the channel, since it cannot be inspected afterwards.
    const bool restore = std::holds_alternative<recovery_request::Restore>(request.value);
    if (!client.requests.receiver_alive())
        return fail(kClosed);
    // The receiver may go away between the check above and the send, so it is asked again to
    // choose the right text.
    if (!client.requests.try_send(std::move(request)))
        return fail(client.requests.receiver_alive() ? kFull : kClosed);
    client.busy = true;
    client.restoring = restore;
    client.message.reset();
    return {};
}

// Takes one reply into the client's state and returns its outcome for callers that need more than
// that. Each reply, even a failure, replaces the list and frees the client for the next request.
RecoveryOutcome apply_recovery_reply(RecoveryClient& client, RecoveryReply reply, RecoveryClock::time_point now)
{
    client.restoring = false;
    client.busy = false;
    client.ready = true;
    client.documents = std::move(reply.documents);
    std::visit(base::overloaded{
                   [&](recovery_outcome::Message& message) {
                       client.message = message.text;
                       // Forgetting the queued revision lets the tick try the same revision again,
                       // while the new due time keeps it from doing so at once: with an interval
                       // of 10 seconds, a failure at second 12 allows the next copy from second
                       // 22.
                       client.last_queued_revision.reset();
                       client.next_due = now + client.interval;
                   },
                   [&](recovery_outcome::Discarded& discarded) {
                       if (client.current_record == discarded.id)
                           client.current_record.reset();
                   },
                   [&](recovery_outcome::Preview& preview) {
                       // Copied rather than moved, so the returned outcome still holds its
                       // complete snapshot.
                       client.preview = RecoveryPreview{preview.snapshot->info, preview.snapshot->document};
                   },
                   [](auto&) {},
               },
               reply.outcome);
    // Counts saves, lists, discards and restores. Failures and previews are left out.
    if (!is_message(reply.outcome) && !std::holds_alternative<recovery_outcome::Preview>(reply.outcome))
        ++client.replies_received;
    return std::move(reply.outcome);
}

// Packs the session's present state and sends it, whether or not a copy is due; the tick does that
// check. Returns the record id, which the caller can compare with the worker's answer.
RecoveryClientResult<std::string> queue_recovery_snapshot(RecoveryClient& client, Session& session,
                                                          RecoveryClock::time_point now)
{
    std::string id;
    // Later copies of a document reuse its record id, so one document does not gather a new record
    // with each copy.
    if (client.current_record) {
        id = *client.current_record;
    } else {
        auto fresh = new_recovery_id();
        if (!fresh)
            return tl::make_unexpected(std::move(fresh).error());
        id = std::move(*fresh);
    }
    auto snapshot = std::make_unique<jsonform::Snapshot>();
    snapshot->version = kRecoveryFormatVersion;
    snapshot->info = jsonform::RecoveryInfo{id, snapshot_name(session), recovery_time_now()};
    snapshot->document = session.document;
    const std::uint64_t revision = session.revision;
    auto sent = send_recovery_request(
        client, RecoveryRequest{recovery_request::Save{std::move(snapshot), session.generation, revision}});
    if (!sent)
        return tl::make_unexpected(std::move(sent).error());
    // Set only after the send succeeded. Otherwise a refused request would leave the client with a
    // record that was never written, or mark an uncopied revision as done.
    client.current_record = id;
    client.last_queued_revision = revision;
    client.next_due = now + client.interval;
    return id;
}

RecoveryClientResult<void> recovery_tick(RecoveryClient& client, Session& session, RecoveryClock::time_point now)
{
    follow_session(client, session, now);
    // Until the first reply the client is not ready, and while a request is in flight a new one
    // would be refused as busy. Neither is an error; a later tick picks the work up.
    if (!client.ready || !client.available || client.busy)
        return {};
    // `keep` makes a document count as unsaved even after it has been saved, so its record is not
    // discarded below unless it has a password.
    const bool unsaved = is_modified(session) || client.keep;
    if (unsaved && !session.password) {
        // Both conditions are needed: the revision must differ from the one last queued, and the
        // interval must have passed. With a copy queued at second 5 and an interval of 10, an edit
        // at second 7 is copied by the first tick from second 15 on.
        if (client.last_queued_revision != session.revision && now >= client.next_due) {
            auto queued = queue_recovery_snapshot(client, session, now);
            if (!queued)
                return tl::make_unexpected(std::move(queued).error());
        }
        return {};
    }
    // A saved document, or one with a password, keeps no copy: none of a password document is
    // ever written unencrypted.
    if (client.current_record)
        return send_recovery_request(client, RecoveryRequest{recovery_request::Discard{*client.current_record}});
    return {};
}

// Call this regularly from the session's thread; it is what notices replies nobody waits for. It
// stops at the first finished restore, leaving anything behind it for the next call.
std::optional<RestoredCopy> poll_restored_copy(RecoveryClient& client, RecoveryClock::time_point now)
{
    while (client.replies.valid()) {
        auto received = client.replies.try_recv();
        if (received.status == base::chan::RecvStatus::Disconnected) {
            // Marked only once, so polling after the worker's end changes nothing more.
            if (client.available)
                mark_gone(client);
            return std::nullopt;
        }
        if (received.status != base::chan::RecvStatus::Ok)
            return std::nullopt;
        RecoveryOutcome outcome = apply_recovery_reply(client, std::move(*received.value), now);
        if (auto* restored = std::get_if<recovery_outcome::Restored>(&outcome))
            return RestoredCopy{std::move(restored->snapshot), restored->identity, restored->revision};
    }
    return std::nullopt;
}

// Settles the request in flight before something else is done. The outcome is dropped, so a
// finished restore would be lost here; that is why the callers in this code refuse first while
// `restoring` is set. A failed request makes the wait fail too.
RecoveryClientResult<void> wait_for_recovery_reply(RecoveryClient& client)
{
    if (!client.busy)
        return {};
    auto outcome = await_reply(client);
    if (!outcome)
        return tl::make_unexpected(std::move(outcome).error());
    return {};
}

RecoveryClientResult<void> request_recovery_refresh(RecoveryClient& client)
{
    if (client.restoring)
        return fail("Finish recovery before refreshing the document list.");
    if (auto waited = wait_for_recovery_reply(client); !waited)
        return waited;
    // Checked after the wait, since the worker may have turned out to be gone by then.
    if (!client.available || !client.ready)
        return fail(kUnavailable);
    if (auto sent = send_recovery_request(client, RecoveryRequest{recovery_request::Refresh{}}); !sent)
        return sent;
    auto outcome = await_reply(client);
    if (!outcome)
        return tl::make_unexpected(std::move(outcome).error());
    return {};
}

// Only sends the request. The copy comes out of poll_restored_copy later, carrying the same
// identity and revision.
RecoveryClientResult<void> request_recovery_restore(RecoveryClient& client, std::string_view id,
                                                    std::uint64_t identity, std::uint64_t revision)
{
    if (!in_list(client, id))
        return fail(kNoSuchCopy);
    return send_recovery_request(client,
                                 RecoveryRequest{recovery_request::Restore{std::string(id), identity, revision}});
}

RecoveryClientResult<void> request_recovery_discard(RecoveryClient& client, std::string_view id,
                                                    std::uint64_t revision)
{
    if (!in_list(client, id))
        return fail(kNoSuchCopy);
    if (auto sent = send_recovery_request(client, RecoveryRequest{recovery_request::Discard{std::string(id)}}); !sent)
        return sent;
    // Counts this revision as already copied, so the tick does not write the discarded copy again.
    // If it is revision 7, a new copy is made once the document moves on from 7. Should the
    // discard fail, the reply resets this.
    if (client.current_record == id)
        client.last_queued_revision = revision;
    return {};
}

RecoveryClientResult<void> request_recovery_preview(RecoveryClient& client, std::string_view id)
{
    if (!in_list(client, id))
        return fail(kNoSuchCopy);
    if (auto sent = send_recovery_request(client, RecoveryRequest{recovery_request::Preview{std::string(id)}}); !sent)
        return sent;
    // The old preview goes only once the new request is accepted, so a refusal leaves it in place.
    client.preview.reset();
    return {};
}

// Removes the tracked record and returns success only when the worker has confirmed that very id.
// With no record there is nothing to do, even during a restore.
RecoveryClientResult<void> discard_current_recovery(RecoveryClient& client)
{
    if (!client.current_record)
        return {};
    if (client.restoring)
        return fail("finish recovery before protecting this document");
    if (auto waited = wait_for_recovery_reply(client); !waited)
        return waited;
    // Checked again because the reply just waited for may have been the discard of this same
    // record.
    if (!client.current_record)
        return {};
    const std::string id = *client.current_record;
    if (auto sent = send_recovery_request(client, RecoveryRequest{recovery_request::Discard{id}}); !sent)
        return sent;
    auto outcome = await_reply(client);
    if (!outcome)
        return tl::make_unexpected(std::move(outcome).error());
    const auto* discarded = std::get_if<recovery_outcome::Discarded>(&*outcome);
    if (!discarded || discarded->id != id)
        return fail(kRemovalNotConfirmed);
    client.current_record.reset();
    return {};
}

// Ends recovery of one state of a document: its record is discarded if tracked, and that revision
// is not copied again.
RecoveryClientResult<void> forget_recovery_document(RecoveryClient& client, std::uint64_t identity,
                                                    std::uint64_t revision)
{
    if (client.restoring)
        return fail("Finish recovery before removing this document.");
    if (auto waited = wait_for_recovery_reply(client); !waited)
        return waited;
    if (client.tracked_identity != identity) {
        // Adopting the identity now keeps the next tick for that document from seeing a change and
        // clearing the revision set below.
        client.tracked_identity = identity;
        client.current_record.reset();
    } else if (client.current_record) {
        if (auto discarded = discard_current_recovery(client); !discarded)
            return discarded;
    }
    client.last_queued_revision = revision;
    return {};
}

RecoveryClientResult<void> confirm_recovery_before_close(RecoveryClient& client, Session& session,
                                                         RecoveryClock::time_point now)
{
    if (client.restoring)
        return fail("Finish recovery before closing this document.");
    if (auto waited = wait_for_recovery_reply(client); !waited)
        return waited;
    if (!client.available || !client.ready)
        return fail(kUnavailable);
    // Must come before queueing, which does not check the identity itself; a new document could
    // otherwise be saved under the previous one's record.
    follow_session(client, session, now);
    auto id = queue_recovery_snapshot(client, session, now);
    if (!id)
        return tl::make_unexpected(std::move(id).error());
    // Taken before the wait, so the answer is compared with the state that was queued.
    const std::uint64_t identity = session.generation;
    const std::uint64_t revision = session.revision;
    auto outcome = await_reply(client);
    if (!outcome)
        return tl::make_unexpected(std::move(outcome).error());
    const auto* saved = std::get_if<recovery_outcome::Saved>(&*outcome);
    // Any other answer, even a successful one for a different record or revision, does not prove
    // that this state is on disk, so closing is refused.
    if (!saved || saved->id != *id || saved->identity != identity || saved->revision != revision)
        return fail(kNotConfirmed);
    client.keep = true;
    return {};
}

}
