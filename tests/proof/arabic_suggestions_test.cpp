#include "proof/arabic/arabic_suggestions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace calvera::proof::arabic {
namespace {

using Strings = std::vector<std::string>;

// A dictionary that accepts exactly the listed words, and counts what it was asked.
struct FakeDictionary {
    std::set<std::string> words;
    std::vector<std::string> asked;
    bool fail = false;

    PieceChecker checker()
    {
        return [this](std::span<const std::string> batch) -> std::optional<std::vector<bool>> {
            if (fail)
                return std::nullopt;
            std::vector<bool> out;
            for (const std::string& w : batch) {
                asked.push_back(w);
                out.push_back(words.contains(w));
            }
            return out;
        };
    }
};

TEST(ArabicSuggestions, ClassifiesHowACandidateDiffers)
{
    struct Case {
        const char* word;
        const char* candidate;
        ArabicEditKind kind;
    };
    const Case cases[] = {
        {"مدرسه", "مدرسة", ArabicEditKind::FinalTaMarbuta},
        {"الي", "الى", ArabicEditKind::FinalAlifMaqsura},
        {"مدرسسة", "مدرسة", ArabicEditKind::DoubledLetterDropped},
        {"مدسرة", "مدرسة", ArabicEditKind::Transposition},
        {"اكل", "أكل", ArabicEditKind::HamzaForm},
        {"ألكتاب", "الكتاب", ArabicEditKind::ArticleHamza},
        {"وألكتاب", "والكتاب", ArabicEditKind::ArticleHamza},  // through the proclitic
        {"ألكتاب", "الكتأب", ArabicEditKind::HamzaForm},     // not only the article's alif
        {"كتب", "كتاب", ArabicEditKind::LetterAdded},
        {"كتاب", "كتب", ArabicEditKind::LetterDropped},
        {"كتب", "كتل", ArabicEditKind::KeyboardNeighbour},
        {"كتب", "كتم", ArabicEditKind::Substitution},
        {"مىن", "مين", ArabicEditKind::MarksOnly},  // same match form, not at the end
        {"كَتَبَ", "كتب", ArabicEditKind::Identical},
        {"كتب", "مدرسة", ArabicEditKind::Other},
        {"book", "boot", ArabicEditKind::Substitution},  // any text is accepted
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify_arabic_edit(to_code_points(c.word), to_code_points(c.candidate)), c.kind)
            << c.word << " / " << c.candidate;
}

TEST(ArabicSuggestions, RuleCandidatesRepairTheCommonSlips)
{
    EXPECT_EQ(arabic_rule_candidates("الى"), (Strings{"إلى", "الي"}));
    EXPECT_EQ(arabic_rule_candidates("ان"), (Strings{"أن", "إن"}));
    EXPECT_EQ(arabic_rule_candidates("مدرسه"), (Strings{"مدرسة"}));
    EXPECT_EQ(arabic_rule_candidates("مدرسهُ"), (Strings{"مدرسةُ"}));  // the mark after the letter stays
    EXPECT_EQ(arabic_rule_candidates("مدرسة"), Strings{});
    EXPECT_EQ(arabic_rule_candidates("school"), Strings{});
    EXPECT_EQ(arabic_rule_candidates(""), Strings{});
    std::string long_word;
    for (int k = 0; k < 49; ++k)
        long_word += "ه";
    EXPECT_EQ(arabic_rule_candidates(long_word), Strings{});
}

TEST(ArabicSuggestions, DistanceKeyboardAndArticleClass)
{
    EXPECT_EQ(osa_distance(U"ab", U"ba"), 1u);
    EXPECT_EQ(osa_distance(U"", U"abc"), 3u);
    EXPECT_EQ(osa_distance(U"ca", U"abc"), 3u);  // no substring is edited twice
    EXPECT_EQ(osa_distance(U"كتاب", U"كتب"), 1u);

    EXPECT_TRUE(are_keyboard_neighbours(U'ب', U'ل'));
    EXPECT_TRUE(are_keyboard_neighbours(U'ض', U'ش'));   // the stagger of the second row
    EXPECT_FALSE(are_keyboard_neighbours(U'ض', U'ئ'));  // two rows apart
    EXPECT_FALSE(are_keyboard_neighbours(U'ب', U'ب'));
    EXPECT_FALSE(are_keyboard_neighbours(U'ذ', U'د'));  // not on the letter rows

    EXPECT_EQ(article_alif_class("ألكتاب", "الكتاب"), 1);
    EXPECT_EQ(article_alif_class("ألكتاب", "آلكتاب"), 2);
    EXPECT_EQ(article_alif_class("ألكتاب", "ألكتب"), 0);
    EXPECT_EQ(article_alif_class("كتاب", "أتاب"), 0);
}

TEST(ArabicSuggestions, RankingOrdersByTierArticleDistanceAndKind)
{
    // The table correction comes first, the final-letter swap next, whatever Hunspell's order.
    EXPECT_EQ(rank_arabic_suggestions("الى", {"غلى", "الي", "إلى"}), (Strings{"إلى", "الي", "غلى"}));
    // A changed article alif ranks after every other candidate of the tier, bare alif first.
    EXPECT_EQ(rank_arabic_suggestions("ألكتاب", {"آلكتاب", "الكتاب", "ألكتب"}), (Strings{"ألكتب", "الكتاب", "آلكتاب"}));
    // A one-letter prefix costs half an edit more.
    EXPECT_EQ(rank_arabic_suggestions("كتاب", {"بكتاب", "كتب"}), (Strings{"كتب", "بكتاب"}));
    // Several words, three edits away, or the letters shuffled beyond one swap: dropped.
    EXPECT_EQ(rank_arabic_suggestions("كتاب", {"كتا ب", "", "مدرسة", "كبات", "كاتب", "كتاب"}), (Strings{"كتاب", "كاتب"}));
    // Hunspell's multi-word suggestion never survives the ranking.
    EXPECT_EQ(rank_arabic_suggestions("فيالبيت", {"في البيت", "فالبيت"}), (Strings{"فالبيت"}));
}

TEST(ArabicSuggestions, RankingOfVeryLongWordsKeepsTheGivenOrder)
{
    std::string word;
    for (int k = 0; k < 49; ++k)
        word += "ب";
    Strings many;
    for (int k = 0; k < 20; ++k)
        many.push_back("x" + std::to_string(k % 18));
    Strings ranked = rank_arabic_suggestions(word, many);
    ASSERT_EQ(ranked.size(), 16u);
    EXPECT_EQ(ranked.front(), "x0");
    EXPECT_EQ(ranked.back(), "x15");
}

TEST(ArabicSuggestions, MergeKeepsOnlyPreferredRuleCandidates)
{
    Strings preferred{"غلى", "إلى"};
    Strings others{"تلى", "إلى", "والى"};
    EXPECT_EQ(merge_arabic_suggestions("الى", preferred, others, 2), (Strings{"إلى", "تلى"}));
    EXPECT_EQ(merge_arabic_suggestions("الى", Strings{"غلى"}, others, 100), (Strings{"تلى", "إلى", "والى"}));
    EXPECT_EQ(merge_arabic_suggestions("الى", preferred, others, 0), Strings{});
}

TEST(ArabicSuggestions, GeneratedCandidatesPutTheRepairsFirstAndStayBounded)
{
    // A final ta marbuta gives no rule candidate, but the generator still offers the heh form.
    Strings generated = generate_arabic_candidates("مدرسة", {});
    ASSERT_FALSE(generated.empty());
    EXPECT_EQ(generated.front(), "مدرسه");
    EXPECT_EQ(generated.size(), kMaxGeneratedCandidates);

    // The alif forms of the first letter, then the final swap.
    Strings alifs = generate_arabic_candidates("اكلى", Strings{"أكلى"});
    ASSERT_GE(alifs.size(), 3u);
    EXPECT_EQ((Strings{alifs[0], alifs[1], alifs[2]}), (Strings{"اكلي", "إكلى", "آكلى"}));
    EXPECT_EQ(std::count(alifs.begin(), alifs.end(), "أكلى"), 0);  // already known
    EXPECT_EQ(std::count(alifs.begin(), alifs.end(), "اكلى"), 0);  // the word itself

    // Marks, or more than 24 letters, leave only the rule list.
    EXPECT_LE(generate_arabic_candidates("مَدرسه", {}).size(), kMaxGeneratedWithoutEdits);
    std::string long_word;
    for (int k = 0; k < 25; ++k)
        long_word += k % 2 ? "ب" : "ت";
    EXPECT_LE(generate_arabic_candidates(long_word, {}).size(), kMaxGeneratedWithoutEdits);
    EXPECT_TRUE(generate_arabic_candidates("hello", {}).empty());
}

TEST(ArabicSuggestions, FinalListPromotesRepairsThenSplitsThenTheRest)
{
    FakeDictionary dict;
    dict.words = {"إلى", "الي", "ألي", "غلى"};
    auto list = arabic_spelling_suggestions("الى", Strings{"ألي", "غلى"}, dict.checker());
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (Strings{"إلى", "الي", "ألي", "غلى"}));

