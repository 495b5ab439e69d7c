/*
 * Drives the recovery client, which keeps copies of unsaved documents in a folder and brings them
 * back in a later session. The work is done by a worker, so the tests call the per-frame step
 * until it is no longer busy and then look at the session's recovery state and at the folder.
 * Times are passed in by hand, which lets minutes go by without waiting. A second store opened on
 * the same folder shows what another session would be offered.
 */
#include "engine/recovery/client.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/recovery/session_recovery.h"
#include "engine/recovery/store.h"
#include "engine/session.h"
#include "jsonform/document_json.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <filesystem>
#include <string>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test its own folder, named after the process and the test, so that parallel runs do
// not meet. The host's wake callback points back into the fixture, so no session may outlive it;
// the tests keep theirs as local variables.
class RecoveryClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("calvera-client-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers from an earlier process that had the same id. The folder is
        // deliberately not created again: the client has to make it, and one test puts a file in
        // its place.
        fs::remove_all(m_dir);
        m_folder = (m_dir / "recovery").string();
        m_host = std::make_shared<RecoveryHost>(RecoveryHost{m_folder, [this] { ++m_wakes; }, 10});
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Session new_session(std::string_view text = "") const
    {
        Session session = session_new(doc::document_from_plain_text(text));
        // The host is attached before the client is set up. Without one, recovery reports itself
        // as not enabled, as CommandParametersAndRefusals checks.
        session.recovery_host = m_host;
        ensure_recovery_client(session, RecoveryClock::now());
        return session;
    }
    // Edits through the command executor, as a user's typing would. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    static void type(Session& session, std::string_view text)
    {
        auto typed = execute(session, "text.insert", json::Value::object({{"text", text}}));
        ASSERT_TRUE(typed.has_value()) << typed.error().message();
    }
    // Runs the per-frame step until the client has nothing in flight.
    static void settle(Session& session, RecoveryClock::time_point now)
    {
        // Steps first and checks afterwards, so one call can both start work that is due and wait
        // for it. The same time is passed on every round, so waiting never makes a copy fall due.
        // It gives up after 500 rounds of 5 ms, about 2.5 seconds of sleeping.
        for (int i = 0; i < 500; ++i) {
            restore_recovery_copy(session, true, now);
            if (!session.recovery->busy)
                return;
            std::this_thread::sleep_for(5ms);
        }
        FAIL() << "the recovery worker did not answer";
    }
    // Reads the folder through an independent store, scanning before listing. A record still held
    // by a live session is left out.
    std::vector<jsonform::RecoveryInfo> listed_by_a_new_store() const
    {
        auto store = open_recovery_store(m_folder);
        EXPECT_TRUE(store.has_value());
        EXPECT_TRUE(scan_recovery_records(*store).has_value());
        return recovery_document_list(*store);
    }

    fs::path m_dir;
    std::string m_folder;
    std::shared_ptr<RecoveryHost> m_host;
    std::atomic<int> m_wakes{0};
};

// The times are offsets from one start and need not increase: the step at 1 s comes after the one
// at 60 s.
TEST_F(RecoveryClientTest, TakesACopyOnlyOnceDueAndOnlyOfUnsavedWork)
{
    Session session = new_session();
    const auto start = RecoveryClock::now();
    settle(session, start);
    EXPECT_TRUE(session.recovery->ready);
    EXPECT_GE(m_wakes.load(), 1);
    // Nothing typed: nothing to keep.
    settle(session, start + 60s);
    EXPECT_FALSE(session.recovery->current_record);

    type(session, "first words");
    settle(session, start + 1s);
    EXPECT_FALSE(session.recovery->current_record) << "a copy before the interval passed";
    settle(session, start + 61s);
    ASSERT_TRUE(session.recovery->current_record);
    // Copied because the client empties current_record once the document is saved, and the name is
    // still needed to look in the folder.
    const std::string id = *session.recovery->current_record;
    // The count has to be the same after the step at 200 s, which is how the test sees that no
    // second write took place.
    EXPECT_EQ(session.recovery->replies_received, 2u);
    ASSERT_EQ(session.recovery->documents.size(), 1u);
    EXPECT_EQ(session.recovery->documents[0].name, "Untitled draft");
    // The session holds its record: another session does not list it.
    EXPECT_TRUE(listed_by_a_new_store().empty());

    // The same revision is not written twice.
    settle(session, start + 200s);
    EXPECT_EQ(session.recovery->replies_received, 2u);

    // Once the document is saved its copy goes.
    mark_saved(session);
    session.modified = false;
    settle(session, start + 300s);
    EXPECT_FALSE(session.recovery->current_record);
    EXPECT_FALSE(fs::exists(m_folder + "/" + id));
}

