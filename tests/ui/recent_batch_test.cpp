// The Recent work page's batches and its scripted command without a window: parsing "ui.recent",
// what holds a batch back, the progress texts, and whole batches run frame by frame over real
// files: opening them into tabs, cancelling, saving copies through the file dialog's answer.

#include "ui/filetab/recent_batch.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/file_tab.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "json/reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>

namespace calvera::ui::filetab {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kNow = 1'700'000'000'000;

// Takes the place of the translation: every text comes back as it was given, so the messages can
// be compared in English.
std::string english(std::string_view text) { return std::string(text); }

// A command ends in one of three ways: an error text, success without an action, which asks for
// the status report, or success with one alternative of RecentAction.
TEST(RecentWorkCommand, ParsesEachActionAndRefusesWhatDoesNotRead)
{
    struct Case {
        const char* params;
        std::optional<std::string> error;  // none: parses
        std::size_t variant = std::variant_npos;  // of the action; npos: the status report
    };
    // Taking the index from a value of the wanted type keeps the table right if the alternatives
    // of RecentAction change places.
    const auto index = [](RecentAction action) { return action.index(); };
    // Parameters that are no object, or whose action is no string, read as a request for the
    // status. A string has to match exactly, so "Open" with a capital is refused. Both save and
    // saveAs give the same alternative, and a view may also come as an object with the view's name
    // as its key.
    const Case cases[] = {
        {"{}", std::nullopt},
        {"[]", std::nullopt},
        {R"({"action": 5})", std::nullopt},
        {R"({"action": "status"})", std::nullopt},
        {R"({"action": "Open"})", "Unknown Recent work action"},
        {R"({"action": "select"})", "key required"},
        {R"({"action": "select", "key": 3})", "key required"},
        {R"({"action": "descending", "value": "yes"})", "value required"},
        {R"({"action": "descending"})", "value required"},
        {R"({"action": "view", "value": "grid"})", "Unknown view"},
        {R"({"action": "view"})", "Unknown view"},
        {R"({"action": "sort", "value": "size"})", "Unknown sort"},
        {R"({"action": "open"})", std::nullopt, index(RecentOpen{})},
        {R"({"action": "openAll"})", std::nullopt, index(RecentOpenAll{})},
        {R"({"action": "openLast"})", std::nullopt, index(RecentOpenLast{})},
        {R"({"action": "save"})", std::nullopt, index(RecentSave{})},
        {R"({"action": "saveAs"})", std::nullopt, index(RecentSave{})},
        {R"({"action": "cancel"})", std::nullopt, index(RecentCancel{})},
        {R"({"action": "clear"})", std::nullopt, index(RecentClear{})},
        {R"({"action": "restoreRemoved"})", std::nullopt, index(RecentRestoreRemoved{})},
        {R"({"action": "view", "value": {"details": null}})", std::nullopt, index(RecentSetView{})},
        {R"({"action": "sort", "value": "created"})", std::nullopt, index(RecentSetSort{})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const auto parsed = parse_recent_command(*json::parse(c.params));
        if (c.error) {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error(), *c.error);
            continue;
        }
        ASSERT_TRUE(parsed) << parsed.error();
        if (c.variant == std::variant_npos)
            EXPECT_FALSE(parsed->has_value());
        else
            ASSERT_TRUE(parsed->has_value() && (*parsed)->index() == c.variant);
    }
    // Only the JSON value true holds a key down.
    const auto select = parse_recent_command(
        *json::parse(R"({"action": "select", "key": "file:/a", "ctrl": 1, "shift": true})"));
    ASSERT_TRUE(select && select->has_value());
    // The first star opens the parse result and the second the optional action inside it;
    // std::get_if then needs the address of the variant.
    const auto* picked = std::get_if<RecentSelect>(&**select);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->key, "file:/a");
    EXPECT_FALSE(picked->ctrl);
    EXPECT_TRUE(picked->shift);
    const auto view = parse_recent_command(*json::parse(R"({"action": "view", "value": "details"})"));
    EXPECT_EQ(std::get<RecentSetView>(**view).mode, ViewMode::Details);
}

