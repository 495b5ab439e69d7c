/*
 * Follows a file dialog request from its making to its answer. The suggested name or the purpose
 * picks the filters, a request and a parent window become a PreparedDialog, and the pump hands
 * that to a component whose answer comes back on a reply channel. Before a dialog is shown a probe
 * may find that the desktop has none, and then its text is the answer. The probe tests steer it
 * through PATH, which the whole process shares, so the old value is put back. A scripted component
 * answers in place of a real dialog.
 */
#include "ui/dialogs/file_dialogs.h"

#include "file_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_dialogs_fixtures;

std::vector<std::string> filter_names(const std::vector<FileFilter>& filters)
{
    std::vector<std::string> names;
    for (const FileFilter& f : filters)
        names.push_back(f.name);
    return names;
}

// The format matching the suggested name's extension moves to the front and the others close up
// behind it: "notes.md" gives Markdown first and pushes Word Document to second. Case does not
// matter, as Report.DOCX shows.
TEST(FileDialogRunner, SaveFiltersPutTheSuggestedFormatFirst)
{
    struct Case {
        const char* name;
        const char* first;
        const char* second;
    };
    // The names from ".md" on give no usable format and fall back to Word first. A leading dot
    // belongs to the name and is no extension, a dot in a folder name does not count, and the lone
    // byte \xff is not valid UTF-8, so it must be tolerated.
    const Case cases[] = {
        {"Report.DOCX", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"notes.md", "Markdown (*.md)", "Word Document (*.docx)"},
        {".md", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"archive.zip", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"Untitled", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"..", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"folder.md/name", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"bad.\xff", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto filters = save_filters(c.name);
        ASSERT_EQ(filters.size(), 14u);
        EXPECT_EQ(filters[0].name, c.first);
        EXPECT_EQ(filters[1].name, c.second);
        // The size check alone would pass if the suggested format were copied to the front and
        // another one dropped. The set shrinks below 14 as soon as a name appears twice.
        const std::vector<std::string> names = filter_names(filters);
        const std::set<std::string> once(names.begin(), names.end());
        EXPECT_EQ(once.size(), 14u) << "each format once";
    }
    const auto md = save_filters("notes.md");
    EXPECT_EQ(md[0].extensions, std::vector<std::string>{"md"});
    EXPECT_EQ(md.back().name, "XML (*.xml)");
}

TEST(FileDialogRunner, OpenFiltersFollowThePurpose)
{
    EXPECT_EQ(filter_names(open_filters("recipients")), (std::vector<std::string>{"Recipient lists", "All files"}));
    EXPECT_EQ(filter_names(open_filters("font")), std::vector<std::string>{"Fonts"});
    EXPECT_EQ(open_filters("picture")[0].extensions.back(), "emf");
    // A purpose without filters of its own is no error: it gets the same three entries as
    // "document".
    for (const char* other : {"document", "template", "anything"})
        EXPECT_EQ(filter_names(open_filters(other)),
                  (std::vector<std::string>{"Documents", "Word document", "All files"}));
}

TEST(FileDialogRunner, PreparesDialogsFromRequests)
{
    const ParentWindow parent{0x2a00007, ":99"};
    // An empty folder string must become nullopt, so that the dialog is not told to start in a
    // folder without a name. The request with "/tmp" further down shows that a real folder is
    // passed on unchanged.
    const PreparedDialog in = prepare_dialog(SaveFileInRequest{"a.odt", std::string()}, parent);
    EXPECT_TRUE(in.save);
    EXPECT_EQ(in.folder, std::nullopt) << "an empty folder is no starting folder";
    EXPECT_EQ(in.filters[0].name, "OpenDocument Text (*.odt)");
    EXPECT_EQ(in.parent, parent);
    EXPECT_EQ(prepare_dialog(SaveFileInRequest{"a.odt", "/tmp"}, std::nullopt).folder, std::optional<std::string>("/tmp"));
    const PreparedDialog open = prepare_dialog(OpenFileRequest{"font"}, std::nullopt);
    EXPECT_FALSE(open.save);
    // An open request suggests no file name, so the field stays unset and is not an empty string.
    EXPECT_EQ(open.name, std::nullopt);
    EXPECT_EQ(request_debug_text(OpenFileRequest{"document"}), R"(Open { purpose: "document" })");
}

TEST(FileDialogRunner, ZenityNeedsOnlyToBeARegularFileOnThePath)
{
    // The process id in the name keeps test programs running at the same time out of each other's
    // folders.
    const fs::path dir = fs::temp_directory_path() / ("calvera-zenity-" + std::to_string(::getpid()));
    fs::create_directories(dir / "plain");
    // This zenity is a directory. The lookup has to pass over it, so a check for mere existence
    // would fail the test.
    fs::create_directories(dir / "folder" / "zenity");
    std::ofstream(dir / "plain" / "zenity") << "not even a program";
    ::chmod((dir / "plain" / "zenity").c_str(), 0644);
    // The path starts with two empty entries and then the folder holding only a directory called
    // zenity. The search has to go on past all three to reach the plain file, whose mode 0644
    // shows that no execute permission is asked for.
    EXPECT_TRUE(zenity_on_path("::" + (dir / "folder").string() + ":" + (dir / "plain").string()));
    EXPECT_FALSE(zenity_on_path((dir / "folder").string()));
    EXPECT_FALSE(zenity_on_path(std::string()));
    EXPECT_FALSE(zenity_on_path(std::nullopt));
    fs::remove_all(dir);
}

TEST(FileDialogRunner, TheBusIsAskedOnlyWhenZenityIsMissing)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-probe-" + std::to_string(::getpid()));
    fs::create_directories(dir / "bin");
    // A dbus-send that leaves a mark and finds no portal.
    const fs::path mark = dir / "asked";
    // The redirection creates the mark file, so its existence proves that the script ran, and exit
    // code 1 tells the probe that no portal answered.
    std::ofstream(dir / "bin" / "dbus-send") << "#!/bin/sh\n: > '" << mark.string() << "'\nexit 1\n";
    ::chmod((dir / "bin" / "dbus-send").c_str(), 0755);
    const std::optional<std::string> saved = base::env::get("PATH");
    // PATH now holds the test's folder alone, so a zenity or dbus-send installed on the machine
    // cannot change the result. The script still starts because its first line names the shell by
    // absolute path.
    ASSERT_TRUE(base::env::set("PATH", (dir / "bin").string()));
    EXPECT_EQ(desktop_file_chooser_probe(), std::optional<std::string>(std::string(kNoFileChooser)));
    EXPECT_TRUE(fs::exists(mark));
    // Without removing the mark, the check that the bus is not asked the second time would find
    // the one left by the first probe.
    fs::remove(mark);
    std::ofstream(dir / "bin" / "zenity") << "not a program";
    EXPECT_EQ(desktop_file_chooser_probe(), std::nullopt);
    EXPECT_FALSE(fs::exists(mark)) << "zenity on the path: the bus is not asked";
    // This folder was never created, so neither program is found. No text from the probe means
    // that the dialog may go ahead.
    ASSERT_TRUE(base::env::set("PATH", (dir / "nothing").string()));
    EXPECT_EQ(desktop_file_chooser_probe(), std::nullopt) << "a probe that cannot run does not stop the dialog";
    if (saved)
        (void)base::env::set("PATH", *saved);
    fs::remove_all(dir);
}

