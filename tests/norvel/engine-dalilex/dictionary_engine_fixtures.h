#pragma once

// What the dictionary engine tests share: the hand-checked verbs and templates, and the fixtures
// that write them to databases in a folder of their own and load an engine from them. They are
// compiled once, in the fixture file, for the test files that hold the engine's tests by subject.

#include "engines/engine-dalilex/engine/dictionary_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace calvera::dalilex::engine::dictionary_engine_test {

namespace fs = std::filesystem;

// Hand-checked Form I verbs: كَتَبَ يَكْتُبُ, فَتَحَ يَفْتَحُ, دَعَا يَدْعُو, رَمَى يَرْمِي, the doubled
// مَدَّ يَمُدُّ, and the weak quadriliteral سَلْقَى يُسَلْقِي. Types: 1 sound, 4 doubled, 21 defective
// with waw, 32 quadriliteral; present 1 u-stem, 2 a-stem, 3 i-stem, 7 quadriliteral.
inline constexpr const char* kVerbs = R"sql(
CREATE TABLE verbs (root TEXT, type_id INTEGER, present_id INTEGER, lemma_past TEXT, class_source TEXT);
INSERT INTO verbs VALUES ('كتب', 1, 1, 'كَتَبَ', 'arabize');
INSERT INTO verbs VALUES ('فتح', 1, 2, 'فَتَحَ', 'arabize');
INSERT INTO verbs VALUES ('دعا', 21, 1, 'دَعَا', 'arabize');
INSERT INTO verbs VALUES ('رمى', 1, 3, 'رَمَى', 'arabize');
INSERT INTO verbs VALUES ('مدد', 4, 1, 'مَدَّ', 'arabize');
INSERT INTO verbs VALUES ('سلقى', 32, 7, 'سَلْقَى', 'rule-draft');
)sql";

// Past (11) he and I; present indicative (21), subjunctive (23), jussive (24) he; one row of a
// tense that is no conjugation tense (13) and one rule-draft row.
inline constexpr const char* kTemplates = R"sql(
CREATE TABLE templates (id INTEGER, source TEXT, note TEXT, type_id INTEGER, present_id INTEGER, tense_id INTEGER,
                        person_id INTEGER, pos TEXT, template TEXT, template_bare TEXT, candidate INTEGER);
INSERT INTO templates VALUES (1, 'arabize', '', 1, 1, 11, 1, '', '1Q2Q3Q', '123', 0);
INSERT INTO templates VALUES (2, 'arabize', '', 1, 1, 11, 41, '', '1Q2Q3XتE', '123ت', 0);
INSERT INTO templates VALUES (3, 'arabize', '', 1, 1, 21, 1, '', 'يQ1X2E3E', 'ي123', 0);
INSERT INTO templates VALUES (4, 'arabize', '', 1, 1, 23, 1, '', 'يQ1X2E3Q', 'ي123', 0);
INSERT INTO templates VALUES (5, 'arabize', '', 1, 1, 24, 1, '', 'يQ1X2E3X', 'ي123', 1);
INSERT INTO templates VALUES (6, 'arabize', '', 1, 2, 11, 1, '', '1Q2Q3Q', '123', 0);
INSERT INTO templates VALUES (7, 'arabize', '', 1, 2, 21, 1, '', 'يQ1X2Q3E', 'ي123', 0);
INSERT INTO templates VALUES (8, 'arabize', '', 4, 1, 11, 1, '', '1Q2~Q', '12', 0);
INSERT INTO templates VALUES (9, 'arabize', '', 4, 1, 11, 41, '', '1Q2Q2XتE', '122ت', 0);
INSERT INTO templates VALUES (10, 'arabize', '', 21, 1, 11, 1, '', '1Q2Qا', '12ا', 0);
INSERT INTO templates VALUES (11, 'arabize', '', 1, 1, 13, 1, '', '1Q2Q3Q', '123', 0);
INSERT INTO templates VALUES (12, 'rule-draft', '', 1, 1, 11, 21, '', '1Q2Q3XتQ', '123ت', 0);
CREATE TABLE prefixes (chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO prefixes VALUES ('', 11, 'arabize');
INSERT INTO prefixes VALUES ('و', 11, 'arabize');
INSERT INTO prefixes VALUES ('و', 11, 'arabize');
INSERT INTO prefixes VALUES ('', 21, 'arabize');
INSERT INTO prefixes VALUES ('س', 21, 'arabize');
INSERT INTO prefixes VALUES ('', 23, 'arabize');
INSERT INTO prefixes VALUES ('', 24, 'arabize');
CREATE TABLE suffixes (chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO suffixes VALUES ('', 11, 'arabize');
INSERT INTO suffixes VALUES ('ه', 11, 'arabize');
INSERT INTO suffixes VALUES ('', 21, 'arabize');
INSERT INTO suffixes VALUES ('ه', 21, 'arabize');
INSERT INTO suffixes VALUES ('', 23, 'arabize');
INSERT INTO suffixes VALUES ('', 24, 'arabize');
CREATE TABLE meta (key TEXT, value TEXT);
INSERT INTO meta VALUES ('profile', 'first');
INSERT INTO meta VALUES ('profile', 'current');
)sql";

class DictionaryEngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the database `name` into the test's folder from `sql`; its path.
    std::string db(const std::string& name, const std::string& sql) const;
    // An engine of the verbs and templates above, with `extra` run after them; null after failing
    // the test.
    std::unique_ptr<DictionaryEngine> load(std::vector<std::string> sources = {"arabize"}, std::string extra = {});
    static std::vector<std::string> vocalized(const std::vector<EngineReading>& readings);

    fs::path m_dir;
    int m_loads = 0;
};

// The engine above with a noun-rule template of the derived database.
class NounRuleTemplates : public DictionaryEngineFixture {
protected:
    std::unique_ptr<DictionaryEngine> load_with_nouns();
};

}
