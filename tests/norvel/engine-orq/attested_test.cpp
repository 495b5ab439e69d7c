// The readings the seed pack attests for typed words: compatible entries, readings assembled from
// prefix + stem + suffix, attached pronouns, and the raw cut of a suffix.
#include "engines/engine-orq/provider/attested.h"
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/lattice.h"
#include "engines/engine-orq/rules/hosts.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

namespace calvera::orq::provider {
namespace {

using testing_support::seed_pack;

PackEntry spelled(std::optional<std::string> surface, std::optional<std::string> vocalized = std::nullopt,
                  std::optional<std::string> stem = std::nullopt)
{
    PackEntry e;
    e.surface = std::move(surface);
    e.vocalized = std::move(vocalized);
    e.stem_vocalized = std::move(stem);
    return e;
}

TEST(CompatibleEntries, SpellingTests)
{
    struct Case {
        PackEntry entry;
        const char* typed;
        bool exact;
        bool compatible;
    };
    const Case cases[] = {
        {spelled("كَتَبَ"), "كتب", false, true},
        {spelled("عَلَّمَ"), "علم", false, false},  // a shadda the typed word lacks
        {spelled("عَلَمَ"), "علّم", false, false},  // a typed shadda the spelling lacks
        {spelled("كِتَابٌ"), "كِتَابَ", false, true},  // the ending is free
        {spelled("كِتَابٌ"), "كَتَابٌ", false, false},  // a vowel before the ending is not
        {spelled("كِتَابٌ"), "كِتَابٌ", true, true},
        {spelled(std::nullopt, std::nullopt, "أَكَلَ"), "اكل", false, true},  // hamza seats fold
        {spelled("فَتًى"), "فتي", false, true},
        {spelled(std::nullopt), "كتب", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(spelling_matches_exactly(c.entry, c.typed), c.exact);
        EXPECT_EQ(spelling_compatible(c.entry, c.typed), c.compatible);
    }
}

TEST(CompatibleEntries, ExactSpellingsHideLooseOnes)
{
    const auto exact = compatible_entries(seed_pack(), "كِتَابٌ");
    ASSERT_FALSE(exact.empty());
    for (const auto* e : exact)
        EXPECT_TRUE(spelling_matches_exactly(*e, "كِتَابٌ"));
    const auto loose = compatible_entries(seed_pack(), "كتاب");
    EXPECT_GT(loose.size(), exact.size());
    EXPECT_TRUE(compatible_entries(seed_pack(), "زرقم").empty());
}

std::set<std::string> cases_of(const std::vector<PackEntry>& readings)
{
    std::set<std::string> out;
    for (const auto& r : readings)
        out.insert(r.feature("case") + "/" + r.feature("state"));
    return out;
}

TEST(AttestedReadings, AssembledFromPrefixStemAndSuffix)
{
    // The pack lists كِتَاب as a stem of class N; the zero prefix and the case endings attest it.
    // The marks on the last letter are free, so a typed dammatan does not narrow the case here; the
    // reading selection does that. The alif of the accusative is a letter and does.
    const auto nom = assemble_attested_readings(seed_pack(), "كِتَابٌ");
    ASSERT_FALSE(nom.empty());
    EXPECT_EQ(cases_of(nom), (std::set<std::string>{"accusative/indefinite", "genitive/indefinite", "nominative/indefinite"}));
    EXPECT_EQ(*nom.front().lemma, "كِتَاب");
    EXPECT_EQ(nom.front().skel, "كتاب");
    EXPECT_FALSE(nom.front().stem_class.has_value());
    EXPECT_EQ(cases_of(assemble_attested_readings(seed_pack(), "كِتَابًا")), (std::set<std::string>{"accusative/indefinite"}));
    // Unvowelled: every ending the tables attest on this stem.
    const auto bare = cases_of(assemble_attested_readings(seed_pack(), "كتاب"));
    EXPECT_TRUE(bare.contains("genitive/indefinite"));
    EXPECT_TRUE(bare.contains("nominative/indefinite"));
    // A vowel the assembled spelling contradicts removes the reading.
    EXPECT_TRUE(assemble_attested_readings(seed_pack(), "كُتَابٌ").empty());
    // Pronoun suffixes are filed as enclitics, not as suffixes: the pronoun analysis finds them.
    EXPECT_TRUE(assemble_attested_readings(seed_pack(), "كِتَابُهُ").empty());
}

TEST(AttestedReadings, SwitchesFilterTheMemoisedList)
{
    const auto& pack = seed_pack();
    auto switches = default_rule_switches();
    const std::string word = "قَلَمٌ";
    ASSERT_FALSE(attested_readings(pack, word, switches).empty());
    EXPECT_TRUE(pack.reading_memo.contains(word));
    switches["attested-nominal"] = "off";
    EXPECT_TRUE(attested_readings(pack, word, switches).empty());
    switches["attested-finite"] = "off";
    EXPECT_TRUE(attested_readings(pack, "بَحْرٌ", switches).empty());
    EXPECT_FALSE(pack.reading_memo.contains("بَحْرٌ"));  // both off: the memo is not touched
    PackEntry verb;
    verb.pos = "verb";
    EXPECT_FALSE(attested_assembly_enabled(verb, switches));
    EXPECT_TRUE(attested_assembly_enabled(verb, default_rule_switches()));
    PackEntry noun;
    noun.pos = "noun";
    PackEntry adjective;
    adjective.pos = "adjective";
    EXPECT_TRUE(same_word_class_family(noun, adjective));
    EXPECT_FALSE(same_word_class_family(noun, verb));
}

TEST(AttestedPronouns, WhatTheAssemblyFinds)
{
    struct Case {
        const char* word;
        std::optional<std::set<std::string>> pronouns;
    };
    const Case cases[] = {
        {"كِتَابُهُمْ", std::set<std::string>{"هم"}},
        {"كِتَابُهَا", std::set<std::string>{"ها"}},
        {"قَلَمِي", std::set<std::string>{"ي"}},
        {"بَيْتُنَا", std::set<std::string>{"نا"}},
        {"كِتَابُكَ", std::set<std::string>{"ك"}},
        {"كِتَاب", std::nullopt},        // nothing is left for a pronoun
        {"كِتَابَهُمْ", std::set<std::string>{"هم"}},  // the accusative form
        {"كُتَابُهُمْ", std::nullopt},   // a vowel the stem contradicts
        {"زرقمهم", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(attached_pronoun_texts(seed_pack(), c.word), c.pronouns);
    }
}

TEST(SuffixCut, RawCutsAndTheA31Policy)
{
    const auto stem = [](const RawCut& c) { return std::holds_alternative<SuffixCut>(c) ? std::get<SuffixCut>(c).stem : std::string("A31"); };
    EXPECT_EQ(stem(raw_suffix_cut("كِتَابُهُمْ", "هم")), "كِتَابُ");
    EXPECT_EQ(stem(raw_suffix_cut("كتـابه", "ه")), "كتـاب");
    EXPECT_EQ(stem(raw_suffix_cut("مبدأ", "ا")), "A31");  // the typed letter needs folding
    EXPECT_EQ(stem(raw_suffix_cut("كتاب", "")), "A31");
    EXPECT_EQ(stem(raw_suffix_cut("كتاب", "كتابه")), "A31");
    EXPECT_EQ(std::get<CutFailure>(raw_suffix_cut("مبدأ", "ا")).reason, kSuffixCellBoundary);

    const std::set<std::string> inventory{"ك", "كم", "ه", "ها", "هم", "ي", "نا"};
    EXPECT_FALSE(find_inventory_suffix("به", inventory).has_value());  // two letters must stay
    EXPECT_EQ(stem(*find_inventory_suffix("كتابهم", inventory)), "كتاب");  // the longer suffix wins
    EXPECT_EQ(stem(*find_inventory_suffix("قلمي", inventory)), "قلم");
    EXPECT_FALSE(find_inventory_suffix("قلم", inventory).has_value());
    EXPECT_FALSE(find_inventory_suffix("قلمي", {}).has_value());
}

TEST(SuffixCut, ProvenSplitsAndTheInventory)
{
    const auto& pack = seed_pack();
    const auto switches = default_rule_switches();
    const auto split = proven_pronoun_split(pack, switches, "كِتَابُهُ");
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(std::get<ProvenSplit>(*split).stems, std::vector<std::string>{"كِتَابُ"});
    EXPECT_FALSE(proven_pronoun_split(pack, switches, "كِتَابٌ").has_value());     // tanwin carries no pronoun
    EXPECT_FALSE(proven_pronoun_split(pack, switches, "الْكِتَابُ").has_value());  // nor does the article
    auto off = switches;
    off["pron-att-proven-split"] = "off";
    EXPECT_FALSE(proven_pronoun_split(pack, off, "كِتَابُهُ").has_value());
    EXPECT_EQ(pronoun_suffix_inventory(pack, switches), &pack.attached_pronoun_lemmas);
    auto fallback = switches;
    fallback.erase("pron-att-inventory");
    EXPECT_EQ(pronoun_suffix_inventory(pack, fallback), nullptr);
    fallback["pron-att-case-fallback"] = "on";
    EXPECT_EQ(pronoun_suffix_inventory(pack, fallback), pack.oblique_only_lemmas.empty() ? nullptr : &pack.oblique_only_lemmas);
    EXPECT_TRUE(ends_with_tatweel_lemma(pack, "كِتَابُهَا"));
    EXPECT_FALSE(ends_with_tatweel_lemma(pack, "كتابها"));  // the lemmas are vowelled
    EXPECT_FALSE(ends_with_tatweel_lemma(pack, "بِهِ"));
}

TEST(SuffixCut, EncliticAndEndsWithCalls)
{
    const auto switches = default_rule_switches();
    std::vector<roles::LatticeToken> tokens;
    for (const char* w : {"قَرَأْتُ", "كِتَابَهُ", "كِتَابًا", "الْكِتَابُ"})
        tokens.push_back(roles::lattice_token(seed_pack(), testing_support::seed_valence(), w, switches));
    const roles::LatticeView view(tokens);
    const auto analysis = roles::assign_roles(view, testing_support::closed_lists(), switches);
    auto ask = [&](std::size_t focus, std::string_view text) {
        auto parsed = rules::parse_rule_expression(text);
        EXPECT_TRUE(parsed.has_value()) << text;
        return rules::PackHost(rules::SentenceContext{analysis, switches, focus, &seed_pack()}).call(*parsed);
    };
    using text::Truth;
    EXPECT_EQ(ask(1, "enclitic-follows(w0,PRONOUN)"), (text::PredicateOutcome{Truth::Holds, "P56 lexicon-proven pronoun split"}));
    EXPECT_EQ(ask(1, "enclitic-follows(w0,NOUN)"), (text::PredicateOutcome{Truth::Unknown, "enclitic set `NOUN` is not available"}));
    EXPECT_EQ(ask(2, "enclitic-follows(w0,PRONOUN)"), (text::PredicateOutcome{Truth::Fails, "no inventory pronoun suffix on the typed token"}));
    EXPECT_EQ(ask(1, "ends-with(w0,\"اب\")"), (text::PredicateOutcome{Truth::Holds, "P56 stem before a lexicon-proven pronoun split"}));
    EXPECT_EQ(ask(1, "ends-with(w0,\"هُ\")"), (text::PredicateOutcome{Truth::Holds, "whole typed token suffix"}));
    EXPECT_EQ(ask(1, "ends-with(w0,\"\")"), (text::PredicateOutcome{Truth::Fails, "empty or letter-free suffix"}));
    EXPECT_EQ(ask(3, "ends-with(w0,\"ة\")"), (text::PredicateOutcome{Truth::Fails, "whole token and no pron-att suffix"}));
}

}
}

namespace calvera::orq::provider {
namespace {

TEST(StemEndings, DualsOfWordsThePackKnowsAsStems)
{
    const auto& pack = seed_pack();
    const auto switches = default_rule_switches();
    EXPECT_TRUE(attested_dual_ending(pack, "كِتَابَانِ", switches));
    EXPECT_TRUE(attested_dual_ending(pack, "كِتَابَيْنِ", switches));
    EXPECT_TRUE(attested_dual_ending(pack, "الْكِتَابَانِ", switches));
    EXPECT_TRUE(attested_dual_ending(pack, "مَدْرَسَتَانِ", switches));  // the stem in ت is tried with ة
    EXPECT_FALSE(attested_dual_ending(pack, "كِتَابَانّ", switches));   // shadda on the nun
    EXPECT_FALSE(attested_dual_ending(pack, "كِتَابُانِ", switches));   // no fatha on the stem's last letter
    EXPECT_FALSE(attested_dual_ending(pack, "هَذَانِ", switches));       // the pack lists it
    EXPECT_FALSE(attested_dual_ending(pack, "كَتَبَانِ", switches));     // a verb stem
    EXPECT_TRUE(attested_construct_dual(pack, "كِتَابَيْ", switches));
    EXPECT_FALSE(attested_construct_dual(pack, "كِتَابَا", switches));  // كتابا is a pack spelling (كِتَابًا)
    EXPECT_FALSE(attested_construct_dual(pack, "كِتَابًي", switches));  // tanwin before the ya
    EXPECT_FALSE(unknown_to_pack(pack, "الزرقم", switches));
    EXPECT_TRUE(unknown_to_pack(pack, "زرقم", switches));
    EXPECT_TRUE(spelling_owned_by_lexeme(pack, "زرقم", 1));

    std::vector<roles::LatticeToken> tokens;
    for (const char* w : {"قَرَأْتُ", "كِتَابَيْنِ", "كِتَابَيْ", "قَلَمَيْ", "الطَّالِبِ"})
        tokens.push_back(roles::lattice_token(pack, testing_support::seed_valence(), w, switches));
    const roles::LatticeView view(tokens);
    const auto analysis = roles::assign_roles(view, testing_support::closed_lists(), switches);
    auto ask = [&](std::size_t focus, std::string_view text) {
        auto parsed = rules::parse_rule_expression(text);
        EXPECT_TRUE(parsed.has_value()) << text;
        return rules::PackHost(rules::SentenceContext{analysis, switches, focus, &pack}).call(*parsed);
    };
    EXPECT_EQ(ask(1, "class(dual)"), (text::PredicateOutcome{text::Truth::Holds, "dual ending on an attested noun or adjective stem"}));
    // كِتَابَيْ begins with a letter that may be a proclitic: the policy holds the answer back.
    EXPECT_EQ(ask(2, "pos(noun)").reason.substr(0, 3), "A29");
    EXPECT_EQ(ask(3, "pos(noun)"), (text::PredicateOutcome{text::Truth::Holds, "construct dual ending on an attested noun or adjective stem"}));
}

}
}

namespace calvera::orq::provider {
namespace {

// A pack that lists one verb only as an imperfect stem, with the third masculine singular prefix and
// the three mood endings.
OrqPack verb_stem_pack(const char* root, bool with_subjunctive)
{
    OrqPack p;
    PackEntry stem;
    stem.lexeme_id = 1;
    stem.skel = "كتب";
    stem.stem_vocalized = "كْتُب";
    stem.stem_class = "V";
    stem.lemma = "كَتَبَ";
    stem.pos = "verb";
    stem.root = root;
    stem.verb_form = "I";
    stem.features = {{"tense", "present"}, {"voice", "active"}};
    p.entries["كتب"] = {stem};
    p.affix_tables.prefixes["ي"] = {AffixRecord{"PY", "يَ", {{"person", "3"}, {"number", "singular"}, {"gender", "masculine"}, {"tense", "present"}}}};
    auto& endings = p.affix_tables.suffixes[""];
    endings.push_back(AffixRecord{"SI", "ُ", {{"mood", "indicative"}}});
    if (with_subjunctive)
        endings.push_back(AffixRecord{"SS", "َ", {{"mood", "subjunctive"}}});
    endings.push_back(AffixRecord{"SJ", "ْ", {{"mood", "jussive"}}});
    p.affix_tables.compat.emplace("prefix-stem", "PY", "V");
    for (const char* s : {"SI", "SS", "SJ"}) {
        p.affix_tables.compat.emplace("stem-suffix", "V", s);
        p.affix_tables.compat.emplace("prefix-suffix", "PY", s);
    }
    return p;
}

TEST(AttestedReadings, VerbStemsAndWhatTheirAffixesAttest)
{
    const OrqPack sound = verb_stem_pack("كتب", true);
    const auto r = assemble_attested_readings(sound, "يَكْتُبُ");
    ASSERT_EQ(r.size(), 3u);  // the ending is free: every mood the tables offer
    for (const auto& e : r) {
        EXPECT_EQ(e.attested_finite, 1);
        EXPECT_EQ(e.mood_open, 0);
        EXPECT_EQ(e.open_features, (std::set<std::string>{"voice"}));  // no affix carries the voice
        EXPECT_FALSE(e.features.contains("voice"));
        EXPECT_EQ(e.feature("person"), "3");
        EXPECT_EQ(*e.surface, e.vocalized.value_or(""));
    }
    EXPECT_EQ(r.front().feature("mood"), "indicative");
    EXPECT_TRUE(assemble_attested_readings(sound, "يُكْتُبُ").empty());  // a vowel the assembly contradicts
    // A hollow root, or a paradigm without the subjunctive, cannot certify mood.
    EXPECT_EQ(assemble_attested_readings(verb_stem_pack("قول", true), "يَكْتُبُ").front().mood_open, 1);
    EXPECT_EQ(assemble_attested_readings(verb_stem_pack("كتب", false), "يَكْتُبُ").front().mood_open, 1);
    EXPECT_EQ(assemble_attested_readings(verb_stem_pack("شدد", true), "يَكْتُبُ").front().mood_open, 1);  // doubled

    roles::RoleAnalysis analysis;
    analysis.tokens.emplace_back();
    analysis.tokens.back().text = "يَكْتُبُ";
    const auto switches = default_rule_switches();
    auto ask = [&](const OrqPack& pack, std::string_view text) {
        auto parsed = rules::parse_rule_expression(text);
        EXPECT_TRUE(parsed.has_value()) << text;
        return rules::PackHost(rules::SentenceContext{analysis, switches, 0, &pack}).call(*parsed);
    };
    EXPECT_EQ(ask(sound, "feat(w0,voice,active)").reason,
              "A36 finite-affix-feature: an affix does not attest the feature inherited from its stem");
    EXPECT_EQ(ask(sound, "final-nun(w0)").reason,
              "A35 finite-reading-set: raw morphology and selected finite evidence use different analyses");
    EXPECT_EQ(ask(verb_stem_pack("قول", true), "feat(w0,mood,indicative)").reason,
              "A37 finite-mood-inventory: weak, geminate, unclassified or incomplete suffix inventory cannot certify mood");
    auto off = switches;
    off["attested-finite"] = "off";
    EXPECT_TRUE(attested_readings(sound, "يَكْتُبُ", off).empty());
}


TEST(CachedTokenReadings, ProcliticSplitProvedOnlyByTheLexicon)
{
    // يَكْتُبُ is known only as a stem with affixes around it, so cutting a wa off وَيَكْتُبُ is not proved.
    const OrqPack sound = verb_stem_pack("كتب", true);
    const auto switches = default_rule_switches();
    const TokenReadings split = cached_token_readings(sound, "وَيَكْتُبُ", switches);
    EXPECT_TRUE(split.readings.empty());
    EXPECT_EQ(split.abstention, std::optional<std::string>(std::string(kFiniteSplitPolicy)));
    // The word itself is read by its assembly and never split.
    const TokenReadings whole = cached_token_readings(sound, "يَكْتُبُ", switches);
    EXPECT_FALSE(whole.readings.empty());
    EXPECT_FALSE(whole.abstention);
    // Without the proclitic switch an unknown word gives nothing and no policy.
    auto no_split = switches;
    no_split["art-proclitic"] = "off";
    const TokenReadings plain = cached_token_readings(sound, "وَيَكْتُبُ", no_split);
    EXPECT_TRUE(plain.readings.empty());
    EXPECT_FALSE(plain.abstention);
    // A stem the lexicon lists is a proved split: its readings are the word's.
    const TokenReadings known = cached_token_readings(seed_pack(), "وَقَلَمٌ", switches);
    EXPECT_FALSE(known.readings.empty());
    EXPECT_FALSE(known.abstention);
    for (const auto& r : known.readings)
        EXPECT_EQ(r.lemma, std::optional<std::string>("قَلَم"));
}

TEST(CachedTokenReadings, MemoKeepsTheAnswersOfOneSwitchMap)
{
    const OrqPack sound = verb_stem_pack("كتب", true);
    const auto switches = default_rule_switches();
    const TokenReadings first = cached_token_readings(sound, "وَيَكْتُبُ", switches);
    EXPECT_TRUE(sound.reading_cache.words.contains("وَيَكْتُبُ"));
    EXPECT_EQ(cached_token_readings(sound, "وَيَكْتُبُ", switches), first);
    // A second lookup hands out the stored answer itself, not a copy.
    const auto key = switch_key(switches);
    EXPECT_EQ(memo_readings(sound, "وَيَكْتُبُ", switches, key), memo_readings(sound, "وَيَكْتُبُ", switches, key));
    auto other = switches;
    other["select-tier"] = "off";
    (void)cached_token_readings(sound, "يَكْتُبُ", other);
    // Another switch map empties the memo before its answer is stored.
    EXPECT_FALSE(sound.reading_cache.words.contains("وَيَكْتُبُ"));
    EXPECT_TRUE(sound.reading_cache.words.contains("يَكْتُبُ"));
    EXPECT_EQ(sound.reading_cache.switches, std::optional<SwitchKey>(switch_key(other)));
}

TEST(CachedTokenReadings, PackPredicatesAboutAnUnprovedSplitAbstain)
{
    const OrqPack sound = verb_stem_pack("كتب", true);
    roles::RoleAnalysis analysis;
    analysis.tokens.emplace_back();
    analysis.tokens.back().text = "وَيَكْتُبُ";
    auto ask = [&](const SwitchMap& switches, std::string_view text) {
        auto parsed = rules::parse_rule_expression(text);
        EXPECT_TRUE(parsed.has_value()) << text;
        return rules::PackHost(rules::SentenceContext{analysis, switches, 0, &sound}).call(*parsed);
    };
    const auto switches = default_rule_switches();
    const auto o = ask(switches, "pos(w0,verb)");
    EXPECT_EQ(o.truth, text::Truth::Unknown);
    EXPECT_EQ(o.reason, kFiniteSplitPolicy);
    // The screen looks only at calls that name a word.
    EXPECT_NE(ask(switches, "pos(verb)").reason, kFiniteSplitPolicy);
    auto off = switches;
    off["fc-units"] = "off";
    EXPECT_NE(ask(off, "pos(w0,verb)").reason, kFiniteSplitPolicy);
}

TEST(ReadingSelection, TanwinAndTier)
{
    struct Case {
        const char* word;
        bool tanwin;
    };
    const Case tanwins[] = {
        {"كِتَابٌ", true},
        {"كِتَابًا", true},   // tanwin on the letter before the support alif
        {"فَتًى", true},      // and before a final alif maqsura
        {"كِتَابَا", false},  // a fatha there is no tanwin
        {"كِتَابُ", false},
        {"", false},
    };
    for (const auto& c : tanwins) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(has_final_tanwin(c.word), c.tanwin);
    }

