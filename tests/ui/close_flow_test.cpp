#include "ui/close_flow.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/app_state.h"
#include "ui/close_dialog.h"
#include "ui/control_dispatch.h"
#include "ui/desktop_app.h"
#include "ui/document_tabs.h"
#include "ui/revision_names.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr std::string_view kNoRecovery = "Local recovery is unavailable; leave the document open or save it first.";

class TempFolder {
public:
    explicit TempFolder(std::string_view tag)
    {
        static int serial = 0;
        m_path = fs::temp_directory_path() /
                 ("calvera-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// The answers the file dialogs give, in order; "hold" keeps a dialog open until the test answers.
struct ScriptedLauncher {
    std::deque<FileDialogReply> answers;
    std::vector<FileDialogRequest> requests;
    std::optional<base::chan::Sender<FileDialogReply>> held;
    bool hold_next = false;
};

void install_launcher(AppState& state, const std::shared_ptr<ScriptedLauncher>& script)
{
    state.file_dialog_hooks.launcher = [script](const FileDialogRequest& request) {
        script->requests.push_back(request);
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        if (script->hold_next) {
            script->hold_next = false;
            script->held = std::move(sender);
        } else {
            FileDialogReply answer = FileDialogPicked{};
            if (!script->answers.empty()) {
                answer = script->answers.front();
                script->answers.pop_front();
            }
            (void)sender.send(answer);
        }
        return std::move(receiver);
    };
}

std::string text_of(const engine::Session& session)
{
    engine::Session copy = session;
    auto text = engine::execute(copy, "document.text", json::Value::object());
    return text ? std::string(*text->get("text")->as_string()) : "error";
}

std::string text_of_file(const std::string& path)
{
    engine::Session reader = engine::session_new(doc::new_document());
    if (!engine::execute(reader, "file.open", json::Value::object({{"path", path}})))
        return "unreadable";
    return text_of(reader);
}

struct Desk {
    AppState state{engine::session_new(doc::new_document())};
    std::shared_ptr<ScriptedLauncher> dialogs = std::make_shared<ScriptedLauncher>();

    Desk()
    {
        state.workspace.start_placeholder = state.session.generation;
        init_document_tabs(state, kNow);
        install_launcher(state, dialogs);
    }

    // A new tab, with `text` typed into it and saved at `path` first when one is given; `dirty`
    // types more after the save.
    std::uint64_t open(std::string_view text, std::optional<std::string> path = std::nullopt, bool dirty = true)
    {
        EXPECT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
        if (!text.empty()) {
            EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", text}})));
        }
        if (path) {
            EXPECT_TRUE(engine::execute(state.session, "file.save", json::Value::object({{"path", *path}})));
            if (dirty) {
                EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", " more"}})));
            }
        }
        return state.workspace.active_tab;
    }

    json::Value run(std::string_view id, json::Value params = json::Value::object())
    {
        auto reply = dispatch_command(state, id, params);
        return reply ? *reply : json::Value::object({{"error", reply.error()}});
    }

    bool is_open(std::uint64_t tab) const
    {
        return std::find(state.workspace.tab_order.begin(), state.workspace.tab_order.end(), tab) !=
               state.workspace.tab_order.end();
    }
};

json::Value answer(std::string_view text)
{
    return json::Value::object({{"answer", text}});
}

TEST(CloseFlow, ClosingOneTabAsksOnlyAboutUnsavedWork)
{
    enum class Kind { Clean, DirtyWithFile, Untitled, UnwritableFile };
    struct Case {
        const char* name;
        Kind kind;
        std::vector<std::string> answers;  // to the prompt, in order
        std::optional<FileDialogReply> dialog;
        bool closed;
        bool written;  // the document's words are in a file afterwards
        std::string last_reply;
    };
    const TempFolder folder("close-one");
    const std::string picked = folder.file("picked.docx");
    const std::vector<Case> cases = {
        {"clean", Kind::Clean, {}, std::nullopt, true, true, R"({"done":true})"},
        {"save", Kind::DirtyWithFile, {"save"}, std::nullopt, true, true, R"({"done":true,"result":{"done":true}})"},
        {"don't save", Kind::DirtyWithFile, {"dontSave"}, std::nullopt, true, false, R"({"done":true})"},
        {"cancel", Kind::DirtyWithFile, {"cancel"}, std::nullopt, false, false, R"({"done":false})"},
        {"later is not offered", Kind::DirtyWithFile, {"later"}, std::nullopt, false, false,
         R"({"error":"Decide later is not offered for a single document; answer save, dontSave or cancel"})"},
        {"untitled, Save As cancelled", Kind::Untitled, {"save"}, FileDialogPicked{}, false, false,
         R"({"done":false})"},
        {"untitled, Save As to a path", Kind::Untitled, {"save"}, FileDialogPicked{picked}, true, true,
         R"({"done":true,"result":{"done":true}})"},
        {"untitled, no dialog at all", Kind::Untitled, {"saveAs"}, FileDialogUnavailable{"no dialog here"}, false,
         false, R"({"done":false})"},
        {"the save fails", Kind::UnwritableFile, {"save"}, std::nullopt, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        const TempFolder own("close-one-doc");
        std::optional<std::string> path;
        if (c.kind == Kind::DirtyWithFile || c.kind == Kind::Clean || c.kind == Kind::UnwritableFile)
            path = own.file("letter.docx");
        const std::uint64_t keep = desk.open("the other one", std::nullopt, false);
        (void)keep;
        const std::uint64_t tab = desk.open("my words", path, c.kind != Kind::Clean);
        if (c.kind == Kind::UnwritableFile) {
            // The folder is gone and a file took its name: no save can land there, even as root.
            fs::remove_all(own.path());
            std::ofstream(own.path().string()) << "in the way";
        }
        if (c.dialog)
            desk.dialogs->answers.push_back(*c.dialog);
        json::Value reply = desk.run("ui.documents.closeOne", json::Value::object({{"id", tab}}));
        for (const std::string& a : c.answers) {
            EXPECT_EQ(reply.to_compact(), R"({"pending":"saveChanges"})");
            reply = desk.run("ui.saveChanges", answer(a));
        }
        if (!c.last_reply.empty()) {
            EXPECT_EQ(reply.to_compact(), c.last_reply);
        }
        EXPECT_EQ(desk.is_open(tab), !c.closed);
        EXPECT_FALSE(desk.state.close.may_close_window);
        if (c.kind == Kind::UnwritableFile) {
            ASSERT_TRUE(reply.get("error"));
            ASSERT_TRUE(desk.state.status_notice);
            EXPECT_TRUE(desk.state.status_notice->starts_with(
                "Couldn't save letter, so it is still open and nothing was lost: "))
                << *desk.state.status_notice;
            EXPECT_TRUE(desk.state.session.modified);
            fs::remove(own.path());
            fs::create_directories(own.path());
            continue;
        }
        if (!c.closed) {
            EXPECT_TRUE(find_open_tab(desk.state, tab).session->modified) << "the changes are still there";
        }
        const std::string file = path ? *path : picked;
        if (c.written) {
            EXPECT_TRUE(text_of_file(file).starts_with("my words"));
        } else if (path) {
            EXPECT_EQ(text_of_file(*path), "my words") << "the file keeps what was saved before";
        }
        fs::remove(picked);
    }
}

TEST(CloseFlow, ClosingALastTabLeavesABlankPlaceholderAndNeighboursTakeOver)
{
    Desk desk;
    const std::uint64_t a = desk.open("a", std::nullopt, false);
    const std::uint64_t b = desk.open("b", std::nullopt, false);
    const std::uint64_t c = desk.open("c", std::nullopt, false);
    const std::uint64_t d = desk.open("d", std::nullopt, false);
    ASSERT_TRUE(activate_document_tab(desk.state, b));

    // A background tab goes without touching the document in front or its view.
    desk.state.session.view.zoom = 1.75;
    const std::uint64_t generation = desk.state.session.generation;
    ASSERT_TRUE(close_document_tab(desk.state, d, true));
    EXPECT_EQ(desk.state.workspace.active_tab, b);
    EXPECT_EQ(desk.state.session.generation, generation);
    EXPECT_EQ(desk.state.session.view.zoom, 1.75);
    EXPECT_EQ(text_of(desk.state.session), "b");
    EXPECT_FALSE(find_open_tab(desk.state, d).session);

    ASSERT_TRUE(close_document_tab(desk.state, b, true));
    EXPECT_EQ(desk.state.workspace.active_tab, c) << "the next tab takes over";
    ASSERT_TRUE(close_document_tab(desk.state, c, true));
    EXPECT_EQ(desk.state.workspace.active_tab, a) << "the one before, when none follows";
    EXPECT_EQ(close_document_tab(desk.state, 99, true).error(), "no such document tab");
    ASSERT_TRUE(close_document_tab(desk.state, a, true));
    EXPECT_EQ(desk.state.workspace.active_tab, 0u);
    EXPECT_TRUE(desk.state.workspace.tab_order.empty());
    EXPECT_TRUE(is_start_placeholder(desk.state));
    EXPECT_TRUE(desk.state.backstage) << "the File view opens on its start page";
    EXPECT_EQ(text_of(desk.state.session), "");
}

TEST(CloseFlow, TheClockReadsMillisecondsSinceTheEpoch)
{
    using namespace std::chrono;
    const system_clock::time_point epoch{};
    EXPECT_EQ(millis_since_epoch(epoch + milliseconds(1500)), 1500.0);
    EXPECT_EQ(millis_since_epoch(epoch + microseconds(250)), 0.25);
    EXPECT_EQ(millis_since_epoch(epoch - seconds(1)), 0.0) << "a clock before 1970 reads 0";
    EXPECT_GT(now_millis(), 1.6e12);
}

// The close review's suggested names and how quitting ends it.
TEST(CloseFlow, ReviewRowsAndTheQuitFlagFollowTheDocuments)
{
    Desk desk;
    const std::uint64_t notes = desk.open("notes");
    desk.state.display_name = "Notes.md";
    const std::uint64_t draft = desk.open("draft");
    desk.state.display_name = "Draft";
    const std::uint64_t clean = desk.open("");
    ASSERT_EQ(desk.run("ui.documents.closeAll").to_compact(), R"({"pending":"closeDocuments"})");
    EXPECT_FALSE(desk.is_open(clean)) << "the clean one closed at once";
    ASSERT_TRUE(desk.state.close.review);
    ASSERT_EQ(desk.state.close.review->rows.size(), 2u);
    EXPECT_EQ(desk.state.close.review->rows[0].name, "Notes.md") << "a title with an extension keeps it";
    EXPECT_EQ(desk.state.close.review->rows[1].name, "Draft.docx");
    EXPECT_TRUE(desk.state.close.review->quit);

    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "remove"}, {"id", notes}})).to_compact(),
              R"({"removed":)" + std::to_string(notes) + "}");
    EXPECT_TRUE(desk.state.close.review);
    EXPECT_FALSE(desk.state.close.may_close_window) << "a document is still to decide";
    EXPECT_EQ(desk.run("ui.documents.choice", json::Value::object({{"choice", "remove"}, {"id", draft}})).to_compact(),
              R"({"removed":)" + std::to_string(draft) + "}");
    EXPECT_FALSE(desk.state.close.review) << "the last row went, and the review with it";
    EXPECT_TRUE(desk.state.close.may_close_window);

    // Two tabs of which one is modified: the clean one closes, the modified one comes to the front.
    Desk two;
    const std::uint64_t dirty = two.open("unsaved");
    const std::uint64_t other = two.open("");
    two.state.backstage = true;
    EXPECT_EQ(two.run("ui.documents.closeGroup", json::Value::object({{"scope", "all"}})).to_compact(),
              R"({"pending":"saveChanges"})");
    EXPECT_FALSE(two.is_open(other));
    EXPECT_EQ(two.state.workspace.active_tab, dirty);
    ASSERT_TRUE(two.state.close.prompt);
    EXPECT_EQ(two.state.close.prompt->tab, dirty);
    EXPECT_FALSE(two.state.backstage) << "the File view closes for the prompt";
    EXPECT_FALSE(two.state.close.may_close_window);
}

