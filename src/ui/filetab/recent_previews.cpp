/*
 * Makes first-page pictures for the Recent work list on a worker thread and keeps the finished
 * answers, failures included, in a bounded store. A wanted key goes from want to start_wanted,
 * which either spawns the worker on a file or waits until poll_recovery has a recovery copy to
 * hand over; poll then collects the answer and stores it. Only one request is under way at a time,
 * so no further picture starts until the matching poll has cleared it. The worker and the
 * interface thread share nothing but a PreviewWork, whose answer is guarded by its mutex. Stamps
 * tie each answer to one state of its source.
 */
#include "ui/filetab/recent_previews.h"

#include "base/thread.h"
#include "engine/cmd/file/export.h"
#include "engine/io/open_save.h"
#include "engine/session.h"
#include "layout/doc_layout.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace calvera::ui::filetab {

namespace {

constexpr std::string_view kFileUnavailable = "File unavailable";
constexpr std::string_view kTooLarge = "Preview exceeds the 64 MiB limit";
constexpr std::string_view kChanged = "The file changed. Refresh Recent work.";
constexpr std::string_view kOpenToContinue = "Preview unavailable. Open the file to continue.";
constexpr std::string_view kNoPicture = "Preview unavailable for this document.";
constexpr std::string_view kNoRecoveryPicture = "Recovery preview unavailable.";

PreviewAnswer failure(std::string_view text)
{
    PreviewAnswer answer;
    answer.error = std::string(text);
    return answer;
}

}

// Joins modification time, size and inode into one string that is only compared for equality. A
// time of 1700000000 s and 5 ns, 42 bytes and inode 9 give "1700000000.5:42:9"; the nanoseconds
// are not padded, so the text is no decimal number to sort by. The inode tells a file replaced by
// another of the same size and time from the old one.
std::optional<std::string> file_stamp(const std::string& path)
{
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0)
        return std::nullopt;
    return std::to_string(facts.st_mtim.tv_sec) + "." + std::to_string(facts.st_mtim.tv_nsec) + ":" +
           std::to_string(facts.st_size) + ":" + std::to_string(facts.st_ino);
}

