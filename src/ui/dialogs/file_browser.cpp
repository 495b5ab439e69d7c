/*
 * Backs an in-program file browser for opening and saving. new_file_browser builds the state from
 * a request, and browse_to_folder is the one place that refills it with a fresh listing. User
 * actions change that shared state through select_browser_entry, browser_name_edited and
 * choose_browser_filter, and accept_file_browser then either moves to another folder, leaves a
 * notice or returns the chosen path. The notice doubles as memory: a save over an existing file
 * needs two accepts in a row for the same path, so whatever changes the choice in between must
 * clear it. browser_message turns the notice or the listing's condition into text.
 */
#include "ui/dialogs/file_browser.h"

#include "base/case_map.h"
#include "base/env.h"
#include "base/utf8.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

namespace calvera::ui {

namespace {

namespace fs = std::filesystem;

// unique_ptr skips its deleter for a null pointer, so a failed opendir never reaches closedir,
// while every early exit from the reading loop still closes the folder.
struct DirClose {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirClose>;

constexpr std::string_view kAllFiles = tr_noop("All files");

// The text after the last dot, when the dot is not the name's first character and the rest is
// valid UTF-8: "a.tar.gz" has "gz", ".profile" has none.
std::optional<std::string_view> name_extension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    // A trailing dot gives an empty extension rather than none: "a." yields "", which
    // save_name_extension has to turn down itself.
    const std::string_view ext = name.substr(dot + 1);
    if (!base::utf8::is_valid(ext))
        return std::nullopt;
    return ext;
}

// "*" must be tested first because it also lets in names without an extension. Other patterns are
// bare extensions without a dot, compared with the last one only, so "docx" admits "A.DOCX". An
// empty list admits no file.
bool admits(const std::vector<std::string>& patterns, std::string_view name)
{
    if (std::ranges::find(patterns, "*") != patterns.end())
        return true;
    const auto ext = name_extension(name);
    if (!ext)
        return false;
    return std::ranges::any_of(patterns, [&](const std::string& p) { return base::equals_ignore_ascii_case(p, *ext); });
}

// The error_code overload keeps a missing or unreadable path from throwing; it simply counts as no
// folder.
bool is_existing_folder(const fs::path& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

// For display only. Bytes that are not UTF-8 are lost here, so file operations must go on using
// the path itself.
std::string lossy(const fs::path& path) { return base::utf8::decode_lossy(path.native()); }

std::vector<std::string> chosen_patterns(const FileBrowserState& state)
{
    return state.filter_index < state.filters.size() ? state.filters[state.filter_index].extensions
                                                     : std::vector<std::string>{};
}

}

// Only the last path component counts, so "v1.2/letter" has no extension although a dot appears
// earlier.
std::optional<std::string> save_name_extension(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (last == "..")
        return std::nullopt;
    const auto ext = name_extension(last);
    if (!ext || ext->empty())
        return std::nullopt;
    return std::string(*ext);
}

std::vector<FileFilter> browser_filters(const FileDialogRequest& request)
{
    // Both save requests carry a suggested name and an open request has none, so an empty result
    // also means the request is for opening.
    const auto suggested = [&]() -> std::optional<std::string> {
        if (const auto* save = std::get_if<SaveFileRequest>(&request))
            return save->name;
        if (const auto* save_in = std::get_if<SaveFileInRequest>(&request))
            return save_in->name;
        return std::nullopt;
    }();
    if (suggested) {
        // For "letter.docx" this gives "*.docx" and then all files. The first filter is the one
        // selected at the start, and accept_file_browser appends its extension to a bare name.
        std::vector<FileFilter> out;
        if (auto ext = save_name_extension(*suggested))
            out.push_back({"*." + *ext, {*ext}});
        out.push_back({std::string(kAllFiles), {"*"}});
        return out;
    }
    // std::get throws for any other alternative, so a new kind of save request must be handled in
    // the lambda above before control gets here.
    const std::string& kind = std::get<OpenFileRequest>(request).purpose;
    if (kind == "font")
        return {{std::string(tr_noop("Fonts")), {"ttf", "otf", "ttc", "otc", "woff", "woff2"}}};
    if (kind == "recipients")
        return {{std::string(tr_noop("Recipient lists")), {"csv", "tsv", "txt", "xlsx", "xlsm", "xls", "ods"}},
                {std::string(kAllFiles), {"*"}}};
    if (kind == "picture")
        return {{std::string(tr_noop("Pictures")), {"png", "jpg", "jpeg", "gif", "webp", "bmp", "wmf", "emf"}}};
    return {{std::string(tr_noop("Documents")),
             {"docx", "docm", "dotx", "dotm", "doc", "dot", "odt", "rtf", "txt", "md", "html", "htm", "tex", "json",
              "xml"}},
            {std::string(tr_noop("Word document")), {"docx"}},
            {std::string(kAllFiles), {"*"}}};
}

FolderListing list_folder(const fs::path& folder, const std::vector<std::string>& patterns, ListingLimits limits)
{
    FolderListing listing;
    DirHandle dir(opendir(folder.c_str()));
    if (!dir) {
        listing.error = std::system_category().message(errno);
        return listing;
    }
    std::size_t read = 0;
    while (true) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry)
            break;  // the end, or a read error the listing cannot step past
        // Counts every entry read, hidden and filtered ones included, so a huge folder with few
        // matches still stops. With a limit of 3, the fourth entry ends the loop and marks the
        // listing as cut short.
        if (++read > limits.read) {
            listing.cut_short = true;
            break;
        }
        const std::string_view raw = entry->d_name;
        if (raw.starts_with('.'))
            continue;
        const fs::path path = folder / std::string(raw);
        bool is_dir = entry->d_type == DT_DIR;
        bool is_link = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems do not say the type in the entry; the entry's own status does.
            struct stat own {};
            if (lstat(path.c_str(), &own) != 0)
                continue;
            is_link = S_ISLNK(own.st_mode);
            is_dir = S_ISDIR(own.st_mode);
        }
        if (is_link) {
            // A link counts as what it leads to; one whose target cannot be read is a file.
            struct stat target {};
            is_dir = stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        }
        // Folders skip the filter, otherwise the user could not move through them to the files.
        if (!is_dir && !admits(patterns, raw))
            continue;
        // Tested only once another admissible entry turns up, so a folder with exactly the
        // permitted number is not reported as cut short. Sorting comes later, so what is kept
        // depends on the order the system returns entries.
        if (listing.entries.size() >= limits.kept) {
            listing.cut_short = true;
            break;
        }
        listing.entries.push_back(FolderEntry{base::utf8::decode_lossy(raw), path, is_dir});
    }
    // Lower-cased once per entry, not once per comparison.
    struct Keyed {
        std::string key;
        FolderEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(listing.entries.size());
    // Braced initialisers are evaluated left to right, so the key is taken from the name before
    // the entry is moved away.
    for (FolderEntry& e : listing.entries)
        keyed.push_back({base::unicode_lower(e.name), std::move(e)});
    // Folders come before files, then lower-cased names in order. Names that differ only in case
    // have equal keys and keep the order they were read in.
    std::ranges::stable_sort(keyed, [](const Keyed& a, const Keyed& b) {
        if (a.entry.is_dir != b.entry.is_dir)
            return a.entry.is_dir;
        return a.key < b.key;
    });
    listing.entries.clear();
    for (Keyed& k : keyed)
        listing.entries.push_back(std::move(k.entry));
    return listing;
}

