/*
 * Opens file dialogs for the application state and carries out what each was opened for once a
 * path or a cancel comes back. open_file_dialog keeps the request and its purpose in
 * state.pending_file_dialog, which allows one dialog at a time, and poll_file_dialog later takes
 * the reply. Both end in handle_file_dialog_answer, which picks the action by purpose; a missing
 * path means a cancel throughout. The document can change while a dialog is open, so closing and
 * exporting compare the tab and generation noted earlier with the present ones. The command
 * functions at the end turn commands that lack a path into dialogs.
 */
#include "ui/dialogs/file_dialogs.h"

#include "ui/frame/close_flow.h"
#include "ui/frame/recovery_preview.h"
#include "ui/system/print_panel.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "base/utf8.h"
#include "engine/cmd/file/bilevel_export.h"
#include "engine/file_access.h"
#include "formats/registry.h"
#include "ui/frame/app_state.h"
#include "ui/filetab/recent_batch.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_settings.h"
#include "ui/dialogs/revision_names.h"
#include "ui/dialogs/ocr/text_from_image.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/dialogs/file_browser.h"
#include "ui/dialogs/mailings/recipient_list_dialog.h"
#include "ui/dialogs/review/compare_dialog.h"

#include <chrono>
#include <filesystem>

namespace calvera::ui {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLog = "scribova_ui::file_dialogs";

// A cancel is a successful reply with a flag, not an error, so callers don't report it as a
// failure.
json::Value cancelled()
{
    return json::Value::object({{"cancelled", true}});
}

DialogReply failure(std::string text)
{
    return tl::make_unexpected(std::move(text));
}

// The review row of the active document, when the close review's apply choice is saving it under
// a new name.
const CloseRow* active_save_as_row(const AppState& state)
{
    // Outside a close review that saves everything there is no row to consult, and the save takes
    // the ordinary route.
    const CloseFlow& flow = state.close;
    if (!flow.save_all_for_close || !flow.review)
        return nullptr;
    // The first row of the active tab decides; a row marked as not to be saved gives null even
    // when its choice is Save As.
    for (const CloseRow& row : flow.review->rows)
        if (row.tab == state.workspace.active_tab)
            return row.row_choice == RowChoice::SaveAs && !row.dont_save ? &row : nullptr;
    return nullptr;
}

// Whether the document was saved is kept beside the reply, because answer_save_as can withdraw it
// after a save that lost content.
struct SaveAttempt {
    DialogReply reply;
    bool saved = false;
};

// Saves the active document by one of three routes: a cancel gives a plain "not saved" reply, a
// document with a Save As row in the close review goes through that row and is created as a new
// file, and anything else is an ordinary file.save, refused when the path is open in another tab.
SaveAttempt save_as_to(AppState& state, const std::optional<std::string>& path)
{
    if (!path)
        return SaveAttempt{json::Value::object({{"saved", false}}), false};
    DialogReply reply;
    if (const CloseRow* row = active_save_as_row(state)) {
        // The place the person chose wins over the row's suggestion; the rule still never
        // overwrites a file and never writes over a document open in another tab.
        for (CloseRow& each : state.close.review->rows) {
            // The row found above is read-only, so it is looked up again by tab among the review's
            // own rows and changed there.
            if (each.tab != row->tab)
                continue;
            const fs::path picked{*path};
            // A bare name such as "a.docx" has no parent path, so its location becomes "." and not
            // an empty text.
            each.location = picked.has_parent_path() ? picked.parent_path().string() : std::string(".");
            each.name = picked.filename().string();
        }
        // The row already holds the picked place when the target is worked out. An error here
        // becomes the reply, and nothing is saved.
        auto target = close_row_save_target(state, *path);
        reply = target ? save_to_new_file(state, *target) : failure(target.error());
    } else if (auto refused = path_open_in_other_tab(state, *path)) {
        reply = failure(*refused);
    } else {
        reply = dispatch_command(state, "file.save", json::Value::object({{"path", *path}}));
    }
    const bool saved = reply_says_saved(reply);
    if (saved) {
        // Only a real save leaves the backstage and hands the focus back to the page; after a
        // cancel or an error the user stays where they were.
        state.backstage = false;
        state.canvas_focus_request = true;
    }
    return SaveAttempt{std::move(reply), saved};
}

// A save the close queue waits for that ended without saving would hold the queue for good.
void release_close_save(AppState& state, const std::string& message)
{
    // Pending saves are failed only when the queue is waiting for the active tab. An ordinary Save
    // As that fails during another tab's save leaves the queue alone.
    if (state.close.saving && state.close.saving->tab == state.workspace.active_tab)
        fail_pending_saves(state, message);
}

// Finishes a Save As. The plain kind turns an error into a notice and still replies successfully
// with "saved": false. The other kind has a command waiting, which runs only if the save worked,
// left nothing unsaved and the document is still the one the prompt was about; on the other ways
// out release_close_save is called, so that a close doesn't wait on.
DialogReply answer_save_as(AppState& state, const SaveAsPurpose& purpose, const std::optional<std::string>& path)
{
    SaveAttempt attempt = save_as_to(state, path);
    if (std::holds_alternative<SaveAsPlain>(purpose.kind)) {
        if (!attempt.reply)
            show_notice(state, attempt.reply.error());
        return json::Value::object({{"saved", attempt.saved}});
    }
    const auto& then = std::get<SaveAsThenRun>(purpose.kind);
    if (!attempt.reply) {
        // Copied because the text is needed for the log, the notice, the close queue and the
        // reply.
        const std::string error = attempt.reply.error();
        base::log::warn(kLog, "save from the Save Changes prompt failed: " + error);
        const std::string name = untitled_document_name(state.session, state.display_name);
        show_notice(state, "Couldn't save " + name + ", so it is still open and nothing was lost: " + error);
        release_close_save(state, error);
        return failure(error);
    }
    if (attempt.saved && state.session.modified) {
        // Saved to a format that does not hold the whole document: closing would lose the rest.
        show_notice(state, "That format doesn't keep everything, so the document is still open. Save it as a Word "
                           "document (.docx) to go on.");
        // From here on the save counts as not done, so the check below skips the waiting command
        // and releases the close queue.
        attempt.saved = false;
    }
    // A different generation means the session no longer holds the document the user was asked
    // about, and running the command could close or change the wrong one.
    if (!attempt.saved || then.document != state.session.generation) {
        release_close_save(state, std::string(kSavingCancelled));
        return json::Value::object({{"done", false}});
    }
    // The save is already on disk here, so a failure of the command is returned as its own error
    // and does not undo it.
    auto ran = dispatch_command(state, then.command, then.args);
    if (!ran)
        return failure(ran.error());
    return json::Value::object({{"done", true}, {"result", std::move(*ran)}});
}

// Takes the place picked for one row of the close review. Nothing is written: the checked folder
// and name go into the row, and the saving happens later from there.
DialogReply answer_close_location(AppState& state, const CloseSaveLocationPurpose& purpose,
                                  const std::optional<std::string>& path)
{
    CloseFlow& flow = state.close;
    // Finds the present generation of a tab, active or in the background. A tab that no longer
    // exists gives none, which differs from any recorded number.
    auto generation_of = [&](std::uint64_t tab) -> std::optional<std::uint64_t> {
        if (tab == state.workspace.active_tab)
            return state.session.generation;
        for (const DocumentTab& t : state.workspace.background_tabs)
            if (t.id == tab)
                return t.state.session.generation;
        return std::nullopt;
    };
    // The answer counts only for the same review, a tab that is still in it and an unchanged
    // document. A stale answer returns before touching the busy flag, which may belong to a newer
    // review.
    if (!flow.review || flow.review->review_id != purpose.review_id ||
        std::find(flow.review->ids.begin(), flow.review->ids.end(), purpose.tab) == flow.review->ids.end() ||
        generation_of(purpose.tab) != purpose.generation)
        return failure("the close review changed; the selected path was ignored");
    // Cleared before the path is looked at, so that a cancel or a refused name still leaves the
    // review usable.
    flow.review->busy = false;
    if (!path)
        return cancelled();
    const fs::path chosen{*path};
    const std::string name = chosen.filename().string();
    // A path that ends in a slash, such as "/home/docs/", has an empty filename.
    if (name.empty() || !base::utf8::is_valid(name))
        return failure("choose a document filename");
    if (auto valid = file_name_is_valid(name); !valid)
        return failure(revision_error_text(valid.error()));
    if (!is_editable_document_path(name))
        return failure(std::string(kChooseEditable));
    std::error_code error;
    const fs::path parent = chosen.has_parent_path() ? chosen.parent_path() : fs::path(".");
    // With the error code passed in, a missing folder gives false instead of throwing.
    if (!fs::is_directory(parent, error))
        return failure("choose an existing folder");
    // Only the folder is made canonical: canonical needs a path that exists, and the file itself
    // may not exist yet. The row then shows an absolute folder with links resolved.
    const fs::path folder = fs::canonical(fs::absolute(parent, error), error);
    if (error)
        return failure(error.message());
    for (CloseRow& row : flow.review->rows) {
        if (row.tab != purpose.tab)
            continue;
        row.location = folder.string();
        row.name = name;
        // Picking a place takes back an earlier choice not to save this document.
        row.dont_save = false;
        row.row_choice = RowChoice::SaveAs;
        // "saved" is false because only the row changed; "updated" names the tab whose row it was.
        return json::Value::object({{"saved", false}, {"updated", purpose.tab}});
    }
    // Reached when the tab is among the review's ids but has no row.
    return failure("document is not part of this close dialog");
}

// The shared ending for purposes that need just a path: a cancel sends no command.
DialogReply run_with_path(AppState& state, std::string_view command, const std::optional<std::string>& path)
{
    if (!path)
        return cancelled();
    return dispatch_command(state, command, json::Value::object({{"path", *path}}));
}

// Says how an export to `path` ended, and passes its reply on.
DialogReply notice_export(AppState& state, DialogReply reply, const std::string& path)
{
    show_notice(state, reply ? "Exported " + path : reply.error());
    return reply;
}

DialogReply answer_print_pdf(AppState& state, const PrintPdfPurpose& purpose, const std::optional<std::string>& path)
{
    if (!path)
        return cancelled();
    // Options that are not an object are replaced by an empty one, since the path has to be set as
    // a member. A path already in them is overwritten.
    json::Value options = purpose.options.is_object() ? purpose.options : json::Value::object();
    options.set("path", json::Value(*path));
    return notice_export(state, dispatch_command(state, "file.printPdf", options), *path);
}

DialogReply answer_template(AppState& state, const std::optional<std::string>& path)
{
    // The earlier pick is dropped first, so a cancel or an empty path clears it and the reply
    // holds null.
    state.picked_template.reset();
    if (path && !path->empty())
        state.picked_template = *path;
    return json::Value::object({{"picked", state.picked_template ? json::Value(*state.picked_template) : json::Value()}});
}

// Passes the path through a slot that the asking side also holds, hence the lock. The slot is
// emptied first, so a cancel leaves no old path behind. The reply is the same for a pick and a
// cancel; only the slot tells them apart.
DialogReply answer_dictionary(const DictionaryFilePurpose& purpose, const std::optional<std::string>& path)
{
    if (purpose.slot) {
        std::lock_guard lock(purpose.slot->mutex);
        purpose.slot->path.reset();
        if (path && !path->empty())
            purpose.slot->path = *path;
    }
    return json::Value::object({{"picked", true}});
}

DialogReply answer_compare(AppState& state, const CompareFilePurpose& purpose, const std::optional<std::string>& path)
{
    if (!path)
        return cancelled();
    // The path goes to a file field of the Compare and Combine dialog when that dialog is still the
    // open one; otherwise it is dropped.
    compare_file_chosen(state, !purpose.second, *path);
    return json::Value::object({{"picked", true}});
}

// Null and an empty object both mean that the command came without parameters. An array or a text
// counts as having some.
bool has_no_parameters(const json::Value& params)
{
    return params.is_null() || (params.is_object() && params.as_object()->empty());
}

// A path that is missing, not a text or only blanks is no destination, so "  " still brings up the
// dialog.
bool has_destination(const json::Value& params)
{
    const json::Value* path = params.get("path");
    return path && path->is_string() && !base::trim_whitespace(path->str()).empty();
}

}

