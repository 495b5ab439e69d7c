/*
 * Tests how noun data from SQLite databases and tab-separated lists become one NounDataSet, and
 * tests the parsers and row readers behind that load. The LoaderFixture tests write small
 * databases below m_root, point options() at them, call load() and then check rows, indexes or the
 * error. The other tests read the shared seed data or hand literal text and rows straight to a
 * parser. Whatever a load is meant to find has to be written before load() is called. Error
 * messages are compared whole, so the wording of SQLite and of the operating system is part of the
 * expectation.
 */
#include "engines/dalilex-core/nouns/loader.h"

#include "engines/dalilex-core/nouns/tsv_records.h"

#include "base/env.h"

#include "seed_data.h"

#include "../../support/sqlite_file.h"
#include "../../support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;
using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;
// The seed data's helpers, not the shared temporary folder's.
namespace testing_support = calvera::dalilex::testing_support;

// A small engine folder of its own per test: db/ with the databases, data/nouns with the lists.
class LoaderFixture : public ::testing::Test {
protected:
    // Gives each test the two lists but no database, so a test creates only the databases that its
    // case needs.
    void SetUp() override
    {
        // The name of the running test is part of the path, so the tests of this fixture do not
        // meet each other's files.
        m_root = fs::path(::testing::TempDir()) /
                 ("dalilex-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An interrupted run skips TearDown and leaves its folder behind.
        // RefusalsCarryTheDatabaseAndFileErrors relies on nouns.db being absent at the start.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "db");
        // The data folder stands beside db because the default data folder is found as ../data
        // from the main database.
        fs::create_directories(m_root / "data" / "nouns");
        // The status cell has to read exactly rule-draft, or the record is dropped, as the
        // TsvRecords test shows.
        write(m_root / "data" / "nouns" / "gender_samai.tsv", "lemma\tgender\tstatus\nشَمْس\tfeminine\trule-draft\n");
        write(m_root / "data" / "nouns" / "idh_compounds.tsv", "lemma\tstatus\nحِينَئِذٍ\trule-draft\n");
    }
    // A failed ASSERT leaves the test body at once and skips the unset there. The environment
    // belongs to the whole process, so a value left behind would send later loads to the wrong
    // data folder.
    void TearDown() override
    {
        (void)base::env::unset(kDataDirVar);
        fs::remove_all(m_root);
    }

    // Replaces an existing file, which lets a test swap a good list for a malformed one. Binary
    // mode keeps line ends and invalid bytes exactly as given.
    static void write(const fs::path& path, std::string_view text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    // The namespace is spelt out because using namespace calvera makes a bare testing:: ambiguous
    // between GoogleTest's and calvera's own. The same holds for the leading :: in
    // ::testing::TempDir().
    static void make_db(const fs::path& path, const std::string& sql) { calvera::testing::make_sqlite_file(path, sql); }

    // Returns the schema as SQL text, to which callers append their INSERT statements. Most of
    // these give no column names, so the column order here must match their values. The columns
    // have no type, so SQLite stores each value as it was written, and case is quoted because it
    // is an SQL keyword.
    static std::string all_noun_tables()
    {
        return "CREATE TABLE types(type_id, value_ar, source);"
               "CREATE TABLE patterns(pattern_id, source, template, example_root, ending_class, takes_tanween);"
               "CREATE TABLE plural_rules(rule_id, applies_to, singular_template, plural_template, number,"
               " example_singular, example_plural, source);"
               "CREATE TABLE inflection(infl_id, source, arabize_id, ending_class, number, state, 'case', suffix_template);"
               "CREATE TABLE meta(key, value);"
               "CREATE TABLE lexicon(source, lemma_vocalized, lemma_bare, root, pattern_id, plurals, plural_rule_ids);";
    }

    // Only names paths and does not check or create them. No test here creates dalilex.db: its
    // path serves to locate what lies beside it, such as bases.db and the data folder. The default
    // source is core alone, which leaves the lists unread.
    EngineLoadOptions options(std::vector<std::string> sources = {"core"}) const
    {
        EngineLoadOptions o;
        o.main_db = (m_root / "db" / "dalilex.db").string();
        o.sources = std::move(sources);
        o.nouns_db = (m_root / "db" / "nouns.db").string();
        return o;
    }

    // The empty third argument means no root rows. WithoutANounsDatabaseEverythingIsEmpty calls
    // the loader directly in order to pass one.
    Result<std::unique_ptr<NounDataSet>> load(const EngineLoadOptions& o) const
    {
        return load_noun_data_set(o.nouns_db, o, {});
    }

    // Set in SetUp and deleted with all its contents in TearDown, so nothing may rely on a path
    // below it after the test.
    fs::path m_root;
};

TEST_F(LoaderFixture, RefusalsCarryTheDatabaseAndFileErrors)
{
    // No nouns database at all.
    auto missing = load(options());
    // ASSERT rather than EXPECT, because the next lines read error(), which has a meaning only
    // when the load failed.
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), DictionaryError::Kind::Database);
    EXPECT_EQ(missing.error().message(), "database: unable to open database file");

