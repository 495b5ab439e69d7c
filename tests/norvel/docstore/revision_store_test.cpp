/*
 * Runs the revision store against a scratch directory, from path rules and guarded file access to
 * saving, retention, locking, recovery after a kill, and backup copies. A caller takes the store
 * lock first and passes it to the calls that save, load or read. A save stores the compressed
 * content under its digest and writes a new manifest generation that lists the revisions kept;
 * reading goes from manifest to digest to object. Several tests damage files between calls to see
 * which error comes back and what stays on disk.
 */
#include "docstore/revision_store.h"

#include "docstore/backup.h"
#include "docstore/layout.h"
#include "docstore/safe_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace calvera::docstore {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The same seed gives the same bytes on each run. Such bytes hardly compress, which the quota test
// depends on.
std::vector<std::uint8_t> random_bytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(random());
    return out;
}

// Gives each test its own directory with a store root, not yet created, and a document. The
// document's path decides the file id, while the content of a revision is passed to save_revision
// separately and need not match the file.
class RevisionStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("calvera-docstore-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        root = (m_dir / "revisions").string();
        document = (m_dir / "report.docx").string();
        std::ofstream(document) << "the document";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The caller owns the returned lock and holds it until that object is destroyed. A test has to
    // let go of one lock before calling this again, because a second attempt fails at once and
    // does not wait.
    StoreLock lock() const
    {
        auto taken = lock_revision_store(root);
        EXPECT_TRUE(taken.has_value()) << (taken ? "" : taken.error().message());
        return std::move(*taken);
    }
    // A document's folder is named after its file id, directly under the root.
    std::string folder_of(const std::string& path) const { return root + "/" + *revision_file_id(path); }
    std::vector<std::string> names_in(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted to make lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
    std::string root;
    std::string document;
};

TEST(StoreLayout, NamesPathsAndIds)
{
    struct Case {
        std::string_view name;
        std::optional<std::uint64_t> generation;
    };
    // A plus sign and leading zeros still parse to 7. A minus sign, missing digits, a trailing
    // letter or an upper-case extension make the name no manifest at all.
    for (const Case& c : {Case{"manifest-7.json", 7}, Case{"manifest-+7.json", 7},
                          Case{"manifest-00000000000000000007.json", 7}, Case{"manifest-.json", std::nullopt},
                          Case{"manifest--7.json", std::nullopt}, Case{"manifest-7.JSON", std::nullopt},
                          Case{"manifest-7a.json", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generation_from_name(c.name), c.generation);
    }
    // Twenty digits are enough for the largest 64-bit number, so sorting the names as text also
    // sorts them by generation.
    EXPECT_EQ(manifest_file_name(7), "manifest-00000000000000000007.json");
    // A dot component is dropped before hashing, so both spellings share one history. The path
    // does not have to exist.
    EXPECT_EQ(*revision_file_id("/no-such-root/./report.docx"), *revision_file_id("/no-such-root/report.docx"));
    // The id is the SHA-256 of the cleaned path and not of the content, so it stays the same while
    // the document is edited.
    EXPECT_EQ(*revision_file_id("/no-such-root/report.docx"), sha256_hex(bytes_of("/no-such-root/report.docx")));
    // A parent component is refused, not resolved, even where the result would be a plain path.
    EXPECT_EQ(revision_file_id("/no-such-root/a/../report.docx").error().message(), "parent traversal is forbidden");
    // The length is right here; the upper-case letters are what make the id invalid.
    EXPECT_EQ(document_folder("/r", std::string(64, 'A')).error().message(), "invalid file id");

    // With the flag set, the folder sits beside the document, so a document without a path is an
    // error. Without the flag an explicit folder is used if given, and otherwise the profile's
    // revisions folder.
    StoreLocation beside{std::nullopt, true};
    EXPECT_EQ(*revision_store_dir(beside, "/profile", std::string("/home/u/report.docx")), "/home/u/.norvel-revisions");
    EXPECT_EQ(revision_store_dir(beside, "/profile", std::nullopt).error().message(),
              "save the document before choosing an adjacent history folder");
    EXPECT_EQ(*revision_store_dir(StoreLocation{}, "/profile", std::nullopt), "/profile/revisions");
    EXPECT_EQ(*revision_store_dir(StoreLocation{"/data/rev", false}, "/profile", std::nullopt), "/data/rev");
}

TEST_F(RevisionStoreTest, SafeFileOperationsRefuseLinksAndBoundsAndWriteOwnerOnly)
{
    fs::create_directory_symlink(m_dir, m_dir / "link");
    // The link is a middle component here, so the check has to look at each part of the path and
    // not only the last.
    EXPECT_EQ(check_store_path((m_dir / "link" / "x").string()).error().message(), "symbolic links are forbidden");
    // Components that do not exist yet are accepted, since the store creates its folders later.
    EXPECT_TRUE(check_store_path((m_dir / "not" / "yet").string()).has_value());
    std::ofstream((m_dir / "file").string()) << "12345";
    EXPECT_EQ(ensure_store_folder((m_dir / "file" / "b").string()).error().message(),
              "store component is not a directory");
    ASSERT_TRUE(ensure_store_folder((m_dir / "a" / "b" / "c").string()).has_value());
    // The middle folder is examined, not the last, to show that each newly created level is
    // private to its owner.
    EXPECT_EQ(fs::status(m_dir / "a" / "b").permissions() & fs::perms::all, fs::perms::owner_all);
    // The bound is inclusive: five bytes pass with a bound of 5 and fail with 4.
    EXPECT_EQ(read_bounded((m_dir / "file").string(), 5)->size(), 5u);
    EXPECT_EQ(read_bounded((m_dir / "file").string(), 4).error().message(), "file exceeds its bound");
    EXPECT_EQ(read_bounded((m_dir / "a").string(), 100).error().message(), "file exceeds its bound");
    const std::string target = (m_dir / "a" / "written").string();
    ASSERT_TRUE(write_atomically(target, bytes_of("content")).has_value());
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Only the finished file and the folder made earlier remain, so the write leaves no temporary
    // behind.
    EXPECT_EQ(names_in((m_dir / "a").string()), (std::vector<std::string>{"b", "written"}));
    EXPECT_EQ(write_atomically("/", bytes_of("x")).error().message(), "missing parent");
}

TEST_F(RevisionStoreTest, TenRevisionsReadBackByteForByte)
{
    std::vector<std::vector<std::uint8_t>> saved;
    std::vector<std::uint64_t> sequences;
    {
        StoreLock held = lock();
        for (std::uint32_t i = 0; i < 10; ++i) {
            // Sizes run from 1000 to 28000 bytes and each has its own seed, so the ten contents
            // differ and give ten separate objects.
            saved.push_back(random_bytes(1000 + i * 3000, i));
            auto revision = save_revision(held, document, saved.back(), i == 3 ? "before the review" : "", {});
            ASSERT_TRUE(revision.has_value()) << revision.error().message();
            // Sequence numbers start at 1.
            EXPECT_EQ(revision->sequence, i + 1);
            sequences.push_back(revision->sequence);
        }
    }
    // The lock is taken anew after the block above released the first one, so the reads start from
    // what is on disk.
    StoreLock held = lock();
    const std::string id = *revision_file_id(document);
    const StoreManifest manifest = *load_revision_manifest(held, id);
    ASSERT_EQ(manifest.revisions.size(), 10u);
    EXPECT_EQ(manifest.revisions[3].label, "before the review");
    EXPECT_EQ(manifest.source, document);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        auto bytes = read_revision(held, id, sequences[i]);
        ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
        EXPECT_EQ(*bytes, saved[i]);
    }
    // The folder holds the newest generation and the one before, and exactly their objects.
    const auto names = names_in(folder_of(document));
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".json"); }), 2);
    // The older manifest's revisions are all among these ten, so it adds no objects of its own.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".z"); }), 10);
    auto inventory = list_revision_inventory(held);
    ASSERT_TRUE(inventory.has_value());
    ASSERT_EQ(inventory->size(), 1u);
    EXPECT_FALSE((*inventory)[0].orphan);
    // An unknown sequence number is an error, not an empty result.
    EXPECT_EQ(read_revision(held, id, 99).error().message(), "no such revision");
}

