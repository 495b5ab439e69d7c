/*
 * Checks the readings given to Arabic closed-class words such as particles, pronouns and adverbs,
 * alone or with clitics attached. Most tests use the built database through one shared resource
 * object, flatten each JSON record into a short text and compare that with the expected one.
 * Others feed small hand-made tables to the attachment builder and the clitic splitter, so that
 * one rule can be seen apart from the real data. The rest cover loading from an absent or damaged
 * folder, the readers of single table cells, and the ranking built on top of the readings.
 */
#include "engines/dalilex/ranking/closed_class.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace calvera::dalilex::ranking {
namespace {

// The database is loaded on the first call and shared by all later ones, and the reference stays
// valid for the rest of the run. The database files must already exist under the build directory.
const RankingResources& seed()
{
    static const RankingResources resources = [] {
        // A load failure is reported once, inside whichever test called first. The other tests
        // then work on empty resources and fail on their own expectations.
        auto loaded = load_ranking_resources(std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine/db");
        if (!loaded) {
            ADD_FAILURE() << loaded.error().message();
            return RankingResources{};
        }
        return std::move(*loaded);
    }();
    return resources;
}

// Joins the array's items with "+". A null pointer or a value that is not an array gives an empty
// text, which lets describe leave out that part altogether; an item that is not a string counts as
// empty text.
std::string strings(const json::Value* array)
{
    std::string out;
    if (const auto* items = array ? array->as_array() : nullptr)
        for (const auto& item : *items)
            out += (out.empty() ? "" : "+") + std::string(item.as_string().value_or(""));
    return out;
}

// One reading written as "prefix ids > table:id > suffix id", the way a grammarian splits the word.
std::string describe(const json::Value& record)
{
    // For وعليه the result is "cl_wa > particles:prt_ala > att_hu": one prefix, the word itself
    // and one suffix. A word without clitics gives just "table:id".
    std::string out = strings(record.get("prefix"));
    // The table and id members are dereferenced without a check, so each record must have them;
    // prefix and suffix may be missing here.
    out += (out.empty() ? "" : " > ") + std::string(record.get("table")->str()) + ":" + std::string(record.get("id")->str());
    const std::string suffix = strings(record.get("suffix"));
    if (!suffix.empty())
        out += " > " + suffix;
    return out;
}

// The order of the records is kept, so comparing whole vectors also checks the order and the
// absence of extra readings.
std::vector<std::string> readings(std::string_view word)
{
    std::vector<std::string> out;
    for (const auto& record : closed_class_readings(seed(), word))
        out.push_back(describe(record));
    return out;
}

// The result points into a static vector that the next call replaces. Finish with one pointer
// before asking for another word, and do not keep it across tests.
const json::Value* first_reading_with(std::string_view word, std::string_view id)
{
    // The vector is static because the records would otherwise be destroyed on return, leaving the
    // caller with a dangling pointer.
    static std::vector<json::Value> kept;
    kept = closed_class_readings(seed(), word);
    for (const auto& record : kept)
        if (record.get("id")->str() == id)
            return &record;
    return nullptr;
}

// One row of the table below. The sentence is there for the reader and for failure messages; only
// the word is passed to the lookup. The word is written without vowel marks, so the expected
// vocalized form has to come from the data. When adding a row, write reading exactly as describe
// prints it, with its spaces and separators, because the two are compared as texts.
struct WordInContext {
    const char* sentence;
    const char* word;
    // The reading the sentence calls for; it must be the first one offered.
    const char* reading;
    const char* vocalized;
};

// Words of real sentences, with the reading a grammarian gives each in its sentence.
const WordInContext kWords[] = {
    {"ذَهَبْتُ إِلَى الْمَدْرَسَةِ", "إلى", "particles:prt_ila", "إِلَى"},
    {"جَلَسَ عَلَى الْكُرْسِيِّ", "على", "particles:prt_ala", "عَلَى"},
    {"خَرَجَ مِنَ الْبَيْتِ", "من", "particles:prt_min", "مِنْ"},
    {"سَأَلَ عَنْ أَخِيهِ", "عن", "particles:prt_an_jarr", "عَنْ"},
    {"الْكِتَابُ فِي الْحَقِيبَةِ", "في", "particles:prt_fi", "فِي"},
    {"انْتَظَرْتُهُ حَتَّى الْمَسَاءِ", "حتى", "particles:prt_hatta", "حَتَّى"},
    {"مَا رَأَيْتُهُ مُنْذُ يَوْمَيْنِ", "منذ", "particles:prt_mundhu", "مُنْذُ"},
    {"إِنَّ الْعِلْمَ نُورٌ", "إن", "particles:prt_inna", "إِنَّ"},
    {"لَيْتَ الشَّبَابَ يَعُودُ", "ليت", "particles:prt_layta", "لَيْتَ"},
    {"لَعَلَّ الْفَرَجَ قَرِيبٌ", "لعل", "particles:prt_laalla", "لَعَلَّ"},
    {"كَأَنَّ الْقَمَرَ مِصْبَاحٌ", "كأن", "particles:prt_kaanna", "كَأَنَّ"},
    {"لَمْ يَحْضُرِ الطَّالِبُ", "لم", "particles:prt_lam", "لَمْ"},
    {"لَنْ أَتَأَخَّرَ", "لن", "particles:prt_lan", "لَنْ"},
    {"قَدْ نَجَحَ الْمُجْتَهِدُ", "قد", "particles:prt_qad", "قَدْ"},
    {"هَلْ فَهِمْتَ الدَّرْسَ", "هل", "particles:prt_hal", "هَلْ"},
    {"جَاءَ زَيْدٌ ثُمَّ عَمْرٌو", "ثم", "particles:prt_thumma", "ثُمَّ"},
    {"أَقَلَمًا تُرِيدُ أَوْ كِتَابًا", "أو", "particles:prt_aw", "أَوْ"},
    {"مَا نَجَحَ إِلَّا الْمُجْتَهِدُ", "إلا", "particles:prt_illa", "إِلَّا"},
    {"سَوْفَ تَرَى", "سوف", "particles:prt_sawfa", "سَوْفَ"},
    {"يَا مُحَمَّدُ", "يا", "particles:prt_ya", "يَا"},
    {"نَعَمْ، حَضَرْتُ", "نعم", "particles:prt_naam", "نَعَمْ"},
    {"هُوَ طَالِبٌ", "هو", "pronouns_demonstratives_relatives:pn_huwa", "هُوَ"},
    {"هِيَ مُعَلِّمَةٌ", "هي", "pronouns_demonstratives_relatives:pn_hiya", "هِيَ"},
    {"نَحْنُ هُنَا", "نحن", "pronouns_demonstratives_relatives:pn_nahnu", "نَحْنُ"},
    {"أَنَا مُسَافِرٌ", "أنا", "pronouns_demonstratives_relatives:pn_ana", "أَنَا"},
    {"أَنْتُمْ ضُيُوفُنَا", "أنتم", "pronouns_demonstratives_relatives:pn_antum", "أَنْتُمْ"},
    {"هَذَا كِتَابٌ", "هذا", "pronouns_demonstratives_relatives:dem_hadha", "هَٰذَا"},
    {"هَذِهِ مَدِينَةٌ جَمِيلَةٌ", "هذه", "pronouns_demonstratives_relatives:dem_hadhihi", "هَٰذِهِ"},
    {"ذَلِكَ الْكِتَابُ", "ذلك", "pronouns_demonstratives_relatives:dem_dhalika", "ذَٰلِكَ"},
    {"تِلْكَ أُمَّةٌ", "تلك", "pronouns_demonstratives_relatives:dem_tilka", "تِلْكَ"},
    {"أُولَئِكَ هُمُ الْفَائِزُونَ", "أولئك", "pronouns_demonstratives_relatives:dem_ulaika", "أُولَٰئِكَ"},
    {"جَاءَ الَّذِي نَجَحَ", "الذي", "pronouns_demonstratives_relatives:rel_alladhi", "الَّذِي"},
    {"الَّتِي فَازَتْ أُخْتِي", "التي", "pronouns_demonstratives_relatives:rel_allati", "الَّتِي"},
    {"الَّذِينَ آمَنُوا", "الذين", "pronouns_demonstratives_relatives:rel_alladhina", "الَّذِينَ"},
    {"جَلَسْتُ عِنْدَ الْبَابِ", "عند", "zarf:zrf_inda", "عِنْدَ"},
    {"سَافَرْتُ مَعَ أَبِي", "مع", "zarf:zrf_maa", "مَعَ"},
    {"وَقَفَ أَمَامَ الْبَيْتِ", "أمام", "zarf:zrf_amama", "أَمَامَ"},
    {"نِمْتُ بَعْدَ الْعِشَاءِ", "بعد", "zarf:zrf_bada", "بَعْدَ"},
    {"اسْتَيْقَظْتُ قَبْلَ الْفَجْرِ", "قبل", "zarf:zrf_qabla", "قَبْلَ"},
    {"أَيْنَ الْكِتَابُ", "أين", "zarf:zrf_ayna", "أَيْنَ"},
    {"مَتَى تُسَافِرُ", "متى", "zarf:zrf_mata", "مَتَى"},
    {"لِمَاذَا تَأَخَّرْتَ", "لماذا", "built_words:bw_limadha", "لِمَاذَا"},
    {"كَيْفَ حَالُكَ", "كيف", "built_words:bw_kayfa", "كَيْفَ"},
    // A closed word with a pronoun attached.
    {"مَرَرْتُ بِهِ", "به", "particles:prt_bi > att_hu", "بِهِ"},
    {"لَهُ كِتَابٌ", "له", "particles:prt_li > att_hu", "لَهُ"},
    {"هَذَا لِي", "لي", "particles:prt_li > att_ya", "لِي"},
    {"السَّلَامُ عَلَيْكُمْ", "عليكم", "particles:prt_ala > att_kum", "عَلَيْكُمْ"},
    {"سَلَّمْتُ عَلَيْهِ", "عليه", "particles:prt_ala > att_hu", "عَلَيْهِ"},
    {"هَذَا الْحَقُّ عَلَيَّ", "علي", "particles:prt_ala > att_ya", "عَلَيَّ"},
    {"أَحْسِنْ إِلَيْهِمْ", "إليهم", "particles:prt_ila > att_hum", "إِلَيْهِمْ"},
    {"لَا رَيْبَ فِيهِ", "فيه", "particles:prt_fi > att_hu", "فِيهِ"},
    {"الْخَيْرُ فِيكَ", "فيك", "particles:prt_fi > att_ka", "فِيكَ"},
    {"أَخَذْتُ مِنْهُ", "منه", "particles:prt_min > att_hu", "مِنْهُ"},
    {"هُوَ مِنَّا", "منا", "particles:prt_min > att_na", "مِنَّا"},
    {"خُذْ مِنِّي", "مني", "particles:prt_min > att_ni", "مِنِّي"},
    {"رَضِيَ اللَّهُ عَنْهُ", "عنه", "particles:prt_an_jarr > att_hu", "عَنْهُ"},
    {"إِنَّهُ صَادِقٌ", "إنه", "particles:prt_inna > att_hu", "إِنَّهُ"},
    {"إِنِّي مُسَافِرٌ", "إني", "particles:prt_inna > att_ya", "إِنِّي"},
    {"إِنَّنِي مُسَافِرٌ", "إنني", "particles:prt_inna > att_ni", "إِنَّنِي"},
    {"لَعَلَّكَ تَنْجَحُ", "لعلك", "particles:prt_laalla > att_ka", "لَعَلَّكَ"},
    {"لَيْتَنِي كُنْتُ مَعَهُمْ", "ليتني", "particles:prt_layta > att_ni", "لَيْتَنِي"},
    {"الْمَالُ عِنْدِي", "عندي", "zarf:zrf_inda > att_ya", "عِنْدِي"},
    {"هُوَ مَعَنَا", "معنا", "zarf:zrf_maa > att_na", "مَعَنَا"},
    {"السِّرُّ بَيْنَهُمْ", "بينهم", "zarf:zrf_bayna > att_hum", "بَيْنَهُمْ"},
    {"الْكِتَابُ لَدَيْهِ", "لديه", "zarf:zrf_lada > att_hu", "لَدَيْهِ"},
    {"جِئْتُ بَعْدَهُ", "بعده", "zarf:zrf_bada > att_hu", "بَعْدَهُ"},
    // Conjunctions and the emphatic lam before closed words.
    {"وَلَمْ يَحْضُرْ", "ولم", "cl_wa > particles:prt_lam", "وَلَمْ"},
    {"فَإِنَّ الصَّبْرَ جَمِيلٌ", "فإن", "cl_fa > particles:prt_inna", "فَإِنَّ"},
    {"وَهُوَ صَادِقٌ", "وهو", "cl_wa > pronouns_demonstratives_relatives:pn_huwa", "وَهُوَ"},
    {"وَفِي الْبَيْتِ", "وفي", "cl_wa > particles:prt_fi", "وَفِي"},
    {"وَعَلَيْهِ دَيْنٌ", "وعليه", "cl_wa > particles:prt_ala > att_hu", "وَعَلَيْهِ"},
    {"فَلَهُ أَجْرُهُ", "فله", "cl_fa > particles:prt_li > att_hu", "فَلَهُ"},
    {"وَلَقَدْ نَصَرَكُمُ اللَّهُ", "ولقد", "cl_wa+cl_la_tawkid > particles:prt_qad", "وَلَقَدْ"},
    // A preposition with a closed word is written as one word; such words are listed whole.
    {"جَزَاءً بِمَا كَانُوا يَعْمَلُونَ", "بما", "built_words:bw_bima", "بِمَا"},
    {"تَأَخَّرْتُ لِأَنَّ الطَّرِيقَ طَوِيلٌ", "لأن", "built_words:bw_lianna", "لِأَنَّ"},
    {"وَكَذَلِكَ جَعَلْنَاكُمْ أُمَّةً", "وكذلك", "cl_wa > built_words:bw_kadhalika", "وَكَذَٰلِكَ"},
    {"مِمَّا رَزَقْنَاهُمْ يُنْفِقُونَ", "مما", "built_words:bw_mimma", "مِمَّا"},
    {"عَمَّا يَتَسَاءَلُونَ", "عما", "built_words:bw_amma", "عَمَّا"},
    {"إِنَّا أَنْزَلْنَاهُ", "إنا", "built_words:bw_inna_na", "إِنَّا"},
    {"لَدَيَّ سُؤَالٌ", "لدي", "zarf:zrf_lada > att_ya", "لَدَيَّ"},
    {"لَعَلِّي أَعْمَلُ صَالِحًا", "لعلي", "particles:prt_laalla > att_ya", "لَعَلِّي"},
};

TEST(ClosedClassReadings, WordsOfRealSentencesGetTheReadingTheirSentenceCallsFor)
{
    // Each row is checked in two ways: its reading must be among the records with the right
    // vocalization, and the first record must have as many affixes as that reading.
    for (const auto& item : kWords) {
        // Adds the sentence and the word to each failure message inside this pass, which tells the
        // rows of the loop apart.
        SCOPED_TRACE(std::string(item.sentence) + " / " + item.word);
        const auto records = closed_class_readings(seed(), item.word);
        bool found = false;
        for (const auto& record : records) {
            // Both parts must match in the same record. من, for example, is also the relative
            // pronoun مَنْ, so the letters alone do not settle which word was found.
            if (describe(record) == item.reading && record.get("vocalized")->str() == item.vocalized) {
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << ::testing::PrintToString(readings(item.word));
        // The sentence's reading has the fewest affixes the word allows: it comes in the first group.
        ASSERT_FALSE(records.empty());
        // Counts prefixes and suffixes together. Both members are dereferenced as arrays, so a
        // record without clitics must still carry them as empty arrays.
        const auto affixes = [](const json::Value& r) {
            return r.get("prefix")->as_array()->size() + r.get("suffix")->as_array()->size();
        };
        // Counts the affixes from the separators in the expected text. A group of n affixes brings
        // n-1 plus signs and one ">", so each separator stands for one affix. "cl_wa+cl_la_tawkid
        // > particles:prt_qad" has one of each, which makes 2. This works only while table names
        // and ids contain neither character.
        std::size_t wanted = 0;
        for (char c : std::string_view(item.reading))
            wanted += c == '>' || c == '+';
        // Readings with fewer affixes have to come first. If a longer split of the word were put
        // in front, the counts would differ here even though the expected reading was found.
        EXPECT_EQ(affixes(records.front()), wanted) << ::testing::PrintToString(readings(item.word));
    }
}

TEST(ClosedClassReadings, TypedMarksChooseAmongHomographs)
{
    // إن bare is both the conditional إِنْ and the verb-like إِنَّ; the shadda typed keeps only the latter.
    EXPECT_EQ(readings("\u0625\u0646\u0651\u064E"), (std::vector<std::string>{"particles:prt_inna"}));
    // The unmarked word is checked for membership only, so the data may offer further readings of
    // it; the marked words in this test are compared as whole lists.
    const auto bare = readings("إن");
    EXPECT_NE(std::find(bare.begin(), bare.end(), "particles:prt_inna"), bare.end());
    EXPECT_NE(std::find(bare.begin(), bare.end(), "particles:prt_in_shart"), bare.end());
    // من bare: the preposition and the relative/interrogative; مَنْ typed keeps the pronoun.
    EXPECT_EQ(readings("مَنْ"), (std::vector<std::string>{"pronouns_demonstratives_relatives:rel_man"}));
    // عَلَيَّ with its shadda is the speaker's pronoun, never the bare عَلَيْ allomorph.
    EXPECT_EQ(readings("عَلَيَّ"), (std::vector<std::string>{"particles:prt_ala > att_ya"}));
}

TEST(ClosedClassReadings, ClosedWordsDoNotStandAlone_WhenTheyAreClitics)
{
    // The proclitics and the attached pronouns are no words on their own.
    for (const char* word : {"و", "ف", "ب", "ه", "ك", "ني"})
        EXPECT_TRUE(readings(word).empty()) << word << ::testing::PrintToString(readings(word));
    // The allomorphs عَلَيْ and لَدَيْ are kept for pronouns only.
    EXPECT_TRUE(readings("عَلَيْ").empty());
    // Here the bare form لَدَيْ yields nothing, while kWords expects لديه to be read through the
    // same host with a pronoun attached.
    EXPECT_TRUE(readings("لَدَيْ").empty());
    // A preposition stands before nouns only: no لِ + قَدْ, no بِ + هُمْ (that is بِهِمْ).
    EXPECT_EQ(readings("لقد"), (std::vector<std::string>{"cl_la_tawkid > particles:prt_qad"}));
    // Comparing the whole list rules out any second split of the same letters, not just the one
    // named above.
    EXPECT_EQ(readings("بهم"), (std::vector<std::string>{"particles:prt_bi > att_hum"}));
    // An open-class word has no closed reading.
    EXPECT_TRUE(readings("كتاب").empty());
    // Empty input gives an empty list, not an error.
    EXPECT_TRUE(readings("").empty());
}

// Pins which members a record has. An adverb carries word_class and noun_kind, while for a
// particle these members are absent, which get reports as a null pointer.
TEST(ClosedClassReadings, RecordShapes)
{
    const json::Value* zarf = first_reading_with("عند", "zrf_inda");
    ASSERT_NE(zarf, nullptr);
    EXPECT_EQ(zarf->get("word_class")->str(), "zarf");
    EXPECT_EQ(zarf->get("noun_kind")->str(), "zarf");
    EXPECT_EQ(zarf->get("pos")->str(), "closed");
    // This call replaces the records behind zarf, so all checks on that pointer have to come
    // before it.
    const json::Value* particle = first_reading_with("في", "prt_fi");
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->get("word_class"), nullptr);
    EXPECT_EQ(particle->get("noun_kind"), nullptr);
}

TEST(AttachmentTable, SpellingRulesOfClosedWordsWithPronouns)
{
    // The table is keyed by the unvowelled spelling of host and pronoun together, and each key
    // holds a list of vowelled forms.
    const auto& table = seed().attachment_table;
    // Returns the forms stored for one unvowelled spelling, or an empty list when there is no such
    // key, so "takes no pronoun" can be tested with empty(). Stored forms are compared as texts,
    // and therefore the expected ones go through normalize_arabic_marks first.
    const auto forms_of = [&](std::string_view bare) {
        std::vector<std::string> out;
        if (const auto it = table.find(std::string(bare)); it != table.end())
            for (const auto& entry : it->second)
                out.push_back(entry.form);
        return out;
    };
    // عَلَى takes yeh with sukun; the pronoun heh takes kasra after it.
    EXPECT_EQ(forms_of("عليه"), (std::vector<std::string>{text::normalize_arabic_marks("عَلَيْهِ")}));
    // The speaker's yeh merges with a host's yeh; after a consonant it comes with and without fatha.
    EXPECT_EQ(forms_of("في"), (std::vector<std::string>{text::normalize_arabic_marks("فِيَّ")}));
    // Two forms share this spelling, and the one without the final fatha must come first.
    EXPECT_EQ(forms_of("بي"), (std::vector<std::string>{text::normalize_arabic_marks("بِي"),
                                                         text::normalize_arabic_marks("بِيَ")}));
    // مِنْ doubles its nun before the speaker's pronoun and assimilates it before نَا.
    EXPECT_EQ(forms_of("مني"), (std::vector<std::string>{text::normalize_arabic_marks("مِنِّي")}));
    EXPECT_EQ(forms_of("منا"), (std::vector<std::string>{text::normalize_arabic_marks("مِنَّا")}));
    // حَتَّى and مُنْذُ take no pronoun, nor do adverbs that are never annexed.
    EXPECT_TRUE(forms_of("حتاه").empty());
    // حَتَّى is tried with its last letter turned into alif and with that letter left as it is, so
    // neither way of joining can slip in.
    EXPECT_TRUE(forms_of("حتىه").empty());
    EXPECT_TRUE(forms_of("منذه").empty());
    EXPECT_TRUE(forms_of("الآنه").empty());
    // The one-letter lam takes fatha before every pronoun but the speaker's.
    EXPECT_EQ(forms_of("لهم"), (std::vector<std::string>{text::normalize_arabic_marks("لَهُمْ")}));
}

// Runs the builder on a few hand-made rows, so that the effect of the named switches can be seen
// without the rest of the database.
TEST(AttachmentTable, SwitchesAndCompatibilityRows)
{
    // Builds a table row from name and value pairs, giving just the columns that matter here.
    const auto row = [](std::initializer_list<std::pair<std::string_view, json::Value>> members) {
        return Row(members);
    };
    // The particle p_ala and the pronoun hu each list an allomorph, which the joined form needs:
    // عَلَيْ and هِ. z_ta ends in ta marbuta, and p_req has the same form and group as a
    // preposition that would take a pronoun, apart from its requires column.
    ClosedTables closed{
        {"particles",
         {row({{"id", "p_ala"}, {"form_vowelized", "عَلَى"}, {"allomorphs", "عَلَيْ"}, {"group", "jarr"},
               {"effect_on_next", "genitive"}}),
          row({{"id", "p_req"}, {"form_vowelized", "فِي"}, {"group", "jarr"}, {"effect_on_next", "genitive"},
               {"requires", "explicit_noun"}})}},
        {"pronouns_demonstratives_relatives",
         {row({{"id", "hu"}, {"form_vowelized", "هُ"}, {"allomorphs", "هِ"}, {"set", "attached|gen"}, {"host", "any"}})}},
        {"zarf", {row({{"id", "z_ta"}, {"form_vowelized", "لَحْظَةَ"}, {"takes_annexation", "yes"}})}},
        {"built_words", {}}};
    // With no switches on, even the plain combinations are missing, so the set of enabled rules
    // has to be passed for the table to hold anything from these rows.
    const auto off = build_attachment_table(closed, {}, {});
    EXPECT_TRUE(off.empty());
    // The three switches cover the host form عَلَيْ, the kasra on the pronoun after it, and the
    // change of ta marbuta to an open ta before a suffix.
    const auto on = build_attachment_table(closed, {"sc_ala_alayhi", "sc_ha_pronoun_kasra", "sc_ta_marbuta_to_ta"}, {});
    ASSERT_TRUE(on.contains("عليه"));
    EXPECT_EQ(on.at("عليه").front().form, text::normalize_arabic_marks("عَلَيْهِ"));
    ASSERT_TRUE(on.contains("لحظته"));
    // The final ة of لحظة becomes ت, in the key as well as in the form. The pronoun keeps its
    // damma here, since it follows a fatha and not a yeh.
    EXPECT_EQ(on.at("لحظته").front().form, text::normalize_arabic_marks("لَحْظَتَهُ"));
    EXPECT_FALSE(on.contains("فيه"));  // a particle that requires an explicit noun takes no pronoun
}

TEST(CliticSplits, RisingSlotOrderAndMinimumStem)
{
    // The number is the slot. Prefixes combine only in rising slot order, so و and ف, both in slot
    // 10, exclude each other, while ب in 20 and ال in 30 may follow either of them. The forms
    // carry vowel marks, yet they match the unmarked word below.
    const std::vector<PrefixForm> slots{{10, "وَ", "wa"}, {10, "فَ", "fa"}, {20, "بِ", "bi"}, {30, "الْ", "al"}};
    // The last argument is the least number of letters that must remain as the stem.
    const auto splits = clitic_splits(text::to_chars("وبالقلم"), slots, 1);
    // Four splits are expected: the whole word, then after و, after وب and after وبال. The size is
    // asserted first because the lines below index the vector.
    ASSERT_EQ(splits.size(), 4u);
    EXPECT_EQ(splits[0].position, 0u);
    EXPECT_EQ(splits[1].position, 1u);
    EXPECT_EQ(splits[2].position, 2u);
    // Positions count letters, not bytes or clitics: the article takes two letters, so the
    // position moves from 2 to 4 with one more piece.
    EXPECT_EQ(splits[3].position, 4u);
    EXPECT_EQ(splits[3].pieces.size(), 3u);
    // Two clitics of one slot never stack, and the last letter is never taken.
    EXPECT_EQ(clitic_splits(text::to_chars("وفي"), slots, 1).size(), 2u);
    // Taking و away would leave 0 letters, below the minimum of 1, so only the uncut word remains.
    EXPECT_EQ(clitic_splits(text::to_chars("و"), slots, 1).size(), 1u);
}

TEST(RankingResources, FolderWithoutBasesOrWithADamagedOneIsEmpty)
{
    // A folder that does not exist counts as a successful load with empty lists, so callers cannot
    // tell it from an empty database by the result alone.
    auto empty = load_ranking_resources(std::string(CALVERA_BINARY_DIR) + "/no-such-folder");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->closed_words.empty());
    EXPECT_TRUE(empty->particle_prefixes.empty());

    // A file that is no database opens but has no table to read: every list is empty, nothing fails.
    const auto folder = std::filesystem::temp_directory_path() / ("dalilex-damaged-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs that share the temporary directory from using the
    // same folder.
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader opens it.
    std::ofstream(folder / "bases.db", std::ios::binary) << std::string(4096, '\x5A');
    auto damaged = load_ranking_resources(folder.string());
    // The folder is removed before the checks, so it does not stay behind whichever branch is
    // taken.
    std::filesystem::remove_all(folder);
    // Two outcomes are accepted: a load whose lists are empty, or a failure that is reported as a
    // database error.
    if (damaged) {
        EXPECT_TRUE(damaged->closed_words.empty());
        EXPECT_TRUE(damaged->attachment_table.empty());
    } else {
        // rfind with start position 0 can only match at the beginning, so this tests that the
        // message starts with "database: ".
        EXPECT_EQ(damaged.error().message().rfind("database: ", 0), 0u) << damaged.error().message();
    }
}

// Cells may hold text, numbers, booleans or null, and the readers turn them all into a plain
// integer or text without failing.
TEST(RankingResources, CellReaders)
{
    const Row row{{"a", " +12 "}, {"b", "-"}, {"c", "7x"}, {"d", 5}, {"e", nullptr}, {"f", true}};
    // Surrounding spaces and a plus sign are accepted. Text that is not wholly a number gives 0,
    // so "7x" is not read as 7, and a 0 can also mean an unreadable cell.
    EXPECT_EQ(row_integer(row, "a"), 12);
    EXPECT_EQ(row_integer(row, "b"), 0);
    EXPECT_EQ(row_integer(row, "c"), 0);
    EXPECT_EQ(row_integer(row, "d"), 5);
    EXPECT_EQ(row_text(row, "d"), "5");
    EXPECT_EQ(row_text(row, "e"), "");
    EXPECT_EQ(row_text(row, "f"), "true");
    // A space or digit disqualifies the text, and so does a vowel mark with no letter under it;
    // marks on letters are fine.
    EXPECT_FALSE(is_word_form("كتاب 2"));
    EXPECT_FALSE(is_word_form("\u064E"));
    EXPECT_TRUE(is_word_form("الْ"));
}

}
}

namespace calvera::dalilex::ranking {
namespace {

TEST(ClosedClassReadings, RankedInTheClosedTierByAffixCount)
{
    // وعليه has one prefix and one suffix, which gives the sub_rank of 2 expected below.
    const auto ranked = ranked_closed_class_readings(seed(), "وعليه");
    ASSERT_FALSE(ranked.empty());
    EXPECT_EQ(ranked.front().tier, "held_closed");
    EXPECT_EQ(ranked.front().tier_rank, 1u);
    EXPECT_EQ(ranked.front().sub_rank, 2u);
    EXPECT_EQ(ranked.front().pos, "closed_class");
    const auto summary = rank_summary(ranked);
    EXPECT_EQ(summary.top_pos, std::vector<std::string>{"closed_class"});
    EXPECT_EQ(summary.tier, "held_closed");
    // pos gives the broad class closed_class, while pos_fine keeps the finer one, here the
    // adverb's zarf.
    EXPECT_EQ(ranked_closed_class_readings(seed(), "عند").front().pos_fine, "zarf");
}

}
}
