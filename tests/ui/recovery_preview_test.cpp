// Recovery copies previewed beside the open document and saved under a new name, and the version
// history's rows, on the interface state without a window: the recovery worker and the save worker
// are the real threads.

#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"
#include "ui/frame/recovery_preview.h"

#include "close_flow_fixtures.h"
#include "engine/file_access.h"
#include "engine/recovery/client.h"
#include "engine/recovery/saved_revisions.h"
#include "engine/recovery/session_recovery.h"
#include "json/value.h"
#include "ui/state/save_settings.h"
#include "ui/frame/version_history.h"

#include <gtest/gtest.h>

#include <thread>

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;
using namespace std::chrono_literals;

// The success half of a pair with `refusal`: it fails the test when the command is refused but
// does not stop it, and then returns a default value. Callers that dereference a member of the
// answer rely on the command having succeeded. The condition inside the message keeps `error()`
// from being read on an answer that has none.
json::Value ask(AppState& state, json::Value params)
{
    auto answer = recovery_command(state, params);
    EXPECT_TRUE(answer.has_value()) << params.to_compact() << ": " << (answer ? "" : answer.error());
    return answer ? *answer : json::Value();
}

// Returns the error text, or "answered ..." with the reply when the command unexpectedly succeeds.
// A wrong success therefore fails the caller's comparison and shows what came back.
std::string refusal(AppState& state, json::Value params)
{
    auto answer = recovery_command(state, params);
    return answer ? "answered " + answer->to_compact() : answer.error();
}

// Pumps frames until `done` holds or ten seconds passed.
template <typename Done>
bool pump_until(AppState& state, Done done)
{
    // The deadline uses the steady clock, so a change of the system time cannot shorten or stretch
    // the ten seconds.
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < give_up) {
        (void)pump_local_recovery(state);
        (void)pump_recovery_preview(state);
        // Checked after both pumps, because the workers' results reach the state through them.
        // Even a condition that already holds gets one round of pumping first.
        if (done())
            return true;
        // Gives the worker threads time to run between frames.
        std::this_thread::sleep_for(10ms);
    }
    // A timeout is reported to the caller and records no failure here, which is why callers wrap
    // the call in ASSERT_TRUE.
    return false;
}

TEST(RecoveryPreview, SuggestsTheRecordedNamesStemAsAWordDocument)
{
    // Only the last extension is taken off: the stem "Report.final" gets ".docx" back, while
    // "notes.odt" becomes "notes" plus ".docx". An empty name has no stem to use and gets the
    // fixed fallback.
    EXPECT_EQ(recovery_suggested_name("Report.final.docx"), "Report.final.docx");
    EXPECT_EQ(recovery_suggested_name("notes.odt"), "notes.docx");
    EXPECT_EQ(recovery_suggested_name("Draft"), "Draft.docx");
    EXPECT_EQ(recovery_suggested_name(""), "Recovered document.docx");
    EXPECT_EQ(recovery_suggested_name(".docx"), ".docx.docx") << "a leading dot starts no extension";
    // The byte 0xff occurs in no valid UTF-8 text, so the whole name is given up instead of being
    // repaired. The escape ends at the dot, which is not a hex digit.
    EXPECT_EQ(recovery_suggested_name("bad\xff.docx"), "Recovered document.docx");
}

TEST(RecoveryPreview, AnswersTheStatusAndRefusesWhatItCannotDo)
{
    // This session has neither a recovery host nor a client, so the status can be answered but no
    // copy can be reached.
    AppState state(engine::session_new(doc::new_document()));
    const std::string idle = R"({"loading":false,"message":"","preview":null,"saving":false})";
    EXPECT_EQ(ask(state, json::Value::object()).to_compact(), idle);
    EXPECT_EQ(ask(state, json::Value("status")).to_compact(), idle) << "parameters that are no object";
    // An action that is not a string counts as no action and gives the status, whereas an unknown
    // string, as in "open" below, is refused.
    EXPECT_EQ(ask(state, json::Value::object({{"action", 3}})).to_compact(), idle);
    EXPECT_EQ(ask(state, json::Value::object({{"action", "closePreview"}})).to_compact(), idle);
    EXPECT_EQ(refusal(state, json::Value::object({{"action", "open"}})), "unknown recovery action");
    EXPECT_EQ(refusal(state, json::Value::object({{"action", "preview"}})), "id is required");
    // With an id present the request gets as far as the missing recovery client. The case before
    // it shows that a missing id is reported ahead of that.
    EXPECT_EQ(refusal(state, json::Value::object({{"action", "preview"}, {"id", "x"}})),
              "Local recovery is unavailable.");
    // No save was asked for through the command, so there is no selection that "x" and generation
    // 0 could belong to, and the path is turned down.
    EXPECT_EQ(start_recovery_save(state, "x", 0, std::string("a.docx")).error(),
              "the recovery selection changed; the path was ignored");
}

