/*
 * Checks how a reading, given as JSON, is matched to the senses of a meanings database. The
 * fixture writes rows into a small SQLite file, opens it as a MeaningsDb and passes it with a
 * reading to lookup_senses, which returns whole senses, or match_reading_senses, which returns
 * sense numbers under one basis. The bases seen here are the reading's own id, an id rebuilt from
 * a verb's cell, and a headword equal to the lemma. The tests without the fixture check the
 * helpers that parse a cell, fold fine classes and order the verb cells to try.
 */
#include "engines/dalilex-meanings/meanings/sense_match.h"
#include "engines/dalilex-meanings/meanings/text_keys.h"

#include "json/value.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace calvera;
using namespace calvera::dalilex::meanings;

class SenseMatchFixture : public ::testing::Test {
public:
    struct Row {
        std::string id;
        int no;
        std::string vocalized, pos, root, definition, gloss;
    };

protected:
    void SetUp() override
    {
        // The test's name is part of the folder, so tests running side by side do not delete each
        // other's database.
        m_dir = fs::path(::testing::TempDir()) /
                ("sense-match-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes the rows through plain sqlite3 and closes that handle before MeaningsDb opens the
    // same file. On failure the result is a null pointer, so a test must assert it before
    // dereferencing. The columns not in Row get fixed values, among them the writer "hand" that a
    // test reads back.
    std::unique_ptr<MeaningsDb> open(const std::vector<Row>& rows)
    {
        const fs::path path = m_dir / "meanings.db";
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "CREATE TABLE senses(lexeme_id TEXT, sense_no INTEGER, vocalized TEXT, pos TEXT, root TEXT,"
                     " ar_definition TEXT, en_gloss TEXT, domain TEXT, register TEXT, example_ar TEXT, example_en TEXT,"
                     " confidence, writer TEXT, model TEXT, status TEXT, ships INTEGER);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO senses VALUES(?1,?2,?3,?4,?5,?6,?7,NULL,NULL,NULL,NULL,'high','hand','','checked',1)", -1,
                           &insert, nullptr);
        for (const Row& r : rows) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset; on
            // the first row the reset does nothing.
            sqlite3_reset(insert);
            sqlite3_bind_text(insert, 1, r.id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, r.no);
            // The list must keep the order of the table's columns: i runs from 0 to 4 and fills
            // parameters 3 (vocalized) to 7 (en_gloss).
            for (int i = 0; const std::string* t : {&r.vocalized, &r.pos, &r.root, &r.definition, &r.gloss})
                sqlite3_bind_text(insert, 3 + i++, t->c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
        auto opened = MeaningsDb::open(path.string());
        // The message is evaluated only when the check fails, so error() is not called on a result
        // that holds a value.
        EXPECT_TRUE(opened) << opened.error().message();
        return opened ? std::move(*opened) : nullptr;
    }

    // A literal that does not parse fails the test but still returns an empty Value, so the caller
    // carries on.
    static json::Value reading(std::string_view text)
    {
        auto v = json::parse(text);
        EXPECT_TRUE(v);
        return v ? std::move(*v) : json::Value();
    }

    static std::vector<std::int64_t> numbers(const SenseGroup& g)
    {
        std::vector<std::int64_t> out;
        for (const Sense& s : g.senses)
            out.push_back(s.sense_no);
        return out;
    }

    fs::path m_dir;
};

// The lexicon of كتب: the verb, a masdar spelt like it, the book and the writer.
std::vector<SenseMatchFixture::Row> kataba_rows()
{
    // lx_katab_n and lx_katab_n2 share one headword and differ in their gloss, verbal in the first
    // and nominal in the second; the homograph test depends on that pair. lx_kitab has four
    // senses, one more than the headword and verb ways give.
    return {
        {"lx_kataba", 1, "كَتَبَ", "verb", "كتب", "خَطَّ الْحُرُوفَ", "to write"},
        {"lx_katb", 1, "كَتْبٌ", "masdar", "كتب", "الْكِتَابَةُ", "writing"},
        {"lx_katab_n", 1, "كَتَبٌ", "noun", "كتب", "الْخَطُّ", "to write down"},
        {"lx_katab_n2", 1, "كَتَبٌ", "noun", "كتب", "مَا خُطَّ", "handwriting"},
        {"lx_kitab", 1, "كِتَابٌ", "noun", "كتب", "مَجْمُوعُ صُحُفٍ مُجَلَّدَةٍ", "book"},
        {"lx_kitab", 2, "كِتَابٌ", "noun", "كتب", "الرِّسَالَةُ", "letter"},
        {"lx_kitab", 3, "كِتَابٌ", "noun", "كتب", "الْفَرْضُ", "obligation"},
        {"lx_kitab", 4, "كِتَابٌ", "noun", "كتب", "الْقُرْآنُ", "scripture"},
    };
}

// The lemma here matches no headword, so the result can come only from the id. All four senses are
// returned: the limit of three that applies to the other ways does not cut an own id.
TEST_F(SenseMatchFixture, OwnIdGivesEverySenseWhateverTheLemma)
{
    auto db = open(kataba_rows());
    ASSERT_TRUE(db);
    auto groups = lookup_senses(*db, reading(R"({"lexeme_id":"lx_kitab","pos":"noun","lemma":"غَيْرُهُ","root":"كتب"})"));
    ASSERT_TRUE(groups) << groups.error().message();
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ((*groups)[0].basis, "own_id");
    EXPECT_EQ((*groups)[0].explanation, "readings-v1 lexeme_id = meanings.senses lx_kitab");
    EXPECT_EQ(numbers((*groups)[0]), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ((*groups)[0].senses[1].ar_definition, "الرِّسَالَةُ");
    EXPECT_EQ((*groups)[0].senses[1].writer, "hand");
}

TEST_F(SenseMatchFixture, VerbalGlossesOfAHomographNounFallThroughToTheHeadword)
{
    auto db = open(kataba_rows());
    ASSERT_TRUE(db);
    // كَتَبٌ is spelt like the verb كَتَبَ of its root; its "to write down" belongs to the verb, so
    // the own id keeps nothing and the headword brings the other noun of that spelling.
    auto match = match_reading_senses(*db, reading(R"({"lexeme_id":"lx_katab_n","pos":"noun","lemma":"كَتَبٌ","root":"كتب",)"
                                                   R"("pos_fine":"noun"})"));
    ASSERT_TRUE(match) << match.error().message();
    // The basis names the way that produced the groups, not the first one tried, although the
    // reading carries an id that exists.
    EXPECT_EQ(match->basis, "nominal_same_word");
    ASSERT_EQ(match->groups.size(), 1u);
    EXPECT_EQ(match->groups[0],
              (MatchedGroup{"lx_katab_n2", "reading lemma = headword of lx_katab_n2 (noun, root كتب)", {1}}));

    // The same noun reading of a verbal gloss that is no homograph keeps it.
    auto writer = open({{"lx_n", 1, "كَاتِبٌ", "noun", "كتب", "مَنْ يَكْتُبُ", "to be a scribe"}});
    ASSERT_TRUE(writer);
    auto own = match_reading_senses(*writer, reading(R"({"lexeme_id":"lx_n","pos":"noun","lemma":"كَاتِبٌ"})"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->basis, "own_id");
}

TEST_F(SenseMatchFixture, ReadingsWithoutAWayGiveNothing)
{
    auto db = open(kataba_rows());
    ASSERT_TRUE(db);
    // Each case closes the ways to a sense: an id absent from the table with a placeholder or
    // missing lemma, a closed table in extras, a verb whose pattern is missing, is no cell or goes
    // with another root, a noun with a cell pattern, an adjective where the headword has only noun
    // rows, a reading that is no object, and an id that is no string beside an unlisted lemma.
    const std::string_view cases[] = {
        R"({"lexeme_id":"lx_none","pos":"noun","lemma":"n/a","root":"كتب"})",
        R"({"lexeme_id":"lx_none","pos":"noun","lemma":"unknown","root":"كتب"})",
        R"({"lexeme_id":"lx_none","pos":"noun","root":"كتب"})",
        R"({"pos":"noun","lemma":"كِتَابٌ","root":"كتب","extras":{"closed_table":"particles"}})",
        R"({"pos":"verb","lemma":"كَتَبَ","root":"كتب","pattern_id":"pat:fa3ala"})",
        R"({"pos":"verb","lemma":"كَتَبَ","root":"قرأ","pattern_id":"cell:1:1:11:1"})",
        R"({"pos":"verb","lemma":"كَتَبَ","root":"كتب"})",
        R"({"pos":"noun","lemma":"كِتَابٌ","root":"كتب","pattern_id":"cell:1:1:1:1"})",
        R"({"pos":"adjective","lemma":"كِتَابٌ","root":"كتب"})",
        R"(["lx_kitab"])",
        R"({"lexeme_id":7,"pos":"noun","lemma":"كِتَابِيٌّ"})",
    };
    for (std::string_view c : cases) {
        auto groups = lookup_senses(*db, reading(c));
        // Finding nothing is a success with an empty list; an error is kept for a failing
        // database.
        ASSERT_TRUE(groups) << c;
        EXPECT_TRUE(groups->empty()) << c;
    }
    // The closed table is read only inside an object "extras".
    auto flat = lookup_senses(*db, reading(R"({"pos":"noun","lemma":"كِتَابٌ","root":"كتب","closed_table":"particles"})"));
    ASSERT_TRUE(flat);
    // The one group is lx_kitab, found by its headword since the reading has no id.
    EXPECT_EQ(flat->size(), 1u);
}

TEST(PatternCell, ReadsFourPlainNumbers)
{
    using Cell = std::optional<std::array<std::uint32_t, 4>>;
    // A number is one to nine ASCII digits without a sign, and there must be exactly four. Nine
    // digits reach 999999999 at most, which fits 32 bits; leading zeros count towards the nine, so
    // 000000009 is still read as 9, while the ten digits of 1234567890 are refused.
    const std::pair<std::string_view, Cell> cases[] = {
        {"cell:1:2:22:2", Cell{{1, 2, 22, 2}}},
        {"cell:000000009:0:101:1013", Cell{{9, 0, 101, 1013}}},
        {"cell:1:2:3:+4", std::nullopt},
        {"cell:1:2:3:-4", std::nullopt},
        {"cell:1:2:3", std::nullopt},
        {"cell:1:2:3:4:5", std::nullopt},
        {"Cell:1:2:3:4", std::nullopt},
        {"cell::2:3:4", std::nullopt},
        {"cell:1234567890:2:3:4", std::nullopt},
        {"cell:1:2:3:٤", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_pattern_cell(text), expected) << text;
}

TEST(PosFineClass, FoldsFineClassesIntoFour)
{
    // A verb or an empty class has no nominal class to fold into, hence nullopt rather than a
    // default.
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"proper_name", "noun"}, {"numeral", "noun"}, {"masdar", "masdar"}, {"nisba_adjective", "adjective"},
        {"participle_passive", "participle"}, {"verb", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [fine, expected] : cases)
        EXPECT_EQ(pos_fine_class(fine), expected) << fine;
}

TEST(VerbCellCandidates, OwnCellThenBaseFormThenItsKind)
{
    const auto c = verb_cell_candidates(22, 2);
    // Nine forms with 21 persons make 189 cells, and each is tried with two sources: 189 * 2 =
    // 378. The two cells moved to the front are not repeated later, or the count would be 382.
    ASSERT_EQ(c.size(), 378u);
    EXPECT_EQ(c[0], (VerbCellCandidate{22, 2, "arabize"}));
    EXPECT_EQ(c[1], (VerbCellCandidate{22, 2, "rule-draft"}));
    EXPECT_EQ(c[2], (VerbCellCandidate{11, 1, "arabize"}));
    EXPECT_EQ(c[3], (VerbCellCandidate{11, 1, "rule-draft"}));
    // Then forms 12, 22, 25, 26 with every person (22/2 already given), then the rest.
    EXPECT_EQ(c[4], (VerbCellCandidate{12, 0, "arabize"}));
    // Form 12 fills the 42 places from index 4 to 45, so form 22 starts at 46.
    EXPECT_EQ(c[4 + 2 * 21], (VerbCellCandidate{22, 0, "arabize"}));
    // The four forms of this kind have 84 cells, less 22/2 which was given first: 4 + 2 * 83 =
    // 170. The other kind fills the remaining 208 places, five forms of 21 persons less 11/1,
    // times two.
    const std::size_t other_kind = 4 + 2 * (4 * 21 - 1);
    for (std::size_t i = 4; i < other_kind; ++i) {
        const auto f = c[i].form;
        EXPECT_TRUE(f == 12 || f == 22 || f == 25 || f == 26) << i;
    }
    EXPECT_EQ(c[other_kind], (VerbCellCandidate{11, 0, "arabize"}));
    EXPECT_EQ(c.back(), (VerbCellCandidate{30, 1013, "rule-draft"}));

    // A first-kind form: its own cell, then 11/1, then every first-kind form.
    const auto base = verb_cell_candidates(11, 1);
    // Here the own cell and the base form are the same, so it takes two places instead of four and
    // the general list starts at index 2.
    EXPECT_EQ(base[0], (VerbCellCandidate{11, 1, "arabize"}));
    EXPECT_EQ(base[2], (VerbCellCandidate{11, 0, "arabize"}));
}

TEST_F(SenseMatchFixture, VerbRebuildsTheIdOfItsCell)
{
    // The id is stored for 11/1 with rule-draft, while the reading says 22/2. The matcher keeps
    // the leading 3:1 of the cell, replaces the last two numbers by each candidate in turn and
    // reaches this id at the fourth. The first candidate gives the id in other, which exists but
    // is refused for its headword.
    const std::string base = recipe_lexeme_id("verb", "كَتَبَ", "كتب", "cell:3:1:11:1", "rule-draft");
    const std::string other = recipe_lexeme_id("verb", "كَتَبَ", "كتب", "cell:3:1:22:2", "arabize");
    auto db = open({
        {base, 1, "كَتَبَ", "verb", "كتب", "خَطَّ الْحُرُوفَ", "to write"},
        {base, 2, "كَتَبَ", "verb", "كتب", "أَلَّفَ", "to compose"},
        {base, 3, "كَتَبَ", "verb", "كتب", "فَرَضَ", "To Write"},
        {base, 4, "كَتَبَ", "verb", "كتب", "قَضَى", "to decree"},
        {base, 5, "كَتَبَ", "verb", "كتب", "وَصَفَ", "to prescribe"},
        // The reading's own cell, under a headword that is not the lemma: not taken.
        {other, 1, "كَاتَبَ", "verb", "كتب", "رَاسَلَ", "to correspond"},
    });
    ASSERT_TRUE(db);
    auto match = match_reading_senses(*db, reading(R"({"pos":"verb","lemma":"كَتَبَ","root":"كتب","pattern_id":"cell:3:1:22:2"})"));
    ASSERT_TRUE(match) << match.error().message();
    EXPECT_EQ(match->basis, "verb_row");
    ASSERT_EQ(match->groups.size(), 1u);
    EXPECT_EQ(match->groups[0].lexeme_id, base);
    EXPECT_EQ(match->groups[0].explanation, "readings-v1 lexeme_id recipe (verb, lemma, root, cell:3:1:11:1, rule-draft) = " + base);
    // Three at most; a gloss repeated in another case counts once.
    EXPECT_EQ(match->groups[0].sense_numbers, (std::vector<std::int64_t>{1, 2, 4}));
}

TEST_F(SenseMatchFixture, SameWordGroupsShareThreeSensesWithoutRepeats)
{
    auto db = open({
        {"lx_a", 1, "عَيْنٌ", "noun", "عين", "عُضْوُ الْإِبْصَارِ", "eye"},
        {"lx_a", 2, "عَيْنٌ", "noun", "عين", "يَنْبُوعُ الْمَاءِ", "spring"},
        {"lx_b", 1, "عَيْنٌ", "noun", "عين", "الْجَاسُوسُ", " Eye "},
        {"lx_c", 1, "عَيْنٌ", "noun", "عين", "يَنْبُوعُ الْمَاءِ", "source"},
        {"lx_d", 1, "عَيْنٌ", "masdar", "عين", "التَّعْيِينُ", "designation"},
        {"lx_e", 1, "عَيْنٌ", "noun", "عين", "الذَّاتُ", "essence"},
        {"lx_f", 1, "عَيْنٌ", "noun", "عون", "غَيْرُهُ", "other root"},
        {"lx_g", 1, "عَيْنٌ", "verb", "عين", "فِعْلٌ", "to see"},
    });
    ASSERT_TRUE(db);
    // The masdar matches the fine class and comes first; lx_b and lx_c repeat a gloss (up to case
    // and spaces) or a definition and are left out; the third sense ends the list.
    auto match = match_reading_senses(*db, reading(R"({"pos":"noun","lemma":"عَيْنٌ","root":"عين","pos_fine":"masdar"})"));
    ASSERT_TRUE(match) << match.error().message();
    EXPECT_EQ(match->basis, "nominal_same_word");
    // lx_d uses one of the three places and lx_a the other two, so lx_e is dropped although it
    // matches. lx_f has another root and lx_g is a verb; neither is a candidate.
    ASSERT_EQ(match->groups.size(), 2u);
    EXPECT_EQ(match->groups[0], (MatchedGroup{"lx_d", "reading lemma = headword of lx_d (masdar, root عين)", {1}}));
    EXPECT_EQ(match->groups[1].lexeme_id, "lx_a");
    EXPECT_EQ(match->groups[1].sense_numbers, (std::vector<std::int64_t>{1, 2}));

    // Four lexemes of one sense each: three groups, the fourth dropped.
    auto four = open({
        {"lx_1", 1, "عَيْنٌ", "noun", "عين", "أ", "eye"},
        {"lx_2", 1, "عَيْنٌ", "noun", "عين", "ب", "spring"},
        {"lx_3", 1, "عَيْنٌ", "noun", "عين", "ج", "spy"},
        {"lx_4", 1, "عَيْنٌ", "noun", "عين", "د", "essence"},
    });
    ASSERT_TRUE(four);
    auto groups = lookup_senses(*four, reading(R"({"pos":"noun","lemma":"عَيْنٌ","root":"عين","pos_fine":"noun"})"));
    ASSERT_TRUE(groups);
    // The limit counts senses over all groups together, so one sense each leaves room for three
    // lexemes.
    ASSERT_EQ(groups->size(), 3u);
    EXPECT_EQ((*groups)[2].lexeme_id, "lx_3");
    EXPECT_EQ((*groups)[2].basis, "nominal_same_word");
    EXPECT_EQ((*groups)[2].senses.at(0).en_gloss, "spy");
}

TEST_F(SenseMatchFixture, ReadingWithoutARootTakesOnlyUnknownRoots)
{
    auto db = open({
        {"lx_u", 1, "سِينَمَا", "noun", "unknown", "دَارُ الْعَرْضِ", "cinema"},
        {"lx_r", 1, "سِينَمَا", "noun", "سنم", "غَيْرُهُ", "other"},
        {"lx_e", 1, "سِينَمَا", "noun", "", "بِلَا جَذْرٍ", "rootless"},
    });
    ASSERT_TRUE(db);
    // The root "n/a" counts as no root. It matches the stored word unknown, but neither a real
    // root nor an empty one, so lx_r and lx_e stay out despite the same headword.
    auto match = match_reading_senses(*db, reading(R"({"pos":"noun","lemma":"سِينَمَا","root":"n/a","pos_fine":"noun"})"));
    ASSERT_TRUE(match);
    ASSERT_EQ(match->groups.size(), 1u);
    EXPECT_EQ(match->groups[0], (MatchedGroup{"lx_u", "reading lemma = headword of lx_u (noun, root unknown)", {1}}));
}

TEST_F(SenseMatchFixture, DatabaseErrorIsPassedUp)
{
    const fs::path path = m_dir / "meanings.db";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "CREATE TABLE other(x);", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    auto db = MeaningsDb::open(path.string());
    // Opening succeeds without a senses table; the fault shows only when a lookup runs its query,
    // and must come back as an error, not as an empty list.
    ASSERT_TRUE(db);
    auto groups = lookup_senses(**db, reading(R"({"pos":"noun","lemma":"عَيْنٌ"})"));
    ASSERT_FALSE(groups);
    EXPECT_NE(groups.error().message().find("senses"), std::string::npos) << groups.error().message();
}

}
