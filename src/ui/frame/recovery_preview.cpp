/*
 * Carries a recovery copy from request to saved file without touching the open documents. A
 * command records which copy is wanted; the frame step polls until the recovery worker delivers
 * it, keeps it as the preview and, when a save was asked for, opens Save As. The chosen path comes
 * back with the preview's id and generation, and a separate thread writes its own copy of the
 * document and answers through a channel. That thread never touches the shared preview state,
 * which the frame step updates from the answer.
 */
#include "ui/frame/recovery_preview.h"

#include "base/files.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"
#include "engine/recovery/client.h"
#include "engine/recovery/session_recovery.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/revision_names.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/i18n.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace calvera::ui {

namespace {

constexpr std::string_view kWaitText = tr_noop("Wait for the current operation to finish.");
constexpr std::string_view kUnavailableText = tr_noop("Recovery preview unavailable.");
constexpr auto kPollDelay = std::chrono::milliseconds(100);
constexpr std::array<std::string_view, 8> kEditableExtensions = {"odt", "rtf", "xml", "docx", "docm", "dotx", "dotm",
                                                                 "json"};

using Reply = tl::expected<json::Value, std::string>;

tl::unexpected<std::string> refuse(std::string_view text) { return tl::make_unexpected(std::string(text)); }

// A saved name outranks the status text: with `Plan.docx` saved, the message reads "Saved recovery
// copy: Plan.docx", translated and filled in on each call.
json::Value status_json(const AppState& state)
{
    const RecoveryPreviewState& r = *state.recovery_preview;
    std::string message = r.status_text;
    if (r.saved_name) {
        const std::array<FillArgument, 1> name{FillArgument{"name", *r.saved_name}};
        message = tr_fill(tr("Saved recovery copy: {name}"), name);
    }
    return json::Value::object({{"loading", r.request.has_value()},
                                {"saving", r.save_channel.has_value()},
                                {"preview", r.preview ? json::Value(r.preview->id) : json::Value()},
                                {"message", message}});
}

// The last path component; none for a path that ends in a folder.
std::optional<std::string> last_component(std::string_view path)
{
    // `notes/copy.docx` gives `copy.docx`, while `notes/` has an empty filename and gives none;
    // `.` and `..` name folders, so they give none too.
    const std::filesystem::path given{std::string(path)};
    const std::string name = given.filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return name;
}

bool recovery_available(const engine::Session& session)
{
    return session.recovery && session.recovery->available;
}

bool worker_busy(const engine::Session& session) { return session.recovery && session.recovery->busy; }

// Takes over the copy the worker loaded, when it is the one asked for.
void take_loaded_copy(AppState& state)
{
    RecoveryPreviewState& r = *state.recovery_preview;
    if (!recovery_available(state.session)) {
        r.request.reset();
        r.save_after_load = false;
        r.status_text = std::string(tr(kUnavailableText));
        return;
    }
    std::optional<engine::RecoveryPreview> loaded = engine::take_recovery_preview(state.session);
    // No copy while the worker is busy means keep waiting; no copy once it is idle ends the
    // request, with the worker's message when it has one.
    if (!loaded) {
        if (worker_busy(state.session))
            return;
        r.request.reset();
        r.save_after_load = false;
        const auto& message = state.session.recovery->message;
        r.status_text = message ? *message : std::string(tr(kUnavailableText));
        return;
    }
    // A copy asked for earlier, arriving late: not this request's.
    if (loaded->info.id != *r.request)
        return;
    r.request.reset();
    engine::Session preview = engine::session_new(std::move(loaded->document));
    r.preview = RecoveryPreviewCopy{loaded->info.id, loaded->info.name, loaded->info.savedAt, std::move(preview)};
    // The flag is read and cleared in one step, so one request opens Save As at most once. A plain
    // preview stops here.
    if (!std::exchange(r.save_after_load, false))
        return;
    // The dialog carries the id and generation of this preview, so that a path chosen after
    // another copy was requested can be recognised and ignored.
    FileDialogOutcome opened =
        open_file_dialog(state, SaveFileRequest{recovery_suggested_name(r.preview->name)},
                         RecoverySavePurpose{r.preview->id, r.generation});
    if (std::holds_alternative<DialogIgnored>(opened))
        r.status_text = std::string(tr(kWaitText));
    else if (const auto* reply = std::get_if<DialogReply>(&opened); reply && !*reply)
        r.status_text = reply->error();
}

void take_save_result(AppState& state)
{
    RecoveryPreviewState& r = *state.recovery_preview;
    auto received = r.save_channel->try_recv();
    if (received.status == base::chan::RecvStatus::Empty || received.status == base::chan::RecvStatus::TimedOut)
        return;
    // A channel that closed without a value means the worker ended before sending, which is
    // reported as a failed save rather than waited on forever.
    RecoverySaveResult result = received.status == base::chan::RecvStatus::Ok
                                    ? std::move(*received.value)
                                    : RecoverySaveResult(tl::make_unexpected(std::string(tr("Recovery save failed."))));
    r.save_channel.reset();
    // The result is already in hand or the sender is gone, so this join waits only for the
    // worker's last steps, such as its wake call.
    r.save_thread.join();
    if (result) {
        r.saved_name = std::move(*result);
        r.status_text.clear();
    } else {
        r.status_text = std::move(result).error();
        r.saved_name.reset();
    }
}

// The preview goes with its copy: when the copy left the list, or recovery stopped working.
void drop_stale_preview(AppState& state)
{
    RecoveryPreviewState& r = *state.recovery_preview;
    // While the worker is busy the preview is kept, and the list is not consulted until it is idle
    // again.
    if (!r.preview || (recovery_available(state.session) && worker_busy(state.session)))
        return;
    if (!recovery_available(state.session)) {
        r.preview.reset();
        return;
    }
    const auto& documents = state.session.recovery->documents;
    const bool listed = std::any_of(documents.begin(), documents.end(),
                                    [&](const jsonform::RecoveryInfo& info) { return info.id == r.preview->id; });
    if (!listed)
        r.preview.reset();
}

}

