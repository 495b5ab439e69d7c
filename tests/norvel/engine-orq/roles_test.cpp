/*
 * Checks the role analysis layer by layer: mark order and skeletons of the token text, the closed
 * word lists, the wording of abstentions, the pack readings of a token, and the roles given to
 * whole sentences. Sentence tests run through tokens_of, which turns each word into a lattice
 * token, and then hand a view of those tokens to assign_roles with the closed lists and a switch
 * map. The merging of chunkings and the letter veto are instead called directly on small analyses
 * built by one_verdict. Expected readings and roles depend on the shared seed pack, valence data
 * and lists, so a change there can break tests here.
 */
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/closed_lists.h"
#include "engines/engine-orq/roles/lattice.h"
#include "engines/engine-orq/roles/records.h"
#include "engines/engine-orq/text/token.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::orq::roles {
namespace {

using testing_support::closed_lists;
using testing_support::seed_pack;
using testing_support::seed_valence;

TEST(TokenText, MarksSortByTheirKey)
{
    // Marks with a lower key are written first. Fatha has 30 and shadda 33, so the pair typed as
    // shadda, fatha is swapped into fatha, shadda below.
    EXPECT_EQ(text::mark_order_key(0x064E), 30u);
    EXPECT_EQ(text::mark_order_key(0x0651), 33u);
    EXPECT_EQ(text::mark_order_key(0x0655), 220u);
    EXPECT_EQ(text::mark_order_key(0x0653), 230u);
    // U+0628 is a letter, not a combining mark; it still gets a key, the same 230 as the madda
    // above.
    EXPECT_EQ(text::mark_order_key(0x0628), 230u);
    // Shadda typed before fatha and kasra comes after them; a tanwin comes first.
    EXPECT_EQ(text::normalize_token("\u0634\u0651\u064E"), "\u0634\u064E\u0651");
    EXPECT_EQ(text::normalize_token("\u0628\u0651\u064C"), "\u0628\u064C\u0651");
    // The skeleton drops vowel marks and tatweel, reduces hamza-carrying alif to bare alif and
    // turns final alif maqsura into ya. The space before the tatweel run survives, which is why
    // the expected text ends in a space.
    EXPECT_EQ(text::lookup_skeleton("أَحْمَدُ إِلَى مُوسَى ـــ"), "احمد الي موسي ");
    // The tanwin stands on the letter before the closing alif, so looking at the last character
    // alone would miss it. A plain damma, as in the next check, is not a tanwin.
    EXPECT_EQ(text::typed_tanwin("كِتَابًا"), char32_t(0x064B));
    EXPECT_EQ(text::typed_tanwin("كِتَابُ"), std::nullopt);
}

TEST(ClosedLists, LoadedFromTheCompiledLists)
{
    const ClosedLists& lists = *closed_lists();
    EXPECT_TRUE(class_contains(lists, "kana", "كان"));
    EXPECT_TRUE(class_contains(lists, "kana", "كَانَ"));
    // This verb belongs to the class only together with its particle, so the bare verb is refused
    // and particle_before names the particle. The particle comes back bare for a bare query and
    // vowelled for a vowelled one.
    EXPECT_FALSE(class_contains(lists, "kana", "زال"));
    EXPECT_EQ(particle_before(lists, "زال"), "ما");
    EXPECT_EQ(particle_before(lists, "زَالَ"), text::normalize_token("مَا"));
    EXPECT_FALSE(class_contains_skeleton(lists, "kana", "ما زال"));
    EXPECT_TRUE(class_contains(lists, "inna", "إِنَّ"));
    EXPECT_TRUE(class_contains(lists, "prep-simple", "فِي"));
    // A final short vowel may stand for the entry's sukun (مِنَ الْبَيْتِ, لَمِ الطَّالِبُ).
    EXPECT_TRUE(class_contains(lists, "prep-simple", "مِنَ"));
    EXPECT_TRUE(class_contains(lists, "jus", "لَمِ"));
    // Only the final vowel is forgiven. This spelling also has a damma where the preposition has a
    // kasra on its first letter, so it must not match.
    EXPECT_FALSE(class_contains(lists, "prep-simple", "مُنَ"));
    // The five nouns are recognised through is_five_noun and not through class membership. It
    // accepts the base forms, while an inflected form such as the one ending in waw is refused.
    EXPECT_FALSE(class_contains(lists, "five_nouns", "أب"));
    EXPECT_TRUE(is_five_noun(lists, "أَبٌ"));
    EXPECT_TRUE(is_five_noun(lists, "ذو"));
    EXPECT_FALSE(is_five_noun(lists, "أبو"));
    EXPECT_TRUE(is_complete_kana(lists, "أَصْبَحَ"));
    EXPECT_FALSE(is_complete_kana(lists, "لَيْسَ"));
    EXPECT_EQ(lists.classes.at("sub").count(text::normalize_token("لِ")), 1u);
}

TEST(ClosedLists, ParserErrors)
{
    // The strict and the lenient parser word the same empty input differently: the strict one
    // names the empty list, the lenient one the first column it cannot find.
    EXPECT_EQ(parse_closed_list_strict("").error(), "empty closed list");
    EXPECT_EQ(parse_closed_list_strict("word_bare\n").error(), "missing word_vowelized column");
    EXPECT_EQ(parse_closed_list_strict("word_vowelized\n").error(), "missing word_bare column");
    EXPECT_EQ(parse_closed_list_lenient("").error(), "missing word_vowelized column");
    // Rows are counted from the header as row 1, so the short third data row is reported as row 4.
    // The lenient parser accepts the same text.
    const std::string short_row = "word_vowelized\tword_bare\nمِنْ\tمن\nعَنْ\tعن\nفِي\n";
    EXPECT_EQ(parse_closed_list_strict(short_row).error(), "row 4 lacks a required form");
    EXPECT_TRUE(parse_closed_list_lenient(short_row));
    // A row whose two fields are both empty is not reported as a short row; it adds no form, and
    // the list then fails for having none.
    EXPECT_EQ(parse_closed_list_strict("word_vowelized\tword_bare\n\t\n").error(), "closed list has no forms");
    // Two byte order marks and CRLF line ends must both be stripped, or the header names would not
    // match. The single data row gives two entries, its vowelled and its bare form.
    auto bom = parse_closed_list_strict("\uFEFF\uFEFFword_vowelized\tword_bare\r\nلَمْ\tلم\r\n");
    ASSERT_TRUE(bom);
    EXPECT_EQ(bom->size(), 2u);
}

TEST(RoleRecords, AbstentionTextsAndNames)
{
    EXPECT_EQ(Reason::abstain(AbstainCode::A41).display(),
              "A41 mark-conflict: the written final mark names another case than the role's position-derived case");
    EXPECT_EQ(Reason::abstain(AbstainCode::A14).display(), "A14 letter veto empties every chunking");
    EXPECT_EQ(Reason::of(Reason::Kind::Cap).display(), "A2 more than 8 chunkings or 64 tokens");
    EXPECT_EQ(Reason::of(Reason::Kind::AlternativesDisagree).display(), "chunkings disagree (R23)");
    EXPECT_EQ(Reason::of(Reason::Kind::OutsideRules).display(), "no rule of the closed set assigns a role");
    EXPECT_EQ(Reason::of(Reason::Kind::MissingReading).display(),
              "A1 a token on the path has no pack reading or its POS class is not unanimous");
    // The A1 in the last field plays no part for this kind: a garden path is displayed as A6 with
    // its word, and the debug form leaves the code out.
    EXPECT_EQ((Reason{Reason::Kind::GardenPath, "كتب", AbstainCode::A1}).display(), "A6 garden path at `كتب`");
    EXPECT_EQ((Reason{Reason::Kind::GardenPath, "x", AbstainCode::A1}).debug(), "GardenPath(\"x\")");
    EXPECT_EQ(Reason::abstain(AbstainCode::A39).debug(), "Abstain(A39)");
    EXPECT_EQ((Basis{Basis::Kind::ClosedList, "inna"}).debug(), "ClosedList(\"inna\")");
    // The numbers have gaps, so an enum value is not its printed number: index 22 is A23, index 23
    // is A39 and index 25 is A42. A new code needs its name here at the matching position, since
    // the loop indexes this array up to kAbstainCodeCount.
    const char* names[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11", "A12", "A13",
                           "A14", "A15", "A16", "A17", "A18", "A19", "A20", "A21", "A22", "A23", "A39", "A41", "A42"};
    for (std::size_t i = 0; i < kAbstainCodeCount; ++i) {
        const auto code = static_cast<AbstainCode>(i);
        EXPECT_EQ(abstain_name(code), names[i]);
        EXPECT_FALSE(abstain_text(code).empty());
        EXPECT_EQ(Reason::abstain(code).display(), std::string(names[i]) + " " + std::string(abstain_text(code)));
    }
    EXPECT_EQ(implied_case(Role::KhabarKana), Case::Accusative);
    EXPECT_EQ(implied_case(Role::IsmKana), Case::Nominative);
    // An adjective takes its case from the noun it describes, so the role alone implies none.
    EXPECT_EQ(implied_case(Role::Naat), std::nullopt);
}

// The tokens are built with the default switches, whatever switches the caller later gives to
// assign_roles. Tests that turn a switch off there change the assignment and not the readings.
std::vector<LatticeToken> tokens_of(std::string_view sentence)
{
    std::vector<LatticeToken> tokens;
    for (const auto& w : sentence_tokens(sentence))
        tokens.push_back(lattice_token(seed_pack(), seed_valence(), w, provider::default_rule_switches()));
    return tokens;
}

TEST(AssignRoles, LimitsOnTheSentence)
{
    const std::vector<LatticeToken> none;
    // An empty sentence shares the Cap reason with an overlong one, but it has neither verdicts
    // nor chunkings.
    const auto empty = assign_roles(LatticeView(none), closed_lists(), {});
    EXPECT_TRUE(empty.verdicts.empty());
    EXPECT_TRUE(empty.chunk_analyses.empty());
    ASSERT_TRUE(empty.reason);
    EXPECT_EQ(empty.reason->kind, Reason::Kind::Cap);

    // The limit is inclusive: 64 tokens pass and the 65th trips it. Each repetition ends in a
    // space, so the word appended later becomes a token of its own.
    std::string words;
    for (int i = 0; i < 64; ++i)
        words += "فِي ";
    const auto at_limit = tokens_of(words);
    ASSERT_EQ(at_limit.size(), 64u);
    EXPECT_FALSE(assign_roles(LatticeView(at_limit), closed_lists(), {}).reason);
    const auto over = tokens_of(words + "فِي");
    const auto capped = assign_roles(LatticeView(over), closed_lists(), {});
    ASSERT_EQ(capped.verdicts.size(), 65u);
    EXPECT_EQ(capped.reason->kind, Reason::Kind::Cap);
    // A capped sentence still gets one undecided verdict per token, so code that indexes verdicts
    // by word keeps working. Here idafa is 2, neither the head value 0 nor a decided no.
    for (const auto& v : capped.verdicts) {
        EXPECT_FALSE(v.decided);
        EXPECT_EQ(v.idafa, 2);
        EXPECT_EQ(v.reason->kind, Reason::Kind::Cap);
    }
}

TEST(AssignRoles, MarkConflictSwitch)
{
    const auto tokens = tokens_of("الطَّالِبَ مُجْتَهِدٌ");
    const LatticeView view(tokens);
    // Only the exact value "off" disables the check; another letter case or an unknown word leaves
    // it on.
    for (const char* value : {"on", "OFF", "yes"}) {
        const auto a = assign_roles(view, closed_lists(), {{"role-mark-conflict", value}});
        EXPECT_EQ(a.verdicts[0].reason, Reason::abstain(AbstainCode::A41)) << value;
        // The conflicting role stays in the verdict as a candidate although nothing is decided.
        EXPECT_EQ(a.verdicts[0].roles, (std::set<Role>{Role::Mubtada}));
    }
    const auto off = assign_roles(view, closed_lists(), {{"role-mark-conflict", "off"}});
    EXPECT_EQ(unique_role(off.verdicts[0]), Role::Mubtada);
}

TEST(AssignRoles, OrderMarksSwitchLeavesMarksUnread)
{
    const auto tokens = tokens_of("كَتَبَ الطَّالِبُ الدَّرْسَ");
    const auto off = assign_roles(LatticeView(tokens), closed_lists(), {{"role-order-marks", "off"}});
    // With the marks unread, order alone does not settle which of the two nouns is the subject, so
    // the analysis abstains.
    EXPECT_EQ(off.verdicts[1].reason, Reason::abstain(AbstainCode::A4));
    const auto on = assign_roles(LatticeView(tokens), closed_lists(), {});
    EXPECT_EQ(unique_role(on.verdicts[1]), Role::Fail);
    EXPECT_EQ(on.verdicts[1].bases, (std::vector<Basis>{Basis{Basis::Kind::OrderAndMarks, {}}}));
    EXPECT_EQ(on.verdicts[1].governor, 0u);
}

TEST(AssignRoles, GovernorsAndEvidence)
{
    const auto tokens = tokens_of("إِنَّ كِتَابَ الطَّالِبِ فِي الْبَيْتِ");
    const auto a = assign_roles(LatticeView(tokens), closed_lists(), provider::default_rule_switches());
    EXPECT_EQ(a.verdicts[1].governed_by, (std::pair<std::size_t, GovernorKind>{0, GovernorKind::Inna}));
    EXPECT_EQ(a.verdicts[1].bases, (std::vector<Basis>{Basis{Basis::Kind::ClosedList, "inna_sisters"}}));
    // Word 1 heads the annexation, marked by idafa 0, and is at the same time governed by the
    // particle at word 0. The noun annexed to it, word 2, has word 1 as its governor.
    EXPECT_EQ(a.verdicts[1].idafa, 0);
    EXPECT_EQ(a.verdicts[2].governor, 1u);
    EXPECT_EQ(a.verdicts[4].governed_by, (std::pair<std::size_t, GovernorKind>{3, GovernorKind::Jarr}));
    ASSERT_EQ(a.chunk_analyses.size(), 1u);
    EXPECT_EQ(a.chunk_analyses[0].clauses.front().clause_kind, 2);
    EXPECT_EQ(a.chunk_analyses[0].clauses.front().anchor, 0u);
}

TEST(AssignRoles, AnAttachedPrepositionOnAWordOfItsOwnLettersIsNotProved)
{
    // bi-hurrin "with a free man" has the letters of bahr "sea": the bi may be the word's own first
    // letter written with another vowel, so the split is not proved. bi-l-qalami has no such twin.
    const auto tokens = tokens_of("اِجْتَمَعَ الطَّالِبُ بِحُرٍّ");
    // Both facts hold for this word at once: it can be split after the preposition, and the
    // unsplit word is known too. That second fact brings the A12 abstention; where whole_known is
    // false, the noun is decided as Majrur.
    ASSERT_TRUE(tokens[2].split && tokens[2].split->proclitic);
    EXPECT_TRUE(tokens[2].whole_known);
    const auto a = assign_roles(LatticeView(tokens), closed_lists(), provider::default_rule_switches());
    EXPECT_EQ(a.verdicts[2].reason, Reason::abstain(AbstainCode::A12));
    const auto plain = tokens_of("كَتَبَ الطَّالِبُ بِالْقَلَمِ");
    EXPECT_FALSE(plain[2].whole_known);
    const auto b = assign_roles(LatticeView(plain), closed_lists(), provider::default_rule_switches());
    EXPECT_EQ(unique_role(b.verdicts[2]), Role::Majrur);
}

// Wraps a single verdict as the analysis of one chunking of a one-word sentence, the smallest
// input that merge_verdicts and letter_veto take.
ChunkAnalysis one_verdict(ChunkVerdict v)
{
    ChunkAnalysis a;
    a.verdicts.push_back(std::move(v));
    return a;
}

TEST(MergeVerdicts, AcrossChunkings)
{
    const std::vector<RoleToken> tokens(1);
    const auto subject = ChunkVerdict::certain(Role::Fail, 0, Basis{Basis::Kind::Position, {}});
    const auto object = ChunkVerdict::certain(Role::MafulBihi, 0, Basis{Basis::Kind::Position, {}});
    const auto other_governor = ChunkVerdict::certain(Role::Fail, 5, Basis{Basis::Kind::Position, {}});
    EXPECT_EQ(merge_verdicts(tokens, {one_verdict(subject), one_verdict(object)}, 0).reason,
              Reason::of(Reason::Kind::AlternativesDisagree));
    // Agreement covers the governor as well as the role: Fail under word 0 and Fail under word 5
    // do not merge.
    EXPECT_EQ(merge_verdicts(tokens, {one_verdict(subject), one_verdict(other_governor)}, 0).reason,
              Reason::of(Reason::Kind::AlternativesDisagree));
    // A chunking in which no rule assigned a role outweighs a certain one, and it is reported as
    // such instead of as a disagreement.
    EXPECT_EQ(merge_verdicts(tokens, {one_verdict(ChunkVerdict{}), one_verdict(subject)}, 0).reason,
              Reason::of(Reason::Kind::OutsideRules));
    auto unsound = subject;
    // One unsound path is enough to withhold the role, even though the chunking itself was certain
    // and there is no other to contradict it.
    unsound.path_sound = false;
    EXPECT_EQ(merge_verdicts(tokens, {one_verdict(unsound)}, 0).reason, Reason::abstain(AbstainCode::A1));
    const auto agreed = merge_verdicts(tokens, {one_verdict(subject), one_verdict(subject)}, 0);
    EXPECT_TRUE(agreed.decided);
    EXPECT_EQ(unique_role(agreed), Role::Fail);
    // An analysis without a verdict for the word is treated as a missing reading, so the merge
    // must not index it blindly.
    EXPECT_EQ(merge_verdicts(tokens, {ChunkAnalysis{}}, 0).reason, Reason::of(Reason::Kind::MissingReading));
}

TEST(LetterVeto, PositionOnlySubjectOnAnAccusativeEnding)
{
    auto tokens = tokens_of("الْمُعَلِّمِينَ");
    ASSERT_FALSE(tokens[0].readings.empty());
    std::vector<RoleToken> role_tokens(1);
    role_tokens[0].text = tokens[0].text;
    role_tokens[0].readings = tokens[0].readings;
    role_tokens[0].split = tokens[0].split;
    EXPECT_EQ(letter_cases(role_tokens[0]), (std::set<Case>{Case::Accusative, Case::Genitive}));
    // The ending allows accusative or genitive, while Fail needs the nominative. The result is
    // false when that role rests on position alone, and true when it rests on the ending or when
    // the role, as with the object, fits the allowed cases.
    EXPECT_FALSE(letter_veto(role_tokens, one_verdict(ChunkVerdict::certain(Role::Fail, 0, Basis{Basis::Kind::Position, {}}))));
    EXPECT_TRUE(letter_veto(role_tokens, one_verdict(ChunkVerdict::certain(Role::Fail, 0, Basis{Basis::Kind::LetterEnding, {}}))));
    EXPECT_TRUE(letter_veto(role_tokens, one_verdict(ChunkVerdict::certain(Role::MafulBihi, 0, Basis{Basis::Kind::Position, {}}))));
}

TEST(Lattice, ReadingsTheMarksAllow)
{
    const auto& pack = seed_pack();
    const auto sw = provider::default_rule_switches();
    // Collects case and state as a set, so readings that differ in other features count once.
    auto cases_of = [&](const char* word) {
        std::set<std::string> out;
        for (const auto& r : lattice_token(pack, seed_valence(), word, sw).readings)
            out.insert(r.case_ + "/" + r.state);
        return out;
    };
    EXPECT_EQ(cases_of("كِتَابٌ"), (std::set<std::string>{"nominative/indefinite"}));
    // A single damma without article or tanwin leaves the construct state only, whereas the tanwin
    // above leaves only the indefinite. The unvowelled word further down keeps all three cases.
    EXPECT_EQ(cases_of("كِتَابُ"), (std::set<std::string>{"nominative/construct"}));
    EXPECT_EQ(cases_of("الْكِتَابَ"), (std::set<std::string>{"accusative/definite"}));
    EXPECT_EQ(cases_of("الكتاب").size(), 3u);
    EXPECT_EQ(cases_of("كِتَابًا"), (std::set<std::string>{"accusative/indefinite"}));
    // Without the article switch, the definite entries are not consulted.
    EXPECT_TRUE(lattice_token(pack, seed_valence(), "الْكِتَابَ", {{"art-article", "off"}}).readings.empty());
    const auto bi = lattice_token(pack, seed_valence(), "بِالْقَلَمِ", sw);
    ASSERT_TRUE(bi.split && bi.split->proclitic);
    EXPECT_TRUE(bi.split->has_article);
    for (const auto& r : bi.readings)
        EXPECT_EQ(r.case_, "genitive");
    // After li the article loses its alif in writing, so this split has to be found without the
    // usual two letters of the article.
    const auto lil = lattice_token(pack, seed_valence(), "لِلْبَيْتِ", sw);
    EXPECT_FALSE(lil.readings.empty());
    EXPECT_TRUE(lattice_token(pack, seed_valence(), "بِالْقَلَمِ", {{"art-proclitic", "off"}}).readings.empty());
    // A typed bare alif keeps the verb kana apart from ka'anna.
    for (const auto& r : lattice_token(pack, seed_valence(), "كَانَ", sw).readings)
        EXPECT_EQ(r.klass, PosClass::Verb);
}

}
}
