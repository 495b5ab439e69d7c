/*
 * Checks how a readings data folder is loaded into tables and how an index is built from a nouns
 * SQLite database. Each test writes small inputs into a folder of its own, calls the loader, and
 * compares maps, row numbers and error details exactly. Both loaders keep earlier results for the
 * whole process, so a file has to be in its final state before the first load of its path, and a
 * second scenario uses a new path.
 */
#include "engines/engine-dalilex/dataset/data_tables.h"

#include "../../support/sqlite_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;
using namespace calvera::dalilex;
using namespace calvera::dalilex::dataset;

class DataTablesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test name in the path gives each test its own cache key as well as its own files;
        // with a shared folder, a test could be handed tables that an earlier one had loaded.
        m_dir = fs::path(::testing::TempDir()) / ("data-tables-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that stopped before TearDown may have left files here, and they would mix with the
        // new ones.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "export");
        fs::create_directories(m_dir / "bases");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // An output stream does not create directories, so the parent folder must exist. The temporary
    // stream closes at the end of the statement, which puts the text on disk before a loader runs.
    void write(const std::string& name, const std::string& text) const { std::ofstream(m_dir / name, std::ios::binary) << text; }
    void write_all() const
    {
        write("export/readings_v1.enums.json", R"({"pos":["noun","verb"]})");
        write("export/readings_v1.arabize_ids.tsv",
              "kind\tid\tlabel\ncell\t 7 \tseven\ncell\t7.0\tno\ncell\t\tno\ncell\tx\tno\ntense\t-2\tminus two\ncell\t+7\tseven again\n"
              "cell\t99999999999999999999\tno\n");
        write("bases/affix_slots.tsv", "id\tslot\nP1\tprefix\nS1\tsuffix\nP1\tproclitic\n");
        write("bases/pronouns_demonstratives_relatives.tsv", "id\tword\nPR1\tهُوَ\nPR2\tهِيَ\nPR1\tهُمْ\n");
    }
    static void make_db(const fs::path& path, const std::string& sql) { calvera::testing::make_sqlite_file(path, sql); }
    fs::path m_dir;
};

TEST_F(DataTablesFixture, LoadsTheFourFilesOnceAFolder)
{
    write_all();
    auto data = readings_data_set_for(m_dir.string());
    ASSERT_TRUE(data) << data.error().message();
    const ReadingsDataSet& d = **data;
    EXPECT_EQ(d.enums.get("pos")->at(1)->as_string(), "verb");
    // " 7 " and "+7" are 7, the later label replacing the earlier; 7.0, blanks, letters and an overflow are skipped.
    EXPECT_EQ(d.arabize_ids, (std::map<std::pair<std::string, std::int64_t>, std::string>{{{"cell", 7}, "seven again"}, {{"tense", -2}, "minus two"}}));
    ASSERT_EQ(d.affix_slots.size(), 3u);
    // The list keeps all three rows, while the index keeps the last row of an id: P1 stands on
    // rows 0 and 2, so it gives 2.
    EXPECT_EQ(d.affix_slot_index.at("P1"), 2u);
    EXPECT_EQ(d.affix_slot_index.at("S1"), 1u);
    EXPECT_EQ(d.pronouns.at("PR1").at("word"), "هُمْ");
    EXPECT_EQ(d.pronouns.size(), 2u);

    // Cached: a changed file is not read again by this process.
    write("bases/affix_slots.tsv", "id\tslot\n");
    // The file now holds only its header, so a fresh read would give no slots instead of three.
    auto again = readings_data_set_for(m_dir.string());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *data);
}

TEST_F(DataTablesFixture, MissingOrBrokenFilesAreRefused)
{
    write_all();
    // Removed before the first load of this folder, since a cached data set would hide the loss.
    fs::remove(m_dir / "bases/affix_slots.tsv");
    auto missing = readings_data_set_for(m_dir.string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), DictionaryError::Kind::NotFound);
    EXPECT_EQ(missing.error().detail(), "readings-v1: required file " + (m_dir / "bases" / "affix_slots.tsv").string() + ": No such file or directory");

    // Only the enums file is written here. The result is BadInput and not NotFound, so that file
    // is parsed before the absence of the others is reported.
    const fs::path other = m_dir / "other";
    fs::create_directories(other / "export");
    std::ofstream(other / "export/readings_v1.enums.json") << "{\"pos\": [1, }";
    auto broken = readings_data_set_for(other.string());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), DictionaryError::Kind::BadInput);
    const std::string prefix = "enums " + (other / "export" / "readings_v1.enums.json").string() + ": ";
    EXPECT_TRUE(broken.error().detail().starts_with(prefix)) << broken.error().detail();
    // The parser's own wording is left open; some text just has to follow the prefix.
    EXPECT_GT(broken.error().detail().size(), prefix.size());

    // The smallest value has a magnitude one above the largest positive one, so reading the digits
    // as a positive number and then negating would overflow. Blanks and tabs around the number are
    // dropped, but a blank inside it is refused.
    EXPECT_EQ(parse_whole_number(" -9223372036854775808\t"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parse_whole_number("9223372036854775808"), std::nullopt);
    EXPECT_EQ(parse_whole_number("-"), std::nullopt);
    EXPECT_EQ(parse_whole_number("1 2"), std::nullopt);
}

