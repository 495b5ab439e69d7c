/*
 * Checks how a numbered revision is looked up through the manifests in its document folder and how
 * its stored object is copied to a file named after that number. The fixture gives each test a
 * scratch directory with a store root and a document. One test fills the store through
 * save_revision; another writes manifests by hand to control their names and contents.
 */
#include "docstore/revision_files.h"

#include "docstore/layout.h"
#include "docstore/revision_store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace calvera::docstore {
namespace {

namespace fs = std::filesystem;

class RevisionFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run in parallel out of each other's
        // directories.
        m_dir = fs::temp_directory_path() / ("calvera-revision-files-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Only the path is set here. The store or the test itself creates the folder when it is
        // needed.
        root = (m_dir / "revisions").string();
        document = (m_dir / "report.docx").string();
        std::ofstream(document) << "the document";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Reads in binary mode because the stored objects are compressed bytes. A file that cannot be
    // opened reads as an empty string.
    std::string read(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    fs::path m_dir;
    std::string root;
    std::string document;
};

TEST(RevisionFiles, PadsTheNumberToSixDigits)
{
    // Six digits is a minimum width: 7 gains five zeros, 123456 fits exactly, and 1234567 is
    // written in full, not cut.
    EXPECT_EQ(revision_file_path("/r", "id", 7), "/r/files/id/000007.rev");
    EXPECT_EQ(revision_file_path("/r", "id", 123456), "/r/files/id/123456.rev");
    EXPECT_EQ(revision_file_path("/r", "id", 1234567), "/r/files/id/1234567.rev");
}

TEST_F(RevisionFilesTest, CopiesTheStoredObjectOnceAndLeavesAnExistingFileAlone)
{
    const std::string text = "first state of the report";
    StoreRevision saved;
    std::string file_id;
    {
        // The lock is held only for the save. It is gone by the time of the lookup and the copy
        // below, which take the root path and no lock.
        auto lock = lock_revision_store(root);
        ASSERT_TRUE(lock.has_value());
        auto revision = save_revision(*lock, document, std::vector<std::uint8_t>(text.begin(), text.end()), "", {});
        ASSERT_TRUE(revision.has_value()) << revision.error().message();
        saved = *revision;
        file_id = *revision_file_id(document);
    }
    EXPECT_EQ(find_revision_digest(root, file_id, saved.sequence), saved.digest);
    // The next number has not been saved, so the lookup gives no value.
    EXPECT_EQ(find_revision_digest(root, file_id, saved.sequence + 1), std::nullopt);

    ensure_revision_file(root, file_id, saved.sequence);
    const std::string target = revision_file_path(root, file_id, saved.sequence);
    // The copy holds the compressed object exactly as stored under its digest, not the text that
    // was saved.
    EXPECT_EQ(read(target), read(root + "/" + file_id + "/" + saved.digest + ".z"));
    // A file already there is not replaced, whatever it holds.
    std::ofstream(target, std::ios::trunc) << "changed by hand";
    ensure_revision_file(root, file_id, saved.sequence);
    EXPECT_EQ(read(target), "changed by hand");
    // A revision no manifest lists gets nothing.
    ensure_revision_file(root, file_id, 99);
    EXPECT_FALSE(fs::exists(revision_file_path(root, file_id, 99)));
}

TEST_F(RevisionFilesTest, ReadsOnlyManifestsByTheirNameAndSkipsBrokenOnes)
{
    // A file id is 64 lowercase hex digits. The folder is made by hand so that it contains no
    // manifest from a real save.
    const std::string file_id(64, 'a');
    const std::string folder = root + "/" + file_id;
    fs::create_directories(folder);
    // The sequence and the digest are all this lookup needs from a manifest entry.
    const std::string listing = R"({"revisions": [{"sequence": 3, "digest": ")" + std::string(64, 'b') + R"("}]})";
    struct Case {
        std::string name;
        std::string content;
        bool found;
    };
    // The number 7 as a digest is valid JSON of the wrong type, and is passed over without an
    // error. The last row reuses the same listing under a proper name, which shows that the first
    // two rows fail because of their names.
    const Case cases[] = {
        {"manifest.json", listing, false},           // no dash
        {"manifest-3.json.bak", listing, false},     // another extension
        {"manifest-4.json", listing + " trailing", false},  // not one JSON value
        {"manifest-5.json", R"({"revisions": [{"sequence": 3, "digest": 7}]})", false},
        {"manifest-6.json", listing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the lookup runs.
        std::ofstream(folder + "/" + c.name) << c.content;
        EXPECT_EQ(find_revision_digest(root, file_id, 3).has_value(), c.found);
        // Each manifest is removed again, so every result depends on a single file.
        fs::remove(folder + "/" + c.name);
    }
}

}
}
