#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Tells whether any of a set of paths may have changed since the watch was made: a file's bytes or
// time stamps, a file or folder created, removed, renamed or replaced, at the path itself or at any
// folder on the way to it. The kernel queues the news while the change is made, so a change that
// has returned to its maker is seen by the next question.
namespace calvera::dalilex::dataset {

class FileWatch {
public:
    // What to watch: a path that need not exist yet (its creation is seen), and for a folder whether
    // any entry of it matters (a folder listed in full) or only the entries other paths go through.
    struct Target {
        std::string path;
        bool every_entry = false;
    };

    // None when the paths cannot be watched soundly: a relative path, a link anywhere on a path (a
    // change at the link's target would go unseen), or no watch to be had from the kernel. Callers
    // then look at the files themselves every time.
    [[nodiscard]] static std::optional<FileWatch> create(const std::vector<Target>& targets);

    FileWatch(FileWatch&&) noexcept;
    FileWatch& operator=(FileWatch&&) noexcept;
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    ~FileWatch();

    // True once anything watched may have changed, and from then on. Not for several threads at once.
    [[nodiscard]] bool changed();

private:
    struct Folder {
        bool every_entry = false;
        std::set<std::string> entries;
    };
    FileWatch() = default;
    void drain();

    int m_fd = -1;
    bool m_changed = false;
    std::map<int, Folder> m_folders;  // watch number → what matters in that folder
    std::set<int> m_files;            // watch numbers of files watched by themselves
};

}
