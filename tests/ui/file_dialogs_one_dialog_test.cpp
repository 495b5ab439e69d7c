#include "ui/file_dialogs.h"

#include "file_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_dialogs_fixtures;

struct Held {
    std::vector<FileDialogRequest> requests;
    std::vector<base::chan::Sender<FileDialogReply>> senders;
};

TEST(FileDialogs, OneDialogAtATimeAndEveryEndingIsHandled)
{
    AppState state = blank_state();
    auto held = std::make_shared<Held>();
    state.file_dialog_hooks.launcher = [held](const FileDialogRequest& request) {
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        held->requests.push_back(request);
        held->senders.push_back(std::move(sender));
        return std::move(receiver);
    };
    EXPECT_TRUE(std::holds_alternative<DialogStarted>(
        open_file_dialog(state, OpenFileRequest{"document"}, OpenDocumentPurpose{})));
    EXPECT_TRUE(std::holds_alternative<DialogIgnored>(
        open_file_dialog(state, OpenFileRequest{"document"}, OpenDocumentPurpose{})));
    EXPECT_EQ(state.status_notice, std::optional<std::string>("A file dialog is already open."));
    EXPECT_EQ(held->requests.size(), 1u);
    EXPECT_TRUE(operation_gate(state)) << "nothing switches documents under an open dialog";
    EXPECT_TRUE(std::holds_alternative<DialogNothing>(poll_file_dialog(state)));

    // The dialog thread ends without answering: the purpose sees a cancel.
    held->senders.clear();
    const FileDialogOutcome ended = poll_file_dialog(state);
    ASSERT_TRUE(std::holds_alternative<DialogReply>(ended));
    EXPECT_EQ(std::get<DialogReply>(ended)->to_compact(), R"({"cancelled":true})");
    EXPECT_FALSE(state.pending_file_dialog);

    // A launcher whose answer is already there: the outcome is the answer, not Started.
    state.file_dialog_hooks.launcher = [](const FileDialogRequest&) {
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        (void)sender.send(FileDialogPicked{});
        return std::move(receiver);
    };
    const FileDialogOutcome at_once = open_file_dialog(state, SaveFileRequest{"a.docx"}, SaveAsPurpose{SaveAsPlain{}});
    ASSERT_TRUE(std::holds_alternative<DialogReply>(at_once));
    EXPECT_EQ(std::get<DialogReply>(at_once)->to_compact(), R"({"saved":false})") << "a cancelled Save As";

    // No launcher and no answer hooks: every request is an immediate cancel.
    state.file_dialog_hooks = {};
    const FileDialogOutcome none = open_file_dialog(state, OpenFileRequest{"font"}, AddFontPurpose{});
    EXPECT_EQ(std::get<DialogReply>(none)->to_compact(), R"({"cancelled":true})");
    bool picked = false;
    state.file_dialog_hooks.host_file_picker = [&](std::string_view kind) { picked = kind == "document"; };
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
    const SaveAsPurpose then{SaveAsThenRun{"ui.documents.closeOne", follow, generation}};

    // A format that does not keep everything: the follow-up does not run.
    const DialogReply lossy = handle_file_dialog_answer(state, then, (dir / "notes.txt").string());
    EXPECT_EQ(lossy->to_compact(), R"({"done":false})");
    EXPECT_EQ(state.status_notice, std::optional<std::string>("That format doesn't keep everything, so the document is "
                                                              "still open. Save it as a Word document (.docx) to go on."));
    EXPECT_EQ(state.workspace.tab_order.size(), 1u);

    const DialogReply failed = handle_file_dialog_answer(state, then, (dir / "missing" / "a.docx").string());
    ASSERT_FALSE(failed);
    EXPECT_TRUE(state.status_notice->starts_with("Couldn't save Document1, so it is still open and nothing was lost: "))
        << *state.status_notice;

    const DialogReply saved = handle_file_dialog_answer(state, then, (dir / "kept.docx").string());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->get("done")->to_compact(), "true");
    EXPECT_TRUE(state.workspace.tab_order.empty()) << "saved, so the follow-up closed it";
    EXPECT_TRUE(fs::exists(dir / "kept.docx"));
    fs::remove_all(dir);
}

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
    const DialogReply stale = handle_file_dialog_answer(state, CloseSaveLocationPurpose{5, tab, 0}, std::nullopt);
    EXPECT_EQ(stale.error(), "the close review changed; the selected path was ignored");
    EXPECT_TRUE(is_editable_document_path("a/b.Json"));
    EXPECT_FALSE(is_editable_document_path("a.docx/b"));
    fs::remove_all(dir);
}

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
        state.picked_template = "/stale.dotx";
        const DialogReply reply = handle_file_dialog_answer(state, c.purpose, c.path);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->to_compact(), c.reply);
        if (std::holds_alternative<TemplateFilePurpose>(c.purpose)) {
            EXPECT_EQ(state.picked_template, c.template_slot) << "the slot is replaced, never kept";
        }
        if (std::holds_alternative<DictionaryFilePurpose>(c.purpose)) {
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
        state.file_dialog_hooks = {};
        state.file_dialog_hooks.launcher = [&asked](const FileDialogRequest& request) {
            asked.push_back(request);
            auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
            (void)sender.send(FileDialogPicked{});
            return std::move(receiver);
        };
        a.start(state);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], FileDialogRequest(OpenFileRequest{a.kind}));
        EXPECT_FALSE(state.pending_file_dialog) << "the cancel was taken at once";
        std::string handed;
        state.file_dialog_hooks.host_file_picker = [&handed](std::string_view kind) { handed = kind; };
        a.start(state);
        EXPECT_EQ(handed, a.kind);
        EXPECT_EQ(asked.size(), 1u) << "the host's picker starts no dialog of ours";
    }
}

}
}
