#pragma once

// Dragging documents out of the window: the program never hands the desktop the user's own files.
// It first writes private copies into a staging folder of its own (one folder per drag, under
// "recent-drag" in the settings folder), then gives the drag-out service the paths of those
// copies. Old staging folders are removed by later drags; symbolic links inside the staging root
// are never followed, so a planted link cannot turn the housekeeping into a deletion elsewhere.

#include "base/chan.h"
#include "ui/state/interface_settings.h"
#include "ui/system/drag_out.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

inline constexpr std::string_view kStagingRootName = "recent-drag";
inline constexpr std::size_t kMaxStagingFolders = 128;
inline constexpr std::uint64_t kMaxStagingRootBytes = 512ull * 1024 * 1024;
// The copies one drag may stage, which is what the drag-out service accepts.
inline constexpr std::uint64_t kMaxStagedBytes = kMaxDragOutBytes;
// A staging folder untouched for 72 hours is left from an earlier drag and may go.
inline constexpr std::int64_t kStaleStagingSeconds = 259200;
inline constexpr std::uint64_t kMaxDragFileBytes = 64ull * 1024 * 1024;
inline constexpr std::size_t kMaxStagingAttempts = 1000;

// The current time in whole milliseconds since the Unix epoch, 0 before it.
using StagingClock = std::function<std::uint64_t()>;
[[nodiscard]] std::uint64_t staging_clock_now();

// Prepares a fresh staging folder for one drag inside `profile_folder`: checks the root, removes
// stale folders, checks the room left and creates "{pid}-{ms}-{attempt}". Returns its path, or
// the text to show.
[[nodiscard]] tl::expected<std::string, std::string> prepare_staging_folder(
    const std::optional<std::string>& profile_folder, const StagingClock& clock = staging_clock_now);

// A path beside `path` that does not exist yet: "report Rev02.docx", "report Rev03.docx", … with
// the revision names' prefix and least number of digits; none when no number up to a bound is free.
[[nodiscard]] std::optional<std::string> free_file_path(std::string_view path, const RevisionNames& names);

// One document to copy: a saved file, with the stamp the list last read for it.
struct DragRow {
    std::string key;
    std::string path;
    std::string name;
    std::string stamp;
    std::optional<std::uint64_t> bytes;
    // A recovery copy: `path` holds its id and `stamp` when it was written; it has no file of its
    // own, so its document is loaded by the recovery store and written as a new ".docx".
    bool recovery_copy = false;
};

struct StagedFile {
    std::string name;
    std::string path;
    std::uint64_t bytes = 0;
};

// Copies made for a drag that may be handed out again while they still match their sources.
struct DragOutRecord {
    std::vector<std::string> keys;  // in the order they were staged
    std::string folder;
    std::vector<StagedFile> files;
    std::map<std::string, std::string> stamps;  // key: the source's stamp when staging finished
    std::map<std::string, std::string> paths;   // key: the source's path
    std::set<std::string> recovery_keys;        // the keys that are recovery copies
};

// The drag-copy worker for one saved file: checks that the file is the one the list saw, reads it
// whole and writes it as a new file at `destination`. The staging path, or the error text.
[[nodiscard]] tl::expected<std::string, std::string> copy_for_drag(const std::string& source,
                                                                   const std::string& expected_stamp,
                                                                   const std::string& destination);

// Writes an encoded document as a new file at `destination` (never over one, never through a
// link) and flushes it; the path, or the error text. Larger than the drag limit is refused.
[[nodiscard]] tl::expected<std::string, std::string> write_staged_copy(const std::string& destination,
                                                                       std::span<const std::uint8_t> bytes);

// What a loaded recovery copy gives the drag: run on the copy worker, it writes the copy's document
// at the path it is given and answers the path written or the error text.
using DragCopyWriter = std::function<tl::expected<std::string, std::string>(const std::string& destination)>;

