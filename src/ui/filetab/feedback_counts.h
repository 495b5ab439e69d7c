#pragma once

// The interface thread's local feedback: one store in the per-user data folder
// (base::user_data_folder, "feedback.json"), where the reports the user files and the counts of
// what the user accepts or dismisses are kept, together with what the three feedback windows show.
// One state per thread, opened on first use and kept once it opened; a file that cannot be read is
// read again by the next operation and never written over. Nothing here sends anything anywhere:
// the only way out is the export the user asks for, into a file of the user's choosing.

#include "engine/cmd/review/tashkeel_words.h"
#include "proof/arabic/tashkeel_learning.h"
#include "ui/state/feedback_store.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::filetab {

// The value of an environment variable; none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// The store's file: "feedback.json" in the per-user data folder for these variables.
// `in_temporary` tells that the folder lies in the shared temporary folder.
struct FeedbackStorePath {
    std::string path;
    bool in_temporary = false;
};
[[nodiscard]] FeedbackStorePath feedback_store_path(const EnvLookup& env);
[[nodiscard]] FeedbackStorePath feedback_store_path();

// A report the user is writing in the report window.
struct PendingReport {
    std::string lang;
    std::string note;
    std::optional<std::string> target_table;
    std::optional<std::string> target_id;
    std::optional<std::string> text_key;
    ReportKind kind = ReportKind::ReadingWrong;
};

// The thread's state: the store once it opened, and what the feedback windows show.
struct FeedbackUiState {
    std::optional<FeedbackState> store;
    std::optional<PendingReport> pending_report;
    std::optional<ExportPreview> preview;
    std::optional<std::string> message;
};

// Whether feedback is on; false while the store cannot be opened.
[[nodiscard]] bool feedback_state();
// Counts one event under (kind name, id). An id that is not a safe identifier is dropped without a
// word; a store that cannot be opened or a count it refuses leaves its reason in the message slot.
void feedback_count(std::string_view kind, std::string_view id, bool positive);

// What the lexicon pack knows of a word: the pack's identifier, the entry number of the word's
// form, and each vocalized reading with its entry number.
using LexiconReading = engine::LexiconEntryReading;
using LexiconWord = engine::LexiconEntryNumbers;
// `wait` lets the look-up wait (boundedly) for a pack that is still loading.
using LexiconLookup = std::function<std::optional<LexiconWord>(std::string_view word, bool wait)>;
// The look-up the counts below use; the program sets the lexicon pack's at start, tests their own.
// Without one no form or reading is counted.
void set_feedback_lexicon(LexiconLookup lookup);

// "pack:entry" of the word's form, counted under "form"; nothing when the form is not known.
void feedback_count_form(std::string_view word, bool positive);
// The counter id of one vocalized reading of the word: "pack:entry" of the entry whose reading is
// the same bytes; none when the pack has no such entry or no identifier.
[[nodiscard]] std::optional<std::string> reading_feedback_id(std::string_view word, std::string_view reading);
// Counts the reading under "reading" when it has an id.
void feedback_count_reading(std::string_view word, std::string_view reading, bool positive);

// Opens the report window for an item: nothing while feedback is off; otherwise a new pending
// report replaces any earlier one and the preview and message windows close.
void begin_feedback_report(ReportKind kind, std::optional<std::string> target_table,
                           std::optional<std::string> target_id, std::optional<std::string> text_key,
                           std::string lang);
// Files the report in the store and empties the pending report; the store's refusal otherwise.
[[nodiscard]] tl::expected<void, std::string> save_feedback_report(const ReportInput& report);

// Files the decisions of a diacritization review, one or two reports each; the count of reports
// added, 0 while feedback is off. The first failure ends the run with its text; the reports added
// before it stay.
[[nodiscard]] tl::expected<std::size_t, std::string> add_tashkeel_choices_to_feedback(
    const std::vector<proof::TashkeelFeedbackSample>& records);
// The source version a record's reports carry: its source text when that is a safe identifier,
// else "pack-" and the text's SHA-256 digest.
[[nodiscard]] std::string tashkeel_source_version(std::string_view source);

// Builds the batch that the preview window shows into the preview slot, or its refusal into the
// message slot.
void build_feedback_preview();
// Writes the previewed batch to `path` and empties the store, the preview slot going with it; the
// batch must still be the store's. None while no preview is on show.
[[nodiscard]] std::optional<tl::expected<void, std::string>> write_previewed_feedback(const std::string& path);

// Switches local feedback on or off, saving only a change; a store that cannot be opened while
// switching on, or a failed save, leaves its reason in the message slot and the store as it was.
void switch_local_feedback(bool enabled);
// Empties the report, preview and message slots.
void close_feedback_windows();
[[nodiscard]] bool any_feedback_window_open();
// Takes the text of the message slot, emptying it.
[[nodiscard]] std::optional<std::string> take_feedback_message();
// Drops the thread's state, so that the next operation opens the store again: for a test that
// moved the data folder.
void forget_feedback_ui_state();
// Calls `visit` with the thread's state under its lock, for the places that show it.
void with_feedback_ui_state(const std::function<void(FeedbackUiState&)>& visit);

}