JoinedThread& JoinedThread::operator=(JoinedThread&& other) noexcept
{
    if (this != &other) {
        // Assigning over a std::thread that is still joinable terminates the program, so the
        // current thread is joined first; the assignment can therefore block until that worker
        // ends.
        join();
        m_thread = std::move(other.m_thread);
    }
    return *this;
}

void JoinedThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Only the last extension goes: `old/report.v2.odt` suggests `report.v2.docx`. A leading dot
// starts no extension, so `.notes` becomes `.notes.docx`. An empty stem, as from `old/`, or one
// that is not UTF-8 falls back to the fixed name.
std::string recovery_suggested_name(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    if (dot != std::string_view::npos && dot != 0)
        last = last.substr(0, dot);
    if (last.empty() || !base::utf8::is_valid(last))
        return "Recovered document.docx";
    return std::string(last) + ".docx";
}

tl::expected<json::Value, std::string> recovery_command(AppState& state, const json::Value& params)
{
    const json::Value* given = params.get("action");
    const std::string_view action = given && given->is_string() ? given->str() : std::string_view("status");
    if (action == "status" || action == "closePreview")
        return status_json(state);
    if (action != "preview" && action != "save" && action != "saveAs")
        return refuse("unknown recovery action");
    RecoveryPreviewState& r = *state.recovery_preview;
    // One thing at a time: an open file dialog, the operation gate, a running save or a load in
    // flight refuses the request before any state changes, so the earlier work keeps its preview
    // and status.
    if (state.pending_file_dialog || operation_gate(state) || r.save_channel || r.request)
        return refuse(tr(kWaitText));
    const json::Value* id = params.get("id");
    if (!id || !id->is_string())
        return refuse("id is required");
    if (auto asked = engine::request_recovery_copy(state.session, id->str()); !asked)
        return tl::make_unexpected(std::move(asked).error());
    if (r.generation == UINT64_MAX)
        return refuse("recovery preview id exhausted");
    // From here the request is accepted. The new generation makes any earlier Save As path stale,
    // and the old preview, message and saved name go at once so that the status never mixes two
    // copies.
    ++r.generation;
    r.request = std::string(id->str());
    r.preview.reset();
    r.save_after_load = action != "preview";
    r.status_text.clear();
    r.saved_name.reset();
    return status_json(state);
}

std::optional<std::chrono::milliseconds> pump_recovery_preview(AppState& state)
{
    RecoveryPreviewState& r = *state.recovery_preview;
    if (r.request)
        take_loaded_copy(state);
    if (r.save_channel)
        take_save_result(state);
    drop_stale_preview(state);
    if (r.request || r.save_channel)
        return kPollDelay;
    return std::nullopt;
}

