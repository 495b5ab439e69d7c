/*
 * Runs whole Close All passes, from the command that opens the review to the files left on disk.
 * Each test opens documents on a Desk, sets the rows with ui.closeDialog, and starts the work with
 * ui.documents.choice. The reply to that only says saving is pending; handle_close_flow_frame then
 * carries the queue on, a step for each call. The end is the same in both tests: no review,
 * may_close_window set, and files that hold what their rows asked for.
 */
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"

#include "close_flow_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

// One document takes each way out: kept is saved over a new target or its file, dropped is
// discarded, and fresh is saved under a name picked in the folder dialog. Each ends in a different
// text on disk.
TEST(CloseFlow, CloseAllWithThreeDocumentsAnsweredDifferently)
{
    Desk desk;
    const TempFolder folder("close-all");
    const std::string kept_path = folder.file("kept.docx");
    const std::string dropped_path = folder.file("dropped.docx");
    // With a path, open() saves the words and then types " more", so this file holds "kept words"
    // while the document holds "kept words more". The checks at the end tell saved from discarded
    // by that difference.
    const std::uint64_t kept = desk.open("kept words", kept_path);
    const std::uint64_t dropped = desk.open("dropped words", dropped_path);
    const std::uint64_t fresh = desk.open("fresh words");
    EXPECT_EQ(desk.run("ui.documents.closeAll").to_compact(), R"({"pending":"closeDocuments"})");
    ASSERT_TRUE(desk.state.close.review);
    EXPECT_EQ(desk.state.close.review->rows.size(), 3u);
    EXPECT_EQ(desk.state.close.review->rows[0].name, "kept-2.docx") << "a new revision beside the file";
    EXPECT_EQ(desk.state.close.review->rows[2].name, "Document3.docx");

    // Opening and moving tabs wait while the review is open.
    EXPECT_FALSE(open_in_new_tab(desk.state, "file.new", json::Value::object(), kNow));

    desk.run("ui.closeDialog", json::Value::object({{"choice", "save"}, {"id", kept}}));
    desk.run("ui.closeDialog", json::Value::object({{"dontSave", true}, {"id", dropped}}));
    desk.run("ui.closeDialog", json::Value::object({{"choice", "saveAs"}, {"id", fresh}, {"name", "fresh.docx"}}));
    // The location comes from the folder dialog.
    desk.dialogs->answers.push_back(FileDialogPicked{folder.file("fresh.docx")});
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "browseSaveAs"}, {"id", fresh}}))
                  .to_compact(),
              R"({"saved":false,"updated":3})");
    ASSERT_FALSE(desk.dialogs->requests.empty());
    EXPECT_EQ(desk.dialogs->requests.back(), FileDialogRequest(SaveFileInRequest{"fresh.docx", std::nullopt}))
        << "the folder dialog starts from the row's name";
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "apply"}})).to_compact(),
              R"({"pending":"saveDocuments"})");
    // More frames than the three rows, so the queue has room to finish; the calls after the last
    // document must do no harm.
    for (int frame = 0; frame < 6; ++frame)
        handle_close_flow_frame(desk.state);
    EXPECT_TRUE(desk.state.workspace.tab_order.empty());
    EXPECT_FALSE(desk.state.close.review);
    EXPECT_TRUE(desk.state.close.may_close_window);
    EXPECT_EQ(text_of_file(kept_path), "kept words more");
    EXPECT_EQ(text_of_file(dropped_path), "dropped words") << "Don't Save left the file as it was";
    EXPECT_EQ(text_of_file(folder.file("fresh.docx")), "fresh words");
}

// Covers a queue with nothing in it and one with two documents. For the second, the first document
// is closed by the command itself and the next by the following call of handle_close_flow_frame.
TEST(CloseFlow, SaveAllWorksThroughTheQueueOneDocumentAtATime)
{
    Desk desk;
    const TempFolder folder("save-all");
    const std::uint64_t a = desk.open("first", folder.file("first.docx"));
    const std::uint64_t b = desk.open("second", folder.file("second.docx"));
    ASSERT_EQ(desk.run("ui.documents.closeAll").to_compact(), R"({"pending":"closeDocuments"})");
    // Every row is unticked, so Save All still replies that saving is pending but has nothing to
    // save.
    for (const std::uint64_t tab : {a, b})
        desk.run("ui.closeDialog", json::Value::object({{"checked", false}, {"id", tab}}));
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "saveAll"}})).to_compact(),
              R"({"pending":"saveDocuments"})");
    handle_close_flow_frame(desk.state);
    EXPECT_TRUE(desk.state.close.review) << "nothing checked: nothing saved, the review stays";
    EXPECT_TRUE(desk.is_open(a) && desk.is_open(b));

    // The review survived the empty pass, so the same rows can be ticked again without a new Close
    // All.
    for (const std::uint64_t tab : {a, b})
        desk.run("ui.closeDialog", json::Value::object({{"checked", true}, {"id", tab}}));
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "saveAll"}})).to_compact(),
              R"({"pending":"saveDocuments"})");
    EXPECT_FALSE(desk.is_open(a)) << "the first is saved and closed at once";
    EXPECT_TRUE(desk.is_open(b)) << "the second waits for the next pump";
    handle_close_flow_frame(desk.state);
    EXPECT_FALSE(desk.is_open(b));
    EXPECT_FALSE(desk.state.close.review) << "an empty review goes";
    EXPECT_TRUE(desk.state.close.may_close_window);
    // Both files held only their first word before the close, so the added " more" proves they
    // were saved and not merely closed.
    EXPECT_EQ(text_of_file(folder.file("first.docx")), "first more");
    EXPECT_EQ(text_of_file(folder.file("second.docx")), "second more");
}

}
}
