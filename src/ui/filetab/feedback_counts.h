#pragma once

// The interface thread's own feedback store, in the per-user data folder ("Norvel/NorvelCalvera/
// feedback.json" under LOCALAPPDATA, XDG_DATA_HOME or HOME), where counts of what the user accepts
// or dismisses are kept. One state per thread, opened on first use and kept once it opened; a
// file that cannot be read is read again by the next operation and never written over. Nothing
// here sends anything anywhere.

#include "ui/state/feedback_store.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui::filetab {

// The value of an environment variable; none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// The store's file: the first of LOCALAPPDATA, XDG_DATA_HOME and HOME that is set and not empty
// (an empty one would put the file in whatever folder the program was started from), else TMPDIR
// or "/tmp"; then "Norvel/NorvelCalvera/feedback.json". `in_temporary` tells the last case.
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

// Whether counting is on; false while the store cannot be opened.
[[nodiscard]] bool feedback_state();
// Counts one event under (kind name, id). An id that is not a safe identifier is dropped without a
// word; a store that cannot be opened or a count it refuses leaves its reason in the message slot.
void feedback_count(std::string_view kind, std::string_view id, bool positive);
// Switches counting on or off as the user's switch for local feedback stands, saving only a change;
// a failed save leaves its reason in the message slot and the store as it was.
void feedback_follow_switch(bool enabled);
// Empties the report, preview and message slots.
void close_feedback_windows();
[[nodiscard]] bool any_feedback_window_open();
// Takes the text of the message slot, emptying it.
[[nodiscard]] std::optional<std::string> take_feedback_message();
// Calls `visit` with the thread's state under its lock, for the places that show it.
void with_feedback_ui_state(const std::function<void(FeedbackUiState&)>& visit);

}
