#pragma once

// Where the shared AI settings live and how they are read and written. The folder is shared by
// every Norvel application of the user, so writers take an advisory lock on "config.lock" (never
// waiting: a second writer is told to try again), every file is written to a temporary and renamed,
// and the bytes "config.json" held before a write are kept in "config.backup.json". Readers take no
// lock: the rename shows them the whole old file or the whole new one.

#include "ai-config/config.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace calvera::ai {

inline constexpr std::uint64_t kAiConfigFileLimit = 4'194'304;  // every settings file, either way
inline constexpr std::string_view kConfigFile = "config.json";
inline constexpr std::string_view kBackupFile = "config.backup.json";
inline constexpr std::string_view kLockFile = "config.lock";

// The settings folder from XDG_CONFIG_HOME or HOME, checked; nothing is created.
[[nodiscard]] ConfigResult<std::string> ai_config_root();
[[nodiscard]] ConfigResult<void> check_config_root(std::string_view path);
// The path and each ancestor, not following links: missing is fine, anything but a folder is not.
[[nodiscard]] ConfigResult<void> check_real_directories(std::string_view path);

// The file's bytes, none when it is missing.
[[nodiscard]] ConfigResult<std::optional<std::string>> read_ai_config_file(std::string_view folder,
                                                                           std::string_view name);
struct PrimaryConfig {
    std::string bytes;
    AiConfig config;
};
[[nodiscard]] ConfigResult<std::optional<PrimaryConfig>> read_primary_ai_config(std::string_view folder);
// The settings as saved now: the defaults when neither the file nor a backup exists, BackupOnly
// when only the backup does.
[[nodiscard]] ConfigResult<AiConfig> load_ai_config(std::string_view folder);

// The held lock on "config.lock"; closing the handle releases it.
class ConfigLock {
public:
    explicit ConfigLock(int fd) : m_fd(fd) {}
    ConfigLock(ConfigLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    ConfigLock& operator=(ConfigLock&&) = delete;
    ConfigLock(const ConfigLock&) = delete;
    ~ConfigLock();

private:
    int m_fd = -1;
};
// Creates missing folders (mode 0700) and takes the lock without waiting: Busy when it is held.
[[nodiscard]] ConfigResult<ConfigLock> lock_ai_config(std::string_view folder);

[[nodiscard]] ConfigResult<void> write_file_atomically(std::string_view folder, std::string_view name,
                                                       std::string_view bytes);
// The backup first (when there were previous bytes), then "config.json".
[[nodiscard]] ConfigResult<void> write_ai_config(std::string_view folder, const AiConfig& config,
                                                 const std::optional<std::string>& previous);

// The read-modify-write frame every edit runs in: lock, read, refuse partly invalid settings, apply
// `change`, and write (raising the file's revision) only when something changed.
[[nodiscard]] ConfigResult<AiConfig> edit_ai_config(std::string_view folder,
                                                    const std::function<ConfigResult<void>(AiConfig&)>& change);

}
