/*
 * Runs the recovery store against real folders on disk, with each RecoveryStore value standing for
 * one session. A save files a snapshot as the next numbered generation of its record. A scan takes
 * up what other sessions left behind, and listing, reading and discarding then work on the result.
 * Ownership is a lock that lasts as long as the store value, so assigning an empty RecoveryStore
 * plays the end of a session. Several tests edit the folder behind the store's back, and there the
 * order of release, edit, open and scan decides the outcome.
 */
#include "engine/recovery/store.h"

#include "doc/construct.h"
#include "engine/recovery/snapshot_file.h"
#include "jsonform/document_json.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIdA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr const char* kIdB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// The id inside the snapshot picks the record folder, since a save takes no separate id. Callers
// pass saved_at where the listing order depends on it.
jsonform::Snapshot snapshot_of(std::string id, std::string_view text, std::string saved_at = "2026-12-16T21:05:09Z")
{
    jsonform::Snapshot s;
    s.version = kRecoveryFormatVersion;
    s.info = jsonform::RecoveryInfo{std::move(id), "Report.docx", std::move(saved_at)};
    s.document = doc::document_from_plain_text(text);
    return s;
}

// Gives each test its own folder and removes it afterwards, so records and locks from one test
// can't reach the next.
class RecoveryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel test runs apart, and the test name keeps tests within one
        // process apart.
        m_dir = fs::temp_directory_path() / ("calvera-store-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a run that was killed before TearDown may have left a folder
        // of the same name.
        fs::remove_all(m_dir);
        // Neither level is created here, so opening the store has to make the parents too.
        m_folder = (m_dir / "settings" / "recovery").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Each call is a new session on the same folder, with no memory of what earlier stores saved.
    RecoveryStore open() const
    {
        auto store = open_recovery_store(m_folder);
        EXPECT_TRUE(store.has_value()) << (store ? "" : store.error());
        return std::move(*store);
    }
    std::string record(std::string_view id) const { return m_folder + "/" + std::string(id); }
    std::vector<std::string> names_in(std::string_view id) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(record(id)))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, and the tests compare the names with a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
    std::string m_folder;
};