void show_notice(AppState& state, std::string text)
{
    state.status_notice_ms = now_millis();
    // The list takes a copy before the text is moved into status_notice; the other way round it
    // would get an emptied string.
    state.notices.push_back(text);
    state.status_notice = std::move(text);
}

// Accepts two signs of success: "saved" must be the boolean true, while "downloaded" counts by
// being there, whatever its value. An error or a reply that is not an object is no save.
bool reply_says_saved(const DialogReply& reply)
{
    if (!reply || !reply->is_object())
        return false;
    const json::Value* saved = reply->get("saved");
    return (saved && saved->is_bool() && saved->boolean()) || reply->get("downloaded");
}

// Differs from the ordinary Save As by createNew, which asks for a new file instead of writing
// over one.
DialogReply save_to_new_file(AppState& state, const std::string& path)
{
    return dispatch_command(state, "file.save", json::Value::object({{"createNew", true}, {"path", path}}));
}

// Keeps the document's own extension, lower-cased, only when it is a Word package format. A
// document without a file, or one opened from another format, is offered as .docx, so "Notes"
// becomes "Notes.docx".
std::string save_as_suggested_name(const AppState& state)
{
    std::string name = untitled_document_name(state.session, state.display_name);
    std::string extension = "docx";
    if (state.session.file_path) {
        const std::string ext = base::to_ascii_lower(path_extension(*state.session.file_path));
        if (formats::is_word_package(ext))
            extension = ext;
    }
    return name + "." + extension;
}

