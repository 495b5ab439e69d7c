/*
 * Keeps the list of store roots free of repeats and copies a document's file to its backup path.
 * The copy is a chain of checks on suffix, folder, name and both paths; the first failure returns
 * its error before the document is read. Backups being off, or a document not yet on disk, counts
 * as success.
 */
#include "docstore/backup.h"

#include "base/try.h"
#include "docstore/safe_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace calvera::docstore {

namespace {

// "/a//./b/" gives "/", "a" and "b". The leading "/" is a part of its own, so "/a" and "a" differ;
// ".." is kept, not resolved.
std::vector<std::string_view> path_components(std::string_view path)
{
    std::vector<std::string_view> parts;
    if (path.starts_with('/'))
        parts.push_back("/");
    std::size_t at = 0;
    while (at < path.size()) {
        // With no further slash `find` gives npos, which the minimum turns into the end of the
        // path.
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        at = end + 1;
    }
    return parts;
}

// Separators are refused so that the suffix can only lengthen the file name, not lead to another
// folder.
bool is_safe_suffix(std::string_view suffix)
{
    if (suffix.empty() || suffix.size() > 64)
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const auto c = static_cast<unsigned char>(suffix[i]);
        if (c == '/' || c == ':' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (c == 0xc2 && i + 1 < suffix.size() && static_cast<unsigned char>(suffix[i + 1]) <= 0x9f)
            return false;
    }
    return true;
}

}

void remember_store_root(std::vector<std::string>& known_roots, std::string_view root)
{
    const auto wanted = path_components(root);
    for (const std::string& known : known_roots)
        if (path_components(known) == wanted)
            return;
    known_roots.emplace_back(root);
}

Result<void> write_backup_copy(const BackupSettings& settings, std::string_view document)
{
    if (!settings.backupEnabled)
        return {};
    const std::string path(document);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return {};
        return tl::make_unexpected(StoreError::from_errno(errno));
    }
    if (!is_safe_suffix(settings.backupSuffix))
        return invalid_data("backup suffix must be a short file-name suffix");
    std::string folder = settings.backupFolder ? *settings.backupFolder : parent_of(path);
    if (folder.empty())
        return invalid_data("missing backup folder");
    TRY(ensure_store_folder(folder));
    const std::string name = file_name_of(path);
    if (name.empty())
        return invalid_data("missing file name");
    const std::string backup = join(folder, name + settings.backupSuffix);
    TRY(check_store_path(path));
    TRY(check_store_path(backup));
    // Compared in absolute form, so a relative and an absolute spelling of one file still match.
    if (TRY(absolute_store_path(path)) == TRY(absolute_store_path(backup)))
        return invalid_data("backup cannot replace its source");
    const auto bytes = TRY(read_bounded(path, kBackupSourceLimit));
    return write_atomically(backup, bytes);
}

}