    // A nouns database without one of its tables.
    make_db(m_root / "db" / "nouns.db",
            "CREATE TABLE types(type_id, value_ar, source); CREATE TABLE patterns(pattern_id, source);"
            "CREATE TABLE plural_rules(rule_id, source); CREATE TABLE inflection(source);"
            "CREATE TABLE lexicon(source, lemma_bare);");
    // The other five tables exist, if only with a few columns, so the message can name meta alone.
    auto no_meta = load(options());
    ASSERT_FALSE(no_meta);
    EXPECT_EQ(no_meta.error().message(), "database: no such table: meta");

    // A file that is no database.
    fs::remove(m_root / "db" / "nouns.db");
    // SQLite does not look at a file's header until it first reads from it, so this failure can
    // surface at a query rather than at the opening.
    write(m_root / "db" / "nouns.db", "this is not a database, only text that looks nothing like one\n");
    auto damaged = load(options());
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().message(), "database: file is not a database");
}

TEST_F(LoaderFixture, UserLexiconAndDataFolderLists)
{
    make_db(m_root / "db" / "nouns.db",
            all_noun_tables() + "INSERT INTO lexicon VALUES('core', 'كِتَاب', 'كتاب', 'كتب', 'FIAAL', 'كُتُب', 'PL-BR-FUEL');");
    // The rule-draft source is what makes the load read the two lists. With core alone, the data
    // folder checks below would have nothing to fail on.
    auto o = options({"core", "rule-draft"});
    o.user_lexicon_db = (m_root / "db" / "user.db").string();
    // The user database is named but not yet created. A user lexicon that is asked for must exist;
    // it is not skipped silently.
    auto no_user = load(o);
    ASSERT_FALSE(no_user);
    EXPECT_EQ(no_user.error().message(), "database: unable to open database file");

    // The row calls its own source core, yet the entry must come out as user: the database it came
    // from decides, not the cell. The table also lacks the pattern and plural columns of the main
    // lexicon.
    make_db(m_root / "db" / "user.db", "CREATE TABLE lexicon(lemma_vocalized, lemma_bare, root, source);"
                                       "INSERT INTO lexicon VALUES('قِرْطَاس', 'قرطاس', 'قرطس', 'core');");
    auto loaded = load(o);
    ASSERT_TRUE(loaded) << loaded.error().message();
    const auto& data = **loaded;
    // The entry from nouns.db comes first and the user's entry follows it, so the user's entry is
    // at position 1.
    ASSERT_EQ(data.entries.size(), 2u);
    EXPECT_EQ(json_field_str(data.entries[1], "source"), "user");
    EXPECT_EQ(json_field_str(data.entries[1], "_lexicon_evidence"), "user");
    // Both lists are keyed by the spelling without vowel marks: the file has شَمْس and the key is
    // شمس.
    EXPECT_EQ(data.samai_gender.count("شمس"), 1u);
    EXPECT_EQ(data.idh_compounds.count("حينئذ"), 1u);
    EXPECT_TRUE(data.rule_draft);
    EXPECT_FALSE(data.arabize_only);

    // The data folder named by the environment is used as it is, and a missing list stops the load.
    ASSERT_TRUE(base::env::set(kDataDirVar, (m_root / "elsewhere").string()));
    // The folder elsewhere is not created, so opening a list fails, and the system's own text is
    // passed on as an Io error.
    auto no_lists = load(o);
    ASSERT_FALSE(no_lists);
    EXPECT_EQ(no_lists.error().kind(), DictionaryError::Kind::Io);
    EXPECT_EQ(no_lists.error().message(), "I/O: No such file or directory");
    // An empty value counts as unset.
    ASSERT_TRUE(base::env::set(kDataDirVar, ""));
    EXPECT_TRUE(load(o));
    (void)base::env::unset(kDataDirVar);

    // A list that is not UTF-8.
    write(m_root / "data" / "nouns" / "idh_compounds.tsv", "lemma\tstatus\n\xC3\x28\trule-draft\n");
    // The byte C3 opens a two-byte character, but 28 is a plain bracket and cannot continue it.
    // The load refuses the list instead of replacing the bytes.
    auto bad_text = load(o);
    ASSERT_FALSE(bad_text);
    EXPECT_EQ(bad_text.error().message(), "I/O: stream did not contain valid UTF-8");

    // Without the rule-draft source the lists are not read at all.
    fs::remove_all(m_root / "data");
    // With the data folder gone, this load can succeed only if the lists are not touched. Since
    // arabize is the only source named, arabize_only is set as well.
    o.sources = {"arabize"};
    auto arabize = load(o);
    ASSERT_TRUE(arabize) << arabize.error().message();
    EXPECT_TRUE((*arabize)->arabize_only);
    EXPECT_FALSE((*arabize)->rule_draft);
}

