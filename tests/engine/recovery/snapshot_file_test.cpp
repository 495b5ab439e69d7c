/*
 * Covers writing a recovery snapshot and reading it back. A write goes to a temporary name and
 * ends under the final one, so a failed write must leave no final file behind. Reading accepts
 * only a regular file within the size limit whose version and id are valid, and says why it
 * refuses others. The tests work on real files in a folder of their own, because permissions,
 * links and file sizes are part of what is checked.
 */
#include "engine/recovery/snapshot_file.h"

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/model_fields.h"
#include "jsonform/document_json.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;

// A valid id has exactly 32 hex digits, in either case; this one mixes both. The refused ids
// further down are 31 or 33 digits long or hold a g.
constexpr const char* kId = "0123456789abcdef0123456789ABCDEF";

class RecoveryFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("calvera-recovery-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string write_text(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and complete when the path is returned.
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    fs::path m_dir;
};

// Holds Arabic text and raw image bytes, including 137, which is outside ASCII, so a round trip
// also covers text encoding and binary data.
doc::Document sample_document()
{
    doc::Document d = doc::new_document();
    d.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("نص عربي", doc::CharProps{}))));
    d.media.make_mut()["media/image1.png"] = base::make_bytes({137, 80, 78, 71});
    return d;
}

TEST_F(RecoveryFiles, WrittenSnapshotReadsBackAsTheSameDocument)
{
    const doc::Document document = sample_document();
    const jsonform::RecoveryInfo info{kId, "Report", "2026-01-31T09:05:00Z"};
    const std::string temp = path("pending-1.tmp");
    const std::string final_path = path("snapshot-00000000000000000004.json");
    auto written = write_recovery_snapshot(info, 4, document, temp, final_path);
    ASSERT_TRUE(written.has_value()) << written.error();
    // After a successful write the temporary name must be gone, leaving only the final file.
    EXPECT_FALSE(fs::exists(temp));

    struct stat st {};
    ASSERT_EQ(::stat(final_path.c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner alone,
    // since the snapshot holds the user's document.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto read = read_recovery_snapshot(final_path);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->version, kRecoveryFormatVersion);
    EXPECT_EQ(read->info, info);
    EXPECT_EQ(read->generation, 4u);
    EXPECT_TRUE(jsonform::documents_equal(read->document, document));
}

TEST_F(RecoveryFiles, BudgetAndExistingNamesFailTheWrite)
{
    const jsonform::RecoveryInfo info{kId, "Report", "2026-01-31T09:05:00Z"};
    const std::string temp = path("pending-2.tmp");
    // The last argument is a budget of 100 bytes, which the sample document exceeds. Running out
    // must remove the temporary file as well as leave the final name unused.
    auto small = write_recovery_snapshot(info, 1, sample_document(), temp, path("snapshot-1.json"), 100);
    ASSERT_FALSE(small.has_value());
    EXPECT_EQ(small.error(), "recovery snapshot or folder size limit exceeded");
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(fs::exists(path("snapshot-1.json")));

    // A temporary name that is taken is someone else's file: refused, and left as it was.
    write_text("pending-3.tmp", "mine");
    auto taken = write_recovery_snapshot(info, 1, sample_document(), path("pending-3.tmp"), path("snapshot-1.json"));
    ASSERT_FALSE(taken.has_value());
    EXPECT_TRUE(fs::exists(path("pending-3.tmp")));

    // A std::string can hold a NUL, but a C path ends at it, so the system would see only
    // "pending" and use a different file. The name is therefore refused before use.
    const std::string with_nul = path("pending") + std::string(1, '\0') + ".tmp";
    auto nul = write_recovery_snapshot(info, 1, sample_document(), with_nul, path("snapshot-1.json"));
    ASSERT_FALSE(nul.has_value());
    EXPECT_EQ(nul.error(), "file name contained an unexpected NUL byte");
}

TEST_F(RecoveryFiles, RefusesFilesThatAreNoSnapshots)
{
    const std::string good_info = std::string(R"({"id":")") + kId + R"(","name":"n","savedAt":"s"})";
    struct Case {
        const char* label;
        std::string text;
        const char* reason;
    };
    // A snapshot may be an object or an array of version, info, generation and document in that
    // order; the array form keeps the id cases short. The version case has valid info, so only its
    // number can be the cause. The cut-off text is 20 characters long, hence column 20, and the
    // empty file gives column 0.
    const Case cases[] = {
        {"version 2", R"({"version":2,"info":)" + good_info + R"(,"generation":1,"document":{}})",
         "unsupported recovery file"},
        {"id of 31 digits", R"([1,["0123456789abcdef0123456789ABCDE","n","s"],1,{}])", "unsupported recovery file"},
        {"id of 33 digits", R"([1,["0123456789abcdef0123456789ABCDEF0","n","s"],1,{}])", "unsupported recovery file"},
        {"id holding g", R"([1,["0123456789abcdef0123456789ABCDEg","n","s"],1,{}])", "unsupported recovery file"},
        {"empty file", "", "EOF while parsing a value at line 1 column 0"},
        {"cut off", R"({"version":1,"info":)", "EOF while parsing a value at line 1 column 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The same name serves every case, as opening the stream for writing empties the file
        // first.
        auto read = read_recovery_snapshot(write_text("snapshot.json", c.text));
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error(), c.reason);
    }

    fs::create_directory(path("folder"));
    auto folder = read_recovery_snapshot(path("folder"));
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error(), "not a regular recovery file, or it exceeds 256 MiB");

    // The link points to a valid snapshot, which reads correctly under its own name below, so the
    // refusal can only come from the link itself.
    const std::string target = write_text("target.json", "[1,[\"" + std::string(kId) + "\",\"n\",\"s\"],1,{}]");
    fs::create_symlink(target, path("link.json"));
    auto link = read_recovery_snapshot(path("link.json"));
    ASSERT_FALSE(link.has_value());
    EXPECT_EQ(link.error(), "not a regular recovery file, or it exceeds 256 MiB");
    EXPECT_TRUE(read_recovery_snapshot(target).has_value());

    // Larger than the limit: refused by its size, before anything is read.
    const std::string large = path("large.json");
    { std::ofstream(large, std::ios::binary) << "{}"; }
    // One byte over the limit, reached by extending the file without writing 256 MiB of data.
    fs::resize_file(large, kRecoverySnapshotLimit + 1);
    auto refused = read_recovery_snapshot(large);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "not a regular recovery file, or it exceeds 256 MiB");

    auto missing = read_recovery_snapshot(path("missing.json"));
    ASSERT_FALSE(missing.has_value());
    // A missing file gives the system's own message, so a caller can tell it from a file that was
    // refused.
    EXPECT_EQ(missing.error(), "No such file or directory");
}

}
}