void unpremultiply(std::vector<std::uint8_t>& rgba)
{
    // The bound i + 3 leaves an incomplete last pixel untouched instead of reading past the end.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 0 || a == 255)
            continue;
        // Adding a / 2 rounds to nearest: a channel of 64 at alpha 128 becomes (16320 + 64) / 128
        // = 128. A channel larger than its alpha would pass 255, so the result is capped before it
        // is narrowed to a byte.
        for (std::size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<std::uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
}

PreviewAnswer render_file_preview(const std::string& path, const std::string& stamp)
{
    // Kind and size are checked before anything is opened, so a directory, a pipe or an oversized
    // file costs no read. A file of exactly kMaxPreviewBytes still passes.
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return failure(kFileUnavailable);
    if (static_cast<std::uint64_t>(facts.st_size) > kMaxPreviewBytes)
        return failure(kTooLarge);
    // The caller's stamp may be older than this run of the worker; a mismatch here saves reading a
    // file whose picture would be dropped.
    if (file_stamp(path) != stamp)
        return failure(kChanged);
    auto opened = engine::open_document_path(path);
    if (!opened)
        return failure(kOpenToContinue);
    // A file rewritten while it was read may be a mix of two versions: show neither.
    if (file_stamp(path) != stamp)
        return failure(kChanged);
    return render_document_preview(opened->document);
}

PreviewAnswer render_document_preview(const doc::Document& document)
{
    // Layout works on a session, so the document is put into a temporary one that lives only for
    // this call. This runs on the worker thread and touches no state of RecentPreviews.
    engine::Session session;
    session.document = document;
    const layout::SharedDocLayout laid_out = engine::export_layout(session, false);
    if (!laid_out || laid_out->pages.empty())
        return failure(kNoPicture);
    const layout::LayoutPage& first = laid_out->pages.front();
    const float long_side = std::max(first.width, first.height);
    // Guards the division below; written as a negation so that a NaN length fails as well as zero.
    if (!(long_side > 0))
        return failure(kNoPicture);
    engine::PixelSize size;
    // The scale brings the longer side to kPreviewLongSide: a page of 600 by 800 gets 512 / 800 =
    // 0.64. Smaller pages are scaled up by the same rule.
    render::Pixmap picture = engine::page_pixmap(session.document, first, kPreviewLongSide / long_side, false, size);
    // Later code takes four bytes for each pixel, so a buffer of another length is turned into a
    // failure. The cast comes first so that the product is formed in std::size_t.
    if (picture.data.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
        return failure(kNoPicture);
    PreviewAnswer answer;
    answer.pages = laid_out->pages.size();
    answer.picture = std::move(picture);
    return answer;
}

// One job, owned jointly by the worker's closure and m_work, so the worker can still write its
// answer after the RecentPreviews object is gone. The key and stamp are set before the thread
// starts and not changed afterwards, so only the answer needs the mutex.
struct PreviewWork {
    std::mutex mutex;
    std::string key;
    std::string stamp;
    std::optional<PreviewAnswer> answer;
};

RecentPreviews::RecentPreviews() = default;
RecentPreviews::~RecentPreviews() = default;
RecentPreviews::RecentPreviews(RecentPreviews&&) noexcept = default;
RecentPreviews& RecentPreviews::operator=(RecentPreviews&&) noexcept = default;

// The pointer leads into the map: it stays valid while other keys come and go, but not once this
// key is dropped.
const RecentPreview* RecentPreviews::find(std::string_view key) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

RecentPreview* RecentPreviews::find(std::string_view key)
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

// A failed preview counts as found, so it is not tried again until its entry is dropped, for
// instance by prune when the stamp changes.
void RecentPreviews::want(std::string_view key)
{
    if (find(key) || std::find(m_wanted.begin(), m_wanted.end(), key) != m_wanted.end())
        return;
    m_wanted.emplace_back(key);
}

// Turns false as soon as the worker has answered, even though poll has not collected the answer
// yet; start_wanted still holds back until then.
bool RecentPreviews::busy() const
{
    if (m_recovery_wait)
        return true;
    if (!m_work)
        return false;
    std::lock_guard lock(m_work->mutex);
    return !m_work->answer.has_value();
}

// Failures are stored like pictures, under the stamp they were met with, so the page has a text to
// show and want does not repeat the attempt every frame.
void RecentPreviews::fail(const std::string& key, const std::string& stamp, std::string_view text)
{
    RecentPreview failed;
    failed.stamp = stamp;
    failed.error = std::string(text);
    store(key, std::move(failed));
}

// Expects no job in m_work, since it would be replaced and its answer lost; start_wanted and
// poll_recovery both keep to this. If the thread cannot start, m_work stays empty and a failure is
// stored at once.
void RecentPreviews::spawn(const std::string& key, const std::string& stamp, std::function<PreviewAnswer()> render)
{
    auto work = std::make_shared<PreviewWork>();
    work->key = key;
    work->stamp = stamp;
    const bool started = base::spawn_thread("recent-work-preview", [work, render = std::move(render)] {
        // Rendering happens before the lock is taken, so busy and poll on the interface thread
        // wait at most for the short move of the answer.
        PreviewAnswer answer = render();
        std::lock_guard lock(work->mutex);
        work->answer = std::move(answer);
    });
    if (!started)
        return fail(key, stamp, kNoPicture);
    m_work = std::move(work);
}

void RecentPreviews::start_wanted(const std::function<std::optional<Source>(std::string_view key)>& locate,
                                  const RecoveryLoads& recovery)
{
    // The list is emptied even when nothing can start, so keys of rows scrolled out of sight do
    // not pile up.
    std::vector<std::string> wanted = std::move(m_wanted);
    m_wanted.clear();
    if (m_work || m_recovery_wait)
        return;
    for (const std::string& key : wanted) {
        const std::optional<Source> source = locate(key);
        if (!source)
            continue;
        if (source->recovery_id) {
            // Without both callbacks the copy could never be asked for and collected, so that case
            // is treated as a refusal.
            const std::optional<bool> asked =
                recovery.request && recovery.take ? recovery.request(*source->recovery_id) : std::optional(false);
            if (!asked)
                continue;  // the store is busy: the page asks again
            if (!*asked) {
                fail(key, source->stamp, kNoRecoveryPicture);
                continue;
            }
            // Nothing is drawn yet: the key waits here, and blocks other starts, until
            // poll_recovery gets the copy.
            m_recovery_wait = RecoveryWait{key, source->stamp, *source->recovery_id};
            return;
        }
        // Path and stamp are copied into the closure because source ends with this loop pass while
        // the worker runs on.
        spawn(key, source->stamp, [path = source->path, stamp = source->stamp] { return render_file_preview(path, stamp); });
        // Empty when the thread did not start; the failure is then stored already and the next key
        // gets its turn.
        if (m_work)
            return;
    }
}

bool RecentPreviews::poll_recovery(const RecoveryLoads& recovery,
                                   const std::function<std::optional<std::string>(std::string_view key)>& current_stamp)
{
    if (!m_recovery_wait)
        return false;
    std::optional<std::shared_ptr<const doc::Document>> read =
        recovery.take ? recovery.take(m_recovery_wait->id) : std::optional(std::shared_ptr<const doc::Document>());
    if (!read)
        return true;
    // The wait is cleared before any outcome is handled, so a failure or an outdated copy also
    // frees the way for the next request.
    const RecoveryWait wait = std::move(*m_recovery_wait);
    m_recovery_wait.reset();
    if (!*read) {
        fail(wait.key, wait.stamp, kNoRecoveryPicture);
        return false;
    }
    // A newer copy was written meanwhile, or the row went: this one is not drawn.
    if (current_stamp(wait.key) != wait.stamp)
        return false;
    // The closure shares ownership of the document, which keeps it alive while the worker draws
    // it.
    spawn(wait.key, wait.stamp, [document = std::move(*read)] { return render_document_preview(*document); });
    return false;
}

bool RecentPreviews::poll(const std::function<std::optional<std::string>(std::string_view key)>& current_stamp)
{
    if (!m_work)
        return false;
    std::optional<PreviewAnswer> answer;
    {
        std::lock_guard lock(m_work->mutex);
        if (!m_work->answer)
            return false;
        // Only the move is done under the lock; converting the pixels and storing the entry need
        // none.
        answer = std::move(m_work->answer);
    }
    // The job is released before the stamp is checked, so a dropped answer does not block the next
    // preview. A row that is gone gives no stamp, which equals no string, and is dropped likewise.
    const std::shared_ptr<PreviewWork> work = std::move(m_work);
    m_work.reset();
    if (current_stamp(work->key) != work->stamp)
        return false;
    RecentPreview entry;
    entry.stamp = work->stamp;
    entry.pages = answer->pages;
    entry.error = answer->error;
    if (answer->picture) {
        unpremultiply(answer->picture->data);
        // The size is copied to the entry because the pixels are only held until they are
        // uploaded.
        entry.width = answer->picture->width;
        entry.height = answer->picture->height;
        entry.picture = std::move(answer->picture);
    }
    store(work->key, std::move(entry));
    return true;
}

// Keeps m_entries and m_order holding the same keys, each once. The texture of a replaced entry is
// put in retired first, since overwriting the entry would lose its number.
void RecentPreviews::store(const std::string& key, RecentPreview entry)
{
    if (RecentPreview* old = find(key); old && old->texture)
        retired.push_back(old->texture);
    m_entries[key] = std::move(entry);
    std::erase(m_order, key);
    m_order.push_back(key);
    while (m_order.size() > kMaxPreviews) {
        // A copy, because drop erases the key from m_order and a reference to the front would
        // dangle during the call.
        const std::string oldest = m_order.front();
        drop(oldest);
    }
}

// Deletes no texture itself but hands its number to retired, for the interface thread.
void RecentPreviews::drop(const std::string& key)
{
    if (const auto found = m_entries.find(key); found != m_entries.end()) {
        if (found->second.texture)
            retired.push_back(found->second.texture);
        m_entries.erase(found);
    }
    std::erase(m_order, key);
}

void RecentPreviews::prune(const std::function<std::optional<std::string>(std::string_view key)>& current_stamp)
{
    // Keys are gathered first, since dropping inside the loop would invalidate the map's iterator.
    // A missing stamp differs from any stored one, so rows that are gone lose their entries too.
    std::vector<std::string> stale;
    for (const auto& [key, entry] : m_entries) {
        if (current_stamp(key) != entry.stamp)
            stale.push_back(key);
    }
    for (const std::string& key : stale)
        drop(key);
}

void RecentPreviews::clear()
{
    // Works on a copy because drop shrinks m_order. A job or recovery read under way is left alone
    // and still ends through its poll.
    const std::vector<std::string> keys(m_order.begin(), m_order.end());
    for (const std::string& key : keys)
        drop(key);
    m_wanted.clear();
}

}
