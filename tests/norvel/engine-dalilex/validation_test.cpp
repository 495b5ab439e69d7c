/*
 * Checks four pieces of data validation: canonical JSON text with its digests, the manifest entry
 * made for a data file, the comparison of a bases database with a hash list, and path resolution
 * through links. The JSON tests work on values in memory. The others use a fixture that gives each
 * test its own temporary folder, fills it with files, links and SQLite databases, and deletes it
 * afterwards. Steps within a test share that folder, so later checks depend on what earlier ones
 * wrote or removed.
 */
#include "engines/engine-dalilex/dataset/validation.h"

#include "json/value.h"

#include "../../support/sqlite_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace calvera;
using namespace calvera::dalilex::dataset;

class ValidationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) /
                ("readings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An interrupted run may leave its folder behind, and creating a symlink over an existing
        // one would throw.
        fs::remove_all(m_dir);
        // An ofstream creates no folders, so without this one a write to bases/HASHES.tsv would
        // fail silently.
        fs::create_directories(m_dir / "bases");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    void write(const fs::path& path, std::string_view text)
    {
        // Binary mode keeps the bytes as given on every platform, which the expected sizes and
        // digests rely on.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    static void make_db(const fs::path& path, const std::string& sql) { calvera::testing::make_sqlite_file(path, sql); }
    fs::path m_dir;
};

TEST(CanonicalJson, TextAndDigests)
{
    auto parsed = json::parse(R"({"b":[1,-2,0.25,1.0,1e16,1.5e-7,0.0],"a":"x/\u000b\"\\ كتاب","c":null,"d":true})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(canonical_json_text(*parsed),
              "{\"a\":\"x/\\u000b\\\"\\\\ كتاب\",\"b\":[1,-2,0.25,1.0,1e16,1.5e-7,0.0],\"c\":null,\"d\":true}");
    // The empty object's digest, as sha256sum gives it for "{}".
    EXPECT_EQ(canonical_digest(json::Value::object()), "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
    // The short digest is the first 16 hex digits of the full one.
    EXPECT_EQ(short_digest(json::Value::object()), "44136fa355b3678a");
    // The data hash leaves out the manifest's own hashes and the engine, only at the top.
    auto manifest = json::parse(R"({"files":{"engine":1},"manifest_hash":"m","data_hash":"d","engine":"e"})");
    auto bare = json::parse(R"({"files":{"engine":1}})");
    EXPECT_EQ(compute_data_hash(*manifest), canonical_digest(*bare));
    // A manifest that is not an object hashes like an empty object instead of failing.
    EXPECT_EQ(compute_data_hash(json::Value("not an object")), canonical_digest(json::Value::object()));
}

TEST_F(ValidationFixture, FileEntries)
{
    // No path at all is "absent"; a path that was given but yields no readable file is "unknown".
    EXPECT_EQ(data_file_entry(std::nullopt)->to_compact(), "\"absent\"");
    EXPECT_EQ(data_file_entry((m_dir / "missing").string())->to_compact(), "\"unknown\"");
    EXPECT_EQ(data_file_entry(m_dir.string())->to_compact(), "\"unknown\"");  // a folder
    // The link itself exists but its target does not.
    fs::create_symlink(m_dir / "nowhere", m_dir / "dangling");
    EXPECT_EQ(data_file_entry((m_dir / "dangling").string())->to_compact(), "\"unknown\"");
    // An empty file is still a readable one: it gets the digest of zero bytes and size 0, not
    // "unknown".
    write(m_dir / "empty", "");
    EXPECT_EQ(data_file_entry((m_dir / "empty").string())->to_compact(),
              "{\"sha256\":\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\",\"size\":0}");
    write(m_dir / "abc", "abc");
    EXPECT_EQ(data_file_entry((m_dir / "abc").string())->to_compact(),
              "{\"sha256\":\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\",\"size\":3}");
}

TEST_F(ValidationFixture, StaleBases)
{
    const fs::path db = m_dir / "bases.db";
    const fs::path hashes = m_dir / "bases" / "HASHES.tsv";
    write(hashes, "table\tsha256\nparticles\taa\nzarf\tbb\nextra\tcc\n");
    // The column name is quoted because TABLE is an SQL keyword.
    make_db(db, "CREATE TABLE _meta(\"table\" TEXT, tsv_sha256 TEXT);"
                "INSERT INTO _meta VALUES('particles','aa'); INSERT INTO _meta VALUES('zarf','bb');");
    EXPECT_TRUE(stale_bases_tables(db.string(), hashes.string())->empty());  // the extra row is not reported
    // Two kinds of mismatch land in one list: particles differs only in letter case (aa against
    // AA), and zarf has no row in the hash list any more.
    write(hashes, "table\tsha256\nparticles\tAA\n");
    EXPECT_EQ(*stale_bases_tables(db.string(), hashes.string()), (std::vector<std::string>{"particles", "zarf"}));
    // Removing the file lets the next schema start in a new database, with no _meta table left
    // over.
    fs::remove(db);
    make_db(db, "CREATE TABLE _meta(\"table\" TEXT, tsv_sha256 TEXT);");
    EXPECT_EQ(*stale_bases_tables(db.string(), hashes.string()), std::vector<std::string>{"_meta (empty)"});
    fs::remove(db);
    // A missing _meta table is reported as a list entry carrying SQLite's message, not as an
    // error.
    make_db(db, "CREATE TABLE other(x);");
    EXPECT_EQ(*stale_bases_tables(db.string(), hashes.string()), std::vector<std::string>{"_meta (no such table: _meta)"});
    fs::remove(db);
    make_db(db, "CREATE TABLE _meta(\"table\" TEXT, tsv_sha256 TEXT); INSERT INTO _meta VALUES('particles', NULL);");
    const auto null_digest = stale_bases_tables(db.string(), hashes.string());
    ASSERT_EQ(null_digest->size(), 1u);
    EXPECT_TRUE((*null_digest)[0].starts_with("_meta ("));
    // Unlike trouble inside the database, a missing hash list makes the whole call fail.
    const auto no_hashes = stale_bases_tables(db.string(), (m_dir / "none.tsv").string());
    ASSERT_FALSE(no_hashes);
    EXPECT_EQ(no_hashes.error().kind(), calvera::dalilex::DictionaryError::Kind::NotFound);
}

}