TEST_F(RevisionStoreTest, ADamagedManifestIsPassedOverAndNeverRepaired)
{
    const std::string other = (m_dir / "other.docx").string();
    {
        StoreLock held = lock();
        ASSERT_TRUE(save_revision(held, document, bytes_of("one"), "", {}).has_value());
        ASSERT_TRUE(save_revision(held, document, bytes_of("two"), "", {}).has_value());
        ASSERT_TRUE(save_revision(held, other, bytes_of("elsewhere"), "", {}).has_value());
    }
    const std::string folder = folder_of(document);
    // Cuts the newest generation off in the middle of its JSON. Loading then falls back to
    // generation 1, which lists only the first save, hence the single revision below.
    std::ofstream(folder + "/" + manifest_file_name(2), std::ios::trunc) << R"({"schema":1,"source":)";
    StoreLock held = lock();
    auto older = load_revision_manifest(held, *revision_file_id(document));
    ASSERT_TRUE(older.has_value()) << older.error().message();
    EXPECT_EQ(older->revisions.size(), 1u);
    EXPECT_TRUE(fs::exists(folder + "/" + manifest_file_name(2))) << "loading deletes nothing";

    // An empty array is valid JSON but not a manifest, so the structure is checked as well as the
    // syntax. No older generation is left to fall back on.
    std::ofstream(folder + "/" + manifest_file_name(1), std::ios::trunc) << "[]";
    auto none = load_revision_manifest(held, *revision_file_id(document));
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().message(), "no valid revision manifest; existing generations have been preserved");
    // A save also refuses in this state. It does not start a fresh history over generations it
    // cannot read.
    EXPECT_EQ(save_revision(held, document, bytes_of("three"), "", {}).error().message(),
              "no valid revision manifest; existing generations have been preserved");
    EXPECT_EQ(names_in(folder).size(), 4u) << "both generations and both objects stay";
    // The other document is untouched by all this.
    auto elsewhere = read_revision(held, *revision_file_id(other), 1);
    ASSERT_TRUE(elsewhere.has_value());
    EXPECT_EQ(*elsewhere, bytes_of("elsewhere"));
    auto inventory = list_revision_inventory(held);
    ASSERT_TRUE(inventory.has_value());
    // The inventory leaves out the document without a loadable manifest and still succeeds for the
    // other one.
    ASSERT_EQ(inventory->size(), 1u);
    EXPECT_EQ((*inventory)[0].manifest.source, other);
}

