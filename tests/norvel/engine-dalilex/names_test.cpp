/*
 * Tests how a tab-separated names file becomes proper-name readings of an Arabic word. The text is
 * parsed into an index keyed by the bare spelling; a word is looked up there directly or after its
 * clitics are cut off, and the hits become ranked readings with cells for id, gender and
 * declension. The ranker then places such readings after those built from the verb tables. The
 * fixture gives each test its own folder and a small prefix table, and two tests also read the
 * names list kept in the source tree.
 */
#include "engines/engine-dalilex/engine/names.h"
#include "engines/engine-dalilex/engine/ranking.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include "json/value.h"

#include "../../support/sqlite_file.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace calvera::dalilex;
using namespace calvera::dalilex::engine;
namespace json = calvera::json;

const std::string kSeedNames = std::string(CALVERA_SOURCE_DIR) + "/data/arabic/names/proper_names.tsv";

class Names : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests that run side by side do not clear each
        // other's files. Clearing first removes what an aborted run left behind.
        m_dir = fs::path(::testing::TempDir()) / ("names-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The conjunction and the preposition bi- may stand before a name.
        m_resources.noun_prefixes = {{1, "و", "conj_wa"}, {2, "ب", "prep_bi"}};
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return (m_dir / name).string();
    }
    // An absent cell and a cell that is no string both read as empty, so expecting an empty text
    // does not tell the two apart.
    static std::string field(const ranking::RankedReading& r, std::string_view key)
    {
        const json::Value* v = r.cells.get(key);
        return v && v->is_string() ? std::string(v->str()) : std::string();
    }
    fs::path m_dir;
    ranking::RankingResources m_resources;
};

TEST_F(Names, ByteOrderMarkAndCrLfReadLikePlainLines)
{
    const std::string plain = "id\tname_ar\tname_ar_vocalized\tgender\nf001\tفاطمة\tفَاطِمَة\tf\n\nm001\tمحمـد\tمُحَمَّد\tm\n";
    // EF BB BF is the UTF-8 byte order mark. It touches the header cell id, and each CR touches
    // the last cell of its line, so either would become part of a column name if it were kept.
    std::string crlf = "\xEF\xBB\xBF";
    for (char c : plain) {
        if (c == '\n')
            crlf += "\r\n";
        else
            crlf += c;
    }
    const NamesIndex a = parse_names_index(plain);
    const NamesIndex b = parse_names_index(crlf);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b.at("فاطمة").front().vocalized, "فَاطِمَة");
    // The tatweel of محمـد is not part of its key.
    EXPECT_EQ(a.at("محمد").front().id, "m001");
    // Digits, Latin punctuation and spaces keep a name out; a header without name_ar gives nothing.
    EXPECT_TRUE(parse_names_index("id\tname_ar\nx\tعلي2\ny\tعلي.\nz\tعبد الله\n").empty());
    EXPECT_TRUE(parse_names_index("id\tname\nx\tعلي\n").empty());
}

TEST_F(Names, ProperNameReadingsAloneAndAfterClitics)
{
    // Gender is written here as f, as m, as Female with a trailing space and as an Arabic word;
    // the readings are expected to carry just m or f.
    const std::string path = write("names.tsv", "id\tname_ar\tname_ar_vocalized\tgender\tvotes\tbasis\n"
                                                "f001\tفاطمة\tفَاطِمَة\tFemale \t3\tgiven name\n"
                                                "f005\tزينب\tزَيْنَب\tf\t\t\n"
                                                "f007\tهند\tهِنْد\tأنثى\t\t\n"
                                                "m042\tحمزة\tحَمْزَة\tm\t\t\n"
                                                "m007\tعمر\tعُمَر\tm\t\t\n");
    // pieces is the number of clitics cut off, expected as the sub rank, so a name standing alone
    // ranks at 0. A false diptote means the declension cell is empty or absent, not that it says
    // triptote.
    struct Case {
        const char* word;
        std::size_t count;
        const char* id;
        const char* gender;
        bool diptote;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"فاطمة", 1, "f001", "f", true, 0},   // ta marbuta
        {"زينب", 1, "f005", "f", true, 0},    // feminine of four letters
        {"هند", 1, "f007", "f", false, 0},    // feminine of three letters
        {"حمزة", 1, "m042", "m", true, 0},    // masculine with ta marbuta
        {"عمر", 1, "m007", "m", false, 0},
        {"وعمر", 1, "m007", "m", false, 1},   // وَعُمَرُ
        {"بفاطمة", 1, "f001", "f", true, 1},
        {"عِمَر", 0, "", "", false, 0},        // marks that contradict عُمَر
        {"وعِمَر", 1, "m007", "m", false, 1}, // after a clitic the marks are not checked
        {"عُمَر", 1, "m007", "m", false, 0},
        {"ع", 0, "", "", false, 0},
    };
    for (const Case& c : cases) {
        // For وعمر the prefix table offers و; what is left, عمر, is the key of m007, and one piece
        // was cut, so the sub rank is 1.
        auto readings = proper_name_readings(m_resources, c.word, path);
        ASSERT_TRUE(readings) << c.word;
        ASSERT_EQ(readings->size(), c.count) << c.word;
        if (c.count == 0)
            continue;
        const auto& r = readings->front();
        EXPECT_EQ(r.tier, "name_tier");
        EXPECT_EQ(r.pos, "proper_name");
        EXPECT_EQ(r.sub_rank, c.pieces) << c.word;
        EXPECT_EQ(field(r, "id"), c.id) << c.word;
        EXPECT_EQ(field(r, "gender"), c.gender) << c.word;
        EXPECT_EQ(field(r, "declension"), c.diptote ? "diptote" : "") << c.word;
    }
    auto fatima = proper_name_readings(m_resources, "فاطمة", path);
    ASSERT_TRUE(fatima);
    EXPECT_EQ(field(fatima->front(), "sex"), "Female ");  // kept as written
    EXPECT_EQ(field(fatima->front(), "source"), "names-draft");

    // A file that is not there is an error of kind Io, which callers can tell from a word without
    // names: that gives an empty list.
    auto missing = proper_name_readings(m_resources, "فاطمة", (m_dir / "absent.tsv").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), DictionaryError::Kind::Io);
}

