/*
 * Checks how a readings data set is validated, opened and reported on. Each test builds a small
 * but complete set on disk, then changes files and looks at the manifest, the hashes or the error
 * that follows. validate_readings_data_set returns the manifest alone; open_readings_data_set
 * returns a shared data set that carries it, and the same object is handed out again while the
 * disk stays unchanged. The digest of each base table stands both in bases.db and in HASHES.tsv,
 * and the two must agree before anything opens.
 */
#include "engines/engine-dalilex/dataset/data_set.h"
#include "engines/engine-dalilex/dataset/validation.h"

#include "base/env.h"
#include "base/sha256.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::dataset;

std::string sha(std::string_view text)
{
    base::Sha256 d;
    d.update(text.data(), text.size());
    return d.finish_hex();
}

// A data set of its own: db/ with the databases, data/ with the exports, lists and bases.
class DataSetFixture : public ::testing::Test {
protected:
    // Lays out a set that passes validation, so a test needs only the one change it is about.
    // There is no nouns database, which the manifest reports as absent.
    void SetUp() override
    {
        (void)base::env::unset(kDataDirVar);
        m_root = fs::path(::testing::TempDir()) /
                 ("readings-set-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        for (const char* d : {"db", "data/export", "data/nouns", "data/bases"})
            fs::create_directories(m_root / d);
        write("data/export/readings_v1.arabize_ids.tsv", "kind\tid\tlabel\n");
        write("data/export/readings_v1.enums.json", "{}");
        write("data/export/readings_v1.schema.json", "{}");
        write("data/nouns/gender_samai.tsv", "lemma\tgender\tstatus\n");
        write("data/nouns/idh_compounds.tsv", "lemma\tstatus\n");
        write("data/bases/particles.tsv", kParticles);
        // This digest and the one in _meta below are both taken from kParticles. A test that
        // alters one side makes the database stale.
        write("data/bases/HASHES.tsv", "table\tsha256\nparticles\t" + sha(kParticles) + "\n");
        make_db("db/bases.db", "CREATE TABLE _meta(\"table\" TEXT, tsv_sha256 TEXT); INSERT INTO _meta VALUES('particles','" +
                                   sha(kParticles) + "');");
        make_db("db/rules.db", "CREATE TABLE rules(x);");
        make_db("db/verbs.db", "CREATE TABLE verbs(x);");
        // The data folder is found from this path, as db/../data beside the database, and so it
        // appears in that form in messages.
        m_config.verbs_db = (m_root / "db/verbs.db").string();
        // Given out of alphabetical order, so the manifest test can tell that the list is sorted.
        m_config.sources = {"rule-draft", "arabize"};
    }
    void TearDown() override { fs::remove_all(m_root); }
    // Replaces the whole content of the file. The stream closes on return, so the next opening
    // reads the finished text.
    void write(const std::string& rel, std::string_view text)
    {
        std::ofstream out(m_root / rel, std::ios::binary);
        out << text;
    }
    // CREATE TABLE fails if the file already has that table, so an existing database must be
    // removed before it is made again. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    void make_db(const std::string& rel, const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_root / rel).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    static constexpr std::string_view kParticles = "id\tform_vowelized\np1\tفِي\n";
    fs::path m_root;
    DictionaryEngineConfig m_config;
};

TEST_F(DataSetFixture, ManifestNamesEveryFileWithItsDigests)
{
    auto manifest = validate_readings_data_set(m_config, {});
    ASSERT_TRUE(manifest) << manifest.error().message();
    const json::Value& m = *manifest;
    EXPECT_EQ(m.get("schema")->str(), "readings-v1");
    EXPECT_EQ(m.get("names")->str(), "absent");
    EXPECT_EQ(m.get("databases")->get("nouns")->str(), "absent");
    EXPECT_EQ(m.get("bases")->get("particles.tsv")->get("sha256")->str(), sha(kParticles));
    EXPECT_TRUE(m.get("bases")->get("HASHES.tsv"));
    EXPECT_EQ(m.get("sources")->as_array()->front().str(), "arabize");  // sorted
    // The data hash leaves the engine out; the manifest hash covers it.
    json::Value without = m;
    // A digest cannot cover itself, so both hash fields are taken out of the copy before the
    // manifest digest is computed again.
    without.as_object()->erase("manifest_hash");
    without.as_object()->erase("data_hash");
    EXPECT_EQ(m.get("manifest_hash")->str(), canonical_digest(without));
    EXPECT_EQ(m.get("data_hash")->str(), compute_data_hash(m));
    // Touching the data changes the data hash.
    write("data/export/readings_v1.enums.json", "{\"x\":1}");
    auto changed = validate_readings_data_set(m_config, {});
    ASSERT_TRUE(changed);
    EXPECT_NE(changed->get("data_hash")->str(), m.get("data_hash")->str());
}

// Openings are shared while nothing on disk changes; each change below must reach the next opening.
TEST_F(DataSetFixture, ReopeningSeesEveryChangeOnDisk)
{
    // Each step below changes one thing on disk and opens again. A step that makes the set
    // unusable is undone before the next, so that a refusal has a single cause.
    auto first = open_readings_data_set(m_config, {});
    ASSERT_TRUE(first) << first.error().message();
    auto again = open_readings_data_set(m_config, {});
    ASSERT_TRUE(again);
    // Compares addresses: with nothing changed, the second opening must return the very same
    // object.
    EXPECT_EQ(first->get(), again->get());
    EXPECT_EQ((*first)->folder, (m_root / "db/../data").string());

    // Returns "none" for a missing entry and "entry" for one without a digest, so a failed
    // comparison shows which it was. The group itself must exist, as it is dereferenced untested.
    const auto digest_of = [](const json::Value& m, const char* group, const char* key) {
        const json::Value* entry = m.get(group)->get(key);
        return entry && entry->get("sha256") ? std::string(entry->get("sha256")->str()) : std::string(entry ? "entry" : "none");
    };
    // The set still opens, because the stale test compares _meta with HASHES.tsv and neither has
    // changed. The manifest digest is that of the new text.
    write("data/bases/particles.tsv", "id\tform_vowelized\np1\tعَلَى\n");
    auto rewritten = open_readings_data_set(m_config, {});
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(digest_of((*rewritten)->manifest, "bases", "particles.tsv"), sha("id\tform_vowelized\np1\tعَلَى\n"));

    // A new table needs no line in HASHES.tsv to be listed in the manifest.
    write("data/bases/zarf.tsv", "id\n");
    auto added = open_readings_data_set(m_config, {});
    ASSERT_TRUE(added);
    EXPECT_EQ(digest_of((*added)->manifest, "bases", "zarf.tsv"), sha("id\n"));

    // The new file is written under another name and moved over the old one, so the old file is
    // replaced without being written to.
    write("data/export/next.json", "[1]");
    fs::rename(m_root / "data/export/next.json", m_root / "data/export/readings_v1.enums.json");
    auto renamed = open_readings_data_set(m_config, {});
    ASSERT_TRUE(renamed);
    EXPECT_EQ(digest_of((*renamed)->manifest, "export", "enums"), sha("[1]"));

    fs::remove(m_root / "db/rules.db");
    auto missing = open_readings_data_set(m_config, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), DictionaryError::Kind::NotFound);
    make_db("db/rules.db", "CREATE TABLE rules(y);");