TEST_F(DataTablesFixture, LexiconIndexFromTheNounsDatabase)
{
    const fs::path db = m_dir / "nouns.db";
    make_db(db,
            "CREATE TABLE patterns(pattern_id TEXT, source TEXT, takes_tanween TEXT);"
            "INSERT INTO patterns VALUES('FAL','core','yes'),('FIL','other','yes'),('FAL','extra','no'),(NULL,'core','x'),('FUL','core',NULL);"
            "CREATE TABLE lexicon(lemma_vocalized TEXT, root TEXT, pattern_id TEXT, origin_id);"
            "INSERT INTO lexicon VALUES('كَلْب','كلب','FAL','or1'),('كَلْب','كلب','FAL','or1'),"
            "('قَلْب','قلب','FAL','or1'),('قَلْب','قلب','FAL','or2'),('بَحْر','بحر','FAL',NULL),('نَهْر',NULL,'FAL',12);"
            "CREATE TABLE origins(origin_id TEXT);");
    const auto index = lexicon_index_for(db.string(), {"core", "extra"});
    // FIL belongs to a source not asked for and the NULL id is skipped. FAL has "yes" and then
    // "no", and the later row wins; a NULL takes_tanween becomes an empty string.
    EXPECT_EQ(index->pattern_tanween, (std::map<std::string, std::string>{{"FAL", "no"}, {"FUL", ""}}));
    ASSERT_TRUE(index->origins);
    const auto& o = *index->origins;
    EXPECT_EQ(o.at({"كَلْب", "كلب", "FAL"}), "or1");
    // Two different origins for one key, or1 and or2, give "unknown", while the same origin twice
    // stays or1. A NULL origin is also "unknown", a NULL root becomes an empty key part, and the
    // integer 12 is read as text.
    EXPECT_EQ(o.at({"قَلْب", "قلب", "FAL"}), "unknown");
    EXPECT_EQ(o.at({"بَحْر", "بحر", "FAL"}), "unknown");
    EXPECT_EQ(o.at({"نَهْر", "", "FAL"}), "12");

    // The sources in another order are another index; the same key is the cached one.
    EXPECT_EQ(lexicon_index_for(db.string(), {"core", "extra"}), index);
    const auto reordered = lexicon_index_for(db.string(), {"extra", "core"});
    EXPECT_NE(reordered, index);
    // Still "no" with the sources swapped, so the order of the list does not decide which FAL row
    // wins.
    EXPECT_EQ(reordered->pattern_tanween.at("FAL"), "no");

    // Without an origins table there is no origins index; the tanween map is still filled.
    const fs::path plain = m_dir / "plain.db";
    make_db(plain, "CREATE TABLE patterns(pattern_id, source, takes_tanween); INSERT INTO patterns VALUES('FAL','core','yes');"
                   "CREATE TABLE lexicon(lemma_vocalized, root, pattern_id, origin_id);");
    const auto without = lexicon_index_for(plain.string(), {"core"});
    EXPECT_FALSE(without->origins);
    EXPECT_EQ(without->pattern_tanween.at("FAL"), "yes");

    // No path, a file that does not exist and a directory each give an empty index that can still
    // be dereferenced, not an error.
    for (const std::optional<std::string>& p : {std::optional<std::string>(), std::optional<std::string>((m_dir / "none.db").string()),
                                                 std::optional<std::string>(m_dir.string())}) {
        const auto empty = lexicon_index_for(p, {"core"});
        EXPECT_TRUE(empty->pattern_tanween.empty());
        EXPECT_FALSE(empty->origins);
    }
}

}
