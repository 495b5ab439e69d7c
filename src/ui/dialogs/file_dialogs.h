#pragma once

// The interface's file dialogs: a feature says which dialog it wants and what the answer is for;
// the dialog runs on a thread of the shell, the interface keeps one pending slot, polls it once
// per frame without blocking and carries out the purpose when the answer comes.

#include "base/chan.h"
#include "json/value.h"
#include "ui/dialogs/file_dialog_runner.h"
#include "ui/shell/interface_command.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace calvera::ui {

struct AppState;

// Save As whose reply says whether the document was saved.
struct SaveAsPlain {};
// Save As that continues with a command once the document `document` (its generation) is saved.
struct SaveAsThenRun {
    std::string command;
    json::Value args;
    std::uint64_t document = 0;
};
using SaveAsKind = std::variant<SaveAsPlain, SaveAsThenRun>;

struct OpenDocumentPurpose {};
struct InsertPicturePurpose {};
struct SaveAsPurpose {
    SaveAsKind kind;
};
// A Save As location chosen for one row of the close review.
struct CloseSaveLocationPurpose {
    std::uint64_t review_id = 0;
    std::uint64_t tab = 0;
    std::uint64_t generation = 0;
};
// A copy of the active document in one of the export formats ("pdf", "pdf-compact", "docx", "png"
// ...); the tab and generation say which document, as it was when the dialog opened.
struct ExportPurpose {
    std::string format;
    std::uint64_t tab = 0;
    std::uint64_t generation = 0;
};
// The print panel's choices as "file.printPdf" takes them; the chosen path joins them as "path".
struct PrintPdfPurpose {
    json::Value options;
};
// A mail-merge recipient list to load.
struct RecipientListPurpose {};
struct AddFontPurpose {};
// A template file for the template dialog, which reads the picked-template slot.
struct TemplateFilePurpose {};
// The path the custom dictionary's import or export waits for: the dialog that asked holds the
// other handle and reads it once the answer is in.
struct DictionarySlot {
    std::mutex mutex;
    std::optional<std::string> path;
};
struct DictionaryFilePurpose {
    std::shared_ptr<DictionarySlot> slot;
};
// The other document of Compare or Combine: `second` says which of the dialog's two file fields
// takes the path.
struct CompareFilePurpose {
    bool second = false;
};
// Where a previewed recovery copy goes: the copy and the preview request it was asked for.
struct RecoverySavePurpose {
    std::string id;
    std::uint64_t generation = 0;
};
// The picture Text from Image recognises.
struct TextFromImagePurpose {};
// Where the previewed feedback batch is written.
struct FeedbackExportPurpose {};
// Where the copy of one Recent work row goes, for the save batch of sequence `sequence`.
struct RecentCopyPurpose {
    std::string key;
    std::uint64_t sequence = 0;
};
using FileDialogPurpose =
    std::variant<OpenDocumentPurpose, InsertPicturePurpose, SaveAsPurpose, CloseSaveLocationPurpose, ExportPurpose,
                 PrintPdfPurpose, RecipientListPurpose, AddFontPurpose, TemplateFilePurpose, DictionaryFilePurpose,
                 CompareFilePurpose, RecoverySavePurpose, TextFromImagePurpose, FeedbackExportPurpose,
                 RecentCopyPurpose>;

struct PendingFileDialog {
    base::chan::Receiver<FileDialogReply> receiver;
    FileDialogRequest request;
    FileDialogPurpose purpose;
};

// The hooks the application state is given when it is built; any of them may be absent.
struct FileDialogHooks {
    FileDialogRequester launcher;
    std::function<std::optional<std::string>(std::string_view kind)> open_answer;
    std::function<std::optional<std::string>(std::string_view suggested_name)> save_answer;
    std::function<void(std::string_view kind)> host_file_picker;
};

using DialogReply = tl::expected<json::Value, std::string>;

struct DialogIgnored {};
struct DialogStarted {};
struct DialogNothing {};
using FileDialogOutcome = std::variant<DialogReply, DialogIgnored, DialogStarted, DialogNothing>;

[[nodiscard]] FileDialogOutcome open_file_dialog(AppState& state, FileDialogRequest request, FileDialogPurpose purpose);
[[nodiscard]] FileDialogOutcome poll_file_dialog(AppState& state);
[[nodiscard]] DialogReply handle_file_dialog_answer(AppState& state, const FileDialogPurpose& purpose,
                                                    const std::optional<std::string>& path);

void open_document_dialog(AppState& state);
void insert_picture_dialog(AppState& state);
void add_font_dialog(AppState& state);
void recipient_list_dialog(AppState& state);
void save_as_dialog(AppState& state);
[[nodiscard]] FileDialogOutcome save_as_dialog_for(AppState& state, FileDialogPurpose purpose);

// The file name extension an export format writes: the format's own name but for the PDF variants
// and Word 2003 XML.
[[nodiscard]] std::string_view export_extension(std::string_view format);
// Asks where to export the active document in `format`; the answer runs the export.
void export_format_by_name(AppState& state, std::string_view format);
// Asks where to print the active document to PDF with the print panel's choices.
void print_pdf_dialog(AppState& state);
// The print panel's choices as "file.printPdf" parameters, without the path.
[[nodiscard]] json::Value print_options_json(const AppState& state);
// Carries out an export whose destination was chosen: nothing is written when the dialog was
// cancelled or when the document it was asked for is no longer the active one as it was.
[[nodiscard]] DialogReply export_copy_flow(AppState& state, std::string_view format, std::uint64_t tab,
                                           std::uint64_t generation, const std::optional<std::string>& path);

// "ui.openFileDialog" (the dialog for opening a document) and "ui.openRecipientList".
[[nodiscard]] std::span<const InterfaceCommandSpec> file_dialog_commands();

// Open, Save and Save As without a path, and the export and print commands that arrive without a
// destination, open the file dialog instead of running. None when the command is to run as given.
[[nodiscard]] std::optional<DialogReply> file_dialog_command(AppState& state, std::string_view id,
                                                             const json::Value& params);

// The active tab's display name followed by the extension of its file when that is a Word
// document's, else ".docx".
[[nodiscard]] std::string save_as_suggested_name(const AppState& state);

// "file.save" to a path that must not exist yet.
[[nodiscard]] DialogReply save_to_new_file(AppState& state, const std::string& path);

// A reply counts as saved when "saved" is true or the bytes were handed over for download.
[[nodiscard]] bool reply_says_saved(const DialogReply& reply);

// Shows the text as the status notice, replacing the previous one.
void show_notice(AppState& state, std::string text);

}
