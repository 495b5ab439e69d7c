#include "engines/engine-dalilex/dataset/template_table.h"

#include "../../support/sqlite_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;
using namespace calvera::dalilex::dataset;

class TemplateTableFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("templates-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static void make_db(const fs::path& path, const std::string& sql) { calvera::testing::make_sqlite_file(path, sql); }

    static constexpr const char* kTable =
        "CREATE TABLE templates(type_id, present_id, tense_id, person_id, template_bare, stem_class, diptote, note);";
    fs::path m_dir;
};

TEST_F(TemplateTableFixture, CellsBecomeKeysAndRows)
{
    const fs::path path = m_dir / "derived.db";
    make_db(path, std::string(kTable) +
                      "INSERT INTO templates VALUES(1,2,3,4,'م12و3','sound',NULL,'first');"
                      "INSERT INTO templates VALUES(1,2,3,4,'م12ا3','sound','ab','second');"
                      "INSERT INTO templates VALUES(1,2,3,4,'12ي3',7,1.0,X'00');"
                      "INSERT INTO templates VALUES(NULL,2,3,4,'t',NULL,' 2 ',NULL);"
                      "INSERT INTO templates VALUES(2.5,'+7','-',' 9\u00a0','u',2.5,X'01',5);"
                      "INSERT INTO templates VALUES(2.0,-3,'x',4,CAST(X'61FF62' AS TEXT),'c',1e300,'n');");
    const auto table = template_table(path.string());
    ASSERT_TRUE(table);
    const auto& rows = table->at(TemplateKey{1, 2, 3, 4});
    ASSERT_EQ(rows.size(), 3u);
    // Rows of one key in the database's order; a NULL or lettered diptote is 0, the real 1.0 is 1.
    EXPECT_EQ(rows[0], (TemplateRow{"م12و3", "sound", 0, "first"}));
    EXPECT_EQ(rows[1], (TemplateRow{"م12ا3", "sound", 0, "second"}));
    EXPECT_EQ(rows[2], (TemplateRow{"12ي3", "7", 1, ""}));
    EXPECT_EQ(distinct_diptotes({rows[0], rows[2], rows[1]}), (std::set<std::int64_t>{0, 1}));
    EXPECT_TRUE(distinct_diptotes({}).empty());

    // An absent type id is found only by an absent first component.
    EXPECT_FALSE(table->contains(TemplateKey{0, 2, 3, 4}));
    ASSERT_TRUE(table->contains(TemplateKey{std::nullopt, 2, 3, 4}));
    EXPECT_EQ(table->at(TemplateKey{std::nullopt, 2, 3, 4})[0].diptote, 2);
    // 2.5 is no id, "+7" is 7, a lone sign is none, a no-break space is white space.
    ASSERT_TRUE(table->contains(TemplateKey{std::nullopt, 7, std::nullopt, 9}));
    const TemplateRow& odd = table->at(TemplateKey{std::nullopt, 7, std::nullopt, 9})[0];
    EXPECT_EQ(odd.diptote, 0);
    EXPECT_EQ(odd.stem_class, "");
    EXPECT_EQ(odd.note, "5");
    // A whole real is an id; a huge one saturates; invalid bytes of a text become U+FFFD.
    const auto& saturated = table->at(TemplateKey{2, -3, std::nullopt, 4});
    EXPECT_EQ(saturated[0].diptote, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturated[0].template_bare, "a\uFFFDb");
}

TEST_F(TemplateTableFixture, OneEntryPerPathAndFailuresAreEmptyAndCached)
{
    EXPECT_TRUE(template_table(std::nullopt)->empty());
    EXPECT_EQ(template_table(std::nullopt), template_table(std::nullopt));

    // Missing at the first call: empty, and a database made there later is not read.
    const fs::path late = m_dir / "late.db";
    EXPECT_TRUE(template_table(late.string())->empty());
    make_db(late, std::string(kTable) + "INSERT INTO templates VALUES(1,1,1,1,'x','c',0,'n');");
    EXPECT_TRUE(template_table(late.string())->empty());

    const fs::path path = m_dir / "derived.db";
    make_db(path, std::string(kTable) + "INSERT INTO templates VALUES(1,1,1,1,'x','c',0,'n');");
    const auto table = template_table(path.string());
    EXPECT_EQ(table->size(), 1u);
    const std::string doubled = m_dir.string() + "//./derived.db/";
    EXPECT_EQ(template_table(doubled), table);
    EXPECT_EQ(template_path_key("a//b/./c/"), "a/b/c");
    EXPECT_EQ(template_path_key("/a/b"), "/a/b");
    EXPECT_NE(template_path_key("./a/b"), template_path_key("a/b"));
    EXPECT_NE(template_path_key("a/../a/b"), template_path_key("a/b"));

    // A folder, a file that is no database, a database without the table or a column: empty.
    const fs::path no_column = m_dir / "no_column.db";
    make_db(no_column, "CREATE TABLE templates(type_id, present_id, tense_id, person_id, template_bare, stem_class, diptote);");
    const fs::path junk = m_dir / "junk.db";
    { std::ofstream(junk) << "this is not a database, only words"; }
    for (const fs::path& p : {m_dir, no_column, junk})
        EXPECT_TRUE(template_table(p.string())->empty()) << p;
}

TEST(TemplateMatch, FilledTemplateAgainstTheStemKeys)
{
    const auto matches = [](std::string_view templ, std::string_view root, std::string_view stem) {
        const std::string key = fold_for_template(stem);
        return template_matches_stem(TemplateRow{std::string(templ), "", 0, ""}, root, key, key + "\u064A");
    };
    EXPECT_TRUE(matches("م12و3", "كتب", "مَكْتُوب"));
    EXPECT_FALSE(matches("م12و3", "كتب", "مَكْتَب"));
    // Both sides fold their hamza seats to the bare hamza, alif maqsura to yeh, teh marbuta to teh.
    EXPECT_TRUE(matches("م12و3", "قرأ", "مَقْرُوء"));
    EXPECT_TRUE(matches("12ا3ة", "كتب", "كِتَابَت"));
    EXPECT_TRUE(matches("م12ى", "رمي", "مَرْمَي"));
    // The stem followed by yeh matches through the second key.
    EXPECT_TRUE(matches("12ا3ي", "كتب", "كِتَاب"));
    EXPECT_FALSE(matches("12ا3", "كتب", ""));
    EXPECT_FALSE(matches("", "كتب", "\u064E\u064F"));
    EXPECT_EQ(fold_for_template("آمَنَ"), "\u0621\u0627من");
    EXPECT_EQ(fold_for_template("سُئِلَ مَسْؤُول إِمَام"), "سءل مسءول ءمام");
}

}
