#include "engines/cv-grammar/lexicon/marks.h"
#include "engines/cv-grammar/lexicon/reading_display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::cvgrammar {
namespace {

using M = MarkCode;

TEST(LetterSkeleton, KeepsOnlyTheLettersFolded)
{
    const std::pair<std::string, std::string> cases[] = {
        {"كِتَـابٌ\u200F", "كتاب"},           // marks, tatweel and a direction mark dropped
        {"\u0623\u0625\u0622\u0671", "اااا"},  // hamza seats, madda and wasla fold to bare alef
        {"على", "علي"},                        // alef maqsura reads as yeh
        {"مدرسة مؤمن", "مدرسة مؤمن"},          // teh marbuta, waw with hamza and the space stay
        {"\u0663\u06F3", "33"},
        {"\uFDF2", "الله"},
        {"سمو\u0670ات", "سموات"},
    };
    for (const auto& [text, skeleton] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(letter_skeleton(text), skeleton);
    }
}

TEST(LetterCounts, MarksOnInnerLettersAndTheLigature)
{
    EXPECT_EQ(letter_count("كِتَـابٌ\u200F"), 4u);
    EXPECT_TRUE(skeleton_keeps_letter_count("كتاب"));
    EXPECT_FALSE(skeleton_keeps_letter_count("في \uFDF2"));
    EXPECT_FALSE(has_internal_marks("كتابٌ"));  // a case ending only
    EXPECT_TRUE(has_internal_marks("مدّة"));
    EXPECT_FALSE(has_internal_marks("\u064Eكتاب"));  // before the first letter
}

TEST(LetterMarkSets, OneEntryPerLetterWithDistinctCodes)
{
    EXPECT_EQ(letter_mark_sets("\u064Eب\u0651\u064E"), (LetterMarkSets{{M::Shadda, M::Fatha}}));
    EXPECT_EQ(letter_mark_sets("بَََ"), (LetterMarkSets{{M::Fatha}}));
    EXPECT_EQ(letter_mark_sets("كـِ\u0654ت"), (LetterMarkSets{{M::Kasra}, {}}));  // tatweel and an uncoded mark passed over
    EXPECT_EQ(mark_list("رَجُل", 3), (std::vector<MarkAt>{{0, M::Fatha}, {1, M::Damma}}));
    EXPECT_EQ(mark_list("رجل", 3), std::vector<MarkAt>{});
    EXPECT_EQ(mark_list("رجلا", 3), std::nullopt);
}

TEST(ApplyMarksAtLetter, AddsInCodeOrderAndRefusesClashes)
{
    struct Case {
        std::string text;
        std::uint64_t letter;
        std::vector<MarkCode> marks;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"بِ", 0, {M::Fatha}, std::nullopt},               // a second vowel
        {"ب\u064E", 0, {M::Shadda}, "ب\u0651\u064E"},                     // shadda written before the fatha
        {"ب", 0, {M::Fatha, M::Kasra}, std::nullopt},      // two vowels in one call
        {"أ\u0654ب", 0, {M::Fatha}, "أ\u064E\u0654ب"},     // an uncoded mark stays after the added ones
        {"كتب", 1, {M::Sukun}, "كتْب"},
        {"كتب", 3, {M::Fatha}, std::nullopt},              // no such letter
        {"كَتب", 0, {M::Fatha}, "كَتب"},                   // already there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.letter));
        EXPECT_EQ(apply_marks_at_letter(c.text, c.letter, c.marks), c.expected);
    }
}

TEST(TransferMarks, CarriesAFormOntoTheWordsLetters)
{
    EXPECT_EQ(transfer_marks("أكل", "اَكَلَ"), std::optional<std::string>("أَكَلَ"));
    // Fatha typed before shadda comes out in code order; a word in that order is unchanged.
    EXPECT_EQ(transfer_marks("ع\u0651\u064Eلم", "ع\u0651\u064Eلم"), std::optional<std::string>("ع\u0651\u064Eلم"));
    EXPECT_EQ(transfer_marks("ع\u064E\u0651لم", "ع\u064E\u0651لم"), std::optional<std::string>("ع\u0651\u064Eلم"));
    EXPECT_EQ(transfer_marks("كتب", "كَتَبَ"), std::optional<std::string>("كَتَبَ"));
    EXPECT_EQ(transfer_marks("كتب", "كُتُبٌا"), std::nullopt);  // another letter count
    EXPECT_EQ(transfer_marks("كتب", "كَتَمَ"), std::nullopt);   // another letter
    EXPECT_EQ(transfer_marks("كتبُ", "كَتَبَ"), std::nullopt);  // the word's own ending clashes
}

TEST(ComposeProcliticReadings, PutsTheProcliticVowelOnTheWholeWord)
{
    const PackReading pen{.id = 7, .form_id = 3, .vocalized = "قَلَمٍ", .pos = "noun", .gloss_en = "pen", .best_mark = "x", .prior = 0.5};
    const PackReading other{.vocalized = "قَلْبٍ", .prior = 0.5};  // another word: its letters do not fit
    const auto got = compose_proclitic_readings({pen, other}, U'\u0628', U'\u0650', "بقلم");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].vocalized, "بِقَلَمٍ");
    EXPECT_EQ(got[0].id, std::nullopt);
    EXPECT_EQ(got[0].form_id, std::nullopt);
    EXPECT_EQ(got[0].best_mark, std::nullopt);
    EXPECT_EQ(got[0].gloss_en, "pen");
    EXPECT_EQ(got[0].prior, 0.5);
}

std::optional<std::vector<MarkAt>> marks_of(const char* form) { return mark_list(form, 3); }

