/*
 * Confines automation file access to a read root and a write root. Opening a root yields an
 * authority with its canonical path and folder handle; authorities make up a policy, which is
 * published once for the process or installed for a while on one thread, where it takes
 * precedence. A check makes the path absolute, follows links as far as the path exists, and
 * compares the result with the root component by component. Writes under a write authority repeat
 * that resolution and then go through the root's folder handle. With no policy in effect, the
 * checks pass.
 */
#include "engine/file_access.h"

#include "base/assert.h"
#include "base/try.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace calvera::engine {

namespace {

constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";
constexpr std::string_view kEntityNotFound = "entity not found";

// "{description} (os error {code})", the form every message that carries a system error uses.
std::string os_error_text(int code)
{
    // Code 2 gives "No such file or directory (os error 2)". The text is copied into a string
    // because the buffer ends with this call.
    char buffer[256];
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* description = strerror_r(code, buffer, sizeof buffer);
    std::string text = description;
    text += " (os error ";
    text += std::to_string(code);
    text += ')';
    return text;
}

std::string_view kind_name(FileAccessKind kind) { return kind == FileAccessKind::Read ? "read" : "write"; }

struct Canonical {
    std::string path;
    int error = 0;  // errno when canonicalizing failed
};

Canonical canonicalize(const std::string& path)
{
    // With a null second argument realpath allocates the result, so it must be freed after
    // copying. It fails unless the whole path exists, which is why resolve retries with shorter
    // paths.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {{}, errno};
    Canonical result{resolved, 0};
    std::free(resolved);
    return result;
}

// The process-wide slot: written once under the lock, then published; readers never lock, and the
// shared pointer itself never changes again after publication.
struct ProcessSlot {
    std::mutex write_lock;
    SharedFileAccessPolicy policy;
    std::atomic<bool> published{false};
};

// Never destroyed: a worker still checking paths while the process exits must not meet a freed slot.
ProcessSlot& process_slot()
{
    static ProcessSlot* const slot = new ProcessSlot;
    return *slot;
}

// The flag is separate from the pointer because a null policy can be installed too: it hides the
// process-wide one, and the thread works as if none were set.
struct ThreadSlot {
    bool installed = false;
    SharedFileAccessPolicy policy;
};

thread_local ThreadSlot t_slot;

// The effective policy without touching reference counts. Safe to hold during a check: the process
// slot never changes after publication and the thread slot changes only on this thread.
const FileAccessPolicy* effective_policy()
{
    if (t_slot.installed)
        return t_slot.policy.get();
    auto& slot = process_slot();
    if (slot.published.load(std::memory_order_acquire))
        return slot.policy.get();
    return nullptr;
}

// A path made absolute by text alone: the leading slashes that count ("/" or exactly "//", which
// POSIX leaves implementation-defined and so must keep) and the components without ".".
struct AbsolutePath {
    std::string prefix;
    // Views into the caller's strings, which must outlive this object. ".." stays in the list,
    // because where it leads depends on links that only resolve follows.
    std::vector<std::string_view> components;

    // Joins the first count components: "/" with a, b, c and count 2 gives "/a/b"; count 0 gives
    // the prefix alone.
    std::string text(std::size_t count) const
    {
        std::string out = prefix;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                out += '/';
            out += components[i];
        }
        return out;
    }
};

// Appends without clearing out, so resolved_path can put the path's parts after those of the
// working folder. "a//./b/" yields a and b.
void split_components(std::string_view text, std::vector<std::string_view>& out)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto part = text.substr(start, end - start);
        if (!part.empty() && part != ".")
            out.push_back(part);
        start = end + 1;
    }
}

CommandError rejected(std::string_view reason, std::string_view path)
{
    std::string text = "automation path rejected: ";
    text += reason;
    text += path;
    return CommandError::failed(std::move(text));
}

CommandError cannot_resolve(std::string_view path, std::string_view error)
{
    std::string text = "automation path rejected: cannot resolve ";
    text += path;
    text += ": ";
    text += error;
    return CommandError::failed(std::move(text));
}