// The single place where an answer meets its purpose, for native, built-in and scripted dialogs
// alike. std::visit needs a handler for each alternative, so a new purpose does not compile until
// it is handled here.
DialogReply handle_file_dialog_answer(AppState& state, const FileDialogPurpose& purpose,
                                      const std::optional<std::string>& path)
{
    return std::visit(base::overloaded{
                          [&](const OpenDocumentPurpose&) {
                              // Until the tabs are ready the file is opened directly. After that
                              // open_document_or_ask takes over. A cancel goes through
                              // run_with_path too, which turns it into the cancelled reply.
                              if (!path || !state.workspace.tabs_ready)
                                  return run_with_path(state, "file.open", path);
                              return open_document_or_ask(state, json::Value::object({{"path", *path}}));
                          },
                          [&](const InsertPicturePurpose&) { return run_with_path(state, "insert.picture", path); },
                          [&](const SaveAsPurpose& p) { return answer_save_as(state, p, path); },
                          [&](const CloseSaveLocationPurpose& p) { return answer_close_location(state, p, path); },
                          [&](const ExportPurpose& p) {
                              return export_copy_flow(state, p.format, p.tab, p.generation, path);
                          },
                          [&](const PrintPdfPurpose& p) { return answer_print_pdf(state, p, path); },
                          [&](const RecipientListPurpose&) {
                              // A workbook of several sheets asks which one through Select Table.
                              return path ? apply_recipients(state, json::Value::object({{"path", *path}})) : cancelled();
                          },
                          [&](const AddFontPurpose&) { return run_with_path(state, "font.add", path); },
                          [&](const TemplateFilePurpose&) { return answer_template(state, path); },
                          [&](const DictionaryFilePurpose& p) { return answer_dictionary(p, path); },
                          [&](const CompareFilePurpose& p) { return answer_compare(state, p, path); },
                          [&](const RecoverySavePurpose& p) {
                              return start_recovery_save(state, p.id, p.generation, path);
                          },
                          [&](const TextFromImagePurpose&) { return text_from_image_file_chosen(state, path); },
                          [&](const FeedbackExportPurpose&) { return feedback_export_chosen(state, path); },
                          [&](const RecentCopyPurpose& p) {
                              return filetab::recent_copy_chosen(state, p.key, p.sequence, path);
                          },
                      },
                      purpose);
}