TEST(CloseFlow, ScopesPickTheTabsAndRefuseBadRequests)
{
    struct Case {
        std::string params;
        std::string reply;
        std::size_t left;
    };
    const std::vector<Case> cases = {
        {R"({"scope": "right", "id": 3})", R"({"done":true})", 3},
        {R"({"scope": "right", "id": 1})", R"({"done":true})", 1},
        {R"({"scope": "others", "id": 2})", R"({"done":true})", 1},
        {R"({"scope": "all"})", R"({"done":true})", 0},
        {R"({"scope": "left"})", R"({"error":"id must be a document tab identifier"})", 3},
        {R"({"scope": "left", "id": 2})", R"({"error":"scope must be all, others or right"})", 3},
        {R"({"scope": "right", "id": 42})", R"({"error":"no such document tab"})", 3},
        {R"({"id": 2})", R"({"error":"scope must be all, others or right"})", 3},
        {R"([1])", R"({"error":"scope must be all, others or right"})", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        Desk desk;
        for (int i = 0; i < 3; ++i)
            desk.open("");
        EXPECT_EQ(desk.run("ui.documents.closeGroup", *json::parse(c.params)).to_compact(), c.reply);
        EXPECT_EQ(desk.state.workspace.tab_order.size(), c.left);
        EXPECT_FALSE(desk.state.close.may_close_window) << "only quitting lets the window close";
    }
}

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

TEST(CloseFlow, SaveAsTargetsNeverOverwriteOrCollide)
{
    Desk desk;
    const TempFolder folder("targets");
    const std::string taken = folder.file("taken.docx");
    const std::uint64_t other = desk.open("other", taken, false);
    (void)other;
    const std::uint64_t a = desk.open("a words");
    const std::uint64_t b = desk.open("b words");
    ASSERT_EQ(desk.run("ui.documents.closeGroup", json::Value::object({{"id", other}, {"scope", "others"}}))
                  .to_compact(),
              R"({"pending":"closeDocuments"})");
    ASSERT_TRUE(activate_document_tab(desk.state, a));
    CloseRow& row = desk.state.close.review->rows[0];
    row.location = folder.path().string();
    row.name = "taken.docx";
    // The existing file is kept: the target becomes its next revision.
    EXPECT_EQ(close_row_save_target(desk.state, std::nullopt), folder.file("taken-2.docx"));
    row.name = "taken.pdf";
    EXPECT_EQ(close_row_save_target(desk.state, std::nullopt).error(), "Choose an editable document format for Save As.");
    row.name = "CON.docx";
    EXPECT_EQ(close_row_save_target(desk.state, std::nullopt).error(), "invalid filename");
    EXPECT_EQ(path_open_in_other_tab(desk.state, folder.file("./taken.docx")),
              std::optional<std::string>("This file is already open in another tab. Choose a different name."));
    ASSERT_TRUE(activate_document_tab(desk.state, other));
    EXPECT_EQ(path_open_in_other_tab(desk.state, taken), std::nullopt) << "the active document may save over itself";
    (void)b;
}

TEST(CloseFlow, RevisionNamesAndFileNameRule)
{
    const TempFolder folder("revisions");
    std::ofstream(folder.file("report.docx")) << "x";
    std::ofstream(folder.file("report-2.docx")) << "x";
    EXPECT_EQ(next_revision_path(folder.file("report.docx")), folder.file("report-3.docx"));
    EXPECT_EQ(next_revision_path(folder.file("report-2.docx")), folder.file("report-3.docx"));
    EXPECT_EQ(next_revision_name("Draft.docx"), "Draft.docx");
    EXPECT_EQ(next_revision_name("Draft-4.docx"), "Draft-5.docx");
    EXPECT_EQ(next_revision_name("a-99999999999999999999.docx").error().kind, RevisionErrorKind::NumberTooLarge);
    EXPECT_EQ(revision_error_text(next_revision_path(folder.file("gone/x.docx")).error()).rfind(
                  "cannot inspect the revision directory: ", 0),
              0u);
    for (const char* bad : {"", ".", "..", "a.", "a ", "CON.docx", "lpt1", "a:b.docx", "tab\t.docx"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(file_name_is_valid(bad));
    }
    for (const char* good : {"report.docx", "CONSOLE.docx", "تقرير.docx", ".hidden"})
        EXPECT_TRUE(file_name_is_valid(good)) << good;
    EXPECT_FALSE(file_name_is_valid(std::string(256, 'a')));
}

TEST(CloseDialog, DestinationsColumnsAndMenuEntries)
{
    struct Case {
        std::optional<std::string> path;
        std::optional<std::string> location;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"docs/report.docx", std::nullopt, "docs"},
        {"/report.docx", std::nullopt, "/"},
        {"C:\\report.docx", std::nullopt, "C:\\"},
        {"report.docx", std::nullopt, "Choose a folder when saving"},
        {std::nullopt, std::nullopt, "Choose a folder when saving"},
        {"docs/report.docx", "/chosen", "/chosen"},
    };
    for (const Case& c : cases) {
        CloseRow row;
        row.path = c.path;
        row.location = c.location;
        EXPECT_EQ(destination_label(row), c.shown);
    }
    EXPECT_EQ(close_column_order(true), (std::array<std::size_t, 5>{4, 3, 2, 1, 0}));
    EXPECT_NE(close_grid_scroll_id(true), close_grid_scroll_id(false));

    const auto last = tab_close_actions({1, 2}, 2, false, false);
    EXPECT_EQ(last[3].label, "Close tabs to the right");
    EXPECT_FALSE(last[3].enabled) << "nothing follows the last tab";
    EXPECT_TRUE(last[2].enabled);
    const auto only = tab_close_actions({1}, 1, true, false);
    EXPECT_FALSE(only[2].enabled) << "no other document to close";
    EXPECT_EQ(only[3].label, "Close tabs below");
    EXPECT_EQ(tab_close_actions({1, 2}, 1, false, true)[3].label, "Close following tabs");
    const TabCloseCommand others = tab_close_command(last[2]);
    EXPECT_EQ(others.id, "ui.documents.closeGroup");
    EXPECT_EQ(others.params.to_compact(), R"({"id":2,"scope":"others"})");
}

// Whatever is asked and answered, in whatever order, a document with unsaved changes leaves the
// workspace only when the person said not to save it, or once its words are in a file.
TEST(CloseFlow, NoSequenceOfRequestsLosesUnsavedWork)
{
    std::mt19937 random(20240611);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::vector<std::string> choices = {"save",   "saveAs",         "browseSaveAs", "remove", "saveAll",
                                              "saveAsAll", "removeSelected", "apply",     "later",  "cancel"};
    const std::vector<std::string> answers = {"save", "saveAs", "later", "dontSave", "cancel", "maybe"};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Desk desk;
        const TempFolder folder("random");
        std::map<std::uint64_t, std::string> marker;
        const std::size_t tabs = 1 + pick(4);
        for (std::size_t i = 0; i < tabs; ++i) {
            const std::string words = "words of round " + std::to_string(round) + " tab " + std::to_string(i);
            std::optional<std::string> path;
            if (pick(2))
                path = folder.file("file" + std::to_string(i) + ".docx");
            const std::uint64_t id = desk.open(words, path, pick(4) != 0);
            marker[id] = words;
        }
        auto saved_somewhere = [&](const std::string& words) {
            for (const auto& entry : fs::directory_iterator(folder.path()))
                if (text_of_file(entry.path().string()).starts_with(words))
                    return true;
            return false;
        };
        for (int step = 0; step < 25; ++step) {
            // What the dialogs will answer during this step.
            for (int i = 0; i < 3; ++i) {
                switch (pick(4)) {
                case 0:
                    desk.dialogs->answers.push_back(FileDialogPicked{});
                    break;
                case 1:
                    desk.dialogs->answers.push_back(FileDialogUnavailable{"no dialog"});
                    break;
                case 2:
                    desk.dialogs->answers.push_back(
                        FileDialogPicked{folder.file("pick" + std::to_string(step) + "-" + std::to_string(i) +
                                                     (pick(3) ? ".docx" : ".txt"))});
                    break;
                default:
                    desk.dialogs->answers.push_back(FileDialogPicked{folder.file("no-such/x.docx")});
                }
            }
            std::map<std::uint64_t, bool> dirty_before;
            for (const auto& [id, words] : marker)
                if (const OpenTab open = find_open_tab(desk.state, id); open.session && desk.is_open(id))
                    dirty_before[id] = open.session->modified;
            std::set<std::uint64_t> may_drop;
            const auto& order = desk.state.workspace.tab_order;
            const std::uint64_t any_tab = order.empty() ? 0 : order[pick(order.size())];
            switch (pick(6)) {
            case 0:
                desk.run("ui.documents.closeAll");
                break;
            case 1:
                desk.run("ui.documents.closeOne", json::Value::object({{"id", any_tab}, {"quit", pick(2) == 0}}));
                break;
            case 2: {
                static const char* kScopes[] = {"all", "others", "right", "up"};
                desk.run("ui.documents.closeGroup", json::Value::object({{"id", any_tab}, {"scope", kScopes[pick(4)]}}));
                break;
            }
            case 3: {
                const std::string& choice = choices[pick(choices.size())];
                if (desk.state.close.review && !desk.state.close.saving && !desk.state.close.review->busy) {
                    for (const CloseRow& row : desk.state.close.review->rows) {
                        if ((choice == "remove" && row.tab == any_tab) || (choice == "removeSelected" && row.checked) ||
                            (choice == "apply" && row.dont_save))
                            may_drop.insert(row.tab);
                    }
                }
                desk.run("ui.documents.choice", json::Value::object({{"choice", choice}, {"id", any_tab}}));
                break;
            }
            case 4: {
                const std::string& a = answers[pick(answers.size())];
                if (a == "dontSave" && desk.state.close.prompt)
                    may_drop.insert(desk.state.close.prompt->tab);
                desk.run("ui.saveChanges", answer(a));
                break;
            }
            default: {
                json::Value edit = json::Value::object({{"id", any_tab}});
                static const char* kRowChoices[] = {"save", "saveAs", "later"};
                edit.set("choice", kRowChoices[pick(3)]);
                edit.set("dontSave", pick(3) == 0);
                edit.set("checked", pick(3) != 0);
                if (pick(2))
                    edit.set("name", pick(2) ? "renamed.docx" : "bad:name.docx");
                desk.run("ui.closeDialog", edit);
            }
            }
            for (int frame = 0; frame < 3; ++frame)
                handle_close_flow_frame(desk.state);
            if (desk.state.close.may_close_window) {
                // The window closes now and takes every tab with it.
                for (const auto& [id, words] : marker) {
                    const OpenTab open = find_open_tab(desk.state, id);
                    EXPECT_FALSE(desk.is_open(id) && open.session && open.session->modified && !may_drop.contains(id))
                        << "the window may close over tab " << id << " at step " << step;
                }
            }
            for (const auto& [id, was_dirty] : dirty_before) {
                if (!was_dirty || desk.is_open(id) || may_drop.contains(id))
                    continue;
                EXPECT_TRUE(saved_somewhere(marker[id])) << "tab " << id << " closed with unsaved work at step " << step;
            }
            desk.dialogs->answers.clear();
            if (desk.state.close.may_close_window)
                break;
        }
    }
}

}
}
