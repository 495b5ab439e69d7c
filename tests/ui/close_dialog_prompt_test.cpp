#include "ui/dialogs/close_dialog.h"
#include "ui/dialogs/file_dialogs.h"

#include "close_dialog_fixtures.h"
#include "doc/construct.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>

namespace calvera::ui {
namespace {

using namespace close_dialog_fixtures;

// The Save Changes prompt gives its answer to the flow, except while the Save As dialog it opened
// is still waiting for the person.
TEST(CloseDialog, ThePromptAnswersUnlessAFileDialogIsOpen)
{
    struct Case {
        std::string widget;
        bool dialog_open;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"prompt.save", false, "save"},
        {"prompt.dontSave", false, "dontSave"},
        {"prompt.cancel", false, "cancel"},
        {"prompt.save", true, std::nullopt},
        {"prompt.cancel", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget + (c.dialog_open ? " with a dialog open" : ""));
        DialogFrames frames;
        AppState state(engine::session_new(doc::new_document()));
        state.close.prompt = SaveChangesPrompt{1, "Letter", "ui.documents.closeOne", json::Value::object(), 1};
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        if (c.dialog_open)
            state.pending_file_dialog = std::make_unique<PendingFileDialog>(
                PendingFileDialog{std::move(receiver), SaveFileRequest{"Letter.docx"}, SaveAsPurpose{SaveAsPlain{}}});
        frames.click(state, c.widget);
        EXPECT_EQ(state.close.prompt_answer, c.answer);
        EXPECT_EQ(DialogFrames::find(state, c.widget)->enabled, !c.dialog_open);
    }
}

// The questions are windows of the dialog host: each takes the dialog slot from whatever dialog was
// open, has no close box (only its buttons answer it), and leaves the slot once the flow has taken
// its answer, so no dialog about a closed document stays behind.
TEST(CloseDialog, TheQuestionsHoldTheDialogSlotUntilTheFlowHasItsAnswer)
{
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "Close documents" : "Save Changes");
        DialogFrames frames;
        AppState state = review_state();
        if (!several) {
            state.close.review.reset();
            state.close.prompt = SaveChangesPrompt{1, "Letter", "ui.documents.closeOne", json::Value::object(), 1};
        }
        state.dialog = Dialog{"wordCount"};
        frames.frame(state);
        frames.frame(state);
        ASSERT_TRUE(state.dialog);
        EXPECT_EQ(state.dialog->kind, several ? kCloseDocumentsDialog : kSaveChangesDialog);
        EXPECT_TRUE(DialogFrames::find(state, several ? "close.cancel" : "prompt.cancel")) << "its buttons are drawn";
        const ImGuiWindow* window = DialogFrames::child(several ? "dialog/Close documents" : "dialog/Save Changes");
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->HasCloseButton) << "answered by its buttons alone";

        // Put aside by another dialog, the question comes back at the next frame.
        state.dialog = Dialog{"wordCount"};
        frames.frame(state);
        ASSERT_TRUE(state.dialog);
        EXPECT_EQ(state.dialog->kind, several ? kCloseDocumentsDialog : kSaveChangesDialog);

        // The flow took the answer: the slot is left empty.
        state.close.review.reset();
        state.close.prompt.reset();
        frames.frame(state);
        EXPECT_FALSE(state.dialog);
    }
}

}
}
