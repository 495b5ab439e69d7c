/*
 * Checks the hand-written tables of senses and synonyms as they lie in the source tree, reporting
 * a bad row by its line number. read_tsv turns a table into rows of fields, with the header as row
 * 0. The first test ties a senses row to the lexicon by its first three columns; the second ties a
 * synonyms row to a senses row by those columns and the sense number. The tests share no state, so
 * the senses are read again.
 */
#include "engines/dalilex-meanings/meanings/text_keys.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace calvera::dalilex::meanings;

// A file that cannot be opened yields no rows rather than an error, so the row count has to be
// checked before a row is indexed. An empty line stays as a row without fields, which keeps row
// index + 1 equal to the line number.
std::vector<std::vector<std::string>> read_tsv(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, '\t'))
            fields.push_back(field);
        // getline gives no field after a final tab: a, tab, b, tab splits into a and b only. The
        // empty last field is added here so that the column count stays right.
        if (!line.empty() && line.back() == '\t')
            fields.emplace_back();
        rows.push_back(std::move(fields));
    }
    return rows;
}

bool has_arabic_mark(const std::string& text)
{
    // The harakat U+064B to U+0652 are written D9 8B to D9 92 in UTF-8.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xD9 && static_cast<unsigned char>(text[i + 1]) >= 0x8B &&
            static_cast<unsigned char>(text[i + 1]) <= 0x92)
            return true;
    }
    return false;
}

// The hand-written senses belong to lexemes of the lexicon, are numbered from one, vocalised, and
// never repeat a gloss within a lexeme (the sense matcher would drop the repeat).
TEST(SeedSenses, BelongToTheLexiconAndAreVocalised)
{
    const auto lexicon = read_tsv(std::string(CALVERA_SOURCE_DIR) + "/data/arabic/lexicon.tsv");
    ASSERT_FALSE(lexicon.empty());
    std::map<std::tuple<std::string, std::string, std::string>, std::string> types;
    for (std::size_t i = 1; i < lexicon.size(); ++i) {
        if (lexicon[i].size() >= 7)
            types[{lexicon[i][0], lexicon[i][1], lexicon[i][2]}] = lexicon[i][6];
    }

    const auto senses = read_tsv(std::string(CALVERA_SOURCE_DIR) + "/data/arabic/meanings/senses.tsv");
    ASSERT_GT(senses.size(), 1u);
    EXPECT_EQ(senses[0], (std::vector<std::string>{"lemma_vocalized", "root", "pattern_id", "sense_no", "pos", "ar_definition", "en_gloss"}));
    const std::set<std::string> pos = {"noun", "masdar", "adjective", "participle", "verb", "other"};
    std::map<std::tuple<std::string, std::string, std::string>, int> last_sense;
    std::map<std::tuple<std::string, std::string, std::string>, std::set<std::string>> glosses;
    for (std::size_t i = 1; i < senses.size(); ++i) {
        const auto& r = senses[i];
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_EQ(r.size(), 7u);
        const auto key = std::make_tuple(r[0], r[1], r[2]);
        const auto type = types.find(key);
        ASSERT_NE(type, types.end()) << r[0] << " is not in the lexicon";
        // last_sense starts a new key at 0, so a lexeme's first row must be 1 and a later one the
        // next number: 1, 2, 4 fails at 4, where 3 is expected.
        EXPECT_EQ(std::stoi(r[3]), last_sense[key] + 1) << r[0];
        last_sense[key] = std::stoi(r[3]);
        EXPECT_TRUE(pos.contains(r[4])) << r[4];
        if (r[4] == "masdar") {
            EXPECT_NE(type->second.find("MASDAR"), std::string::npos) << r[0];
        }
        EXPECT_TRUE(has_arabic_mark(r[5])) << r[5];
        // is_plain_token accepts an empty string, so it is the mark check that refuses an empty
        // headword.
        EXPECT_TRUE(is_plain_token(r[0]) && has_arabic_mark(r[0])) << r[0];
        EXPECT_FALSE(r[6].empty());
        for (char c : r[6])
            EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << r[6];
        EXPECT_TRUE(glosses[key].insert(gloss_key(r[6])).second) << r[6];
    }
}


// The hand-written synonyms name a sense of the seed, are vocalised, and never repeat a word or
// offer the headword as its own synonym.
TEST(SeedSynonyms, NameASenseAndAreVocalisedAndDistinct)
{
    const auto senses = read_tsv(std::string(CALVERA_SOURCE_DIR) + "/data/arabic/meanings/senses.tsv");
    std::set<std::tuple<std::string, std::string, std::string, std::string>> known;
    for (std::size_t i = 1; i < senses.size(); ++i)
        if (senses[i].size() >= 4)
            known.emplace(senses[i][0], senses[i][1], senses[i][2], senses[i][3]);

    const auto rows = read_tsv(std::string(CALVERA_SOURCE_DIR) + "/data/arabic/meanings/synonyms.tsv");
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"lemma_vocalized", "root", "pattern_id", "sense_no", "register", "synonyms"}));
    const std::set<std::string> registers = {"msa", "common", "formal"};
    std::set<std::tuple<std::string, std::string, std::string, std::string>> seen;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_EQ(r.size(), 6u);
        // The sense number is compared as text, so it must be written as in the senses table: 01
        // does not name sense 1.
        const auto sense = std::make_tuple(r[0], r[1], r[2], r[3]);
        EXPECT_TRUE(known.contains(sense)) << r[0] << " sense " << r[3] << " has no senses row";
        EXPECT_TRUE(seen.insert(sense).second) << r[0] << " is listed twice";
        EXPECT_TRUE(registers.contains(r[4])) << r[4];
        std::set<std::string> words;
        std::stringstream list(r[5]);
        std::string word;
        while (std::getline(list, word, '|')) {
            EXPECT_TRUE(is_plain_token(word) && has_arabic_mark(word)) << word;
            // Both sides are normalised so that a hamza written as a separate mark does not hide a
            // copy of the headword.
            EXPECT_NE(arabic_nfc(word), arabic_nfc(r[0])) << word;
            EXPECT_TRUE(words.insert(word).second) << word;
        }
        // An empty synonyms column still counts as the sixth field but gives the loop no word, and
        // is caught here.
        EXPECT_FALSE(words.empty());
    }
}

}
