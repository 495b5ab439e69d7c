/*
 * Runs the feedback windows from three slots of the interface thread's state: a pending report, a
 * preview and a message. An opener first empties the slots of windows no longer on show, then lets
 * the store side fill one, and show_feedback_windows turns the winning slot into the dialog. The
 * window bodies draw that dialog each frame, keep what the user enters in its form and return true
 * once their window is finished. Outcomes of saving and exporting go through the message slot,
 * while commands that are refused answer their caller with an error.
 */
#include "ui/dialogs/feedback/feedback_dialog.h"

#include "base/utf8.h"
#include "ocr/ocr_job.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/filetab/feedback_counts.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/shell.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <ctime>

namespace calvera::ui {

namespace {

constexpr float kNoteWidth = kNoteDialogWidth;
constexpr float kNoteRows = 3;
constexpr float kButtonHeight = 28;
constexpr float kButtonMinWidth = 84;

// None stands for a missing member and for one that is not text, which lets callers tell both from
// an empty string.
std::optional<std::string> member_text(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return std::string(v->str());
}

// Puts the text into the message slot and shows it.
void show_message(AppState& state, std::string text)
{
    // The slot is filled before the windows are refreshed. The message only survives that refresh
    // when no report or preview is left in its slot, because either of them clears it.
    filetab::with_feedback_ui_state([&](filetab::FeedbackUiState& ui) { ui.message = std::move(text); });
    show_feedback_windows(state);
}

bool is_feedback_dialog(const AppState& state)
{
    return state.dialog && (state.dialog->kind == kFeedbackReportDialog || state.dialog->kind == kFeedbackPreviewDialog ||
                            state.dialog->kind == kFeedbackMessageDialog);
}

// A window closed from its title bar, or replaced by another dialog, left its slot filled: it is
// emptied before a new window is asked for, so it cannot come back in the new one's place.
void forget_closed_windows(const AppState& state)
{
    // With no dialog open the view is empty and matches none of the tags, so all three slots are
    // cleared.
    const std::string_view on_show = state.dialog ? std::string_view(state.dialog->kind) : std::string_view();
    filetab::with_feedback_ui_state([&](filetab::FeedbackUiState& ui) {
        if (on_show != kFeedbackReportDialog)
            ui.pending_report.reset();
        if (on_show != kFeedbackPreviewDialog)
            ui.preview.reset();
        if (on_show != kFeedbackMessageDialog)
            ui.message.reset();
    });
}

float button_width(const std::string& label)
{
    // The `true` makes the measurement stop at the "##" mark, so the id behind the label adds no
    // width. Text of 60 px with 4 px padding gives 68, which is raised to the minimum of 84.
    return std::max(kButtonMinWidth,
                    ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
}

struct TwoButtons {
    bool confirm = false;
    bool cancel = false;
};

// The confirm button in the accent colours, then "Cancel", read from the leading edge.
TwoButtons button_row(AppState& state, std::string_view confirm, std::string_view id, bool enabled)
{
    const bool rtl = dialog_rtl();
    // The toolkit takes a widget's identity from what follows "###", so the button stays the same
    // widget when the language changes its visible text.
    const std::string confirm_label = widget_label(tr(confirm), rtl) + "###" + std::string(id);
    const std::string cancel_label = widget_label(tr("Cancel"), rtl) + "###feedback.cancel";
    ImGui::Dummy(ImVec2(0, 8));
    // The row is placed before anything is drawn, so its full width is summed up front: both
    // buttons and the gap between them.
    start_mirrored_row(button_width(confirm_label) + ImGui::GetStyle().ItemSpacing.x + button_width(cancel_label));
    const ThemePalette palette = current_palette(state);
    TwoButtons out;
    // Kept as a lambda because the drawing order of the two buttons depends on the direction. The
    // four pushed colours must match the count given to PopStyleColor.
    const auto confirm_button = [&] {
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::ColorConvertU32ToFloat4(palette.accent));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::ColorConvertU32ToFloat4(palette.accent_shade));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::ColorConvertU32ToFloat4(palette.accent_strong));
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette.on_accent));
        if (!enabled)
            ImGui::BeginDisabled();
        out.confirm = ImGui::Button(confirm_label.c_str(), ImVec2(button_width(confirm_label), kButtonHeight));
        if (!enabled)
            ImGui::EndDisabled();
        ImGui::PopStyleColor(4);
        record_dialog_control(state, id);
        // The enabled flag belongs to the entry record_dialog_control has just added, so nothing
        // may be recorded between the two lines.
        state.widgets.back().enabled = enabled;
    };
    const auto cancel_button = [&] {
        out.cancel = ImGui::Button(cancel_label.c_str(), ImVec2(button_width(cancel_label), kButtonHeight));
        record_dialog_control(state, "feedback.cancel");
    };
    // Items are laid out from left to right whatever the language, so in a right-to-left row
    // "Cancel" is drawn first and the confirm button lands at the right, where reading starts.
    if (rtl) {
        cancel_button();
        ImGui::SameLine();
        confirm_button();
    } else {
        confirm_button();
        ImGui::SameLine();
        cancel_button();
    }
    return out;
}