// Starts a dialog for a purpose, or answers it on the spot. With a launcher the request is sent
// and stays pending; without one the answer hooks supply the path at once. state.file_dialog_hooks
// must be set, since it is used unchecked.
FileDialogOutcome open_file_dialog(AppState& state, FileDialogRequest request, FileDialogPurpose purpose)
{
    // A second dialog would overwrite the pending one and its purpose would never be answered, so
    // the new request is refused with a notice.
    if (state.pending_file_dialog) {
        base::log::debug(kLog, "file dialog already open; ignoring " + request_debug_text(request));
        show_notice(state, std::string(tr_noop("A file dialog is already open.")));
        return DialogIgnored{};
    }
    const FileDialogHooks& hooks = *state.file_dialog_hooks;
    if (hooks.launcher) {
        auto receiver = hooks.launcher(request);
        state.pending_file_dialog = std::make_unique<PendingFileDialog>(PendingFileDialog{std::move(receiver), std::move(request), std::move(purpose)});
        // Polled at once, because the launcher may already have replied; the caller then gets the
        // result now instead of a frame later.
        FileDialogOutcome polled = poll_file_dialog(state);
        if (std::holds_alternative<DialogNothing>(polled))
            return DialogStarted{};
        return polled;
    }
    // A hook that is not set leaves the path empty, so the purpose is handled as cancelled.
    std::optional<std::string> path;
    if (const auto* open = std::get_if<OpenFileRequest>(&request)) {
        if (hooks.open_answer)
            path = hooks.open_answer(open->purpose);
    } else {
        const std::string& name = std::holds_alternative<SaveFileRequest>(request)
                                      ? std::get<SaveFileRequest>(request).name
                                      : std::get<SaveFileInRequest>(request).name;
        if (hooks.save_answer)
            path = hooks.save_answer(name);
    }
    return handle_file_dialog_answer(state, purpose, path);
}

