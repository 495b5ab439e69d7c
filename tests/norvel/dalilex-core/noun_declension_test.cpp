/*
 * Checks noun inflection in both directions against answers written by hand. Going forward, a seed
 * entry is found by its vocalised lemma and expanded into case forms, plurals, a relative
 * adjective and an ending label. Going back, typed words are resolved to entries through
 * plural_singulars, noun_readings and the two known-noun tests, which differ in how widely they
 * search. Nearly all tests share one seed data set, so entry pointers and entry indexes refer to
 * the same rows throughout. Order matters in several results, because the first form or first
 * plural is the one compared.
 */
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/noun_nisba/nisba.h"

#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"

#include "seed_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;
using testing_support::seed;
using testing_support::seed_entry;

// Typed answers are compared in the normal order of their marks, so that a shadda typed before or
// after its vowel makes no difference.
std::string canon(std::string_view text) { return text::normalize_arabic_marks(text); }

// Returns the first form with this number and case, so later alternatives, such as a second plural
// or a second spelling, stay hidden. Tests that need those walk the list themselves.
std::string first_form(const std::vector<CaseForm>& forms, std::string_view number, std::string_view case_)
{
    for (const auto& f : forms) {
        // The case is optional and has to be tested before it is dereferenced; a form without a
        // case is passed over.
        if (f.number == number && f.case_ && *f.case_ == case_)
            return f.form;
    }
    // A visible marker instead of an empty string, so that a missing form shows up clearly in the
    // failure message and cannot equal an expected form.
    return "(none)";
}

// One row of the table. The index into sg is the case (0 nominative, 1 accusative, 2 genitive)
// plus 3 for the definite state, so the definite genitive is sg[5]. The views point at string
// literals, which live as long as the program.
struct NounCase {
    std::string_view lemma;
    // Singular: indefinite nominative, accusative, genitive; definite (without the article) the same.
    std::string_view sg[6];
    // Compared as one joined string and without canon, so the order of the plurals and the order
    // of their marks both have to match.
    std::string_view plurals;  // the listed plurals, "|" between them
    // The first plural, indefinite nominative and genitive.
    std::string_view pl_nom;
    // The genitive tells the two declensions apart: مَدَارِس takes a fatha here and no tanween,
    // while كُتُب takes kasra with tanween.
    std::string_view pl_gen;
    // Empty where the relative adjective is irregular, or has no base the analysis accepts: a
    // participle (عَالِم) is no base, and a nisba of three letters (حقي) is not analysed.
    std::string_view nisba;
};