// Reads back the members that show_feedback_windows puts into the report form, so the key names in
// both places must agree. A kind that is missing or unknown falls back to UiString.
ReportInput report_of_form(const json::Value& form)
{
    ReportInput report;
    report.kind = report_kind_from_name(member_text(form, "kind").value_or("")).value_or(ReportKind::UiString);
    report.target_table = member_text(form, "targetTable");
    report.target_id = member_text(form, "targetId");
    // The word is copied only on an explicit true; a missing or mistyped flag leaves it out of the
    // report even though the form still holds it.
    const json::Value* include = form.get("includeWord");
    if (include && include->is_bool() && include->boolean())
        report.text_key = member_text(form, "word");
    report.lang = member_text(form, "lang").value_or("");
    report.source_version = feedback_source_version();
    // The form may hold a longer note than is kept, so the cut happens here, at saving. An empty
    // note leaves the proposed value unset instead of storing an empty text.
    const std::string note = feedback_note_kept(member_text(form, "note").value_or(""));
    if (!note.empty())
        report.proposed_value = note;
    return report;
}

}

// The switch belongs to the thread's store and not to the window's state, hence the unused
// parameter.
bool feedback_enabled(AppState&) { return filetab::feedback_state(); }

// Settles which slot wins, copies what is needed out of the shared state and only then changes the
// dialog. Calling it again with nothing changed is harmless to a report being written, since an
// open report window is left alone.
void show_feedback_windows(AppState& state)
{
    std::optional<filetab::PendingReport> report;
    bool preview = false;
    std::optional<std::string> message;
    filetab::with_feedback_ui_state([&](filetab::FeedbackUiState& ui) {
        // One window at a time: a report in writing hides the preview, either hides the message.
        if (ui.pending_report)
            ui.preview.reset();
        if (ui.pending_report || ui.preview)
            ui.message.reset();
        // Read after the losing slots were cleared, so at most one of the three copies is filled.
        report = ui.pending_report;
        preview = ui.preview.has_value();
        message = ui.message;
    });
    const std::string_view on_show = state.dialog ? std::string_view(state.dialog->kind) : std::string_view();
    if (report) {
        // Rebuilding the form here would throw away the note and the tick the user has entered
        // since the window opened.
        if (on_show == kFeedbackReportDialog)
            return;
        json::Value form = json::Value::object({{"kind", std::string(report_kind_name(report->kind))},
                                                {"lang", report->lang},
                                                {"note", report->note},
                                                {"includeWord", false}});
        // Absent parts get no member at all, because the window body decides by the presence of
        // these keys whether the report has a target or a word.
        if (report->target_table)
            form.set("targetTable", *report->target_table);
        if (report->target_id)
            form.set("targetId", *report->target_id);
        if (report->text_key)
            form.set("word", *report->text_key);
        state.dialog = Dialog{std::string(kFeedbackReportDialog), std::move(form), json::Value::object()};
        return;
    }
    // The preview's form stays empty: its text lives in the slot and is read from there on each
    // frame.
    if (preview) {
        if (on_show != kFeedbackPreviewDialog)
            state.dialog = Dialog{std::string(kFeedbackPreviewDialog), json::Value::object(), json::Value::object()};
        return;
    }
    // Unlike the other two, a message replaces one already on show, so a newer outcome is never
    // hidden behind an older text.
    if (message) {
        state.dialog = Dialog{std::string(kFeedbackMessageDialog), json::Value::object({{"message", std::move(*message)}}),
                              json::Value::object()};
        return;
    }
    // All slots are empty, so a feedback window has nothing left to show. A dialog of another kind
    // is not touched.
    if (is_feedback_dialog(state))
        state.dialog.reset();
}