TEST_F(LoaderFixture, SourcesSelectRowsAndIndexesPointAtThem)
{
    make_db(m_root / "db" / "nouns.db",
            all_noun_tables() +
                "INSERT INTO patterns VALUES('P1', 'core', '1Q2X3', '', 'صحيح', 'triptote');"
                "INSERT INTO patterns VALUES('P1', 'core', '1A2X3', '', 'صحيح', 'triptote');"
                "INSERT INTO patterns VALUES('P2', 'other', '1E2X3', '', 'صحيح', 'triptote');"
                "INSERT INTO patterns(source, template) VALUES('core', 'x');"
                "INSERT INTO inflection VALUES('I1', 'core', NULL, 'صحيح', 'singular', 'indef', 'nom', '{stem}ٌ');"
                "INSERT INTO inflection VALUES('I2', 'core', '', 'صحيح', 'singular', 'indef', 'acc', '{stem}ًا');"
                "INSERT INTO inflection VALUES('I3', 'core', 'A7', 'صحيح', 'singular', 'indef', 'gen', '{stem}ٍ');"
                "INSERT INTO inflection VALUES('I4', 'arabize', 'A8', 'صحيح', 'singular', 'indef', 'gen', '{stem}ٍ');"
                "INSERT INTO meta VALUES('root_types', 'not json');"
                "INSERT INTO lexicon VALUES('core', 'بَيْت', 'بيت', 'بيت', 'P1', 'بُيُوت', '');"
                "INSERT INTO lexicon VALUES('core', 'book', 'book', '', 'P1', '', '');"
                "INSERT INTO lexicon VALUES('other', 'دَار', 'دار', 'دور', 'P1', '', '');");
    make_db(m_root / "db" / "bases.db", "CREATE TABLE nisba_bases(id, kind, base_tail, nisba_tail, insert_vocalized, min_base_len);"
                                        "INSERT INTO nisba_bases VALUES('B1', 'صحيح', '-', 'يّ', 'ِ', ' 4 ');"
                                        "INSERT INTO nisba_bases VALUES('B1', '--', '', '', '', 4.5);");
    auto loaded = load(options());
    // The root_types value in meta is not JSON, and still the load succeeds: a malformed meta
    // value leaves its field empty.
    ASSERT_TRUE(loaded) << loaded.error().message();
    const auto& data = **loaded;
    // Both P1 rows and the row without an id are kept, and only the row of source other is
    // dropped. The lookup by id then has to choose between the two P1 rows.
    ASSERT_EQ(data.patterns.size(), 3u);
    ASSERT_NE(find_pattern(data, "P1"), nullptr);
    EXPECT_EQ(json_field_str(*find_pattern(data, "P1"), "template"), "1A2X3");  // the later row wins
    EXPECT_EQ(find_pattern(data, "P2"), nullptr);
    // The third kept row has a NULL pattern_id, which is indexed under the empty string.
    ASSERT_NE(find_pattern(data, ""), nullptr);
    EXPECT_EQ(json_field_str(*find_pattern(data, ""), "template"), "x");
    // A non-empty arabize id keeps a row out of the ordinary inflection table.
    EXPECT_EQ(data.inflection.size(), 2u);
    // Of the four rows, I1 with a NULL id and I2 with an empty id remain. I3 carries the id A7,
    // and I4 belongs to arabize, which is not enabled here, so it does not reach arabize_rows
    // either.
    EXPECT_TRUE(data.arabize_rows.empty());
    // Only Arabic entries of enabled sources.
    ASSERT_EQ(data.entries.size(), 1u);
    // The index holds positions in the filtered entries, not in the database table. The row book
    // is not Arabic and دار comes from a source that is not enabled, so بيت is the only entry, at
    // position 0.
    EXPECT_EQ(data.lemma_bare_index.at("بيت"), std::vector<std::size_t>{0});
    ASSERT_EQ(data.nisba_base_rules.size(), 2u);
    // A lone - in a cell means empty, and the text ' 4 ' is trimmed and read as 4. In the second
    // rule -- stays as it is, and 4.5 is no whole number and gives 0. Both rules stay, in row
    // order, although they share the id B1.
    EXPECT_EQ(data.nisba_base_rules[0], (NisbaBaseRule{"B1", "صحيح", "", "يّ", "ِ", 4}));
    EXPECT_EQ(data.nisba_base_rules[1], (NisbaBaseRule{"B1", "--", "", "", "", 0}));

    // A base database without its table is no error: the rules stay empty.
    fs::remove(m_root / "db" / "bases.db");
    // bases.db is not named in the options; the loader finds it beside the main database.
    make_db(m_root / "db" / "bases.db", "CREATE TABLE other(x);");
    auto without_rules = load(options());
    ASSERT_TRUE(without_rules);
    EXPECT_TRUE((*without_rules)->nisba_base_rules.empty());
}

