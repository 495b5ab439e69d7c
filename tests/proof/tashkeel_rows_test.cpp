#include "proof/arabic/tashkeel_rows.h"

#include "proof/arabic/tashkeel_text.h"

#include <gtest/gtest.h>

namespace calvera::proof {
namespace {

// Each word of the text with the candidates given for it, by the word as written.
std::vector<TashkeelWordEntry> entries_for(std::string_view text,
                                           const std::vector<std::pair<std::string, std::vector<std::string>>>& given)
{
    std::vector<TashkeelWordEntry> out;
    for (const TextRange& range : split_tashkeel_words(text)) {
        const std::string word(text.substr(range.start, range.end - range.start));
        for (const auto& [written, candidates] : given) {
            if (written == word)
                out.push_back({range.start, range.end, candidates});
        }
    }
    return out;
}

std::vector<std::string> forms_of(const TashkeelRow& row)
{
    std::vector<std::string> out;
    for (const TashkeelOption& option : row.options)
        out.push_back(option.form);
    return out;
}

ReadingInfo glossary(std::string_view, std::string_view form)
{
    if (form == "كِتَابٌ" || form == "كِتَاب" || form == "كِتَابِ")
        return {"book", 12};
    if (form == "كُتِبَ")
        return {"was written", 3};
    return {};
}

TEST(LetterMarkSets, OneEntryPerLetterWithItsDistinctMarks)
{
    using M = MarkCode;
    EXPECT_EQ(letter_mark_sets("مُدَرِّسٌ"), (std::vector<std::vector<M>>{{M::Damma}, {M::Fatha}, {M::Kasra, M::Shadda}, {M::Dammatan}}));
    // Tatweel and the madda belong to no letter; a mark before the first letter is dropped.
    EXPECT_EQ(letter_mark_sets("َكـتَاب"), (std::vector<std::vector<M>>{{}, {M::Fatha}, {}, {}}));
    EXPECT_EQ(letter_mark_sets("هٰذَا"), (std::vector<std::vector<M>>{{M::SuperscriptAlef}, {M::Fatha}, {}}));
    EXPECT_TRUE(letter_mark_sets("").empty());
}

TEST(FinalMarks, CompareTheLastLetters)
{
    EXPECT_TRUE(final_marks_differ("كتاب", "كِتَابٌ"));
    EXPECT_FALSE(final_marks_differ("كتاب", "كِتَاب"));
    EXPECT_FALSE(final_marks_differ("", ""));
    EXPECT_TRUE(final_marks_differ("", "كِتَاب"));
    EXPECT_FALSE(final_marks_differ("كتابُ", "كِتَابُ"));
}

TEST(TashkeelRows, OfferOnlyChangedMarksOnBareUnprotectedWords)
{
    const std::string text = "قرأ الطالبُ كتاب الله في المكتبة";
    const auto words = entries_for(text, {
                                             {"قرأ", {"قَرَأَ", "قَرَأَ", "قُرِئَ", "قرأ"}},
                                             {"الطالبُ", {"الطَّالِبُ"}},
                                             {"كتاب", {"كِتَابٌ", "كِتَاب", "كُتُب", "كِتَابa"}},
                                             {"الله", {"اللَّهِ"}},
                                             {"المكتبة", {"المَكْتَبَةِ", "المكـتبة"}},
                                         });
    // Without case endings a form may not mark the last letter: only كِتَاب is left.
    const auto rows = build_tashkeel_rows(text, words, glossary, false, {});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].word, "كتاب");
    EXPECT_EQ(rows[0].skeleton, "كتاب");
    EXPECT_EQ(rows[0].options, (std::vector<TashkeelOption>{{"كِتَاب", "book", 12, false}}));
    EXPECT_EQ(text.substr(rows[0].start, rows[0].end - rows[0].start), "كتاب");
    EXPECT_FALSE(rows[0].hint);

