#include "engines/engine-dalilex/readings/case_forms.h"
#include "engines/engine-dalilex/readings/raw_pieces.h"
#include "engines/engine-dalilex/readings/reading_record.h"
#include "engines/engine-dalilex/readings/readings_query.h"

#include "engines/engine-dalilex/engine/dictionary_engine.h"
#include "engines/engine-dalilex/engine/ranking.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-meanings/meanings/sense_match.h"
#include "engines/dalilex-meanings/meanings/synonyms_db.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include "base/env.h"
#include "base/sha256.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

using namespace calvera;
using namespace calvera::dalilex;

const std::string kSeedDb = std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine/db/";
const std::string kSeedNames = std::string(CALVERA_SOURCE_DIR) + "/data/arabic/names/proper_names.tsv";

struct Seed {
    std::unique_ptr<engine::DictionaryEngine> engine;
    std::unique_ptr<engine::RankingContext> context;
    dataset::DictionaryEngineConfig config;
};

const Seed& seed()
{
    static const Seed s = [] {
        Seed out;
        engine::EngineOptions options;
        options.main_db_path = kSeedDb + "verbs.db";
        options.sources = {"arabize"};
        options.nouns_db_path = kSeedDb + "nouns.db";
        options.derived_db_path = kSeedDb + "derived.db";
        auto loaded = engine::load_dictionary_engine(options);
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message());
        out.engine = std::move(*loaded);
        auto context = engine::open_ranking_context(*out.engine);
        EXPECT_TRUE(context) << (context ? "" : context.error().message());
        out.context = std::make_unique<engine::RankingContext>(std::move(*context));
        out.config = readings::engine_config(*out.engine);
        return out;
    }();
    return s;
}

json::Value query(std::string_view word, const dataset::ReadingsOptions& options = {.names_table = kSeedNames})
{
    auto answer = readings::query_readings(*seed().context, *seed().engine, seed().config, word, options);
    EXPECT_TRUE(answer) << (answer ? "" : answer.error().message());
    return answer ? *answer : json::Value();
}

std::string text(const json::Value& v, std::string_view key)
{
    const json::Value* m = v.get(key);
    return m && m->is_string() ? std::string(m->str()) : m ? m->to_compact() : std::string("(absent)");
}

std::vector<std::string> piece_kinds(const json::Value& reading)
{
    std::vector<std::string> out;
    for (const json::Value& p : *reading.get("pieces")->as_array())
        out.push_back(text(p, "kind"));
    return out;
}

// Words of real sentences, written as they are usually written (without marks): the reading a
// grammarian gives the word in its sentence must be among the answer's best-tier readings, with the
// word cut into the pieces that reading implies.
TEST(ReadingsQuery, WordsOfRealSentences)
{
    struct Case {
        const char* sentence;
        const char* word;
        const char* key;    // "lemma" for verbs, "vocalized" for closed-class words, names and nouns
        const char* value;
        const char* pos;
        std::vector<std::string> pieces;
        // A noun derived from a verb is the lexeme of its root and derivation cell (verb class and
        // kind of noun), so the cell is checked beside the spelling.
        const char* cell = nullptr;
    };
    const std::vector<std::string> article{"prefix", "stem"};
    const std::vector<std::string> stem{"stem"};
    const std::vector<std::string> subject{"stem", "pronoun_subject"};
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
    for (const Case& c : cases) {
        const json::Value answer = query(c.word);
        const std::string best = text(*answer.get("decision"), "best_tier");
        bool found = false;
        for (const json::Value& r : *answer.get("readings")->as_array()) {
            // Marks are compared in their normal order: a shadda and its vowel may be typed either way.
            if (text(r, "rank_tier") != best || dalilex::text::normalize_arabic_marks(text(r, c.key)) != dalilex::text::normalize_arabic_marks(c.value)
                || text(r, "pos") != c.pos || (c.cell && text(r, "pattern_id") != c.cell))
                continue;
            found = true;
            EXPECT_EQ(piece_kinds(r), c.pieces) << c.sentence << ": " << c.word;
            break;
        }
        EXPECT_TRUE(found) << c.sentence << ": " << c.word << " has no best-tier reading " << c.value << " " << (c.cell ? c.cell : "") << "\n" << answer.to_pretty();
    }
}

