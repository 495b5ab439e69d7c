/*
 * Takes the one pending dialog through its possible endings, and Save As through the command that
 * may follow it. The first test replaces the launcher, whose result is the receiving end of a
 * channel: holding the sender, dropping it or sending ahead of time decides what open_file_dialog
 * and poll_file_dialog report. The second needs no dialog and gives paths straight to
 * handle_file_dialog_answer, with a purpose that closes the tab once the save has kept everything.
 */
#include "ui/dialogs/file_dialogs.h"

#include "file_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_dialogs_fixtures;

// A dialog counts as open while its sender is kept here and has sent nothing.
struct Held {
    std::vector<FileDialogRequest> requests;
    std::vector<base::chan::Sender<FileDialogReply>> senders;
};

TEST(FileDialogs, OneDialogAtATimeAndEveryEndingIsHandled)
{
    AppState state = blank_state();
    auto held = std::make_shared<Held>();
    state.file_dialog_hooks->launcher = [held](const FileDialogRequest& request) {
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        held->requests.push_back(request);
        held->senders.push_back(std::move(sender));
        // A structured binding is not moved implicitly on return, so the move is spelled out.
        return std::move(receiver);
    };
    EXPECT_TRUE(std::holds_alternative<DialogStarted>(
        open_file_dialog(state, OpenFileRequest{"document"}, OpenDocumentPurpose{})));
    EXPECT_TRUE(std::holds_alternative<DialogIgnored>(
        open_file_dialog(state, OpenFileRequest{"document"}, OpenDocumentPurpose{})));
    EXPECT_EQ(state.status_notice, std::optional<std::string>("A file dialog is already open."));
    // The refused second request never reached the launcher.
    EXPECT_EQ(held->requests.size(), 1u);
    EXPECT_TRUE(operation_gate(state)) << "nothing switches documents under an open dialog";
    EXPECT_TRUE(std::holds_alternative<DialogNothing>(poll_file_dialog(state)));

    // The dialog thread ends without answering: the purpose sees a cancel.
    held->senders.clear();
    // With its sender gone the channel is closed, not just empty, which is how the poll tells a
    // dead dialog from one still open.
    const FileDialogOutcome ended = poll_file_dialog(state);
    ASSERT_TRUE(std::holds_alternative<DialogReply>(ended));
    EXPECT_EQ(std::get<DialogReply>(ended)->to_compact(), R"({"cancelled":true})");
    EXPECT_FALSE(state.pending_file_dialog);

    // A launcher whose answer is already there: the outcome is the answer, not Started.
    state.file_dialog_hooks->launcher = [](const FileDialogRequest&) {
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        (void)sender.send(FileDialogPicked{});
        // The reply is already in the channel when the receiver is handed over. A FileDialogPicked
        // without a path is a cancel.
        return std::move(receiver);
    };
    const FileDialogOutcome at_once = open_file_dialog(state, SaveFileRequest{"a.docx"}, SaveAsPurpose{SaveAsPlain{}});
    ASSERT_TRUE(std::holds_alternative<DialogReply>(at_once));
    EXPECT_EQ(std::get<DialogReply>(at_once)->to_compact(), R"({"saved":false})") << "a cancelled Save As";

    // No launcher and no answer hooks: every request is an immediate cancel.
    *state.file_dialog_hooks = {};
    const FileDialogOutcome none = open_file_dialog(state, OpenFileRequest{"font"}, AddFontPurpose{});
    EXPECT_EQ(std::get<DialogReply>(none)->to_compact(), R"({"cancelled":true})");
    bool picked = false;
    // A host picker is told only the kind and takes over from there, so no dialog is left pending.
    state.file_dialog_hooks->host_file_picker = [&](std::string_view kind) { picked = kind == "document"; };
    open_document_dialog(state);
    EXPECT_TRUE(picked);
    EXPECT_FALSE(state.pending_file_dialog);
}

TEST(FileDialogs, SaveAsAnswersSaveOrSayWhyNot)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-saveas-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AppState state = blank_state();
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), 0));
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "words"}})));
    const std::uint64_t generation = state.session.generation;
    const json::Value follow = json::Value::object({{"id", state.workspace.active_tab}, {"quit", false}});
    // The follow-up's command and parameters are fixed when the dialog is asked for, together with
    // the generation of the document they are meant for.
    const SaveAsPurpose then{SaveAsThenRun{"ui.documents.closeOne", follow, generation}};

    // A format that does not keep everything: the follow-up does not run.
    const DialogReply lossy = handle_file_dialog_answer(state, then, (dir / "notes.txt").string());
    EXPECT_EQ(lossy->to_compact(), R"({"done":false})");
    EXPECT_EQ(state.status_notice, std::optional<std::string>("That format doesn't keep everything, so the document is "
                                                              "still open. Save it as a Word document (.docx) to go on."));
    EXPECT_EQ(state.workspace.tab_order.size(), 1u);

    // The folder "missing" is never created, so the save itself fails. This is an error reply,
    // unlike the lossy format above, which gives a normal reply with "done" false.
    const DialogReply failed = handle_file_dialog_answer(state, then, (dir / "missing" / "a.docx").string());
    ASSERT_FALSE(failed);
    EXPECT_TRUE(state.status_notice->starts_with("Couldn't save Document1, so it is still open and nothing was lost: "))
        << *state.status_notice;

    // The same purpose is used again after two attempts that left the tab open; .docx keeps
    // everything, so now the close runs.
    const DialogReply saved = handle_file_dialog_answer(state, then, (dir / "kept.docx").string());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->get("done")->to_compact(), "true");
    EXPECT_TRUE(state.workspace.tab_order.empty()) << "saved, so the follow-up closed it";
    EXPECT_TRUE(fs::exists(dir / "kept.docx"));
    fs::remove_all(dir);
}

}
}
