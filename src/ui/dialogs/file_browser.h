#pragma once

// The program's own file chooser. It stands in for the desktop's when no system file dialog can be
// shown, and scripts open it with "ui.fileBrowser". It only names a file: whatever asked for the
// choice opens or writes it. Everything here runs on the interface thread; the folder is read when
// it changes, never watched.

#include "ui/dialogs/file_dialog_runner.h"
#include "ui/dialogs/file_dialogs.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::ui {

struct FolderEntry {
    std::string name;             // the file name as text, bytes that are not UTF-8 replaced
    std::filesystem::path path;   // the folder joined with the raw name, as the system gave it
    bool is_dir = false;          // folders and links that lead to folders
    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

struct FolderListing {
    std::vector<FolderEntry> entries;  // folders first, then by lower-cased name
    bool cut_short = false;            // the listing stopped at one of its limits
    std::optional<std::string> error;  // the system's text for a folder that could not be read
};

// A folder is read at most this far, and at most this many entries are kept, so that a huge
// folder costs a bounded part of one frame.
struct ListingLimits {
    std::size_t read = 100000;
    std::size_t kept = 5000;
};

struct NoNotice {
    friend bool operator==(const NoNotice&, const NoNotice&) = default;
};
struct NotFoundNotice {
    std::string name;  // what the user typed, trimmed
    friend bool operator==(const NotFoundNotice&, const NotFoundNotice&) = default;
};
struct AlreadyExistsNotice {
    std::filesystem::path path;  // what a second Save would overwrite
    friend bool operator==(const AlreadyExistsNotice&, const AlreadyExistsNotice&) = default;
};
using BrowserNotice = std::variant<NoNotice, NotFoundNotice, AlreadyExistsNotice>;

struct BrowserStillOpen {};
struct BrowserCancelled {};
struct BrowserChosen {
    std::filesystem::path path;
};
using BrowserOutcome = std::variant<BrowserStillOpen, BrowserCancelled, BrowserChosen>;

struct FileBrowserState {
    BrowserNotice notice;
    std::filesystem::path folder;
    std::string folder_text;  // the folder box, edited freely until the folder changes
    std::string typed_name;   // the file-name box; it survives navigation
    std::vector<FileFilter> filters;
    std::size_t filter_index = 0;  // out of range means no filter, which keeps only folders
    FolderListing listing;
    std::optional<std::filesystem::path> selection;
    FileDialogRequest request;
    FileDialogPurpose purpose;
    bool show_notice = false;  // it replaces a system dialog that could not be shown
    bool focus_name = true;    // the file-name box takes focus on the first frame
};

// The file-type choices of a request: by kind for opening, the suggested name's extension and
// "All files" for saving. Names are catalogue keys.
[[nodiscard]] std::vector<FileFilter> browser_filters(const FileDialogRequest& request);
// The extension of the last component of a suggested save name, when it has one.
[[nodiscard]] std::optional<std::string> save_name_extension(std::string_view name);

[[nodiscard]] FolderListing list_folder(const std::filesystem::path& folder, const std::vector<std::string>& patterns,
                                        ListingLimits limits = {});

[[nodiscard]] FileBrowserState new_file_browser(FileDialogRequest request, FileDialogPurpose purpose,
                                                const std::filesystem::path& start, bool show_notice,
                                                ListingLimits limits = {});
void browse_to_folder(FileBrowserState& state, const std::filesystem::path& folder, ListingLimits limits = {});
// Chooses another file type and lists the folder again.
void choose_browser_filter(FileBrowserState& state, std::size_t index);
// A click on a row: it becomes the selection, and a file's name goes into the name box.
void select_browser_entry(FileBrowserState& state, const FolderEntry& entry);
// The name box was edited: the selection and any notice no longer apply.
void browser_name_edited(FileBrowserState& state);
// Open, Save, Enter or a double click on a file; may list a folder, set a notice or choose.
[[nodiscard]] BrowserOutcome accept_file_browser(FileBrowserState& state);

[[nodiscard]] bool browser_saves(const FileBrowserState& state);

// The text typed into a box as a path: none for empty text, "~" for the home folder, anything
// else joined to `folder` (an absolute text replaces it).
[[nodiscard]] std::optional<std::filesystem::path> resolve_typed_path(const std::filesystem::path& folder,
                                                                      std::string_view text);
// HOME, or USERPROFILE only when HOME is not set at all; a set but empty value is no home.
[[nodiscard]] std::optional<std::filesystem::path> home_folder();

struct BrowserMessage {
    std::string text;  // translated and filled
    bool error = false;
};
// The line under the list: a notice, a folder that can't be read, or a listing cut short.
[[nodiscard]] std::optional<BrowserMessage> browser_message(const FileBrowserState& state);

// Where a browser starts: the request's own folder, the folder last browsed, the document's
// folder, the home folder, the working folder, "/", the first that is an existing folder.
[[nodiscard]] std::filesystem::path browser_start_folder(const std::optional<std::string>& request_folder,
                                                         const std::optional<std::string>& last_browsed,
                                                         const std::optional<std::string>& document_path);

// The browser of the application state, one at a time. `open_file_browser_for` is what
// "ui.fileBrowser" runs: "save", "recipients", "picture", anything else a document to open.
void open_file_browser_for(AppState& state, std::string_view purpose);
void open_file_browser(AppState& state, FileDialogRequest request, FileDialogPurpose purpose, bool fallback);
// Closes the browser, remembers its folder and delivers the choice (none: cancelled).
void finish_file_browser(AppState& state, const std::optional<std::filesystem::path>& chosen);
// Draws the browser for this frame when one is open, and finishes it once the user chose.
void show_file_browser(AppState& state);

}