TEST(RecoveryNames, SnapshotAndTemporaryNames)
{
    // UINT64_MAX has 20 digits, so padding to 20 makes the order by name the same as the order by
    // number.
    EXPECT_EQ(snapshot_file_name(1), "snapshot-00000000000000000001.json");
    EXPECT_EQ(snapshot_file_name(UINT64_MAX), "snapshot-18446744073709551615.json");
    struct Case {
        std::string_view name;
        std::optional<std::uint64_t> generation;
    };
    // Reading is looser than writing: a leading folder, missing padding and one plus sign are
    // accepted. The prefix, the lower-case suffix and at least one digit are required.
    // 18446744073709551616 is one past the largest value and must give nothing, not wrap round to
    // generation 0.
    const Case cases[] = {
        {"snapshot-00000000000000000001.json", 1},
        {"/some/folder/snapshot-7.json", 7},
        {"snapshot-+5.json", 5},
        {"snapshot-18446744073709551615.json", UINT64_MAX},
        {"snapshot-18446744073709551616.json", std::nullopt},
        {"snapshot-.json", std::nullopt},
        {"snapshot-+.json", std::nullopt},
        {"snapshot--1.json", std::nullopt},
        {"snapshot-5.JSON", std::nullopt},
        {"snapshot-5a.json", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(snapshot_generation_from_name(c.name), c.generation);
    }
    // The name needs exactly 32 hex digits in either case. The second name has 31, and the third
    // has 32 characters but ends in g.
    EXPECT_TRUE(is_pending_temp_name("pending-0123456789abcdef0123456789ABCDEF.tmp"));
    EXPECT_FALSE(is_pending_temp_name("pending-0123456789abcdef0123456789abcde.tmp"));
    EXPECT_FALSE(is_pending_temp_name("pending-0123456789abcdef0123456789abcdeg.tmp"));
    auto id = new_recovery_id();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), 32u);
    EXPECT_TRUE(is_recovery_id(*id));
    // Comparing the id with its own lower-case form shows that new ids contain no capitals, which
    // is_recovery_id alone isn't asked to prove here.
    EXPECT_EQ(*id, [&] {
        std::string lower = *id;
        // The cast matters because tolower is undefined for a negative char.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    }());
    EXPECT_NE(*id, *new_recovery_id());
}

TEST_F(RecoveryStoreTest, SavesGenerationsKeepsTheLastTwoAndReadsTheNewest)
{
    RecoveryStore store = open();
    // Masking with perms::all drops the set-id and sticky bits, leaving the plain mode to compare
    // with 0700.
    EXPECT_EQ(fs::status(m_folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // The third save has to prune generation 1, leaving 2 and 3.
    for (int i = 1; i <= 3; ++i) {
        auto saved = save_recovery_snapshot(store, snapshot_of(kIdA, "version " + std::to_string(i)));
        ASSERT_TRUE(saved.has_value()) << saved.error();
    }
    // The previous generation stays beside the new one, in case the newest is lost.
    EXPECT_EQ(names_in(kIdA), (std::vector<std::string>{"owner.lock", "snapshot-00000000000000000002.json",
                                                       "snapshot-00000000000000000003.json"}));
    EXPECT_EQ(fs::status(record(kIdA)).permissions() & fs::perms::all, fs::perms::owner_all);
    auto copy = read_recovery_copy(store, kIdA);
    ASSERT_TRUE(copy.has_value()) << copy.error();
    EXPECT_EQ(copy->generation, 3u);
    EXPECT_TRUE(jsonform::documents_equal(copy->document, doc::document_from_plain_text("version 3")));

    // Another session sees the record once this one is gone, and reads the same copy.
    store = RecoveryStore{};
    RecoveryStore next = open();
    // The result has two layers: the outer one fails when the scan itself can't be done, the inner
    // one holds a warning about unreadable files. An empty inner value means there was nothing to
    // warn about.
    auto scanned = scan_recovery_records(next);
    ASSERT_TRUE(scanned.has_value()) << scanned.error();
    EXPECT_FALSE(scanned->has_value());
    auto list = recovery_document_list(next);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, kIdA);
    auto again = read_recovery_copy(next, kIdA);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(jsonform::documents_equal(again->document, copy->document));
}

TEST_F(RecoveryStoreTest, AHeldRecordIsInvisibleAndUntouchableForAnotherSession)
{
    RecoveryStore owner = open();
    ASSERT_TRUE(save_recovery_snapshot(owner, snapshot_of(kIdA, "mine")).has_value());
    // Both sessions live in one process here, so the lock has to keep two stores of the same
    // process apart, not just two processes.
    RecoveryStore other = open();
    ASSERT_TRUE(scan_recovery_records(other).has_value());
    EXPECT_TRUE(recovery_document_list(other).empty());
    auto save = save_recovery_snapshot(other, snapshot_of(kIdA, "theirs"));
    ASSERT_FALSE(save.has_value());
    EXPECT_EQ(save.error(), "recovery record is not owned by this session");
    // A discard tries to take the lock itself, so its error describes the failed lock, while the
    // save above is refused for lack of ownership.
    auto discard = discard_recovery_record(other, kIdA);
    ASSERT_FALSE(discard.has_value());
    EXPECT_EQ(discard.error(), "recovery copy is in use or cannot be locked: lock acquisition failed because the "
                               "operation would block");
    // The scan passed over the held record, so for this session it doesn't exist, although its
    // file is still on disk.
    EXPECT_EQ(read_recovery_copy(other, kIdA).error(), "no such recovery copy");
    EXPECT_TRUE(fs::exists(record(kIdA) + "/snapshot-00000000000000000001.json"));

    // Once the owner lets go (its session ended), the record is listed and can be discarded.
    owner = RecoveryStore{};
    ASSERT_TRUE(scan_recovery_records(other).has_value());
    ASSERT_EQ(recovery_document_list(other).size(), 1u);
    // The discard removes the folder and also drops the list entry, with no further scan needed.
    ASSERT_TRUE(discard_recovery_record(other, kIdA).has_value());
    EXPECT_FALSE(fs::exists(record(kIdA)));
    EXPECT_TRUE(recovery_document_list(other).empty());
}

// The lock is the operating system's: a process that dies releases it, one that lives keeps it.
TEST_F(RecoveryStoreTest, ARecordOfAnotherLiveProcessIsTakenOverOnlyAfterItDied)
{
    // The pipe makes the parent wait until the child has saved. Without it the parent could look
    // before the record exists, and the empty list would prove nothing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        auto store = open_recovery_store(m_folder);
        const bool saved = store && save_recovery_snapshot(*store, snapshot_of(kIdB, "the child's text"));
        // The child reports through a byte because a failed expectation would be recorded in its
        // own copy of the process, where the parent never sees it.
        const char byte = saved ? '1' : '0';
        (void)!::write(ready[1], &byte, 1);
        // The child must stay alive to keep its lock, and must not leave this block, or it would
        // run the rest of the test as a second parent.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // With the parent's write end closed, a child that dies early gives a read of 0 bytes instead
    // of blocking for good.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(byte, '1');

    RecoveryStore store = open();
    ASSERT_TRUE(scan_recovery_records(store).has_value());
    EXPECT_TRUE(recovery_document_list(store).empty());
    EXPECT_FALSE(discard_recovery_record(store, kIdB).has_value());

    ::kill(child, SIGKILL);
    int status = 0;
    // SIGKILL leaves the child no chance to clean up, so the release is the kernel's work. Waiting
    // here makes sure the process has ended before the scan tries the lock.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(scan_recovery_records(store).has_value());
    ASSERT_EQ(recovery_document_list(store).size(), 1u);
    auto copy = read_recovery_copy(store, kIdB);
    ASSERT_TRUE(copy.has_value()) << copy.error();
    EXPECT_TRUE(jsonform::documents_equal(copy->document, doc::document_from_plain_text("the child's text")));
}

TEST_F(RecoveryStoreTest, ACorruptNewestGenerationFallsBackToThePreviousWithAWarning)
{
    {
        // The inner block ends this session, which frees the record for the store opened below.
        RecoveryStore store = open();
        ASSERT_TRUE(save_recovery_snapshot(store, snapshot_of(kIdA, "good")).has_value());
    }
    // As a crash in the middle of a write would leave it, had it not gone through a temporary file,
    // and the temporary file such a crash does leave.
    std::ofstream(record(kIdA) + "/snapshot-00000000000000000002.json") << R"({"version":1,"info":{"id":")";
    const std::string temp = record(kIdA) + "/pending-0123456789abcdef0123456789abcdef.tmp";
    std::ofstream(temp) << "{";
    RecoveryStore store = open();
    auto scanned = scan_recovery_records(store);
    ASSERT_TRUE(scanned.has_value()) << scanned.error();
    ASSERT_TRUE(scanned->has_value());
    EXPECT_EQ(**scanned, "Some recovery files could not be read. Earlier valid copies are listed when available.");
    EXPECT_FALSE(fs::exists(temp));
    auto copy = read_recovery_copy(store, kIdA);
    ASSERT_TRUE(copy.has_value()) << copy.error();
    // Generation 2 is cut off in the middle of its JSON, so the read falls back to generation 1.
    EXPECT_EQ(copy->generation, 1u);

    // A snapshot filed under the wrong record or generation counts as unreadable too.
    fs::remove(record(kIdA) + "/snapshot-00000000000000000002.json");
    fs::rename(record(kIdA) + "/snapshot-00000000000000000001.json",
               record(kIdA) + "/snapshot-00000000000000000009.json");
    RecoveryStore renamed = open();
    // Released before the second scan, so that no lock of this store can hide the record from the
    // new session.
    store = RecoveryStore{};
    auto mismatched = scan_recovery_records(renamed);
    ASSERT_TRUE(mismatched.has_value());
    // With no valid generation left there is a warning but no list entry, unlike above, where
    // generation 1 still kept the record listed.
    EXPECT_TRUE(mismatched->has_value());
    EXPECT_TRUE(recovery_document_list(renamed).empty());
}

TEST_F(RecoveryStoreTest, FolderAndRecordBounds)
{
    RecoveryStore store = open();
    ASSERT_TRUE(save_recovery_snapshot(store, snapshot_of(kIdA, "held")).has_value());
    // Together with the held record these 127 folders make 128, the most the folder takes.
    for (int i = 1; i < 128; ++i) {
        char id[33];
        // The id is 32 hex digits, and the array's 33rd byte holds the terminator.
        std::snprintf(id, sizeof id, "%032x", i);
        fs::create_directory(record(id));
    }
    auto full = save_recovery_snapshot(store, snapshot_of(kIdB, "new"));
    ASSERT_FALSE(full.has_value());
    EXPECT_EQ(full.error(), "recovery folder is full; discard an older copy");
    EXPECT_FALSE(fs::exists(record(kIdB)));
    // A full folder refuses new records but not new generations of a record it already has. This
    // save writes generation 2.
    EXPECT_TRUE(save_recovery_snapshot(store, snapshot_of(kIdA, "held, again")).has_value());
    fs::create_directory(record("ffffffffffffffffffffffffffffffff"));
    EXPECT_EQ(scan_recovery_records(store).error(), "recovery folder has too many records");
    // The 129th folder blocks saves to an existing record too.
    EXPECT_EQ(save_recovery_snapshot(store, snapshot_of(kIdA, "x")).error(), "recovery folder has too many records");
    // The map of the last good scan stays.
    EXPECT_EQ(recovery_document_list(store).size(), 1u);
    // Back to 128 folders, so the errors that follow come from the limits of the record itself.
    fs::remove(record("ffffffffffffffffffffffffffffffff"));

    // Sixteen files leave no room to prune into; seventeen make the record unlistable.
    for (int g = 3; g <= 16; ++g)
        fs::copy_file(record(kIdA) + "/snapshot-00000000000000000002.json", record(kIdA) + "/" + snapshot_file_name(g));
    // Two saves left generations 1 and 2, and the loop added 3 to 16, which makes sixteen files.
    EXPECT_EQ(save_recovery_snapshot(store, snapshot_of(kIdA, "x")).error(),
              "older recovery generations could not be pruned; keeping the last valid copy");
    fs::copy_file(record(kIdA) + "/snapshot-00000000000000000002.json", record(kIdA) + "/" + snapshot_file_name(17));
    EXPECT_EQ(list_record_generations(record(kIdA)).error(), "recovery record has too many generations");
    EXPECT_EQ(save_recovery_snapshot(store, snapshot_of(kIdA, "x")).error(), "recovery record has too many generations");
}

TEST_F(RecoveryStoreTest, HighestGenerationCannotGrow)
{
    RecoveryStore store = open();
    ASSERT_TRUE(save_recovery_snapshot(store, snapshot_of(kIdA, "one")).has_value());
    // The rename happens behind the store's back, so the overflow shows that a save takes the
    // highest generation from the folder. One more than UINT64_MAX would wrap to 0 and rank below
    // every older copy.
    fs::rename(record(kIdA) + "/snapshot-00000000000000000001.json", record(kIdA) + "/" + snapshot_file_name(UINT64_MAX));
    EXPECT_EQ(save_recovery_snapshot(store, snapshot_of(kIdA, "two")).error(), "recovery generation overflow");
}

TEST_F(RecoveryStoreTest, StaleEmptyRecordsGoAfterTheGracePeriodAndStrangersStay)
{
    RecoveryStore store = open();
    fs::create_directories(m_folder);
    auto age = [&](std::string_view id, int seconds) {
        // As a save killed after making the record leaves it: the lock file is already there.
        fs::create_directory(record(id));
        std::ofstream(record(id) + "/owner.lock").flush();
        timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        // The times are set last because creating the lock file updates the folder's own
        // modification time.
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, record(id).c_str(), times, 0), 0);
    };
    // The two ages lie one second either side of a limit of 120 seconds. A record being made is
    // also empty until its first snapshot arrives, so emptiness alone doesn't make it stale.
    age(kIdA, 119);
    age(kIdB, 121);
    ASSERT_TRUE(scan_recovery_records(store).has_value());
    EXPECT_TRUE(fs::exists(record(kIdA)));
    EXPECT_FALSE(fs::exists(record(kIdB)));

    // A record with a file of somebody else's is listed but never deleted.
    store = open();
    ASSERT_TRUE(save_recovery_snapshot(store, snapshot_of(kIdB, "kept")).has_value());
    std::ofstream(record(kIdB) + "/notes.txt") << "mine";
    // The strange file stops the discard before anything is deleted, so the snapshot beside it
    // survives.
    EXPECT_EQ(discard_recovery_record(store, kIdB).error(), "recovery folder contains an unexpected entry");
    EXPECT_TRUE(fs::exists(record(kIdB) + "/snapshot-00000000000000000001.json"));
    ASSERT_TRUE(scan_recovery_records(store).has_value());
    EXPECT_EQ(recovery_document_list(store).size(), 1u);
    EXPECT_EQ(discard_recovery_record(store, "not-an-id").error(), "invalid recovery id");
}

TEST_F(RecoveryStoreTest, ListsNewestFirstThenById)
{
    RecoveryStore store = open();
    // B is saved before A with the same time, so finding A first can't come from the order of
    // saving. C is saved last but leads because its time is the latest.
    ASSERT_TRUE(save_recovery_snapshot(store, snapshot_of(kIdB, "b", "2026-01-01T00:00:00Z")).has_value());
    ASSERT_TRUE(save_recovery_snapshot(store, snapshot_of(kIdA, "a", "2026-01-01T00:00:00Z")).has_value());
    ASSERT_TRUE(save_recovery_snapshot(store, snapshot_of("cccccccccccccccccccccccccccccccc", "c",
                                                         "2026-02-01T00:00:00Z"))
                    .has_value());
    auto list = recovery_document_list(store);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "cccccccccccccccccccccccccccccccc");
    EXPECT_EQ(list[1].id, kIdA);
    EXPECT_EQ(list[2].id, kIdB);
}

}
}