// Written from the grammar, not from this code.
const NounCase kNouns[] = {
    {"كِتَاب", {"كِتَابٌ", "كِتَابًا", "كِتَابٍ", "كِتَابُ", "كِتَابَ", "كِتَابِ"}, "كُتُب", "كُتُبٌ", "كُتُبٍ", "كِتَابِيّ"},
    {"قَلَم", {"قَلَمٌ", "قَلَمًا", "قَلَمٍ", "قَلَمُ", "قَلَمَ", "قَلَمِ"}, "أَقْلَام", "أَقْلَامٌ", "أَقْلَامٍ", "قَلَمِيّ"},
    {"مَدْرَسَة", {"مَدْرَسَةٌ", "مَدْرَسَةً", "مَدْرَسَةٍ", "مَدْرَسَةُ", "مَدْرَسَةَ", "مَدْرَسَةِ"}, "مَدَارِس", "مَدَارِسُ", "مَدَارِسَ", "مَدْرَسِيّ"},
    {"مَسْجِد", {"مَسْجِدٌ", "مَسْجِدًا", "مَسْجِدٍ", "مَسْجِدُ", "مَسْجِدَ", "مَسْجِدِ"}, "مَسَاجِد", "مَسَاجِدُ", "مَسَاجِدَ", "مَسْجِدِيّ"},
    {"صَدِيق", {"صَدِيقٌ", "صَدِيقًا", "صَدِيقٍ", "صَدِيقُ", "صَدِيقَ", "صَدِيقِ"}, "أَصْدِقَاء", "أَصْدِقَاءُ", "أَصْدِقَاءَ", ""},
    {"وَزِير", {"وَزِيرٌ", "وَزِيرًا", "وَزِيرٍ", "وَزِيرُ", "وَزِيرَ", "وَزِيرِ"}, "وُزَرَاء", "وُزَرَاءُ", "وُزَرَاءَ", ""},
    {"عَالِم", {"عَالِمٌ", "عَالِمًا", "عَالِمٍ", "عَالِمُ", "عَالِمَ", "عَالِمِ"}, "عُلَمَاء", "عُلَمَاءُ", "عُلَمَاءَ", ""},
    {"رَئِيس", {"رَئِيسٌ", "رَئِيسًا", "رَئِيسٍ", "رَئِيسُ", "رَئِيسَ", "رَئِيسِ"}, "رُؤَسَاء", "رُؤَسَاءُ", "رُؤَسَاءَ", "رَئِيسِيّ"},
    {"قَاضٍ", {"قَاضٍ", "قَاضِيًا", "قَاضٍ", "قَاضِي", "قَاضِيَ", "قَاضِي"}, "قُضَاة", "قُضَاةٌ", "قُضَاةٍ", ""},
    {"وَادٍ", {"وَادٍ", "وَادِيًا", "وَادٍ", "وَادِي", "وَادِيَ", "وَادِي"}, "أَوْدِيَة", "أَوْدِيَةٌ", "أَوْدِيَةٍ", ""},
    {"مَعْنًى", {"مَعْنًى", "مَعْنًى", "مَعْنًى", "مَعْنَى", "مَعْنَى", "مَعْنَى"}, "مَعَانٍ", "مَعَانٍ", "مَعَانٍ", "مَعْنَوِيّ"},
    {"مَقْهًى", {"مَقْهًى", "مَقْهًى", "مَقْهًى", "مَقْهَى", "مَقْهَى", "مَقْهَى"}, "مَقَاهٍ", "مَقَاهٍ", "مَقَاهٍ", ""},
    {"فَتًى", {"فَتًى", "فَتًى", "فَتًى", "فَتَى", "فَتَى", "فَتَى"}, "فِتْيَان", "فِتْيَانٌ", "فِتْيَانٍ", "فَتَوِيّ"},
    {"عَصًا", {"عَصًا", "عَصًا", "عَصًا", "عَصَا", "عَصَا", "عَصَا"}, "عِصِيّ", "عِصِيٌّ", "عِصِيٍّ", "عَصَوِيّ"},
    {"صَحْرَاء", {"صَحْرَاءُ", "صَحْرَاءَ", "صَحْرَاءَ", "صَحْرَاءُ", "صَحْرَاءَ", "صَحْرَاءِ"}, "صَحَارَى|صَحَارٍ", "صَحَارَى", "صَحَارَى", "صَحْرَاوِيّ"},
    {"سَمَاء", {"سَمَاءٌ", "سَمَاءً", "سَمَاءٍ", "سَمَاءُ", "سَمَاءَ", "سَمَاءِ"}, "سَمَاوَات", "سَمَاوَاتٌ", "سَمَاوَاتٍ", "سَمَاوِيّ"},
    {"إِنْشَاء", {"إِنْشَاءٌ", "إِنْشَاءً", "إِنْشَاءٍ", "إِنْشَاءُ", "إِنْشَاءَ", "إِنْشَاءِ"}, "", "", "", "إِنْشَائِيّ"},
    {"بِنَاء", {"بِنَاءٌ", "بِنَاءً", "بِنَاءٍ", "بِنَاءُ", "بِنَاءَ", "بِنَاءِ"}, "أَبْنِيَة", "أَبْنِيَةٌ", "أَبْنِيَةٍ", ""},
    {"جُزْء", {"جُزْءٌ", "جُزْءًا", "جُزْءٍ", "جُزْءُ", "جُزْءَ", "جُزْءِ"}, "أَجْزَاء", "أَجْزَاءٌ", "أَجْزَاءٍ", "جُزْئِيّ"},
    {"حَقّ", {"حَقٌّ", "حَقًّا", "حَقٍّ", "حَقُّ", "حَقَّ", "حَقِّ"}, "حُقُوق", "حُقُوقٌ", "حُقُوقٍ", ""},
    {"مُعَلِّم", {"مُعَلِّمٌ", "مُعَلِّمًا", "مُعَلِّمٍ", "مُعَلِّمُ", "مُعَلِّمَ", "مُعَلِّمِ"}, "مُعَلِّمُونَ", "مُعَلِّمُونَ", "مُعَلِّمِينَ", ""},
    {"مُهَنْدِس", {"مُهَنْدِسٌ", "مُهَنْدِسًا", "مُهَنْدِسٍ", "مُهَنْدِسُ", "مُهَنْدِسَ", "مُهَنْدِسِ"}, "مُهَنْدِسُونَ", "مُهَنْدِسُونَ", "مُهَنْدِسِينَ", ""},
    {"مُعَلِّمَة", {"مُعَلِّمَةٌ", "مُعَلِّمَةً", "مُعَلِّمَةٍ", "مُعَلِّمَةُ", "مُعَلِّمَةَ", "مُعَلِّمَةِ"}, "مُعَلِّمَات", "مُعَلِّمَاتٌ", "مُعَلِّمَاتٍ", ""},
    {"مُسْتَشْفًى", {"مُسْتَشْفًى", "مُسْتَشْفًى", "مُسْتَشْفًى", "مُسْتَشْفَى", "مُسْتَشْفَى", "مُسْتَشْفَى"}, "مُسْتَشْفَيَات", "مُسْتَشْفَيَاتٌ", "مُسْتَشْفَيَاتٍ", ""},
    {"شَارِع", {"شَارِعٌ", "شَارِعًا", "شَارِعٍ", "شَارِعُ", "شَارِعَ", "شَارِعِ"}, "شَوَارِع", "شَوَارِعُ", "شَوَارِعَ", ""},
    {"مِفْتَاح", {"مِفْتَاحٌ", "مِفْتَاحًا", "مِفْتَاحٍ", "مِفْتَاحُ", "مِفْتَاحَ", "مِفْتَاحِ"}, "مَفَاتِيح", "مَفَاتِيحُ", "مَفَاتِيحَ", ""},
    {"رِسَالَة", {"رِسَالَةٌ", "رِسَالَةً", "رِسَالَةٍ", "رِسَالَةُ", "رِسَالَةَ", "رِسَالَةِ"}, "رَسَائِل", "رَسَائِلُ", "رَسَائِلَ", ""},
    {"مَرِيض", {"مَرِيضٌ", "مَرِيضًا", "مَرِيضٍ", "مَرِيضُ", "مَرِيضَ", "مَرِيضِ"}, "مَرْضَى", "مَرْضَى", "مَرْضَى", ""},
    {"أَسِير", {"أَسِيرٌ", "أَسِيرًا", "أَسِيرٍ", "أَسِيرُ", "أَسِيرَ", "أَسِيرِ"}, "أَسْرَى", "أَسْرَى", "أَسْرَى", ""},
    {"غُرْفَة", {"غُرْفَةٌ", "غُرْفَةً", "غُرْفَةٍ", "غُرْفَةُ", "غُرْفَةَ", "غُرْفَةِ"}, "غُرَف", "غُرَفٌ", "غُرَفٍ", ""},
    {"قِطْعَة", {"قِطْعَةٌ", "قِطْعَةً", "قِطْعَةٍ", "قِطْعَةُ", "قِطْعَةَ", "قِطْعَةِ"}, "قِطَع", "قِطَعٌ", "قِطَعٍ", ""},
    {"بَيْت", {"بَيْتٌ", "بَيْتًا", "بَيْتٍ", "بَيْتُ", "بَيْتَ", "بَيْتِ"}, "بُيُوت", "بُيُوتٌ", "بُيُوتٍ", "بَيْتِيّ"},
    {"بَاب", {"بَابٌ", "بَابًا", "بَابٍ", "بَابُ", "بَابَ", "بَابِ"}, "أَبْوَاب", "أَبْوَابٌ", "أَبْوَابٍ", ""},
    {"يَوْم", {"يَوْمٌ", "يَوْمًا", "يَوْمٍ", "يَوْمُ", "يَوْمَ", "يَوْمِ"}, "أَيَّام", "أَيَّامٌ", "أَيَّامٍ", "يَوْمِيّ"},
    {"شَهْر", {"شَهْرٌ", "شَهْرًا", "شَهْرٍ", "شَهْرُ", "شَهْرَ", "شَهْرِ"}, "أَشْهُر|شُهُور", "أَشْهُرٌ", "أَشْهُرٍ", "شَهْرِيّ"},
    {"أَرْض", {"أَرْضٌ", "أَرْضًا", "أَرْضٍ", "أَرْضُ", "أَرْضَ", "أَرْضِ"}, "أَرَاضٍ", "أَرَاضٍ", "أَرَاضٍ", "أَرْضِيّ"},
    {"بَحْر", {"بَحْرٌ", "بَحْرًا", "بَحْرٍ", "بَحْرُ", "بَحْرَ", "بَحْرِ"}, "بِحَار|بُحُور", "بِحَارٌ", "بِحَارٍ", "بَحْرِيّ"},
    {"عِلْم", {"عِلْمٌ", "عِلْمًا", "عِلْمٍ", "عِلْمُ", "عِلْمَ", "عِلْمِ"}, "عُلُوم", "عُلُومٌ", "عُلُومٍ", "عِلْمِيّ"},
    {"شَمْس", {"شَمْسٌ", "شَمْسًا", "شَمْسٍ", "شَمْسُ", "شَمْسَ", "شَمْسِ"}, "شُمُوس", "شُمُوسٌ", "شُمُوسٍ", "شَمْسِيّ"},
    {"جَبَل", {"جَبَلٌ", "جَبَلًا", "جَبَلٍ", "جَبَلُ", "جَبَلَ", "جَبَلِ"}, "جِبَال", "جِبَالٌ", "جِبَالٍ", "جَبَلِيّ"},
    {"مَكْتَب", {"مَكْتَبٌ", "مَكْتَبًا", "مَكْتَبٍ", "مَكْتَبُ", "مَكْتَبَ", "مَكْتَبِ"}, "مَكَاتِب", "مَكَاتِبُ", "مَكَاتِبَ", "مَكْتَبِيّ"},
    {"جَامِعَة", {"جَامِعَةٌ", "جَامِعَةً", "جَامِعَةٍ", "جَامِعَةُ", "جَامِعَةَ", "جَامِعَةِ"}, "جَامِعَات", "جَامِعَاتٌ", "جَامِعَاتٍ", "جَامِعِيّ"},
    {"مَدِينَة", {"مَدِينَةٌ", "مَدِينَةً", "مَدِينَةٍ", "مَدِينَةُ", "مَدِينَةَ", "مَدِينَةِ"}, "مُدُن", "مُدُنٌ", "مُدُنٍ", ""},
    {"لِسَان", {"لِسَانٌ", "لِسَانًا", "لِسَانٍ", "لِسَانُ", "لِسَانَ", "لِسَانِ"}, "أَلْسِنَة", "أَلْسِنَةٌ", "أَلْسِنَةٍ", "لِسَانِيّ"},
    {"طَالِب", {"طَالِبٌ", "طَالِبًا", "طَالِبٍ", "طَالِبُ", "طَالِبَ", "طَالِبِ"}, "طُلَّاب|طَلَبَة", "طُلَّابٌ", "طُلَّابٍ", ""},
    {"قَرْيَة", {"قَرْيَةٌ", "قَرْيَةً", "قَرْيَةٍ", "قَرْيَةُ", "قَرْيَةَ", "قَرْيَةِ"}, "قُرًى", "قُرًى", "قُرًى", ""},
    {"حَدِيقَة", {"حَدِيقَةٌ", "حَدِيقَةً", "حَدِيقَةٍ", "حَدِيقَةُ", "حَدِيقَةَ", "حَدِيقَةِ"}, "حَدَائِق", "حَدَائِقُ", "حَدَائِقَ", ""},
    {"صَوْت", {"صَوْتٌ", "صَوْتًا", "صَوْتٍ", "صَوْتُ", "صَوْتَ", "صَوْتِ"}, "أَصْوَات", "أَصْوَاتٌ", "أَصْوَاتٍ", "صَوْتِيّ"},
    {"رَأْس", {"رَأْسٌ", "رَأْسًا", "رَأْسٍ", "رَأْسُ", "رَأْسَ", "رَأْسِ"}, "رُؤُوس", "رُؤُوسٌ", "رُؤُوسٍ", "رَأْسِيّ"},
    {"بِئْر", {"بِئْرٌ", "بِئْرًا", "بِئْرٍ", "بِئْرُ", "بِئْرَ", "بِئْرِ"}, "آبَار", "آبَارٌ", "آبَارٍ", ""},
    {"سُؤَال", {"سُؤَالٌ", "سُؤَالًا", "سُؤَالٍ", "سُؤَالُ", "سُؤَالَ", "سُؤَالِ"}, "أَسْئِلَة", "أَسْئِلَةٌ", "أَسْئِلَةٍ", ""},
    {"تَقْرِير", {"تَقْرِيرٌ", "تَقْرِيرًا", "تَقْرِيرٍ", "تَقْرِيرُ", "تَقْرِيرَ", "تَقْرِيرِ"}, "تَقَارِير", "تَقَارِيرُ", "تَقَارِيرَ", ""},
    {"فَاكِهَة", {"فَاكِهَةٌ", "فَاكِهَةً", "فَاكِهَةٍ", "فَاكِهَةُ", "فَاكِهَةَ", "فَاكِهَةِ"}, "فَوَاكِه", "فَوَاكِهُ", "فَوَاكِهَ", ""},
    {"دَوْلَة", {"دَوْلَةٌ", "دَوْلَةً", "دَوْلَةٍ", "دَوْلَةُ", "دَوْلَةَ", "دَوْلَةِ"}, "دُوَل", "دُوَلٌ", "دُوَلٍ", "دَوْلِيّ"},
    {"مَكْتَبَة", {"مَكْتَبَةٌ", "مَكْتَبَةً", "مَكْتَبَةٍ", "مَكْتَبَةُ", "مَكْتَبَةَ", "مَكْتَبَةِ"}, "مَكْتَبَات|مَكَاتِب", "مَكْتَبَاتٌ", "مَكْتَبَاتٍ", ""},
    {"عَيْن", {"عَيْنٌ", "عَيْنًا", "عَيْنٍ", "عَيْنُ", "عَيْنَ", "عَيْنِ"}, "عُيُون", "عُيُونٌ", "عُيُونٍ", "عَيْنِيّ"},
    {"نَار", {"نَارٌ", "نَارًا", "نَارٍ", "نَارُ", "نَارَ", "نَارِ"}, "نِيرَان", "نِيرَانٌ", "نِيرَانٍ", "نَارِيّ"},
    {"حَدِيث", {"حَدِيثٌ", "حَدِيثًا", "حَدِيثٍ", "حَدِيثُ", "حَدِيثَ", "حَدِيثِ"}, "أَحَادِيث", "أَحَادِيثُ", "أَحَادِيثَ", ""},
    {"مِيزَان", {"مِيزَانٌ", "مِيزَانًا", "مِيزَانٍ", "مِيزَانُ", "مِيزَانَ", "مِيزَانِ"}, "مَوَازِين", "مَوَازِينُ", "مَوَازِينَ", ""},
    {"طَبِيب", {"طَبِيبٌ", "طَبِيبًا", "طَبِيبٍ", "طَبِيبُ", "طَبِيبَ", "طَبِيبِ"}, "أَطِبَّاء", "أَطِبَّاءُ", "أَطِبَّاءَ", ""},
    {"دُعَاء", {"دُعَاءٌ", "دُعَاءً", "دُعَاءٍ", "دُعَاءُ", "دُعَاءَ", "دُعَاءِ"}, "أَدْعِيَة", "أَدْعِيَةٌ", "أَدْعِيَةٍ", ""},
};