std::string feedback_source_version()
{
    std::string version = "calvera-" + std::string(kVersion);
    // Each byte is tried as an identifier of its own and replaced in place, so the length of the
    // text stays the same.
    for (char& c : version)
        if (!is_report_identifier(std::string_view(&c, 1)))
            c = '-';
    return version;
}

// Advances by the byte length of each decoded character, so the cut falls between characters. With
// a limit of 500, a note of 600 two-byte letters keeps its first 1000 bytes, and a shorter note is
// returned whole.
std::string feedback_note_kept(std::string_view note)
{
    std::size_t at = 0;
    for (std::size_t n = 0; at < note.size() && n < kMaxShareableChars; ++n)
        at += base::utf8::decode(note, at).length;
    return std::string(note.substr(0, at));
}

std::string feedback_export_name(std::int64_t unix_seconds)
{
    // The date follows the local time zone: second 0 is 1970-01-01 in UTC but 1969-12-31 to the
    // west of it. A four-digit year makes ten characters, which fit the buffer with their
    // terminator.
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char date[16] = {};
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return "norvel-feedback-" + std::string(date) + ".json";
}

void show_feedback_refusal(AppState& state)
{
    // The text is taken out before the slots are tidied, because forget_closed_windows empties the
    // message slot whenever no message window is on show and the refusal would be lost.
    if (std::optional<std::string> message = filetab::take_feedback_message()) {
        forget_closed_windows(state);
        show_message(state, std::move(*message));
    }
}

// Success is judged by whether the pending slot is filled after the call, since the filetab
// function reports nothing here.
bool begin_feedback_report(AppState& state, const ReportInput& report)
{
    forget_closed_windows(state);
    filetab::begin_feedback_report(report.kind, report.target_table, report.target_id, report.text_key, report.lang);
    bool pending = false;
    filetab::with_feedback_ui_state([&](filetab::FeedbackUiState& ui) { pending = ui.pending_report.has_value(); });
    if (!pending)
        return false;
    // A fresh report, even while an earlier one was on show.
    if (state.dialog && state.dialog->kind == kFeedbackReportDialog)
        state.dialog.reset();
    // With an earlier report window reset, the early return for a report on show does not apply
    // and the form is built anew from the pending slot.
    show_feedback_windows(state);
    return true;
}

void save_feedback_report(AppState& state, const Dialog& report_dialog)
{
    const tl::expected<void, std::string> saved = filetab::save_feedback_report(report_of_form(report_dialog.form));
    // Both outcomes end in the same window, either the fixed confirmation or the store's own error
    // text.
    show_message(state, saved ? std::string(tr(kFeedbackSaved)) : saved.error());
}

void open_feedback_preview(AppState& state)
{
    // A report left over from a closed window would outrank the new preview and hide it, so stale
    // slots go first. A report window that is still open keeps its slot and stays in front.
    forget_closed_windows(state);
    filetab::build_feedback_preview();
    show_feedback_windows(state);
}

