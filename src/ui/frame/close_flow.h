#pragma once

// Closing documents never drops unsaved work silently. Unmodified documents close at once; one
// modified document gets the Save Changes prompt, several get the close review; saves asked for
// run one at a time through the close-time save queue, and each document closes only once its save
// is confirmed. Quitting and the window's close button go through the same flow with the quit
// flag, and the window closes only when the flow completes.

#include "json/value.h"
#include "ui/frame/close_flow_state.h"
#include "ui/shell/interface_command.h"

#include <tl/expected.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

using CloseReply = tl::expected<json::Value, std::string>;

inline constexpr std::string_view kSavingCancelled = "Saving was cancelled.";
inline constexpr std::string_view kWaitForOperation = "Wait for the current operation to finish.";
inline constexpr std::string_view kChooseEditable = "Choose an editable document format for Save As.";

// Removes a tab for good; the decision about saving was taken before. After the last tab a blank
// document takes its place.
[[nodiscard]] tl::expected<void, std::string> close_document_tab(AppState& state, std::uint64_t id,
                                                                 bool discard_recovery);

[[nodiscard]] CloseReply start_close_review(AppState& state, const std::vector<std::uint64_t>& ids, bool quit);
[[nodiscard]] CloseReply close_tabs_in_scope(AppState& state, const json::Value& params);
[[nodiscard]] CloseReply answer_close_review(AppState& state, std::uint8_t choice, std::uint64_t id);
void finish_close_review(AppState& state);
[[nodiscard]] std::optional<std::uint8_t> parse_close_answer(std::string_view answer);
[[nodiscard]] std::optional<std::uint8_t> parse_close_choice(std::string_view choice);

// The Save Changes prompt's answers: "save", "saveAs", "dontSave", "cancel".
[[nodiscard]] CloseReply answer_save_changes(AppState& state, std::string_view answer);

void pump_close_saves(AppState& state);
[[nodiscard]] CloseReply complete_close_save(AppState& state, std::uint64_t tab, std::uint64_t generation);
void fail_pending_saves(AppState& state, const std::string& message);
[[nodiscard]] tl::expected<std::string, std::string> close_row_save_target(AppState& state,
                                                                          const std::optional<std::string>& current);
[[nodiscard]] std::optional<std::string> path_open_in_other_tab(const AppState& state, const std::string& target);

// The interface commands of the close flow ("ui.documents.closeAll", "…closeGroup", "…closeOne",
// "…choice", "…saved", "ui.saveChanges", "ui.closeDialog" and the recovery's two).
[[nodiscard]] std::span<const InterfaceCommandSpec> close_flow_commands();

// Once per frame: the file dialog's answer, the close dialog's and the prompt's pending actions,
// and the save queue.
void handle_close_flow_frame(AppState& state);

// When each document last changed, for AutoSave: by tab id (0 for a document without a tab).
struct AutoSaveTimer {
    struct Seen {
        std::uint64_t generation = 0;
        std::uint64_t revision = 0;
        std::chrono::steady_clock::time_point since{};
        bool failed = false;  // this revision's save failed: wait for the next change
    };
    std::map<std::uint64_t, Seen> seen;
};

// Local recovery for the whole program: every document session, the first one and each one a tab
// opens later, gets the recovery folder inside `settings_folder` and starts its own worker on it.
// `wake` asks for a frame; the worker calls it after each answer.
void start_local_recovery(AppState& state, const std::string& settings_folder, std::function<void()> wake);
// Hands the user's save settings to the saved-revision store, after taking back what the store
// changed itself (the store folders it used, the AutoSave switch) into the interface settings; true
// when the interface settings changed so.
bool sync_revision_store(AppState& state);
// Once per frame: each session applies a restored copy and takes or drops its copy when due. Answers
// how soon the next frame is owed for that, or none.
[[nodiscard]] std::optional<std::chrono::milliseconds> pump_local_recovery(AppState& state);
// Once per frame: with AutoSave on, a document that has a file and has not changed for the
// AutoSave interval is saved to it. Answers how soon the next save is due, or none.
[[nodiscard]] std::optional<std::chrono::milliseconds> pump_autosave(AppState& state,
                                                                     std::chrono::steady_clock::time_point now);

// Milliseconds since 1970-01-01 00:00 UTC on the real-time clock; 0 before that.
[[nodiscard]] double millis_since_epoch(std::chrono::system_clock::time_point when);
[[nodiscard]] double now_millis();

// What ui.inspect reports as the open dialog: "saveChanges", "closeDocuments" or none.
[[nodiscard]] std::optional<std::string> open_close_dialog_key(const AppState& state);

}
