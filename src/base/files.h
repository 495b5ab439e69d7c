#pragma once

#include <tl/expected.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reading and writing files on the user's behalf. Paths are byte strings (they need not be UTF-8)
// and messages show them as given. None of this consults the automation file-access policy: the
// engine asks it first and only then calls in here.
namespace calvera::base {

enum class FileErrorKind : std::uint8_t {
    NotFound,
    AlreadyExists,
    InvalidInput,
    PermissionDenied,
    NotAFile,
    TooLarge,
    WriteZero,
    Other,
};

class FileError {
public:
    FileError(FileErrorKind kind, std::string text, int os_error = 0)
        : m_kind(kind), m_text(std::move(text)), m_os_error(os_error)
    {
    }
    // The kind follows the errno value; the text is the system's text for it.
    static FileError from_errno(int os_error);
    // As from_errno, with "{path}: " in front of the text.
    static FileError from_errno(int os_error, std::string_view path);

    FileErrorKind kind() const { return m_kind; }
    // The errno value behind the error, 0 for errors of our own.
    int os_error() const { return m_os_error; }
    const std::string& message() const { return m_text; }

    friend bool operator==(const FileError&, const FileError&) = default;

private:
    FileErrorKind m_kind;
    std::string m_text;
    int m_os_error;
};

template <typename T>
using FileResult = tl::expected<T, FileError>;

// How a finished temporary file takes the destination's place.
enum class AtomicFinish : std::uint8_t {
    Replace,        // rename over the destination, whatever was there
    CreateIfAbsent, // hard link to the destination, failing when the name exists; nothing is touched
};

struct AtomicWriteOptions {
    AtomicFinish finish = AtomicFinish::Replace;
    // Replacing an existing regular file keeps its permission bits; the temporary file is made
    // owner-only until it carries them, so the bytes are never readable by more people than before.
    bool keep_existing_mode = true;
    // Flush the folder after the move as well, so the new name itself survives a power cut.
    bool sync_folder = false;
    // After success, remove the temporary files that saves of processes no longer running left in
    // the folder (a save killed before its move cannot clean up after itself).
    bool sweep_stale_temps = true;
    // The file is readable and writable by its owner only, whatever was there before: for copies of
    // the user's documents kept on the program's behalf.
    bool owner_only = false;
};

// Saving a document, an export or any other file the user named: replaced in one step.
inline constexpr AtomicWriteOptions kDocumentSave = {AtomicFinish::Replace, true, false, true};
// Saving a file that must never overwrite an existing one.
inline constexpr AtomicWriteOptions kDocumentSaveNew = {AtomicFinish::CreateIfAbsent, false, false, true};
// A settings file: replaced in one step, the move made durable, so a crash keeps one whole file.
inline constexpr AtomicWriteOptions kSettingsSave = {AtomicFinish::Replace, true, true, true};
// A file of the revision store or a backup copy: owner-only, and the move itself made durable.
inline constexpr AtomicWriteOptions kStoreFileWrite = {AtomicFinish::Replace, false, true, true, true};

// Writes `bytes` to a temporary file beside `dest` (".scribova-save-{pid}-{n}.tmp", created
// exclusively, never through a link), flushes it to the device and moves it into place. After any
// failure the destination is as it was and the temporary file is gone. Errors carry the system's
// text without the path (callers put "{dest}: " in front); our own texts are "save destination
// needs a file name", "could not create a save temporary file" and "failed to write whole buffer".
[[nodiscard]] FileResult<void> atomic_write(std::string_view dest, std::span<const std::uint8_t> bytes,
                                            const AtomicWriteOptions& options);
[[nodiscard]] FileResult<void> atomic_write(std::string_view dest, std::string_view bytes,
                                            const AtomicWriteOptions& options);

// A folder held open from the moment it was granted, so that what is later written below it is
// found from the folder itself and never again through its name.
class RootFolder {
public:
    // Opens the folder (O_PATH | O_DIRECTORY); errors carry the system's text.
    [[nodiscard]] static FileResult<RootFolder> open(std::string_view path);
    RootFolder(RootFolder&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    RootFolder& operator=(RootFolder&&) = delete;
    RootFolder(const RootFolder&) = delete;
    ~RootFolder();
    [[nodiscard]] int fd() const { return m_fd; }

private:
    explicit RootFolder(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// atomic_write for `relative` (a path without a leading "/") below `root`: its folder is opened
// from `root` refusing every link and every way out of `root` (EXDEV, ELOOP and the like), and
// the temporary file, the move and the clean-up all happen in that one opened folder. A link at
// the final name is replaced by the file, never followed.
[[nodiscard]] FileResult<void> atomic_write_beneath(const RootFolder& root, std::string_view relative,
                                                    std::span<const std::uint8_t> bytes,
                                                    const AtomicWriteOptions& options);

[[nodiscard]] inline FileResult<void> atomic_save(std::string_view dest, std::span<const std::uint8_t> bytes)
{
    return atomic_write(dest, bytes, kDocumentSave);
}
[[nodiscard]] inline FileResult<void> atomic_save_new(std::string_view dest, std::span<const std::uint8_t> bytes)
{
    return atomic_write(dest, bytes, kDocumentSaveNew);
}

// The temporary file name of attempt `counter` for a save into `dest`, in dest's folder; empty when
// dest names no file. Exposed for tests that fill the folder with stale temporaries.
[[nodiscard]] std::string save_temp_path(std::string_view dest, int pid, std::uint64_t counter);
// The next value the process-wide temporary-name counter will hand out.
[[nodiscard]] std::uint64_t peek_save_temp_counter();

// Writes every byte to the open descriptor, again after an interrupted call; false (with errno set,
// EIO when the descriptor took nothing) once a write fails.
[[nodiscard]] bool write_all(int fd, std::span<const std::uint8_t> bytes);
[[nodiscard]] inline bool write_all(int fd, std::string_view bytes)
{
    return write_all(fd, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Bounds on the files read from outside, one per use.
inline constexpr std::uint64_t kFontFileLimit = 52'428'800;        // "font file", 50 MB
inline constexpr std::uint64_t kSavedRevisionLimit = 268'435'456;  // "saved revision", 256 MB
inline constexpr std::size_t kXmlFlavourSniff = 65'536;             // prefix of an existing .xml target

// The whole file. Errors read "{path}: {system text}".
[[nodiscard]] FileResult<std::vector<std::uint8_t>> read_file(std::string_view path);
// The whole file when it is a regular file of at most `max_bytes`: "{path}: not a file", and
// "{path}: the {what} is larger than {max in whole MiB} MB". A file that grows past the limit while
// it is read is refused the same way.
[[nodiscard]] FileResult<std::vector<std::uint8_t>> read_file_limited(std::string_view path, std::uint64_t max_bytes,
                                                                      std::string_view what);
// At most `max_bytes` from the start of the file.
[[nodiscard]] FileResult<std::vector<std::uint8_t>> read_file_prefix(std::string_view path, std::size_t max_bytes);
// True when the path exists, is a regular file and is 0 bytes long; any failure gives false.
[[nodiscard]] bool is_empty_regular_file(std::string_view path);

// Renames a document file without ever replacing another file: the new name is made as a hard link
// and then the old one removed. The one exception is a change of letter case only on a file system
// that ignores case. Errors read "Could not rename document: {system text}".
[[nodiscard]] FileResult<void> rename_document(std::string_view from, std::string_view to);
// True when the rename changes only the letter case (full Unicode lower-casing) of the file name in
// the same folder, and the folder holds no entry named exactly like the new name.
[[nodiscard]] bool is_case_only_rename(std::string_view from, std::string_view to);

}
