// The built-in file browser's rules without a window: what a folder lists under each file type,
// the limits of a listing, what accepting does with a selection or a typed name, where a browser
// starts, and how the application state opens, keeps and finishes one.

#include "ui/dialogs/file_browser.h"
#include "ui/dialogs/file_dialogs.h"

#include "file_dialogs_fixtures.h"
#include "support/temp_folder.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Creates the file or overwrites it with a single byte. The parent folder must exist; a failed
// write is not reported and shows only in the checks that follow.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

// Turns a listing into one comparable list in its own order, with a slash after folders, so a
// single comparison covers names, kinds and sorting.
std::vector<std::string> names(const FolderListing& listing)
{
    std::vector<std::string> out;
    for (const FolderEntry& e : listing.entries)
        out.push_back(e.name + (e.is_dir ? "/" : ""));
    return out;
}

// Keeps the filters' order, because the position in this list is the index that
// choose_browser_filter takes.
std::vector<std::string> filter_names(const std::vector<FileFilter>& filters)
{
    std::vector<std::string> out;
    for (const FileFilter& f : filters)
        out.push_back(f.name);
    return out;
}

// Sets or unsets a variable for one test and puts the old value back.
class EnvOverride {
public:
    // No value unsets the variable, while an empty string sets it to empty. The home folder tests
    // depend on that difference. The old value is copied before the change, since the pointer from
    // getenv may not survive setenv.
    EnvOverride(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = ::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Locals are destroyed in reverse order, so an inner override of the same variable gives way
    // to the outer one, as the start folder test needs for HOME.
    ~EnvOverride()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // A copy would put the old value back a second time, possibly after another override has
    // begun.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    // Empty means the variable was not set before and must be unset again, which is not the same
    // as setting it to an empty string.
    std::optional<std::string> m_old;
};

// Makes a browser without an application state. The purpose is the same for save requests too,
// because these tests look only at what the request and the folder lead to.
FileBrowserState browser_in(const std::string& folder, FileDialogRequest request)
{
    return new_file_browser(std::move(request), OpenDocumentPurpose{}, folder, false);
}

TEST(FileBrowserListing, EachFileTypeKeepsItsFilesAndFoldersComeFirst)
{
    TempFolder folder;
    for (const char* name : {"b.txt", "A.docx", "Z.DOCX", ".hidden", "song.mp3", "face.TTF"})
        touch(folder / name);
    fs::create_directory(folder / "c");
    fs::create_directory(folder / ".git");
    struct Case {
        const char* label;
        FileDialogRequest request;
        std::size_t filter;
        std::vector<std::string> expected;
    };
    // The number is the filter's place in the request's list. Index 7 lies beyond the end and must
    // match no file instead of failing. Folders stay in each case, so the user can still move
    // around.
    const std::vector<Case> cases = {
        {"Documents", OpenFileRequest{"document"}, 0, {"c/", "A.docx", "b.txt", "Z.DOCX"}},
        {"Word document", OpenFileRequest{"document"}, 1, {"c/", "A.docx", "Z.DOCX"}},
        {"All files", OpenFileRequest{"document"}, 2, {"c/", "A.docx", "b.txt", "face.TTF", "song.mp3", "Z.DOCX"}},
        {"Fonts", OpenFileRequest{"font"}, 0, {"c/", "face.TTF"}},
        {"Pictures", OpenFileRequest{"picture"}, 0, {"c/"}},
        {"no filter at all keeps folders only", OpenFileRequest{"picture"}, 7, {"c/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FileBrowserState browser = browser_in(folder.path(), c.request);
        browser.filter_index = c.filter + 1;  // so that choosing `filter` lists again
        choose_browser_filter(browser, c.filter);
        EXPECT_EQ(names(browser.listing), c.expected);
        EXPECT_FALSE(browser.listing.cut_short);
        EXPECT_FALSE(browser_message(browser));
    }
}

// A link to a folder is listed and sorted as a folder. A link that leads nowhere counts as a file
// and has to pass the filter by its name.
TEST(FileBrowserListing, LinksCountAsWhatTheyLeadTo)
{
    TempFolder folder;
    fs::create_directory(folder / "real");
    fs::create_directory_symlink(folder / "real", folder / "shortcut");
    fs::create_symlink(folder / "nowhere.txt", folder / "broken.txt");
    fs::create_symlink(folder / "nowhere", folder / "broken");
    // The browser starts with the first filter, Documents. That takes broken.txt for its extension
    // but not the link named just "broken", which appears only under All files.
    FileBrowserState browser = browser_in(folder.path(), OpenFileRequest{"document"});
    EXPECT_EQ(names(browser.listing), (std::vector<std::string>{"real/", "shortcut/", "broken.txt"}));
    choose_browser_filter(browser, 2);
    EXPECT_EQ(names(browser.listing), (std::vector<std::string>{"real/", "shortcut/", "broken", "broken.txt"}));
    choose_browser_filter(browser, 1);
    EXPECT_EQ(names(browser.listing), (std::vector<std::string>{"real/", "shortcut/"}));
}

TEST(FileBrowserListing, StopsAtItsLimitsAndSaysSo)
{
    TempFolder many;
    for (int i = 0; i < 6000; ++i)
        touch(many / ("f" + std::to_string(i) + ".txt"));
    // Uses the default limits: of 6000 matching files 5000 are kept, and the listing is marked as
    // cut short.
    FileBrowserState browser = browser_in(many.path(), OpenFileRequest{"document"});
    EXPECT_EQ(browser.listing.entries.size(), 5000u);
    EXPECT_TRUE(browser.listing.cut_short);
    ASSERT_TRUE(browser_message(browser));
    EXPECT_EQ(browser_message(browser)->text, "Showing the first 5000 items.");
    // A shortened list is information for the user, not a failure.
    EXPECT_FALSE(browser_message(browser)->error);

    // Hidden entries count as read: a folder of nothing else stops at the read limit with no rows.
    TempFolder hidden;
    for (int i = 0; i < 30; ++i)
        touch(hidden / ("." + std::to_string(i)));
    touch(hidden / "visible.txt");
    // There are 31 entries and only 10 are read. The system returns them in no fixed order, so
    // visible.txt may or may not be among those ten; hence at most one row instead of an exact
    // number.
    const FolderListing cut = list_folder(hidden.path(), {"*"}, ListingLimits{.read = 10, .kept = 5});
    EXPECT_TRUE(cut.cut_short);
    EXPECT_LE(cut.entries.size(), 1u);
    // A read limit of 100 covers all 31 entries, and the single visible one stays below the limit
    // of 5 kept rows, so nothing is cut.
    const FolderListing whole = list_folder(hidden.path(), {"*"}, ListingLimits{.read = 100, .kept = 5});
    EXPECT_FALSE(whole.cut_short);
    EXPECT_EQ(names(whole), (std::vector<std::string>{"visible.txt"}));
}

TEST(FileBrowserListing, AFolderThatCannotBeReadShowsTheSystemsText)
{
    TempFolder folder;
    touch(folder / "plain.txt");
    struct Case {
        std::string path;
        std::string message;
    };
    // The part after the colon is the system's own error text, so the expected strings depend on
    // the platform's wording.
    const Case cases[] = {
        {folder / "missing", "This folder can't be read: No such file or directory"},
        {folder / "plain.txt", "This folder can't be read: Not a directory"},
    };
    // One browser goes through both cases. It starts with plain.txt listed, so the check for no
    // entries also proves that a failed folder clears the rows of the one before.
    FileBrowserState browser = browser_in(folder.path(), OpenFileRequest{"document"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        browse_to_folder(browser, c.path);
        EXPECT_TRUE(browser.listing.entries.empty());
        ASSERT_TRUE(browser_message(browser));
        EXPECT_EQ(browser_message(browser)->text, c.message);
        EXPECT_TRUE(browser_message(browser)->error);
        EXPECT_EQ(browser.folder_text, c.path) << "the folder box follows even a folder that failed";
    }
}

// The first filter comes from the suggested name and later decides which extension a save adds.
// Without a usable extension only All files is left.
TEST(FileBrowserFilters, SaveOffersTheSuggestedExtensionThenAllFiles)
{
    struct Case {
        std::string suggested;
        std::vector<std::string> filters;
    };
    // Only the last extension counts, so archive.tar.gz gives *.gz. A dot at the start or end of
    // the name makes no extension, and neither does one in a folder's name such as dir.v2.
    const Case cases[] = {
        {"Report.docx", {"*.docx", "All files"}},
        {"archive.tar.gz", {"*.gz", "All files"}},
        {"Notes", {"All files"}},
        {".profile", {"All files"}},
        {"ends.", {"All files"}},
        {"dir.v2/..", {"All files"}},
        {"dir.v2/plain", {"All files"}},
        {"", {"All files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suggested);
        EXPECT_EQ(filter_names(browser_filters(SaveFileRequest{c.suggested})), c.filters);
    }
    EXPECT_EQ(filter_names(browser_filters(OpenFileRequest{"recipients"})),
              (std::vector<std::string>{"Recipient lists", "All files"}));
    // An unknown kind of request falls back to the document filters.
    EXPECT_EQ(filter_names(browser_filters(OpenFileRequest{"anything else"})),
              (std::vector<std::string>{"Documents", "Word document", "All files"}));
}

// A save goes through the typed name, the current filter's extension and then the check for an
// existing file. The steps share one browser, so each one starts from the filter and notice the
// last one left.
TEST(FileBrowserAccept, SaveAddsTheTypesExtensionAndAsksBeforeReplacing)
{
    TempFolder folder;
    touch(folder / "Taken.docx");
    FileBrowserState browser = browser_in(folder.path(), SaveFileRequest{"Report.docx"});
    EXPECT_EQ(browser.typed_name, "Report.docx");
    EXPECT_TRUE(browser.focus_name);

    // With *.docx as the current filter, "Notes" becomes Notes.docx. Under All files, tried next,
    // the name is taken as typed.
    browser.typed_name = "Notes";
    auto chosen = accept_file_browser(browser);
    ASSERT_TRUE(std::holds_alternative<BrowserChosen>(chosen));
    EXPECT_EQ(std::get<BrowserChosen>(chosen).path, fs::path(folder / "Notes.docx"));
    choose_browser_filter(browser, 1);  // All files
    chosen = accept_file_browser(browser);
    EXPECT_EQ(std::get<BrowserChosen>(chosen).path, fs::path(folder / "Notes"));
    // Back to *.docx, because the steps below rely on "Taken" being completed to Taken.docx.
    choose_browser_filter(browser, 0);

    // An existing file: the first Save warns, a second one of the same path confirms.
    browser.typed_name = "Taken";
    // The check uses the completed name: no file "Taken" exists, but Taken.docx does. The first
    // try returns no path and leaves a notice.
    EXPECT_TRUE(std::holds_alternative<BrowserStillOpen>(accept_file_browser(browser)));
    ASSERT_TRUE(browser_message(browser));
    EXPECT_EQ(browser_message(browser)->text, "Taken.docx already exists. Choose Save again to replace it.");
    chosen = accept_file_browser(browser);
    ASSERT_TRUE(std::holds_alternative<BrowserChosen>(chosen));
    EXPECT_EQ(std::get<BrowserChosen>(chosen).path, fs::path(folder / "Taken.docx"));

    // Editing the name in between starts over.
    browser.notice = NoNotice{};
    // The notice was reset just before, and that alone is enough for the next Save to warn again:
    // the confirmation lives in the notice.
    EXPECT_TRUE(std::holds_alternative<BrowserStillOpen>(accept_file_browser(browser)));
    browser_name_edited(browser);
    EXPECT_FALSE(browser_message(browser));
    // The path is the same as in the warning before, but the edit has cleared the notice, so this
    // Save warns again and doesn't replace the file.
    EXPECT_TRUE(std::holds_alternative<BrowserStillOpen>(accept_file_browser(browser)));
    EXPECT_TRUE(std::holds_alternative<AlreadyExistsNotice>(browser.notice));
}

// Runs the same steps in open and save mode, since a folder has to be entered and never returned
// as the chosen file in both.
TEST(FileBrowserAccept, FoldersAreEnteredAndMissingFilesAreNotChosen)
{
    TempFolder folder;
    fs::create_directory(folder / "sub");
    touch(folder / "sub/inside.docx");
    touch(folder / "here.docx");
    // Makes "~" lead to the temporary folder and keeps the test away from the real home folder.
    const EnvOverride home("HOME", folder.path());
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        FileBrowserState browser = save ? browser_in(folder.path(), SaveFileRequest{"x.docx"})
                                        : browser_in(folder.path(), OpenFileRequest{"document"});
        // In save mode the current filter is *.docx, yet "sub" must be recognised as a folder and
        // not turned into sub.docx.
        browser.typed_name = "sub";
        EXPECT_TRUE(std::holds_alternative<BrowserStillOpen>(accept_file_browser(browser)));
        EXPECT_EQ(browser.folder, fs::path(folder / "sub"));
        EXPECT_EQ(browser.typed_name, "") << "a folder typed into the name box is entered and the box cleared";
        EXPECT_EQ(names(browser.listing), (std::vector<std::string>{"inside.docx"}));
        // The blanks around the tilde are trimmed, and the home folder is entered like any other,
        // which brings the browser back to where it began.
        browser.typed_name = " ~ ";
        EXPECT_TRUE(std::holds_alternative<BrowserStillOpen>(accept_file_browser(browser)));
        EXPECT_EQ(browser.folder, fs::path(folder.path()));
        // A selected folder is entered before anything typed is looked at.
        select_browser_entry(browser, browser.listing.entries.front());
        EXPECT_EQ(browser.typed_name, "") << "selecting a folder leaves the name box alone";
        EXPECT_TRUE(std::holds_alternative<BrowserStillOpen>(accept_file_browser(browser)));
        // Folders sort first, so the selected front entry is "sub". Accepting enters it although
        // the name box is empty.
        EXPECT_EQ(browser.folder, fs::path(folder / "sub"));
    }

    FileBrowserState browser = browser_in(folder.path(), OpenFileRequest{"document"});
    // Blanks and the tab are trimmed before the lookup, so the message names plain gone.docx.
    browser.typed_name = "  gone.docx \t";
    EXPECT_TRUE(std::holds_alternative<BrowserStillOpen>(accept_file_browser(browser)));
    ASSERT_TRUE(browser_message(browser));
    EXPECT_EQ(browser_message(browser)->text, "gone.docx wasn't found.");
    // The last row is here.docx, since the folder "sub" comes before it. Selecting a file copies
    // its name to the name box, which is what accepting then reads.
    select_browser_entry(browser, browser.listing.entries.back());
    EXPECT_EQ(browser.typed_name, "here.docx");
    EXPECT_FALSE(browser_message(browser)) << "a click clears the notice";
    const auto chosen = accept_file_browser(browser);
    ASSERT_TRUE(std::holds_alternative<BrowserChosen>(chosen));
    EXPECT_EQ(std::get<BrowserChosen>(chosen).path, fs::path(folder / "here.docx"));
    browser.typed_name = "   ";
    EXPECT_TRUE(std::holds_alternative<BrowserStillOpen>(accept_file_browser(browser)));
    EXPECT_FALSE(browser_message(browser)) << "nothing typed does nothing";
}

// Shows the difference between a row's shown name and its path: the name is made valid UTF-8 for
// display, and the original byte can't be recovered from it.
TEST(FileBrowserAccept, ANameThatIsNotUtf8ShowsReplacedAndCannotBeOpenedByItsText)
{
    TempFolder folder;
    // The byte FF never occurs in valid UTF-8. The test needs a file system that accepts such a
    // name.
    touch(folder / "r\xff.txt");
    FileBrowserState browser = browser_in(folder.path(), OpenFileRequest{"document"});
    ASSERT_EQ(browser.listing.entries.size(), 1u);
    const FolderEntry entry = browser.listing.entries[0];
    // The three bytes EF BF BD are the replacement character U+FFFD, which stands in for the
    // single bad byte.
    EXPECT_EQ(entry.name, "r\xEF\xBF\xBD.txt");
    EXPECT_EQ(entry.path, fs::path(folder / "r\xff.txt")) << "the path keeps the raw bytes";
    select_browser_entry(browser, entry);
    EXPECT_EQ(browser.typed_name, "r\xEF\xBF\xBD.txt");
    // The selection names the file, but a file selection is not what is chosen: the name is.
    EXPECT_TRUE(std::holds_alternative<BrowserStillOpen>(accept_file_browser(browser)));
    // The name box holds the replaced text, and no file has that name, so the lookup ends in a
    // notice.
    EXPECT_TRUE(std::holds_alternative<NotFoundNotice>(browser.notice));
}

// Checks the step from typed text to path on its own. The test creates none of these folders, so
// the results come from the text and the two variables.
TEST(FileBrowserPaths, TypedPathsAndTheHomeFolder)
{
    // For home and profile, no value means the variable is unset. For expected, it means the text
    // leads to no path.
    struct Case {
        const char* label;
        std::optional<std::string> home;
        std::optional<std::string> profile;
        std::string typed;
        std::optional<std::string> expected;
    };
    // Plain names are joined to the current folder and absolute ones replace it. A tilde counts
    // only at the start, so "a~" is an ordinary name. USERPROFILE is used when HOME is unset, but
    // a HOME that is set and empty blocks it and gives no path.
    const Case cases[] = {
        {"plain name", "/home/u", std::nullopt, "a.docx", "/srv/docs/a.docx"},
        {"absolute", "/home/u", std::nullopt, " /etc/x ", "/etc/x"},
        {"empty", "/home/u", std::nullopt, " ", std::nullopt},
        {"tilde", "/home/u", std::nullopt, "~", "/home/u"},
        {"under home", "/home/u", std::nullopt, "~/notes/b.txt", "/home/u/notes/b.txt"},
        {"profile when HOME is unset", std::nullopt, "/profile", "~", "/profile"},
        {"an empty HOME does not fall back", "", "/profile", "~", std::nullopt},
        {"no home at all", std::nullopt, std::nullopt, "~/x", std::nullopt},
        {"tilde inside a name", "/home/u", std::nullopt, "a~", "/srv/docs/a~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both overrides end with the loop pass, so no case sees the variables of the one before.
        const EnvOverride home("HOME", c.home);
        const EnvOverride profile("USERPROFILE", c.profile);
        const auto got = resolve_typed_path("/srv/docs", c.typed);
        EXPECT_EQ(got, c.expected ? std::optional<fs::path>(*c.expected) : std::nullopt);
    }
}

// The order is the last folder, the second candidate, the document's folder, the home folder and
// finally the working folder. A candidate that doesn't exist is skipped, not reported.
TEST(FileBrowserStart, TheFirstExistingCandidateWins)
{
    TempFolder folder;
    fs::create_directory(folder / "docs");
    fs::create_directory(folder / "last");
    const std::string document = folder / "docs/letter.docx";
    const EnvOverride home("HOME", folder.path());
    EXPECT_EQ(browser_start_folder(folder / "last", folder / "docs", document), fs::path(folder / "last"));
    EXPECT_EQ(browser_start_folder(folder / "gone", folder / "last", document), fs::path(folder / "last"));
    EXPECT_EQ(browser_start_folder(std::nullopt, folder / "gone", document), fs::path(folder / "docs"));
    // The document's folder is missing as well, so the search reaches the home folder.
    EXPECT_EQ(browser_start_folder(std::nullopt, std::nullopt, folder / "gone/x.docx"), fs::path(folder.path()));
    {
        const EnvOverride empty("HOME", "");
        // Points to a folder that exists, so the test would notice if an empty HOME fell back to
        // this variable.
        const EnvOverride profile("USERPROFILE", folder / "docs");
        EXPECT_EQ(browser_start_folder(std::nullopt, std::nullopt, std::nullopt), fs::current_path())
            << "an empty HOME falls through to the working folder";
    }
}

// Follows one application state through several browsers. Each must be finished before the next
// can open, because a request made while one is open is ignored.
TEST(FileBrowserState, OpensForAPurposeKeepsOneAndDeliversTheChoice)
{
    using file_dialogs_fixtures::blank_state;
    TempFolder folder;
    touch(folder / "pic.png");
    const EnvOverride home("HOME", folder.path());
    AppState state = blank_state();

    // A purpose is matched exactly: "Picture" is a document to open.
    open_file_browser_for(state, "Picture");
    ASSERT_TRUE(state.file_browser);
    EXPECT_EQ(filter_names(state.file_browser->filters),
              (std::vector<std::string>{"Documents", "Word document", "All files"}));
    EXPECT_FALSE(state.file_browser->show_notice);
    EXPECT_TRUE(operation_gate(state)) << "nothing switches documents under the browser";
    // Kept to compare the object's address: after the second request it must be the very same
    // browser, not an equal new one.
    const FileBrowserState* first = state.file_browser.get();
    open_file_browser_for(state, "save");
    EXPECT_EQ(state.file_browser.get(), first) << "an open browser is left as it is";

    // Cancelling remembers the folder, and the next browser starts there.
    fs::create_directory(folder / "elsewhere");
    browse_to_folder(*state.file_browser, folder / "elsewhere");
    // No value means the browser was cancelled, so no path is delivered, but the current folder is
    // still remembered.
    finish_file_browser(state, std::nullopt);
    EXPECT_FALSE(state.file_browser);
    EXPECT_EQ(state.last_browsed_folder, std::optional<std::string>(folder / "elsewhere"));
    open_file_browser_for(state, "save");
    ASSERT_TRUE(state.file_browser);
    EXPECT_EQ(state.file_browser->folder, fs::path(folder / "elsewhere"));
    EXPECT_TRUE(browser_saves(*state.file_browser));
    finish_file_browser(state, std::nullopt);

    // A pending system dialog is cancelled first.
    auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
    // Set up by hand, so no system dialog is launched. The sender lives until the end of the test,
    // which leaves the dialog waiting for an answer when the browser is requested.
    state.pending_file_dialog = std::make_unique<PendingFileDialog>(
        PendingFileDialog{std::move(receiver), OpenFileRequest{"picture"}, InsertPicturePurpose{}});
    open_file_browser_for(state, "picture");
    EXPECT_FALSE(state.pending_file_dialog);
    ASSERT_TRUE(state.file_browser);
    // The lower-case purpose does match and gives the picture filter, unlike "Picture" at the
    // start.
    EXPECT_EQ(filter_names(state.file_browser->filters), (std::vector<std::string>{"Pictures"}));
    finish_file_browser(state, std::nullopt);
}

// The same failure is tried with and without frames that draw. Where nothing draws, an open
// browser could never be answered, so the caller must get its reply at once.
TEST(FileBrowserState, ASystemDialogThatCannotShowHandsOverOnlyWhereFramesDrawTheBrowser)
{
    using file_dialogs_fixtures::blank_state;
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn" : "headless");
        AppState state = blank_state();
        state.draws_file_browser = drawn;
        // Replaces the system dialog. The answer is already in the channel when the receiver is
        // returned, so it can be read even though the sender is gone by then.
        state.file_dialog_hooks->launcher = [](const FileDialogRequest&) {
            auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
            (void)sender.send(FileDialogUnavailable{"no portal"});
            // The move is needed: a name from a structured binding is not moved automatically on
            // return.
            return std::move(receiver);
        };
        const FileDialogOutcome outcome =
            open_file_dialog(state, SaveFileRequest{"Memo.docx"}, SaveAsPurpose{SaveAsPlain{}});
        // Without drawing, the failed dialog ends like a save that didn't happen, and no browser
        // is left behind in the state.
        if (!drawn) {
            ASSERT_TRUE(std::holds_alternative<DialogReply>(outcome));
            EXPECT_EQ(std::get<DialogReply>(outcome)->to_compact(), R"({"saved":false})");
            EXPECT_FALSE(state.file_browser);
            continue;
        }
        EXPECT_TRUE(std::holds_alternative<DialogStarted>(outcome));
        ASSERT_TRUE(state.file_browser);
        // Set because the browser replaces a dialog that couldn't be shown; a browser opened
        // directly, as in the test above, has it off.
        EXPECT_TRUE(state.file_browser->show_notice);
        EXPECT_EQ(state.file_browser->typed_name, "Memo.docx");
        // The purpose and the suggested name are carried over, so the save goes on as it was asked
        // for.
        EXPECT_TRUE(std::holds_alternative<SaveAsPurpose>(state.file_browser->purpose));
        finish_file_browser(state, std::nullopt);
        EXPECT_FALSE(state.file_browser);
    }
}

}
}