    FakeDictionary split_dict;
    split_dict.words = {"في", "البيت", "فالبيت"};
    auto split = arabic_spelling_suggestions("فيالبيت", Strings{"فالبيت", "في البيت"}, split_dict.checker());
    ASSERT_TRUE(split);
    EXPECT_EQ(*split, (Strings{"في البيت", "فالبيت"}));

    FakeDictionary broken;
    broken.fail = true;
    EXPECT_FALSE(arabic_spelling_suggestions("فيالبيت", Strings{"فالبيت"}, broken.checker()));
}

TEST(RunTogetherSplit, CutsTheWordIntoAcceptedPiecesBestFirst)
{
    FakeDictionary dict;
    dict.words = {"في", "البيت", "فيا", "لبيت", "لب", "يت", "بيت", "فيال"};
    auto splits = run_together_split_suggestions("فيالبيت", dict.checker());
    ASSERT_TRUE(splits);
    // The split with an article after its first piece, then the one that does not cut an alef-lam.
    EXPECT_EQ(*splits, (Strings{"في البيت", "فيال بيت", "فيا لبيت"}));
    // Three two-piece splits: the piece only a three-piece split ("فيا لب يت") needs was never asked.
    EXPECT_EQ(std::count(dict.asked.begin(), dict.asked.end(), "يت"), 0);
    EXPECT_EQ(std::count(dict.asked.begin(), dict.asked.end(), "فيالبيت"), 0);  // never the whole word

    FakeDictionary three;
    three.words = {"في", "ال", "بيت"};
    EXPECT_EQ(run_together_split_suggestions("فيالبيت", three.checker()), (Strings{"في ال بيت"}));

    FakeDictionary marked;
    marked.words = {"فِي", "البيت"};
    EXPECT_EQ(run_together_split_suggestions("فِيالبيت", marked.checker()), (Strings{"فِي البيت"}));
}

