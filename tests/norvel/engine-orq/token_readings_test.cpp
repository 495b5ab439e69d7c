// A word's readings from the lexicon and from assembly, the refusals where the two contradict each
// other, the typed vowels narrowing each lexical-class tier, and the neighbours ruling readings out.
#include "engines/engine-orq/provider/attested.h"
#include "engines/engine-orq/roles/records.h"
#include "engines/engine-orq/rules/parser.h"
#include "engines/engine-orq/rules/selection.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>
#include <vector>

namespace calvera::orq::provider {
namespace {

using testing_support::seed_pack;

// A present-tense verb stem with the third person's prefix and the indicative ending: the pack lists
// the stem only, the provider assembles يَزِيدُ and يَكْتُبُ from it.
OrqPack imperfect_pack(const char* skel, const char* stem_vocalized, const char* lemma, std::int64_t lexeme)
{
    OrqPack p;
    PackEntry stem;
    stem.lexeme_id = lexeme;
    stem.skel = skel;
    stem.stem_vocalized = stem_vocalized;
    stem.stem_class = "V";
    stem.lemma = lemma;
    stem.pos = "verb";
    stem.verb_form = "I";
    stem.features = {{"tense", "present"}, {"voice", "active"}};
    p.entries[skel] = {stem};
    p.affix_tables.prefixes["ي"] = {AffixRecord{"PY", "يَ", {{"person", "3"}, {"number", "singular"}, {"gender", "masculine"}, {"tense", "present"}}}};
    p.affix_tables.suffixes[""] = {AffixRecord{"SI", "ُ", {{"mood", "indicative"}}}};
    p.affix_tables.compat.emplace("prefix-stem", "PY", "V");
    p.affix_tables.compat.emplace("stem-suffix", "V", "SI");
    p.affix_tables.compat.emplace("prefix-suffix", "PY", "SI");
    return p;
}

PackEntry whole_word(const char* skel, const char* vocalized, const char* pos, std::optional<std::int64_t> lexeme)
{
    PackEntry e;
    e.lexeme_id = lexeme;
    e.skel = skel;
    e.surface = vocalized;
    e.vocalized = vocalized;
    e.lemma = vocalized;
    e.pos = pos;
    return e;
}

TEST(TokenReadings, AssemblyAgainstTheLexiconRefuses)
{
    const auto switches = default_rule_switches();
    // yazidu "he increases" assembled, and the name Yazid listed whole: the pack cannot say which.
    OrqPack name = imperfect_pack("زيد", "زِيد", "زَادَ", 1);
    name.entries["يزيد"].push_back(whole_word("يزيد", "يَزِيد", "proper-noun", 2));
    const TokenReadings a34 = token_readings(name, "يَزِيدُ", switches);
    EXPECT_TRUE(a34.readings.empty());
    EXPECT_EQ(a34.abstention, std::optional<std::string>(std::string(kFiniteNameTier)));
    EXPECT_FALSE(a34.tier_settled);

    // A rule asking about the word gets the refusal as its reason.
    roles::RoleAnalysis sentence;
    sentence.tokens.emplace_back();
    sentence.tokens.back().text = "يَزِيدُ";
    auto parsed = rules::parse_rule_expression("pos(verb)");
    ASSERT_TRUE(parsed.has_value());
    const auto asked = rules::PackHost(rules::SentenceContext{sentence, switches, 0, &name}).call(*parsed);
    EXPECT_EQ(asked.truth, text::Truth::Unknown);
    EXPECT_EQ(asked.reason, kFiniteNameTier);

    // A listed verb form assembly could build, of a lexeme the assembly does not give, or of none.
    auto listed = [](std::optional<std::int64_t> lexeme) {
        OrqPack p = imperfect_pack("كتب", "كْتُب", "كَتَبَ", 1);
        PackEntry form = whole_word("يكتب", "يَكْتُبُ", "verb", lexeme);
        form.stem_class = "V";
        p.entries["يكتب"].push_back(form);
        return p;
    };
    for (const std::optional<std::int64_t> other : {std::optional<std::int64_t>(7), std::optional<std::int64_t>()}) {
        const TokenReadings a33 = token_readings(listed(other), "يَكْتُبُ", switches);
        EXPECT_TRUE(a33.readings.empty());
        EXPECT_EQ(a33.abstention, std::optional<std::string>(std::string(kFiniteLexemeSubset)));
    }
    // The same lexeme: the assembled reading stands for the listed one.
    const TokenReadings same = token_readings(listed(1), "يَكْتُبُ", switches);
    EXPECT_FALSE(same.abstention);
    ASSERT_EQ(same.readings.size(), 1u);
    EXPECT_EQ(same.readings.front().attested_finite, 1);
}

std::string poses(const TokenReadings& r)
{
    std::set<std::string> out;
    for (const auto& e : r.readings)
        out.insert(e.pos.value_or("-"));
    std::string s;
    for (const auto& p : out)
        s += (s.empty() ? "" : ",") + p;
    return s;
}

TEST(TokenReadings, TypedVowelsSettleTheTier)
{
    const auto on = default_rule_switches();
    struct Case {
        const char* word;
        const char* poses;
        bool settled;
    };
    const Case cases[] = {
        // كتب bare is the verb kataba and the plural kutub: no spelling is exact, the tier stays whole.
        {"كتب", "noun,verb", false},
        {"كَتَبَ", "verb", true},
        {"كُتُبٌ", "noun", true},
        // dhahaba is the verb and the construct state of dhahab "gold" alike.
        {"ذَهَبَ", "noun,verb", true},
        // A word the pack does not hold: nothing found is a settled answer.
        {"قِطَارٌ", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const TokenReadings r = token_readings(seed_pack(), c.word, on);
        EXPECT_EQ(poses(r), c.poses);
        EXPECT_EQ(r.tier_settled, c.settled);
        EXPECT_FALSE(r.abstention);
    }
    // Without tier selection an exact spelling still hides the loose ones, and the answer is settled.
    auto off = on;
    off["select-final-vowel-tier"] = "off";
    EXPECT_EQ(poses(token_readings(seed_pack(), "كَتَبَ", off)), "verb");
    EXPECT_TRUE(token_readings(seed_pack(), "كتب", off).tier_settled);
}

std::vector<std::string> vocalized_of(const TokenReadings& r)
{
    std::vector<std::string> out;
    for (const auto& e : r.readings)
        out.push_back(e.vocalized.value_or(""));
    return out;
}

roles::RoleAnalysis words_of(std::string_view sentence)
{
    roles::RoleAnalysis a;
    std::istringstream in{std::string(sentence)};
    std::string w;
    while (in >> w) {
        a.tokens.emplace_back();
        a.tokens.back().text = w;
    }
    return a;
}

TEST(SelectedReadings, KeptSentenceReadingsGiveThePacksAnswers)
{
    const auto switches = default_rule_switches();
    auto no_governor = switches;
    no_governor["select-governor"] = "off";
    const std::vector<std::string_view> sentences{"الْخَاتَمُ مِنْ ذهب", "أُرِيدُ ان يَكْتُبَ", "عَلِمْتُ ان الطَّالِبَ مُجْتَهِدٌ", "ذهب الْوَلَدُ",
                                                  "وَيَكْتُبُ الْوَلَدُ الدَّرْسَ"};
    for (const SwitchMap* sw : std::vector<const SwitchMap*>{&switches, &no_governor})
        for (const auto sentence : sentences) {
            const roles::RoleAnalysis a = words_of(sentence);
            const rules::SentenceReadings kept(seed_pack(), *sw, a.tokens.size());
            const rules::SentenceContext plain{a, *sw, 0, &seed_pack()};
            const rules::SentenceContext with_kept{a, *sw, 0, &seed_pack(), &kept};
            // Asked twice, so that the second answer comes from what the sentence kept.
            for (int round = 0; round < 2; ++round)
                for (std::size_t i = 0; i <= a.tokens.size(); ++i)
                    EXPECT_EQ(*rules::selected_readings(with_kept, i), *rules::selected_readings(plain, i)) << sentence << " word " << i;
        }
    // Where nothing is narrowed away the answer is the memo's own, not a copy of it.
    const roles::RoleAnalysis a = words_of("ذهب الْوَلَدُ");
    const rules::SentenceReadings kept(seed_pack(), switches, a.tokens.size());
    const rules::SentenceContext ctx{a, switches, 0, &seed_pack(), &kept};
    EXPECT_EQ(rules::selected_readings(ctx, 0).get(), &kept.at(0, a.tokens[0].text)->answer);
}

TEST(SelectedReadings, GovernorAndNeighbours)
{
    const auto switches = default_rule_switches();
    auto at = [&](std::string_view sentence, std::size_t i, const SwitchMap& sw) {
        const roles::RoleAnalysis a = words_of(sentence);
        return *rules::selected_readings(rules::SentenceContext{a, sw, 0, &seed_pack()}, i);
    };
    // After a preposition, the gold and not the going.
    EXPECT_EQ(poses(at("الْخَاتَمُ مِنْ ذهب", 2, switches)), "noun");
    auto no_governor = switches;
    no_governor["select-governor"] = "off";
    EXPECT_EQ(poses(at("الْخَاتَمُ مِنْ ذهب", 2, no_governor)), "noun,verb");
    // ان typed without a shadda is an or in, both governing a verb: a verb after it keeps them, a
    // noun after it leaves the word no reading (the writer meant anna and left out its shadda).
    EXPECT_EQ(vocalized_of(at("أُرِيدُ ان يَكْتُبَ", 1, switches)), (std::vector<std::string>{"أَنْ", "إِنْ"}));
    EXPECT_TRUE(at("عَلِمْتُ ان الطَّالِبَ مُجْتَهِدٌ", 1, switches).readings.empty());
    auto no_successor = switches;
    no_successor["select-successor"] = "off";
    EXPECT_EQ(at("عَلِمْتُ ان الطَّالِبَ مُجْتَهِدٌ", 1, no_successor).readings.size(), 2u);
    // With its shadda the word is inna or anna, and a noun after it keeps both.
    EXPECT_EQ(vocalized_of(at("عَلِمْتُ انَّ الطَّالِبَ مُجْتَهِدٌ", 1, switches)), (std::vector<std::string>{"إِنَّ", "أَنَّ"}));
    {
        const roles::RoleAnalysis a = words_of("الْخَاتَمُ مِنْ ذهب");
        const rules::SentenceContext ctx{a, switches, 0, &seed_pack()};
        EXPECT_TRUE(rules::selected_all_nominal(ctx, 2));
        EXPECT_FALSE(rules::selected_all_nominal(ctx, 1));
        EXPECT_TRUE(rules::has_token_readings(seed_pack(), switches, "ذهب"));
        EXPECT_FALSE(rules::has_token_readings(seed_pack(), switches, "قِطَارٌ"));
    }
    // The first word has no governor, a word past the sentence no readings.
    EXPECT_EQ(poses(at("ذهب الْوَلَدُ", 0, switches)), "noun,verb");
    const TokenReadings past = at("ذهب", 1, switches);
    EXPECT_TRUE(past.readings.empty());
    EXPECT_TRUE(past.tier_settled);

    // Governors of one kind alone are emptied; a list with a non-governor keeps it.
    auto governor = [](const char* g) {
        PackEntry e;
        e.governs_case = g;
        return e;
    };
    PackEntry verb;
    verb.pos = "verb";
    std::vector<PackEntry> genitives{governor("genitive"), governor("genitive-or-more")};
    rules::narrow_by_next_word(genitives, {verb});
    EXPECT_TRUE(genitives.empty());
    std::vector<PackEntry> moods{governor("subjunctive"), governor("subjunctive-x"), PackEntry{}};
    rules::narrow_by_next_word(moods, {whole_word("كتاب", "كِتَاب", "noun", 1)});
    ASSERT_EQ(moods.size(), 2u);  // a longer text than the mood's name governs nothing
    EXPECT_EQ(moods.front().governs_case, std::optional<std::string>("subjunctive-x"));
}

}
}