// The listing is replaced before the folder is copied, so the argument may be state.folder itself
// but must not refer to a path inside state.listing. A folder that cannot be read still becomes
// the current one, with the error held in the listing.
void browse_to_folder(FileBrowserState& state, const fs::path& folder, ListingLimits limits)
{
    state.listing = list_folder(folder, chosen_patterns(state), limits);
    state.folder = folder;
    state.folder_text = lossy(folder);
    state.selection.reset();
    state.notice = NoNotice{};
}

FileBrowserState new_file_browser(FileDialogRequest request, FileDialogPurpose purpose, const fs::path& start,
                                  bool show_notice, ListingLimits limits)
{
    // Members are initialised in the order written, so the filters are derived from the request
    // before it is moved into the state.
    FileBrowserState state{
        .notice = NoNotice{},
        .folder = start,
        .folder_text = lossy(start),
        .typed_name = {},
        .filters = browser_filters(request),
        .filter_index = 0,
        .listing = {},
        .selection = std::nullopt,
        .request = std::move(request),
        .purpose = std::move(purpose),
        .show_notice = show_notice,
        .focus_name = true,
    };
    if (const auto* save = std::get_if<SaveFileRequest>(&state.request))
        state.typed_name = save->name;
    else if (const auto* save_in = std::get_if<SaveFileInRequest>(&state.request))
        state.typed_name = save_in->name;
    browse_to_folder(state, start, limits);
    return state;
}

void choose_browser_filter(FileBrowserState& state, std::size_t index)
{
    // Choosing the current filter again must not reread the folder, as that would drop the
    // selection and the notice.
    if (index == state.filter_index)
        return;
    state.filter_index = index;
    browse_to_folder(state, state.folder);
}

void select_browser_entry(FileBrowserState& state, const FolderEntry& entry)
{
    state.selection = entry.path;
    // Selecting a folder leaves the typed name alone, so a suggested save name survives moving
    // between folders.
    if (!entry.is_dir)
        state.typed_name = entry.name;
    state.notice = NoNotice{};
}

// Dropping the selection lets the typed text decide on accept, where a selected folder would
// otherwise win.
void browser_name_edited(FileBrowserState& state)
{
    state.selection.reset();
    state.notice = NoNotice{};
}

bool browser_saves(const FileBrowserState& state) { return !std::holds_alternative<OpenFileRequest>(state.request); }

