#include "ui/close_flow.h"

#include "close_flow_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

constexpr std::string_view kNoRecovery = "Local recovery is unavailable; leave the document open or save it first.";

TEST(CloseFlow, QuitAndTheWindowsCloseButtonGoThroughTheSameFlow)
{
    for (const bool window_button : {false, true}) {
        SCOPED_TRACE(window_button ? "close button" : "app.quit");
        DesktopApp app(engine::session_new(doc::new_document()));
        app.progress = std::make_shared<StartupProgress>();
        AppState& state = app.state;
        state.workspace.start_placeholder = state.session.generation;
        init_document_tabs(state, kNow);
        ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
        ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
        ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "unsaved"}})));
        FrameInput frame;
        frame.now_ms = kNow;
        if (window_button) {
            frame.close_requested = true;
        } else {
            ControlRequest quit{"app.quit", json::Value::object(), {}};
            const ControlOutcome outcome = control_dispatch(state, quit);
            EXPECT_EQ(std::get<json::Value>(outcome.value).to_compact(),
                      R"({"ok":true,"result":{"pending":"saveChanges"}})");
        }
        EXPECT_FALSE(app_logic_hook(app, frame).close) << "the unsaved document is asked about first";
        EXPECT_EQ(state.workspace.tab_order.size(), 1u) << "the clean one closed at once";
        EXPECT_EQ(open_close_dialog_key(state), std::optional<std::string>("saveChanges"));
        frame.close_requested = false;
        state.close.prompt_answer = "cancel";
        EXPECT_FALSE(app_logic_hook(app, frame).close);
        EXPECT_EQ(text_of(state.session), "unsaved");

        ASSERT_EQ(dispatch_command(state, "ui.documents.closeAll", json::Value::object())->to_compact(),
                  R"({"pending":"saveChanges"})");
        state.close.prompt_answer = "dontSave";
        EXPECT_TRUE(app_logic_hook(app, frame).close);
    }
}

TEST(CloseFlow, QuittingAfterOneTabStillAsksAboutTheOthers)
{
    Desk desk;
    const std::uint64_t dirty = desk.open("unsaved");
    const std::uint64_t clean = desk.open("");
    EXPECT_EQ(desk.run("ui.documents.closeOne", json::Value::object({{"id", clean}, {"quit", true}})).to_compact(),
              R"({"pending":"saveChanges"})");
    EXPECT_FALSE(desk.state.close.may_close_window);
    EXPECT_EQ(desk.run("ui.documents.closeOne", json::Value::object({{"id", 404}, {"quit", true}})).to_compact(),
              R"({"pending":"saveChanges"})");
    EXPECT_FALSE(desk.state.close.may_close_window);
    EXPECT_TRUE(desk.is_open(dirty));
}

TEST(CloseFlow, TheStartDocumentWithTypedWorkIsAskedAbout)
{
    Desk desk;
    ASSERT_TRUE(engine::execute(desk.state.session, "text.insert", json::Value::object({{"text", "typed"}})));
    ASSERT_EQ(desk.state.workspace.active_tab, 0u);
    EXPECT_EQ(desk.run("ui.documents.closeAll").to_compact(), R"({"pending":"saveChanges"})");
    EXPECT_FALSE(desk.state.close.may_close_window);
    EXPECT_EQ(text_of(desk.state.session), "typed");
}

TEST(CloseFlow, CloseAllWithThreeDocumentsAnsweredDifferently)
{
    Desk desk;
    const TempFolder folder("close-all");
    const std::string kept_path = folder.file("kept.docx");
    const std::string dropped_path = folder.file("dropped.docx");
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
    for (int frame = 0; frame < 6; ++frame)
        handle_close_flow_frame(desk.state);
    EXPECT_TRUE(desk.state.workspace.tab_order.empty());
    EXPECT_FALSE(desk.state.close.review);
    EXPECT_TRUE(desk.state.close.may_close_window);
    EXPECT_EQ(text_of_file(kept_path), "kept words more");
    EXPECT_EQ(text_of_file(dropped_path), "dropped words") << "Don't Save left the file as it was";
    EXPECT_EQ(text_of_file(folder.file("fresh.docx")), "fresh words");
}