// Walks the table and checks each noun's singular in both states, its listed plurals, the cases of
// its first plural and its nisba.
TEST(NounDeclension, SixtyNounsInThreeCasesTwoStatesWithPluralsAndNisba)
{
    // Guards the number promised in the test's name: rows may be added, but the table may not
    // shrink below sixty.
    ASSERT_GE(std::size(kNouns), 60u);
    const auto& data = seed();
    // The order has to follow the columns of sg, because the same c indexes both arrays.
    static constexpr std::string_view kCases[] = {"nom", "acc", "gen"};
    for (const auto& n : kNouns) {
        // Adds the lemma to every failure message inside the loop; without it a failing row could
        // not be told from the others.
        SCOPED_TRACE(std::string(n.lemma));
        const Row* entry = seed_entry(n.lemma);
        // A fatal assertion leaves the whole test, so one lemma absent from the seed data also
        // stops the rows after it.
        ASSERT_NE(entry, nullptr);
        const auto indef = noun_case_forms(data, *entry, "indef", "");
        const auto def = noun_case_forms(data, *entry, "def", "");
        for (int c = 0; c < 3; ++c) {
            // Only the expected side goes through canon, so the forms themselves have to arrive
            // with their marks in normal order.
            EXPECT_EQ(first_form(indef, "singular", kCases[c]), canon(n.sg[c])) << "indef " << kCases[c];
            // The states can differ in more than tanween. For صَحْرَاء the indefinite genitive
            // sg[2] ends in fatha, but the definite genitive sg[5] ends in kasra.
            EXPECT_EQ(first_form(def, "singular", kCases[c]), canon(n.sg[3 + c])) << "def " << kCases[c];
        }
        // Joins the candidates in the order returned; شَهْر gives two plurals with one "|" between
        // them, and a single plural gives no separator.
        std::string listed;
        for (const auto& p : noun_plural_candidates(data, *entry))
            listed += (listed.empty() ? "" : "|") + p.form;
        // Runs for empty cells too: إِنْشَاء has an empty plurals cell, so it must yield no
        // candidate at all.
        EXPECT_EQ(listed, n.plurals);
        // With several plurals, pl_nom and pl_gen describe the one before the first "|", as
        // first_form stops there.
        if (!n.pl_nom.empty()) {
            EXPECT_EQ(first_form(indef, "plural", "nom"), canon(n.pl_nom)) << "plural nom";
            EXPECT_EQ(first_form(indef, "plural", "gen"), canon(n.pl_gen)) << "plural gen";
        }
        // An empty cell means the nisba is not checked; it does not claim that nisba_form returns
        // an empty string.
        if (!n.nisba.empty()) {
            EXPECT_EQ(nisba_form(data, *entry), canon(n.nisba));
        }
    }
}

