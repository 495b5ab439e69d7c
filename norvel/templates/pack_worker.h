#pragma once

// The background installation of a category pack: every asset streamed into a private staging
// folder beside the installed packs and checked as it arrives, the staged folder verified whole,
// and only then swapped into place, the former pack kept until the swap has succeeded.

#include "templates/category_pack.h"
#include "templates/pack_download.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace calvera::templates {

// The outcome codes of an installation; a fetcher's own codes pass through unchanged.
using PackResultCode = std::uint8_t;
namespace pack_result {
inline constexpr PackResultCode kNoLocation = 0;
inline constexpr PackResultCode kNoParent = 1;
inline constexpr PackResultCode kFetchFailed = 2;
inline constexpr PackResultCode kStorage = 3;
inline constexpr PackResultCode kIntegrity = 4;
inline constexpr PackResultCode kBusy = 5;
inline constexpr PackResultCode kCancelled = 6;
inline constexpr PackResultCode kSuccess = 255;
}

inline constexpr std::size_t kPackPieceBytes = 32768;

enum class PackJobStatus : std::uint8_t { Running = 0, Succeeded = 1, Failed = 2, Cancelled = 3 };

struct PackJobView {
    PackJobStatus status = PackJobStatus::Running;
    PackResultCode code = pack_result::kSuccess;
    std::uint64_t done_bytes = 0;
    std::uint64_t total_bytes = 0;
};

class PackJob {
public:
    explicit PackJob(std::uint64_t total) { m_view.total_bytes = total; }
    [[nodiscard]] PackJobView view() const
    {
        std::lock_guard lock(m_mutex);
        return m_view;
    }
    void request_cancel() { m_cancel.store(true); }
    [[nodiscard]] bool cancel_requested() const { return m_cancel.load(); }

    void progress(std::uint64_t done)
    {
        std::lock_guard lock(m_mutex);
        m_view.status = PackJobStatus::Running;
        m_view.done_bytes = done;
    }
    void finish(PackResultCode code)
    {
        std::lock_guard lock(m_mutex);
        m_view.code = code;
        m_view.status = code == pack_result::kSuccess     ? PackJobStatus::Succeeded
                        : code == pack_result::kCancelled ? PackJobStatus::Cancelled
                                                          : PackJobStatus::Failed;
    }

private:
    mutable std::mutex m_mutex;
    PackJobView m_view;
    std::atomic<bool> m_cancel{false};
};

// Where pack files come from. `piece` takes the body as it arrives and returns false to stop.
class PackFetcher {
public:
    virtual ~PackFetcher() = default;
    // kSuccess when the whole body arrived; otherwise a code (kNoLocation, kFetchFailed, or the
    // fetcher's own).
    [[nodiscard]] virtual PackResultCode fetch(std::string_view download_path,
                                               const std::function<bool(std::span<const std::uint8_t>)>& piece) = 0;
};

// Pack files under one base address ("https://host/templates"), as base + "/" + download path.
class HttpPackFetcher final : public PackFetcher {
public:
    HttpPackFetcher(HttpClient client, std::string base) : m_client(client), m_base(std::move(base)) {}
    [[nodiscard]] PackResultCode fetch(std::string_view download_path,
                                       const std::function<bool(std::span<const std::uint8_t>)>& piece) override;

private:
    HttpClient m_client;
    std::string m_base;
};

struct PackStart {
    std::shared_ptr<PackJob> job;           // set when the worker started
    PackResultCode code = pack_result::kSuccess;  // kStorage or kBusy otherwise
};

[[nodiscard]] PackStart spawn_template_worker(const std::string& packs, CategoryPack pack,
                                              std::shared_ptr<PackFetcher> fetcher);
// The worker's body, for callers that run it on a thread of their own. Removes the lock file at `lock`.
void install_template_pack(const std::string& packs, const CategoryPack& pack, const std::string& lock,
                           PackFetcher& fetcher, PackJob& job);

}