TEST(CloseFlow, SaveAllWorksThroughTheQueueOneDocumentAtATime)
{
    Desk desk;
    const TempFolder folder("save-all");
    const std::uint64_t a = desk.open("first", folder.file("first.docx"));
    const std::uint64_t b = desk.open("second", folder.file("second.docx"));
    ASSERT_EQ(desk.run("ui.documents.closeAll").to_compact(), R"({"pending":"closeDocuments"})");
    for (const std::uint64_t tab : {a, b})
        desk.run("ui.closeDialog", json::Value::object({{"checked", false}, {"id", tab}}));
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "saveAll"}})).to_compact(),
              R"({"pending":"saveDocuments"})");
    handle_close_flow_frame(desk.state);
    EXPECT_TRUE(desk.state.close.review) << "nothing checked: nothing saved, the review stays";
    EXPECT_TRUE(desk.is_open(a) && desk.is_open(b));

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
    EXPECT_EQ(text_of_file(folder.file("first.docx")), "first more");
    EXPECT_EQ(text_of_file(folder.file("second.docx")), "second more");
}

TEST(CloseFlow, ReviewChoicesAndTheirRefusals)
{
    Desk desk;
    const TempFolder folder("review-choices");
    const std::uint64_t a = desk.open("a words", folder.file("a.docx"));
    const std::uint64_t b = desk.open("b words");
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(desk.run("ui.documents.choice", *json::parse(c.params)).to_compact(), c.reply);
        EXPECT_TRUE(desk.is_open(a) && desk.is_open(b)) << "a refused choice closes nothing";
    }
    EXPECT_EQ(desk.state.close.review->error, "Recovery could not preserve all documents: " + std::string(kNoRecovery));

    // Applying with a row left for later fails with the recovery's own words; recovery never keeps
    // a document that has a password.
    auto apply_with_later = [&](std::uint64_t later, std::uint64_t saved) {
        desk.run("ui.closeDialog", json::Value::object({{"choice", "later"}, {"id", later}}));
        desk.run("ui.closeDialog", json::Value::object({{"choice", "save"}, {"id", saved}}));
        return desk.run("ui.documents.choice", json::Value::object({{"choice", "apply"}})).to_compact();
    };
    EXPECT_EQ(apply_with_later(a, b), R"({"error":")" + std::string(kNoRecovery) + R"("})");
    ASSERT_EQ(desk.state.workspace.active_tab, b);
    desk.state.session.password = engine::SecretText("secret");
    EXPECT_EQ(apply_with_later(b, a), R"({"error":"Password-protected documents must be saved before closing; recovery )"
                                      R"(does not store an unencrypted copy."})");
    desk.state.session.password.reset();
    EXPECT_TRUE(desk.is_open(a) && desk.is_open(b));
    desk.run("ui.closeDialog", json::Value::object({{"dontSave", true}, {"id", b}}));
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "browseSaveAs"}, {"id", b}}))
                  .to_compact(),
              R"({"error":"clear Don't Save before choosing a Save As location"})");
    desk.run("ui.closeDialog", json::Value::object({{"choice", "saveAs"}, {"dontSave", false}, {"id", b}, {"name", "b.pdf"}}));
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "apply"}})).to_compact(),
              R"({"error":"Choose an editable document format for Save As."})");
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "remove"}, {"id", b}})).to_compact(),
              R"({"removed":2})");
    EXPECT_TRUE(desk.state.close.review) << "one document is still to decide";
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
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "save"}, {"id", a}})).to_compact(),
              R"({"pending":"saveDocuments"})");
    ASSERT_TRUE(desk.state.close.saving);
    EXPECT_TRUE(desk.state.close.review->busy);
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "remove"}, {"id", b}})).to_compact(),
              R"({"error":"Wait for the current operation to finish."})");
    const std::uint64_t generation = desk.state.session.generation;
    ASSERT_TRUE(engine::execute(desk.state.session, "text.insert", json::Value::object({{"text", " edited"}})));
    desk.dialogs->held.reset();  // the dialog thread ends without answering: a cancel
    handle_close_flow_frame(desk.state);
    EXPECT_TRUE(desk.is_open(a));
    EXPECT_FALSE(desk.state.close.saving) << "a cancelled Save As does not hold the queue";
    EXPECT_EQ(desk.state.close.review->error, "Saving was cancelled.");
    EXPECT_EQ(desk.run("ui.documents.saved", json::Value::object({{"document", generation}, {"id", a}})).to_compact(),
              R"({"error":"the document changed while saving; it is still open"})");

    // A Save As target open in another tab is refused; a folder that cannot take the file fails.
    desk.dialogs->answers.push_back(FileDialogPicked{folder.file("missing/a.docx")});
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "saveAs"}, {"id", a}})).to_compact(),
              R"({"pending":"saveDocuments"})");
    EXPECT_TRUE(desk.is_open(a));
    ASSERT_TRUE(desk.state.close.review);
    EXPECT_FALSE(desk.state.close.review->error.empty());
    EXPECT_FALSE(desk.state.close.saving);
    EXPECT_TRUE(find_open_tab(desk.state, a).session->modified);
}

}
}
