/*
 * Checks which synonyms SynonymsDb returns for a lexeme, in what order, and how the query's
 * options widen or narrow the list. make_synonyms_db writes a small database in which a set or
 * member typically breaks one rule, so a wrong filter shows as one word too many or too few. The
 * test then asks the same lexeme under several queries, each a changed copy of the defaults.
 */
#include "engines/dalilex-meanings/meanings/synonyms_db.h"
#include "../../support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace calvera::dalilex::meanings;

// The synonyms of بَيْت "house" (lx_house, sense 1) and of its second sense, "verse" (sense 2).
void make_synonyms_db(const fs::path& path)
{
    // Sets s1 and s2 pass the default filters. The others differ from them in one point: s3 does
    // not ship, s4 is rejected, s5 is literary, s6 belongs to sense 2 and s7 has no sense number.
    // Within s1, three members fail by dialect, by review and by lacking an engine reading. A new
    // row changes the counts asserted in the test below.
    const std::string sql =
        "CREATE TABLE synset(set_id TEXT, lexeme_id TEXT, sense_no INTEGER, source TEXT, licence TEXT, status TEXT,"
        " register TEXT, ships INTEGER, source_ref TEXT);"
        "CREATE TABLE member(set_id TEXT, word TEXT, word_bare TEXT, register TEXT, dialect TEXT, review TEXT,"
        " word_lexeme_id TEXT, engine_reading INTEGER);"
        "CREATE TABLE source(source TEXT, title TEXT, version TEXT, licence TEXT, licence_url TEXT, url TEXT,"
        " attribution TEXT, changes TEXT);"
        "INSERT INTO synset VALUES('s1','lx_house',1,'awn4.1','CC-BY-4.0','checked','msa',1,'a');"
        "INSERT INTO synset VALUES('s2','lx_house',1,'awn4.1','CC-BY-4.0','checked','msa',1,'b');"
        "INSERT INTO synset VALUES('s3','lx_house',1,'awn4.1','CC-BY-4.0','checked','msa',0,'c');"
        "INSERT INTO synset VALUES('s4','lx_house',1,'awn4.1','CC-BY-4.0','rejected','msa',1,'d');"
        "INSERT INTO synset VALUES('s5','lx_house',1,'awn4.1','CC-BY-4.0','checked','literary',1,'e');"
        "INSERT INTO synset VALUES('s6','lx_house',2,'awn4.1','CC-BY-4.0','checked','msa',1,'f');"
        "INSERT INTO synset VALUES('s7','lx_house',NULL,'awn4.1','CC-BY-4.0','checked','msa',1,'g');"
        // مَنْزِل in two sets, once written with fewer marks: one synonym, the fuller spelling, two sets.
        "INSERT INTO member VALUES('s1','مَنْزِل','منزل','msa','msa','ok','lx_manzil',1);"
        "INSERT INTO member VALUES('s2','منزل','منزل','msa','msa','ok','lx_manzil',1);"
        "INSERT INTO member VALUES('s1','دَار','دار','msa','msa','ok','lx_dar',1);"
        "INSERT INTO member VALUES('s3','مَسْكَن','مسكن','msa','msa','ok',NULL,1);"
        "INSERT INTO member VALUES('s3','مَسْكَن','مسكن','msa','msa','ok','lx_maskan',1);"
        "INSERT INTO member VALUES('s1','حُوش','حوش','msa','egy','ok','lx_hosh',1);"
        "INSERT INTO member VALUES('s1','سَكَن','سكن','msa','msa','model-wrong','lx_sakan',1);"
        "INSERT INTO member VALUES('s1','مَأْوًى','مأوى','msa','msa','ok','lx_mawa',0);"
        "INSERT INTO member VALUES('s4','قَصْر','قصر','msa','msa','ok','lx_qasr',1);"
        "INSERT INTO member VALUES('s5','مَثْوًى','مثوى','msa','msa','ok','lx_mathwa',1);"
        "INSERT INTO member VALUES('s6','شَطْر','شطر','msa','msa','ok','lx_shatr',1);"
        "INSERT INTO member VALUES('s7','غُرْفَة','غرفة','msa','msa','ok','lx_ghurfa',1);"
        "INSERT INTO source VALUES('awn4.1','Arabic WordNet','4.1','CC-BY-4.0','u','u','a','c');";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it; error stays null when the script
    // succeeds. The result is asserted only after the handle is closed, so a failing script does
    // not leak it.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::vector<std::string> words(const std::vector<Synonym>& list)
{
    std::vector<std::string> out;
    // The sense key is joined to the word so that one comparison checks the order and the sense
    // each word came from.
    for (const auto& s : list)
        out.push_back(s.word + " " + s.sense_key);
    return out;
}

TEST(SynonymsDb, FiltersGroupsAndOrder)
{
    const ::calvera::testing_support::TempFolder folder;
    const fs::path path = fs::path(folder.path()) / "synonyms-test.db";
    make_synonyms_db(path);
    auto db = SynonymsDb::open(path.string());
    ASSERT_TRUE(db) << db.error().message();
    EXPECT_EQ((*db)->digest().size(), 64u);

    const auto defaults = synonym_query_defaults();
    // With true the number selects one sense; with false, as further down, the number is not used
    // to select and all numbered senses are read.
    auto first = (*db)->lookup("lx_house", true, 1, defaults);
    ASSERT_TRUE(first) << first.error().message();
    // مَنْزِل (two sets) first; then by bare word: دار, مسكن (without an id, and with one: two synonyms).
    EXPECT_EQ(words(*first), (std::vector<std::string>{"مَنْزِل lx_house#1", "دَار lx_house#1", "مَسْكَن lx_house#1",
                                                       "مَسْكَن lx_house#1"}));
    // Without the dialect filter the Egyptian word stays; without registers the literary set too.
    SynonymQuery open = defaults;
    open.dialects.reset();
    open.registers.reset();
    open.include_without_engine_reading = true;
    auto all = (*db)->lookup("lx_house", true, 1, open);
    ASSERT_TRUE(all);
    // The four default synonyms, plus one word for each filter lifted: حوش by dialect, مثوى by
    // register and مأوى by engine reading.
    EXPECT_EQ(all->size(), 7u);  // منزل دار مسكن×2 حوش مأوى مثوى; never the rejected set or the model-wrong member
    SynonymQuery none = defaults;
    // An empty list differs from an unset one: unset lifts the dialect filter, while empty allows
    // no dialect and so gives no synonym.
    none.dialects = std::vector<std::string>{};
    EXPECT_TRUE((*db)->lookup("lx_house", true, 1, none)->empty());
    SynonymQuery shipped = defaults;
    shipped.include_unshipped = false;
    EXPECT_EQ(shipped.include_unshipped, false);
    // The defaults include sets that do not ship. Without s3 both entries of مَسْكَن go, leaving
    // مَنْزِل and دَار.
    EXPECT_EQ((*db)->lookup("lx_house", true, 1, shipped)->size(), 2u);
    // Every sense, sense by sense; a set without a sense number is never read.
    auto senses = (*db)->lookup("lx_house", false, 0, defaults);
    ASSERT_TRUE(senses);
    EXPECT_EQ(words(*senses).back(), "شَطْر lx_house#2");
    // Four synonyms of sense 1 and one of sense 2; the word of s7 would make it six.
    EXPECT_EQ(senses->size(), 5u);

    auto sources = (*db)->sources();
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->size(), 1u);
    EXPECT_EQ((*sources)[0].licence, "CC-BY-4.0");
    fs::remove(path);
}

}
