// The i'rab view's readings from the grammar rules: the pack is taken only at the shipped
// revision's size and digest, a finding keeps its role and case only where the ending written on
// the word does not contradict them, and the readings of a text keep their places in it.

#include "ui/panes/irab_rule_readings.h"

#include "test_paths.h"
#include "support/temp_folder.h"

#include "base/files.h"
#include "base/sha256.h"
#include "engines/cv-grammar/tester/case_tester.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

const std::string kGenitive = "\u0645\u062C\u0631\u0648\u0631 (genitive)";
const std::string kNominative = "\u0645\u0631\u0641\u0648\u0639 (nominative)";
const std::string kAccusative = "\u0645\u0646\u0635\u0648\u0628 (accusative)";
const std::string kBook = "\u0643\u062A\u0627\u0628";  // a word without marks

std::string seed_pack() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack"; }

TEST(GrammarRuleReadings, TheLabelNamesTheEngineItsRulesAndThePack)
{
    EXPECT_EQ(grammar_rules_engine_label(), "Grammar Rules via Engines 0.1.0 engines-cv-tester-20261118c on nvlex pack r4");
}

TEST(GrammarRuleReadings, TheWrittenEndingAgreesOnlyWithItsOwnCase)
{
    struct Case {
        std::string word;
        std::optional<std::string> label;
        bool agrees;
    };
    const Case cases[] = {
        {kBook + "\u064B\u0627", kAccusative, true},   // fathatan, then the alef written after it
        {kBook + "\u0627\u064B", kAccusative, true},   // fathatan typed on the alef
        {kBook + "\u064E", kAccusative, true},
        {kBook + "\u064F", kAccusative, false},
        {kBook, kAccusative, true},                     // nothing written contradicts it
        {kBook + "\u064C", kNominative, true},
        {kBook + "\u0651\u064F", kNominative, true},   // the shadda is passed over
        {kBook + "\u064D", kGenitive, true},
        {kBook + "\u0650", kNominative, false},
        {kBook + "\u0652", kAccusative, false},        // a sukun agrees with no case
        {kBook + "\u0652", kNominative, false},
        {kBook + "\u0652", kGenitive, false},
        {kBook + "\u0652", std::nullopt, false},
        {kBook, std::nullopt, true},                    // no case: only a bare word agrees
        {kBook + "\u064F", std::nullopt, false},
        {kBook, "genitive", true},                      // a label of another form is no known case
        {kBook + "\u0650", "genitive", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written_ending_agrees(c.word, c.label), c.agrees) << c.word << " " << c.label.value_or("(none)");
}

TEST(GrammarRuleReadings, AFindingKeepsItsRoleAndCaseOnlyWhereTheEndingAgrees)
{
    struct Case {
        std::string word;
        std::optional<std::string> role;
        std::optional<std::string> case_label;
        bool kept;
    };
    const Case cases[] = {
        {kBook + "\u064B\u0627", "\u0645\u0641\u0639\u0648\u0644 \u0628\u0647 (object)", kAccusative, true},
        {kBook + "\u064F", "\u0645\u0641\u0639\u0648\u0644 \u0628\u0647 (object)", kAccusative, false},
        {kBook, "\u0645\u0641\u0639\u0648\u0644 \u0628\u0647 (object)", kAccusative, true},
        {kBook, "no nominal role (verb, particle or governor)", std::nullopt, false},
        {kBook, "", kNominative, false},
        {kBook, std::nullopt, kNominative, false},
    };
    for (const Case& c : cases) {
        orq::grammar::WordAnalysis w;
        w.text = c.word;
        w.start = 4;
        w.end = 4 + c.word.size();
        w.pos = "noun";
        w.role = c.role;
        w.case_ = c.case_label;
        const std::vector<GrammarRuleReading> readings = sentence_rule_readings({&w, 1}, 100, true);
        ASSERT_EQ(readings.size(), 1u);
        const GrammarRuleReading& r = readings[0];
        EXPECT_EQ(r.word, c.word);
        EXPECT_EQ(r.start, 104u) << "shifted by the sentence's start";
        EXPECT_EQ(r.end, 104u + c.word.size());
        EXPECT_EQ(r.part_of_speech, "noun") << "the part of speech stays either way";
        EXPECT_EQ(r.source, "rule_draft_only");
        EXPECT_TRUE(r.sentence_has_harakat);
        if (c.kept) {
            EXPECT_EQ(r.message, c.role) << c.word;
            EXPECT_EQ(r.case_label, c.case_label) << c.word;
        } else {
            EXPECT_FALSE(r.message) << c.word << " " << c.role.value_or("(none)");
            EXPECT_FALSE(r.case_label) << c.word << " " << c.role.value_or("(none)");
        }
    }
}

class GrammarRulesPack : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto bytes = base::read_file(seed_pack());
        ASSERT_TRUE(bytes) << seed_pack();
        pack = std::move(*bytes);
        digest = base::sha256_hex(pack);
    }
    std::string write_copy(std::string_view name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::string path = (fs::path(folder.path()) / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    GrammarPackPin pin() const { return {pack.size(), digest}; }

    testing_support::TempFolder folder;
    std::vector<std::uint8_t> pack;
    std::string digest;
};

TEST_F(GrammarRulesPack, OnlyThePinnedRevisionLoads)
{
    // The build ships this very pack, pinned as the case-ending tester pins it.
    const cvgrammar::tester::ShippedPackPin shipped = cvgrammar::tester::shipped_case_pack_pin();
    EXPECT_EQ(shipped.size, pack.size());
    EXPECT_EQ(shipped.sha256, digest);
    EXPECT_TRUE(load_grammar_rules_engine(seed_pack()));

    std::vector<std::uint8_t> longer = pack;
    longer.push_back(0);
    std::vector<std::uint8_t> shorter(pack.begin(), pack.end() - 1);
    std::vector<std::uint8_t> changed = pack;
    changed[changed.size() / 2] ^= 0x01;
    EXPECT_FALSE(load_grammar_rules_engine(write_copy("longer.orqpack", longer), pin()));
    EXPECT_FALSE(load_grammar_rules_engine(write_copy("shorter.orqpack", shorter), pin()));
    EXPECT_FALSE(load_grammar_rules_engine(write_copy("changed.orqpack", changed), pin())) << "the digest is checked";
    EXPECT_FALSE(load_grammar_rules_engine((fs::path(folder.path()) / "missing.orqpack").string(), pin()));
    EXPECT_FALSE(load_grammar_rules_engine(folder.path(), pin())) << "a folder is no pack";
    // The right revision that the engine cannot read is refused too: here, a pin made for a file
    // of zeros.
    const std::vector<std::uint8_t> zeros(64, 0);
    const std::string blank = base::sha256_hex(zeros);
    EXPECT_FALSE(load_grammar_rules_engine(write_copy("zeros.orqpack", zeros), {zeros.size(), blank}));
}

TEST_F(GrammarRulesPack, ReadingsKeepTheirPlacesInTheWholeText)
{
    const auto engine = load_grammar_rules_engine(seed_pack(), pin());
    ASSERT_TRUE(engine);
    // Two sentences: the second one's words are found after the first one's end.
    const std::string text = "\u0642\u0631\u0623 \u0627\u0644\u0637\u0627\u0644\u0628\u064F "
                             "\u0627\u0644\u0643\u062A\u0627\u0628\u064E. "
                             "\u0630\u0647\u0628 \u0627\u0644\u0648\u0644\u062F \u0625\u0644\u0649 "
                             "\u0627\u0644\u0645\u062F\u0631\u0633\u0629.";
    const std::vector<GrammarRuleReading> readings = grammar_rule_readings(*engine, text);
    ASSERT_FALSE(readings.empty());
    const std::size_t second = text.find(". ") + 2;
    bool in_second = false;
    for (const GrammarRuleReading& r : readings) {
        ASSERT_LE(r.end, text.size());
        EXPECT_EQ(text.substr(r.start, r.end - r.start), r.word) << "the range is the word's own";
        EXPECT_EQ(r.source, "rule_draft_only");
        in_second = in_second || r.start >= second;
        EXPECT_EQ(r.sentence_has_harakat, r.start < second) << r.word << ": only the first sentence is vowelled";
    }
    EXPECT_TRUE(in_second);
    EXPECT_TRUE(grammar_rule_readings(*engine, "").empty());
    EXPECT_TRUE(grammar_rule_readings(*engine, "   ").empty());
}

TEST(GrammarRuleReadings, ASelectionTakesEveryWordItTouches)
{
    // Three words at bytes [0, 6), [7, 13) and [14, 20), as a sentence "abcdef ghijkl mnopqr" lays them.
    std::vector<GrammarRuleReading> readings(3);
    const char* words[] = {"first", "second", "third"};
    for (std::size_t i = 0; i < readings.size(); ++i) {
        readings[i].word = words[i];
        readings[i].start = i * 7;
        readings[i].end = i * 7 + 6;
    }
    struct Case {
        std::size_t from, to;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {0, 20, {"first", "second", "third"}},
        {5, 8, {"first", "second"}},  // the last byte of one word and the first of the next
        {6, 7, {}},                   // only the space between two words
        {8, 12, {"second"}},          // inside one word
        {13, 14, {}},
        {10, 10, {}},                 // a caret inside a word is no selection
        {19, 40, {"third"}},          // past the text's end
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        std::vector<std::string> got;
        for (const GrammarRuleReading& r : rule_readings_touching(readings, c.from, c.to))
            got.push_back(r.word);
        EXPECT_EQ(got, c.words);
    }
}

}
}
