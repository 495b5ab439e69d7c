/*
 * Asks for the readings of one word at a time and checks that the expected reading is among those
 * in the answer's best tier. Each table row gives a word, the field and spelling to look for, its
 * part of speech and the kinds of pieces it should be cut into. The loop takes the first reading
 * that agrees on tier, spelling, part of speech and, where given, cell, and only then compares its
 * pieces. The sentence never reaches the query, so a reading that context would choose has to
 * stand in the best tier on the word's own evidence.
 */
#include "readings_query_fixtures.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::dalilex::readings_test {
namespace {

// Words of real sentences, written as they are usually written (without marks): the reading a
// grammarian gives the word in its sentence must be among the answer's best-tier readings, with the
// word cut into the pieces that reading implies.
TEST(ReadingsQuery, WordsOfRealSentences)
{
    // Rows fill this struct by position, so the order of the fields is the order of the columns,
    // and a new field belongs at the end with a default. The cell is last for that reason: rows
    // for verbs, particles and names stop after the pieces and get a null cell, which switches the
    // cell check off.
    struct Case {
        // Only printed when a check fails, to show which use of the word was meant. In المعلم يعلم
        // التلاميذ the verb is عَلَّمَ, yet the query sees يعلم alone, so the best tier must offer
        // that verb whatever other readings it holds.
        const char* sentence;
        // The whole input of the query, with any attached conjunction, preposition or pronoun left
        // on. Marks are passed on as typed, so وَذَهَبَ tests marked input where وكتبت tests bare
        // input.
        const char* word;
        // The name of the field in the reading that is compared with the value. A verb is looked
        // up by its lemma, the past form, because that stays the same through tense and person:
        // يدرسون and درس would both give دَرَسَ.
        const char* key;    // "lemma" for verbs, "vocalized" for closed-class words, names and nouns
        // What the spelling covers depends on the kind of word. A name is given without its
        // prefix, so وأحمد expects أَحْمَد, while a noun keeps it, so والمعلمون expects
        // وَالمُعَلِّمون, and a particle keeps its pronoun, as in إِلَيْكَ. Nouns carry no case
        // ending, and the endings ون and ات are left unmarked.
        const char* value;
        // Must match exactly, and is needed beside the spelling because words of different kinds
        // can be vocalized alike, as the name حَسَن and the adjective حَسَن are. Note that عند is
        // expected as zarf, not as particle.
        const char* pos;
        // The kinds of the pieces from the start of the word to its end; number and order both
        // count. For فقابلناه that is prefix ف, stem قابل, subject نا and object ه. The object
        // pronoun of a verb is pronoun_object, while a pronoun on a particle or noun is
        // pronoun_possessive, as in منهم and مكتبه.
        std::vector<std::string> pieces;
        // A noun derived from a verb is the lexeme of its root and derivation cell (verb class and
        // kind of noun), so the cell is checked beside the spelling.
        const char* cell = nullptr;
    };
    // The usual cut of a noun with its article. It also serves للطلاب, where the preposition and
    // the article make one prefix piece, unlike بالمدرسة, which is cut into two prefixes and a
    // stem.
    const std::vector<std::string> article{"prefix", "stem"};
    // The word is one piece. This includes present verbs without an ending, such as يلعب and نعمل,
    // whose first letter belongs to the stem, and الذي, whose opening ال is not cut off as an
    // article.
    const std::vector<std::string> stem{"stem"};
    // A verb whose ending stands for its subject, as in ركبوا, زرعنا and يدرسون. The ت of a bare
    // past such as سمعت is not listed this way: those rows expect a suffix, the mark of the
    // feminine, and كتبتا has both, the suffix ت and then the subject ا.
    const std::vector<std::string> subject{"stem", "pronoun_subject"};
    // One row for each word tested, so a sentence comes back when several of its words are. In the
    // noun rows a regular ending does not change the cell: المعلم, معلمان and والمعلمون all expect
    // cell:4:4:101:1 and differ only in their pieces. A broken plural has a cell of its own:
    // الطالب is cell:1:1:101:1 but الطلاب is cell:1:1:101:3.
    const Case cases[] = {
        {"ذهب الولد إلى المدرسة", "ذهب", "lemma", "ذَهَبَ", "verb", stem},
        {"ذهب الولد إلى المدرسة", "إلى", "vocalized", "إِلَى", "particle", stem},
        {"كتب الطالب الدرس", "كتب", "lemma", "كَتَبَ", "verb", stem},
        {"الطلاب يدرسون في المكتبة", "يدرسون", "lemma", "دَرَسَ", "verb", subject},
        {"الطلاب يدرسون في المكتبة", "في", "vocalized", "فِي", "particle", stem},
        {"فذهبوا إلى السوق", "فذهبوا", "lemma", "ذَهَبَ", "verb", {"prefix", "stem", "pronoun_subject"}},
        {"سيكتبون الرسائل غدا", "سيكتبون", "lemma", "كَتَبَ", "verb", {"prefix", "stem", "pronoun_subject"}},
        {"جاء ليكتب الدرس", "ليكتب", "lemma", "كَتَبَ", "verb", {"prefix", "stem"}},
        {"فضربه أبوه", "فضربه", "lemma", "ضَرَبَ", "verb", {"prefix", "stem", "pronoun_object"}},
        {"لم يفهموا الدرس", "لم", "vocalized", "لَمْ", "particle", stem},
        {"لم يفهموا الدرس", "يفهموا", "lemma", "فَهِمَ", "verb", subject},
        {"وكتبت الرسالة", "وكتبت", "lemma", "كَتَبَ", "verb", {"prefix", "stem", "suffix"}},
        {"هل سمعت الخبر", "هل", "vocalized", "هَلْ", "particle", stem},
        {"هل سمعت الخبر", "سمعت", "lemma", "سَمِعَ", "verb", {"stem", "suffix"}},
        {"قد نجح الطالب", "قد", "vocalized", "قَدْ", "particle", stem},
        {"قد نجح الطالب", "نجح", "lemma", "نَجَحَ", "verb", stem},
        {"إن العلم نور", "إن", "vocalized", "إِنَّ", "particle", stem},
        {"خرج محمد من البيت", "خرج", "lemma", "خَرَجَ", "verb", stem},
        {"خرج محمد من البيت", "محمد", "vocalized", "مُحَمَّد", "name", stem},
        {"خرج محمد من البيت", "من", "vocalized", "مِنْ", "particle", stem},
        {"وأحمد يلعب في الحديقة", "وأحمد", "vocalized", "أَحْمَد", "name", {"prefix", "stem"}},
        {"وأحمد يلعب في الحديقة", "يلعب", "lemma", "لَعِبَ", "verb", stem},
        {"هو يعرف الطريق", "هو", "vocalized", "هُوَ", "pronoun", stem},
        {"هو يعرف الطريق", "يعرف", "lemma", "عَرَفَ", "verb", stem},
        {"هذا الذي شرب الماء", "الذي", "vocalized", "الَّذِي", "pronoun", stem},
        {"هذا الذي شرب الماء", "شرب", "lemma", "شَرِبَ", "verb", stem},
        {"رجعنا إليك", "رجعنا", "lemma", "رَجَعَ", "verb", subject},
        {"رجعنا إليك", "إليك", "vocalized", "إِلَيْكَ", "particle", {"stem", "pronoun_possessive"}},
        {"سلمت عليهم", "عليهم", "vocalized", "عَلَيْهِمْ", "particle", {"stem", "pronoun_possessive"}},
        {"منهم من صدق", "منهم", "vocalized", "مِنْهُمْ", "particle", {"stem", "pronoun_possessive"}},
        {"منهم من صدق", "صدق", "lemma", "صَدَقَ", "verb", stem},
        {"ثم جلس", "ثم", "vocalized", "ثُمَّ", "particle", stem},
        {"ثم جلس", "جلس", "lemma", "جَلَسَ", "verb", stem},
        {"لن يتركوا العمل", "لن", "vocalized", "لَنْ", "particle", stem},
        {"لن يتركوا العمل", "يتركوا", "lemma", "تَرَكَ", "verb", subject},
        {"حفظت فاطمة القرآن", "حفظت", "lemma", "حَفِظَ", "verb", {"stem", "suffix"}},
        {"حفظت فاطمة القرآن", "فاطمة", "vocalized", "فَاطِمَة", "name", stem},
        {"رفعت العلم", "رفعت", "lemma", "رَفَعَ", "verb", {"stem", "suffix"}},
        {"ضحك الأطفال", "ضحك", "lemma", "ضَحِكَ", "verb", stem},
        {"يا يوسف", "يا", "vocalized", "يَا", "particle", stem},
        {"يا يوسف", "يوسف", "vocalized", "يُوسُف", "name", stem},
        {"بل ركبوا", "بل", "vocalized", "بَلْ", "particle", stem},
        {"بل ركبوا", "ركبوا", "lemma", "رَكِبَ", "verb", subject},
        {"أو لبسوا", "أو", "vocalized", "أَوْ", "particle", stem},
        {"زرعنا الأرض", "زرعنا", "lemma", "زَرَعَ", "verb", subject},
        {"بحثوا عن الحقيقة", "بحثوا", "lemma", "بَحَثَ", "verb", subject},
        {"بحثوا عن الحقيقة", "عن", "vocalized", "عَنْ", "particle", stem},
        {"كبر الولد", "كبر", "lemma", "كَبُرَ", "verb", stem},
        {"لعل خالدا نجح", "لعل", "vocalized", "لَعَلَّ", "particle", stem},
        {"لكن سارة فرحت", "سارة", "vocalized", "سَارَة", "name", stem},
        {"لكن سارة فرحت", "فرحت", "lemma", "فَرِحَ", "verb", {"stem", "suffix"}},
        {"مريم تسمع", "مريم", "vocalized", "مَرْيَم", "name", stem},
        {"مريم تسمع", "تسمع", "lemma", "سَمِعَ", "verb", stem},
        {"حتى يرجعوا", "حتى", "vocalized", "حَتَّى", "particle", stem},
        {"حتى يرجعوا", "يرجعوا", "lemma", "رَجَعَ", "verb", subject},
        {"الولدان يكتبانه", "يكتبانه", "lemma", "كَتَبَ", "verb", {"stem", "pronoun_subject", "pronoun_object"}},
        {"الأمهات ضربتهم الشمس", "ضربتهم", "lemma", "ضَرَبَ", "verb", {"stem", "suffix", "pronoun_object"}},
        {"عند الباب", "عند", "vocalized", "عِنْدَ", "zarf", stem},
        {"كتبتا الرسالة", "كتبتا", "lemma", "كَتَبَ", "verb", {"stem", "suffix", "pronoun_subject"}},
        {"نحن نعمل", "نحن", "vocalized", "نَحْنُ", "pronoun", stem},
        {"نحن نعمل", "نعمل", "lemma", "عَمِلَ", "verb", stem},
        {"المعلم يعلم التلاميذ", "يعلم", "lemma", "عَلَّمَ", "verb", stem},
        {"فكروا في الأمر", "فكروا", "lemma", "فَكَّرَ", "verb", subject},
        {"سلمت الواجب", "سلمت", "lemma", "سَلَّمَ", "verb", {"stem", "suffix"}},
        {"سينظفون البيت", "سينظفون", "lemma", "نَظَّفَ", "verb", {"prefix", "stem", "pronoun_subject"}},
        {"وحذرهم من الخطر", "وحذرهم", "lemma", "حَذَّرَ", "verb", {"prefix", "stem", "pronoun_object"}},
        {"لم يجربوا الدواء", "يجربوا", "lemma", "جَرَّبَ", "verb", subject},
        {"فسرنا النص", "فسرنا", "lemma", "فَسَّرَ", "verb", subject},
        {"سافروا إلى مكة", "سافروا", "lemma", "سَافَرَ", "verb", subject},
        {"نساعد الفقراء", "نساعد", "lemma", "سَاعَدَ", "verb", stem},
        {"وشاهدنا المباراة", "وشاهدنا", "lemma", "شَاهَدَ", "verb", {"prefix", "stem", "pronoun_subject"}},
        {"يتعلمون العربية", "يتعلمون", "lemma", "تَعَلَّمَ", "verb", subject},
        {"تكلمت مع المدير", "تكلمت", "lemma", "تَكَلَّمَ", "verb", {"stem", "suffix"}},
        {"سيتخرج الطالب", "سيتخرج", "lemma", "تَخَرَّجَ", "verb", {"prefix", "stem"}},
        {"غادر المسافرون المطار", "غادر", "lemma", "غَادَرَ", "verb", stem},
        {"لاحظت المعلمة الخطأ", "لاحظت", "lemma", "لَاحَظَ", "verb", {"stem", "suffix"}},
        {"هاجروا إلى المدينة", "هاجروا", "lemma", "هَاجَرَ", "verb", subject},
        {"يشاركون في المسابقة", "يشاركون", "lemma", "شَارَكَ", "verb", subject},
        {"لن نسامحهم", "نسامحهم", "lemma", "سَامَحَ", "verb", {"stem", "pronoun_object"}},
        {"فقابلناه في السوق", "فقابلناه", "lemma", "قَابَلَ", "verb", {"prefix", "stem", "pronoun_subject", "pronoun_object"}},
        {"يتحدثون بالعربية", "يتحدثون", "lemma", "تَحَدَّثَ", "verb", subject},
        {"تذكرنا الماضي", "تذكرنا", "lemma", "تَذَكَّرَ", "verb", subject},
        {"لم يتحملوا البرد", "يتحملوا", "lemma", "تَحَمَّلَ", "verb", subject},
        {"قدمت الطالبات البحث", "قدمت", "lemma", "قَدَّمَ", "verb", {"stem", "suffix"}},
        {"يحدثهم عن رحلته", "يحدثهم", "lemma", "حَدَّثَ", "verb", {"stem", "pronoun_object"}},
        {"نظموا الحفل", "نظموا", "lemma", "نَظَّمَ", "verb", subject},
        {"جهزت الأم الطعام", "جهزت", "lemma", "جَهَّزَ", "verb", {"stem", "suffix"}},
        {"كسروا الزجاج", "كسروا", "lemma", "كَسَّرَ", "verb", subject},
        {"ذهبت إليه", "إليه", "vocalized", "إِلَيْهِ", "particle", {"stem", "pronoun_possessive"}},
        {"أخذت منه", "منه", "vocalized", "مِنْهُ", "particle", {"stem", "pronoun_possessive"}},
        {"سلمت عليها", "عليها", "vocalized", "عَلَيْهَا", "particle", {"stem", "pronoun_possessive"}},
        {"قرأت عنه", "عنه", "vocalized", "عَنْهُ", "particle", {"stem", "pronoun_possessive"}},
        {"هي تكتب", "هي", "vocalized", "هِيَ", "pronoun", stem},
        {"أنت طالب", "أنت", "vocalized", "أَنْتَ", "pronoun", stem},
        {"هم يلعبون", "هم", "vocalized", "هُمْ", "pronoun", stem},
        {"سوف يرجعون", "سوف", "vocalized", "سَوْفَ", "particle", stem},
        {"ثم سافرت", "سافرت", "lemma", "سَافَرَ", "verb", {"stem", "suffix"}},
        {"وعمر يعمل", "وعمر", "vocalized", "عُمَر", "name", {"prefix", "stem"}},
        {"بخالد", "بخالد", "vocalized", "خَالِد", "name", {"prefix", "stem"}},
        {"وزينب تدرس", "وزينب", "vocalized", "زَيْنَب", "name", {"prefix", "stem"}},
        // Written with its marks, the conjunction's fatha included.
        {"وَذَهَبَ الوَلَدُ", "وَذَهَبَ", "lemma", "ذَهَبَ", "verb", {"prefix", "stem"}},
        {"فَسَمِعْتُ الخَبَرَ", "فَسَمِعْتُ", "lemma", "سَمِعَ", "verb", {"prefix", "stem", "pronoun_subject"}},
        {"سَيَكْتُبُ", "سَيَكْتُبُ", "lemma", "كَتَبَ", "verb", {"prefix", "stem"}},
        {"وَمَكْتَب", "وَمَكْتَب", "vocalized", "وَمَكْتَب", "noun", {"prefix", "stem"}, "cell:1:1:104:1"},
        {"ذهب الولد إلى المدرسة", "المدرسة", "vocalized", "المَدْرَسَة", "noun", article, "cell:1:1:104:11"},
        {"الطلاب يدرسون في المكتبة", "الطلاب", "vocalized", "الطُلَّاب", "noun", article, "cell:1:1:101:3"},
        {"الطلاب يدرسون في المكتبة", "المكتبة", "vocalized", "المَكْتَبَة", "noun", article, "cell:1:1:104:11"},
        {"كتب الطالب الدرس", "الطالب", "vocalized", "الطَالِب", "noun", article, "cell:1:1:101:1"},
        {"كتب الطالب الدرس", "الدرس", "vocalized", "الدَرْس", "noun", article, "cell:1:1:114:1"},
        {"المعلم يعلم التلاميذ", "المعلم", "vocalized", "المُعَلِّم", "noun", article, "cell:4:4:101:1"},
        {"لاحظت المعلمة الخطأ", "المعلمة", "vocalized", "المُعَلِّمَة", "noun", article, "cell:4:4:101:11"},
        {"غادر المسافرون المطار", "المسافرون", "vocalized", "المُسَافِرون", "noun", {"prefix", "stem", "suffix"}, "cell:5:5:101:1"},
        {"قدمت الطالبات البحث", "الطالبات", "vocalized", "الطَالِبات", "noun", {"prefix", "stem", "suffix"}, "cell:1:1:101:1"},
        {"قدمت الطالبات البحث", "البحث", "vocalized", "البَحْث", "noun", article, "cell:1:2:114:1"},
        {"الباب مفتوح", "مفتوح", "vocalized", "مَفْتُوح", "noun", stem, "cell:1:2:102:1"},
        {"جلسنا في المجلس", "المجلس", "vocalized", "المَجْلِس", "noun", article, "cell:1:3:104:1"},
        {"صلينا في المسجد", "المسجد", "vocalized", "المَسْجِد", "noun", article, "cell:1:1:104:1"},
        {"هذا مكتب المدير", "مكتب", "vocalized", "مَكْتَب", "noun", stem, "cell:1:1:104:1"},
        {"أخذت المفتاح", "المفتاح", "vocalized", "المِفْتَاح", "noun", article, "cell:1:2:106:1"},
        {"أين مفاتيح البيت", "مفاتيح", "vocalized", "مَفَاتِيح", "noun", stem, "cell:1:2:106:3"},
        {"الابن الأكبر", "الأكبر", "vocalized", "الأَكْبَر", "noun", article, "cell:3:1:107:1"},
        {"الجائزة الكبرى", "الكبرى", "vocalized", "الكُبْرَى", "noun", article, "cell:3:1:107:11"},
        {"إن الله غفور", "غفور", "vocalized", "غَفُور", "noun", stem, "cell:1:3:108:1"},
        {"بيت كبير", "كبير", "vocalized", "كَبِير", "noun", stem, "cell:3:1:103:1"},
        {"الطريق بعيد", "بعيد", "vocalized", "بَعِيد", "noun", stem, "cell:3:1:103:1"},
        {"كبار السن", "كبار", "vocalized", "كِبَار", "noun", stem, "cell:3:1:103:3"},
        {"أحب الكتابة", "الكتابة", "vocalized", "الكِتَابَة", "noun", article, "cell:1:1:114:11"},
        {"خروج الطلاب", "خروج", "vocalized", "خُرُوج", "noun", stem, "cell:1:1:114:1"},
        {"التعليم مهم", "التعليم", "vocalized", "التَعْلِيم", "noun", article, "cell:4:4:114:1"},
        {"المساعدة واجبة", "المساعدة", "vocalized", "المُسَاعَدَة", "noun", article, "cell:5:5:114:11"},
        {"التعلم مفيد", "التعلم", "vocalized", "التَعَلُّم", "noun", article, "cell:6:6:114:1"},
        {"نجح المتعلمون", "المتعلمون", "vocalized", "المُتَعَلِّمون", "noun", {"prefix", "stem", "suffix"}, "cell:6:6:101:1"},
        {"ضربة قوية", "ضربة", "vocalized", "ضَرْبَة", "noun", stem, "cell:1:3:109:11"},
        {"ذهبت بالمدرسة", "بالمدرسة", "vocalized", "بِالمَدْرَسَة", "noun", {"prefix", "prefix", "stem"}, "cell:1:1:104:11"},
        {"الكتب للطلاب", "للطلاب", "vocalized", "لِلطُلَّاب", "noun", article, "cell:1:1:101:3"},
        {"والمعلمون حاضرون", "والمعلمون", "vocalized", "وَالمُعَلِّمون", "noun", {"prefix", "prefix", "stem", "suffix"}, "cell:4:4:101:1"},
        {"والمعلمون حاضرون", "حاضرون", "vocalized", "حَاضِرون", "noun", {"stem", "suffix"}, "cell:1:1:101:1"},
        {"جاء معلمان", "معلمان", "vocalized", "مُعَلِّمان", "noun", {"stem", "suffix"}, "cell:4:4:101:1"},
        {"هذا مكتوب", "مكتوب", "vocalized", "مَكْتُوب", "noun", stem, "cell:1:1:102:1"},
        {"المدارس كثيرة", "المدارس", "vocalized", "المَدَارِس", "noun", article, "cell:1:1:104:3"},
        {"الرسام ماهر", "الرسام", "vocalized", "الرَسَّام", "noun", article, "cell:1:1:108:1"},
        {"المشاهدون سعداء", "المشاهدون", "vocalized", "المُشَاهِدون", "noun", {"prefix", "stem", "suffix"}, "cell:5:5:101:1"},
        {"المنظمة الدولية", "المنظمة", "vocalized", "المُنَظَّمَة", "noun", article, "cell:4:4:102:11"},
        {"كتابه في مكتبه", "مكتبه", "vocalized", "مَكْتَبه", "noun", {"stem", "pronoun_possessive"}, "cell:1:1:104:1"},
    };
    // The checks inside are EXPECT, not ASSERT, so a word that fails is reported and the rest of
    // the table still runs.
    for (const Case& c : cases) {
        // Kept in a local for the whole pass, because the readings looped over below live inside
        // this answer, and the failure message prints it.
        const json::Value answer = query(c.word);
        // Taken from the answer and not fixed in the table, since the best tier differs between
        // words. A reading with the right spelling in a lower tier does not count.
        const std::string best = text(*answer.get("decision"), "best_tier");
        // Tells two failures apart: the expected reading is absent, or it is there but cut into
        // the wrong pieces. It stays false when the list of readings is empty, so an unknown word
        // fails too.
        bool found = false;
        // Goes through the readings in the answer's order and skips each one that differs in any
        // point. The cell is tested for null first, because comparing a string with a null pointer
        // is undefined.
        for (const json::Value& r : *answer.get("readings")->as_array()) {
            // Marks are compared in their normal order: a shadda and its vowel may be typed either way.
            if (text(r, "rank_tier") != best || dalilex::text::normalize_arabic_marks(text(r, c.key)) != dalilex::text::normalize_arabic_marks(c.value)
                || text(r, "pos") != c.pos || (c.cell && text(r, "pattern_id") != c.cell))
                continue;
            // Set before the pieces are compared, so a wrong cut gives one failure about the
            // pieces and not a second one saying that the reading is missing.
            found = true;
            // Compares the full lists, so a missing, extra or misplaced piece fails.
            EXPECT_EQ(piece_kinds(r), c.pieces) << c.sentence << ": " << c.word;
            // Only the first match is judged, which makes the order of the readings matter. Bare
            // كتبت fits several persons that share the lemma كَتَبَ, and the rows expect the one
            // with a suffix to come first. The marks of فَسَمِعْتُ settle the person, so that row
            // expects pronoun_subject.
            break;
        }
        // The message is built only on failure, so printing the whole answer costs nothing when
        // the word passes. A row without a cell prints an empty text in its place.
        EXPECT_TRUE(found) << c.sentence << ": " << c.word << " has no best-tier reading " << c.value << " " << (c.cell ? c.cell : "") << "\n" << answer.to_pretty();
    }
}

}
}
