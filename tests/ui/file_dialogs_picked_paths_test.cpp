/*
 * Checks where a picked path goes when another dialog is waiting for it, and what the open actions
 * ask for. The first part gives each purpose a path, an empty text or a cancel, then compares the
 * reply with the place the waiting dialog reads: picked_template in the state, or the
 * DictionarySlot shared through a pointer. The second part records the request each action sends
 * to the launcher, then the kind it gives a host's picker.
 */
#include "ui/dialogs/file_dialogs.h"

#include "file_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_dialogs_fixtures;

// The purposes whose answer the interface keeps for a dialog of its own: the picked template, the
// dictionary's shared slot, the Compare file; and the open purposes that run a command.
TEST(FileDialogs, PickedPathsGoWhereTheirDialogWaits)
{
    AppState state = blank_state();
    auto slot = std::make_shared<DictionarySlot>();
    struct Case {
        FileDialogPurpose purpose;
        std::optional<std::string> path;
        std::string reply;
        std::optional<std::string> template_slot;
        std::optional<std::string> dictionary_slot;
    };
    // The dictionary rows share one slot, so their order matters: a path is stored first and the
    // cancel or empty text after it must clear it again. An empty path counts as a cancel.
    const std::vector<Case> cases = {
        {TemplateFilePurpose{}, "/t/letter.dotx", R"({"picked":"/t/letter.dotx"})", "/t/letter.dotx", std::nullopt},
        {TemplateFilePurpose{}, "", R"({"picked":null})", std::nullopt, std::nullopt},
        {TemplateFilePurpose{}, std::nullopt, R"({"picked":null})", std::nullopt, std::nullopt},
        {DictionaryFilePurpose{slot}, "/d/words.dic", R"({"picked":true})", std::nullopt, "/d/words.dic"},
        {DictionaryFilePurpose{slot}, std::nullopt, R"({"picked":true})", std::nullopt, std::nullopt},
        {DictionaryFilePurpose{slot}, "/d/again.dic", R"({"picked":true})", std::nullopt, "/d/again.dic"},
        {DictionaryFilePurpose{slot}, "", R"({"picked":true})", std::nullopt, std::nullopt},
        {CompareFilePurpose{true}, "/c/other.docx", R"({"picked":true})", std::nullopt, std::nullopt},
        {CompareFilePurpose{false}, std::nullopt, R"({"cancelled":true})", std::nullopt, std::nullopt},
        {RecipientListPurpose{}, std::nullopt, R"({"cancelled":true})", std::nullopt, std::nullopt},
        {AddFontPurpose{}, std::nullopt, R"({"cancelled":true})", std::nullopt, std::nullopt},
        {OpenDocumentPurpose{}, std::nullopt, R"({"cancelled":true})", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.purpose.index()) + " " + c.path.value_or("(cancelled)"));
        // Set anew for each case, so a template answer that left the slot alone would show up as
        // "/stale.dotx".
        state.picked_template = "/stale.dotx";
        const DialogReply reply = handle_file_dialog_answer(state, c.purpose, c.path);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->to_compact(), c.reply);
        if (std::holds_alternative<TemplateFilePurpose>(c.purpose)) {
            EXPECT_EQ(state.picked_template, c.template_slot) << "the slot is replaced, never kept";
        }
        if (std::holds_alternative<DictionaryFilePurpose>(c.purpose)) {
            // The slot's path is read under the slot's own mutex.
            std::lock_guard lock(slot->mutex);
            EXPECT_EQ(slot->path, c.dictionary_slot);
        }
    }

    // The open actions ask for the filter set of their kind, or hand the kind to the host's picker.
    struct Action {
        void (*start)(AppState&);
        std::string kind;
    };
    for (const Action& a : {Action{add_font_dialog, "font"}, Action{recipient_list_dialog, "recipients"},
                            Action{insert_picture_dialog, "picture"}, Action{open_document_dialog, "document"}}) {
        SCOPED_TRACE(a.kind);
        std::vector<FileDialogRequest> asked;
        *state.file_dialog_hooks = {};
        // The hooks were just cleared, which removes the host picker of the previous kind; it
        // would otherwise take the request before this launcher.
        state.file_dialog_hooks->launcher = [&asked](const FileDialogRequest& request) {
            asked.push_back(request);
            // The cancel is sent before the receiver is returned, so the pending slot is free
            // again when the action starts a second time.
            auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
            (void)sender.send(FileDialogPicked{});
            return std::move(receiver);
        };
        a.start(state);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], FileDialogRequest(OpenFileRequest{a.kind}));
        EXPECT_FALSE(state.pending_file_dialog) << "the cancel was taken at once";
        std::string handed;
        state.file_dialog_hooks->host_file_picker = [&handed](std::string_view kind) { handed = kind; };
        // The launcher is still installed here, so this also shows that the host's picker comes
        // first.
        a.start(state);
        EXPECT_EQ(handed, a.kind);
        EXPECT_EQ(asked.size(), 1u) << "the host's picker starts no dialog of ours";
    }
}

}
}