    write("data/bases/HASHES.tsv", "table\tsha256\nparticles\t" + sha("other") + "\n");
    auto stale = open_readings_data_set(m_config, {});
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().kind(), DictionaryError::Kind::BadInput);
    write("data/bases/HASHES.tsv", "table\tsha256\nparticles\t" + sha(kParticles) + "\n");

    // The whole data folder swapped for another under the same name.
    fs::rename(m_root / "data", m_root / "data.old");
    fs::copy(m_root / "data.old", m_root / "data", fs::copy_options::recursive);
    write("data/nouns/gender_samai.tsv", "lemma\tgender\tstatus\nشمس\tf\tsource\n");
    auto swapped = open_readings_data_set(m_config, {});
    ASSERT_TRUE(swapped) << swapped.error().message();
    EXPECT_EQ(digest_of((*swapped)->manifest, "noun_grammar", "data/nouns/gender_samai.tsv"),
              sha("lemma\tgender\tstatus\nشمس\tf\tsource\n"));

    // Every opening after a change matches one that shares nothing with the earlier ones.
    auto shared = open_readings_data_set(m_config, {});
    ASSERT_TRUE(shared);
    // The swapped folder is shared from its first opening on, just as the original was.
    EXPECT_EQ(shared->get(), swapped->get());
    DictionaryEngineConfig reordered = m_config;
    // Sorting removes a difference in order but not a repeated name: arabize, arabize, rule-draft
    // is another list than arabize, rule-draft, so the data hash differs.
    reordered.sources = {"arabize", "rule-draft", "arabize"};
    auto other = open_readings_data_set(reordered, {});
    ASSERT_TRUE(other);
    EXPECT_NE(other->get(), shared->get());
    EXPECT_NE((*other)->manifest.get("data_hash")->str(), (*shared)->manifest.get("data_hash")->str());
    reordered.sources = {"rule-draft", "arabize"};
    auto same_sources = open_readings_data_set(reordered, {});
    ASSERT_TRUE(same_sources);
    // With the sources of m_config again the manifests must be equal in content; whether the
    // object is the same one is not tested.
    EXPECT_EQ((*same_sources)->manifest, (*shared)->manifest);
}

