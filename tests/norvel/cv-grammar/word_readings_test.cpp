#include "engines/cv-grammar/lexicon/pack.h"
#include "engines/cv-grammar/lexicon/queries.h"
#include "engines/cv-grammar/lexicon/word_readings.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::cvgrammar {
namespace {

std::string seed_path() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/lex/ar-core.pack"; }

std::vector<std::string> texts(const WordAnalysis& analysis)
{
    std::vector<std::string> out;
    for (const ReadingGroup& g : analysis.groups)
        out.push_back(g.vocalized);
    return out;
}

bool has(const std::vector<std::string>& list, const std::string& text) { return std::find(list.begin(), list.end(), text) != list.end(); }

class WordReadings : public testing::Test {
protected:
    void SetUp() override
    {
        auto opened = open_lexicon_pack(seed_path(), true);
        ASSERT_TRUE(opened) << fmt_lexicon_pack_error(opened.error());
        m_pack = std::make_unique<LexiconPack>(std::move(*opened));
    }
    LexiconPack& pack() { return *m_pack; }

private:
    std::unique_ptr<LexiconPack> m_pack;
};

TEST_F(WordReadings, BareWordsThatReadSeveralWaysAreAmbiguous)
{
    // علم: knowledge, flag, he knew, it was known, he taught.
    const auto ilm = lexicon_word_readings(pack(), "علم");
    ASSERT_TRUE(ilm);
    EXPECT_EQ(ilm->decision, Ambiguity::Ambiguous);
    EXPECT_EQ(ilm->skeleton, "علم");
    const auto ilm_forms = texts(*ilm);
    for (const char* form : {"عِلْم", "عَلَم", "عَلِمَ", "عُلِمَ", "عَلَّمَ"})
        EXPECT_TRUE(has(ilm_forms, form)) << form;
    // The nouns' case forms make one reading each, written without the ending they disagree on.
    EXPECT_FALSE(has(ilm_forms, "عِلْمٌ"));
    EXPECT_EQ(std::count_if(ilm_forms.begin(), ilm_forms.end(), [](const std::string& f) { return letter_skeleton(f) != "علم"; }), 0);

    // عالم: world or scholar, two readings parting on the middle letter.
    const auto alam = lexicon_word_readings(pack(), "عالم");
    ASSERT_TRUE(alam);
    EXPECT_EQ(alam->decision, Ambiguity::Ambiguous);
    const auto alam_forms = texts(*alam);
    EXPECT_TRUE(has(alam_forms, "عَالَم") && has(alam_forms, "عَالِم"));
    EXPECT_EQ(alam->groups.size(), 2u);
    EXPECT_DOUBLE_EQ(alam->top_share, 0.5);  // the seed's priors carry no information
}

TEST_F(WordReadings, WordsWithOneReadingOrOneVowellingAreDecided)
{
    // ذهب as gold or as he went is vowelled the same up to the ending: nothing to add for the reader.
    const auto gold = lexicon_word_readings(pack(), "ذهب");
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->decision, Ambiguity::Decided);
    EXPECT_EQ(texts(*gold), std::vector<std::string>{"ذَهَب"});
    const auto man = lexicon_word_readings(pack(), "رجل");
    ASSERT_TRUE(man);
    EXPECT_EQ(man->decision, Ambiguity::Decided);
    EXPECT_EQ(texts(*man).front(), "رَجُل");
    ASSERT_TRUE(man->groups.front().marks);
    EXPECT_EQ(*man->groups.front().marks, (std::vector<std::string>{"\u064E", "\u064F", ""}));
    // A mark on the last letter only is looked up by the same skeleton.
    const auto marked = lexicon_word_readings(pack(), "رجلٌ");
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->skeleton, "رجل");
    EXPECT_EQ(marked->groups.size(), man->groups.size());
}

TEST_F(WordReadings, AProcliticIsStrippedOnlyWhenTheWholeWordIsUnknown)
{
    // والكتب: wa and the article before كتب; after the article the verbs are not readings.
    const auto books = lexicon_word_readings(pack(), "والكتب");
    ASSERT_TRUE(books);
    EXPECT_EQ(books->prefix_letters, 3u);
    EXPECT_EQ(books->matched_skeleton, "كتب");
    EXPECT_EQ(texts(*books), std::vector<std::string>{"وَالكُتُب"});
    EXPECT_EQ(books->decision, Ambiguity::Decided);
    // وكتاب reads as wa before كتاب (book, or writers).
    const auto wa = lexicon_word_readings(pack(), "وكتاب");
    ASSERT_TRUE(wa);
    EXPECT_TRUE(has(texts(*wa), "وَكِتَاب"));
}