BrowserOutcome accept_file_browser(FileBrowserState& state)
{
    // The selection is taken out of the state first, so the path outlives the reset in
    // browse_to_folder. A selected file falls through to the typed name, which
    // select_browser_entry has already filled in.
    if (auto selected = std::exchange(state.selection, std::nullopt); selected && is_existing_folder(*selected)) {
        browse_to_folder(state, *selected);
        return BrowserStillOpen{};
    }
    auto path = resolve_typed_path(state.folder, state.typed_name);
    if (!path)
        return BrowserStillOpen{};
    if (is_existing_folder(*path)) {
        // The text named the folder just entered, so keeping it would resolve it again inside that
        // folder on the next accept.
        state.typed_name.clear();
        browse_to_folder(state, *path);
        return BrowserStillOpen{};
    }
    std::error_code error;
    if (!browser_saves(state)) {
        if (fs::is_regular_file(*path, error))
            return BrowserChosen{*path};
        state.notice = NotFoundNotice{std::string(base::trim_whitespace(state.typed_name))};
        return BrowserStillOpen{};
    }
    const std::string last = path->filename().native();
    // The search starts at the second character, so ".notes" counts as having no extension while
    // "a.b" and "a." have one.
    const bool has_extension = !last.empty() && last != ".." && last.find('.', 1) != std::string::npos;
    // A name without an extension takes the chosen type's; the empty name and ".." are no file
    // names, so they are left for the write to refuse.
    if (!has_extension && !last.empty() && last != ".." && state.filter_index < state.filters.size()) {
        const std::vector<std::string>& patterns = state.filters[state.filter_index].extensions;
        if (!patterns.empty() && patterns.front() != "*")
            *path += "." + patterns.front();
    }
    // The link itself is examined, not its target, so a link leading nowhere still counts as
    // existing and asks for confirmation.
    const fs::file_status status = fs::symlink_status(*path, error);
    if (error || !fs::exists(status))
        return BrowserChosen{*path};
    // A second accept goes through only for the very path the notice names. The extension is
    // appended before this comparison, so typing "report" with the "docx" filter gives
    // "report.docx" both times and matches.
    if (const auto* exists = std::get_if<AlreadyExistsNotice>(&state.notice); exists && exists->path == *path)
        return BrowserChosen{*path};
    state.notice = AlreadyExistsNotice{*path};
    return BrowserStillOpen{};
}

std::optional<fs::path> resolve_typed_path(const fs::path& folder, std::string_view text)
{
    const std::string_view trimmed = base::trim_whitespace(text);
    if (trimmed.empty())
        return std::nullopt;
    if (trimmed == "~")
        return home_folder();
    if (trimmed.starts_with("~/")) {
        auto home = home_folder();
        if (!home)
            return std::nullopt;
        return *home / std::string(trimmed.substr(2));
    }
    // Joining with an absolute path discards the folder, so "/tmp/a.txt" is used as typed, while
    // "a.txt" lands in the current folder.
    return folder / std::string(trimmed);
}

std::optional<fs::path> home_folder()
{
    std::optional<std::string> value = base::env::get("HOME");
    if (!value)
        value = base::env::get("USERPROFILE");
    if (!value || value->empty())
        return std::nullopt;
    return fs::path(*value);
}

// A notice about the last accept outranks the state of the listing, so only one message shows at a
// time.
std::optional<BrowserMessage> browser_message(const FileBrowserState& state)
{
    if (const auto* missing = std::get_if<NotFoundNotice>(&state.notice)) {
        const std::array<FillArgument, 1> args = {FillArgument{"name", missing->name}};
        return BrowserMessage{tr_fill(tr("{name} wasn't found."), args), true};
    }
    if (const auto* exists = std::get_if<AlreadyExistsNotice>(&state.notice)) {
        const std::string name = lossy(exists->path.filename());
        const std::array<FillArgument, 1> args = {FillArgument{"name", name}};
        return BrowserMessage{tr_fill(tr("{name} already exists. Choose Save again to replace it."), args), true};
    }
    if (state.listing.error) {
        const std::array<FillArgument, 1> args = {FillArgument{"error", *state.listing.error}};
        return BrowserMessage{tr_fill(tr("This folder can't be read: {error}"), args), true};
    }
    if (state.listing.cut_short) {
        const std::string count = std::to_string(state.listing.entries.size());
        const std::array<FillArgument, 1> args = {FillArgument{"count", count}};
        return BrowserMessage{tr_fill(tr("Showing the first {count} items."), args), false};
    }
    return std::nullopt;
}

fs::path browser_start_folder(const std::optional<std::string>& request_folder,
                              const std::optional<std::string>& last_browsed,
                              const std::optional<std::string>& document_path)
{
    if (request_folder && is_existing_folder(*request_folder))
        return *request_folder;
    if (last_browsed && is_existing_folder(*last_browsed))
        return *last_browsed;
    if (document_path) {
        // A bare file name has an empty parent, which is_existing_folder rejects, so the search
        // moves on to the home folder.
        const fs::path parent = fs::path(*document_path).parent_path();
        if (is_existing_folder(parent))
            return parent;
    }
    if (auto home = home_folder())
        return *home;
    std::error_code error;
    fs::path here = fs::current_path(error);
    return error || here.empty() ? fs::path("/") : here;
}

}