// Covers what the table leaves out: duals, the construct state, and forms that come after the
// first one for a number and case.
TEST(NounDeclension, DualsConstructStatesAndTheSecondSpellingOfFinalTanween)
{
    const auto& data = seed();
    // كتاب is also the bare spelling of the plural كُتَّاب, but its vowels are another word's: كِتَاب
    // is a singular and has its dual.
    const Row* book = seed_entry("كِتَاب");
    ASSERT_NE(book, nullptr);
    const auto indef = noun_case_forms(data, *book, "indef", "");
    EXPECT_EQ(first_form(indef, "dual", "nom"), canon("كِتَابَانِ"));
    const Row* pen = seed_entry("قَلَم");
    ASSERT_NE(pen, nullptr);
    const auto pens = noun_case_forms(data, *pen, "indef", "");
    EXPECT_EQ(first_form(pens, "dual", "nom"), canon("قَلَمَانِ"));
    // The dual has one form for accusative and genitive, with yeh where the nominative has alef.
    EXPECT_EQ(first_form(pens, "dual", "acc"), canon("قَلَمَيْنِ"));
    // The accusative comes in both spellings of its final alef.
    std::vector<std::string> accusatives;
    // Collects all matches, since first_form would stop at the first spelling and never show the
    // second.
    for (const auto& f : indef) {
        // An optional without a value compares unequal to "acc", so no separate test for it is
        // needed here.
        if (f.number == "singular" && f.case_ == "acc")
            accusatives.push_back(f.form);
    }
    // The spellings differ in whether the tanween stands before or after the alef. The one before
    // it has to come first, because that is the spelling the table expects from first_form.
    EXPECT_EQ(accusatives, (std::vector<std::string>{canon("كِتَابًا"), canon("كِتَاباً")}));
    const auto construct = noun_case_forms(data, *pen, "idafa", "");
    // In the construct state the dual loses its final nun with the vowel on it: قَلَمَانِ becomes
    // قَلَمَا, and قَلَمَيْنِ becomes قَلَمَيْ.
    EXPECT_EQ(first_form(construct, "dual", "nom"), canon("قَلَمَا"));
    EXPECT_EQ(first_form(construct, "dual", "gen"), canon("قَلَمَيْ"));

    const Row* teacher = seed_entry("مُعَلِّم");
    ASSERT_NE(teacher, nullptr);
    const auto teachers = noun_case_forms(data, *teacher, "idafa", "");
    // The sound masculine plural drops its nun in the same way, leaving the waw of the nominative
    // or the yeh of the accusative.
    EXPECT_EQ(first_form(teachers, "plural", "nom"), canon("مُعَلِّمُو"));
    EXPECT_EQ(first_form(teachers, "plural", "acc"), canon("مُعَلِّمِي"));

    const Row* school = seed_entry("مَدْرَسَة");
    ASSERT_NE(school, nullptr);
    const auto schools = noun_case_forms(data, *school, "indef", "");
    // The ta marbuta turns into an open teh once an ending follows it.
    EXPECT_EQ(first_form(schools, "dual", "nom"), canon("مَدْرَسَتَانِ"));
    // A noun in ta marbuta also takes the sound feminine plural built from its singular.
    EXPECT_EQ(first_form(schools, "plural", "gen"), canon("مَدَارِسَ"));
    // Searched for by its form in the whole list, because the broken plural comes first and
    // first_form would return that one.
    bool sound = false;
    for (const auto& f : schools)
        sound = sound || f.form == canon("مَدْرَسَاتٌ");
    EXPECT_TRUE(sound);

    const Row* desert = seed_entry("صَحْرَاء");
    ASSERT_NE(desert, nullptr);
    // The hamza of the feminine ending becomes waw before the dual ending, as it does in the nisba
    // of the same noun.
    EXPECT_EQ(first_form(noun_case_forms(data, *desert, "indef", ""), "dual", "nom"), canon("صَحْرَاوَانِ"));
}

