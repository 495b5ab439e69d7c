#pragma once

// The Recent work page's batches: acts that work through several rows over many frames, so that
// opening twenty documents never stalls the window. An open batch loads saved files on loader
// threads (two at a time in the whole program) into fresh sessions and installs them as tabs
// front row first; the first tab it opened is shown when it ends, unless the user moved on
// meanwhile. A save batch asks where each row's copy goes and writes it as a Word document. Only
// one batch runs at a time, and each takes a new sequence number, so a late answer from an older
// batch can never land in a newer one.
//
// Beside the batches: the scripted command "ui.recent", which parses one act, performs it as a
// click would and answers with the page's status.

#include "json/value.h"
#include "ui/filetab/recent_work_model.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {
struct AppState;
}

namespace calvera::ui::filetab {

enum class BatchMode : std::uint8_t { Open, Save, Drag };

inline constexpr std::size_t kMaxDragRows = 64;
inline constexpr int kMaxLoaders = 2;  // loader threads in the whole program
inline constexpr std::size_t kRowsPerFrame = 2;

struct LoadSlot;
struct RecentBatch {
    BatchMode mode = BatchMode::Open;
    std::deque<RecentRow> queue;          // still to do, front first; a row leaves when it is done
    std::vector<std::string> completed;   // keys, in the order they were done
    std::optional<std::uint64_t> first_result;  // the first tab an open batch opened
    std::uint64_t errors = 0;
    std::size_t total = 0;
    // What was on screen when it started: the active tab, whether the File tab was open and its page.
    struct Origin {
        std::uint64_t tab = 0;
        bool file_tab = false;
        std::string page;
        friend bool operator==(const Origin&, const Origin&) = default;
    } origin;
    std::uint64_t sequence = 0;
    // The loads of saved files under way, oldest first.
    struct InFlight {
        std::string key;
        std::uint64_t sequence = 0;
        std::shared_ptr<LoadSlot> slot;
    };
    std::deque<InFlight> in_flight;
    // Save: the row whose copy's place the file dialog is asking for.
    bool awaiting_dialog = false;
};

// Parses the parameters of "ui.recent": none for "status" (also when there is no usable "action").
[[nodiscard]] tl::expected<std::optional<RecentAction>, std::string> parse_recent_command(const json::Value& params);

// What holds a new batch back; the sequence is the last one taken.
struct BatchGate {
    bool batch_running = false;
    bool operation_running = false;  // a document operation, a pending dialog, a copy
    std::uint64_t sequence = 0;
};
// The refusal a batch of `rows` rows meets, in English (the caller translates it), or none.
[[nodiscard]] std::optional<std::string_view> batch_refusal(const BatchGate& gate, BatchMode mode, std::size_t rows);
// The message while a batch runs: "Working… 3/10 · Completed: 2. Unavailable: 1." in the
// interface's language.
[[nodiscard]] std::string batch_progress_message(std::size_t completed, std::uint64_t errors, std::size_t total,
                                                 const std::function<std::string(std::string_view)>& translate);
[[nodiscard]] std::string batch_summary_message(std::size_t completed, std::uint64_t errors,
                                                const std::function<std::string(std::string_view)>& translate);

// Starts a batch over `rows`, in their order; the error text is translated.
[[nodiscard]] tl::expected<void, std::string> recent_work_batch(AppState& state, BatchMode mode, std::vector<RecentRow> rows);
// The outcome of the front row: the tab it is shown in, or a failure.
void recent_work_item_done(AppState& state, std::optional<std::uint64_t> tab);
void recent_work_batch_finish(AppState& state);
// Ends an open batch at once; a save batch cannot be cancelled. False when nothing was cancelled.
bool recent_work_cancel(AppState& state);
// Runs once a frame, whether the File tab shows or not; true while a batch runs.
bool recent_work_step(AppState& state);
[[nodiscard]] const RecentBatch* running_batch(const AppState& state);
// Whether a batch, a document operation or a pending dialog holds new batches back.
[[nodiscard]] bool recent_work_busy(const AppState& state);

// The file dialog's answer for the copy of row `key` of save batch `sequence`: writes the copy as a
// Word document, or ends the batch when the user cancelled.
[[nodiscard]] tl::expected<json::Value, std::string> recent_copy_chosen(AppState& state, const std::string& key,
                                                          std::uint64_t sequence, const std::optional<std::string>& path);

// "ui.recent": performs the parsed act over the rows the page shows and answers with the status.
[[nodiscard]] tl::expected<json::Value, std::string> recent_work_command(AppState& state, const json::Value& params);
[[nodiscard]] json::Value recent_status_report(AppState& state);

}
