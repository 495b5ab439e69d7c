/*
 * Pins down how Arabic text is reduced to bare letters, split into words, partly shielded from
 * change, and stripped of or given vowel marks. Several of the functions answer with byte ranges
 * into UTF-8 text, so two helpers turn such ranges back into words or into the edited text before
 * comparing. The tables run each row under a trace that names its input, so a failure points at
 * the text. The last test covers the options string that is stored as a document property.
 */
#include "proof/arabic/tashkeel_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::proof {
namespace {

// The texts the ranges cover, so that a case reads as words rather than byte offsets.
std::vector<std::string> covered(std::string_view text, const std::vector<TextRange>& ranges)
{
    std::vector<std::string> out;
    for (const TextRange& range : ranges)
        out.emplace_back(text.substr(range.start, range.end - range.start));
    return out;
}

std::string removed(std::string_view text, bool keep_shadda)
{
    std::string out(text);
    const auto ranges = tashkeel_mark_removal_ranges(text, keep_shadda);
    // Erasing from the last range backwards keeps the offsets of the earlier ranges valid. Going
    // forwards, deleting {2, 4} first would move a later {6, 10} to {4, 8}. This needs ranges that
    // are in ascending order and do not overlap.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        out.erase(it->start, it->end - it->start);
    return out;
}

TEST(LetterSkeleton, FoldsAlefFormsAndDropsMarks)
{
    struct Case {
        std::string_view text;
        std::string_view skeleton;
    };
    // Alef with hamza, madda or wasla becomes bare alef and alef maqsura becomes ya, while hamza
    // on waw and ta marbuta stay. Tatweel is dropped like a mark, the single character U+FDF2
    // opens into four letters, and both sets of eastern digits become ASCII.
    const Case cases[] = {
        {"كِتَابٌ", "كتاب"},
        {"أَحْمَد", "احمد"},
        {"إِلَى", "الي"},
        {"آمَنَ", "امن"},
        {"ٱلْحَمْدُ", "الحمد"},
        {"كـتـاب", "كتاب"},
        {"\uFDF2", "الله"},
        {"سُؤَال", "سؤال"},
        {"مَدْرَسَة", "مدرسة"},
        {"٢٠٢٦", "2026"},
        {"۱۲", "12"},
        {"book", "book"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(letter_skeleton(c.text), c.skeleton);
    }
}

TEST(TashkeelWords, SplitAtEverythingButArabicLettersAndMarks)
{
    EXPECT_EQ(covered("ذَهَبَ الوَلَدُ، إلى المدرسة.", split_tashkeel_words("ذَهَبَ الوَلَدُ، إلى المدرسة.")),
              (std::vector<std::string>{"ذَهَبَ", "الوَلَدُ", "إلى", "المدرسة"}));
    // A digit ends a word even without a space: مقالة٣ yields مقالة alone, and neither 2026 nor
    // abc yields a word.
    EXPECT_EQ(covered("في 2026 كتبتُ abc مقالة٣", split_tashkeel_words("في 2026 كتبتُ abc مقالة٣")),
              (std::vector<std::string>{"في", "كتبتُ", "مقالة"}));
    // A word may begin with a mark, and one that ends the text runs to its end.
    EXPECT_EQ(covered(" َكتب", split_tashkeel_words(" َكتب")), (std::vector<std::string>{"َكتب"}));
    EXPECT_TRUE(split_tashkeel_words("").empty());
    EXPECT_TRUE(split_tashkeel_words("hello, world").empty());
}

TEST(TashkeelWordSpans, KeepTheDivineNameAndTheFormulas)
{
    struct Case {
        std::string_view text;
        std::vector<std::string> kept;
    };
    // A formula is one span, spaces included. The divine name counts only as a whole word, so the
    // prefixed والله and لله give nothing. محمد is kept before U+FDFA or with رسول الله after it,
    // but not before an ordinary word, and a word carrying the Quranic mark U+06D6 is kept with
    // that mark.
    const Case cases[] = {
        {"بسم الله الرحمن الرحيم", {"بسم الله الرحمن الرحيم"}},
        {"بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ", {"بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ"}},
        // A comma breaks the phrase: only the divine name is kept.
        {"بسم الله، الرحمن الرحيم", {"الله"}},
        {"قال والله لله", {}},
        {"\uFDF2", {"\uFDF2"}},
        {"قال محمد \uFDFA للناس", {"محمد"}},
        {"محمد قال", {}},
        {"قرأ يَعْلَمُونَ\u06D6 الآية", {"يَعْلَمُونَ\u06D6"}},
        {"الله أكبر الله أكبر", {"الله أكبر الله أكبر"}},
        {"أشهد أن لا إله إلا الله وأن محمدا رسول الله", {"أشهد أن لا إله إلا الله", "محمدا رسول الله"}},
        {"النبي صلى الله عليه وسلم قال", {"صلى الله عليه وسلم"}},
        {"ذهب الطالب إلى المدرسة", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(covered(c.text, tashkeel_word_spans(c.text)), c.kept);
    }
}

TEST(TashkeelMarkRemoval, DeletesVowelMarksAfterLettersOnly)
{
    struct Case {
        std::string_view text;
        bool keep_shadda;
        std::string_view after;
    };
    // The flag decides about shadda alone: the same word becomes مدّرّس with it set and مدرس
    // without, and the other vowel marks go either way.
    const Case cases[] = {
        {"مُدَّرِّس", true, "مدّرّس"},
        {"مُدَّرِّس", false, "مدرس"},
        {"ذَهَبَ الطَّالِبُ إِلَى المَدْرَسَةِ", false, "ذهب الطالب إلى المدرسة"},
        // A mark after a space, a digit or a Latin letter stays.
        {"قال َ 1ً aُ", false, "قال َ 1ً aُ"},
        // The superscript alef goes; the madda (U+0653) and Quranic marks stay and keep the word going.
        {"هٰذَا", false, "هذا"},
        {"آمَنُوا", false, "آمنوا"},
        {"\u0627\u0653مَنُوا", false, "\u0627\u0653منوا"},
        // Marks on the divine name and inside the basmala are kept.
        {"قَالَ اللَّهُ", false, "قال اللَّهُ"},
        {"بِسْمِ اللَّهِ الرَّحْمَنِ الرَّحِيمِ كَتَبَ", false, "بِسْمِ اللَّهِ الرَّحْمَنِ الرَّحِيمِ كتب"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(removed(c.text, c.keep_shadda), c.after);
    }
    // Neighbouring marks are one range: shadda and fatha on one letter.
    const std::string_view word = "مُدَّ";
    // Each letter and mark here takes two bytes. The damma after the first letter is bytes 2 to 4;
    // the second letter fills 4 to 6, and its shadda and fatha together fill 6 to 10.
    EXPECT_EQ(tashkeel_mark_removal_ranges(word, false),
              (std::vector<TextRange>{{2, 4}, {6, 10}}));
}

TEST(CompareLetterSkeletons, AcceptsOnlyChangedVowelMarks)
{
    struct Case {
        std::string_view word;
        std::string_view proposed;
        bool accepted;
    };
    std::string forty_one;
    for (int i = 0; i < 41; ++i)
        forty_one += "ب";
    // The same 41 letters with a fatha on each, so the refusal in the table is about length and
    // not about differing letters.
    std::string forty_one_marked;
    for (int i = 0; i < 41; ++i)
        forty_one_marked += "بَ";
    // The letters must match exactly and some mark must differ, so an unchanged word is refused.
    // Marks already present may be replaced, as in كَتب to كُتِبَ. Alef forms are not folded here
    // as letter_skeleton folds them: أحمد against احمد is a changed letter.
    const Case cases[] = {
        {"كتاب", "كِتَابٌ", true},
        {"كتاب", "كتاب", false},
        {"أحمد", "احمد", false},
        {"أحمد", "أَحْمَدُ", true},
        {"كتاب", "كـتاب", false},
        {"كتاب", "كِتَابa", false},
        {"كتاب", "كتاب١", false},
        {"كتاب", "كُتُب", false},
        {"مدرس", "مُدَرِّسٌ", true},
        {"كَتب", "كُتِبَ", true},
        {"", "كِتَاب", false},
        {forty_one, forty_one_marked, false},
        {"پدر", "پِدَر", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " / " + std::string(c.proposed));
        EXPECT_EQ(compare_letter_skeletons(c.word, c.proposed), c.accepted);
    }
}

TEST(ApplyFormMarks, LaysTheMarksOntoTheDocumentsLetters)
{
    struct Case {
        std::string_view word;
        std::string_view proposed;
        std::optional<std::string> result;
    };
    // Five bytes, then 14 for each repeat, pass 200 after fourteen repeats: 201 bytes, or 101
    // characters. The exact limit is tried after the table.
    std::string fifty_seven = "وَ ";
    while (fifty_seven.size() < 200)
        fifty_seven += "كِتَابٍ";
    // Letters come from the word and marks from the proposal: أحمد with اَحْمَد gives أَحْمَد, its
    // hamza intact. A space is bridged after the single letter و, but not after ال or between the
    // letters of كتاب. The divine name is refused even though its letters match.
    const Case cases[] = {
        {"كتاب", "كِتَابٌ", "كِتَابٌ"},
        {"أحمد", "اَحْمَد", "أَحْمَد"},
        {"وكتاب", "وَ كِتَابٍ", "وَكِتَابٍ"},
        {"الكتاب", "ال كِتَاب", std::nullopt},
        {"كـتاب", "كِتَاب", std::nullopt},
        {"كتاب", "كُتُب", std::nullopt},
        {"الله", "اللَّهُ", std::nullopt},
        {"كَتب", "كُتِبَ", "كُتِبَ"},
        {"إلى", "اِلَى", "إِلَى"},
        {"كتاب", "كِ تَ ابٌ", std::nullopt},
        {"كتاب", "", std::nullopt},
        {"كتاب", fifty_seven, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " / " + std::string(c.proposed));
        EXPECT_EQ(apply_form_marks(c.word, c.proposed), c.result);
    }
    // 57 characters refused even where the letters would fit; 56 taken.
    std::string word = "و";
    std::string proposed = "وَ";
    // One letter and 27 more, each with a fatha, make 56 characters of two bytes, 112 bytes in
    // all. The plain letter added to both strings afterwards is the 57th character, and its
    // letters still match.
    for (int i = 0; i < 27; ++i) {
        word += "ب";
        proposed += "بَ";
    }
    ASSERT_EQ(proposed.size() / 2, 56U);
    EXPECT_EQ(apply_form_marks(word, proposed), proposed);
    EXPECT_EQ(apply_form_marks(word + "ب", proposed + "ب"), std::nullopt);
}

TEST(TashkeelOptions, ReadTheDocumentPropertyValue)
{
    struct Case {
        std::string_view value;
        TashkeelOptions options;
    };
    // Only the value 1 turns an option on; true and yes do not. Spaces around the value or before
    // the key are ignored, but a space between key and equals sign makes the key unknown. Keys are
    // case sensitive, unknown ones are skipped, and 1 followed by 0 for the same key reads as off.
    const Case cases[] = {
        {"keepShadda=1;caseEndings=0", {true, false}},
        {"keepShadda=0;caseEndings=1", {false, true}},
        {"keepShadda =1; caseEndings=1 ", {false, true}},
        {"  keepShadda= 1 ;caseEndings=\t1", {true, true}},
        {"keepShadda=true;caseEndings=yes", {false, false}},
        {"KEEPSHADDA=1", {false, false}},
        {"caseEndings=1;caseEndings=0", {false, false}},
        {"", {false, false}},
        {"keepShadda;caseEndings=1;other=1", {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        EXPECT_EQ(parse_tashkeel_options(c.value), c.options);
    }
    // All four combinations must survive writing and reading back, so a change to the written form
    // needs a matching change in the parser.
    for (bool keep : {false, true}) {
        for (bool endings : {false, true}) {
            const TashkeelOptions options{keep, endings};
            EXPECT_EQ(parse_tashkeel_options(tashkeel_options_value(options)), options);
        }
    }
    EXPECT_EQ(tashkeel_options_value({true, false}), "keepShadda=1;caseEndings=0");
}

}
}