// The recovery store, as the drag sees it. Without it a recovery row cannot be staged.
struct RecoveryCopySource {
    // Asks for the copy `id` to be loaded: true when asked, false when the store is busy reading
    // another copy (asked again next frame), or the text that says why not.
    std::function<tl::expected<bool, std::string>(const std::string& id)> request;
    // The loaded copy `id`: none while it is still loading, the error text when loading failed.
    std::function<std::optional<tl::expected<DragCopyWriter, std::string>>(const std::string& id)> take;
    // When the copy `id` was written, as the list shows it now; none when it is no longer listed.
    std::function<std::optional<std::string>(const std::string& id)> stamp;
};

struct DragCopyJob;

struct DragBatch {
    std::vector<DragRow> queue;          // still to stage, in the order given
    std::vector<std::string> completed;  // keys staged, in completion order
    std::size_t errors = 0;
    std::size_t total = 0;
    std::string folder;
    std::vector<StagedFile> staged;
    std::uint64_t staged_bytes = 0;
    std::map<std::string, std::string> stamps;
    std::map<std::string, std::string> paths;
    std::set<std::string> recovery_keys;
    std::uint64_t sequence = 0;
    // The recovery copy whose document the store is loading for the first row.
    std::optional<std::string> loading;
};

// Where an outcome's text goes: the Recent work page's message, or the window's notice for a
// document tab dragged out of the window.
enum class DragOrigin : std::uint8_t { RecentWork, DocumentTab };

// The whole drag-out state of the window, on the interface thread.
struct DragOutFlow {
    // The desktop shell's drag-out service and the folder the staging root lives in; a flow
    // without a service stages its copies and then advises Save As.
    std::optional<DragOutRequester> service;
    std::optional<std::string> profile_folder;
    StagingClock clock = staging_clock_now;
    RecoveryCopySource recovery;

    std::optional<DragBatch> batch;
    std::shared_ptr<DragCopyJob> copy_job;
    std::optional<base::chan::Receiver<DragOutcome>> drag_out_job;
    DragOrigin job_origin = DragOrigin::RecentWork;
    std::optional<DragOutRecord> record;
    std::uint64_t batch_sequence = 0;
    // A drag gesture of this press already asked for its copies; cleared when the button is up.
    bool gesture_taken = false;
    // The keys a Recent work row drag asked for in this frame, performed after the page drew.
    std::optional<std::vector<std::string>> pending_keys;
};

// What the flow has to say: the Recent work page's new message, or a notice for the window.
struct DragMessages {
    std::optional<std::string> recent;
    std::optional<std::string> notice;
};

// Whether a key is still a row of the list, when staged copies are checked before a drag-out.
using DragRowPresent = std::function<bool(std::string_view key)>;

// Whether a batch, a copy or a platform drag is under way: the list refuses new operations.
[[nodiscard]] bool drag_out_busy(const DragOutFlow& flow);

// The drag of `rows` (the dragged keys' rows in the list's order): reuses the staged copies when
// they are exactly these keys and every copy is still there, else starts a drag batch. `blocked`:
// another document operation holds the window. `pointer_dragging`: the gesture still goes on.
void drag_rows_out(DragOutFlow& flow, const std::vector<DragRow>& rows, bool blocked, bool pointer_dragging,
                   const DragRowPresent& present, DragMessages& messages);

// Once a frame: takes the copy worker's result, stages the next row, takes the platform drag's
// outcome. True while anything is in flight, so the window looks again shortly.
bool drag_out_frame(DragOutFlow& flow, const RevisionNames& names, bool pointer_dragging, const DragRowPresent& present,
                    DragMessages& messages);

// Hands the staged copies of the record to the drag-out service, or says why not.
void start_drag_out(DragOutFlow& flow, bool pointer_dragging, const DragRowPresent& present, DragMessages& messages);

// A document tab dragged out of the window: `write_copy` writes the document to the path it is
// given (`stem` and ".docx" in a fresh staging folder); the copy then goes to the drag-out
// service. Returns the text to show when the drag cannot go on.
[[nodiscard]] std::optional<std::string> drag_document_out(
    DragOutFlow& flow, std::string_view stem, const RevisionNames& names,
    const std::function<tl::expected<void, std::string>(const std::string& path)>& write_copy);

}