TEST(RunTogetherSplit, IneligibleWordsAreNotSearched)
{
    std::string forty_one;
    for (int k = 0; k < 41; ++k)
        forty_one += "ب";
    for (std::string word : {std::string("بيتي"), forty_one, std::string("فيalبيت"), std::string("في٣البيت"),
                             std::string("في البيت"), std::string("في\u200cالبيت"), std::string("\u064eفيالبيت")}) {
        FakeDictionary dict;
        EXPECT_EQ(run_together_split_suggestions(word, dict.checker()), Strings{}) << word;
        EXPECT_TRUE(dict.asked.empty()) << word;
    }
}

TEST(RunTogetherSplit, FailuresAndBudgets)
{
    FakeDictionary broken;
    broken.fail = true;
    EXPECT_FALSE(run_together_split_suggestions("فيالبيت", broken.checker()));

    // Every piece that does not reach the end is a word, none that does: all four levels run,
    // no split completes, and no piece is asked twice.
    const std::string word = "ابتثجحخدذرزسشصضطظعغفقكلمنهويءآأؤإئةٮٯٱ";
    std::vector<std::string> asked;
    PieceChecker no_endings = [&](std::span<const std::string> batch) -> std::optional<std::vector<bool>> {
        std::vector<bool> out;
        for (const std::string& p : batch) {
            asked.push_back(p);
            out.push_back(!word.ends_with(p));
        }
        return out;
    };
    EXPECT_EQ(run_together_split_suggestions(word, no_endings), Strings{});
    EXPECT_LE(asked.size(), kMaxPiecesChecked);
    EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), asked.size());

    // Time running out is not a failure: the search ends with what it has.
    FakeDictionary slow;
    slow.words = {"في", "البيت"};
    auto t = std::chrono::steady_clock::time_point{};
    SplitClock ticking = [&] {
        t += std::chrono::milliseconds(1000);
        return t;
    };
    auto late = run_together_split_suggestions("فيالبيت", slow.checker(), ticking);
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->empty());
}

}
}
