/*
 * Carries a request to drag files out from the asking code to the interface thread, and one
 * outcome code back. `DragOutRequester::request` puts the request into a queue of one place
 * together with the sender for its reply. `serve_drag_out_requests` takes it out, checks thread
 * and pointer, lets `check_drag_out_request` examine the paths, and answers. Requests that cannot
 * be queued are answered at once by the requester itself, so the asker polls the returned receiver
 * in the same way in all cases.
 */
#include "ui/system/drag_out.h"

#include "ui/i18n/i18n.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include <sys/stat.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

void answer(const base::chan::Sender<DragOutcome>& to, DragOutcome outcome)
{
    (void)to.try_send(outcome);  // the asker may be gone; nobody is left to tell
}

// The path's own status, not following a last symbolic link; none when it cannot be read.
std::optional<struct stat> own_status(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

}

std::string_view drag_outcome_text(DragOutcome outcome)
{
    switch (outcome) {
    case DragOutcome::Dropped: return tr_noop("Drop accepted.");
    case DragOutcome::Cancelled: return tr_noop("Drag cancelled.");
    case DragOutcome::Unavailable: return tr_noop("Drag out is unavailable here. Use Save As.");
    case DragOutcome::Busy: return tr_noop("Wait for the current operation to finish.");
    case DragOutcome::Failed: return tr_noop("Drag out failed. Use Save As.");
    }
    // Reached only by a value outside the enumeration. The switch has no default label, so
    // compilers can warn when a new outcome lacks a text.
    return tr_noop("Drag out failed. Use Save As.");
}

base::chan::Receiver<DragOutcome> DragOutRequester::request(DragOutRequest request) const
{
    // Room for one answer, so whoever answers never has to wait for the asker to read it.
    base::chan::Channel<DragOutcome> reply = base::chan::bounded<DragOutcome>(1);
    if (request.files.empty() || request.files.size() > kMaxDragOutFiles) {
        answer(reply.sender, DragOutcome::Failed);
        return std::move(reply.receiver);
    }
    if (!m_queue.receiver_alive()) {
        answer(reply.sender, DragOutcome::Cancelled);
        return std::move(reply.receiver);
    }
    // A second sender is kept because the first is moved into the queued message, which leaves
    // nothing to answer with when `try_send` fails.
    base::chan::Sender<DragOutcome> keep = reply.sender;
    if (!m_queue.try_send(DragOutWaiting{std::move(request), std::move(reply.sender)}))
        // The receiver went between the two looks, or a request already waits.
        answer(keep, m_queue.receiver_alive() ? DragOutcome::Busy : DragOutcome::Cancelled);
    return std::move(reply.receiver);
}

DragOutBridge create_drag_out_bridge()
{
    // With one place, a second request made before the first is taken out gets Busy instead of
    // piling up.
    base::chan::Channel<DragOutWaiting> queue = base::chan::bounded<DragOutWaiting>(1);
    return DragOutBridge{DragOutRequester(std::move(queue.sender)), std::move(queue.receiver),
                         std::this_thread::get_id()};
}

DragOutcome check_drag_out_request(const DragOutRequest& request)
{
    if (request.files.empty() || request.files.size() > kMaxDragOutFiles)
        return DragOutcome::Failed;
    // A folder given as a symbolic link is refused: the copies must stand where they were made.
    if (request.folder.empty() || request.folder.front() != '/')
        return DragOutcome::Failed;
    const std::optional<struct stat> folder_status = own_status(request.folder);
    if (!folder_status || !S_ISDIR(folder_status->st_mode))
        return DragOutcome::Failed;
    std::error_code error;
    // Resolves links in the parent folders too, so that the folder and each file's parent are
    // compared in the same form.
    const fs::path folder = fs::canonical(request.folder, error);
    if (error)
        return DragOutcome::Failed;
    std::vector<fs::path> accepted;
    std::uint64_t total = 0;
    for (const std::string& file : request.files) {
        if (file.empty() || file.front() != '/')
            return DragOutcome::Failed;
        const std::optional<struct stat> status = own_status(file);
        if (!status || !S_ISREG(status->st_mode))
            return DragOutcome::Failed;
        // The file must lie directly in the folder. With the folder "/tmp/s", "/tmp/s/../s/a"
        // resolves to "/tmp/s/a" and passes, while "/tmp/s/sub/a" is refused.
        const fs::path canonical = fs::canonical(file, error);
        // Paths compare by their components, so two spellings of one file are one file.
        if (error || !canonical.has_parent_path() || canonical.parent_path() != folder)
            return DragOutcome::Failed;
        for (const fs::path& before : accepted) {
            if (before == canonical)
                return DragOutcome::Failed;
        }
        const std::uint64_t size = status->st_size < 0 ? 0 : static_cast<std::uint64_t>(status->st_size);
        // Compared by subtraction so that no sum can overflow; `total` never exceeds the limit, so
        // the difference cannot wrap. After 200 MiB, a file of 56 MiB still fits and one byte more
        // is refused.
        if (size > kMaxDragOutBytes - total)
            return DragOutcome::Failed;
        total += size;
        accepted.push_back(canonical);
    }
    return DragOutcome::Unavailable;
}

bool serve_drag_out_requests(DragOutBridge& bridge, bool button_held)
{
    base::chan::Received<DragOutWaiting> got = bridge.requests.try_recv();
    // Taking the message frees the queue's place, so a new request can wait even while this one is
    // being checked.
    if (got.status != base::chan::RecvStatus::Ok)
        return false;
    const DragOutWaiting& waiting = *got.value;
    if (std::this_thread::get_id() != bridge.owner) {
        answer(waiting.answer, DragOutcome::Failed);
        return false;
    }
    if (!button_held) {
        answer(waiting.answer, DragOutcome::Cancelled);
        return false;
    }
    // The checks touch the disk, so they run only after the cheaper tests of thread and button.
    const DragOutcome outcome = check_drag_out_request(waiting.request);
    answer(waiting.answer, outcome);
    return outcome == DragOutcome::Unavailable;
}

}