TEST_F(RecoveryClientTest, APasswordDocumentNeverGetsACopyAndLosesItsOld)
{
    Session session = new_session();
    const auto start = RecoveryClock::now();
    settle(session, start);
    type(session, "secret");
    settle(session, start + 20s);
    ASSERT_TRUE(session.recovery->current_record);
    const std::string id = *session.recovery->current_record;
    // The password arrives when a copy already exists, so the client must both refuse a new one
    // and remove the old. The extra typing makes a new revision, which would otherwise be due for
    // a copy.
    session.password = SecretText("pw");
    type(session, " more");
    settle(session, start + 40s);
    EXPECT_FALSE(session.recovery->current_record);
    EXPECT_FALSE(fs::exists(m_folder + "/" + id));
    // The user is told why nothing is kept, since the document still has unsaved changes.
    auto notice = recovery_notice(session, start + 41s);
    ASSERT_TRUE(notice);
    EXPECT_EQ(*notice, kPasswordNotKeptNotice);
}

TEST_F(RecoveryClientTest, AConfirmedCloseKeepsTheDocumentForTheNextSessionWhichRestoresIt)
{
    std::string id;
    doc::Document typed;
    {
        // The inner scope ends the first session, which lets go of its record. Until then another
        // store would not list it. The id and document are kept outside for the comparison.
        Session session = new_session();
        type(session, "kept for later");
        // Closing writes the copy at once, whatever the interval says, and waits for it.
        ASSERT_EQ(recovery_notice(session, RecoveryClock::now()), std::nullopt);
        // No notice means the work could be kept, and keep marks the record to outlive the
        // session.
        ASSERT_TRUE(session.recovery->keep);
        id = *session.recovery->current_record;
        typed = session.document;
    }
    auto listed = listed_by_a_new_store();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, id);

    Session next = new_session();
    auto status = recover_command(next, json::Value::object({{"restore", id}}));
    ASSERT_TRUE(status.has_value()) << status.error().message();
    // The command only starts the restore, so the answer says busy; the document is replaced
    // during the steps that follow.
    EXPECT_TRUE(status->get("busy")->boolean());
    settle(next, RecoveryClock::now());
    EXPECT_TRUE(jsonform::documents_equal(next.document, typed));
    // A restored document still counts as unsaved and has no file, so the user has to choose where
    // to save it.
    EXPECT_TRUE(next.modified);
    EXPECT_FALSE(next.file_path);
    EXPECT_EQ(next.recovery->current_record, id);

    // The restored document's later copies go into the same record.
    type(next, " and more");
    settle(next, RecoveryClock::now() + 30s);
    EXPECT_EQ(next.recovery->current_record, id);
    auto ids = fs::directory_iterator(m_folder);
    // One entry in the folder confirms that the later copy did not create a second record.
    EXPECT_EQ(std::distance(fs::begin(ids), fs::end(ids)), 1);
}

TEST_F(RecoveryClientTest, CommandParametersAndRefusals)
{
    Session without = session_new(doc::new_document());
    auto plain = recover_command(without, json::Value::object());
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->get("enabled")->boolean());
    EXPECT_TRUE(plain->get("error")->is_null());
    // Asking for the state works without a host, but asking for an action is refused.
    EXPECT_EQ(recover_command(without, json::Value::object({{"refresh", true}})).error().text(),
              "local recovery requires the desktop host");

    Session session = new_session();
    struct Case {
        json::Value params;
        std::string_view error;
    };
    // Wrong types and contradictory requests are refused with their own messages. A refresh of
    // false is an error too and does not count as leaving it out.
    const Case cases[] = {
        {json::Value::object({{"restore", "a"}, {"discard", "b"}}), "choose restore or discard"},
        {json::Value::object({{"restore", 5}}), "restore must be a recovery id"},
        {json::Value::object({{"discard", true}}), "discard must be a recovery id"},
        {json::Value::object({{"refresh", false}}), "refresh must be true"},
        {json::Value::object({{"restore", "ffffffffffffffffffffffffffffffff"}}), "no such recovery copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto got = recover_command(session, c.params);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().text(), c.error);
    }
    ASSERT_TRUE(recover_command(session, json::Value::object({{"refresh", true}})).has_value());
    // No step runs between the two calls, so the first refresh is still in flight.
    auto busy = recover_command(session, json::Value::object({{"refresh", true}}));
    ASSERT_FALSE(busy.has_value());
    EXPECT_EQ(busy.error().text(), "recovery is busy; try again when it finishes");
}

TEST_F(RecoveryClientTest, AFolderThatCannotBeMadeLeavesRecoveryOffWithItsReason)
{
    fs::create_directories(m_dir);
    // A plain file under the folder's name makes creating the folder fail. Its parent has to be
    // made first, because SetUp only removes it.
    std::ofstream((m_dir / "recovery").string()) << "a file where the folder belongs";
    Session session = new_session();
    settle(session, RecoveryClock::now());
    // The failure must come back as a message with the client idle again; otherwise settle would
    // run out of rounds.
    ASSERT_TRUE(session.recovery->message);
    EXPECT_FALSE(session.recovery->available && session.recovery->ready && session.recovery->documents.size());
    type(session, "text");
    auto notice = recovery_notice(session, RecoveryClock::now());
    ASSERT_TRUE(notice);
    EXPECT_EQ(*notice, "recovery worker is unavailable");
}

}
}