// Meant to be called repeatedly, as it does not wait. It returns DialogNothing while there is no
// dialog or no reply, DialogStarted when the built-in browser takes over, and otherwise the reply
// of the finished purpose.
FileDialogOutcome poll_file_dialog(AppState& state)
{
    if (!state.pending_file_dialog)
        return DialogNothing{};
    auto received = state.pending_file_dialog->receiver.try_recv();
    // A closed channel is not listed here: it carries on with no path, so a dialog whose thread
    // never started ends as a cancel and does not stay pending for good.
    if (received.status == base::chan::RecvStatus::Empty || received.status == base::chan::RecvStatus::TimedOut)
        return DialogNothing{};
    // Both are moved out and the pending entry is cleared before the answer is handled. Handling
    // can run a command that opens another dialog, which would be refused while this one still
    // counted as open.
    FileDialogPurpose purpose = std::move(state.pending_file_dialog->purpose);
    FileDialogRequest request = std::move(state.pending_file_dialog->request);
    state.pending_file_dialog.reset();
    std::optional<std::string> path;
    std::optional<std::string> unavailable_text;
    if (received.status == base::chan::RecvStatus::Ok) {
        if (const auto* unavailable = std::get_if<FileDialogUnavailable>(&*received.value)) {
            base::log::warn(kLog, "no system file dialog (" + unavailable->text + "); showing the built-in file browser");
            if (state.draws_file_browser) {
                // The request and purpose move on to the browser, so the purpose is not handled
                // here; its answer is still to come.
                open_file_browser(state, std::move(request), std::move(purpose), true);
                return DialogStarted{};
            }
            // Nothing draws a browser here: say so, and let the purpose see a cancel so that
            // whatever waits on it (a close-time save) goes on instead of waiting for good.
            unavailable_text = unavailable->text;
        } else {
            path = std::get<FileDialogPicked>(*received.value).path;
        }
    }
    DialogReply reply = handle_file_dialog_answer(state, purpose, path);
    // Said last, so that the cancel's own notice does not hide why nothing was shown.
    if (unavailable_text)
        show_notice(state, *unavailable_text);
    return reply;
}

namespace {

// A host that picks files itself (a test, an embedding program) is asked by the kind's name;
// otherwise the native dialog opens for the purpose.
void pick_file(AppState& state, std::string_view kind, FileDialogPurpose purpose)
{
    // The host is told only the kind. The purpose is dropped, so acting on the picked file is up
    // to the host.
    if (state.file_dialog_hooks->host_file_picker) {
        state.file_dialog_hooks->host_file_picker(kind);
        return;
    }
    (void)open_file_dialog(state, OpenFileRequest{std::string(kind)}, std::move(purpose));
}

}

// The kind given by this and the next three functions also chooses the filters in open_filters;
// "document" has no entry there and gets the default document set.
void open_document_dialog(AppState& state) { pick_file(state, "document", OpenDocumentPurpose{}); }

void insert_picture_dialog(AppState& state) { pick_file(state, "picture", InsertPicturePurpose{}); }

void add_font_dialog(AppState& state) { pick_file(state, "font", AddFontPurpose{}); }

void recipient_list_dialog(AppState& state) { pick_file(state, "recipients", RecipientListPurpose{}); }

void save_as_dialog(AppState& state)
{
    (void)save_as_dialog_for(state, SaveAsPurpose{SaveAsPlain{}});
}