TEST_F(DataSetFixture, RefusalsWithTheirTexts)
{
    // Two files go at once because a single error must name all that are missing, the export file
    // before the database.
    fs::remove(m_root / "data/export/readings_v1.schema.json");
    fs::remove(m_root / "db/rules.db");
    auto missing = validate_readings_data_set(m_config, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), DictionaryError::Kind::NotFound);
    // The data folder is written as it was found: beside the verbs database, through "..".
    EXPECT_EQ(missing.error().detail(), "readings-v1: required files are missing: " +
                                            (m_root / "db/../data/export/readings_v1.schema.json").string() + ", " +
                                            (m_root / "db/rules.db").string());
    write("data/export/readings_v1.schema.json", "{}");
    make_db("db/rules.db", "CREATE TABLE rules(x);");
    // The bases changed after the database was built.
    write("data/bases/HASHES.tsv", "table\tsha256\nparticles\t" + sha("other") + "\n");
    // Every file is present again, so the refusal is now BadInput and no longer NotFound, and it
    // names the table whose digests differ.
    auto stale = validate_readings_data_set(m_config, {});
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().kind(), DictionaryError::Kind::BadInput);
    EXPECT_EQ(stale.error().detail(), "readings-v1: stale bases.db: _meta sha256 differs from data/bases/HASHES.tsv for: "
                                      "particles (rebuild with tools/build_bases.py)");
    // No base table at all.
    fs::remove_all(m_root / "data/bases");
    auto no_bases = validate_readings_data_set(m_config, {});
    ASSERT_FALSE(no_bases);
    EXPECT_NE(no_bases.error().detail().find("HASHES.tsv or "), std::string::npos);
}

TEST_F(DataSetFixture, RequiredTextAndRows)
{
    // The literal is split after the byte order mark because a and b are hex digits and would be
    // read as part of the last escape. The blank line gives no row, so two rows remain.
    write("data/t.tsv", "\xEF\xBB\xBF" "a\tb\n1\t2\n\n3\n");
    auto rows = read_tsv_rows((m_root / "data/t.tsv").string());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].at("b"), "2");
    EXPECT_FALSE((*rows)[1].contains("b"));  // a short line lacks the column
    // C3 opens a two-byte UTF-8 sequence and 28 cannot continue it, so the text is refused
    // although the file can be read.
    write("data/bad.tsv", "a\n\xC3\x28\n");
    auto bad = read_required_text((m_root / "data/bad.tsv").string());
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().detail().starts_with("readings-v1: required file " + (m_root / "data/bad.tsv").string() + ": "));
    EXPECT_FALSE(read_required_text((m_root / "none").string()));
    // With the flag true no names table is used, even though a path is given.
    EXPECT_EQ(names_table_path({std::string("x.tsv"), true}), std::nullopt);
    EXPECT_EQ(names_table_path({std::string("x.tsv"), false}), "x.tsv");
}

}