    // With case endings every fitting form is offered once, and the genitive after في brings the hint;
    // the marked word, the divine name and forms with other letters or a tatweel give nothing.
    const auto with_endings = build_tashkeel_rows(text, words, glossary, true, {});
    ASSERT_EQ(with_endings.size(), 3U);
    EXPECT_EQ(forms_of(with_endings[0]), (std::vector<std::string>{"قَرَأَ"}));
    EXPECT_EQ(forms_of(with_endings[1]), (std::vector<std::string>{"كِتَابٌ", "كِتَاب"}));
    EXPECT_EQ(with_endings[2].word, "المكتبة");
    EXPECT_EQ(with_endings[2].hint, "في");

    const auto ambiguous = build_ambiguous_tashkeel_rows(text, words, glossary, true, {});
    ASSERT_EQ(ambiguous.size(), 3U);
    EXPECT_EQ(ambiguous[0].second, "ambiguous");

    // A range that is not a character range of the text is skipped.
    const auto broken = build_tashkeel_rows(text, {{1, 4, {"قَرَأَ"}}, {0, 999, {"قَرَأَ"}}}, glossary, true, {});
    EXPECT_TRUE(broken.empty());
}

TEST(TashkeelRows, WhatWasLearntReordersAddsAndRemoves)
{
    const std::string text = "درس الطالب";
    TashkeelEntries learning;
    learning["درس"]["دَرَسَ"] = {5, 0, 0};      // score 5
    learning["درس"]["دُرِسَ"] = {0, 3, 0};      // score -3: removed
    learning["درس"]["دَرَّسَ"] = {0, 2, 0};      // score -2: kept, sorted as 0
    learning["درس"]["دَرْسُ"] = {0, 0, 1};      // typed by the user: added, learnt
    learning["درس"]["دَرْسٌ"] = {2, 0, 0};      // score 2
    const auto words = entries_for(text, {{"درس", {"دَرَّسَ", "دُرِسَ", "دَرْسٌ", "دَرَسَ", "دِرْس"}}});
    const auto rows = build_tashkeel_rows(text, words, nullptr, true, learning);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(forms_of(rows[0]), (std::vector<std::string>{"دَرَسَ", "دَرْسٌ", "دَرْسُ", "دَرَّسَ", "دِرْس"}));
    std::vector<bool> learned;
    for (const TashkeelOption& option : rows[0].options)
        learned.push_back(option.learned);
    EXPECT_EQ(learned, (std::vector<bool>{true, true, true, false, false}));

    // A word without engine candidates still gets the form the user typed.
    TashkeelEntries typed;
    typed["طالب"]["طَالِبٌ"] = {0, 0, 1};
    const auto only_learnt = build_tashkeel_rows("جاء طالب", entries_for("جاء طالب", {{"طالب", {}}}), nullptr, true, typed);
    ASSERT_EQ(only_learnt.size(), 1U);
    EXPECT_EQ(only_learnt[0].options, (std::vector<TashkeelOption>{{"طَالِبٌ", "", 0, true}}));

    // An empty store leaves the engine order.
    std::vector<TashkeelOption> options = {{"دَرْسٌ", "", 0, false}, {"دَرَسَ", "", 0, false}};
    apply_tashkeel_learning({}, "درس", "درس", options);
    EXPECT_EQ(options[0].form, "دَرْسٌ");
}

TEST(TashkeelRows, TheHintNeedsAGoverningPrepositionRightBefore)
{
    const std::vector<TashkeelOption> genitive = {{"الكِتَابِ", "", 0, false}};
    const std::vector<TashkeelOption> other = {{"الكِتَابَ", "", 0, false}, {"الكِتَابُ", "", 0, false}};
    struct Case {
        std::string_view text;
        const std::vector<TashkeelOption>* options;
        std::optional<std::string> hint;
    };
    const Case cases[] = {
        {"في الكتاب", &genitive, "في"},
        {"في، الكتاب", &genitive, std::nullopt},
        {"في الكتاب", &other, std::nullopt},
        {"الى الكتاب", &genitive, "الى"},
        {"عَلَى الكتاب", &genitive, "عَلَى"},
        {"علي الكتاب", &genitive, "علي"},
        {"مِنَ الكتاب", &genitive, "مِنَ"},
        {"قرأ الكتاب", &genitive, std::nullopt},
        {"الكتاب", &genitive, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const std::size_t start = c.text.rfind("الكتاب");
        EXPECT_EQ(preceding_preposition_hint(c.text, start, *c.options), c.hint);
    }
}

}
}
