/*
 * Exercises the review that opens when several modified documents are closing together, mostly
 * through what it refuses. ui.closeDialog edits a row of the review, and ui.documents.choice acts
 * on a row or on the whole review. The first test walks one review through refused choices to a
 * final cancel, with later steps relying on row settings left by earlier ones. The second holds a
 * file dialog open to see the review while a save is under way, then lets a save fail.
 */
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"

#include "close_flow_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

// The recovery's refusal. Applying the review returns it bare, while the "later" choice puts
// "Recovery could not preserve all documents: " in front of it, so the tests build both replies
// from this one text.
constexpr std::string_view kNoRecovery = "Local recovery is unavailable; leave the document open or save it first.";

TEST(CloseFlow, ReviewChoicesAndTheirRefusals)
{
    Desk desk;
    const TempFolder folder("review-choices");
    const std::uint64_t a = desk.open("a words", folder.file("a.docx"));
    const std::uint64_t b = desk.open("b words");
    // Two modified documents are needed here: with a single one the flow asks with the saveChanges
    // prompt and there is no review to choose in.
    ASSERT_EQ(desk.run("ui.documents.closeGroup", *json::parse(R"({"scope": "all"})")).to_compact(),
              R"({"pending":"closeDocuments"})");
    struct Case {
        std::string params;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {R"({"choice": "maybe", "id": 1})", R"({"error":"unknown close choice"})"},
        {R"({"choice": "save", "id": 77})", R"({"error":"document is not part of this close dialog"})"},
        {R"({"choice": "remove"})", R"({"error":"id must be a document tab id"})"},
        {R"({"choice": "later"})", R"({"error":"Recovery could not preserve all documents: )" +
                                       std::string(kNoRecovery) + R"("})"},
    };
    // The cases share one review, which works because a refusal changes neither tab. The "later"
    // case has to stay last, since the check after the loop reads the error it left in the review.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(desk.run("ui.documents.choice", *json::parse(c.params)).to_compact(), c.reply);
        EXPECT_TRUE(desk.is_open(a) && desk.is_open(b)) << "a refused choice closes nothing";
    }
    EXPECT_EQ(desk.state.close.review->error, "Recovery could not preserve all documents: " + std::string(kNoRecovery));

    // Applying with a row left for later fails with the recovery's own words; recovery never keeps
    // a document that has a password.
    auto apply_with_later = [&](std::uint64_t later, std::uint64_t saved) {
        // These two calls only record a choice on each row; nothing is saved or closed until
        // "apply". Both rows are set every time, so a second use overwrites what the first one
        // chose.
        desk.run("ui.closeDialog", json::Value::object({{"choice", "later"}, {"id", later}}));
        desk.run("ui.closeDialog", json::Value::object({{"choice", "save"}, {"id", saved}}));
        return desk.run("ui.documents.choice", json::Value::object({{"choice", "apply"}})).to_compact();
    };
    EXPECT_EQ(apply_with_later(a, b), R"({"error":")" + std::string(kNoRecovery) + R"("})");
    // The password below is put on the session in front. That has to be b, because the next apply
    // leaves b for later and expects the password refusal.
    ASSERT_EQ(desk.state.workspace.active_tab, b);
    desk.state.session.password = engine::SecretText("secret");
    EXPECT_EQ(apply_with_later(b, a), R"({"error":"Password-protected documents must be saved before closing; recovery )"
                                      R"(does not store an unencrypted copy."})");
    // Without the password the remaining steps meet an ordinary document again.
    desk.state.session.password.reset();
    EXPECT_TRUE(desk.is_open(a) && desk.is_open(b));
    // A row marked Don't Save refuses to browse for a Save As location until the mark is cleared,
    // which the next edit does with dontSave set to false.
    desk.run("ui.closeDialog", json::Value::object({{"dontSave", true}, {"id", b}}));
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "browseSaveAs"}, {"id", b}}))
                  .to_compact(),
              R"({"error":"clear Don't Save before choosing a Save As location"})");
    desk.run("ui.closeDialog", json::Value::object({{"choice", "saveAs"}, {"dontSave", false}, {"id", b}, {"name", "b.pdf"}}));
    // The name b.pdf was accepted as an edit of the row; its format is refused only when the
    // review is applied.
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "apply"}})).to_compact(),
              R"({"error":"Choose an editable document format for Save As."})");
    // The 2 is the tab id of b, the second tab opened on this desk, and not a count of removed
    // rows.
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "remove"}, {"id", b}})).to_compact(),
              R"({"removed":2})");
    EXPECT_TRUE(desk.state.close.review) << "one document is still to decide";
    // Cancelling ends the review but keeps the document still listed in it. The same choice sent
    // again then finds no dialog to cancel.
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "cancel"}})).to_compact(),
              R"({"done":false})");
    EXPECT_FALSE(desk.state.close.review);
    EXPECT_TRUE(desk.is_open(a));
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "cancel"}})).to_compact(),
              R"({"error":"no close dialog is open"})");
}