// Asks for the same forms twice and expects equal lists, then changes one argument.
TEST(NounDeclension, MemoReturnsTheSameForms)
{
    const auto& data = seed();
    const Row* entry = seed_entry("شَارِع");
    ASSERT_NE(entry, nullptr);
    const auto first = noun_case_forms(data, *entry, "indef", "");
    const auto again = noun_case_forms(data, *entry, "indef", "");
    EXPECT_EQ(first, again);
    // The state has to be part of what a remembered result is keyed on; otherwise the definite
    // request would get the indefinite list back.
    EXPECT_NE(noun_case_forms(data, *entry, "def", ""), first);
}

// The labels are compared as exact strings, so a change of wording in weak_ending_class has to be
// made here as well.
TEST(WeakEndingClass, SeedNounsGetTheirGrammarLabels)
{
    const auto& data = seed();
    // Nouns in a final alef split by length, and those of three letters again by yeh or waw as the
    // last root letter. Nouns in a long alef and hamza split by where the hamza comes from: the
    // feminine ending, the root, or a changed weak letter. غَنِيّ ends in a doubled yeh and counts
    // as sound.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"مَدْرَسَة", "تاء مربوطة"},      {"فَتًى", "مقصور ثلاثي يائي"},    {"عَصًا", "مقصور ثلاثي واوي"},
        {"مُسْتَشْفًى", "مقصور فوق الثلاثي"}, {"قَاضٍ", "منقوص"},              {"غَنِيّ", "صحيح"},
        {"صَحْرَاء", "ممدود همزته للتأنيث"}, {"إِنْشَاء", "ممدود همزته أصلية"}, {"سَمَاء", "ممدود همزته منقلبة"},
        {"كِتَاب", "صحيح"},
    };
    for (const auto& [lemma, label] : cases) {
        SCOPED_TRACE(std::string(lemma));
        const Row* entry = seed_entry(lemma);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(weak_ending_class(data, *entry), label);
    }
}