// A copy of an earlier session on the disk, and a program started over the same folder.
class RecoveryPreviewFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_shared<engine::RecoveryHost>();
        host->folder = folder.file("recovery");
        {
            // The inner block ends this session before the desk opens its client on the same
            // folder. What is left is a copy on the disk whose owner is gone, which is the kind a
            // new start offers.
            engine::Session earlier = engine::session_new(doc::new_document());
            earlier.recovery_host = host;
            earlier.unsaved_name = "Quarterly.final.docx";
            ASSERT_TRUE(engine::execute(earlier, "text.insert", json::Value::object({{"text", "recovered words"}})));
            // No value means that recovery has nothing to complain about. A problem with the
            // folder would show here and not later as an empty list.
            ASSERT_EQ(engine::recovery_notice(earlier, engine::RecoveryClock::now()), std::nullopt);
        }
        desk.state.session.recovery_host = host;
        // The list of copies arrives as a reply from the recovery worker, so the wait has to come
        // between creating the client and looking at `documents`.
        engine::ensure_recovery_client(desk.state.session, engine::RecoveryClock::now());
        ASSERT_TRUE(desk.state.session.recovery);
        ASSERT_TRUE(engine::wait_for_recovery_reply(*desk.state.session.recovery));
        ASSERT_EQ(desk.state.session.recovery->documents.size(), 1u);
        id = desk.state.session.recovery->documents[0].id;
    }

    // Members are built in this order and destroyed in reverse. The file access scope is thus in
    // force before the folder and the desk exist and outlasts both, and the desk with its session
    // goes before the folder does.
    engine::FileAccessScope unrestricted{nullptr};
    TempFolder folder{"recovery-preview"};
    std::shared_ptr<engine::RecoveryHost> host;
    Desk desk;
    std::string id;
};

TEST_F(RecoveryPreviewFlow, APreviewLoadsBesideTheOpenDocumentAndASecondRequestWaits)
{
    AppState& state = desk.state;
    const std::string before = text_of(state.session);
    EXPECT_EQ(refusal(state, json::Value::object({{"action", "preview"}, {"id", "nope"}})), "no such recovery copy");
    const json::Value asked = ask(state, json::Value::object({{"action", "preview"}, {"id", id}}));
    EXPECT_EQ(*asked.get("loading"), json::Value(true));
    // Nothing is pumped between the two requests, so the first is still loading when the second
    // arrives. Even the same id is refused, not queued or merged.
    EXPECT_EQ(refusal(state, json::Value::object({{"action", "preview"}, {"id", id}})),
              "Wait for the current operation to finish.");
    ASSERT_TRUE(pump_until(state, [&] { return state.recovery_preview->preview.has_value(); }));
    EXPECT_EQ(text_of(state.recovery_preview->preview->session), "recovered words");
    EXPECT_EQ(text_of(state.session), before) << "the open document is not touched";
    EXPECT_EQ(ask(state, json::Value::object()).to_compact(),
              R"({"loading":false,"message":"","preview":")" + id + R"(","saving":false})");

    // The copy leaves the list: the preview goes with it.
    ASSERT_TRUE(engine::request_recovery_discard(*state.session.recovery, id, state.session.revision));
    // The discard above is just a request to the worker. The preview is dropped in a later frame,
    // once the copy is gone from the list.
    ASSERT_TRUE(pump_until(state, [&] { return !state.recovery_preview->preview.has_value(); }));
    EXPECT_EQ(*ask(state, json::Value::object()).get("preview"), json::Value());
}