tl::expected<json::Value, std::string> feedback_export_chosen(AppState& state, const std::optional<std::string>& path)
{
    if (!path)
        return json::Value::object({{"cancelled", true}});
    // There are three outcomes: none when nothing was written and there is no error to tell, an
    // error text, or success. The first is answered like a cancelled save dialog, without a
    // message.
    const std::optional<tl::expected<void, std::string>> written = filetab::write_previewed_feedback(*path);
    if (!written)
        return json::Value::object({{"cancelled", true}});
    // A failure is told twice, to the user in the message window and to the caller as the error,
    // so the text is copied and not moved.
    show_message(state, *written ? std::string(tr(kFeedbackExported)) : written->error());
    if (!*written)
        return tl::make_unexpected(written->error());
    return json::Value::object({{"exported", *path}});
}

// The outer optional says whether the id belongs here at all; the inner value carries the answer
// or the refusal. A caller can therefore try other handlers on none without mistaking an error for
// an unknown id.
std::optional<tl::expected<json::Value, std::string>> feedback_command(AppState& state, std::string_view id,
                                                                      const json::Value& params)
{
    if (id == "ui.feedback.report") {
        ReportInput report;
        const std::optional<std::string> kind = member_text(params, "kind");
        const std::optional<ReportKind> parsed = kind ? report_kind_from_name(*kind) : std::nullopt;
        // A kind that is missing, not text or not a known name is refused here, before any slot or
        // dialog changes.
        if (!parsed)
            return tl::make_unexpected(std::string("kind must be a report kind"));
        report.kind = *parsed;
        report.target_table = member_text(params, "targetTable");
        report.target_id = member_text(params, "targetId");
        report.text_key = member_text(params, "word");
        // The interface language is used only when no language was given; an empty text counts as
        // given and is passed on.
        report.lang = member_text(params, "lang").value_or(std::string(ui_language().code));
        return json::Value::object({{"opened", begin_feedback_report(state, report)}});
    }
    if (id == "ui.feedback.preview") {
        open_feedback_preview(state);
        // Answers with the dialog now on show, which may be the message window when the preview
        // was refused, and with an empty text when none is open.
        return json::Value::object({{"dialog", state.dialog ? state.dialog->kind : std::string()}});
    }
    if (id == "ui.feedback.enable") {
        const json::Value* value = params.get("value");
        if (!value || !value->is_bool())
            return tl::make_unexpected(std::string("value must be true or false"));
        filetab::switch_local_feedback(value->boolean());
        // A refusal goes back to the caller as the command's error instead of into a message
        // window. Otherwise the answer reads the state again and does not just echo the requested
        // value.
        if (std::optional<std::string> refused = filetab::take_feedback_message())
            return tl::make_unexpected(std::move(*refused));
        return json::Value::object({{"enabled", filetab::feedback_state()}});
    }
    return std::nullopt;
}

// Draws one frame of the report window. The widgets edit local copies that are written back to the
// form at once, since the form is the only thing carried over to the next frame.
bool feedback_report_dialog_body(AppState& state, Dialog& dialog)
{
    form_label(tr_noop("Do not paste private document text into the note."));
    form_label(tr_noop("Optional note (500 characters maximum)"));
    std::string note = member_text(dialog.form, "note").value_or("");
    start_mirrored_row(kNoteWidth);
    ImGui::InputTextMultiline("##feedback.note", &note,
                              ImVec2(kNoteWidth, ImGui::GetTextLineHeight() * kNoteRows + ImGui::GetStyle().FramePadding.y * 2));
    record_dialog_control(state, "feedback.note");
    dialog.form.set("note", note);

    // The reported word comes from the document: it goes into the report only when ticked.
    const std::optional<std::string> word = member_text(dialog.form, "word");
    if (word) {
        const json::Value* include = dialog.form.get("includeWord");
        bool ticked = include && include->is_bool() && include->boolean();
        (void)form_checkbox(state, "feedback.includeWord", tr_noop("Include the reported word"), ticked);
        dialog.form.set("includeWord", ticked);
        const ThemePalette palette = current_palette(state);
        const float size = ImGui::GetFontSize();
        // The direction comes from the word itself, so an Arabic word is shaped right to left in
        // an English interface too.
        const bool rtl = ocr::is_mostly_arabic(*word);
        const ChromeTextSize extent = chrome_text_size(size, *word, rtl);
        start_mirrored_row(extent.width);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        chrome_text(ImGui::GetWindowDrawList(), size, at, ticked ? palette.text : palette.text_faint, *word, rtl);
        // Text drawn straight into the draw list takes up no room in the layout; without this item
        // the buttons would be drawn over the word.
        ImGui::Dummy(ImVec2(extent.width, extent.height));
        note_drawn_text(*word);
    }
    // Without a target the word is the whole report; unticked there is nothing to report.
    const bool has_target = dialog.form.get("targetTable") && dialog.form.get("targetId");
    // Read again after the checkbox wrote its value, so ticking or unticking affects the report
    // button in the same frame. A table and an id together enable it without a word; a word alone
    // enables it only when ticked.
    const json::Value* include = dialog.form.get("includeWord");
    const bool has_word = word && include && include->is_bool() && include->boolean();
    const TwoButtons buttons = button_row(state, tr_noop("Report feedback"), "feedback.report", has_target || has_word);
    if (buttons.cancel) {
        filetab::close_feedback_windows();
        return true;
    }
    if (!buttons.confirm)
        return false;
    save_feedback_report(state, dialog);
    // The message window took the dialog's place.
    return true;
}