TEST_F(LoaderFixture, MetaKeysAndRuleIndexes)
{
    make_db(m_root / "db" / "nouns.db",
            all_noun_tables() +
                "INSERT INTO meta VALUES('root_types', '{\"كتب\":[3,5]}');"
                "INSERT INTO meta VALUES('root_types', '{\"درس\":[1],\"أمر\":[2]}');"  // a later row replaces
                "INSERT INTO meta VALUES('hamza_rules', '[[\"أَأْ\",\"آ\"]]');"
                "INSERT INTO meta VALUES('other', 'ignored');"
                "INSERT INTO plural_rules VALUES('R1', 'lexical,FAL', 'مَرْأَة', 'نِسَاء', 'broken', '', '', 'core');"
                "INSERT INTO plural_rules VALUES('R2', 'lexical', '1Q2X3', '1Q2Q3', 'broken', '', '', 'core');"
                "INSERT INTO plural_rules VALUES('R3', ' lexical|FAL', 'مَرْأَة', '', 'broken', '', '', 'core');");
    auto loaded = load(options());
    ASSERT_TRUE(loaded) << loaded.error().message();
    const auto& data = **loaded;
    // The later row replaces the whole map and is not merged into it, so كتب from the first row is
    // gone.
    EXPECT_EQ(data.root_types, (std::map<std::string, std::vector<std::int64_t>>{{"أمر", {2}}, {"درس", {1}}}));
    ASSERT_EQ(data.hamza_rules.size(), 1u);
    EXPECT_EQ(data.hamza_rules[0], (std::pair<std::string, std::string>{"أَأْ", "آ"}));
    // Only R1 applies to lexical entries with a fixed singular: R2 has root slots, R3's item has a space.
    EXPECT_EQ(data.rules_by_lexical_singular.at("مرأة"), std::vector<std::size_t>{0});
    // applies_to is split at both the comma and the bar, and the numbers are positions in the rule
    // list: R1 is 0, R2 is 1 and R3 is 2. FAL therefore finds R1 and R3.
    EXPECT_EQ(data.rules_by_applies_to.at("FAL"), (std::vector<std::size_t>{0, 2}));
    // Items are not trimmed. R3 begins with a space, so its first item is ' lexical' and does not
    // count as lexical.
    EXPECT_EQ(data.rules_by_applies_to.at("lexical"), (std::vector<std::size_t>{0, 1}));
}