TEST_F(RecoveryPreviewFlow, SaveAsksForAPathAndWritesTheCopyWithoutReplacingAFile)
{
    AppState& state = desk.state;
    const std::string taken = folder.file("Quarterly.final.docx");
    { std::ofstream(taken) << "already here"; }
    // The answer has to be queued before the save is asked for, since the scripted dialog replies
    // from this list. It names a file that exists, which forces the writer to find another name.
    desk.dialogs->answers.push_back(FileDialogPicked{taken});
    ask(state, json::Value::object({{"action", "save"}, {"id", id}}));
    ASSERT_TRUE(pump_until(state, [&] { return state.recovery_preview->saved_name.has_value(); }))
        << state.recovery_preview->status_text;
    ASSERT_FALSE(desk.dialogs->requests.empty());
    EXPECT_EQ(std::get<SaveFileRequest>(desk.dialogs->requests.back()).name, "Quarterly.final.docx");
    // The number goes between stem and extension: "Quarterly.final" plus "-2" plus ".docx". The
    // dot inside the stem is left alone.
    EXPECT_EQ(*state.recovery_preview->saved_name, "Quarterly.final-2.docx");
    EXPECT_EQ(*ask(state, json::Value::object()).get("message"),
              json::Value("Saved recovery copy: Quarterly.final-2.docx"));
    EXPECT_EQ(text_of_file(folder.file("Quarterly.final-2.docx")), "recovered words");
    std::ifstream kept(taken);
    std::string kept_text;
    // The file was written as one line without a line end, so this reads its whole content.
    std::getline(kept, kept_text);
    EXPECT_EQ(kept_text, "already here");

    // The dialog's answer is checked before anything starts.
    const std::uint64_t generation = state.recovery_preview->generation;
    struct Case {
        std::string path;
        std::string refusal;
    };
    // Each path fails a different check: a format that cannot be edited, a device name reserved on
    // Windows despite its good extension, and a path that ends in a slash and so has no filename.
    const Case cases[] = {
        {folder.file("notes.PDF"), "Choose an editable document format for Save As."},
        {folder.file("CON.docx"), "invalid filename"},
        {folder.path().string() + "/", "choose a document filename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(start_recovery_save(state, id, generation, c.path).error(), c.refusal);
    }
    // No path means the dialog was cancelled, which is an answer and not an error. Neither this
    // nor the refusals above use up the generation, as the same number still starts a save further
    // down.
    EXPECT_EQ(start_recovery_save(state, id, generation, std::nullopt)->to_compact(),
              R"({"cancelled":true,"saved":false})");
    EXPECT_EQ(start_recovery_save(state, id, generation + 1, folder.file("a.docx")).error(),
              "the recovery selection changed; the path was ignored");
    // Upper-case extensions are editable formats too.
    EXPECT_EQ(start_recovery_save(state, id, generation, folder.file("upper.DOCX"))->to_compact(),
              R"({"pending":"recoverySave","saved":false})");
    // Waits for the channel to close and not for `saved_name`, which was already set by the first
    // save and could end the wait too early.
    ASSERT_TRUE(pump_until(state, [&] { return !state.recovery_preview->save_channel.has_value(); }));
    EXPECT_EQ(text_of_file(folder.file("upper.DOCX")), "recovered words");
}

TEST(RecoveryPreview, WritingTheCopyNeedsAnExistingFolder)
{
    engine::FileAccessScope unrestricted{nullptr};
    TempFolder folder{"recovery-copy"};
    const doc::Document document = doc::document_from_plain_text("words");
    EXPECT_EQ(write_recovery_copy(folder.file("missing/a.docx"), document).error(), "choose an existing folder");
    // The result is the path really written, which can differ from the one asked for: the second
    // call with "a.docx" finds it taken and answers "a-2.docx".
    EXPECT_EQ(*write_recovery_copy(folder.file("a.docx"), document), folder.file("a.docx"));
    EXPECT_EQ(*write_recovery_copy(folder.file("a.docx"), document), folder.file("a-2.docx"));
}

TEST(VersionHistory, RowsPutMissingFilesFirstAndMarkTheFirstRowOfAPath)
{
    // The sequence numbers are the positions in this input, so the expected rows show the
    // reordering directly: 2 and 5 move to the front, then 1, 3 and 4 follow, each group in its
    // old order.
    const auto inventory = json::parse(R"({"documents": [
        {"path": "/a.docx", "orphan": false, "sequence": 1},
        {"path": "/gone.docx", "orphan": true, "sequence": 2},
        {"path": "/a.docx", "sequence": 3},
        {"path": 7, "orphan": "yes", "sequence": 4},
        {"path": "/gone.docx", "orphan": true, "sequence": 5}
    ], "errors": ["store.lock: denied", 3]})");
    ASSERT_TRUE(inventory.has_value());
    struct Row {
        bool first;
        std::string path;
        std::uint64_t sequence;
        bool operator==(const Row&) const = default;
    };
    auto rows_of = [&](bool only_orphans) {
        std::vector<Row> out;
        for (const HistoryRow& row : version_history_rows(*inventory, only_orphans))
            out.push_back({row.first_with_path, row.path, row.document->get("sequence")->u64()});
        return out;
    };
    // A missing "orphan" (3) or one that is no boolean (4) counts as false, and a path that is no
    // string becomes empty. Row 5 is not first because row 2 has the same path.
    EXPECT_EQ(rows_of(false), (std::vector<Row>{{true, "/gone.docx", 2},
                                                {false, "/gone.docx", 5},
                                                {true, "/a.docx", 1},
                                                {false, "/a.docx", 3},
                                                {true, "", 4}}));
    EXPECT_EQ(rows_of(true), (std::vector<Row>{{true, "/gone.docx", 2}, {false, "/gone.docx", 5}}));
    // The entry 3 is not a string and is skipped.
    EXPECT_EQ(version_history_errors(*inventory), std::vector<std::string>{"store.lock: denied"});
    EXPECT_TRUE(version_history_rows(*json::parse("{}"), false).empty());
}