namespace {

// The resolver that one opening shares gives every path the canonical form a full resolution gives:
// through linked folders, linked files, "." and "..", and after a folder was relinked.
TEST_F(ValidationFixture, SharedResolverAgreesWithAFullResolution)
{
    fs::create_directories(m_dir / "real" / "inner");
    write(m_dir / "real" / "a.tsv", "a");
    write(m_dir / "real" / "inner" / "b.tsv", "b");
    fs::create_directory_symlink(m_dir / "real", m_dir / "linked");
    fs::create_symlink(m_dir / "real" / "a.tsv", m_dir / "bases" / "a-link.tsv");
    const std::string paths[] = {
        (m_dir / "real" / "a.tsv").string(),
        (m_dir / "linked" / "a.tsv").string(),
        (m_dir / "linked" / "inner" / ".." / "a.tsv").string(),
        (m_dir / "linked" / "inner" / "b.tsv").string(),
        (m_dir / "bases" / "a-link.tsv").string(),
        (m_dir / "real" / "inner" / "..").string(),
    };
    PathResolver resolver;
    // The second round asks the same resolver for the same paths, so an answer must not change
    // once earlier lookups have been made.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& p : paths) {
            SCOPED_TRACE(p);
            std::error_code ec;
            // If fs::canonical failed it would return an empty path, and an empty optional does
            // not equal an empty string, so two failures cannot pass as agreement.
            EXPECT_EQ(resolver.canonical(p), fs::canonical(p, ec).string());
        }
    }
    EXPECT_EQ(resolver.canonical((m_dir / "real" / "missing.tsv").string()), std::nullopt);

    // A new opening sees a folder relinked since the last one.
    fs::create_directories(m_dir / "other");
    write(m_dir / "other" / "a.tsv", "other");
    // This removes the link only; the folder it pointed to stays.
    fs::remove(m_dir / "linked");
    fs::create_directory_symlink(m_dir / "other", m_dir / "linked");
    PathResolver next;
    // The folder part is canonicalised too, because the temporary directory may itself be reached
    // through a link.
    EXPECT_EQ(next.canonical((m_dir / "linked" / "a.tsv").string()), (fs::canonical(m_dir / "other") / "a.tsv").string());
}

}
