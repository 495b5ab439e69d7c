/*
 * Checks which paths a close review takes as the save location of one of its rows. Each path goes
 * to handle_file_dialog_answer with a purpose that names the review, the tab and the session's
 * generation. A refusal comes back as an error text, while an accepted path is written into the
 * row.
 */
#include "ui/dialogs/file_dialogs.h"

#include "file_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_dialogs_fixtures;

TEST(FileDialogs, CloseReviewLocationsAreChecked)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-location-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AppState state = blank_state();
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), 0));
    const std::uint64_t tab = state.workspace.active_tab;
    CloseReview review;
    review.ids = {tab};
    review.rows.push_back(CloseRow{"Draft", "Draft.docx", std::nullopt, std::nullopt, tab});
    review.review_id = 4;
    state.close.review = review;
    const CloseSaveLocationPurpose purpose{4, tab, state.session.generation};
    struct Case {
        std::string path;
        std::string reply;
    };
    // The accepted path stands last, so the row checked after the loop shows its result. A bare
    // ".docx" is a name without an extension, and CON is a reserved device name on Windows.
    const std::vector<Case> cases = {
        {(dir / "report.pdf").string(), R"("Choose an editable document format for Save As.")"},
        {(dir / ".docx").string(), R"("Choose an editable document format for Save As.")"},
        {(dir / "CON.docx").string(), R"("invalid filename")"},
        {(dir / "gone" / "a.docx").string(), R"("choose an existing folder")"},
        {(dir / "REPORT.DOCX").string(), R"({"saved":false,"updated":)" + std::to_string(tab) + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const DialogReply reply = handle_file_dialog_answer(state, purpose, c.path);
        EXPECT_EQ(reply ? reply->to_compact() : json::Value(reply.error()).to_compact(), c.reply);
    }
    EXPECT_EQ(state.close.review->rows[0].name, "REPORT.DOCX");
    EXPECT_EQ(state.close.review->rows[0].location, fs::canonical(dir).string());
    EXPECT_EQ(state.close.review->rows[0].row_choice, RowChoice::SaveAs);
    // Review 5 is not the open review 4, and that is reported even though the answer is a cancel.
    const DialogReply stale = handle_file_dialog_answer(state, CloseSaveLocationPurpose{5, tab, 0}, std::nullopt);
    EXPECT_EQ(stale.error(), "the close review changed; the selected path was ignored");
    EXPECT_TRUE(is_editable_document_path("a/b.Json"));
    EXPECT_FALSE(is_editable_document_path("a.docx/b"));
    fs::remove_all(dir);
}

}
}