TEST(VersionHistory, AScanMakesTheRevisionFilesAndAChangedFolderIsRemembered)
{
    engine::FileAccessScope unrestricted{nullptr};
    TempFolder folder{"version-history"};
    AppState state(engine::session_new(doc::new_document()));
    auto store = std::make_shared<engine::SavedRevisionStore>(folder.path().string());
    // The same store is set in two places: the session uses it as its revision store, and as the
    // save observer it is told of the save below. Both must be in place before that save.
    state.session.revision_store = store;
    state.session.save_observer = store;
    const std::string path = folder.file("kept.docx");
    ASSERT_TRUE(engine::execute(state.session, "file.save", json::Value::object({{"path", path}})));
    ASSERT_TRUE(scan_version_history(state));
    const auto rows = version_history_rows(*state.history_inventory, false);
    ASSERT_EQ(rows.size(), 1u);
    const std::string root = std::string(rows[0].document->get("root")->str());
    const std::string file_id = std::string(rows[0].document->get("fileId")->str());
    EXPECT_TRUE(fs::exists(root + "/files/" + file_id + "/000001.rev")) << "the revision file comes with the scan";

    // A changed folder drops the inventory, and the folder in effect before is remembered.
    remember_history_folder(state);
    EXPECT_FALSE(state.history_inventory.has_value());
    // The root is taken from the scanned row, so this compares the remembered folder with the one
    // the scan really used.
    EXPECT_EQ(effective_save_settings(state.ui.kept).knownRoots, std::vector<std::string>{root});
}

}
}

namespace calvera::ui {
namespace {

using namespace close_flow_fixtures;

// A session wired to a store in its own folder, with settings and store already synchronized. A
// test can then tell its own changes from those of the setup.
struct StoreDesk {
    engine::FileAccessScope unrestricted{nullptr};
    TempFolder folder{"history-settings"};
    AppState state{engine::session_new(doc::new_document())};
    std::shared_ptr<engine::SavedRevisionStore> store;

