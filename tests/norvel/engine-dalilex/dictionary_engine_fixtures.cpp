/*
 * Writes throwaway SQLite databases from SQL text and loads dictionary engines from them for the
 * tests. SetUp makes an empty folder named after the running test, db() writes one file into it,
 * and the two loaders point the engine options at such files. A failed load is recorded as a test
 * failure and comes back as a null pointer. TearDown removes the folder, so a path from db() holds
 * only while its test runs.
 */
#include "dictionary_engine_fixtures.h"

#include "../../support/sqlite_file.h"

namespace calvera::dalilex::engine::dictionary_engine_test {

namespace {

// The active participle فَاعِل of Form I verbs (كَاتِب، نَاصِر) as a noun-rule template of the
// derived database, with the article, prepositions and endings it takes.
constexpr const char* kDerived = R"sql(
CREATE TABLE templates (id INTEGER, source TEXT, type_id INTEGER, present_id INTEGER, tense_id INTEGER, person_id INTEGER,
                        template TEXT, template_bare TEXT, stem_class TEXT, context TEXT, diptote INTEGER,
                        first_radicals TEXT, root_constraint TEXT);
INSERT INTO templates VALUES (500, 'arabize', 1, 1, 101, 1, '1Qا2A3', '1ا23', 'regular', 'active', 0, '', '');
CREATE TABLE prefixes (chars TEXT, tense_id INTEGER);
INSERT INTO prefixes VALUES ('', 101);
INSERT INTO prefixes VALUES ('ال', 101);
INSERT INTO prefixes VALUES ('بال', 101);
INSERT INTO prefixes VALUES ('وال', 101);
CREATE TABLE suffixes (chars TEXT, tense_id INTEGER);
INSERT INTO suffixes VALUES ('', 101);
INSERT INTO suffixes VALUES ('ون', 101);
INSERT INTO suffixes VALUES ('ه', 101);
INSERT INTO suffixes VALUES ('ة', 101);
)sql";

}

void DictionaryEngineFixture::SetUp()
{
    m_dir = fs::path(::testing::TempDir())
            / ("dictionary-engine-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left under the same test name.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
}

void DictionaryEngineFixture::TearDown() { fs::remove_all(m_dir); }

std::string DictionaryEngineFixture::db(const std::string& name, const std::string& sql) const
{
    const fs::path path = m_dir / name;
    calvera::testing::make_sqlite_file(path, sql);
    return path.string();
}

std::unique_ptr<DictionaryEngine> DictionaryEngineFixture::load(std::vector<std::string> sources, std::string extra)
{
    EngineOptions options;
    // The counter gives each load a file of its own (verbs-0.db, then verbs-1.db), so a test can
    // hold two engines without the second load rewriting the first one's database. The extra SQL
    // comes last because it inserts into tables the two constants create.
    options.main_db_path = db("verbs-" + std::to_string(m_loads++) + ".db", std::string(kVerbs) + kTemplates + extra);
    options.sources = std::move(sources);
    auto engine = load_dictionary_engine(std::move(options));
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
    // value. Callers therefore have to check the pointer themselves before using it.
    EXPECT_TRUE(engine) << (engine ? "" : engine.error().message());
    return engine ? std::move(*engine) : nullptr;
}

std::vector<std::string> DictionaryEngineFixture::vocalized(const std::vector<EngineReading>& readings)
{
    std::vector<std::string> out;
    for (const auto& r : readings)
        out.push_back(r.vocalized);
    return out;
}

std::unique_ptr<DictionaryEngine> NounRuleTemplates::load_with_nouns()
{
    EngineOptions options;
    // Adds a second verb of type 1 and present 1 beside كتب, the same pair the derived noun
    // template 500 carries.
    options.main_db_path = db("main.db", std::string(kVerbs) + kTemplates
                                             + "INSERT INTO verbs VALUES ('نصر', 1, 1, 'نَصَرَ', 'arabize');");
    options.derived_db_path = db("derived.db", kDerived);
    options.sources = {"arabize", "rule-draft"};
    auto engine = load_dictionary_engine(std::move(options));
    EXPECT_TRUE(engine) << (engine ? "" : engine.error().message());
    return engine ? std::move(*engine) : nullptr;
}

}