// The way back from a plural to its singular, for bare spellings, for marked ones, and for one
// that carries a case ending.
TEST(BrokenPlurals, ThirtyPluralsFindTheirSingulars)
{
    const auto& data = seed();
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"كتب", "كِتَاب"},      {"أقلام", "قَلَم"},      {"مدارس", "مَدْرَسَة"},   {"مساجد", "مَسْجِد"},
        {"أصدقاء", "صَدِيق"},   {"وزراء", "وَزِير"},     {"علماء", "عَالِم"},      {"قضاة", "قَاضٍ"},
        {"معان", "مَعْنًى"},     {"فتيان", "فَتًى"},      {"صحارى", "صَحْرَاء"},    {"شوارع", "شَارِع"},
        {"مفاتيح", "مِفْتَاح"},  {"رسائل", "رِسَالَة"},    {"مرضى", "مَرِيض"},      {"غرف", "غُرْفَة"},
        {"قطع", "قِطْعَة"},     {"بيوت", "بَيْت"},       {"أبواب", "بَاب"},       {"أيام", "يَوْم"},
        {"أشهر", "شَهْر"},      {"أراض", "أَرْض"},       {"بحار", "بَحْر"},       {"علوم", "عِلْم"},
        {"جبال", "جَبَل"},      {"مدن", "مَدِينَة"},      {"ألسنة", "لِسَان"},     {"طلاب", "طَالِب"},
        {"حدائق", "حَدِيقَة"},   {"أحاديث", "حَدِيث"},    {"موازين", "مِيزَان"},    {"رُؤَسَاءُ", "رَئِيس"},
        {"كَتَبَة", "كَاتِب"},    {"نِيرَان", "نَار"},
    };
    for (const auto& [plural, singular] : cases) {
        SCOPED_TRACE(std::string(plural));
        const auto parents = plural_singulars(data, plural);
        // Exactly one parent is required, so a plural that also fits a second noun fails here. The
        // check also makes parents[0] valid to read.
        ASSERT_EQ(parents.size(), 1u);
        // A parent holds an index into data.entries, so it has to be read against the same data
        // set that produced it.
        EXPECT_EQ(json_field_str(data.entries[parents[0].entry], "lemma_vocalized"), singular);
    }
    // Two singulars share the plural مكاتب.
    std::vector<std::string> both;
    for (const auto& p : plural_singulars(data, "مكاتب"))
        both.emplace_back(json_field_str(data.entries[p.entry], "lemma_vocalized"));
    // Both the members and their order are fixed, the shorter noun before the one in ta marbuta.
    EXPECT_EQ(both, (std::vector<std::string>{"مَكْتَب", "مَكْتَبَة"}));
    // Typed marks that the listed plural does not carry rule it out; a singular is no plural.
    EXPECT_TRUE(plural_singulars(data, "كَتُب").empty());
    // Bare كتاب may be the plural كُتَّاب; with the singular's kasra it is not.
    ASSERT_EQ(plural_singulars(data, "كتاب").size(), 1u);
    EXPECT_EQ(json_field_str(data.entries[plural_singulars(data, "كتاب")[0].entry], "lemma_vocalized"), "كَاتِب");
    EXPECT_TRUE(plural_singulars(data, "كِتَاب").empty());
    // Empty input gives an empty result, not an error.
    EXPECT_TRUE(plural_singulars(data, "").empty());
}