TEST(ReadingsQuery, AnswerOfAVerb)
{
    const json::Value answer = query("كَتَبْتُ");
    EXPECT_EQ(text(answer, "schema"), "readings-v1");
    EXPECT_EQ(text(answer, "manifest").size(), 64u);
    EXPECT_EQ(text(answer, "result_kind"), "exact");
    EXPECT_EQ(*answer.get("normalised"), json::Value(false));
    EXPECT_EQ(*answer.get("trusted_pair"), json::Value(false));
    EXPECT_EQ(answer.get("decision")->to_compact(), R"({"ambiguous":false,"best_tier":"held_lexical","class":"verb","decided":true})");
    const json::Array& readings = *answer.get("readings")->as_array();
    ASSERT_EQ(readings.size(), 1u);
    const json::Value& r = readings[0];
    EXPECT_EQ(r.as_object()->size(), 37u);
    const std::pair<const char*, const char*> fields[] = {
        {"vocalized", "كَتَبْتُ"}, {"lemma", "كَتَبَ"}, {"root", "كتب"}, {"pos", "verb"}, {"pos_fine", "n/a"},
        {"pattern_id", "cell:1:1:11:41"}, {"person", "1s"}, {"tense", "past"}, {"mood", "n/a"}, {"state", "n/a"},
        {"case_forms", "n/a"}, {"declension", "n/a"}, {"verb_form", "form1_u"}, {"weak_class", "sound_fa3ala"},
        {"rank_tier", "held_lexical"}, {"source", "arabize"}, {"row_status", "source"}, {"stem", "كَتَبْتُ"}};
    for (const auto& [key, value] : fields)
        EXPECT_EQ(text(r, key), value) << key;
    EXPECT_EQ(r.get("gender")->to_compact(), R"(["m","f"])");
    EXPECT_EQ(r.get("number")->to_compact(), R"("singular")");
    EXPECT_EQ(r.get("rank")->to_compact(), "0");
    EXPECT_EQ(r.get("extras")->to_compact(), R"({"arabize":{"person_id":41,"present_id":1,"tense_id":11,"type_id":1},)"
                                           R"("basis":{"gender":"cell_label","number":"cell_label"},"voice":"active"})");
    EXPECT_TRUE(text(r, "reading_id").starts_with("rd_") && text(r, "reading_id").size() == 19);
    EXPECT_TRUE(text(r, "lexeme_id").starts_with("lx_") && text(r, "lexeme_id").size() == 19);
    EXPECT_EQ(r.get("pieces")->to_compact(),
              R"([{"end":12,"kind":"stem","start":0,"text":"كَتَبْ","unlocated":false},)"
              R"({"affix_id":"afx_subj_1s","end":16,"kind":"pronoun_subject","start":12,"text":"تُ"}])");

    // The identity is the reading's, not the spelling's: the bare word has the same reading among its
    // four, and another cell of the verb is another reading.
    bool same = false;
    const json::Value four = query("كتبت");
    for (const json::Value& o : *four.get("readings")->as_array())
        same = same || (text(o, "reading_id") == text(r, "reading_id") && text(o, "lexeme_id") == text(r, "lexeme_id"));
    EXPECT_TRUE(same);
    const json::Value present = query("يكتبون");
    const json::Value& o = present.get("readings")->as_array()->at(0);
    EXPECT_NE(text(o, "reading_id"), text(r, "reading_id"));
    EXPECT_EQ(text(o, "mood"), "indicative");
}

