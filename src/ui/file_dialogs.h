#pragma once

// The interface's file dialogs: a feature says which dialog it wants and what the answer is for;
// the dialog runs on a thread of the shell, the interface keeps one pending slot, polls it once
// per frame without blocking and carries out the purpose when the answer comes.

#include "base/chan.h"
#include "json/value.h"
#include "ui/file_dialog_runner.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <functional>
#include <optional>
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
struct AddFontPurpose {};
using FileDialogPurpose =
    std::variant<OpenDocumentPurpose, InsertPicturePurpose, SaveAsPurpose, CloseSaveLocationPurpose, AddFontPurpose>;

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
void save_as_dialog(AppState& state);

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
