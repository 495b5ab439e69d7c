#pragma once

// A folder of the test's own under the test temporary folder, removed with everything in it at the
// end of the test (write permission given back first, for tests that take it away).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace calvera::testing_support {

namespace detail {

// The folders this process made and still holds. A child process that ends with _Exit (the checks
// run in a process of their own) runs no destructors, so it removes its own folders through this.
struct LiveTempFolder {
    pid_t owner;
    std::string path;
};
struct LiveTempFolders {
    std::mutex mutex;
    std::vector<LiveTempFolder> folders;
};
inline LiveTempFolders& live_temp_folders()
{
    static LiveTempFolders live;
    return live;
}

inline void remove_temp_folder(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Every folder inside gets its permission back too, so a test that locked one leaves nothing.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path, ignored);
}

}

class TempFolder {
public:
    TempFolder() : TempFolder(::testing::TempDir()) {}
    // Under `parent`, which ends in "/".
    explicit TempFolder(const std::string& parent)
    {
        std::string pattern = parent + "calvera-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        // The resolved path, so a test that compares paths a program resolved still matches when
        // the temporary folder is reached through a link.
        std::error_code failed;
        const std::filesystem::path resolved = std::filesystem::canonical(pattern, failed);
        m_path = failed ? pattern : resolved.string();
        auto& live = detail::live_temp_folders();
        const std::lock_guard lock(live.mutex);
        live.folders.push_back({::getpid(), m_path});
    }
    ~TempFolder()
    {
        if (m_path.empty())
            return;
        {
            auto& live = detail::live_temp_folders();
            const std::lock_guard lock(live.mutex);
            const auto it = std::find_if(live.folders.begin(), live.folders.end(),
                                         [&](const detail::LiveTempFolder& f) { return f.path == m_path; });
            if (it != live.folders.end())
                live.folders.erase(it);
        }
        detail::remove_temp_folder(m_path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(std::string_view name) const { return m_path + "/" + std::string(name); }
    const std::string& path() const { return m_path; }

    // Every entry of the folder, hidden ones included, sorted.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

// Removes the folders this process made and still holds, for a process about to end without its
// destructors. A forked child leaves its parent's folders alone: they were made under another pid.
inline void remove_own_temp_folders()
{
    auto& live = detail::live_temp_folders();
    const std::lock_guard lock(live.mutex);
    const pid_t self = ::getpid();
    for (const detail::LiveTempFolder& folder : live.folders) {
        if (folder.owner == self)
            detail::remove_temp_folder(folder.path);
    }
}

}