TEST_F(WordReadings, AOneLetterProcliticReadingJoinsTheWordsOwnReadings)
{
    // فهم: he understood, or fa before the pronoun هم (so they). With a reading of its own the word
    // is weighed with the proclitic reading beside it, under the settings that leave it open.
    const auto fahima = lexicon_word_readings(pack(), "فهم");
    ASSERT_TRUE(fahima);
    EXPECT_EQ(fahima->prefix_letters, 0u);
    const auto forms = texts(*fahima);
    EXPECT_TRUE(has(forms, "فَهِمَ"));
    ASSERT_TRUE(has(forms, "فَهُمْ"));
    EXPECT_EQ(fahima->decision, Ambiguity::Open);
    for (const ReadingGroup& g : fahima->groups)
        if (g.vocalized == "فَهُمْ") {
            ASSERT_TRUE(g.marks);
            EXPECT_EQ(*g.marks, (std::vector<std::string>{"\u064E", "\u064F", "\u0652"}));
        }
}

TEST_F(WordReadings, BadWordsGiveNothingAndOnlyCheckedWordsAreCached)
{
    const std::size_t before = pack().cache.size();
    std::string long_word;
    for (int i = 0; i < 41; ++i)
        long_word += "ك";
    for (const std::string bad : {"", "كتب1", "كتب كتب", "كِتاب", "book", long_word.c_str()})
        EXPECT_EQ(lexicon_word_readings(pack(), bad), std::nullopt) << bad;
    EXPECT_EQ(pack().cache.size(), before);
    EXPECT_EQ(lexicon_word_readings(pack(), "و"), std::nullopt);  // one letter: nothing, but remembered
    EXPECT_EQ(pack().cache.size(), before + 1);
    EXPECT_EQ(lexicon_word_readings(pack(), "قققق"), std::nullopt);
    EXPECT_EQ(pack().cache.size(), before + 2);

    // A changed setting empties the cache: the same word is judged again under it.
    const auto first = lexicon_word_readings(pack(), "كتب");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->decision, Ambiguity::Ambiguous);
    EXPECT_EQ(lexicon_word_readings(pack(), "كتب"), first);
    AmbiguitySettings lenient;
    lenient.max_uninformed_groups = 9;
    lenient.dominant_share = 0.1F;
    set_ambiguity_settings(pack(), lenient);
    EXPECT_EQ(pack().cache.size(), 0u);
    const auto again = lexicon_word_readings(pack(), "كتب");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->decision, Ambiguity::Decided);
}

ReadingRow row(std::string vocalized, std::string pos, double weight)
{
    ReadingRow r;
    r.vocalized = std::move(vocalized);
    r.pos = std::move(pos);
    r.weight = weight;
    return r;
}

TEST(AssembleWordAnalysis, TheFirstRuleThatAppliesDecides)
{
    const LookupContext uninformed{0, nullptr, false, true};
    const LookupContext informed{0, nullptr, false, false};
    struct Case {
        const char* name;
        const char* word;
        LookupContext context;
        std::vector<ReadingRow> rows;
        Ambiguity expected;
    };
    const std::vector<Case> cases = {
        {"three uninformed readings", "علم", uninformed, {row("عِلْم", "noun", 1), row("عَلَم", "noun", 1), row("عَلِمَ", "verb", 1)}, Ambiguity::Ambiguous},
        {"a dominant reading", "علم", informed, {row("عِلْم", "noun", 9), row("عَلَم", "noun", 1)}, Ambiguity::Decided},
        {"a closed-class reading", "علي", uninformed, {row("عَلَى", "preposition", 1), row("عَلِيّ", "proper-noun", 1)}, Ambiguity::Decided},
        {"one reading", "رجل", uninformed, {row("رَجُل", "noun", 1)}, Ambiguity::Decided},
        {"a clear margin", "علم", informed, {row("عِلْم", "noun", 7), row("عَلَم", "noun", 3)}, Ambiguity::Decided},
        {"close weights parting inside the word", "علم", informed, {row("عِلْم", "noun", 6), row("عَلَم", "noun", 4)}, Ambiguity::Ambiguous},
        {"endings alone are one reading", "علم", uninformed, {row("عِلْمٌ", "noun", 1), row("عِلْمِ", "noun", 1)}, Ambiguity::Decided},
    };
    for (const Case& c : cases) {
        const std::string skeleton = letter_skeleton(c.word);
        const auto got = assemble_word_analysis(c.word, skeleton, skeleton, c.context, AmbiguitySettings{}, c.rows);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->decision, c.expected) << c.name;
    }
    // A two-letter skeleton cannot be told apart by its letters.
    const auto short_word = assemble_word_analysis("حب", "حب", "حب", informed, AmbiguitySettings{},
                                                   {row("حُبّ", "noun", 6), row("حَبّ", "noun", 4)});
    ASSERT_TRUE(short_word);
    EXPECT_EQ(short_word->decision, Ambiguity::Ambiguous);
    // Rows below the weight floor, or case-only rows, never reach the groups.
    ReadingRow case_only = row("عَلَم", "noun", 1);
    case_only.ambiguity_class = "case-only";
    EXPECT_EQ(assemble_word_analysis("علم", "علم", "علم", informed, AmbiguitySettings{}, {case_only, row("عِلْم", "noun", 0.1)}), std::nullopt);
}

}
}