// A gate that is held comes first, then an empty selection, then the limits. The cases that break
// two rules at once show which answer wins: a held gate with 0 rows says to wait, and a used-up
// sequence with 0 rows asks for a document.
TEST(RecentWorkBatch, RefusesInTheOrderOfItsChecks)
{
    // The highest sequence number has no successor, so a batch is refused there, while at kMax - 1
    // one more number is left and the batch may start.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        BatchGate gate;
        BatchMode mode;
        std::size_t rows;
        std::optional<std::string_view> refusal;
    };
    // Either of the gate's two flags is enough to hold a batch back. The limit of 64 files is for
    // dragging alone and includes 64 itself: 200 rows may be opened or saved, but 65 may not be
    // dragged.
    const Case cases[] = {
        {{false, false, 0}, BatchMode::Open, 200, std::nullopt},
        {{false, false, 0}, BatchMode::Save, 200, std::nullopt},
        {{false, false, 0}, BatchMode::Drag, 64, std::nullopt},
        {{false, false, 0}, BatchMode::Drag, 65, "At most 64 files can be dragged at once."},
        {{false, false, 0}, BatchMode::Open, 0, "Select a document first."},
        {{true, false, 0}, BatchMode::Open, 0, "Wait for the current operation to finish."},
        {{false, true, 0}, BatchMode::Drag, 65, "Wait for the current operation to finish."},
        {{false, false, kMax}, BatchMode::Open, 0, "Select a document first."},
        {{false, false, kMax}, BatchMode::Open, 1, "Recent work operation exhausted"},
        {{false, false, kMax - 1}, BatchMode::Open, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " x " << c.rows << " at " << c.gate.sequence);
        EXPECT_EQ(batch_refusal(c.gate, c.mode, c.rows), c.refusal);
    }
    // The counter is the sum of both results: 2 completed and 1 unavailable make 3 of 10, so a
    // file that fails moves the progress on as well.
    EXPECT_EQ(batch_progress_message(2, 1, 10, english), "Working\xE2\x80\xA6 3/10 \xC2\xB7 Completed: 2. Unavailable: 1.");
    EXPECT_EQ(batch_summary_message(0, 0, english), "Completed: 0. Unavailable: 0.");
}

// Real files in a folder of their own, and a program state whose File tab shows Recent work.
class RecentBatchFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name make the folder its own, so tests running side by
        // side do not delete or count each other's files.
        folder = fs::temp_directory_path() /
                 ("calvera-recent-batch-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run that had the same process id would upset the test that
        // counts the files.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Set before the tabs are made. The session the program starts with is only a placeholder,
        // and the tests rely on it not showing up among the open files.
        state.workspace.start_placeholder = state.session.generation;
        init_document_tabs(state, kNow);
        // The File tab starts open, so a test can tell by this flag whether a finished batch
        // closed it.
        state.backstage = true;
        set_file_tab_page(state, "recover");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Writes the file through the engine's own insert and save commands in a session that is then
    // thrown away, so the loaders get a real document. A step that fails is reported, but the path
    // is returned all the same.
    std::string write_document(const std::string& name, const std::string& text)
    {
        engine::Session session = engine::session_new(doc::new_document());
        EXPECT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", text}})));
        const std::string path = (folder / name).string();
        EXPECT_TRUE(engine::execute(session, "file.save", json::Value::object({{"path", path}})));
        return path;
    }
    // Listed newest first in the order given.
    void list(const std::vector<std::string>& paths)
    {
        // The walk goes backwards while the times rise: for a, b and c, the last gets 1000, b gets
        // 1001 and a gets 1002, which puts a at the top.
        std::int64_t when = 1000;
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            record_opened(recent_work(state), *it, when++);
    }
    // Runs a command that has to succeed and returns the status report it answers with. A refusal
    // fails the test and gives a null value, so tests that expect one call recent_work_command
    // themselves.
    json::Value command(const char* params)
    {
        auto answer = recent_work_command(state, *json::parse(params));
        EXPECT_TRUE(answer) << params << ": " << (answer ? "" : answer.error());
        return answer ? *answer : json::Value();
    }
    // Frames until the batch ends; loaders run on threads, so a frame may find nothing yet.
    void run_batch()
    {
        // With 5 ms of sleep a frame, 6000 frames wait at least 30 seconds, after which a batch
        // that hangs fails the test and does not block the run.
        for (int frame = 0; frame < 6000 && running_batch(state); ++frame) {
            (void)recent_work_step(state);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A failed ASSERT returns from this helper only; the test that called it goes on with its
        // next line.
        ASSERT_EQ(running_batch(state), nullptr) << "the batch did not end";
    }
    // The file names in the order of the tabs. A tab without a session at hand, or whose session
    // has no path, shows as "-", so it still counts in the comparison.
    std::vector<std::string> open_files() const
    {
        std::vector<std::string> files;
        for (std::uint64_t id : state.workspace.tab_order) {
            const engine::Session* session = find_open_tab(state, id).session;
            files.push_back(session && session->file_path ? fs::path(*session->file_path).filename().string() : "-");
        }
        return files;
    }
    std::string message() { return std::string(recent_status_report(state).get("message")->str()); }

    fs::path folder;
    AppState state{engine::session_new(doc::new_document())};
};

TEST_F(RecentBatchFiles, OpenAllLoadsEachFileIntoATabAndShowsTheFirst)
{
    const std::string a = write_document("a.docx", "Alpha"), b = write_document("b.docx", "Beta"),
                      c = write_document("c.docx", "Gamma");
    list({a, b, c});
    // The command only sets the batch up: its answer already reports the batch as busy with a
    // total of 3, while the files are loaded in the frames that follow.
    const json::Value started = command(R"({"action": "openAll"})");
    EXPECT_TRUE(started.get("busy")->boolean());
    const json::Value* progress = started.get("progress");
    ASSERT_TRUE(progress && progress->is_object());
    EXPECT_EQ(progress->get("total")->as_u64(), std::optional<std::uint64_t>(3));
    EXPECT_TRUE(progress->get("cancellable")->boolean());
    // Before the first file is dealt with, the message carries no counter and no totals.
    EXPECT_EQ(started.get("message")->str(), "Working\xE2\x80\xA6");
    // A second batch waits for this one.
    auto again = recent_work_command(state, *json::parse(R"({"action": "openAll"})"));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "Wait for the current operation to finish.");

    run_batch();
    // The loaders run on threads and may finish in another order, yet the tabs have to stand in
    // the order of the rows.
    EXPECT_EQ(open_files(), (std::vector<std::string>{"a.docx", "b.docx", "c.docx"}));
    // The first row's tab is shown and the File tab closed; the group can be opened again.
    ASSERT_TRUE(state.session.file_path);
    EXPECT_EQ(fs::path(*state.session.file_path).filename(), "a.docx");
    EXPECT_FALSE(state.backstage);
    // A row's key is "file:" followed by its path. This group is what openLast opens again below.
    EXPECT_EQ(recent_work(state).lastGroup, (std::vector<std::string>{"file:" + a, "file:" + b, "file:" + c}));
    EXPECT_FALSE(recent_status_report(state).get("busy")->boolean());

    // Opening them again opens nothing new: each is found in its tab.
    state.backstage = true;
    (void)command(R"({"action": "openLast"})");
    run_batch();
    EXPECT_EQ(open_files(), (std::vector<std::string>{"a.docx", "b.docx", "c.docx"}));
}