TEST(MetaValues, OtherShapesLeaveTheFieldEmpty)
{
    EXPECT_EQ(parse_root_types("{\"كتب\":[1,2]}").at("كتب"), (std::vector<std::int64_t>{1, 2}));
    // One wrong value empties the whole result, whether it is the outer shape, a list that is a
    // bare number, a number given as text or a fraction.
    for (std::string_view bad : {"not json", "[1]", "{\"كتب\":1}", "{\"كتب\":[\"1\"]}", "{\"كتب\":[1.5]}"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(parse_root_types(bad).empty());
    }
    // Each rule must be a pair of exactly two strings, but the second may be empty, as in the pair
    // of c.
    EXPECT_EQ(parse_hamza_rules("[[\"a\",\"b\"],[\"c\",\"\"]]").size(), 2u);
    for (std::string_view bad : {"[[\"a\",\"b\",\"c\"]]", "[[\"a\"]]", "[[\"a\",1]]", "{}", "x"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(parse_hamza_rules(bad).empty());
    }
}

TEST(SeedData, PluralParentsNeedAgreeingVowels)
{
    // كُتَّاب, a plural of كَاتِب, is spelt كتاب like كِتَاب, which is no plural.
    const Row* book = testing_support::seed_entry("كِتَاب");
    ASSERT_NE(book, nullptr);
    EXPECT_FALSE(*book->get("_is_plural")->as_bool());
    // The member is present with an empty list rather than missing, which is why it can be read
    // without a null check.
    EXPECT_TRUE(book->get("_plural_parents")->as_array()->empty());
}

TEST(SeedData, MetaHoldsTheHamzaRules)
{
    const auto& rules = testing_support::seed().hamza_rules;
    ASSERT_FALSE(rules.empty());
    EXPECT_EQ(rules.front(), (std::pair<std::string, std::string>{"أَأْ", "آ"}));
}

TEST_F(LoaderFixture, WithoutANounsDatabaseEverythingIsEmpty)
{
    // An empty source list together with no nouns database leaves the root rows passed below as
    // the only input.
    auto o = options({});
    o.nouns_db.reset();
    auto loaded = load_noun_data_set(std::nullopt, o, {Row{{"root_norm", json::Value("كتب")}}});
    ASSERT_TRUE(loaded);
    EXPECT_TRUE((*loaded)->entries.empty());
    EXPECT_EQ((*loaded)->root_list, std::vector<std::string>{"كتب"});
    // The clitic prefixes do not come from the nouns database, so all 24 are there even when
    // nothing else is loaded.
    EXPECT_EQ((*loaded)->clitic_prefixes.size(), 24u);
}

// Paths are compared in weakly canonical form because the same folder may be spelt with .. on one
// side and directly on the other.
TEST(SeedData, LoadsAndIsFoundBesideTheMainDatabase)
{
    const auto& data = testing_support::seed();
    // A lower bound, so the seed lexicon can grow without breaking this test.
    EXPECT_GE(data.entries.size(), 300u);
    EXPECT_FALSE(data.nisba_base_rules.empty());
    EXPECT_FALSE(data.samai_gender.empty());
    // The default data folder is ../data beside the main database.
    EXPECT_EQ(fs::weakly_canonical(resolve_data_folder(testing_support::seed_options())),
              fs::weakly_canonical(testing_support::seed_root() + "/data"));
    // A folder that does not exist falls back on the folder fixed at build time.
    EXPECT_EQ(fs::weakly_canonical(noun_data_folder("/nonexistent/folder")),
              fs::weakly_canonical(testing_support::seed_root() + "/data"));
}

TEST(TsvRecords, QuotingLineEndsAndShortRows)
{
    // One text for several rules. In the quoted cell the tab is content, the doubled quote becomes
    // one quote, and the e after the closing quote is appended, giving b, tab, c"de. The CR LF
    // pair ends one row, and a lone CR or LF ends one too. The blank line is a row with a single
    // empty cell, and h needs no line end.
    const auto rows = parse_tsv("a\t\"b\tc\"\"d\"e\r\nf\rg\n\nh");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "b\tc\"de"}));
    EXPECT_EQ(rows[1], std::vector<std::string>{"f"});
    EXPECT_EQ(rows[2], std::vector<std::string>{"g"});
    EXPECT_EQ(rows[3], std::vector<std::string>{""});
    EXPECT_EQ(rows[4], std::vector<std::string>{"h"});
    // A line end after the last row does not open another, empty one.
    EXPECT_EQ(parse_tsv("x\n").size(), 1u);
    // A quote has its special meaning only at the start of a cell; later in the cell it is an
    // ordinary character.
    EXPECT_EQ(parse_tsv("ab\"c\"").front().front(), "ab\"c\"");
    // A quote left open takes everything up to the end of the text into its cell, line ends
    // included.
    EXPECT_EQ(parse_tsv("\"open\tto the end\nstill").front().front(), "open\tto the end\nstill");

    EXPECT_TRUE(rule_draft_records("lemma\tstatus\n").empty());
    // Only a and e qualify, since the status must match exactly: b has a trailing space, c has no
    // status cell and d has a capital letter.
    const auto records = rule_draft_records(
        "\xEF\xBB\xBFlemma\tstatus\tx\tx\n"
        "a\trule-draft\t1\t2\n"
        "b\trule-draft \n"
        "c\n"
        "d\tRule-draft\n"
        "e\trule-draft\t3\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(json_field_str(records[0], "x"), "2");  // a repeated name keeps the later column
    // The byte order mark is not stripped but stays part of the first column's name, so that
    // column is found only under the name with the mark.
    EXPECT_EQ(json_field_str(records[0], "\xEF\xBB\xBFlemma"), "a");
    // Row e has just one cell for the two columns called x. The missing later cell does not
    // overwrite the earlier one, so 3 remains.
    EXPECT_EQ(json_field_str(records[1], "x"), "3");

    auto missing = read_tsv_records("/nonexistent/list.tsv");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "I/O: No such file or directory");
    // The path exists but is a folder, which gives a different system error from that of an absent
    // file.
    auto folder = read_tsv_records(::testing::TempDir());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message(), "I/O: Is a directory");
}

