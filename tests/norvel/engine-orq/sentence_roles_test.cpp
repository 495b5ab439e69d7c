// Role assignment over short sentences of Modern Standard Arabic, against their i'rab as a grammar
// book gives it. Each word is written "Role.case", a bare role where the role carries no case of
// its own, or the code of the abstention where the typed marks and the closed lists do not prove it.
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/lattice.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::orq::roles {
namespace {

using testing_support::closed_lists;
using testing_support::seed_pack;
using testing_support::seed_valence;

std::string word_summary(const RoleAnalysis& a, std::size_t i)
{
    const TokenVerdict& v = a.verdicts[i];
    if (const auto role = unique_role(v)) {
        std::string out(role_name(*role));
        if (const auto c = token_case(a, i)) {
            const char* short_names[] = {"nom", "acc", "gen"};
            out += std::string(".") + short_names[static_cast<int>(*c)];
        }
        return out;
    }
    if (!v.reason)
        return "none";
    if (const auto code = v.reason->code_of())
        return std::string(abstain_name(*code));
    return v.reason->debug();
}

std::vector<std::string> analyse(std::string_view sentence, const provider::SwitchMap& switches = provider::default_rule_switches())
{
    std::vector<LatticeToken> tokens;
    for (const auto& word : sentence_tokens(sentence))
        tokens.push_back(lattice_token(seed_pack(), seed_valence(), word, switches));
    const LatticeView view(tokens);
    const RoleAnalysis a = assign_roles(view, closed_lists(), switches);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < a.verdicts.size(); ++i)
        out.push_back(word_summary(a, i));
    return out;
}

struct Sentence {
    const char* text;
    std::vector<std::string> irab;
};

void check(const std::vector<Sentence>& sentences)
{
    for (const auto& s : sentences) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(analyse(s.text), s.irab);
    }
}