// A noun derived from a verb: its cell names the lexeme, its article and ending the number and
// state, and the templates that spell its stem the declension and gender.
TEST(ReadingsQuery, AnswerOfADerivedNoun)
{
    struct Case {
        const char* word;
        const char* pattern_id;
        std::vector<std::pair<const char*, const char*>> fields;  // compact JSON
    };
    const Case cases[] = {
        {"المدرسة", "cell:1:1:104:11",
         {{"pos_fine", R"("noun")"}, {"root", R"("درس")"}, {"gender", R"("f")"}, {"number", R"("singular")"}, {"state", R"("def")"},
          {"declension", R"("triptote")"}, {"diptote", R"("no")"}, {"plural_kind", R"("n/a")"}, {"verb_form", R"("form1_u")"},
          {"case_kind", R"("declinable")"},
          {"extras", R"({"arabize":{"person_id":11,"present_id":1,"tense_id":104,"type_id":1},)"
                     R"("basis":{"case_kind":"pattern","declension":"pattern","diptote":"pattern","gender":"cell_label",)"
                     R"("number":"form","plural_kind":"form","state":"form"},"lexeme_cases":{"def":"unknown"},"surface_cases":[]})"}}},
        {"مدارس", "cell:1:1:104:3",
         {{"number", R"("plural")"}, {"plural_kind", R"("broken")"}, {"declension", R"("diptote")"}, {"diptote", R"("yes")"},
          {"gender", R"("unknown")"}, {"states_excluded", R"(["def"])"}}},
        {"بالمعلمين", "cell:4:4:101:1",
         {{"pos_fine", R"("participle_active")"}, {"gender", R"("m")"}, {"state", R"("def")"}, {"number", R"("unknown")"}}},
        {"كاتبات", "cell:1:1:101:1",
         {{"number", R"("plural")"}, {"plural_kind", R"("sound_f")"}, {"declension", R"("sound_plural_f")"}, {"gender", R"("unknown")"}}},
        {"مكتوب", "cell:1:1:102:1", {{"pos_fine", R"("participle_passive")"}, {"lemma", R"("كَتَبَ")"}}},
        {"أكبر", "cell:3:1:107:1", {{"pos_fine", R"("adjective")"}, {"declension", R"("diptote")"}, {"gender", R"(["m","f"])"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const json::Value answer = query(c.word);
        const json::Value* found = nullptr;
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (text(r, "pattern_id") == c.pattern_id)
                found = found ? found : &r;
        ASSERT_NE(found, nullptr) << answer.to_pretty();
        EXPECT_EQ(text(*found, "pos"), "noun");
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(found->get(key)->to_compact(), value) << key;
    }
}

// A noun written with its case ending: the reading keeps the ending the templates do not write, so
// its state follows from the form; a verb or a noun whose vowels differ takes no ending.
TEST(ReadingsQuery, VocalisedNounsWithTheirCaseEndings)
{
    struct Case {
        const char* word;
        const char* pattern_id;
        const char* state;
        const char* stem;  // the stem as the reading writes it, ending included
    };
    const Case cases[] = {
        {"مَدْرَسَةٌ", "cell:1:1:104:11", "indef", "مَدْرَسَةٌ"},     {"مَدْرَسَةً", "cell:1:1:104:11", "indef", "مَدْرَسَةً"},
        {"الْمَدْرَسَةُ", "cell:1:1:104:11", "def", "مَدْرَسَةُ"},     {"بِالْمَدْرَسَةِ", "cell:1:1:104:11", "def", "مَدْرَسَةِ"},
        {"لِلْمَدْرَسَةِ", "cell:1:1:104:11", "def", "مَدْرَسَةِ"},    {"مَكْتَبٍ", "cell:1:1:104:1", "indef", "مَكْتَبٍ"},
        {"الطَّالِبُ", "cell:1:1:101:1", "def", "طَالِبُ"},           {"وَالْمَدْرَسَة", "cell:1:1:104:11", "def", "مَدْرَسَة"},
        // A vowel without tanween or article: a noun in construct (مَدْرَسَةُ الْبَنَاتِ), whose state the
        // next word tells.
        {"مَدْرَسَةُ", "cell:1:1:104:11", "unknown", "مَدْرَسَةُ"},   {"كَاتِبَ", "cell:1:1:101:1", "unknown", "كَاتِبَ"},
        {"بِمَدْرَسَةِ", "cell:1:1:104:11", "unknown", "مَدْرَسَةِ"},
        // The accusative tanween written on its alef.
        {"كَاتِبًا", "cell:1:1:101:1", "indef", "كَاتِبًا"},          {"مَكْتَبًا", "cell:1:1:104:1", "indef", "مَكْتَبًا"},
        {"وَمَكْتَبًا", "cell:1:1:104:1", "indef", "مَكْتَبًا"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const json::Value answer = query(c.word);
        const json::Value* found = nullptr;
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (text(r, "pattern_id") == c.pattern_id)
                found = found ? found : &r;
        ASSERT_NE(found, nullptr) << answer.to_pretty();
        EXPECT_TRUE(text(*found, "vocalized").ends_with(dalilex::text::normalize_arabic_marks(c.stem))) << text(*found, "vocalized");
        EXPECT_EQ(text(*found, "state"), c.state);
        EXPECT_EQ(text(answer, "result_kind"), "exact");
    }
    // The instrument noun مِدْرَسَة has a kasra under its mim: the ending does not make it fit.
    const json::Value school = query("مَدْرَسَةٌ");
    for (const json::Value& r : *school.get("readings")->as_array())
        EXPECT_NE(text(r, "pattern_id"), "cell:1:1:106:11");
    // A verb's last letter carries its own vowel or none; a tanween never fits it. A bare vowel
    // ending a verb also spells is left to the verb.
    const json::Value tanween = query("كَتَبٌ");
    for (const json::Value& r : *tanween.get("readings")->as_array())
        EXPECT_NE(text(r, "pos"), "verb");
    const json::Value wrote = query("كَتَبَ");
    for (const json::Value& r : *wrote.get("readings")->as_array())
        EXPECT_EQ(text(r, "pos"), "verb") << text(r, "vocalized") << " " << text(r, "pattern_id");
}

// The cells of a noun reading: the states its lexeme shows in the answer, the forms of each (none
// attested in the seed), the cases a preposition leaves and whether the word shows its case; other
// readings keep what their record gave them.
TEST(ReadingsQuery, CaseFormsOfNounReadings)
{
    struct Case {
        const char* word;
        const char* pattern_id;
        std::vector<std::pair<const char*, const char*>> fields;  // compact JSON
        const char* lexeme_cases;                                  // compact JSON of the extras' member
    };
    const Case cases[] = {
        {"المدرسة", "cell:1:1:104:11",
         {{"states_excluded", R"(["indef","idafa"])"}, {"case_forms", R"({"def":"unknown"})"}, {"case_kind", R"("declinable")"}},
         R"({"def":"unknown"})"},
        // After a preposition only the genitive is a case of the word.
        {"بالمدرسة", "cell:1:1:104:11",
         {{"states_excluded", R"(["indef","idafa"])"}, {"case_forms", R"({"def":{"acc":"n/a","gen":"unknown","nom":"n/a"}})"}},
         R"({"def":{"acc":"n/a","gen":"unknown","nom":"n/a"}})"},
        {"مَدْرَسَةٌ", "cell:1:1:104:11",
         {{"state", R"("indef")"}, {"states_excluded", R"(["def","idafa"])"}, {"case_forms", R"({"indef":"unknown"})"}},
         R"({"indef":"unknown"})"},
        // A noun whose state the word leaves open has no forms by state.
        {"مدارس", "cell:1:1:104:3", {{"case_forms", R"("unknown")"}, {"states_excluded", R"(["def"])"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const json::Value answer = query(c.word);
        const json::Value* found = nullptr;
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (!found && text(r, "pattern_id") == c.pattern_id)
                found = &r;
        ASSERT_NE(found, nullptr) << answer.to_pretty();
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(found->get(key)->to_compact(), value) << key;
        const json::Value* kept = found->get("extras")->get("lexeme_cases");
        EXPECT_EQ(kept ? kept->to_compact() : std::string("(absent)"), c.lexeme_cases ? c.lexeme_cases : "(absent)");
    }

    const json::Value verb = query("يكتبون");
    for (const json::Value& r : *verb.get("readings")->as_array()) {
        EXPECT_EQ(text(r, "case_forms"), "n/a");
        EXPECT_EQ(text(r, "states_excluded"), "n/a");
    }
    const json::Value name = query("محمد");
    for (const json::Value& r : *name.get("readings")->as_array()) {
        if (text(r, "pos") != "name")
            continue;
        EXPECT_EQ(text(r, "case_forms"), "unknown");
        EXPECT_EQ(text(r, "states_excluded"), "unknown");
    }
}

// The noun grammar of the nouns database declines a lemma for the cells step: each form with its
// case and its ending located.
TEST(ReadingsQuery, NounInflectionOfTheNounsDatabase)
{
    // The seed's lexicon nouns are its "core" rows, which only an engine taking that source holds.
    engine::EngineOptions options;
    options.main_db_path = kSeedDb + "verbs.db";
    options.sources = {"arabize", "core"};
    options.nouns_db_path = kSeedDb + "nouns.db";
    auto nouns = engine::load_dictionary_engine(options);
    ASSERT_TRUE(nouns) << nouns.error().message();

    auto forms = readings::inflect_noun(**nouns, {"كِتَاب", "singular", "indef", ""});
    ASSERT_TRUE(forms) << forms.error().message();
    std::map<std::string, std::string> by_case;
    for (const json::Value& f : *forms) {
        EXPECT_EQ(text(f, "number"), "singular");
        EXPECT_EQ(text(f, "pattern_id"), "FIAAL");
        EXPECT_EQ(text(f, "ending_kind"), "mark");
        by_case[text(f, "case")] = dalilex::text::normalize_arabic_marks(text(f, "vocalized"));
    }
    // The grammar writes the accusative tanween on its alef, as much printed Arabic does.
    EXPECT_EQ(by_case, (std::map<std::string, std::string>{{"acc", dalilex::text::normalize_arabic_marks("كِتَاباً")},
                                                            {"gen", dalilex::text::normalize_arabic_marks("كِتَابٍ")},
                                                            {"nom", dalilex::text::normalize_arabic_marks("كِتَابٌ")}}));
    auto unknown = readings::inflect_noun(**nouns, {"كِتَاب", "singular", "construct", ""});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "bad input: unknown noun state: construct");
    // Another lemma of the same letters, and an engine without the source, decline nothing.
    for (const auto* e : {nouns->get(), seed().engine.get()}) {
        auto absent = readings::inflect_noun(*e, {e == nouns->get() ? "كُتَّاب" : "كِتَاب", "singular", "indef", ""});
        ASSERT_TRUE(absent);
        EXPECT_TRUE(absent->empty());
    }
}

// The seed's meanings are filed under the lexeme ids of the readings answer, so a derived noun's
// reading reaches its senses by its own id, not by a headword guess.
TEST(ReadingsQuery, DerivedNounsReachTheirSensesByTheirOwnIds)
{
    auto db = dalilex::meanings::MeaningsDb::open(kSeedDb + "meanings.db");
    ASSERT_TRUE(db) << db.error().message();
    auto index = (*db)->sense_index();
    ASSERT_TRUE(index) << index.error().message();
    // One lexeme id per lexeme (lemma, root, pattern) of the senses source: no two share one.
    std::set<std::string> lexemes;
    std::ifstream source(std::string(CALVERA_SOURCE_DIR) + "/data/arabic/meanings/senses.tsv");
    std::string line;
    std::getline(source, line);
    while (std::getline(source, line)) {
        std::size_t third = line.find('\t', line.find('\t', line.find('\t') + 1) + 1);
        if (third != std::string::npos)
            lexemes.insert(line.substr(0, third));
    }
    EXPECT_GE(lexemes.size(), 200u);
    EXPECT_EQ((*index)->senses.size(), lexemes.size());

    struct Case {
        const char* word;
        const char* pattern_id;
        const char* first_gloss;
    };
    const Case cases[] = {
        {"المدرسة", "cell:1:1:104:11", "school"}, {"مكتب", "cell:1:1:104:1", "office; desk"},
        {"الطالب", "cell:1:1:101:1", "student"},  {"العلم", "cell:2:2:114:1", "knowledge"},
        {"مجلس", "cell:1:3:104:1", "sitting place"}, {"المفتاح", "cell:1:2:106:1", "key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const json::Value answer = query(c.word);
        const json::Value* reading = nullptr;
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (!reading && text(r, "pattern_id") == c.pattern_id)
                reading = &r;
        ASSERT_NE(reading, nullptr);
        auto groups = dalilex::meanings::lookup_senses(**db, *reading);
        ASSERT_TRUE(groups) << groups.error().message();
        ASSERT_FALSE(groups->empty());
        EXPECT_EQ(groups->front().basis, "own_id");
        EXPECT_EQ(groups->front().lexeme_id, text(*reading, "lexeme_id"));
        ASSERT_FALSE(groups->front().senses.empty());
        EXPECT_EQ(groups->front().senses.front().en_gloss, c.first_gloss);
    }
}

// The seed's synonyms hang on the same lexeme ids; by default only members the dictionary can read
// are offered.
TEST(ReadingsQuery, SynonymsOfADerivedNounsSense)
{
    auto db = dalilex::meanings::SynonymsDb::open(kSeedDb + "synonyms.db");
    ASSERT_TRUE(db) << db.error().message();
    const auto lexeme_of = [](const char* word, const char* pattern_id) {
        const json::Value answer = query(word);
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (text(r, "pattern_id") == pattern_id)
                return text(r, "lexeme_id");
        return std::string();
    };
    const auto words = [&](const std::string& lexeme, const dalilex::meanings::SynonymQuery& q) {
        std::set<std::string> out;
        auto found = (*db)->lookup(lexeme, true, 1, q);
        EXPECT_TRUE(found) << (found ? "" : found.error().message());
        for (const auto& s : found ? *found : std::vector<dalilex::meanings::Synonym>{}) {
            out.insert(dalilex::text::normalize_arabic_marks(s.word));
            EXPECT_EQ(s.sense_key, lexeme + "#1");
        }
        return out;
    };
    const auto n = [](const char* w) { return dalilex::text::normalize_arabic_marks(w); };
    auto everything = dalilex::meanings::synonym_query_defaults();
    everything.include_without_engine_reading = true;

    const std::string student = lexeme_of("الطالب", "cell:1:1:101:1");
    ASSERT_FALSE(student.empty());
    EXPECT_EQ(words(student, dalilex::meanings::synonym_query_defaults()), std::set<std::string>{n("دَارِس")});
    EXPECT_EQ(words(student, everything), (std::set<std::string>{n("دَارِس"), n("تِلْمِيذ")}));

    const std::string home = lexeme_of("منزل", "cell:1:3:104:1");
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(words(home, dalilex::meanings::synonym_query_defaults()), (std::set<std::string>{n("بَيْت"), n("دَار"), n("مَسْكَن")}));

    auto sources = (*db)->sources();
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->size(), 1u);
    EXPECT_EQ(sources->front().source, "calvera-hand");
}

TEST(ReadingsQuery, EmptyWordsAndNormalisation)
{
    for (const char* word : {"", "   ", "\xEF\xBB\xBF", "\u0640", "\u064E\u0650", "\u200F"}) {
        const json::Value answer = query(word);
        if (std::string_view(word) == "\u200F") {
            // A direction mark is a character, not a mark: the word is unknown, not empty.
            EXPECT_EQ(text(answer, "bare"), "\u200F");
            continue;
        }
        EXPECT_EQ(answer.get("readings")->to_compact(), "[]") << word;
        EXPECT_EQ(text(answer, "result_kind"), "none");
        EXPECT_EQ(text(answer, "bare"), "");
        EXPECT_EQ(answer.get("decision")->to_compact(), R"({"ambiguous":false,"best_tier":"unknown","class":"unknown","decided":false})");
    }
    // A byte order mark and tatweel are dropped from the word, kept in the query and the pieces.
    const json::Value answer = query("\xEF\xBB\xBF" "كتـب");
    EXPECT_EQ(*answer.get("normalised"), json::Value(true));
    EXPECT_EQ(text(answer, "word"), "كتب");
    EXPECT_EQ(text(answer, "query"), "\xEF\xBB\xBF" "كتـب");
    const json::Value& r = answer.get("readings")->as_array()->at(0);
    EXPECT_EQ(r.get("pieces")->to_compact(), R"([{"end":11,"kind":"stem","start":0,"text":")" "\xEF\xBB\xBF" R"(كتـب","unlocated":false}])");
    EXPECT_EQ(text(query("كتب"), "manifest"), text(answer, "manifest"));
}

TEST(ReadingsQuery, CandidatesInTierOrderAndNamesOnRequest)
{
    // حسن is the verbs حَسُنَ and حَسَّنَ (held verbs), the name حَسَن, and then the nouns the
    // templates derive from حَسُنَ (among them the adjective حَسَن and the verbal noun حُسْن); without
    // the names list the name goes.
    const json::Value with = query("حسن");
    const json::Array& readings = *with.get("readings")->as_array();
    ASSERT_EQ(readings.size(), 7u);
    EXPECT_EQ(text(readings[0], "lemma"), "حَسُنَ");
    EXPECT_EQ(dalilex::text::normalize_arabic_marks(text(readings[1], "lemma")), dalilex::text::normalize_arabic_marks("حَسَّنَ"));
    EXPECT_EQ(text(readings[1], "verb_form"), "form2");
    EXPECT_EQ(text(*with.get("decision"), "class"), "verb");
    const json::Value& name = readings[2];
    EXPECT_EQ(text(name, "pos"), "name");
    EXPECT_EQ(text(name, "pos_fine"), "proper_name");
    EXPECT_EQ(text(name, "source"), "names");
    EXPECT_EQ(text(name, "row_status"), "unknown");
    EXPECT_EQ(text(name, "tense"), "n/a");
    EXPECT_EQ(text(name, "gender"), "m");
    EXPECT_EQ(name.get("evidence_tier")->to_compact(), "2");
    std::set<std::string> nouns;
    for (std::size_t i = 3; i < readings.size(); ++i) {
        EXPECT_EQ(text(readings[i], "rank_tier"), "generated");
        nouns.insert(text(readings[i], "pos_fine") + " " + dalilex::text::normalize_arabic_marks(text(readings[i], "vocalized")));
    }
    EXPECT_TRUE(nouns.contains("adjective " + dalilex::text::normalize_arabic_marks("حَسَن")));
    EXPECT_TRUE(nouns.contains("masdar " + dalilex::text::normalize_arabic_marks("حُسْن")));
    const json::Value without = query("حسن", {.names_table = kSeedNames, .skip_names = true});
    EXPECT_EQ(without.get("readings")->as_array()->size(), 6u);
    EXPECT_NE(text(with, "manifest"), text(without, "manifest"));

    // A closed word with an attached pronoun keeps its table and id.
    const json::Value to_you = query("إليك");
    const json::Value& r = to_you.get("readings")->as_array()->at(0);
    EXPECT_EQ(r.get("extras")->to_compact(), R"({"closed_id":"prt_ila","closed_table":"particles"})");
    EXPECT_EQ(r.get("suffix")->to_compact(), R"([{"affix_id":"afx_pag_2ms","text":"كَ"}])");
    EXPECT_EQ(text(r, "stem"), "إِلَيْ");
    EXPECT_EQ(text(r, "source"), "bases");
}

TEST(ReadingsQuery, VariantSpellingAndWordKnowledge)
{
    const auto knowledge = [](std::string_view word) {
        auto k = readings::query_word_knowledge(*seed().context, *seed().engine, word, {.names_table = kSeedNames});
        EXPECT_TRUE(k);
        return k ? k->to_compact() : std::string();
    };
    EXPECT_EQ(knowledge("كتب"), R"({"candidate_only":false,"known":true,"via_variant":false})");
    EXPECT_EQ(knowledge("\xEF\xBB\xBF" "كتـب"), knowledge("كتب"));
    EXPECT_EQ(knowledge("قرطاس"), R"({"candidate_only":false,"known":false,"via_variant":false})");
    for (const char* empty : {"", "  ", "\xEF\xBB\xBF", "\u0640", "\u064B"})
        EXPECT_EQ(knowledge(empty), R"({"candidate_only":false,"known":false,"via_variant":false})");
    // احمد, written without the hamza, is the name أحمد through the spelling variant; حتي with a
    // dotted final yeh is حتى.
    EXPECT_EQ(knowledge("احمد"), R"({"candidate_only":false,"known":true,"via_variant":true})");
    const json::Value answer = query("احمد");
    EXPECT_EQ(text(answer, "result_kind"), "via_variant");
    const json::Value& r = answer.get("readings")->as_array()->at(0);
    EXPECT_EQ(*r.get("via_variant"), json::Value(true));
    EXPECT_EQ(text(r, "vocalized"), "أَحْمَد");
    EXPECT_EQ(r.get("extras")->to_compact(), R"({"basis":{"gender":"stored"},"surface_cases":[],"variant":"أحمد","variant_rule":"hamza_seat_alif"})");
    const json::Value until = query("حتي");
    EXPECT_EQ(text(until, "result_kind"), "via_variant");
    EXPECT_EQ(text(until.get("readings")->as_array()->at(0), "vocalized"), "حَتَّى");
}


// The seed data set as the build makes it, copied so that it can be spoilt: it opens, and each way
// of spoiling it is refused with its own text before anything is read from it.
TEST(ReadingsQuery, SeedDataSetAndItsRefusals)
{
    namespace fs = std::filesystem;
    (void)base::env::unset(dataset::kDataDirVar);
    auto manifest = dataset::validate_readings_data_set(seed().config, {});
    ASSERT_TRUE(manifest) << manifest.error().message();
    EXPECT_EQ(text(*manifest, "schema"), "readings-v1");
    EXPECT_EQ(text(*manifest, "data_hash").size(), 64u);
    EXPECT_EQ(manifest->get("bases")->as_object()->size(), 9u);  // eight tables and their hashes
    EXPECT_EQ(text(*manifest->get("databases")->get("derived"), "sha256").size(), 64u);

    const fs::path root = fs::path(::testing::TempDir()) / "readings-seed-copy";
    fs::remove_all(root);
    fs::copy(fs::path(kSeedDb).parent_path().parent_path(), root, fs::copy_options::recursive);
    dataset::DictionaryEngineConfig config = seed().config;
    config.verbs_db = (root / "db" / "verbs.db").string();
    config.nouns_db = (root / "db" / "nouns.db").string();
    ASSERT_TRUE(dataset::validate_readings_data_set(config, {}));

    // A base table changed after bases.db was built.
    const fs::path hashes = root / "data" / "bases" / "HASHES.tsv";
    std::string recorded;
    {
        std::ifstream in(hashes);
        recorded.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = recorded.find("particles\t") + 10;
    std::string changed = recorded;
    changed[at] = changed[at] == '0' ? '1' : '0';
    std::ofstream(hashes, std::ios::trunc) << changed;
    auto stale = dataset::validate_readings_data_set(config, {});
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().message(), "bad input: readings-v1: stale bases.db: _meta sha256 differs from data/bases/HASHES.tsv "
                                       "for: particles (rebuild with tools/build_bases.py)");
    std::ofstream(hashes, std::ios::trunc) << recorded;

    // A damaged bases.db is refused as stale, never read.
    const fs::path bases = root / "db" / "bases.db";
    fs::rename(bases, root / "db" / "bases.keep");
    std::ofstream(bases, std::ios::binary) << std::string(4096, '\x5a');
    auto damaged = dataset::validate_readings_data_set(config, {});
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().message(), "bad input: readings-v1: stale bases.db: _meta sha256 differs from data/bases/HASHES.tsv "
                                         "for: _meta (file is not a database) (rebuild with tools/build_bases.py)");
    fs::remove(bases);
    fs::rename(root / "db" / "bases.keep", bases);

    // Missing files are all named, in the order they are looked for.
    fs::remove(root / "data" / "export" / "readings_v1.enums.json");
    fs::remove(root / "db" / "rules.db");
    auto missing = dataset::validate_readings_data_set(config, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "not found: readings-v1: required files are missing: " +
                                             (root / "db" / ".." / "data" / "export" / "readings_v1.enums.json").string() + ", " +
                                             (root / "db" / "rules.db").string());
    // The query refuses with the same error.
    auto query = readings::query_readings(*seed().context, *seed().engine, config, "كتب", {});
    ASSERT_FALSE(query);
    EXPECT_EQ(query.error().message(), missing.error().message());
    fs::remove_all(root);
}

json::Value reading(std::string_view pos, std::string_view tense, std::string_view person, std::string_view vocalized,
                    json::Array prefix = {}, json::Array suffix = {})
{
    return json::Value::object({{"pos", json::Value(pos)},
                                {"tense", json::Value(tense)},
                                {"person", json::Value(person)},
                                {"vocalized", json::Value(vocalized)},
                                {"prefix", json::Value(std::move(prefix))},
                                {"suffix", json::Value(std::move(suffix))}});
}

json::Value affix(std::string_view text, std::optional<std::string_view> id = std::nullopt)
{
    json::Value a = json::Value::object({{"text", json::Value(text)}});
    if (id)
        a.set("affix_id", json::Value(*id));
    return a;
}

TEST(RawPieces, CutTheWordAsTheReadingSays)
{
    auto data = dataset::readings_data_set_for(dataset::resolve_readings_data_folder(seed().config));
    ASSERT_TRUE(data);
    const auto& rows = (*data)->affix_slots;
    const auto cut = [&](std::string_view word, const json::Value& r) {
        std::string out;
        const json::Value pieces = readings::build_raw_pieces(word, r, rows);
        for (const json::Value& p : *pieces.as_array()) {
            out += (out.empty() ? "" : " ") + text(p, "kind") + ":" + text(p, "text");
            if (p.get("affix_id"))
                out += "=" + text(p, "affix_id");
            if (const json::Value* u = p.get("unlocated"); u && u->boolean())
                out += "!";
        }
        return out;
    };
    struct Case {
        const char* word;
        json::Value reading;
        const char* pieces;
    };
    const Case cases[] = {
        {"", reading("noun", "", "", "x"), ""},
        {"\u0640", reading("noun", "", "", "x"), "stem:\u0640"},
        {"\u0640", reading("verb", "past", "3mp", "x"), "stem:\u0640!"},
        {"كتبتا", reading("verb", "past", "3fd", "كَتَبَتَا"), "stem:كتب suffix:ت=afx_past_feminine pronoun_subject:ا=afx_subj_3fd"},
        {"كتبوا", reading("verb", "past", "3mp", "كَتَبُوا"), "stem:كتب pronoun_subject:وا=afx_subj_3mp"},
        // The subject ending is not there: the whole word is the stem, flagged.
        {"كتب", reading("verb", "past", "3mp", "كَتَبُوا"), "stem:كتب!"},
        {"وَكِتَابُهُ", reading("noun", "", "", "وَكِتَابُهُ", {affix("وَ", "cl_wa")}, {affix("هُ")}),
         "prefix:وَ=cl_wa stem:كِتَابُ pronoun_possessive:هُ=afx_pag_3ms"},
        // A prefix that would leave no stem is not cut.
        {"وَ", reading("particle", "", "", "وَ", {affix("وَ", "cl_wa")}), "stem:وَ!"},
        {"بالقلم", reading("noun", "", "", "بِالْقَلَمِ", {affix("بِ", "cl_bi"), affix("الْ", "cl_al")}),
         "prefix:ب=cl_bi prefix:ال=cl_al stem:قلم"},
        // An affix written "unknown" stops its pass; what was placed stays.
        {"فكتبه", reading("verb", "past", "3ms", "فَكَتَبَهُ", {affix("فَ", "cl_fa")}, {affix("unknown")}), "prefix:ف=cl_fa stem:كتبه!"},
        // Outermost suffix first; the list comes out in word order.
        {"كتابكما", reading("noun", "", "", "كِتَابُكُمَا", {}, {affix("ك", "s1"), affix("ما", "s2")}),
         "stem:كتاب suffix:ك=s1 suffix:ما=s2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut(c.word, c.reading), c.pieces) << c.word;

    // Byte offsets: two-byte letters give even offsets, and the pieces cover the word.
    const json::Value pieces = readings::build_raw_pieces("يكتبون", reading("verb", "present", "3mp", "يَكْتُبُونَ"), rows);
    EXPECT_EQ(pieces.to_compact(), R"([{"end":8,"kind":"stem","start":0,"text":"يكتب","unlocated":false},)"
                                   R"({"affix_id":"afx_subj_3mp","end":12,"kind":"pronoun_subject","start":8,"text":"ون"}])");
}

TEST(ReadingRecord, FieldsFromTheRow)
{
    auto data = dataset::readings_data_set_for(dataset::resolve_readings_data_folder(seed().config));
    ASSERT_TRUE(data);
    const dataset::LexiconIndex lexicon;
    const dataset::TemplateTable templates;
    const auto build = [&](json::Value cells, std::string tier = "generated", std::string table = "nouns") {
        readings::ReadingCandidate c;
        c.tier = std::move(tier);
        c.table = std::move(table);
        c.cells = std::move(cells);
        return readings::build_reading_record(**data, lexicon, templates, c, false).record.to_json();
    };
    // A row that is no object still gives all 37 keys.
    const json::Value bare = build(json::Value("x"), "candidate");
    EXPECT_EQ(bare.as_object()->size(), 37u);
    EXPECT_EQ(text(bare, "pos"), "unknown");
    EXPECT_EQ(bare.get("evidence_tier")->to_compact(), "3");
    EXPECT_EQ(*bare.get("candidate"), json::Value(true));
    EXPECT_EQ(text(bare, "extras"), "{}");

    struct Case {
        const char* row;
        std::vector<std::pair<const char*, const char*>> fields;  // values as compact JSON
    };
    const Case cases[] = {
        {R"({"pos":"noun","gender":" masc ","number":"broken_plural","state":"construct","pattern_id":"p1","vocalized":"مُعَلِّمَاتٌ","plural_rule_id":""})",
         {{"gender", R"("m")"}, {"number", R"("plural")"}, {"state", R"("idafa")"}, {"declension", R"("sound_plural_f")"},
          {"plural_kind", R"("sound_f")"}, {"diptote", R"("no")"}, {"tense", R"("n/a")"}}},
        {R"({"pos":"noun","gender":"Masc","sex":"f","number":"plural","pattern_id":"p1","plural_rule_id":"PL-B3","vocalized":"كُتُبٌ"})",
         // No plural rule draft gives the broken plural's class; the shape of its stem shows a triptote.
         {{"gender", R"("unknown")"}, {"declension", R"("triptote")"}, {"plural_kind", R"("broken")"}, {"diptote", R"("no")"}}},
        {R"({"pos":"noun","gender":"","sex":"f","number":"singular","state":" def","pattern_id":"p2","ending_class":"صحيح","diptote":true})",
         {{"gender", R"("f")"}, {"state", R"("unknown")"}, {"declension", R"("diptote")"}, {"diptote", R"("yes")"}, {"plural_kind", R"("n/a")"}}},
        {R"({"pos":"noun","type_id":3,"tense_id":12,"evidence_tier":2.5})",
         {{"pattern_id", R"("cell:3:None:12:None")"}, {"extras", R"({"arabize":{"tense_id":12,"type_id":3}})"}, {"evidence_tier", "2.5"}}},
        {R"({"pos":"verb","person_id":42,"tense_id":13,"type_id":1,"present_id":1,"evidence_tier":2.0,"source":"rule-draft"})",
         {{"gender", R"(["m","f"])"}, {"number", R"(["dual","plural"])"}, {"tense", R"("unknown")"}, {"mood", R"("unknown")"},
          {"person", R"("1p")"}, {"evidence_tier", "2"}, {"row_status", R"("rule-draft")"}}},
        {R"({"pos":"closed","table":"particles","id":"prt_fi","vocalized":"فِي","names_tier":true})",
         {{"pos", R"("particle")"}, {"gender", R"("n/a")"}, {"case_kind", R"("n/a")"}, {"source", R"("names")"}, {"row_status", R"("unknown")"}}},
        {R"({"pos":"noun","lexicon_evidence":"lexicon-draft","source":"rule-draft"})", {{"row_status", R"("lexicon-draft")"}}},
    };
    for (const Case& c : cases) {
        auto row = json::parse(c.row);
        ASSERT_TRUE(row) << c.row;
        const json::Value r = build(*row);
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(r.get(key)->to_compact(), value) << c.row << " " << key;
    }

    // Marks written in another order give the same identity.
    auto a = json::parse(R"({"pos":"verb","lemma":"كَتَبَ","vocalized":"مَدَّ","person_id":1,"tense_id":11})");
    auto b = json::parse("{\"pos\":\"verb\",\"lemma\":\"كَتَبَ\",\"vocalized\":\"مَ\u062f\u064e\u0651\",\"person_id\":1,\"tense_id\":11}");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(text(build(*a), "reading_id"), text(build(*b), "reading_id"));
}

}

namespace {

// The answers for a fixed list of words, each one's compact JSON on its own line, digested: the ids
// are digests of the records' fields and the editor keeps them, so any change to a record's bytes,
// its id or the order of readings shows here. Should the answers be meant to change, compare the
// new answers by eye before pinning their digest.
TEST(ReadingsQuery, AnswersOfAFixedWordListStayTheSame)
{
    const char* words[] = {
        "كَتَبْتُ", "كتبت", "يكتبون", "وكتبت", "فذهبوا", "سيكتبون", "ليكتب", "فضربه", "يفهموا", "رجعنا",
        "تَكْتُبِينَ", "اُكْتُبْ", "كُتِبَ", "مَدَدْتُ", "كأن", "كان", "إليك", "عليهم", "منهم", "الذي",
        "في", "على", "إلى", "هذا", "هو", "إن", "إِنَّ", "مَنْ", "مِنْ", "لم",
        "الكتاب", "الْكَاتِبُ", "بِالْكَاتِبِ", "كَاتِبًا", "مَكْتَبًا", "وَمَكْتَبًا", "مَدْرَسَةُ", "بِمَدْرَسَةِ", "مدرسة",
        "المدرسة", "الطالب", "الطلاب", "مكتبة", "جميل", "كاتب", "مكتوب", "كتابة", "مكاتب", "النَّاصِرُ",
        "محمد", "وأحمد", "بمحمد", "فاطمة", "حتي", "ﻻ", "  كتب\u0640  ", "\xEF\xBB\xBFكتب", "qwerty", "", "ززززز",
    };
    std::string all;
    for (const char* word : words) {
        for (bool skip_names : {false, true}) {
            all += query(word, {.names_table = kSeedNames, .skip_names = skip_names}).to_compact();
            all += '\n';
        }
    }
    const std::string digest = base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size()));
    EXPECT_EQ(digest, "294d8c010a6d61f030a502da9aedb00edef1233765b8da7d3a40f421aa5ab41e") << all.size() << " bytes of answers";
}

}