TEST(QueryRows, ColumnValuesAndColumnTexts)
{
    sqlite3* raw = nullptr;
    const ::calvera::testing_support::TempFolder folder;
    const fs::path path = fs::path(folder.path()) / "dalilex-query-rows.db";
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // Covers the storage classes of SQLite. 9e999 exceeds the range of a double and is stored as
    // infinity, and the CAST keeps the bytes C3 28 as text although they are not valid UTF-8.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE t(a, b, c, d, e); INSERT INTO t VALUES(1, 2.5, 'x', NULL, x'00');"
                           "INSERT INTO t VALUES('-3', 9e999, CAST(x'C328' AS TEXT), 'y', 'z');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the file is opened again, so the reader below sees finished data through a
    // connection of its own.
    sqlite3_close(raw);
    auto db = Database::open_read_only(path.string());
    ASSERT_TRUE(db);
    auto rows = read_table(*db, "t");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    const Row& first = (*rows)[0];
    EXPECT_EQ(json_field_i64(first, "a"), 1);
    EXPECT_EQ(first.get("b")->as_f64(), 2.5);
    EXPECT_TRUE(first.get("d")->is_null());
    EXPECT_TRUE(first.get("e")->is_null());  // a blob has no JSON form
    const Row& second = (*rows)[1];
    // The cell holds the text '-3', which the integer reader converts.
    EXPECT_EQ(json_field_i64(second, "a"), -3);
    EXPECT_TRUE(second.get("b")->is_null());  // not finite
    // Reading rows as JSON is lenient: the broken byte C3 becomes the replacement character U+FFFD
    // and the bracket after it survives. The column text queries below refuse the same cell.
    EXPECT_EQ(json_field_str(second, "c"), "\xEF\xBF\xBD(");

    // The first row's x is valid, but one bad row fails the whole query and no partial list is
    // returned.
    auto texts = query_second_column_texts(*db, "SELECT a, c FROM t ORDER BY rowid");
    ASSERT_FALSE(texts);  // the second row's text is not UTF-8
    // The first row's d is NULL, and NULL does not pass as an empty text here but is a database
    // error.
    auto nulls = query_first_column_texts(*db, "SELECT d FROM t ORDER BY rowid");
    ASSERT_FALSE(nulls);
    EXPECT_EQ(nulls.error().kind(), DictionaryError::Kind::Database);
    // Restricted to the second row, because e is a blob in the first.
    auto ok = query_first_column_texts(*db, "SELECT e FROM t WHERE rowid = 2");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, std::vector<std::string>{"z"});
    auto none = query_rows_as_json(*db, "SELECT * FROM t WHERE 0");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // A table name is an identifier, never SQL.
    auto injected = read_table(*db, "t; DROP TABLE t");
    ASSERT_FALSE(injected);
    EXPECT_EQ(injected.error().message(), "database: no such table: t; DROP TABLE t");
    fs::remove(path);
}