TEST(SentenceRoles, VerbalSentences)
{
    check({
        {"كَتَبَ الطَّالِبُ الدَّرْسَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"فَتَحَ الْوَلَدُ الْبَابَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"شَرِبَ الطِّفْلُ الْمَاءَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"قَرَأَ الْمُعَلِّمُ الْكِتَابَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"شَاهَدَ الْوَلَدُ الْبَحْرَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"تَعَلَّمَ الطَّالِبُ الدَّرْسَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"أَكْرَمَ الرَّجُلُ الضَّيْفَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"ضَرَبَ زَيْدٌ خَالِدًا", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"كَتَبَتْ فَاطِمَةُ الرِّسَالَةَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"يَكْتُبُ الطَّالِبُ الدَّرْسَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"تَشْرَبُ الْبِنْتُ الْمَاءَ", {"Other", "Fail.nom", "MafulBihi.acc"}},
        // An indefinite plain noun after verb and subject is the object: no time or place noun, no quantity before it.
        {"رَسَمَ الْوَلَدُ شَجَرَةً", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"أَرْسَلَتْ فَاطِمَةُ رِسَالَةً", {"Other", "Fail.nom", "MafulBihi.acc"}},
        {"جَلَسَ الطَّالِبُ", {"Other", "Fail.nom"}},
        {"نَامَ الطِّفْلُ", {"Other", "Fail.nom"}},
        {"اِنْكَسَرَ الْقَلَمُ", {"Other", "Fail.nom"}},
        {"حَضَرَ الْمُعَلِّمُونَ", {"Other", "Fail.nom"}},
        // The subject is the pronoun in the verb, so the nominal after it is the object.
        {"كَتَبْتُ الرِّسَالَةَ", {"Other", "MafulBihi.acc"}},
        {"فَهِمْنَا الدَّرْسَ", {"Other", "MafulBihi.acc"}},
        // The subject proved by its damma, the object by the verb's valence alone.
        {"فَتَحَ الْوَلَدُ الباب", {"Other", "Fail.nom", "MafulBihi.acc"}},
        // A feminine verb cannot precede a masculine subject directly: gender decides.
        {"شَاهَدَتْ البنت الولد", {"Other", "Fail.nom", "MafulBihi.acc"}},
    });
}

TEST(SentenceRoles, PrepositionalPhrasesAndAdjectives)
{
    check({
        {"خَرَجَ الْوَلَدُ مِنَ الْبَيْتِ", {"Other", "Fail.nom", "Other", "Majrur.gen"}},
        {"خَرَجَ خَالِدٌ إِلَى الْمَدْرَسَةِ", {"Other", "Fail.nom", "Other", "Majrur.gen"}},
        {"مَشَى مُحَمَّدٌ إِلَى الْمَسْجِدِ", {"Other", "Fail.nom", "Other", "Majrur.gen"}},
        {"خَرَجَ الرَّجُلُ مِنَ الْبَيْتِ الْكَبِيرِ", {"Other", "Fail.nom", "Other", "Majrur.gen", "Naat.gen"}},
        {"جَلَسَ الْوَلَدُ فِي الْحَدِيقَةِ الْكَبِيرَةِ", {"Other", "Fail.nom", "Other", "Majrur.gen", "Naat.gen"}},
        {"كَتَبَ الطَّالِبُ الْمُجْتَهِدُ الدَّرْسَ", {"Other", "Fail.nom", "Naat.nom", "MafulBihi.acc"}},
        {"كَتَبَ الطَّالِبُ الدَّرْسَ الْجَدِيدَ", {"Other", "Fail.nom", "MafulBihi.acc", "Naat.acc"}},
        {"كَتَبَ الطَّالِبُ بِالْقَلَمِ", {"Other", "Fail.nom", "Majrur.gen"}},
        {"الْوَلَدُ فِي الْبَيْتِ", {"Mubtada.nom", "Other", "Majrur.gen"}},
        {"الطَّالِبُ فِي الْمَدْرَسَةِ الْجَدِيدَةِ", {"Mubtada.nom", "Other", "Majrur.gen", "Naat.gen"}},
        {"فِي الْبَيْتِ رَجُلٌ", {"Other", "Majrur.gen", "Mubtada.nom"}},
        {"فِي الْحَدِيقَةِ زَهْرَةٌ جَمِيلَةٌ", {"Other", "Majrur.gen", "Mubtada.nom", "Naat.nom"}},
    });
}

TEST(SentenceRoles, NominalSentences)
{
    check({
        {"الطَّالِبُ مُجْتَهِدٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"الْبَيْتُ كَبِيرٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"الشَّمْسُ جَمِيلَةٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"الْكِتَابُ مُفِيدٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"الْمَدِينَةُ كَبِيرَةٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"زَيْدٌ طَالِبٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"أَنَا طَالِبٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"هُوَ مُعَلِّمٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"هَذَا كِتَابٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"الْجَوُّ صَافٍ", {"Mubtada.nom", "Khabar.nom"}},
        {"الْمُعَلِّمُونَ مُجْتَهِدُونَ", {"Mubtada.nom", "Khabar.nom"}},
        {"الطَّرِيقُ طَوِيلٌ", {"Mubtada.nom", "Khabar.nom"}},
    });
}

// Subject and predicate read off the phrases the sentence opens with: a demonstrative and the
// noun after it, a predicate fronted before an indefinite subject, a construct as subject.
TEST(SentenceRoles, NominalClauses)
{
    check({
        {"الْوَلَدُ صَغِيرٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"الْبِنْتُ جَمِيلَةٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"الْمَسْجِدُ قَرِيبٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"بَابُ الْمَدْرَسَةِ كَبِيرٌ", {"Mubtada.nom", "MudafIlayh.gen", "Khabar.nom"}},
        {"هَذِهِ مَدْرَسَةٌ", {"Mubtada.nom", "Khabar.nom"}},
        {"هَذَا الْكِتَابُ جَدِيدٌ", {"Mubtada.nom", "Other", "Khabar.nom"}},
        {"هَذَا الْكِتَابُ مُفِيدٌ", {"Mubtada.nom", "Other", "Khabar.nom"}},
        {"هَذِهِ الْمَدِينَةُ كَبِيرَةٌ", {"Mubtada.nom", "Other", "Khabar.nom"}},
        {"هَذَا الطَّالِبُ مُجْتَهِدٌ", {"Mubtada.nom", "Other", "Khabar.nom"}},
        {"ذَلِكَ الرَّجُلُ مُعَلِّمٌ", {"Mubtada.nom", "Other", "Khabar.nom"}},
        {"هَذِهِ الْمَدِينَةُ الْكَبِيرَةُ جَمِيلَةٌ", {"Mubtada.nom", "Other", "Naat", "Khabar.nom"}},
        {"هَذَا الْكِتَابُ فِي الْبَيْتِ", {"A10", "A10", "Other", "Majrur.gen"}},
        {"هَذَا الْكِتَابُ", {"A10", "A10"}},
        {"هَذَا كِتَابُ الطَّالِبِ", {"A10", "A10", "MudafIlayh.gen"}},
        {"فِي الدَّارِ رَجُلٌ", {"Other", "Majrur.gen", "Mubtada.nom"}},
        {"فِي الْفَصْلِ طَالِبٌ", {"Other", "Majrur.gen", "Mubtada.nom"}},
        {"فِي الدَّارِ الرَّجُلُ", {"Other", "Majrur.gen", "A7"}},
        {"فِي الْبَيْتِ زَيْدٌ", {"Other", "Majrur.gen", "A7"}},
    });
}

TEST(SentenceRoles, Idafa)
{
    check({
        {"كِتَابُ الطَّالِبِ جَدِيدٌ", {"Mubtada.nom", "MudafIlayh.gen", "Khabar.nom"}},
        {"بَابُ الْبَيْتِ كَبِيرٌ", {"Mubtada.nom", "MudafIlayh.gen", "Khabar.nom"}},
        {"قَرَأَ الطَّالِبُ كِتَابَ الْمُعَلِّمِ", {"Other", "Fail.nom", "MafulBihi.acc", "MudafIlayh.gen"}},
        {"فَتَحَ الْوَلَدُ بَابَ الْبَيْتِ", {"Other", "Fail.nom", "MafulBihi.acc", "MudafIlayh.gen"}},
        {"مَشَى الطِّفْلُ إِلَى بَيْتِ الْمُعَلِّمِ", {"Other", "Fail.nom", "Other", "Majrur.gen", "MudafIlayh.gen"}},
        {"بَابُ بَيْتِ الْمُعَلِّمِ كَبِيرٌ", {"Mubtada.nom", "MudafIlayh.gen", "MudafIlayh.gen", "Khabar.nom"}},
        // الْجَدِيدُ describes كِتَابُ or is its predicate; مُفِيدٌ is a predicate in both readings.
        {"كِتَابُ الطَّالِبِ الْجَدِيدُ مُفِيدٌ", {"Mubtada.nom", "MudafIlayh.gen", "A7", "Khabar.nom"}},
    });
}

TEST(SentenceRoles, InnaAndHerSisters)
{
    check({
        {"إِنَّ الطَّالِبَ مُجْتَهِدٌ", {"Other", "IsmInna.acc", "KhabarInna.nom"}},
        {"إِنَّ الْعِلْمَ مُفِيدٌ", {"Other", "IsmInna.acc", "KhabarInna.nom"}},
        {"لَعَلَّ الْجَوَّ جَمِيلٌ", {"Other", "IsmInna.acc", "KhabarInna.nom"}},
        {"كَأَنَّ الْوَلَدَ رَجُلٌ", {"Other", "IsmInna.acc", "KhabarInna.nom"}},
        {"لَيْتَ الطَّالِبَ نَاجِحٌ", {"Other", "IsmInna.acc", "KhabarInna.nom"}},
        {"لَكِنَّ الْبَيْتَ صَغِيرٌ", {"Other", "IsmInna.acc", "KhabarInna.nom"}},
        {"إِنَّ فِي الْبَيْتِ رَجُلًا", {"Other", "Other", "Majrur.gen", "IsmInna.acc"}},
        {"إِنَّ الطَّالِبَ فِي الْمَدْرَسَةِ", {"Other", "IsmInna.acc", "Other", "Majrur.gen"}},
        {"إِنَّ كِتَابَ الطَّالِبِ جَدِيدٌ", {"Other", "IsmInna.acc", "MudafIlayh.gen", "KhabarInna.nom"}},
        {"إِنَّ الطَّالِبَ الْمُجْتَهِدَ نَاجِحٌ", {"Other", "IsmInna.acc", "Naat.acc", "KhabarInna.nom"}},
    });
}

TEST(SentenceRoles, KanaAndHerSisters)
{
    check({
        {"كَانَ الْجَوُّ جَمِيلًا", {"Other", "IsmKana.nom", "KhabarKana.acc"}},
        {"أَصْبَحَ الْوَلَدُ رَجُلًا", {"Other", "IsmKana.nom", "KhabarKana.acc"}},
        {"صَارَ الطِّفْلُ كَبِيرًا", {"Other", "IsmKana.nom", "KhabarKana.acc"}},
        {"لَيْسَ الْبَيْتُ كَبِيرًا", {"Other", "IsmKana.nom", "KhabarKana.acc"}},
        {"كَانَ الطَّالِبُ فِي الْمَدْرَسَةِ", {"Other", "IsmKana.nom", "Other", "Majrur.gen"}},
        {"كَانَ بَابُ الْبَيْتِ كَبِيرًا", {"Other", "IsmKana.nom", "MudafIlayh.gen", "KhabarKana.acc"}},
        {"كَانَ الطَّالِبُ الْمُجْتَهِدُ نَاجِحًا", {"Other", "IsmKana.nom", "Naat.nom", "KhabarKana.acc"}},
    });
}

TEST(SentenceRoles, NumbersAndVocatives)
{
    check({
        {"حَضَرَ ثَلَاثَةُ رِجَالٍ", {"Other", "Fail.nom", "MudafIlayh.gen"}},
        {"فِي الْفَصْلِ خَمْسَةُ طُلَّابٍ", {"Other", "Majrur.gen", "Mubtada.nom", "MudafIlayh.gen"}},
        {"حَضَرَ عَشَرَةُ طُلَّابٍ", {"Other", "Fail.nom", "MudafIlayh.gen"}},
        // The numeral takes the object's place; the counted noun is its mudaf ilayh.
        {"قَرَأْتُ خَمْسَةَ كُتُبٍ", {"Other", "MafulBihi.acc", "MudafIlayh.gen"}},
        // The vocative frame: the munada and what follows are left to the vocative rules.
        {"يَا زَيْدُ", {"Other", "A13"}},
        {"يَا طَالِبَ الْعِلْمِ", {"Other", "A13", "A13"}},
        {"يَا رَجُلُ", {"Other", "A13"}},
    });
}

TEST(SentenceRoles, AbstainsWhereTheMarksProveNothing)
{
    check({
        // No case marks: subject and object are not told apart.
        {"فَتَحَ الولد الباب", {"Other", "A4", "A4"}},
        // An intransitive verb's one nominal may be an adverbial or a hal.
        {"نام الطفل", {"Other", "A19"}},
        // The opener reads as the verb kataba and as the plural kutub.
        {"كتب الطالب الدرس", {"A6", "A6", "A6"}},
        // Even with every mark written, dhahaba "he went" is also dhahaba "gold" in the construct state;
        // the noun after the preposition is majrur in both readings.
        {"ذَهَبَ خَالِدٌ إِلَى الْمَدْرَسَةِ", {"A6", "A6", "A6", "Majrur.gen"}},
        // Accusative before nominative: a fronted object or a slip.
        {"ضَرَبَ الطَّالِبَ الْمُعَلِّمُ", {"Other", "A39", "A39"}},
        // After a verb of speech an unpunctuated quotation may begin: قَالَ and سَأَلَ alike.
        {"قَالَ الرَّجُلُ الْحَقَّ", {"Other", "A23", "A23"}},
        {"سَأَلَ الطَّالِبُ الْمُعَلِّمَ", {"Other", "A23", "A23"}},
        {"كَتَبُوا الدَّرْسَ", {"Other", "A18"}},
        {"الطَّالِبُ كَتَبَ الدَّرْسَ", {"Mubtada.nom", "Other", "A18"}},
        // kataba with its ta read as "I", "you" or "she": the person is not the third's alone.
        {"كتبت فاطمة الدرس", {"Other", "A4", "A4"}},
        // The adjective may be the predicate; نَاجِحٌ is a predicate either way, the first or a second one.
        {"الطَّالِبُ الْمُجْتَهِدُ نَاجِحٌ", {"Mubtada.nom", "A7", "Khabar.nom"}},
        // An indefinite subject decides nothing (the mubtada may be omitted); its adjective stands.
        {"طَالِبٌ مُجْتَهِدٌ", {"OutsideRules", "Naat"}},
        {"كَانَ الْجَوُّ", {"Other", "A8"}},
        {"كَتَبَ الطَّالِبُ وَالْمُعَلِّمُ الدَّرْسَ", {"Other", "Fail.nom", "A11", "A11"}},
        {"وَصَلَ الْقِطَارُ", {"A1", "A1"}},
        {"كَتَبَ الطَّالِبُ الْقَصِيدَةَ", {"Other", "Fail.nom", "A1"}},
        // The mubtada written with a fatha: the mark names another case than its position.
        {"الطَّالِبَ مُجْتَهِدٌ", {"A41", "Khabar.nom"}},
    });
}

}
}
