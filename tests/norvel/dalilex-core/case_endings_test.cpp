/*
 * Feeds hand-built noun and verb analyses to analyze_word_api and checks the records that come
 * back. A noun is split into one record per case value, and its vocalised form is then cut into
 * stem, case ending and attached suffix. The pieces are read from the record's extra entries, with
 * a flag saying whether the ending is known. The small helpers build the input and read those
 * entries.
 */
#include "engines/dalilex-core/api/case_endings.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;

WordAnalysis noun(std::string vocalized, std::optional<std::string> case_ = "nom")
{
    WordAnalysis a;
    a.pos = "noun";
    a.lemma = "كِتَاب";
    a.vocalized = std::move(vocalized);
    a.case_ = std::move(case_);
    return a;
}

// The "(none)" marker keeps a missing or non-string entry apart from an entry that is present but
// empty, which several tests need to tell apart.
std::string extra_text(const WordAnalysis& a, const std::string& key)
{
    const auto found = a.extra.find(key);
    return found == a.extra.end() || !found->second.is_string() ? "(none)" : std::string(found->second.str());
}

bool known(const WordAnalysis& a) { return a.extra.at("ending_known").boolean(); }

TEST(CaseEndings, OneAnalysisPerCaseValue)
{
    WordAnalysis verb;
    verb.pos = "verb";
    // Equal verbs both survive, whereas the two equal nouns at the end of this test collapse into
    // one.
    const auto kept = analyze_word_api({verb, verb});
    EXPECT_EQ(kept.size(), 2u);

    const auto split = analyze_word_api({noun("كِتَابٍ", "acc-gen")});
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].case_, "acc");
    EXPECT_EQ(split[0].cases, std::vector<std::string>{"acc"});
    EXPECT_EQ(split[1].case_, "gen");
    // The hyphen separates values even with nothing after it: "nom-" gives "nom" and then an empty
    // case.
    const auto trailing = analyze_word_api({noun("كِتَاب", "nom-")});
    ASSERT_EQ(trailing.size(), 2u);
    EXPECT_EQ(trailing[1].case_, "");

    // With no case value, the supplied cases list is emptied and nothing is cut off, so the stem
    // keeps its tanwin.
    auto without = noun("كِتَابٌ", std::nullopt);
    without.cases = {"nom"};
    const auto none = analyze_word_api({without});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].cases.empty());
    EXPECT_EQ(extra_text(none[0], "case_ending"), "");
    EXPECT_EQ(extra_text(none[0], "ending_kind"), "");
    EXPECT_EQ(extra_text(none[0], "stem_vocalized"), "كِتَابٌ");
    EXPECT_FALSE(known(none[0]));

    // Two analyses that expand to the same record leave the first.
    EXPECT_EQ(analyze_word_api({noun("كِتَابٌ"), noun("كِتَابٌ")}).size(), 1u);
}

TEST(CaseEndings, MarksLettersAndEstimatedEndings)
{
    struct Case {
        std::string vocalized;
        std::optional<std::string> number;
        std::string ending;
        std::string kind;
        std::string stem;
    };
    // The number decides how much is cut: كِتَابَانِ loses َانِ as a dual, but only the final
    // kasra when no number is set. A shadda stays with the stem, and a final sukun is no ending.
    const Case cases[] = {
        {"كِتَابٌ", std::nullopt, "ٌ", "mark", "كِتَاب"},
        {"كِتَابًا", std::nullopt, "ًا", "mark", "كِتَاب"},
        {"كِتَاباً", std::nullopt, "اً", "mark", "كِتَاب"},
        {"ًا", std::nullopt, "ًا", "mark", ""},
        {"حَقّ", std::nullopt, "", "", "حَقّ"},
        {"حَق\u0651\u064F", std::nullopt, "\u064F", "mark", "حَق\u0651"},  // shadda, then the damma alone
        {"قُمْ", std::nullopt, "", "", "قُمْ"},
        {"فَتَى", std::nullopt, "", "estimated", "فَتَى"},
        {"قَاضِي", std::nullopt, "", "estimated", "قَاضِي"},
        {"عَصَا", std::nullopt, "", "estimated", "عَصَا"},
        {"كِتَابَانِ", std::string("dual"), "َانِ", "letters", "كِتَاب"},
        {"كِتَابَانِ", std::nullopt, "ِ", "mark", "كِتَابَان"},
        {"مُعَلِّمُونَ", std::string("plural"), "ُونَ", "letters", "مُعَلِّم"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vocalized);
        auto a = noun(c.vocalized);
        a.number = c.number;
        const auto out = analyze_word_api({a});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(extra_text(out[0], "case_ending"), c.ending);
        EXPECT_EQ(extra_text(out[0], "ending_kind"), c.kind);
        EXPECT_EQ(extra_text(out[0], "stem_vocalized"), c.stem);
        // An "estimated" ending, as in فَتَى, counts as known although its case_ending is empty.
        EXPECT_EQ(known(out[0]), !c.kind.empty());
    }
}

TEST(CaseEndings, AttachedSuffixesAndTheArticleInTheLemma)
{
    // The suffix is given without marks yet matches the vocalised tail: كِتَابُهَا splits into
    // كِتَاب, the damma and هَا.
    auto a = noun("كِتَابُهَا");
    a.suffix = "ها";
    const auto split = analyze_word_api({a});
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(extra_text(split[0], "after_ending"), "هَا");
    EXPECT_EQ(extra_text(split[0], "case_ending"), "ُ");
    EXPECT_EQ(extra_text(split[0], "stem_vocalized"), "كِتَاب");

    auto plural = noun("مُعَلِّمُونَ");
    plural.suffix = "ون";  // an inflectional suffix is never split off
    const auto kept = analyze_word_api({plural});
    EXPECT_EQ(extra_text(kept[0], "after_ending"), "(none)");
    EXPECT_EQ(extra_text(kept[0], "ending_kind"), "letters");

    // Tanwin on a word whose lemma already carries the article earns a note and makes the ending
    // unknown. With the prefix و set on the same noun, neither happens.
    auto named = noun("القَاهِرَةٌ");
    named.lemma = "القاهرة";
    const auto noted = analyze_word_api({named});
    EXPECT_EQ(extra_text(noted[0], "ending_note"), "article-in-lemma-with-tanwin");
    EXPECT_FALSE(known(noted[0]));
    named.prefix = "و";
    const auto plain = analyze_word_api({named});
    EXPECT_EQ(extra_text(plain[0], "ending_note"), "(none)");
    EXPECT_TRUE(known(plain[0]));
}

}