TEST_F(Names, TheNamesFileInForce)
{
    const std::string path = write("n.tsv", "id\tname_ar\n");
    // The result is the canonical path, so the expected side is resolved too; the temporary folder
    // may itself lie behind a link.
    EXPECT_EQ(names_tsv_path(path, false), fs::canonical(path).string());
    // The second argument switches names off and wins over a file that exists.
    EXPECT_FALSE(names_tsv_path(path, true));
    EXPECT_FALSE(names_tsv_path(m_dir.string(), false));  // a folder
    EXPECT_FALSE(names_tsv_path((m_dir / "absent.tsv").string(), false));
    fs::create_symlink(path, m_dir / "link.tsv");
    EXPECT_EQ(names_tsv_path((m_dir / "link.tsv").string(), false), fs::canonical(path).string());
}

TEST_F(Names, TheSeedNamesAreVocalisedGivenNames)
{
    std::ifstream in(kSeedNames, std::ios::binary);
    ASSERT_TRUE(in) << kSeedNames;
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const NamesIndex index = parse_names_index(text);
    std::size_t entries = 0;
    for (const auto& [key, list] : index) {
        for (const NameIndexEntry& e : list) {
            ++entries;
            // Ties the two columns together: a vocalised form whose letters differ from its key
            // would be offered for a word it does not spell.
            EXPECT_EQ(text::strip_diacritics(e.vocalized), key) << e.id;
            EXPECT_NE(e.vocalized, key) << e.id << " carries no marks";
            EXPECT_TRUE(e.gender == "m" || e.gender == "f") << e.id;
        }
    }
    // An exact count, so a row that the parser rejects is noticed; it has to change with each name
    // added to the list.
    EXPECT_EQ(entries, 100u);

    // In a sentence: ذهب محمد وفاطمة إلى المدرسة.
    auto muhammad = proper_name_readings(m_resources, "محمد", kSeedNames);
    ASSERT_TRUE(muhammad);
    ASSERT_EQ(muhammad->size(), 1u);
    EXPECT_EQ(field(muhammad->front(), "vocalized"), "مُحَمَّد");
    auto and_fatima = proper_name_readings(m_resources, "وفاطمة", kSeedNames);
    ASSERT_TRUE(and_fatima);
    ASSERT_EQ(and_fatima->size(), 1u);
    EXPECT_EQ(field(and_fatima->front(), "declension"), "diptote");
}

TEST_F(Names, TheRankerAppendsNamesAfterTheEngineReadings)
{
    // One verb is enough: the root حسن in the bare template 123 spells the word itself. No
    // bases.db lies beside this file, and the context is still expected to open.
    calvera::testing::make_sqlite_file(m_dir / "verbs.db",
                                       "CREATE TABLE verbs (root TEXT, type_id INTEGER, present_id INTEGER, lemma_past TEXT, source TEXT);"
                                       "INSERT INTO verbs VALUES ('حسن', 1, 1, 'حَسُنَ', 'arabize');"
                                       "CREATE TABLE templates (source TEXT, type_id INTEGER, present_id INTEGER, tense_id INTEGER,"
                                       " person_id INTEGER, template TEXT, template_bare TEXT);"
                                       "INSERT INTO templates VALUES ('arabize', 1, 1, 11, 1, '1Q2E3Q', '123');"
                                       "CREATE TABLE prefixes (chars TEXT, tense_id INTEGER, source TEXT);"
                                       "INSERT INTO prefixes VALUES ('', 11, 'arabize');"
                                       "CREATE TABLE suffixes (chars TEXT, tense_id INTEGER, source TEXT);"
                                       "INSERT INTO suffixes VALUES ('', 11, 'arabize');");
    EngineOptions options;
    options.main_db_path = (m_dir / "verbs.db").string();
    options.sources = {"arabize"};
    auto engine = load_dictionary_engine(options);
    ASSERT_TRUE(engine);
    auto context = open_ranking_context(**engine);
    ASSERT_TRUE(context);
    // حسن: the verb حَسُنَ and the name حَسَن.
    auto ranked = rank_readings_with_variants(*context, **engine, "حسن", {.names_path = kSeedNames});
    ASSERT_TRUE(ranked);
    ASSERT_EQ(ranked->size(), 2u);
    EXPECT_EQ(ranked->at(0).pos, "verb");
    EXPECT_EQ(ranked->at(1).pos, "proper_name");
    EXPECT_EQ(field(ranked->at(1), "vocalized"), "حَسَن");
    // names_disabled wins over the path given beside it, which leaves the verb alone.
    auto without = rank_readings_with_variants(*context, **engine, "حسن", {.names_path = kSeedNames, .names_disabled = true});
    ASSERT_TRUE(without);
    EXPECT_EQ(without->size(), 1u);
}

}