bool feedback_preview_dialog_body(AppState& state, Dialog&)
{
    // The bytes are copied out so that drawing and the file dialog run outside the state callback,
    // and so that they outlive a preview dropped during the export. An empty slot means there is
    // nothing to show and the window is finished.
    std::optional<std::string> bytes;
    filetab::with_feedback_ui_state([&](filetab::FeedbackUiState& ui) {
        if (ui.preview)
            bytes = ui.preview->bytes;
    });
    if (!bytes)
        return true;
    const float line_height = ImGui::GetTextLineHeightWithSpacing();
    // The last line has no newline after it, hence the extra one. Three newlines at 20 px per line
    // give 4 * 20 + 8 = 88 px; from 18 lines on, the 360 px limit applies and the rest is
    // scrolled.
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n'));
    const float height = std::min(kPreviewMaxHeight, static_cast<float>(lines) * line_height + 8);
    ImGui::BeginChild("##feedback.preview", ImVec2(kPreviewWidth, height), true);
    report_json_preview(state, *bytes);
    ImGui::EndChild();
    record_dialog_control(state, "feedback.preview");
    note_drawn_text(*bytes);
    const TwoButtons buttons = button_row(state, tr_noop("Export feedback…"), "feedback.export", true);
    if (buttons.cancel) {
        filetab::close_feedback_windows();
        return true;
    }
    if (buttons.confirm) {
        // The outcome is ignored because the chosen path is handled by feedback_export_chosen.
        // What matters afterwards is only whether the preview slot is still filled.
        const FileDialogOutcome outcome = open_file_dialog(
            state, SaveFileRequest{feedback_export_name(static_cast<std::int64_t>(std::time(nullptr)))},
            FeedbackExportPurpose{});
        (void)outcome;
        // The answer may have come at once: the preview then went with it and the message shows.
        bool previewing = false;
        filetab::with_feedback_ui_state([&](filetab::FeedbackUiState& ui) { previewing = ui.preview.has_value(); });
        if (!previewing)
            return true;
    }
    // A cancelled or still open save dialog leaves the batch in its slot, so the window stays and
    // the export can be tried again.
    return false;
}

bool feedback_message_dialog_body(AppState& state, Dialog& dialog)
{
    const std::string message = member_text(dialog.form, "message").value_or("");
    form_text(message);
    record_dialog_control(state, "feedback.message");
    const bool close = dialog_close_row(current_palette(state));
    record_dialog_control(state, "feedback.close");
    // The window shows the copy in its form, so the slot is still filled when it closes. Left that
    // way, the next refresh of the feedback windows would bring the same message back.
    if (close)
        (void)filetab::take_feedback_message();
    return close;
}

}
