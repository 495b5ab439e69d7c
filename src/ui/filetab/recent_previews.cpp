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

PreviewAnswer failure(std::string_view text)
{
    PreviewAnswer answer;
    answer.error = std::string(text);
    return answer;
}

}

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
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 0 || a == 255)
            continue;
        for (std::size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<std::uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
}

PreviewAnswer render_file_preview(const std::string& path, const std::string& stamp)
{
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return failure(kFileUnavailable);
    if (static_cast<std::uint64_t>(facts.st_size) > kMaxPreviewBytes)
        return failure(kTooLarge);
    if (file_stamp(path) != stamp)
        return failure(kChanged);
    auto opened = engine::open_document_path(path);
    if (!opened)
        return failure(kOpenToContinue);
    // A file rewritten while it was read may be a mix of two versions: show neither.
    if (file_stamp(path) != stamp)
        return failure(kChanged);
    engine::Session session;
    session.document = std::move(opened->document);
    const layout::SharedDocLayout laid_out = engine::export_layout(session, false);
    if (!laid_out || laid_out->pages.empty())
        return failure(kNoPicture);
    const layout::LayoutPage& first = laid_out->pages.front();
    const float long_side = std::max(first.width, first.height);
    if (!(long_side > 0))
        return failure(kNoPicture);
    engine::PixelSize size;
    render::Pixmap picture = engine::page_pixmap(session.document, first, kPreviewLongSide / long_side, false, size);
    if (picture.data.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
        return failure(kNoPicture);
    PreviewAnswer answer;
    answer.pages = laid_out->pages.size();
    answer.picture = std::move(picture);
    return answer;
}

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

void RecentPreviews::want(std::string_view key)
{
    if (find(key) || std::find(m_wanted.begin(), m_wanted.end(), key) != m_wanted.end())
        return;
    m_wanted.emplace_back(key);
}

bool RecentPreviews::busy() const
{
    if (!m_work)
        return false;
    std::lock_guard lock(m_work->mutex);
    return !m_work->answer.has_value();
}

void RecentPreviews::start_wanted(const std::function<std::optional<Source>(std::string_view key)>& locate)
{
    std::vector<std::string> wanted = std::move(m_wanted);
    m_wanted.clear();
    if (m_work)
        return;
    for (const std::string& key : wanted) {
        const std::optional<Source> source = locate(key);
        if (!source)
            continue;
        auto work = std::make_shared<PreviewWork>();
        work->key = key;
        work->stamp = source->stamp;
        const bool started = base::spawn_thread("recent-work-preview", [work, path = source->path] {
            PreviewAnswer answer = render_file_preview(path, work->stamp);
            std::lock_guard lock(work->mutex);
            work->answer = std::move(answer);
        });
        if (!started) {
            RecentPreview failed;
            failed.stamp = source->stamp;
            failed.error = std::string(kNoPicture);
            store(key, std::move(failed));
            continue;
        }
        m_work = std::move(work);
        return;
    }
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
        answer = std::move(m_work->answer);
    }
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
        entry.width = answer->picture->width;
        entry.height = answer->picture->height;
        entry.picture = std::move(answer->picture);
    }
    store(work->key, std::move(entry));
    return true;
}

void RecentPreviews::store(const std::string& key, RecentPreview entry)
{
    if (RecentPreview* old = find(key); old && old->texture)
        retired.push_back(old->texture);
    m_entries[key] = std::move(entry);
    std::erase(m_order, key);
    m_order.push_back(key);
    while (m_order.size() > kMaxPreviews) {
        const std::string oldest = m_order.front();
        drop(oldest);
    }
}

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
    const std::vector<std::string> keys(m_order.begin(), m_order.end());
    for (const std::string& key : keys)
        drop(key);
    m_wanted.clear();
}

}
