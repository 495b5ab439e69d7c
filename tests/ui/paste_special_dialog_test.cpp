// The Paste Special form apart from the window: the formats the paste command offers, the labels
// and descriptions, the error line, and the parameters OK sends.

#include "ui/dialogs/paste/paste_special_dialog.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

TEST(PasteSpecialForm, LabelsDescriptionsAndErrorLines)
{
    // The last row is a key the form has no name for: the key itself becomes the label, and the
    // description is the one for plain text.
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"text", "Unformatted Text", "Drops all formatting and pastes plain text."},
        {"html", "HTML Format", "Reads the clipboard's web content and keeps its formatting."},
        {"formatted", "Formatted Text", "Keeps the fonts and formatting of the copied text."},
        {"emf", "emf", "Drops all formatting and pastes plain text."},
    };
    for (const auto& [key, label, description] : cases) {
        EXPECT_EQ(paste_format_label(key), label);
        EXPECT_EQ(paste_format_description(key), description);
    }
    // The first letter is capitalised and a full stop added, but an empty error stays empty and
    // does not become a lone full stop.
    EXPECT_EQ(paste_error_text("not available: no document"), "Not available: no document.");
    EXPECT_EQ(paste_error_text("éclair"), "Éclair.") << "the first letter by the full mapping";
    EXPECT_EQ(paste_error_text(""), "");
}

TEST(PasteSpecialForm, TheCommandsRequestOpensTheDialogAndOkSendsTheChosenFormat)
{
    AppState state{engine::session_new(doc::document_from_plain_text("x"))};
    // The command leaves a request in the session, which open_requested_dialogs turns into the
    // dialog and takes off the list.
    ASSERT_TRUE(engine::execute(state.session, "edit.pasteSpecial",
                                json::Value::object({{"text", "plain"}, {"html", "<b>bold</b>"}})));
    // Counted after the command has run, so the check at the end covers only opening the dialog
    // and building its parameters.
    const std::size_t before = state.session.undo_stack.size();
    open_requested_dialogs(state);
    ASSERT_TRUE(state.dialog);
    ASSERT_EQ(state.dialog->kind, "pasteSpecial");
    const json::Value* formats = state.dialog->form.get("formats");
    ASSERT_TRUE(formats && formats->at(0) && formats->at(1));
    // The order is the form's own: html comes ahead of text although the command was given text
    // first.
    EXPECT_EQ(formats->at(0)->str(), "html");
    EXPECT_EQ(formats->at(1)->str(), "text");
    EXPECT_TRUE(state.session.interface_requests.empty());

    // The choice is an index into formats, so 1 picks text. The parameters carry the contents
    // given to the command and add the picked format under "as".
    state.dialog->form.set("choice", std::uint64_t{1});
    EXPECT_EQ(paste_special_params(*state.dialog),
              json::Value::object({{"text", "plain"}, {"html", "<b>bold</b>"}, {"as", "text"}}));
    state.dialog->form.set("choice", std::uint64_t{7});
    EXPECT_TRUE(paste_special_params(*state.dialog).is_null()) << "no format at that index: OK only closes";
    EXPECT_EQ(state.session.undo_stack.size(), before);
}

TEST(PasteSpecialForm, OpenedByNameOverAnEmptyClipboardOffersNothingAndLeavesNoRequest)
{
    AppState state{engine::session_new(doc::document_from_plain_text("x"))};
    const std::size_t before = state.session.undo_stack.size();
    // Built straight from its name with no command run first, so there are no contents to offer.
    // The formats are then an empty array, not a missing field.
    std::optional<Dialog> dialog = dialog_for_name(state, "pasteSpecial");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->form.get("formats")->to_compact(), "[]");
    EXPECT_TRUE(paste_special_params(*dialog).is_null());
    EXPECT_TRUE(state.session.interface_requests.empty());
    EXPECT_EQ(state.session.undo_stack.size(), before);
}

}
}