    StoreDesk()
    {
        store = std::make_shared<engine::SavedRevisionStore>(folder.path().string());
        state.session.revision_store = store;
        state.session.save_observer = store;
        // Without this first exchange, the check that nothing has changed yet could report the
        // setup's own differences.
        sync_revision_store(state);
    }
    // Worked out from the kept settings at each call, so it shows what the last synchronization or
    // picked folder wrote there.
    SaveSettings settings() const { return effective_save_settings(state.ui.kept); }
};

TEST(VersionHistory, WhatTheStoreChangedGoesBackToTheSettings)
{
    StoreDesk desk;
    EXPECT_FALSE(sync_revision_store(desk.state)) << "nothing changed yet";
    ASSERT_TRUE(engine::execute(desk.state.session, "file.autosave", json::Value::object({{"value", false}})));
    ASSERT_TRUE(engine::execute(desk.state.session, "file.save",
                                json::Value::object({{"path", desk.folder.file("a.docx")}})));
    // The command and the save above changed the store's own settings. This call carries them to
    // the kept ones and answers true because there was something to carry.
    EXPECT_TRUE(sync_revision_store(desk.state));
    EXPECT_FALSE(desk.settings().autoSaveEnabled);
    EXPECT_EQ(desk.settings().knownRoots, std::vector<std::string>{desk.folder.file("revisions")});
    EXPECT_EQ(desk.store->settings(), desk.settings());
}

TEST(VersionHistory, APickedFolderBecomesTheLocationAndTheOldOneIsRemembered)
{
    StoreDesk desk;
    // This folder exists but is not the one in effect once revisions go beside the file, so it
    // must not turn up among the remembered roots below.
    std::filesystem::create_directories(desk.folder.file("revisions"));
    auto pick = [&](std::optional<std::string> answer, bool backup) {
        // Room for one message lets the answer be sent before anyone receives it, so the picker is
        // already finished when the pump looks at it.
        auto channel = base::chan::bounded<std::optional<std::string>>(1);
        ASSERT_TRUE(channel.sender.send(std::move(answer)));
        desk.state.history_folder_picker = std::make_unique<HistoryFolderPicker>(HistoryFolderPicker{std::move(channel.receiver), backup});
        // An empty inventory serves as a marker: whether it is still there after the pump shows if
        // the pick made the pane scan again.
        desk.state.history_inventory = json::Value::object();
        pump_history_messages(desk.state);
        EXPECT_FALSE(desk.state.history_folder_picker);
    };
    SaveSettings beside = desk.settings();
    beside.besideFile = true;
    desk.state.ui.kept.set(std::string(kSaveSettingsKey), *save_settings_to_json(beside));

    pick(std::nullopt, false);
    EXPECT_EQ(desk.settings(), beside) << "a cancelled picker changes nothing";
    EXPECT_TRUE(desk.state.history_inventory.has_value());

    // With `besideFile` set, the folder in effect follows from the document's path: "doc.docx"
    // gives ".norvel-revisions" next to it. That is the folder remembered when "chosen" takes
    // over.
    desk.state.session.file_path = desk.folder.file("doc.docx");
    std::filesystem::create_directories(desk.folder.file(".norvel-revisions"));
    pick(desk.folder.file("chosen"), false);
    EXPECT_EQ(std::string(*desk.settings().location), desk.folder.file("chosen"));
    EXPECT_FALSE(desk.settings().besideFile);
    EXPECT_EQ(desk.settings().knownRoots, std::vector<std::string>{desk.folder.file(".norvel-revisions")});
    EXPECT_FALSE(desk.state.history_inventory.has_value()) << "the pane scans again";

    // The flag sends the same kind of answer to the backup folder setting instead of the revision
    // location.
    pick(desk.folder.file("backups"), true);
    EXPECT_EQ(std::string(*desk.settings().backupFolder), desk.folder.file("backups"));
}

TEST(VersionHistory, AFailedRevisionIsReportedOnce)
{
    StoreDesk desk;
    // A file where the store's folder would go: the save stands, its revision cannot be kept.
    std::ofstream(desk.folder.file("revisions")) << "in the way";
    // The save itself must succeed here, since the revision is kept in addition to the file and
    // its failure is reported separately.
    ASSERT_TRUE(engine::execute(desk.state.session, "file.save",
                                json::Value::object({{"path", desk.folder.file("a.docx")}})));
    pump_history_messages(desk.state);
    ASSERT_TRUE(desk.state.status_notice.has_value());
    EXPECT_TRUE(desk.state.status_notice->starts_with("Revision history could not be updated: "))
        << *desk.state.status_notice;
    // Cleared so that a second report of the same failure would show. The next pump finds nothing
    // new and leaves the notice empty.
    desk.state.status_notice.reset();
    pump_history_messages(desk.state);
    EXPECT_FALSE(desk.state.status_notice.has_value());
}

}
}