TEST(DistinguishingMarks, TheFewestMarksThatSingleAReadingOut)
{
    // عِلْم / عَلَم: the first letter's vowel tells them apart, not the second or the ending.
    {
        const std::vector lists = {marks_of("عِلْمٌ"), marks_of("عَلَمٌ")};
        EXPECT_EQ(distinguishing_marks(lists, 0, 3), (std::vector<MarkAt>{{0, M::Kasra}}));
        EXPECT_EQ(distinguishing_marks(lists, 1, 3), (std::vector<MarkAt>{{0, M::Fatha}}));
    }
    // Parting on the second letter and on the last: the inner mark is chosen.
    {
        const std::vector lists = {marks_of("كَتَبَ"), marks_of("كَتِبِ")};
        EXPECT_EQ(distinguishing_marks(lists, 0, 3), (std::vector<MarkAt>{{1, M::Fatha}}));
    }
    // Every mark of the first is shared with some other reading; only fatha on letter 1 with
    // sukun on letter 2 is held by no single other reading.
    {
        const std::vector lists = {marks_of("قَطَعْ"), marks_of("قَطَعِ"), marks_of("قَطْعْ")};
        EXPECT_EQ(distinguishing_marks(lists, 0, 3), (std::vector<MarkAt>{{1, M::Fatha}, {2, M::Sukun}}));
    }
    // A reading with another letter count has no list and no marks.
    {
        const std::vector lists = {mark_list("كُتَّابٌا", 3), marks_of("كِتَب")};
        EXPECT_TRUE(distinguishing_marks(lists, 0, 3).empty());
        EXPECT_EQ(distinguishing_marks(lists, 1, 3), (std::vector<MarkAt>{{0, M::Kasra}}));
    }
    // Identical readings cannot be told apart.
    {
        const std::vector lists = {marks_of("كَتَبَ"), marks_of("كَتَبَ")};
        EXPECT_TRUE(distinguishing_marks(lists, 0, 3).empty());
    }
}

WordReadings judged(std::string surface, std::vector<std::pair<std::string, std::vector<MarkAt>>> readings, std::uint64_t prefix = 0)
{
    WordReadings out;
    out.surface = std::move(surface);
    out.prefix_letters = prefix;
    for (auto& [form, marks] : readings) {
        WordReading r;
        r.vocalized = form;
        r.marks = marks;
        out.readings.push_back(std::move(r));
    }
    return out;
}

TEST(FormTextForReading, TheSurfaceWithTheReadingsMarks)
{
    const WordReadings w = judged("علم", {{"عِلْم", {{0, M::Kasra}}}, {"عَلَم", {{0, M::Fatha}, {1, M::Fatha}}}, {"عِلْم", {}}});
    EXPECT_EQ(form_text_for_reading(w, 0), "عِلم");
    EXPECT_EQ(form_text_for_reading(w, 1), "عَلَم");
    EXPECT_EQ(form_text_for_reading(w, 2), "علم");  // no marks
    EXPECT_EQ(form_text_for_reading(w, 3), "علم");  // past the end
    const WordReadings clash = judged("عُلم", {{"عِلْم", {{0, M::Kasra}}}});
    EXPECT_EQ(form_text_for_reading(clash, 0), "عُلم");
    EXPECT_EQ(apply_reading_marks("عِلم", w.readings[0]), std::nullopt);  // nothing changes
}

TEST(ReadingSegments, FlagsTheDistinguishingMarksInTheForm)
{
    const WordReadings plain = judged("علم", {{"عِلْم", {}}});
    EXPECT_EQ(reading_segments(plain, 0), (std::vector<ReadingSegment>{{"عِلْم", false}}));
    const WordReadings marked = judged("كتب", {{"كَتَبَ", {{1, M::Fatha}}}});
    EXPECT_EQ(reading_segments(marked, 0), (std::vector<ReadingSegment>{{"كَت", false}, {"\u064E", true}, {"بَ", false}}));
    // After a stripped prefix the positions count the reading's own letters; marks on the prefix go.
    const WordReadings prefixed = judged("والكتب", {{"كُتُب", {{1, M::Fatha}, {4, M::Damma}}}}, 3);
    EXPECT_EQ(reading_segments(prefixed, 0), (std::vector<ReadingSegment>{{"كُت", false}, {"\u064F", true}, {"ب", false}}));
    EXPECT_TRUE(reading_segments(marked, 1).empty());
}

TEST(ShortGloss, TheFirstTwoSensesTrimmed)
{
    const std::pair<std::string, std::string> cases[] = {
        {"  ; knowledge ;science; learning", "knowledge; science"},
        {" ;\u3000; ", ""},
        {"  a flag\t", "a flag"},
        {"", ""},
    };
    for (const auto& [gloss, expected] : cases) {
        SCOPED_TRACE(gloss);
        WordReading r;
        r.gloss_en = gloss;
        EXPECT_EQ(short_gloss(r), expected);
    }
}

TEST(RefreshProcliticMarks, ProcliticReadingsKeepAllTheirMarks)
{
    WordReadings w = judged("فهم", {{"فَهِمَ", {{1, M::Kasra}}}, {"فَهُمْ", {{1, M::Damma}}}});
    PackReading proclitic;
    proclitic.vocalized = "فَهُمْ";
    refresh_proclitic_marks(w, reading_forms({proclitic}));
    EXPECT_EQ(w.readings[0].marks, (std::vector<MarkAt>{{1, M::Kasra}}));
    EXPECT_EQ(w.readings[1].marks, (std::vector<MarkAt>{{0, M::Fatha}, {1, M::Damma}, {2, M::Sukun}}));
}

}
}