TEST(CloseFlow, ASaveThatFailsOrIsOvertakenKeepsTheTab)
{
    Desk desk;
    const TempFolder folder("save-fails");
    const std::uint64_t a = desk.open("a words");
    const std::uint64_t b = desk.open("b words");
    ASSERT_EQ(desk.run("ui.documents.closeAll").to_compact(), R"({"pending":"closeDocuments"})");

    // The Save As dialog of the first is open while its document changes under it.
    desk.dialogs->hold_next = true;
    // Tab a has no file, so "save" has to ask for a path. With the dialog held open the command
    // returns at once, and saving and busy stay set until the dialog ends.
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "save"}, {"id", a}})).to_compact(),
              R"({"pending":"saveDocuments"})");
    ASSERT_TRUE(desk.state.close.saving);
    EXPECT_TRUE(desk.state.close.review->busy);
    // A busy review refuses choices about its other rows too, not only about the one being saved.
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "remove"}, {"id", b}})).to_compact(),
              R"({"error":"Wait for the current operation to finish."})");
    // Read before the edit, so that the ui.documents.saved call further down speaks for the
    // document as it was when its dialog opened.
    const std::uint64_t generation = desk.state.session.generation;
    ASSERT_TRUE(engine::execute(desk.state.session, "text.insert", json::Value::object({{"text", " edited"}})));
    desk.dialogs->held.reset();  // the dialog thread ends without answering: a cancel
    // Ending the dialog only drops its channel. Handling a frame is what turns that into a cancel
    // and clears saving.
    handle_close_flow_frame(desk.state);
    EXPECT_TRUE(desk.is_open(a));
    EXPECT_FALSE(desk.state.close.saving) << "a cancelled Save As does not hold the queue";
    EXPECT_EQ(desk.state.close.review->error, "Saving was cancelled.");
    EXPECT_EQ(desk.run("ui.documents.saved", json::Value::object({{"document", generation}, {"id", a}})).to_compact(),
              R"({"error":"the document changed while saving; it is still open"})");

    // A Save As target open in another tab is refused; a folder that cannot take the file fails.
    desk.dialogs->answers.push_back(FileDialogPicked{folder.file("missing/a.docx")});
    // The folder "missing" was never created, so the write fails after the path was accepted. The
    // command still answers pending, and the failure shows in the review's error.
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "saveAs"}, {"id", a}})).to_compact(),
              R"({"pending":"saveDocuments"})");
    EXPECT_TRUE(desk.is_open(a));
    ASSERT_TRUE(desk.state.close.review);
    EXPECT_FALSE(desk.state.close.review->error.empty());
    EXPECT_FALSE(desk.state.close.saving);
    // The flag has to survive a failed save, or the next attempt to close would take the tab for a
    // clean one.
    EXPECT_TRUE(find_open_tab(desk.state, a).session->modified);
}

}
}
