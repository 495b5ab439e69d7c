#pragma once

// The visible side of local feedback: the "Report feedback" window (a note, and the reported word
// only when the user ticks it, so no document text leaves the document unasked), the window that
// shows the batch text before it is exported, and the message window with the outcome. At most one
// of them shows at a time, as the one dialog of the dialog host. What they show and the store they
// file into are the interface thread's feedback state (ui/filetab/feedback_counts.h).

#include "json/value.h"
#include "ui/dialogs/dialog.h"
#include "ui/state/feedback_store.h"

#include <tl/expected.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

inline constexpr std::string_view kFeedbackReportDialog = "feedbackReport";
inline constexpr std::string_view kFeedbackPreviewDialog = "feedbackPreview";
inline constexpr std::string_view kFeedbackMessageDialog = "feedbackMessage";
inline constexpr std::string_view kStoreUnavailable = "Feedback store is unavailable";
inline constexpr std::string_view kFeedbackSaved = "Feedback saved locally.";
inline constexpr std::string_view kFeedbackExported = "Feedback file exported.";
inline constexpr float kPreviewWidth = 620;
// The report window's content: the note field is 420 px wide.
inline constexpr float kNoteDialogWidth = 420;
inline constexpr float kPreviewMaxHeight = 360;

// Whether local feedback is on: the thread's one store (ui/filetab/feedback_counts.h), false while
// it cannot be opened.
[[nodiscard]] bool feedback_enabled(AppState& state);
// Shows the feedback window the thread's state asks for, the report before the preview before the
// message, as the one dialog of the dialog host; closes a feedback window whose slot emptied.
void show_feedback_windows(AppState& state);
// After a count: the store's refusal, when it left one, in the message window.
void show_feedback_refusal(AppState& state);

// "calvera-" and the program's version with every character an identifier cannot hold made a '-':
// the version's spaces would otherwise make every report fail the identifier rule.
[[nodiscard]] std::string feedback_source_version();
// The first 500 characters (Unicode scalar values) of the note.
[[nodiscard]] std::string feedback_note_kept(std::string_view note);
// "norvel-feedback-2025-03-02.json" for the local date of `unix_seconds`.
[[nodiscard]] std::string feedback_export_name(std::int64_t unix_seconds);

// Opens the report window for an item; nothing while feedback is off (answers false).
bool begin_feedback_report(AppState& state, const ReportInput& report);
// Saves the report of an open report window's form; the message window shows the outcome.
void save_feedback_report(AppState& state, const Dialog& report_dialog);
// Builds the batch and opens the window that shows it, or the message window with the refusal.
void open_feedback_preview(AppState& state);
// The answer of the save dialog opened for an export: none leaves the preview window open.
[[nodiscard]] tl::expected<json::Value, std::string> feedback_export_chosen(AppState& state,
                                                                           const std::optional<std::string>& path);

// "ui.feedback.report" {"kind", "targetTable"?, "targetId"?, "word"?, "lang"?}, "ui.feedback.preview"
// and "ui.feedback.enable" {"value": bool}; none for any other id.
[[nodiscard]] std::optional<tl::expected<json::Value, std::string>> feedback_command(AppState& state,
                                                                                    std::string_view id,
                                                                                    const json::Value& params);

bool feedback_report_dialog_body(AppState& state, Dialog& dialog);
bool feedback_preview_dialog_body(AppState& state, Dialog& dialog);
bool feedback_message_dialog_body(AppState& state, Dialog& dialog);

}