// Waits for the one answer of a reply channel.
base::chan::Received<FileDialogReply> wait_for(base::chan::Receiver<FileDialogReply>& receiver)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 5 milliseconds for at most 20 seconds, so a lost answer fails the test and does
    // not hang it. Only Empty keeps the loop going; a closed channel is returned at once, like an
    // answer.
    while (std::chrono::steady_clock::now() < give_up) {
        auto got = receiver.try_recv();
        if (got.status != base::chan::RecvStatus::Empty)
            return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

TEST(FileDialogRunner, RequestsTravelThroughThePumpToTheComponentAndBack)
{
    // The script is used up in order: the first dialog shown gets the path, the second the cancel.
    // The byte \xff in the path is not UTF-8 and comes back as U+FFFD, the bytes ef bf bd, while
    // the valid c3 a9 before it stays.
    auto scripted = std::make_shared<ScriptedFileDialogs>(
        std::vector<std::string>{"path:/tmp/r\xc3\xa9sum\xff.docx", "cancel", "fail:no desktop"});
    // Atomic so that the wake callback may run on another thread than the one reading the count
    // here.
    std::atomic<int> wakes{0};
    FileDialogChannel channel = file_dialog_channel(
        [scripted](const PreparedDialog& d) { return scripted->answer(d); }, nullptr, [&] { ++wakes; });
    auto first = channel.requester(SaveFileRequest{"Report.md"});
    EXPECT_EQ(first.try_recv().status, base::chan::RecvStatus::Empty) << "nothing runs before the pump";
    pump_file_dialogs(*channel.pump);
    auto one = wait_for(first);
    ASSERT_EQ(one.status, base::chan::RecvStatus::Ok);
    EXPECT_EQ(std::get<FileDialogPicked>(*one.value).path, std::optional<std::string>("/tmp/résum\xef\xbf\xbd.docx"))
        << "a path that is not UTF-8 is converted, not refused";
    auto second = channel.requester(OpenFileRequest{"picture"});
    pump_file_dialogs(*channel.pump);
    auto two = wait_for(second);
    ASSERT_EQ(two.status, base::chan::RecvStatus::Ok);
    // Cancelling is an ordinary answer: the reply is still a FileDialogPicked, with no path in it.
    EXPECT_EQ(std::get<FileDialogPicked>(*two.value).path, std::nullopt);
    const auto shown = scripted->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].name, std::optional<std::string>("Report.md"));
    EXPECT_EQ(shown[0].filters[0].name, "Markdown (*.md)");
    EXPECT_FALSE(shown[1].save);

    // With no desktop dialog the probe's text is the answer and the component is not asked.
    auto unavailable = file_dialog_channel([scripted](const PreparedDialog& d) { return scripted->answer(d); },
                                           [] { return std::optional<std::string>(std::string(kNoFileChooser)); },
                                           nullptr);
    auto third = unavailable.requester(OpenFileRequest{"document"});
    pump_file_dialogs(*unavailable.pump);
    auto three = wait_for(third);
    ASSERT_EQ(three.status, base::chan::RecvStatus::Ok);
    EXPECT_EQ(std::get<FileDialogUnavailable>(*three.value).text, kNoFileChooser);
    // The count is still the two dialogs from before, which shows that the unavailable channel
    // never reached the component they share.
    EXPECT_EQ(scripted->shown().size(), 2u);

    // A requester whose pump is gone gives a closed channel.
    channel.pump.reset();
    auto orphan = channel.requester(OpenFileRequest{"document"});
    EXPECT_EQ(orphan.try_recv().status, base::chan::RecvStatus::Disconnected);
    // A reply can be seen before its wake has been counted, so the count gets up to 5 seconds to
    // catch up. Two is the full number: the second channel was given no wake callback, and the
    // orphaned request was never pumped.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (wakes < 2 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(wakes, 2) << "every answer wakes the interface";
}

}
}