TEST_F(RevisionStoreTest, ObjectsAreCheckedAgainstTheirDigestAndBound)
{
    StoreLock held = lock();
    auto revision = save_revision(held, document, bytes_of("checked"), "", {});
    ASSERT_TRUE(revision.has_value());
    const std::string folder = folder_of(document);
    StoreRevision over = *revision;
    // One byte over the limit is rejected from the recorded size.
    over.bytes = kRevisionLimit + 1;
    EXPECT_EQ(read_revision_object(folder, over).error().message(), "invalid object");
    StoreRevision longer = *revision;
    // The text "checked" has 7 bytes and the record now claims 6. The digest still matches the
    // content, so the length must be verified in its own right.
    longer.bytes -= 1;
    EXPECT_EQ(read_revision_object(folder, longer).error().message(), "revision object failed integrity check");
    const std::string object = folder + "/" + revision->digest + ".z";
    auto stored = *read_bounded(object, kObjectFileLimit);
    // A zlib stream ends in a four-byte checksum, so losing three bytes leaves it unfinished but
    // not malformed. That is why this error differs from the one for foreign content below.
    stored.resize(stored.size() - 3);
    // Grants write permission first, so the overwrite works whatever mode the store gave the
    // object.
    fs::permissions(object, fs::perms::owner_write | fs::perms::owner_read);
    std::ofstream(object, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    EXPECT_EQ(read_revision_object(folder, *revision).error().message(), "incomplete deflate stream");
    std::ofstream(object, std::ios::binary | std::ios::trunc) << "not zlib at all";
    EXPECT_EQ(read_revision_object(folder, *revision).error().message(), "corrupt deflate stream");

    // A revision past the bound is refused before anything is read or written; the pages are never touched.
    const std::size_t large = kRevisionLimit + 1;
    // An anonymous mapping without reserve takes up address space but almost no memory as long as
    // its pages are not read.
    void* pages = ::mmap(nullptr, large, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    auto refused = save_revision(held, document, std::span(static_cast<const std::uint8_t*>(pages), large), "", {});
    ::munmap(pages, large);
    // Checked after the unmapping, so a failure here does not leave the mapping behind.
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "snapshot exceeds 256 MiB");
}

TEST_F(RevisionStoreTest, RetentionQuotaAndSharedObjects)
{
    StoreLock held = lock();
    RetentionSettings two{0, 30, 2048};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(save_revision(held, document, bytes_of("same bytes"), "", two).has_value());
    const std::string id = *revision_file_id(document);
    // Four saves of identical bytes make four revisions, of which 3 and 4 are kept. Both point to
    // the same digest and so share one stored object.
    auto manifest = *load_revision_manifest(held, id);
    ASSERT_EQ(manifest.revisions.size(), 2u) << "a count of 0 keeps the newest and one more";
    EXPECT_EQ(manifest.revisions[0].digest, manifest.revisions[1].digest);
    // Numbers are not reassigned when older revisions are dropped.
    EXPECT_EQ(manifest.revisions.back().sequence, 4u);

    // A quota of 0 MB counts as 1 MiB; incompressible bytes close to it cannot fit beside the headroom.
    RetentionSettings tiny{50, 30, 0};
    // The listing is compared again after the refusal: a refused save must add no object, manifest
    // or temporary, and must not drop old revisions to make room.
    const auto before = names_in(folder_of(document));
    // One MiB is 1,048,576 bytes, so this content alone would fit; the headroom kept beside it is
    // what pushes the save over the quota.
    auto refused = save_revision(held, document, random_bytes(1'000'000, 7), "", tiny);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "revision quota exceeded; earlier revisions retained");
    // The error kind lets a caller recognise a full store without comparing message text.
    EXPECT_EQ(refused.error().kind(), StoreErrorKind::StorageFull);
    EXPECT_EQ(names_in(folder_of(document)), before);
}