// Typed words may carry proclitics, marks, a case ending or stray characters around them; each of
// these is tried on a seed noun.
TEST(NounReadings, ProcliticsMarksAndNumbers)
{
    const auto& data = seed();
    const auto readings = noun_readings(data, "والكتب");
    ASSERT_FALSE(readings.empty());
    // Bare letters may allow several readings, so it is enough that one of them agrees in prefix,
    // number and entry together.
    bool plural = false;
    for (const auto& r : readings)
        plural = plural || (r.prefix == "وال" && r.number == "plural" &&
                            json_field_str(data.entries[r.entry], "lemma_vocalized") == "كِتَاب");
    EXPECT_TRUE(plural);
    const auto school = noun_readings(data, "بِالْمَدْرَسَةِ");
    // The typed marks leave a single reading, unlike the bare word above, for which the number of
    // readings is left open.
    ASSERT_EQ(school.size(), 1u);
    // The prefix is reported as bare letters, without the marks typed on it.
    EXPECT_EQ(school[0].prefix, "بال");
    EXPECT_EQ(school[0].number, "singular");
    // The three escaped bytes are the UTF-8 byte order mark. It and the spaces on both sides must
    // not hinder the lookup.
    EXPECT_TRUE(is_known_noun(data, "\xEF\xBB\xBF مدرسة "));
    EXPECT_TRUE(is_known_noun(data, "كِتَابٌ"));
    EXPECT_FALSE(is_known_noun(data, "كُتِبَ"));  // a verb's marks, not a noun's
    EXPECT_FALSE(is_known_noun(data, "قرطاسية"));
    // The article alone leaves no stem to look up.
    EXPECT_FALSE(is_known_noun(data, "ال"));
}

