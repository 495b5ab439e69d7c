#pragma once

// The store of downloaded translation model packs below a data root: where packs lie, the one lock
// that lets a single operation change the store at a time, the rule by which a pack counts as
// installed (every file with its exact size and digest, and the licence text), removal, and the
// budget of a download.

#include "translate/catalog.h"

#include <tl/expected.hpp>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::translate {

inline constexpr std::chrono::seconds kDownloadBudget{300};
inline constexpr std::size_t kDigestBlockBytes = 65'536;

enum class ModelPackError : std::uint8_t {
    Cancelled = 0,
    Network = 1,
    TimedOut = 2,
    Storage = 3,
    Verification = 4,
    Busy = 5,
    Unavailable = 6,
};
[[nodiscard]] std::string_view model_pack_message(ModelPackError error);

// Holding the value holds the lock; dropping it closes the lock file, which releases it.
class ModelsLock {
public:
    ModelsLock() = default;
    ModelsLock(std::string models_dir, int fd) : m_models_dir(std::move(models_dir)), m_fd(fd) {}
    ModelsLock(ModelsLock&& other) noexcept
        : m_models_dir(std::move(other.m_models_dir)), m_fd(std::exchange(other.m_fd, -1))
    {
    }
    ModelsLock& operator=(ModelsLock&& other) noexcept;
    ModelsLock(const ModelsLock&) = delete;
    ModelsLock& operator=(const ModelsLock&) = delete;
    ~ModelsLock();

    [[nodiscard]] const std::string& models_dir() const { return m_models_dir; }

private:
    std::string m_models_dir;
    int m_fd = -1;
};

using Clock = std::chrono::steady_clock;

[[nodiscard]] tl::expected<ModelsLock, ModelPackError> lock_translation_models(const std::string& data_root);
// data root / "translate" / "models" / id; checks nothing.
[[nodiscard]] std::string translation_pack_dir(const std::string& data_root, std::string_view pack_id);
[[nodiscard]] bool verify_model_file(const std::string& path, std::uint64_t expected_size, std::string_view expected_sha256);
[[nodiscard]] bool translation_pack_complete(const std::string& pack_dir, const ModelPack& pack);
[[nodiscard]] bool translation_pack_installed(const std::string& data_root, std::string_view pack_id,
                                              const tl::expected<Catalog, CatalogInvalid>& catalog = translation_catalog());
[[nodiscard]] tl::expected<void, ModelPackError> remove_translation_model(
    const std::string& data_root, std::string_view pack_id,
    const tl::expected<Catalog, CatalogInvalid>& catalog = translation_catalog());
[[nodiscard]] std::optional<ModelPackError> check_download_budget(const std::atomic<bool>& cancel, Clock::time_point start);
[[nodiscard]] bool not_a_symlink(const std::string& path);

}