// The suggested name comes from the active document at the time of asking. The caller's purpose
// decides whether a command follows the save.
FileDialogOutcome save_as_dialog_for(AppState& state, FileDialogPurpose purpose)
{
    return open_file_dialog(state, SaveFileRequest{save_as_suggested_name(state)}, std::move(purpose));
}

// Maps an export format to its file extension: "pdf-compact" gives "pdf", while "png" gives
// itself. In that last case the result is a view of the argument, so it must not outlive the
// caller's text.
std::string_view export_extension(std::string_view format)
{
    if (format == "pdf-compact" || format == "pdf-bilevel")
        return "pdf";
    if (format == "wordml2003")
        return "xml";
    return format;
}

// Notes the tab and generation along with the format, so that export_copy_flow can tell whether
// the document changed while the dialog was open. "pdf-bilevel" suggests a .pdf name, but the
// purpose keeps the full format name.
void export_format_by_name(AppState& state, std::string_view format)
{
    const std::string name =
        untitled_document_name(state.session, state.display_name) + "." + std::string(export_extension(format));
    (void)open_file_dialog(state, SaveFileRequest{name},
                           ExportPurpose{std::string(format), state.workspace.active_tab, state.session.generation});
}

json::Value print_options_json(const AppState&)
{
    // There is no print panel yet to change them: these are its starting choices.
    return json::Value::object({{"collate", true}, {"copies", 1}, {"parity", "all"}, {"range", "all"}});
}

// The print options are taken when the dialog opens and travel in the purpose; answer_print_pdf
// adds the path to them.
void print_pdf_dialog(AppState& state)
{
    const std::string name = untitled_document_name(state.session, state.display_name) + ".pdf";
    (void)open_file_dialog(state, SaveFileRequest{name}, PrintPdfPurpose{print_options_json(state)});
}

// The black-and-white copy has no engine command: the pages go through the JBIG2 encoder the
// Options name, and the bytes are written as every export's are.
DialogReply export_bilevel_pdf(AppState& state, const std::string& path)
{
    engine::ExportOptions options;
    // The whole PDF is made in memory first, so an encoder error returns before the target file is
    // touched.
    auto pdf = engine::bilevel_pdf_export(state.session.document, options, text_setting(state.ui, kJbig2EncoderKey));
    if (!pdf)
        return failure(pdf.error());
    if (auto written = engine::automation_write_file(path, *pdf, base::kDocumentSave); !written)
        return failure(path + ": " + written.error().message());
    return json::Value::object({{"path", path}});
}

DialogReply export_copy_flow(AppState& state, std::string_view format, std::uint64_t tab, std::uint64_t generation,
                             const std::optional<std::string>& path)
{
    if (!path)
        return cancelled();
    // Both must match: another tab may be active, or the same tab may hold a different document.
    // Exporting then would write the wrong content under the chosen name.
    if (tab != state.workspace.active_tab || generation != state.session.generation) {
        show_notice(state, std::string(tr_noop("The export was cancelled because the active document changed.")));
        return cancelled();
    }
    // Handled before the commands below because this format is made here; the same notice is still
    // shown.
    if (format == "pdf-bilevel")
        return notice_export(state, export_bilevel_pdf(state, *path), *path);
    DialogReply reply;
    if (format == "png") {
        reply = dispatch_command(state, "file.exportPng", json::Value::object({{"path", *path}}));
    } else {
        // The path alone is enough for formats such as docx or pdf. Three names need more:
        // "pdf-compact" sets a flag, "wordml2003" is passed on as the format, and "xml" is sent as
        // "flatopc".
        json::Value params = json::Value::object({{"path", *path}});
        if (format == "pdf-compact")
            params.set("compactPdf", json::Value(true));
        else if (format == "wordml2003")
            params.set("format", json::Value("wordml2003"));
        else if (format == "xml")
            params.set("format", json::Value("flatopc"));
        reply = dispatch_command(state, "file.exportCopy", params);
    }
    return notice_export(state, std::move(reply), *path);
}