// Plurals made by rule are proposals beside the listed ones, so the test looks at their flag and
// at which shapes are left out.
TEST(RulePlurals, RulesOfThePatternMakeCandidates)
{
    const auto& data = seed();
    const Row* dog = seed_entry("كَلْب");
    ASSERT_NE(dog, nullptr);
    const auto made = rule_plural_candidates(data, *dog);
    std::vector<std::string> forms;
    for (const auto& c : made) {
        // The flag lets a caller tell a plural made by rule from one the lexicon lists.
        EXPECT_TRUE(c.candidate);
        forms.push_back(c.form);
    }
    // The listed كِلَاب is not made again; the rules of فَعْل add the other common shapes.
    EXPECT_NE(std::find(forms.begin(), forms.end(), canon("أَكْلَاب")), forms.end());
    // Membership is tested, not position or count, so further rules may add shapes without
    // breaking this test.
    EXPECT_NE(std::find(forms.begin(), forms.end(), canon("كُلُوب")), forms.end());
    EXPECT_EQ(std::find(forms.begin(), forms.end(), canon("كِلَاب")), forms.end());
}

}

namespace {

// Each word is paired with the answer expected from the narrower test, which accepts a noun only
// in a form its declension allows.
TEST(KnownInflectedNoun, DeclinedFormsWithProcliticsAndMarks)
{
    const auto& data = seed();
    // Several refusals turn on one mark. صَحْرَاءٌ has tanween on a noun that takes none,
    // كِتَابُنْ writes the tanween as a letter nun, and الْشَمْسُ keeps a sukun on the lam
    // although a sun letter follows. قاضيا is accepted because the accusative brings back the yeh
    // that the lemma قَاضٍ drops.
    const std::pair<std::string_view, bool> cases[] = {
        {"كِتَابٌ", true},          {"كتابا", true},           {"الْكِتَابُ", true},     {"والكتاب", true},
        {"بِالْمَدْرَسَةِ", true},    {"الشَّمْسُ", true},         {"الشمس", true},        {"صَحْرَاءُ", true},
        {"صَحْرَاءٌ", false},        {"مَسْجِدٌ", true},          {"كِتَابُنْ", false},     {"قاضيا", true},
        {"الْشَمْسُ", false},
        // The test looks stems up only as lemmas: a broken plural without an entry of its own is
        // left to the wider noun readings.
        {"المدارس", false},         {"مَسَاجِدَ", false},
        // A dual is made from the singular, not listed: a candidate, which the test does not confirm.
        {"مدرستان", false},         {"كتب", false},             {"", false},
    };
    for (const auto& [word, known] : cases) {
        SCOPED_TRACE(std::string(word));
        EXPECT_EQ(is_known_inflected_noun(data, word), known);
    }
}

TEST(KnownInflectedNoun, NeedsTheProbeKeyAndNoArabizeMode)
{
    // The wider test accepts this broken plural, while the table above expects the narrower one to
    // refuse the same word.
    EXPECT_TRUE(is_known_noun(seed(), "المدارس"));
    // A default-constructed data set knows no nouns: the answer has to be a plain false, even for
    // a word the seed data knows.
    NounDataSet empty;
    EXPECT_FALSE(is_known_inflected_noun(empty, "كتاب"));
}

}
