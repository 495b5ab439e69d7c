/*
 * Builds the proofing paths from the environment, takes a non-blocking file lock per dictionary
 * code, and sweeps leftovers out of a folder. The lock and the sweep share one naming scheme,
 * ".code.lock" inside the folder: the sweep leaves alone whatever has such a file beside it, so
 * the two must change together.
 */
#include "proof/proofing_folders.h"

#include "base/env.h"
#include "base/utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace calvera::proof {

namespace {

// An empty variable counts as unset; otherwise an empty XDG_DATA_HOME would give "/calvera" at the
// root of the file system.
std::optional<std::string> nonempty_env(std::string_view name)
{
    auto value = base::env::get(name);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

}

std::optional<std::string> product_data_folder()
{
    if (auto data = nonempty_env("XDG_DATA_HOME"))
        return *data + "/calvera";
    if (auto home = nonempty_env("HOME"))
        return *home + "/.local/share/calvera";
    return std::nullopt;
}

std::optional<std::string> packs_folder()
{
    auto product = product_data_folder();
    if (!product)
        return std::nullopt;
    return *product + "/proofing/packs";
}

std::optional<std::string> dictionaries_folder()
{
    auto product = product_data_folder();
    if (!product)
        return std::nullopt;
    return *product + "/proofing/dictionaries";
}

// Closing the descriptor drops the lock. Setting it to -1 makes a second call, or the destructor
// after a move, do nothing.
void DictionaryLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::variant<DictionaryLock, DictionaryOutcome> lock_dictionary(const std::string& root, std::string_view code)
{
    // Both tests come before anything is created, and the code is checked before it becomes part
    // of a file name.
    if (has_symlink_on_path(root) || !is_catalog_name(code))
        return DictionaryOutcome::Storage;
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec)
        return DictionaryOutcome::Storage;
    const std::string path = root + "/." + std::string(code) + ".lock";
    if (!is_not_symlink(path))
        return DictionaryOutcome::Storage;
    // O_NOFOLLOW closes the gap between the link test and the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return DictionaryOutcome::Storage;
    // The lock belongs to this one opening of the file, so a second opening in the same process is
    // turned away as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return DictionaryOutcome::Busy;
    }
    // The returned object now owns the descriptor. O_CLOEXEC keeps it out of programs started
    // later, which could otherwise hold the lock after its release here.
    return DictionaryLock(fd);
}

void clean_stale_staging(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    // Names are gathered first so that nothing is deleted while the folder is still being read.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& raw : names) {
        const std::string name = base::utf8::decode_lossy(raw);
        if (name.size() < 2 || name.front() != '.')
            continue;
        const std::string_view rest = std::string_view(name).substr(1);
        if (rest.find(".partial") == std::string_view::npos && rest.find(".old-") == std::string_view::npos &&
            rest.find(".removing-") == std::string_view::npos)
            continue;
        // For ".fr.partial-1" the rest is "fr.partial-1", the locale "fr" and the lock file
        // ".fr.lock".
        const std::string locale(rest.substr(0, rest.find('.')));
        struct stat info {};
        if (::lstat((folder + "/." + locale + ".lock").c_str(), &info) == 0)
            continue;
        std::error_code ignored;
        // Deletes by the raw name, because the decoded one may differ from the entry on disk.
        std::filesystem::remove_all(folder + "/" + raw, ignored);
    }
}

}
