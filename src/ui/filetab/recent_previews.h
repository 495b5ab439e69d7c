#pragma once

// Pictures of the first pages of the Recent work list's documents, made one document at a time on
// a worker so that drawing the list never reads or lays out a file. The page asks for the keys it
// paints and finds missing; the frame hands one of them to the worker when none is running, takes
// the answer when it lands (dropped when the file changed meanwhile) and keeps at most 96 answers,
// forgetting the one stored longest ago. Textures are the interface thread's business: an entry
// holds the pixels until the page uploads them and names the textures it can delete.

#include "doc/document.h"
#include "render/pixmap.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::filetab {

inline constexpr std::size_t kMaxPreviews = 96;
inline constexpr std::uint64_t kMaxPreviewBytes = 67108864;  // 64 MiB
inline constexpr float kPreviewLongSide = 512;               // pixels

struct RecentPreview {
    std::optional<std::uint64_t> pages;
    std::optional<render::Pixmap> picture;  // straight-alpha RGBA, until uploaded
    std::uint32_t width = 0, height = 0;    // of the picture
    unsigned texture = 0;                   // 0 until uploaded
    std::string stamp;
    std::optional<std::string> error;  // set: a failed preview
    [[nodiscard]] bool failed() const { return error.has_value(); }
};

// What the worker answers: the page count and the first page, or the text that says why not.
struct PreviewAnswer {
    std::optional<std::uint64_t> pages;
    std::optional<render::Pixmap> picture;  // premultiplied RGBA
    std::optional<std::string> error;
};

// The worker's whole job for a file, for tests: the file must still carry `stamp` before and
// after it is read. Error texts are in English; the caller translates them.
[[nodiscard]] PreviewAnswer render_file_preview(const std::string& path, const std::string& stamp);
// The same for a document already loaded (a recovery copy the recovery store read).
[[nodiscard]] PreviewAnswer render_document_preview(const doc::Document& document);
// The stamp of a file as the inventory forms it; none when its metadata cannot be read.
[[nodiscard]] std::optional<std::string> file_stamp(const std::string& path);
// Premultiplied RGBA to straight alpha, in place: fully transparent and opaque pixels are kept.
void unpremultiply(std::vector<std::uint8_t>& rgba);

struct PreviewWork;

class RecentPreviews {
public:
    RecentPreviews();
    ~RecentPreviews();
    RecentPreviews(RecentPreviews&&) noexcept;
    RecentPreviews& operator=(RecentPreviews&&) noexcept;

    [[nodiscard]] const RecentPreview* find(std::string_view key) const;
    [[nodiscard]] RecentPreview* find(std::string_view key);
    // Keys the page found missing this frame, each once.
    void want(std::string_view key);
    [[nodiscard]] const std::vector<std::string>& wanted() const { return m_wanted; }
    // Starts the worker for the first wanted key whose path and stamp `locate` knows, unless one is
    // running; the wanted list is emptied (the page asks again while the key is still missing).
    // `translate` is for the failure stored when the thread cannot start.
    struct Source {
        std::string path;
        std::string stamp;
        // A recovery copy: the recovery store reads it first, then the worker draws it.
        std::optional<std::string> recovery_id;
    };
    // The recovery store as the previews see it.
    struct RecoveryLoads {
        // Asks for the copy `id`: true when asked, false when refused, none when the store is busy
        // with something else (the row is asked for again later).
        std::function<std::optional<bool>(const std::string& id)> request;
        // The copy `id` once read: none while it is still read, an empty document pointer when
        // the store has no answer for it.
        std::function<std::optional<std::shared_ptr<const doc::Document>>(const std::string& id)> take;
    };
    void start_wanted(const std::function<std::optional<Source>(std::string_view key)>& locate,
                      const RecoveryLoads& recovery = {});
    // Hands a recovery copy the store has read to the worker, or stores its failure; `current_stamp`
    // as for poll. True while a copy is still being read.
    bool poll_recovery(const RecoveryLoads& recovery,
                       const std::function<std::optional<std::string>(std::string_view key)>& current_stamp);
    // Takes a finished answer; `current_stamp` gives the key's stamp now (none: the row is gone),
    // and an answer for a file that changed since is dropped. True when an entry was stored.
    bool poll(const std::function<std::optional<std::string>(std::string_view key)>& current_stamp);
    [[nodiscard]] bool busy() const;
    // Whether a recovery copy is being read for its picture.
    [[nodiscard]] bool reading_recovery() const { return m_recovery_wait.has_value(); }
    // Stores an entry, moving its key to the back of the order and evicting past 96.
    void store(const std::string& key, RecentPreview entry);
    // Drops the entries whose stamp no longer matches (the inventory answered anew).
    void prune(const std::function<std::optional<std::string>(std::string_view key)>& current_stamp);
    void clear();
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }
    [[nodiscard]] const std::deque<std::string>& order() const { return m_order; }
    // Textures of dropped entries, for the interface thread to delete.
    std::vector<unsigned> retired;

private:
    void drop(const std::string& key);
    void fail(const std::string& key, const std::string& stamp, std::string_view text);
    void spawn(const std::string& key, const std::string& stamp, std::function<PreviewAnswer()> render);

    struct RecoveryWait {
        std::string key;
        std::string stamp;
        std::string id;
    };
    std::optional<RecoveryWait> m_recovery_wait;

    std::map<std::string, RecentPreview, std::less<>> m_entries;
    std::deque<std::string> m_order;
    std::vector<std::string> m_wanted;
    std::shared_ptr<PreviewWork> m_work;
};

}