namespace {

// Tells the caller of a command that a dialog is open and its result will come later; the key says
// which one.
DialogReply pending_dialog(std::string_view key)
{
    return json::Value::object({{"pending", key}});
}

// Opens the document picker and turns the outcome into a command reply: the result itself when the
// answer came at once, an error when another dialog is open, and otherwise "pending".
DialogReply choose_document_to_open(AppState& state)
{
    if (state.file_dialog_hooks->host_file_picker) {
        state.file_dialog_hooks->host_file_picker("document");
        return pending_dialog("openFileDialog");
    }
    FileDialogOutcome outcome = open_file_dialog(state, OpenFileRequest{"document"}, OpenDocumentPurpose{});
    if (auto* reply = std::get_if<DialogReply>(&outcome))
        return std::move(*reply);
    if (std::holds_alternative<DialogIgnored>(outcome))
        return failure("A file dialog is already open.");
    return pending_dialog("openFileDialog");
}

InterfaceResult open_file_dialog_command(AppState& state, std::string_view, const json::Value&)
{
    return window_answer(choose_document_to_open(state));
}

// Replies "pending" whatever happened, since recipient_list_dialog passes no outcome back.
InterfaceResult open_recipient_list_command(AppState& state, std::string_view, const json::Value&)
{
    recipient_list_dialog(state);
    return window_answer(pending_dialog("openRecipientList"));
}

// The built-in browser for a purpose; asked while one is open, that one stays as it is.
InterfaceResult file_browser_command(AppState& state, std::string_view, const json::Value& params)
{
    // A missing purpose means a document; one that is not a text is refused before a browser is
    // opened.
    std::string purpose = "document";
    if (const json::Value* given = params.get("purpose")) {
        if (!given->is_string())
            return window_answer(failure("purpose must be a text"));
        purpose = given->str();
    }
    open_file_browser_for(state, purpose);
    // Reports whether a browser is open after the call, which is also true for one that was open
    // before.
    return window_answer(json::Value::object({{"open", state.file_browser != nullptr}}));
}

constexpr InterfaceCommandSpec kFileDialogCommands[] = {
    {"ui.openFileDialog", "{}", nullptr, open_file_dialog_command},
    {"ui.openRecipientList", "{}", nullptr, open_recipient_list_command},
    {"ui.fileBrowser", "{purpose?: document | save | picture | recipients}", nullptr, file_browser_command},
};

}

// The span points at a constant table that lasts as long as the program, so callers may keep it.
std::span<const InterfaceCommandSpec> file_dialog_commands()
{
    return kFileDialogCommands;
}

// Catches file commands that came without a destination and opens the matching dialog. None means
// that the command is not one of these, or has what it needs, and is left to the caller.
std::optional<DialogReply> file_dialog_command(AppState& state, std::string_view id, const json::Value& params)
{
    // Open, Save As, and Save of a document that has no file yet, asked for without a path (their
    // keys, a button): the file dialog asks where.
    const bool without_path = has_no_parameters(params);
    // A plain Save of a document that has a file does not match and falls through to none, so no
    // dialog appears for it.
    if (without_path && (id == "file.saveAs" || (id == "file.save" && !state.session.file_path))) {
        FileDialogOutcome outcome = save_as_dialog_for(state, SaveAsPurpose{SaveAsPlain{}});
        // The dialog may have been answered at once; the caller then gets the save's own reply and
        // not "pending".
        if (auto* reply = std::get_if<DialogReply>(&outcome))
            return std::move(*reply);
        if (std::holds_alternative<DialogIgnored>(outcome))
            return failure("A file dialog is already open.");
        return pending_dialog("saveAs");
    }
    if (id == "file.open" && without_path)
        return choose_document_to_open(state);
    // Tests for a usable path and not for empty parameters, so it also asks when only other
    // parameters were given. That is why it comes before the general check below.
    if (id == "file.exportPdf" && !has_destination(params)) {
        export_format_by_name(state, "pdf");
        return pending_dialog("exportPdf");
    }
    // From here on any parameter at all means that the command is left as it is.
    if (!has_no_parameters(params))
        return std::nullopt;
    if (id == "file.exportCopy") {
        // An export copy with no format named is offered as docx.
        export_format_by_name(state, "docx");
        return pending_dialog("exportCopy");
    }
    if (id == "file.exportPng") {
        export_format_by_name(state, "png");
        return pending_dialog("exportPng");
    }
    if (id == "file.printPdf") {
        print_pdf_dialog(state);
        return pending_dialog("printPdf");
    }
    return std::nullopt;
}

}