TEST_F(RevisionStoreTest, TheLockIsExclusiveAndSweepsTemporariesOfKilledSaves)
{
    // The lock is a temporary that dies at the end of this statement, so the next lock() call can
    // succeed.
    ASSERT_TRUE(save_revision(lock(), document, bytes_of("x"), "", {}).has_value());
    const std::string folder = folder_of(document);
    std::ofstream(folder + "/.pending-123-4") << "half";
    std::ofstream(root + "/.pending-123-5") << "not in a document folder";
    // Taking the lock is what removes leftover temporaries. The sweep covers document folders
    // only, so the file directly under the root survives.
    StoreLock held = lock();
    EXPECT_FALSE(fs::exists(folder + "/.pending-123-4"));
    EXPECT_TRUE(fs::exists(root + "/.pending-123-5"));
    // The lock excludes a second taker even within the same process, and the attempt returns at
    // once.
    auto second = lock_revision_store(root);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().message(), "lock acquisition failed because the operation would block");
    EXPECT_EQ(second.error().kind(), StoreErrorKind::WouldBlock);
}

// A save killed at any moment leaves the store loadable, with every revision it lists intact.
TEST_F(RevisionStoreTest, ASaveKilledAtRandomMomentsLeavesTheStoreLoadable)
{
    // The fixed seed repeats the delays, but how far the child has got when it is killed still
    // varies from run to run.
    std::mt19937 random(69108);
    // The number of revisions earlier rounds have proved to be committed; a later round may not
    // show fewer.
    std::size_t listed = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves without end and never returns into the test framework, so only the
            // kill stops it. The seed changes with round and pass, for instance 2003 for pass 3 of
            // round 2, so the saves differ in content.
            for (std::uint32_t i = 0;; ++i) {
                auto held = lock_revision_store(root);
                if (held)
                    (void)save_revision(*held, document, random_bytes(300'000, round * 1000 + i), "", {});
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 300)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child to be gone ensures its hold on the lock has ended. Otherwise
        // lock() below could fail, since it does not wait.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        StoreLock held = lock();
        const std::string id = *revision_file_id(document);
        // The kill may come before the first save has created the folder, which leaves nothing to
        // check.
        if (!fs::exists(root + "/" + id))
            continue;
        auto generations = list_generations(root + "/" + id);
        ASSERT_TRUE(generations.has_value());
        // A folder without any generation means that no save was committed yet. Loading is only
        // required to work once one exists.
        if (generations->empty())
            continue;
        auto manifest = load_revision_manifest(held, id);
        ASSERT_TRUE(manifest.has_value()) << manifest.error().message();
        // Reads back each listed revision, because a manifest must not name an object that was
        // never completely written.
        for (const StoreRevision& r : manifest->revisions)
            ASSERT_TRUE(read_revision(held, id, r.sequence).has_value());
        EXPECT_GE(manifest->revisions.size(), listed) << "a kill never loses a committed revision";
        // Retention stops the list from growing without limit, so the floor is capped: a list of
        // 60 would demand only 51 in the next round.
        listed = std::min<std::size_t>(manifest->revisions.size(), 51);
    }
}

TEST_F(RevisionStoreTest, BackupCopiesAndKnownRoots)
{
    // With no backup folder set, the copy goes beside the document under its name plus the suffix.
    BackupSettings settings{true, ".bak", std::nullopt};
    ASSERT_TRUE(write_backup_copy(settings, document).has_value());
    std::ifstream copy(document + ".bak");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "the document");
    // A document that does not exist yet has nothing to back up; the call succeeds and creates no
    // file.
    EXPECT_TRUE(write_backup_copy(settings, (m_dir / "new.docx").string()).has_value());
    EXPECT_FALSE(fs::exists(m_dir / "new.docx.bak"));
    // Rejected are an empty suffix, path separators and colons, a control character, and anything
    // over 64 characters. Exactly 64 is accepted below.
    for (std::string suffix : {std::string(), std::string("a/b"), std::string("a:b"), std::string("a\\b"),
                               std::string("a\tb"), std::string(65, 'x')}) {
        SCOPED_TRACE(suffix);
        settings.backupSuffix = suffix;
        EXPECT_EQ(write_backup_copy(settings, document).error().message(),
                  "backup suffix must be a short file-name suffix");
    }
    settings.backupSuffix = std::string(64, 'x');
    EXPECT_TRUE(write_backup_copy(settings, document).has_value());
    settings.backupSuffix = "~";
    // Neither level of this folder exists, so the backup has to create both before it writes
    // report.docx~ there.
    settings.backupFolder = (m_dir / "backups" / "deep").string();
    ASSERT_TRUE(write_backup_copy(settings, document).has_value());
    EXPECT_TRUE(fs::exists(m_dir / "backups" / "deep" / "report.docx~"));

    std::vector<std::string> roots = {"/data/rev/"};
    // Doubled slashes, dot components and a trailing slash do not make a new root, and the
    // spelling stored first is kept.
    remember_store_root(roots, "/data//rev");
    remember_store_root(roots, "/data/./rev");
    EXPECT_EQ(roots.size(), 1u);
    // Letter case does count, so this is remembered as a second root.
    remember_store_root(roots, "/data/Rev");
    EXPECT_EQ(roots, (std::vector<std::string>{"/data/rev/", "/data/Rev"}));
}

}
}
