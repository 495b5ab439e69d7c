#pragma once

// The dictionary downloads page: the state of the spelling engine and the spelling dictionaries of
// the pinned catalogue, each of which can be downloaded, updated and removed. The page only draws
// and starts work. A status thread gathers the list and the engine's place once; downloads and
// removals run one at a time on a thread of their own; both report through one shared record
// that the page copies under its lock each frame. The Dictionaries dialog shows the page alone,
// and the Options' Proofing page shows it under its spelling settings.

#include "packs/pack_download.h"
#include "proof/dictionary_catalogue.h"
#include "ui/dialogs/dialog.h"

namespace calvera::proof {
class OptionalLanguages;
}

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

struct DictionaryRow {
    proof::DictionaryEntry entry;
    // Damaged files (a digest or size off its pin) are offered again as an update.
    proof::DictionaryInstallState install_state = proof::DictionaryInstallState::NotInstalled;
    friend bool operator==(const DictionaryRow&, const DictionaryRow&) = default;
};

// The download or removal running now: the row's Cancel sets the control's flag and the download
// counts its bytes there.
struct DictionaryJob {
    std::string code;
    std::shared_ptr<packs::DownloadControl> control;
};

// Where the workers find the catalogue, the installed dictionaries and the engine, and how they
// fetch and remove a language: the program's own, or a test's stand-ins.
struct DictionarySources {
    std::function<std::optional<proof::DictionaryCatalog>()> catalog;
    std::function<proof::DictionaryInstallState(const proof::DictionaryEntry&)> install_state;
    std::function<std::optional<std::string>()> engine_path;
    std::function<std::optional<std::string>()> engine_version;  // none while not yet known
    std::function<proof::DictionaryOutcome(const std::string& code, packs::DownloadControl&)> download;
    std::function<proof::DictionaryOutcome(const std::string& code)> remove;
    // The language packs of the proofing languages section: the process's own, or a test's over
    // a stand-in pack service.
    std::function<proof::OptionalLanguages&()> languages;
};
[[nodiscard]] DictionarySources program_dictionary_sources();
// The catalogue, the install states, the downloads and the removals of `languages` (which must
// outlive the sources), with the program's engine.
[[nodiscard]] DictionarySources dictionary_sources_over(proof::OptionalLanguages& languages);

// Shared by the page and its two kinds of thread; every member below the mutex is read and
// written under it.
struct DictionaryDownloadsStatus {
    explicit DictionaryDownloadsStatus(DictionarySources from) : sources(std::move(from)) {}
    const DictionarySources sources;
    mutable std::mutex mutex;
    std::vector<DictionaryRow> rows;
    std::optional<std::string> engine_path;  // valid UTF-8
    std::optional<DictionaryJob> current_download;
    std::uint64_t progress_total = 0;  // the running download's pinned bytes
    std::optional<std::string_view> message;  // English; shown translated
    bool busy = true;  // until the first refresh has finished
    // Set by the page while it waits for a worker or the engine, taken by the frame loop.
    std::atomic<bool> wants_frame{false};
};

// The languages that come with the program: never downloaded or removed.
[[nodiscard]] bool is_bundled_dictionary(std::string_view code);
// "{size} MB" translated, with bytes / 1,000,000 to one decimal place.
[[nodiscard]] std::string dictionary_size_text(std::uint64_t bytes);
// The sum of the entry's pinned sizes, held at the largest value instead of wrapping.
[[nodiscard]] std::uint64_t dictionary_bytes(const proof::DictionaryEntry& entry);
// The address of the entry's licence text: the first file whose name is shorter than four bytes or
// ends neither in ".dic" nor in ".aff"; none when every file is a dictionary or affix file.
[[nodiscard]] std::optional<std::string> dictionary_licence_url(const proof::DictionaryEntry& entry);

// What one row shows, worked out from the page's copy of the record.
struct DictionaryRowView {
    std::string_view state_label;  // English
    bool progress = false;         // the bar and Cancel in place of the buttons
    float fraction = 0;            // of the bar, 0..1
    bool download = false;         // "Download" is shown
    bool remove = false;           // "Remove" is shown
    bool enabled = false;          // the buttons take clicks (no job runs)
    friend bool operator==(const DictionaryRowView&, const DictionaryRowView&) = default;
};
[[nodiscard]] DictionaryRowView dictionary_row_view(const DictionaryRow& row, const std::optional<std::string>& job_code,
                                                    std::uint64_t done, std::uint64_t total);

// The English text of an outcome, as the page shows it.
[[nodiscard]] std::string_view dictionary_outcome_message(proof::DictionaryOutcome outcome, bool removal);

// Rebuilds the rows and the engine's place from the sources; on a worker thread.
void refresh_dictionary_status(DictionaryDownloadsStatus& status);
// Starts the status thread of a new record; a refused thread ends the busy state with the storage message.
void start_dictionary_status_worker(const std::shared_ptr<DictionaryDownloadsStatus>& status);
// Starts the download (or with `remove` the removal) of a language. Nothing for a bundled language,
// while the first refresh runs or while another job runs.
void start_dictionary_download(const std::shared_ptr<DictionaryDownloadsStatus>& status, std::string_view code,
                               bool remove);

// The window's record, made with the program's sources and its status thread started on first use.
[[nodiscard]] std::shared_ptr<DictionaryDownloadsStatus> ensure_dictionary_downloads(AppState& state);
// Whether a worker's answer or the engine's version is awaited; clears the request.
[[nodiscard]] bool dictionary_downloads_wants_frame(AppState& state);

// Draws the page at the cursor.
void proofing_downloads_page(AppState& state);

[[nodiscard]] Dialog dictionaries_dialog_open();
bool dictionaries_dialog_body(AppState& state, Dialog& dialog);

}