// Follows every existing part of the path with its links; names past the deepest existing folder
// are appended as they stand.
[[nodiscard]] Result<std::string> resolve(std::string_view path, const AbsolutePath& absolute)
{
    // The system calls below take C strings and would stop at the NUL, judging a shorter name than
    // the one given.
    if (path.find('\0') != std::string_view::npos)
        return tl::make_unexpected(cannot_resolve(path, kNulInPath));

    std::size_t count = absolute.components.size();
    // Drops one trailing component per round until something exists. If only /srv exists,
    // /srv/new/a.txt fails twice, then /srv resolves and "new" and "a.txt" are put back behind it.
    while (true) {
        const std::string current = absolute.text(count);
        const Canonical canonical = canonicalize(current);
        if (canonical.error == 0) {
            std::string resolved = canonical.path;
            // None of the dropped names is "..", since the loop refuses to step past one, so
            // appending them as text can't climb out of the resolved folder.
            for (std::size_t i = count; i < absolute.components.size(); ++i) {
                if (resolved.empty() || resolved.back() != '/')
                    resolved += '/';
                resolved += absolute.components[i];
            }
            return resolved;
        }

        struct stat entry;
        // lstat doesn't follow a final link, so it succeeds on one whose target is missing.
        // Treating that link as a new name would hide where it points.
        if (::lstat(current.c_str(), &entry) == 0) {
            if (S_ISLNK(entry.st_mode))
                return tl::make_unexpected(rejected("a link that leads nowhere: ", path));
            return tl::make_unexpected(cannot_resolve(path, os_error_text(canonical.error)));
        }
        // Only a missing name permits a shorter attempt; other errors, such as ENOTDIR for a file
        // used as a folder, end the resolution.
        const int lstat_error = errno;
        if (lstat_error != ENOENT)
            return tl::make_unexpected(cannot_resolve(path, os_error_text(lstat_error)));

        if (count == 0)
            return tl::make_unexpected(cannot_resolve(path, kEntityNotFound));
        // In /srv/missing/../a the ".." has no real folder to start from, and cancelling it
        // against "missing" as text would only be a guess.
        if (absolute.components[count - 1] == "..")
            return tl::make_unexpected(rejected("parent traversal below a folder that doesn't exist: ", path));
        --count;
    }
}

// The path made absolute against the working folder and resolved as far as it exists.
[[nodiscard]] Result<std::string> resolved_path(std::string_view path)
{
    AbsolutePath absolute;
    std::string working_dir;
    // front needs a non-empty path; both callers turn empty ones away first.
    if (path.front() == '/') {
        // True for "//" and "//a", false for "/a" and "///a", since three or more slashes count as
        // one.
        const bool two_slashes = path.size() >= 2 && path[1] == '/' && (path.size() == 2 || path[2] != '/');
        absolute.prefix = two_slashes ? "//" : "/";
    } else {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return tl::make_unexpected(cannot_resolve(path, os_error_text(errno)));
        working_dir = cwd;
        std::free(cwd);
        // getcwd gives an absolute, canonical path, so its own leading "/" is the prefix.
        absolute.prefix = working_dir.starts_with("//") && !working_dir.starts_with("///") ? "//" : "/";
        split_components(working_dir, absolute.components);
    }
    split_components(path, absolute.components);
    return resolve(path, absolute);
}

// Whole components keep /srv/data2 out of /srv/data, where a plain text prefix would match. The
// root itself counts as inside, and "/" has no components, so it contains every path. Both paths
// must already be resolved, as ".." is compared like a normal name.
bool is_inside(std::string_view path, std::string_view root)
{
    std::vector<std::string_view> path_parts;
    std::vector<std::string_view> root_parts;
    split_components(path, path_parts);
    split_components(root, root_parts);
    if (root_parts.size() > path_parts.size())
        return false;
    for (std::size_t i = 0; i < root_parts.size(); ++i) {
        if (root_parts[i] != path_parts[i])
            return false;
    }
    return true;
}

}

// Canonicalizes the root up front, so later checks don't depend on the working folder or on links
// in the root as it was given.
Result<FileAuthority> FileAuthority::open(std::string_view root, FileAccessKind kind)
{
    const auto failure = [&](std::string_view error) {
        std::string text = "cannot open the automation ";
        text += kind_name(kind);
        text += " root `";
        text += root;
        text += "`: ";
        text += error;
        return tl::make_unexpected(CommandError::failed(std::move(text)));
    };
    if (root.find('\0') != std::string_view::npos)
        return failure(kNulInPath);
    const Canonical canonical = canonicalize(std::string(root));
    if (canonical.error != 0)
        return failure(os_error_text(canonical.error));
    struct stat entry;
    if (::stat(canonical.path.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode))
        return failure("not a directory");
    auto folder = base::RootFolder::open(canonical.path);
    if (!folder)
        return failure(os_error_text(folder.error().os_error()));
    return FileAuthority{canonical.path, canonical.path,
                         std::make_shared<const base::RootFolder>(std::move(*folder))};
}

// With neither root the result is a null pointer, not an error. With one root the other authority
// stays empty, and check_automation_path refuses that kind of access.
Result<SharedFileAccessPolicy> FileAccessPolicy::from_roots(std::optional<std::string_view> read_root,
                                                           std::optional<std::string_view> write_root)
{
    if (!read_root && !write_root)
        return SharedFileAccessPolicy();
    FileAccessPolicy policy;
    if (read_root)
        policy.read = TRY(FileAuthority::open(*read_root, FileAccessKind::Read));
    if (write_root)
        policy.write = TRY(FileAuthority::open(*write_root, FileAccessKind::Write));
    return std::make_shared<const FileAccessPolicy>(std::move(policy));
}

