/*
 * Closes a single tab in a table of situations and compares the replies, the tab and the file on
 * disk. A case opens a document, sends ui.documents.closeOne, and then answers the prompt with
 * ui.saveChanges as often as the case says. A path for an untitled document comes from the
 * scripted file dialog, whose answer must be queued before the command runs. A short test of the
 * millisecond clock follows.
 */
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"

#include "close_flow_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

TEST(CloseFlow, ClosingOneTabAsksOnlyAboutUnsavedWork)
{
    enum class Kind { Clean, DirtyWithFile, Untitled, UnwritableFile };
    struct Case {
        const char* name;
        Kind kind;
        std::vector<std::string> answers;  // to the prompt, in order
        std::optional<FileDialogReply> dialog;
        bool closed;
        bool written;  // the document's words are in a file afterwards
        // Left empty when the exact text is not compared, as for a failed save, whose message is
        // checked by its beginning instead.
        std::string last_reply;
    };
    const TempFolder folder("close-one");
    const std::string picked = folder.file("picked.docx");
    // A reply after a successful save nests the save's own result, while closing without saving
    // gives a plain done. A cancelled or unavailable file dialog reads like a cancelled prompt:
    // done is false and the tab stays.
    const std::vector<Case> cases = {
        {"clean", Kind::Clean, {}, std::nullopt, true, true, R"({"done":true})"},
        {"save", Kind::DirtyWithFile, {"save"}, std::nullopt, true, true, R"({"done":true,"result":{"done":true}})"},
        {"don't save", Kind::DirtyWithFile, {"dontSave"}, std::nullopt, true, false, R"({"done":true})"},
        {"cancel", Kind::DirtyWithFile, {"cancel"}, std::nullopt, false, false, R"({"done":false})"},
        {"later is not offered", Kind::DirtyWithFile, {"later"}, std::nullopt, false, false,
         R"({"error":"Decide later is not offered for a single document; answer save, dontSave or cancel"})"},
        {"untitled, Save As cancelled", Kind::Untitled, {"save"}, FileDialogPicked{}, false, false,
         R"({"done":false})"},
        {"untitled, Save As to a path", Kind::Untitled, {"save"}, FileDialogPicked{picked}, true, true,
         R"({"done":true,"result":{"done":true}})"},
        {"untitled, no dialog at all", Kind::Untitled, {"saveAs"}, FileDialogUnavailable{"no dialog here"}, false,
         false, R"({"done":false})"},
        {"the save fails", Kind::UnwritableFile, {"save"}, std::nullopt, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        const TempFolder own("close-one-doc");
        std::optional<std::string> path;
        // Only the untitled kind goes without a path, and that is what sends its save to the file
        // dialog.
        if (c.kind == Kind::DirtyWithFile || c.kind == Kind::Clean || c.kind == Kind::UnwritableFile)
            path = own.file("letter.docx");
        // A second, clean tab keeps the workspace from becoming empty when the tested one closes.
        const std::uint64_t keep = desk.open("the other one", std::nullopt, false);
        (void)keep;
        const std::uint64_t tab = desk.open("my words", path, c.kind != Kind::Clean);
        if (c.kind == Kind::UnwritableFile) {
            // The folder is gone and a file took its name: no save can land there, even as root.
            fs::remove_all(own.path());
            std::ofstream(own.path().string()) << "in the way";
        }
        if (c.dialog)
            desk.dialogs->answers.push_back(*c.dialog);
        json::Value reply = desk.run("ui.documents.closeOne", json::Value::object({{"id", tab}}));
        // The prompt must be pending before an answer is sent. The clean case has no answers, so
        // its first reply is already the final one.
        for (const std::string& a : c.answers) {
            EXPECT_EQ(reply.to_compact(), R"({"pending":"saveChanges"})");
            reply = desk.run("ui.saveChanges", answer(a));
        }
        if (!c.last_reply.empty()) {
            EXPECT_EQ(reply.to_compact(), c.last_reply);
        }
        EXPECT_EQ(desk.is_open(tab), !c.closed);
        EXPECT_FALSE(desk.state.close.may_close_window);
        if (c.kind == Kind::UnwritableFile) {
            ASSERT_TRUE(reply.get("error"));
            ASSERT_TRUE(desk.state.status_notice);
            // The message names the document "letter", without the extension of letter.docx.
            EXPECT_TRUE(desk.state.status_notice->starts_with(
                "Couldn't save letter, so it is still open and nothing was lost: "))
                << *desk.state.status_notice;
            EXPECT_TRUE(desk.state.session.modified);
            fs::remove(own.path());
            fs::create_directories(own.path());
            // The remaining checks read letter.docx, which went away with its folder.
            continue;
        }
        if (!c.closed) {
            EXPECT_TRUE(find_open_tab(desk.state, tab).session->modified) << "the changes are still there";
        }
        const std::string file = path ? *path : picked;
        if (c.written) {
            // Only the beginning is compared, since opening the tab as dirty typed more after
            // these words.
            EXPECT_TRUE(text_of_file(file).starts_with("my words"));
        } else if (path) {
            // An exact match here: the typing that followed the first save must not have reached
            // the file.
            EXPECT_EQ(text_of_file(*path), "my words") << "the file keeps what was saved before";
        }
        // The path is shared by the cases, so a file left by one must not be there for the next.
        fs::remove(picked);
    }
}

TEST(CloseFlow, TheClockReadsMillisecondsSinceTheEpoch)
{
    using namespace std::chrono;
    const system_clock::time_point epoch{};
    EXPECT_EQ(millis_since_epoch(epoch + milliseconds(1500)), 1500.0);
    // Fractions are kept: 250 microseconds are a quarter of a millisecond, so the result cannot be
    // a whole-number type.
    EXPECT_EQ(millis_since_epoch(epoch + microseconds(250)), 0.25);
    EXPECT_EQ(millis_since_epoch(epoch - seconds(1)), 0.0) << "a clock before 1970 reads 0";
    // 1.6e12 milliseconds lies in September 2020. A clock that counted seconds would give about a
    // thousandth of today's value and fail.
    EXPECT_GT(now_millis(), 1.6e12);
}

}
}
