#include "ui/dialogs/close_dialog.h"

#include "close_dialog_fixtures.h"
#include "doc/construct.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>
#include <imgui.h>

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
            state.pending_file_dialog.emplace(
                PendingFileDialog{std::move(receiver), SaveFileRequest{"Letter.docx"}, SaveAsPurpose{SaveAsPlain{}}});
        frames.click(state, c.widget);
        EXPECT_EQ(state.close.prompt_answer, c.answer);
        EXPECT_EQ(DialogFrames::find(state, c.widget)->enabled, !c.dialog_open);
    }
}

}
}
