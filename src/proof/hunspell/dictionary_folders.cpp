/*
 * Lists the places where a dictionary may lie and tests a single place for a complete pair. The
 * list is built from names alone, and its order carries the preference, so a caller must walk it
 * from the front.
 */
#include "proof/hunspell/dictionary_folders.h"

#include "base/env.h"
#include "base/settings_paths.h"

#include <sys/stat.h>

namespace calvera::proof::hunspell {

bool is_regular_file(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts; a folder or a failed call
    // does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> hunspell_dictionary_folders(const std::optional<std::string>& configured,
                                                     std::span<const std::string> hints)
{
    std::vector<std::string> folders;
    if (configured && !configured->empty())
        folders.push_back(*configured);
    if (auto home = base::env::get_utf8("HOME"); home && !home->empty())
        folders.push_back(base::join_path(*home, ".local/share/hunspell"));
    for (std::string_view system : {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts",
                                    "/usr/local/share/hunspell", "/usr/local/share/myspell"})
        folders.emplace_back(system);
    for (const std::string& hint : hints)
        folders.push_back(base::join_path("/usr/lib/libreoffice/share/extensions", hint));
    for (const std::string& hint : hints)
        folders.push_back(base::join_path("/opt/libreoffice/share/extensions", hint));
    return folders;
}

std::optional<DictionaryFiles> find_dictionary_in_folder(std::string_view folder,
                                                         std::span<const std::string> locales)
{
    for (const std::string& locale : locales) {
        // Half a pair is no match: with "it_IT.aff" present but "it_IT.dic" absent, the search
        // moves on to the next locale.
        DictionaryFiles files{base::join_path(folder, locale + ".aff"), base::join_path(folder, locale + ".dic")};
        if (is_regular_file(files.aff_path) && is_regular_file(files.dic_path))
            return files;
    }
    return std::nullopt;
}

}
