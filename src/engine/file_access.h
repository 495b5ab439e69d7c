#pragma once

// Confinement of the files that automation clients (the headless MCP server, the control channel,
// agents) may name in command parameters. Every command that opens a named file for reading calls
// automation_read_path first, every command that creates or replaces one calls automation_write_path.
// With no policy in force both pass every path and touch nothing on disk.

#include "base/files.h"
#include "engine/command_error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace calvera::engine {

enum class FileAccessKind : std::uint8_t { Read, Write };

// One granted folder.
struct FileAuthority {
    std::string root;        // canonical: absolute, every link resolved, no "." or ".."
    std::string shown_root;  // the root as messages show it
    // The root held open since it was granted: writes below it are resolved from here, so a name
    // on the way that turns into a link between the check and the write leads nowhere.
    std::shared_ptr<const base::RootFolder> folder;

    // Fails with "cannot open the automation {read|write} root `{root}`: {error}", {root} as passed.
    [[nodiscard]] static Result<FileAuthority> open(std::string_view root, FileAccessKind kind);

    friend bool operator==(const FileAuthority&, const FileAuthority&) = default;
};

struct FileAccessPolicy;

// Policies are immutable and shared between the process-wide slot, thread overrides, sessions and
// workers. A null pointer means "no policy": unrestricted.
using SharedFileAccessPolicy = std::shared_ptr<const FileAccessPolicy>;

struct FileAccessPolicy {
    std::optional<FileAuthority> read;   // absent: no read access at all
    std::optional<FileAuthority> write;  // absent: no write access at all

    // Neither root given: success with no policy (null). Opens the read root first, then the write
    // root, and fails with the first FileAuthority::open error.
    [[nodiscard]] static Result<SharedFileAccessPolicy> from_roots(std::optional<std::string_view> read_root,
                                                                   std::optional<std::string_view> write_root);
};

// Installs the policy for the life of the process. The first caller wins: returns false, and leaves
// the first policy in force, when one was installed before. `policy` must not be null.
bool set_process_file_access_policy(SharedFileAccessPolicy policy);

// The calling thread's effective policy: its override when one is installed (which may be none),
// else the process-wide policy, else none.
[[nodiscard]] SharedFileAccessPolicy current_file_access_policy();

// Installs a thread override for its lifetime and puts back exactly the previous override state when
// destroyed. A null policy makes the thread unrestricted even under a process-wide policy. Scopes
// nest and must be destroyed in reverse order, on the thread that made them.
class FileAccessScope {
public:
    explicit FileAccessScope(SharedFileAccessPolicy policy);
    ~FileAccessScope();
    FileAccessScope(const FileAccessScope&) = delete;
    FileAccessScope& operator=(const FileAccessScope&) = delete;

private:
    bool m_previous_installed;
    SharedFileAccessPolicy m_previous;
};

// Runs `body` under `policy` as this thread's override. A job handed to a worker thread carries
// current_file_access_policy() from the thread that started it and runs inside this call.
template <typename Body>
decltype(auto) with_file_access_policy(SharedFileAccessPolicy policy, Body&& body)
{
    FileAccessScope scope(std::move(policy));
    return std::forward<Body>(body)();
}

// The checks of commands that read or write a file named by a client. On success the caller goes on
// with the path it passed, not with a resolved form. Refusals are Failed errors with fixed texts.
[[nodiscard]] Result<void> automation_read_path(std::string_view path);
[[nodiscard]] Result<void> automation_write_path(std::string_view path);

// Writes a file a client named, after automation_write_path let it through. Under a write root the
// path is resolved as the check resolved it and then written below the root's descriptor without
// following any link (base::atomic_write_beneath), so nothing can land outside the root; without a
// policy it is base::atomic_write. Errors carry the system's text without the path.
[[nodiscard]] base::FileResult<void> automation_write_file(std::string_view path, std::span<const std::uint8_t> bytes,
                                                           const base::AtomicWriteOptions& options);

// Judges `path` against the policy's read or write authority: links are followed, and parts that
// don't exist yet (a document about to be saved in folders not yet made) are allowed.
[[nodiscard]] Result<void> check_automation_path(const FileAccessPolicy& policy, std::string_view path,
                                                 FileAccessKind kind);

}