TEST_F(RecentBatchFiles, AFileThatWentCountsAsUnavailableAndTheBatchGoesOn)
{
    const std::string a = write_document("a.docx", "Alpha"), gone = write_document("gone.docx", "Lost"),
                      c = write_document("c.docx", "Gamma");
    // The file goes before it is listed, so its row leads nowhere. It heads the list, which shows
    // that the failure does not keep the two files after it from loading.
    fs::remove(gone);
    list({gone, a, c});
    // Moving on while the batch runs (another page) keeps the tabs in the background.
    (void)command(R"({"action": "openAll"})");
    set_file_tab_page(state, "home");
    run_batch();
    EXPECT_EQ(open_files(), (std::vector<std::string>{"a.docx", "c.docx"}));
    // Unlike a batch watched to its end on its own page, this one must not close the File tab
    // under the page the user has moved to.
    EXPECT_TRUE(state.backstage);
    EXPECT_EQ(message(), "Completed: 2. Unavailable: 1.");
    // Only files that did open join the group, so opening the last group again does not try the
    // missing one.
    EXPECT_EQ(recent_work(state).lastGroup, (std::vector<std::string>{"file:" + a, "file:" + c}));
}

TEST_F(RecentBatchFiles, CancelEndsAnOpenBatchAndDropsTheLoadsStillUnderWay)
{
    const std::string a = write_document("a.docx", "Alpha"), b = write_document("b.docx", "Beta");
    list({a, b});
    (void)command(R"({"action": "openAll"})");
    (void)recent_work_step(state);  // the loaders start
    // Loaded files are taken in by recent_work_step, and it has run only once, so no file has
    // become a tab yet. The two dropped loads count neither as completed nor as unavailable, which
    // leaves both totals at 0.
    const json::Value cancelled = command(R"({"action": "cancel"})");
    EXPECT_TRUE(cancelled.get("progress")->is_null());
    EXPECT_FALSE(cancelled.get("busy")->boolean());
    EXPECT_EQ(cancelled.get("message")->str(), "Completed: 0. Unavailable: 0.");
    // Whatever the loaders bring later lands nowhere.
    for (int frame = 0; frame < 100; ++frame) {
        (void)recent_work_step(state);
        // The 100 frames of 5 ms give the loaders at least half a second to deliver something
        // late.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(open_files().empty());
    EXPECT_TRUE(state.backstage);
    // A batch cancelled before it opened a file leaves no group behind for openLast.
    EXPECT_TRUE(recent_work(state).lastGroup.empty());
}

TEST_F(RecentBatchFiles, SaveWritesACopyOfEachSelectedFileWhereTheDialogSays)
{
    const std::string a = write_document("a.docx", "Alpha"), b = write_document("b.docx", "Beta");
    list({a, b});
    std::vector<std::string> suggested;
    // Answers in the place of the save dialog and notes the name it was offered. The prefix keeps
    // the copies from landing on the originals in the same folder. The names are captured by
    // reference, so the list has to live until the batch has ended.
    state.file_dialog_hooks->save_answer = [&](std::string_view name) -> std::optional<std::string> {
        suggested.emplace_back(name);
        return (folder / ("copy-" + std::string(name))).string();
    };
    (void)command(R"({"action": "selectAll"})");
    const json::Value started = command(R"({"action": "save"})");
    EXPECT_FALSE(started.get("progress")->get("cancellable")->boolean());
    // A save batch cannot be cancelled.
    (void)command(R"({"action": "cancel"})");
    // The cancel command itself succeeds and simply has no effect, so the proof is that the batch
    // is still there.
    EXPECT_NE(running_batch(state), nullptr);
    run_batch();
    // The dialog is asked once for each file, in the order of the rows, and is offered the
    // original's file name.
    EXPECT_EQ(suggested, (std::vector<std::string>{"a.docx", "b.docx"}));
    EXPECT_EQ(message(), "Completed: 2. Unavailable: 0.");
    EXPECT_TRUE(open_files().empty());
    // The copies are documents of their own with the originals' text.
    for (const auto& [copy, text] : {std::pair{"copy-a.docx", "Alpha"}, std::pair{"copy-b.docx", "Beta"}}) {
        // Each copy is read back in a new session, apart from the program state, so what is
        // compared is the text on the disk.
        engine::Session session = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(session, "file.open", json::Value::object({{"path", (folder / copy).string()}})));
        EXPECT_EQ(doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible), text)
            << copy;
    }
}