// The first call wins; later ones return false and leave the published policy alone.
bool set_process_file_access_policy(SharedFileAccessPolicy policy)
{
    CALVERA_ASSERT(policy != nullptr);
    auto& slot = process_slot();
    std::lock_guard lock(slot.write_lock);
    if (slot.published.load(std::memory_order_relaxed))
        return false;
    // The pointer must be in place before the flag is set: the release store pairs with the
    // readers' acquire loads, so a reader that sees true also sees the finished policy.
    slot.policy = std::move(policy);
    slot.published.store(true, std::memory_order_release);
    return true;
}

// Makes the same choice as effective_policy but returns a counted reference, which stays valid
// after a scope ends and can be installed on another thread, since threads don't inherit this
// slot.
SharedFileAccessPolicy current_file_access_policy()
{
    if (t_slot.installed)
        return t_slot.policy;
    auto& slot = process_slot();
    if (slot.published.load(std::memory_order_acquire))
        return slot.policy;
    return nullptr;
}

// Saves the thread's former state before replacing it, so scopes nest. They must end in reverse
// order and on the thread that created them, because the destructor restores the slot of whichever
// thread runs it.
FileAccessScope::FileAccessScope(SharedFileAccessPolicy policy)
    : m_previous_installed(t_slot.installed)
    , m_previous(std::exchange(t_slot.policy, std::move(policy)))
{
    t_slot.installed = true;
}

FileAccessScope::~FileAccessScope()
{
    t_slot.installed = m_previous_installed;
    t_slot.policy = std::move(m_previous);
}

// Judges a path by where it leads: with root /srv/data and no links, /srv/data/../x resolves to
// /srv/x and is refused.
Result<void> check_automation_path(const FileAccessPolicy& policy, std::string_view path, FileAccessKind kind)
{
    // The authority test comes first, so even an empty path names the missing authority.
    const auto& authority = kind == FileAccessKind::Write ? policy.write : policy.read;
    if (!authority) {
        std::string text = "automation filesystem access is not granted: ";
        text += kind_name(kind);
        text += " authority is absent: ";
        text += path;
        return tl::make_unexpected(CommandError::failed(std::move(text), base::FileErrorKind::PermissionDenied));
    }
    if (path.empty())
        return tl::make_unexpected(CommandError::failed("automation path rejected: path is empty"));

    const std::string resolved = TRY(resolved_path(path));
    if (is_inside(resolved, authority->root))
        return {};
    std::string text = "automation path rejected: outside the ";
    text += kind_name(kind);
    text += " root ";
    text += authority->shown_root;
    text += ": ";
    text += path;
    return tl::make_unexpected(CommandError::failed(std::move(text)));
}

Result<void> automation_read_path(std::string_view path)
{
    const FileAccessPolicy* policy = effective_policy();
    if (!policy)
        return {};
    return check_automation_path(*policy, path, FileAccessKind::Read);
}

Result<void> automation_write_path(std::string_view path)
{
    const FileAccessPolicy* policy = effective_policy();
    if (!policy)
        return {};
    return check_automation_path(*policy, path, FileAccessKind::Write);
}

base::FileResult<void> automation_write_file(std::string_view path, std::span<const std::uint8_t> bytes,
                                           const base::AtomicWriteOptions& options)
{
    const FileAccessPolicy* policy = effective_policy();
    if (!policy || !policy->write || !policy->write->folder)
        return base::atomic_write(path, bytes, options);
    const FileAuthority& root = *policy->write;
    const auto refused = [](int error) { return tl::make_unexpected(base::FileError::from_errno(error)); };
    if (path.empty())
        return refused(ENOENT);
    auto resolved = resolved_path(path);
    if (!resolved)
        return tl::make_unexpected(base::FileError(base::FileErrorKind::InvalidInput, resolved.error().message()));
    // Below the root by components, as the check judged it; the rest is the path from the root.
    std::vector<std::string_view> path_parts;
    std::vector<std::string_view> root_parts;
    split_components(*resolved, path_parts);
    split_components(root.root, root_parts);
    // EXDEV stands for a path outside the root. This test must come before the loop, which skips
    // as many leading parts as the root has and relies on them matching.
    if (!is_inside(*resolved, root.root))
        return refused(EXDEV);
    // Root /srv/out and resolved path /srv/out/a/b.txt give "a/b.txt", the form needed for a write
    // that starts from the folder handle.
    std::string relative;
    for (std::size_t i = root_parts.size(); i < path_parts.size(); ++i) {
        if (!relative.empty())
            relative += '/';
        relative += path_parts[i];
    }
    return base::atomic_write_beneath(*root.folder, relative, bytes, options);
}

}
