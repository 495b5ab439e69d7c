// Clauses read into frames, the sets of clause starts a sentence allows, and the clause assigners
// (verb, inna and kana, nominal) run over each clause, on real sentences read through the seed pack.
// A verdict is written "Role<-governor", the code of an abstention, or the reason's debug form.
#include "engines/engine-orq/roles/chunking.h"
#include "engines/engine-orq/roles/frames.h"
#include "engines/engine-orq/roles/lattice.h"
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/roles/verb_clause.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::orq::roles {
namespace {

using testing_support::closed_lists;
using testing_support::seed_pack;
using testing_support::seed_valence;

// Words are split at spaces; a punctuation mark written as a word of its own stays a token (with no
// readings), as the grammar checker's tokeniser keeps it.
std::vector<RoleToken> sentence(std::string_view text)
{
    std::vector<RoleToken> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t space = text.find(' ', at);
        if (space == std::string_view::npos)
            space = text.size();
        const std::string word(text.substr(at, space - at));
        at = space + 1;
        if (word.empty())
            continue;
        RoleToken r;
        r.text = word;
        if (!is_clause_punctuation(word)) {
            LatticeToken t = lattice_token(seed_pack(), seed_valence(), word, provider::default_rule_switches());
            r.text = t.text;
            r.readings = t.readings;
            r.split = t.split;
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::string brief(const ChunkVerdict& v)
{
    if (v.role) {
        std::string out(role_name(*v.role));
        if (v.governor)
            out += "<-" + std::to_string(*v.governor);
        return out;
    }
    if (!v.reason)
        return "-";
    if (v.reason->kind == Reason::Kind::Abstain)
        return std::string(abstain_name(v.reason->code));
    return v.reason->debug();
}

const char* kind_name(FrameKind k)
{
    switch (k) {
    case FrameKind::InnaHead: return "Inna";
    case FrameKind::KanaHead: return "Kana";
    case FrameKind::NominalPhrase: return "Nominal";
    case FrameKind::PrepPhrase: return "Prep";
    case FrameKind::AdverbPhrase: return "Adverb";
    case FrameKind::VerbToken: return "Verb";
    case FrameKind::CoordinatorToken: return "Coordinator";
    case FrameKind::OpenerToken: return "Opener";
    case FrameKind::ParticleToken: return "Particle";
    case FrameKind::BlockedToken: return "Blocked";
    }
    return "?";
}

// "Kind[start,head,end]{token:verdict ...}" for every frame of the clause.
std::string describe(const std::vector<FrameRecord>& frames)
{
    std::string out;
    for (const auto& f : frames) {
        if (!out.empty())
            out += " ";
        out += std::string(kind_name(f.kind)) + "[" + std::to_string(f.start) + "," + std::to_string(f.head) + "," + std::to_string(f.end) + "]";
        std::string slots;
        for (const auto& s : f.slots)
            slots += (slots.empty() ? "" : " ") + std::to_string(s.token) + ":" + brief(s.verdict);
        out += "{" + slots + "}";
    }
    return out;
}

std::string frames_of(std::string_view text)
{
    const auto tokens = sentence(text);
    return describe(clause_frames(tokens, *closed_lists(), 0, tokens.size()));
}

TEST(ClauseFrames, ReadsEachStretchOfAClause)
{
    struct Case {
        const char* text;
        const char* frames;
    };
    const Case cases[] = {
        {".", "Particle[0,0,1]{0:Other}"},
        {"يَا رَجُلُ", "Opener[0,0,1]{0:A13} Nominal[1,1,2]{}"},
        {"لَمْ يَكْتُبْ", "Particle[0,0,1]{0:Other} Verb[1,1,2]{1:Other}"},
        // The attached preposition governs the word it is written with.
        {"كَتَبَ الطَّالِبُ بِالْقَلَمِ", "Verb[0,0,1]{0:Other} Nominal[1,1,2]{} Prep[2,2,3]{2:Majrur<-2}"},
        // A separate preposition: the frame starts at its object and has the preposition as head; the
        // adjective describes the object.
        {"خَرَجَ الرَّجُلُ مِنَ الْبَيْتِ الْكَبِيرِ",
         "Verb[0,0,1]{0:Other} Nominal[1,1,2]{} Prep[3,2,5]{4:Naat<-3 2:Other 3:Majrur<-2}"},
        // Each annexed noun is governed by the noun before it.
        {"بَابُ بَيْتِ الْمُعَلِّمِ كَبِيرٌ", "Nominal[0,0,3]{1:MudafIlayh<-0 2:MudafIlayh<-1} Nominal[3,3,4]{}"},
        {"إِنَّ الطَّالِبَ مُجْتَهِدٌ", "Inna[0,0,1]{0:Other} Nominal[1,1,2]{} Nominal[2,2,3]{}"},
        {"كَانَ الْجَوُّ جَمِيلًا", "Kana[0,0,1]{0:Other} Nominal[1,1,2]{} Nominal[2,2,3]{}"},
        // kataba and kutub: a verb and a noun reading on one word.
        {"كتب الطالب الدرس", "Blocked[0,0,1]{0:GardenPath(\"كتب\")} Nominal[1,1,2]{} Nominal[2,2,3]{}"},
        {"كَتَبَ الطَّالِبُ وَ الْمُعَلِّمُ", "Verb[0,0,1]{0:Other} Nominal[1,1,2]{} Coordinator[2,2,3]{2:Other} Nominal[3,3,4]{}"},
        {"قَدْ كَتَبَ", "Particle[0,0,1]{0:Other} Verb[1,1,2]{1:Other}"},
        // لا negates a verb; before a noun it may be the negation of the genus or a coordinator.
        {"لَا يَكْتُبُ", "Particle[0,0,1]{0:Other} Verb[1,1,2]{1:Other}"},
        {"لَا رَجُلَ", "Blocked[0,0,1]{0:AmbiguousGovernor} Nominal[1,1,2]{}"},
        {"حَتَّى الْبَيْتِ", "Blocked[0,0,1]{0:AmbiguousGovernor} Nominal[1,1,2]{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(frames_of(c.text), c.frames);
    }
}

TEST(ClauseFrames, NominalPhraseStopsBeforeAWordThatCannotDescribeItsNoun)
{
    struct Case {
        const char* text;
        const char* frames;
    };
    const Case cases[] = {
        {"الْبَيْتُ الْكَبِيرُ", "Nominal[0,0,2]{1:Naat<-0}"},
        // Definiteness differs: the predicate, not an adjective.
        {"الْبَيْتُ كَبِيرٌ", "Nominal[0,0,1]{} Nominal[1,1,2]{}"},
        // A feminine adjective after a masculine noun.
        {"الْبَيْتُ الْجَمِيلَةُ", "Nominal[0,0,1]{} Nominal[1,1,2]{}"},
        // An adjective after an idafa describes its last noun, and has no governor of its own.
        {"بَابُ الْبَيْتِ الْكَبِيرِ", "Nominal[0,0,3]{1:MudafIlayh<-0 2:Naat}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(frames_of(c.text), c.frames);
    }
}

TEST(ClauseFrames, AttachedPrepositionOfAWordTheLexiconAlsoKnowsWhole)
{
    auto tokens = sentence("بِالْقَلَمِ");
    ASSERT_EQ(tokens.size(), 1u);
    ASSERT_TRUE(tokens[0].split && tokens[0].split->proclitic);
    const auto plain = clause_frames(tokens, *closed_lists(), 0, 1);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(plain[0].slots.size(), 1u);
    const ChunkVerdict& v = plain[0].slots[0].verdict;
    EXPECT_EQ(v.role, Role::Majrur);
    EXPECT_EQ(v.governed_by, (std::pair<std::size_t, GovernorKind>{0, GovernorKind::Jarr}));
    EXPECT_EQ(v.bases, (std::vector<Basis>{Basis{Basis::Kind::ClosedList, "jarr_particles"}}));

    tokens[0].split_ok = true;
    EXPECT_EQ(describe(clause_frames(tokens, *closed_lists(), 0, 1)), "Blocked[0,0,1]{0:A12}");
}

TEST(LeadingPhrases, CollectsNominalPhrasesUntilSomethingStopsTheScan)
{
    struct Case {
        const char* text;
        std::size_t phrases;
        const char* reason;  // debug form, "" for none
    };
    const Case cases[] = {
        {"الطَّالِبُ الدَّرْسَ", 2, ""},
        {"الطَّالِبُ فِي الْبَيْتِ الدَّرْسَ", 2, ""},
        {"الطَّالِبُ وَ الْمُعَلِّمُ", 1, "Coordination"},
        {"الطَّالِبُ كَتَبَ", 1, "LongDistance"},
        {"الطَّالِبُ يَا رَجُلُ", 1, "Abstain(A13)"},
        {"الطَّالِبُ كتب", 1, "GardenPath(\"كتب\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto tokens = sentence(c.text);
        const auto frames = clause_frames(tokens, *closed_lists(), 0, tokens.size());
        const LeadingPhrases lead = leading_phrases(tokens, frames);
        EXPECT_EQ(lead.phrases.size(), c.phrases);
        EXPECT_EQ(lead.reason ? lead.reason->debug() : std::string(), c.reason);
    }
}

TEST(LeadingPhrases, ANounThatMayDescribeThePhraseBeforeItStopsWithA7)
{
    // Two definite masculine singular nouns side by side: the second may be an adjective of the first.
    const auto tokens = sentence("الرَّجُلُ الْمُعَلِّمُ");
    const auto frames = clause_frames(tokens, *closed_lists(), 0, tokens.size());
    ASSERT_EQ(frames.size(), 2u) << describe(frames);
    EXPECT_TRUE(agrees_as_adjective(tokens, 0, 1));
    const LeadingPhrases lead = leading_phrases(tokens, frames);
    EXPECT_EQ(lead.phrases.size(), 1u);
    EXPECT_EQ(lead.reason, Reason::abstain(AbstainCode::A7));
    // Different definiteness, or a proper noun, is no adjective.
    EXPECT_FALSE(agrees_as_adjective(sentence("الرَّجُلُ مُعَلِّمٌ"), 0, 1));
    EXPECT_FALSE(agrees_as_adjective(sentence("الرَّجُلُ زَيْدٌ"), 0, 1));
    // A plain noun that is neither adjective nor participle describes nothing.
    EXPECT_FALSE(agrees_as_adjective(sentence("الْوَلَدُ الْبَابُ"), 0, 1));
}

std::string chunkings_of(std::string_view text)
{
    const auto tokens = sentence(text);
    std::string out;
    for (const auto& c : clause_chunkings(tokens, *closed_lists())) {
        out += "[";
        for (std::size_t i = 0; i < c.size(); ++i)
            out += (i ? "," : "") + std::to_string(c[i]);
        out += "]";
    }
    return out;
}

TEST(ClauseChunkings, FixedAndOptionalClauseStarts)
{
    struct Case {
        const char* text;
        const char* chunkings;
    };
    const Case cases[] = {
        {"كَتَبَ الطَّالِبُ الدَّرْسَ", "[0]"},
        // A separate wa after a noun may join two nouns or open a clause with the word after it.
        {"كَتَبَ زَيْدٌ وَ خَالِدٌ رِسَالَةً", "[0][0,2,3]"},
        // After a verb the wa is a clause coordinator: it and the word after it are fixed starts.
        {"جَلَسَ وَ كَتَبَ", "[0,1,2]"},
        {"الطَّالِبُ مُجْتَهِدٌ . الْوَلَدُ صَغِيرٌ", "[0,2,3]"},
        {"جَلَسَ الطَّالِبُ ثُمَّ كَتَبَ", "[0,2,3]"},
        // A wa written with its word opens an optional clause at that word.
        {"كَتَبَ الطَّالِبُ وَالْمُعَلِّمُ الدَّرْسَ", "[0][0,2]"},
        // A sister of inna opens a clause.
        {"قَالَ الرَّجُلُ إِنَّ الطَّالِبَ مُجْتَهِدٌ", "[0,2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(chunkings_of(c.text), c.chunkings);
    }
}

TEST(ClauseChunkings, EnumerationStopsAfterMoreThanEight)
{
    const auto three = sentence("زَيْدٌ وَ خَالِدٌ وَ مُحَمَّدٌ وَ عَلِيٌّ");
    const auto eight = clause_chunkings(three, *closed_lists());
    ASSERT_EQ(eight.size(), 8u);
    EXPECT_EQ(eight.front(), (Chunking{0}));
    EXPECT_EQ(eight[1], (Chunking{0, 5, 6}));
    EXPECT_EQ(eight.back(), (Chunking{0, 1, 2, 3, 4, 5, 6}));
    const auto four = sentence("زَيْدٌ وَ خَالِدٌ وَ مُحَمَّدٌ وَ عَلِيٌّ وَ فَاطِمَةُ");
    EXPECT_EQ(clause_chunkings(four, *closed_lists()).size(), 16u);
    const auto five = sentence("زَيْدٌ وَ خَالِدٌ وَ مُحَمَّدٌ وَ عَلِيٌّ وَ فَاطِمَةُ وَ زَيْنَبُ");
    EXPECT_EQ(clause_chunkings(five, *closed_lists()).size(), 16u);
}

struct Analysed {
    std::vector<std::string> verdicts;
    std::vector<std::uint8_t> kinds;
};

Analysed analyse(std::string_view text, const Chunking& chunking = {0}, RoleSwitches switches = {})
{
    const auto tokens = sentence(text);
    const ChunkAnalysis a = analyse_chunking(tokens, *closed_lists(), switches, chunking);
    Analysed out;
    for (const auto& v : a.verdicts)
        out.verdicts.push_back(brief(v));
    for (const auto& c : a.clauses)
        out.kinds.push_back(c.clause_kind);
    return out;
}

struct Expected {
    const char* text;
    std::vector<std::string> verdicts;
    std::vector<std::uint8_t> kinds;
};

void check(const std::vector<Expected>& cases, RoleSwitches switches = {})
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Analysed a = analyse(c.text, {0}, switches);
        EXPECT_EQ(a.verdicts, c.verdicts);
        EXPECT_EQ(a.kinds, c.kinds);
    }
}

TEST(AnalyseChunking, VerbClauses)
{
    check({
        // Damma then fatha after a third-person singular verb: subject and object by their marks.
        {"كَتَبَ الطَّالِبُ الدَّرْسَ", {"Other", "Fail<-0", "MafulBihi<-0"}, {0}},
        // The accusative's tanwin sits on the letter before its support alif and shows the case there.
        {"ضَرَبَ زَيْدٌ خَالِدًا", {"Other", "Fail<-0", "MafulBihi<-0"}, {0}},
        // Fatha before damma: a fronted object, or a slip.
        {"ضَرَبَ الطَّالِبَ الْمُعَلِّمُ", {"Other", "A39", "A39"}, {0}},
        // One nominal after an intransitive verb may be a hal or an adverbial, unless its damma is typed.
        {"نام الطفل", {"Other", "A19"}, {0}},
        {"جَلَسَ الطَّالِبُ", {"Other", "Fail<-0"}, {0}},
        // A typed subject and a second nominal whose ending shows nothing: a transitive verb's object.
        {"فَتَحَ الْوَلَدُ الباب", {"Other", "Fail<-0", "MafulBihi<-0"}, {0}},
        // An attached wa ends the verb's candidates like a separate one.
        {"كَتَبَ الطَّالِبُ وَالْمُعَلِّمُ الدَّرْسَ", {"Other", "Fail<-0", "Coordination", "Coordination"}, {0}},
        // The sound plural's waw shows the nominative.
        {"حَضَرَ الْمُعَلِّمُونَ", {"Other", "Fail<-0"}, {0}},
        // The subject is in the verb: the noun after it is the object.
        {"كَتَبْتُ الرِّسَالَةَ", {"Other", "MafulBihi<-0"}, {0}},
        {"قَالَ الرَّجُلُ الْحَقَّ", {"Other", "A23", "A23"}, {0}},
        {"كَتَبُوا الدَّرْسَ", {"Other", "A18"}, {0}},
        {"خَرَجَ الْوَلَدُ مِنَ الْبَيْتِ", {"Other", "Fail<-0", "Other", "Majrur<-2"}, {0}},
        {"قَرَأَ الطَّالِبُ كِتَابَ الْمُعَلِّمِ", {"Other", "Fail<-0", "MafulBihi<-0", "MudafIlayh<-2"}, {0}},
    });
}

TEST(AnalyseChunking, OrderMarksSwitchOff)
{
    RoleSwitches off;
    off.order_marks = false;
    check({
        {"كَتَبَ الطَّالِبُ الدَّرْسَ", {"Other", "A4", "A4"}, {0}},
        {"ضَرَبَ الطَّالِبَ الْمُعَلِّمُ", {"Other", "A4", "A4"}, {0}},
    },
          off);
}

TEST(AnalyseChunking, InnaAndKanaClauses)
{
    check({
        {"إِنَّ الطَّالِبَ مُجْتَهِدٌ", {"Other", "IsmInna<-0", "KhabarInna<-0"}, {2}},
        {"إِنَّ فِي الْبَيْتِ رَجُلًا", {"Other", "Other", "Majrur<-1", "IsmInna<-0"}, {2}},
        // A definite adjective after a definite ism may be its predicate, unless it is typed in the
        // ism's case, which inna's predicate never takes.
        {"إِنَّ الطَّالِبَ المجتهد", {"Other", "IsmInna<-0", "A7"}, {2}},
        {"إِنَّ الطَّالِبَ الْمُجْتَهِدُ", {"Other", "IsmInna<-0", "A7"}, {2}},
        {"إِنَّ الطَّالِبَ الْمُجْتَهِدَ", {"Other", "IsmInna<-0", "Naat<-1"}, {2}},
        {"كَانَ الْجَوُّ جَمِيلًا", {"Other", "IsmKana<-0", "KhabarKana<-0"}, {3}},
        {"كَانَ بَابُ الْبَيْتِ كَبِيرًا", {"Other", "IsmKana<-0", "MudafIlayh<-1", "KhabarKana<-0"}, {3}},
        // Kana that may stand complete, with nothing after its noun.
        {"كَانَ الْجَوُّ", {"Other", "A8"}, {3}},
        // The ism is the pronoun on the particle: the first phrase is the khabar.
        {"إِنَّهُ كَرِيمٌ", {"Other", "KhabarInna<-0"}, {2}},
        // A verb right after kana: no ism can be read off the frames.
        {"كَانَ يَكْتُبُ الدَّرْسَ", {"Other", "A8", "A8"}, {3}},
    });
}

TEST(AnalyseChunking, NominalClauses)
{
    check({
        {"الطَّالِبُ مُجْتَهِدٌ", {"Mubtada", "Khabar<-0"}, {1}},
        {"فِي الدَّارِ رَجُلٌ", {"Other", "Majrur<-0", "Mubtada"}, {4}},
        {"فِي الدَّارِ الرَّجُلُ", {"Other", "Majrur<-0", "A7"}, {5}},
        {"هَذَا الْكِتَابُ مُفِيدٌ", {"Mubtada", "Other<-0", "Khabar<-0"}, {1}},
        {"الطَّالِبُ فِي الْمَدْرَسَةِ", {"Mubtada", "Other", "Majrur<-1"}, {1}},
        {"الطالب فِي الْمَدْرَسَةِ", {"A8", "Other", "Majrur<-1"}, {5}},
        // A verb after the subject: the verb's own subject may be a pronoun or a nominal after it.
        {"الطَّالِبُ كَتَبَ الدَّرْسَ", {"Mubtada", "Other", "A18"}, {1}},
    });
}

TEST(AnalyseChunking, OpenersBlocksAndCoordination)
{
    check({
        // The vocative: every token of its clause but the particle is left to the vocative rules.
        {"يَا زَيْدُ", {"Other", "A13"}, {5}},
        {"يَا طَالِبَ الْعِلْمِ", {"Other", "A13", "A13"}, {5}},
        // dhahaba "he went" and dhahab "gold": the garden path takes every word but the majrur.
        {"ذَهَبَ خَالِدٌ إِلَى الْمَدْرَسَةِ",
         {"GardenPath(\"ذَهَبَ\")", "GardenPath(\"ذَهَبَ\")", "GardenPath(\"ذَهَبَ\")", "Majrur<-2"},
         {5}},
    });
    // The clause after a separate wa: what no assigner decided is read as coordination.
    const Analysed a = analyse("كَتَبَ زَيْدٌ وَ رَجُلٌ رِسَالَةً", {0, 2, 3});
    EXPECT_EQ(a.verdicts, (std::vector<std::string>{"Other", "Fail<-0", "Other", "Coordination", "Coordination"}));
    EXPECT_EQ(a.kinds, (std::vector<std::uint8_t>{0, 5, 5}));
}

}
}
