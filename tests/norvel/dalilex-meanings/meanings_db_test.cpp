/*
 * Checks opening the meanings database, its digest, the index built over the senses and the
 * reading of one lexeme's senses. The tests write small SQLite files into a folder of their own
 * and open them by path. The index also draws on verbs.db in the same folder, when there is such a
 * file. Opening, indexing and reading fail separately, and the tests pin which step reports which
 * fault.
 */
#include "engines/dalilex-meanings/meanings/meanings_db.h"
#include "engines/dalilex-meanings/meanings/text_keys.h"

#include "base/sha256.h"

#include "../../support/sqlite_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace calvera;
using namespace calvera::dalilex::meanings;

class MeaningsDbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the test's name, so the tests share no files. It is cleared first in
        // case an earlier run stopped before TearDown.
        m_dir = fs::path(::testing::TempDir()) /
                ("meanings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static void make_db(const fs::path& path, const std::string& sql) { calvera::testing::make_sqlite_file(path, sql); }

    static std::string senses_table()
    {
        // confidence has no declared type, so SQLite keeps a fractional number there as REAL. A
        // TEXT column would turn 0.5 into text, and the column error tested below would not arise.
        return "CREATE TABLE senses(lexeme_id TEXT, sense_no INTEGER, vocalized TEXT, pos TEXT, root TEXT,"
               " ar_definition TEXT, en_gloss TEXT, domain TEXT, register TEXT, example_ar TEXT, example_en TEXT,"
               " confidence, writer TEXT, model TEXT, status TEXT, ships INTEGER);";
    }

    static std::string sense(std::string_view id, int no, std::string_view vocalized, std::string_view pos, std::string_view root,
                             std::string_view definition, std::string_view gloss)
    {
        // The values go between the quotes as they are, so they must not contain a single quote.
        return "INSERT INTO senses VALUES('" + std::string(id) + "'," + std::to_string(no) + ",'" + std::string(vocalized) + "','" +
               std::string(pos) + "','" + std::string(root) + "','" + std::string(definition) + "','" + std::string(gloss) +
               "',NULL,NULL,NULL,NULL,'high','hand','','checked',1);";
    }

    fs::path m_dir;
};

TEST_F(MeaningsDbFixture, OpensWithItsDigestAndIndexesFirstSenses)
{
    const fs::path path = m_dir / "meanings.db";
    // The spellings differ in their marks: كَتَبٌ equals the verb once its case ending is dropped,
    // while كَتْب has a sukun and does not.
    make_db(path, senses_table() + sense("lx_book", 1, "كِتَابٌ", "noun", "كتب", "مَا يُكْتَبُ فِيهِ", "book") +
                      sense("lx_book", 2, "كِتَاب", "noun", "كتب", "الرِّسَالَةُ", "letter") +
                      sense("lx_write", 1, "كَتَبَ", "verb", "كتب", "خَطَّ بِالْقَلَمِ", "to write") +
                      sense("lx_wrote_n", 1, "كَتْب", "masdar", "كتب", "الْكِتَابَةُ", "writing") +
                      sense("lx_kataba_n", 1, "كَتَبٌ", "noun", "كتب", "اسم", "a homograph"));
    auto db = MeaningsDb::open(path.string());
    ASSERT_TRUE(db) << db.error().message();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The expected digest is worked out from the file's raw bytes, which binary mode leaves
    // unchanged.
    base::Sha256 digest;
    digest.update(bytes.data(), bytes.size());
    EXPECT_EQ((*db)->digest(), digest.finish_hex());
    EXPECT_FALSE((*db)->verbs_path());

    auto index = (*db)->sense_index();
    ASSERT_TRUE(index) << index.error().message();
    const SenseIndex& i = **index;
    EXPECT_EQ(i.senses.at("lx_book").size(), 2u);
    EXPECT_EQ(i.first_senses.at("lx_book").headword, "كِتَابٌ");
    // Headwords are keyed by their full spelling, so كَتَبٌ with its tanwin is not listed under
    // the verb.
    EXPECT_EQ(i.headwords.at("كَتَبَ"), (std::vector<HeadwordEntry>{{"lx_write", "verb", "كتب"}}));
    EXPECT_TRUE(i.verb_pairs.contains({"كَتَبَ", "كتب"}));
    // كَتَبٌ is spelt like the verb كَتَبَ up to its case ending.
    EXPECT_EQ(i.verb_homographs, std::set<std::string>{"lx_kataba_n"});
    EXPECT_EQ(*(*db)->sense_index(), *index);  // built once

    auto senses = (*db)->senses_of_lexeme("lx_book");
    ASSERT_TRUE(senses) << senses.error().message();
    ASSERT_EQ(senses->size(), 2u);
    EXPECT_EQ((*senses)[1].en_gloss, "letter");
    EXPECT_EQ((*senses)[0].confidence, "high");
    EXPECT_FALSE((*senses)[0].domain);
    // An unknown lexeme gives an empty list, not an error.
    auto none = (*db)->senses_of_lexeme("lx_unknown");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(MeaningsDbFixture, VerbsBesideAndColumnClasses)
{
    const fs::path path = m_dir / "meanings.db";
    // No row of senses is a verb here, so lx_qara_n can be found a homograph only through
    // verbs.db. lx_null and lx_real hold values that the index accepts but the reading of senses
    // rejects.
    make_db(path, senses_table() + sense("lx_reading", 1, "قِرَاءَة", "masdar", "قرأ", "النُّطْقُ بِالْمَكْتُوبِ", "reading") +
                      sense("lx_qara_n", 1, "قَرَأَ", "noun", "قرأ", "-", "x") +
                      "INSERT INTO senses VALUES('lx_null',1,NULL,'noun',NULL,'ت',NULL,NULL,NULL,NULL,NULL,NULL,'w','m','s',1);"
                      "INSERT INTO senses VALUES('lx_real',1,'عِلْم','noun','علم','ت','knowledge',NULL,NULL,NULL,NULL,0.5,'w','m','s',1);");
    fs::create_directories(m_dir / "verbs.db");  // a folder is no verbs database
    auto folder = MeaningsDb::open(path.string());
    ASSERT_TRUE(folder);
    EXPECT_FALSE((*folder)->verbs_path());
    // The folder has to go before a file can take its name.
    fs::remove(m_dir / "verbs.db");
    make_db(m_dir / "verbs.db", "CREATE TABLE verbs(root TEXT, lemma_past TEXT); INSERT INTO verbs VALUES('قرأ','قَرَأَ');");
    auto db = MeaningsDb::open(path.string());
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->verbs_path());
    auto index = (*db)->sense_index();
    ASSERT_TRUE(index) << index.error().message();  // a NULL gloss does not stop the index
    EXPECT_TRUE((*index)->verb_homographs.contains("lx_qara_n"));  // from the verbs database alone
    // ... but reading that lexeme's senses is a column error, and so is a REAL confidence.
    EXPECT_FALSE((*db)->senses_of_lexeme("lx_null"));
    EXPECT_FALSE((*db)->senses_of_lexeme("lx_real"));
    // A missing table is the database's own error.
    make_db(m_dir / "empty.db", "CREATE TABLE other(x);");
    // Opening succeeds without a senses table; the error comes with the index and names the table.
    // A missing file, by contrast, already fails at opening.
    auto empty = MeaningsDb::open((m_dir / "empty.db").string());
    ASSERT_TRUE(empty);
    auto failed = (*empty)->sense_index();
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message().find("senses"), std::string::npos);
    EXPECT_FALSE(MeaningsDb::open((m_dir / "missing.db").string()));
}

}