tl::expected<json::Value, std::string> start_recovery_save(AppState& state, std::string_view id,
                                                           std::uint64_t generation,
                                                           const std::optional<std::string>& path)
{
    RecoveryPreviewState& r = *state.recovery_preview;
    // Both must match: the same copy can be requested twice, so the id alone would let a path
    // chosen for generation 3 be used for generation 4.
    if (generation != r.generation || !r.preview || r.preview->id != id)
        return refuse("the recovery selection changed; the path was ignored");
    if (!path)
        return json::Value::object({{"cancelled", true}, {"saved", false}});
    if (r.save_channel)
        return refuse("a recovery save is already running");
    const std::optional<std::string> name = last_component(*path);
    if (!name || !base::utf8::is_valid(*name))
        return refuse("choose a document filename");
    if (auto valid = file_name_is_valid(*name); !valid)
        return tl::make_unexpected(revision_error_text(valid.error()));
    const std::string extension = base::to_ascii_lower(path_extension(*name));
    if (std::find(kEditableExtensions.begin(), kEditableExtensions.end(), extension) == kEditableExtensions.end())
        return refuse(tr("Choose an editable document format for Save As."));

    // Room for one result is enough: the worker sends once and can leave its answer without
    // waiting for a frame.
    auto channel = base::chan::bounded<RecoverySaveResult>(1);
    std::function<void()> wake;
    if (state.session.recovery_host)
        wake = state.session.recovery_host->wake;
    // The worker writes its own copy: the interface goes on while a large document is written.
    auto started = base::start_thread(
        "recovery-save", [chosen = *path, document = r.preview->session.document, sender = std::move(channel.sender),
                          wake = std::move(wake)]() mutable {
            RecoverySaveResult written = write_recovery_copy(chosen, document);
            if (written)
                written = base::utf8::decode_lossy(std::filesystem::path(*written).filename().string());
            (void)sender.send(std::move(written));
            // Called after the send, so that a frame it brings about finds the result waiting.
            if (wake)
                wake();
        });
    if (!started)
        return refuse("the recovery save could not start");
    // Set only once the thread runs; set earlier, a failed start would leave a save that looks in
    // progress.
    r.save_channel.emplace(std::move(channel.receiver));
    r.save_thread = JoinedThread(std::move(*started));
    return json::Value::object({{"pending", "recoverySave"}, {"saved", false}});
}

RecoverySaveResult write_recovery_copy(const std::string& path, const doc::Document& document)
{
    namespace fs = std::filesystem;
    const fs::path chosen{path};
    const fs::path folder = chosen.has_parent_path() ? chosen.parent_path() : fs::path(".");
    std::error_code error;
    if (!fs::is_directory(folder, error) || !base::utf8::is_valid(folder.string()))
        return refuse("choose an existing folder");
    const std::optional<std::string> name = last_component(path);
    if (!name)
        return refuse("choose a document filename");
    // Links in the folder are resolved, but the last component is appended as given, so a link
    // with that name is still seen as itself below.
    const fs::path canonical = fs::canonical(folder, error);
    if (error)
        return tl::make_unexpected(error.message());
    std::string target = (canonical / *name).string();
    struct stat info {};
    // lstat does not follow a link, so even a dangling one counts as a name already taken. When it
    // fails, only ENOENT means the name is free; a permission error, for instance, ends the save.
    if (::lstat(target.c_str(), &info) == 0) {
        // Never over a file already there: the copy takes the next free revision name beside it.
        auto next = next_revision_path(target);
        if (!next)
            return tl::make_unexpected(revision_error_text(next.error()));
        target = std::move(*next);
    } else if (errno != ENOENT) {
        return tl::make_unexpected(std::string(std::strerror(errno)));
    }
    // Checked after the revision step, because the path actually written can differ from the one
    // chosen.
    if (auto allowed = engine::automation_write_path(target); !allowed)
        return tl::make_unexpected(allowed.error().message());
    // Encoded in full before the file is written, so a document that cannot be encoded leaves
    // nothing on disk.
    auto bytes = engine::encode_document(target, document, engine::ExportOptions{});
    if (!bytes)
        return tl::make_unexpected(bytes.error().message());
    // A file that appeared meanwhile is not replaced either.
    if (auto written = engine::automation_write_file(target, *bytes, base::kDocumentSaveNew); !written)
        return tl::make_unexpected(target + ": " + written.error().message());
    return target;
}

}