TEST(QueryRows, IntegerMembers)
{
    const Row row{{"big", json::Value(std::numeric_limits<std::uint64_t>::max())},
                  {"f", json::Value(4.0)},
                  {"min", json::Value("-9223372036854775808")},
                  {"over", json::Value("9223372036854775808")},
                  {"plus", json::Value("+12")},
                  {"sign", json::Value("-")},
                  {"space", json::Value(" 1")},
                  {"t", json::Value(true)}};
    // The largest unsigned value does not fit a signed 64-bit integer, so it gives 0 and does not
    // wrap to -1.
    EXPECT_EQ(json_field_i64(row, "big"), 0);
    // A floating-point value is not accepted as an integer, even when it has no fraction.
    EXPECT_EQ(json_field_i64(row, "f"), 0);
    EXPECT_EQ(json_field_i64(row, "min"), std::numeric_limits<std::int64_t>::min());
    // One more than the largest signed value, 9223372036854775807, while the smallest one above
    // still fits.
    EXPECT_EQ(json_field_i64(row, "over"), 0);
    EXPECT_EQ(json_field_i64(row, "plus"), 12);
    EXPECT_EQ(json_field_i64(row, "sign"), 0);
    // Spaces are not trimmed here, unlike in min_base_len, where ' 4 ' is read as 4.
    EXPECT_EQ(json_field_i64(row, "space"), 0);
    EXPECT_EQ(json_field_i64(row, "t"), 0);
    // An absent member gives 0 as well, so callers cannot tell a stored 0 from a missing or
    // unreadable value.
    EXPECT_EQ(json_field_i64(row, "absent"), 0);
}

TEST(DictionaryErrors, DisplayTexts)
{
    // Each factory puts the prefix of its kind before the text; the load tests above compare
    // against these full forms.
    EXPECT_EQ(DictionaryError::database("disk I/O error").message(), "database: disk I/O error");
    EXPECT_EQ(DictionaryError::not_found("كتب").message(), "not found: كتب");
    EXPECT_EQ(DictionaryError::bad_input("empty word").message(), "bad input: empty word");
    EXPECT_EQ(DictionaryError::io("Permission denied").message(), "I/O: Permission denied");
}

TEST(NisbaBaseRules, MinimumLengthsAndEmptyCells)
{
    // Anything that is not a whole, non-negative number gives 0, which includes trailing letters
    // and the 21 digits that overflow 64 bits. A leading plus and surrounding spaces are accepted.
    const std::pair<json::Value, std::size_t> lengths[] = {
        {json::Value(), 0},     {json::Value("-"), 0},  {json::Value(""), 0},  {json::Value("+"), 0},
        {json::Value("-1"), 0}, {json::Value("3a"), 0}, {json::Value("123456789012345678901"), 0},
        {json::Value(" 4 "), 4}, {json::Value("+4"), 4}, {json::Value(4), 4},  {json::Value(4.5), 0},
        {json::Value(true), 0},
    };
    for (const auto& [value, expected] : lengths) {
        std::vector<NisbaBaseRule> rules;
        Row row{{"id", json::Value("r")}};
        // The null value stands for a row that lacks the column altogether, so the member is not
        // set at all.
        if (!value.is_null())
            row.set("min_base_len", value);
        // The rules are appended to the given vector, so each case starts with a fresh one.
        nisba_base_rules_from_rows({row}, rules);
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(rules[0].min_base_len, expected) << value.to_compact();
    }
    // Only a single - means an empty cell; two of them are ordinary text. A number is returned as
    // its digits, but a boolean gives an empty text.
    EXPECT_EQ(json_text_field(Row{{"k", json::Value("-")}}, "k"), "");
    EXPECT_EQ(json_text_field(Row{{"k", json::Value("--")}}, "k"), "--");
    EXPECT_EQ(json_text_field(Row{{"k", json::Value(false)}}, "k"), "");
    EXPECT_EQ(json_text_field(Row{{"k", json::Value(-7)}}, "k"), "-7");
}

}