    auto entry = [](const char* pos, LexicalClass klass) {
        PackEntry e;
        e.pos = pos;
        e.lexical_class = klass;
        return e;
    };
    const std::vector<PackEntry> mixed{entry("verb", LexicalClass::Open), entry("noun", LexicalClass::Open),
                                       entry("particle", LexicalClass::ClosedOther)};
    auto kept = [&](std::vector<PackEntry> readings, const char* word, const SwitchMap& switches) {
        select_tanwin_and_tier(readings, word, switches);
        std::vector<std::string> out;
        for (const auto& r : readings)
            out.push_back(*r.pos);
        return out;
    };
    const auto on = default_rule_switches();
    auto no_tier = on;
    no_tier["select-tier"] = "off";
    auto no_tanwin = on;
    no_tanwin["select-tanwin"] = "off";
    EXPECT_EQ(kept(mixed, "كَتَبٌ", on), (std::vector<std::string>{"particle"}));
    EXPECT_EQ(kept(mixed, "كَتَبٌ", no_tier), (std::vector<std::string>{"noun", "particle"}));
    EXPECT_EQ(kept(mixed, "كَتَبَ", no_tier), (std::vector<std::string>{"verb", "noun", "particle"}));
    const std::vector<PackEntry> open{entry("verb", LexicalClass::Open), entry("noun", LexicalClass::Open)};
    EXPECT_EQ(kept(open, "كَتَبٌ", no_tanwin), (std::vector<std::string>{"verb", "noun"}));
    // Only verbs: the tanwin rule never empties the list.
    EXPECT_EQ(kept({entry("verb", LexicalClass::Open)}, "كَتَبٌ", on), (std::vector<std::string>{"verb"}));
}
}
}