TEST_F(RecentBatchFiles, CancellingTheSaveDialogEndsTheBatch)
{
    const std::string a = write_document("a.docx", "Alpha"), b = write_document("b.docx", "Beta");
    list({a, b});
    int asked = 0;
    // An empty optional is the answer of a dialog that was closed without choosing a place.
    state.file_dialog_hooks->save_answer = [&](std::string_view) -> std::optional<std::string> {
        ++asked;
        return std::nullopt;
    };
    (void)command(R"({"action": "selectAll"})");
    (void)command(R"({"action": "saveAs"})");
    run_batch();
    // Two files are selected but the dialog comes up once: the first cancel ends the whole batch
    // and does not merely skip that file.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(message(), "Save cancelled.");
    // The two originals are still the only files in the folder, so nothing was written, not even
    // an empty copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST_F(RecentBatchFiles, DeleteHidesRowsOnlyAndRestoreRemovedBringsThemAllBack)
{
    const std::string a = write_document("a.docx", "Alpha"), b = write_document("b.docx", "Beta");
    list({a, b});
    // Nothing is selected yet. Delete takes that without a refusal, where a batch with 0 rows
    // would ask for a document first.
    const json::Value nothing = command(R"({"action": "delete"})");
    EXPECT_EQ(nothing.get("message")->str(),
              "Removed from Recent work. Original files and recovery copies are kept. Use Undo to restore.");
    // A key that is no row changes nothing.
    EXPECT_TRUE(command(R"({"action": "select", "key": "file:/nowhere.docx"})").get("selected")->as_array()->empty());
    // The path goes into the JSON text as it is, so it must not hold a quote or a backslash.
    const std::string select_a = R"({"action": "select", "key": "file:)" + a + R"("})";
    (void)recent_work_command(state, *json::parse(select_a));
    (void)command(R"({"action": "delete"})");
    const std::string select_b = R"({"action": "select", "key": "file:)" + b + R"("})";
    (void)recent_work_command(state, *json::parse(select_b));
    // The second removal of its own: a and b went in separate deletes, so the single
    // restoreRemoved below has to bring back more than the latest one.
    const json::Value removed = command(R"({"action": "delete"})");
    EXPECT_EQ(removed.get("entries")->as_array()->size(), 0u);
    EXPECT_TRUE(fs::exists(a) && fs::exists(b));
    const json::Value back = command(R"({"action": "restoreRemoved"})");
    EXPECT_EQ(back.get("entries")->as_array()->size(), 2u);
    // Once everything is back, no removal is left for Undo to take back.
    EXPECT_TRUE(back.get("preferences")->get("undoBatches")->as_array()->empty());
    // A row reports where it comes from.
    const json::Value& first = (*back.get("entries")->as_array())[0];
    // Because a was listed as the newest, it heads the entries again after the restore.
    EXPECT_EQ(first.get("source")->get("kind")->str(), "saved");
    EXPECT_EQ(first.get("source")->get("path")->str(), a);
}

}
}
