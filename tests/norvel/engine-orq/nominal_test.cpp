// The nominal clause assigner over frames written out by hand: which of the clause's first words it
// makes subject and predicate, where it abstains, and the cases no sentence of the seed pack reaches
// (a verb reading after a demonstrative, a prepositional phrase after a definite subject).
#include "engines/engine-orq/roles/nominal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::orq::roles {
namespace {

// The three exclude each other: word() sets has_article for Article, ends_in_tanwin for Tanwin and
// neither flag for Bare, so a Bare word carries no sign of definiteness of its own.
enum class Def { Article, Tanwin, Bare };

// Sets the class and leaves the other fields at their defaults; a case that needs more, such as a
// pronoun, adds it to the returned reading.
LatticeReading of_class(PosClass k)
{
    LatticeReading r;
    r.klass = k;
    return r;
}

// Definiteness comes from def alone and is not worked out from the spelling, so text and def have
// to be kept in step by hand. Without a readings argument the word gets a single noun reading.
RoleToken word(std::string text, Def def, std::vector<LatticeReading> readings = {of_class(PosClass::Noun)})
{
    RoleToken t;
    t.text = std::move(text);
    t.readings = std::move(readings);
    TokenSplit s;
    // Reads t.text because text has been moved from by now; the stem is therefore the whole word,
    // article included.
    s.stem = t.text;
    s.has_article = def == Def::Article;
    s.ends_in_tanwin = def == Def::Tanwin;
    t.split = s;
    return t;
}

RoleToken demonstrative(std::string text) { return word(std::move(text), Def::Bare, {of_class(PosClass::Demonstrative)}); }

// The range is half open: phrase(0, 2) covers words 0 and 1, and the next frame may start at 2.
FrameRecord phrase(std::size_t start, std::size_t end, FrameKind kind = FrameKind::NominalPhrase, std::vector<FrameSlot> slots = {})
{
    FrameRecord f;
    // The head is the first word until a caller moves it, as the prepositional frames with slots
    // do.
    f.start = f.head = start;
    f.end = end;
    f.kind = kind;
    f.slots = std::move(slots);
    return f;
}

// Stands for a role the phrase has already settled. Both token and governor are word indexes in
// the sentence, and a missing governor is passed as nullopt.
FrameSlot slot(std::size_t token, Role role, std::optional<std::size_t> governor)
{
    return FrameSlot{token, ChunkVerdict::certain(role, governor, Basis{Basis::Kind::Position, {}})};
}

// A verdict in short: "Mubtada", "Khabar<-0", "Other<-0", "A7", "garden path at `...`", "-" for untouched.
std::string brief(const ChunkVerdict& v)
{
    // A role wins over a reason, so an abstain name or a display text appears only for a verdict
    // without a role.
    if (v.role) {
        std::string out(role_name(*v.role));
        if (v.governor)
            out += "<-" + std::to_string(*v.governor);
        return out;
    }
    if (!v.reason)
        return "-";
    // An abstention is cut down to its bare name, such as A7, while other reasons keep their full
    // display text, which includes the word where reading stopped.
    if (v.reason->kind == Reason::Kind::Abstain)
        return std::string(abstain_name(v.reason->code));
    return v.reason->display();
}

struct Outcome {
    std::vector<std::string> verdicts;
    std::uint8_t clause_kind;
};

// Plays one clause through the assigner. It needs at least one frame, since the first is handed
// over apart from the rest, and slot tokens inside the sentence, since they index the verdicts
// directly.
Outcome run(const std::vector<RoleToken>& tokens, const std::vector<FrameRecord>& frames)
{
    std::vector<ChunkVerdict> verdicts(tokens.size());
    // The phrases' own roles go in first, so the result shows what the assigner kept and what it
    // replaced: Majrur<-1 comes back as it was, while the Naat<-0 given to الْمُجْتَهِدُ comes
    // back as A7.
    for (const auto& f : frames)
        for (const auto& s : f.slots)
            verdicts[s.token] = s.verdict;
    // The last value starts clause_kind at 5, so a case that expects 5 is one where no other kind
    // was settled.
    ClauseRecord clause{std::nullopt, 0, tokens.size(), 5};
    nominal_clause_roles(clause, tokens, frames.front(), std::span(frames).subspan(1), verdicts, 0, tokens.size());
    EXPECT_FALSE(clause.anchor);
    Outcome out{{}, clause.clause_kind};
    for (const auto& v : verdicts)
        out.verdicts.push_back(brief(v));
    return out;
}

// The expected list needs one entry per word, because whole vectors are compared; what is only the
// label shown when a case fails.
struct Case {
    const char* what;
    std::vector<RoleToken> tokens;
    std::vector<FrameRecord> frames;
    std::vector<std::string> expected;
    std::uint8_t clause_kind;
};

// Kind 1 goes with Mubtada on word 0. Where the choice stays open the kind stays 5 and no word is
// given Mubtada or Khabar.
TEST(NominalClause, SubjectAndPredicate)
{
    // A governor is the index of the subject's head and not of the word just before: in بَابُ
    // الْبَيْتِ كَبِيرٌ the predicate is word 2 and its subject is headed by word 0, hence
    // Khabar<-0.
    const std::vector<Case> cases = {
        {"الطَّالِبُ مُجْتَهِدٌ", {word("الطَّالِبُ", Def::Article), word("مُجْتَهِدٌ", Def::Tanwin)}, {phrase(0, 1), phrase(1, 2)},
         {"Mubtada", "Khabar<-0"}, 1},
        // The adjective agreeing with the subject may be its predicate; with nothing after it, that is all.
        {"الطَّالِبُ الْمُجْتَهِدُ", {word("الطَّالِبُ", Def::Article), word("الْمُجْتَهِدُ", Def::Article, {of_class(PosClass::Adjective)})},
         {phrase(0, 2, FrameKind::NominalPhrase, {slot(1, Role::Naat, 0)})}, {"-", "A7"}, 5},
        // A prepositional phrase after the subject may be its predicate or precede it; the subject's
        // typed damma makes it the mubtada either way, and without it the reading stays open.
        {"الْوَلَدُ فِي الْبَيْتِ",
         {word("الْوَلَدُ", Def::Article), word("فِي", Def::Bare, {of_class(PosClass::Particle)}), word("الْبَيْتِ", Def::Article)},
         {phrase(0, 1), [] {
              FrameRecord pp = phrase(2, 3, FrameKind::PrepPhrase, {slot(1, Role::Other, std::nullopt), slot(2, Role::Majrur, 1)});
              // The head is the preposition at word 1, which lies before the frame's start at 2;
              // phrase() had put it on the noun.
              pp.head = 1;
              return pp;
          }()},
         {"Mubtada", "Other", "Majrur<-1"}, 1},
        {"الولد فِي الْبَيْتِ",
         {word("الولد", Def::Article), word("فِي", Def::Bare, {of_class(PosClass::Particle)}), word("الْبَيْتِ", Def::Article)},
         {phrase(0, 1), [] {
              // The frames equal those of the case before, and so do the classes and flags of the
              // words. Only the subject's text differs, so the change from Mubtada to A8 comes
              // from the missing damma.
              FrameRecord pp = phrase(2, 3, FrameKind::PrepPhrase, {slot(1, Role::Other, std::nullopt), slot(2, Role::Majrur, 1)});
              pp.head = 1;
              return pp;
          }()},
         {"A8", "Other", "Majrur<-1"}, 5},
        // A definite second nominal, a proper noun, or a construct after the subject: adjective, badal or predicate.
        {"الطَّالِبُ الْمُعَلِّمُ", {word("الطَّالِبُ", Def::Article), word("الْمُعَلِّمُ", Def::Article)}, {phrase(0, 1), phrase(1, 2)},
         {"-", "A7"}, 5},
        {"الطَّالِبُ زَيْدٌ", {word("الطَّالِبُ", Def::Article), word("زَيْدٌ", Def::Tanwin, {of_class(PosClass::ProperNoun)})},
         {phrase(0, 1), phrase(1, 2)}, {"-", "A7"}, 5},
        {"الطَّالِبُ ابْنُ رَجُلٍ", {word("الطَّالِبُ", Def::Article), word("ابْنُ", Def::Bare), word("رَجُلٍ", Def::Tanwin)},
         {phrase(0, 1), phrase(1, 3, FrameKind::NominalPhrase, {slot(2, Role::MudafIlayh, 1)})}, {"-", "A7", "MudafIlayh<-1"}, 5},
        // An indefinite subject is left to its phrase.
        {"رَجُلٌ مُجْتَهِدٌ", {word("رَجُلٌ", Def::Tanwin), word("مُجْتَهِدٌ", Def::Tanwin, {of_class(PosClass::Adjective)})},
         {phrase(0, 2, FrameKind::NominalPhrase, {slot(1, Role::Naat, 0)})}, {"-", "Naat<-0"}, 5},
        // A construct is as definite as its last term.
        {"بَابُ الْبَيْتِ كَبِيرٌ", {word("بَابُ", Def::Bare), word("الْبَيْتِ", Def::Article), word("كَبِيرٌ", Def::Tanwin)},
         {phrase(0, 2, FrameKind::NominalPhrase, {slot(1, Role::MudafIlayh, 0)}), phrase(2, 3)}, {"Mubtada", "MudafIlayh<-0", "Khabar<-0"}, 1},
        {"بَابُ بَيْتٍ كَبِيرٌ", {word("بَابُ", Def::Bare), word("بَيْتٍ", Def::Tanwin), word("كَبِيرٌ", Def::Tanwin)},
         {phrase(0, 2, FrameKind::NominalPhrase, {slot(1, Role::MudafIlayh, 0)}), phrase(2, 3)}, {"-", "MudafIlayh<-0", "-"}, 5},
    };
    for (const auto& c : cases) {
        // The checks below do not end the loop on failure, so the trace is what tells which
        // sentence a failed comparison belongs to.
        SCOPED_TRACE(c.what);
        const Outcome o = run(c.tokens, c.frames);
        EXPECT_EQ(o.verdicts, c.expected);
        EXPECT_EQ(o.clause_kind, c.clause_kind);
    }
}

// With the prepositional phrase first, an indefinite nominal after it becomes the Mubtada and the
// kind is 4; a definite one or a proper noun gets A7 and the kind stays 5.
TEST(NominalClause, FrontedPredicate)
{
    // Covers the first two words in each case: the frame starts at the noun, word 1, and its head
    // is moved back to the preposition, word 0.
    auto pp = [] {
        FrameRecord f = phrase(1, 2, FrameKind::PrepPhrase, {slot(0, Role::Other, std::nullopt), slot(1, Role::Majrur, 0)});
        f.head = 0;
        return f;
    };
    const RoleToken fi = word("فِي", Def::Bare, {of_class(PosClass::Particle)});
    // The numeral case shows that a Bare head is judged by its last term: خَمْسَةُ has neither
    // flag, but طُلَّابٍ in its MudafIlayh slot has tanwin, so word 2 is still taken as an
    // indefinite subject.
    const std::vector<Case> cases = {
        {"فِي الدَّارِ رَجُلٌ", {fi, word("الدَّارِ", Def::Article), word("رَجُلٌ", Def::Tanwin)}, {pp(), phrase(2, 3)},
         {"Other", "Majrur<-0", "Mubtada"}, 4},
        {"فِي الدَّارِ الرَّجُلُ", {fi, word("الدَّارِ", Def::Article), word("الرَّجُلُ", Def::Article)}, {pp(), phrase(2, 3)},
         {"Other", "Majrur<-0", "A7"}, 5},
        {"فِي الدَّارِ زَيْدٌ", {fi, word("الدَّارِ", Def::Article), word("زَيْدٌ", Def::Tanwin, {of_class(PosClass::ProperNoun)})},
         {pp(), phrase(2, 3)}, {"Other", "Majrur<-0", "A7"}, 5},
        {"فِي الْفَصْلِ خَمْسَةُ طُلَّابٍ",
         {fi, word("الْفَصْلِ", Def::Article), word("خَمْسَةُ", Def::Bare, {of_class(PosClass::Numeral)}), word("طُلَّابٍ", Def::Tanwin)},
         {pp(), phrase(2, 4, FrameKind::NominalPhrase, {slot(3, Role::MudafIlayh, 2)})}, {"Other", "Majrur<-0", "Mubtada", "MudafIlayh<-2"}, 4},
        // Nothing nominal after the fronted phrase: no subject to find.
        {"فِي الدَّارِ", {fi, word("الدَّارِ", Def::Article)}, {pp()}, {"Other", "Majrur<-0"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run(c.tokens, c.frames);
        EXPECT_EQ(o.verdicts, c.expected);
        EXPECT_EQ(o.clause_kind, c.clause_kind);
    }
}

// When the assigner abstains here, it marks both the demonstrative and the word after it, unlike
// the A7 cases above, which leave the subject untouched. Words further on keep what they had.
TEST(NominalClause, DemonstrativeSubject)
{
    const std::vector<Case> cases = {
        {"هَذَا كِتَابٌ", {demonstrative("هَذَا"), word("كِتَابٌ", Def::Tanwin)}, {phrase(0, 1), phrase(1, 2)}, {"Mubtada", "Khabar<-0"}, 1},
        {"هَذَا الْكِتَابُ", {demonstrative("هَذَا"), word("الْكِتَابُ", Def::Article)}, {phrase(0, 1), phrase(1, 2)}, {"A10", "A10"}, 5},
        {"هَذَا الْكِتَابُ مُفِيدٌ", {demonstrative("هَذَا"), word("الْكِتَابُ", Def::Article), word("مُفِيدٌ", Def::Tanwin)},
         {phrase(0, 1), phrase(1, 2), phrase(2, 3)}, {"Mubtada", "Other<-0", "Khabar<-0"}, 1},
        // A third frame after the demonstrative leaves the predicate open.
        {"هَذَا الْكِتَابُ مُفِيدٌ لِي",
         {demonstrative("هَذَا"), word("الْكِتَابُ", Def::Article), word("مُفِيدٌ", Def::Tanwin),
          word("لِي", Def::Bare, {of_class(PosClass::Particle)})},
         {phrase(0, 1), phrase(1, 2), phrase(2, 3), phrase(3, 4, FrameKind::PrepPhrase)}, {"A10", "A10", "-", "-"}, 5},
        {"هَذَا الْكِتَابُ زَيْدٌ",
         {demonstrative("هَذَا"), word("الْكِتَابُ", Def::Article), word("زَيْدٌ", Def::Tanwin, {of_class(PosClass::ProperNoun)})},
         {phrase(0, 1), phrase(1, 2), phrase(2, 3)}, {"A10", "A10", "-"}, 5},
        // An annexed noun after the demonstrative may be its badal as well as its predicate.
        {"هَذَا كِتَابُ الطَّالِبِ", {demonstrative("هَذَا"), word("كِتَابُ", Def::Bare), word("الطَّالِبِ", Def::Article)},
         {phrase(0, 1), phrase(1, 3, FrameKind::NominalPhrase, {slot(2, Role::MudafIlayh, 1)})}, {"A10", "A10", "MudafIlayh<-1"}, 5},
        [] {
            // Built in a lambda called on the spot, because the reading needs a field set after
            // of_class() returns.
            LatticeReading owned = of_class(PosClass::Noun);
            // The pronoun is what sets this case apart from كِتَابُ الطَّالِبِ above: both nouns
            // are Bare, yet the one with a pronoun is accepted as Khabar and the one with a
            // MudafIlayh slot ends in A10.
            owned.pronoun = "ه";
            return Case{"هَذَا كِتَابُهُ", {demonstrative("هَذَا"), word("كِتَابُهُ", Def::Bare, {owned})}, {phrase(0, 1), phrase(1, 2)},
                        {"Mubtada", "Khabar<-0"}, 1};
        }(),
        {"هَذَا زَيْدٌ", {demonstrative("هَذَا"), word("زَيْدٌ", Def::Tanwin, {of_class(PosClass::ProperNoun)})}, {phrase(0, 1), phrase(1, 2)},
         {"A10", "A10"}, 5},
        // يَكْتُبُ may be a verb opening the predicate or a noun; the clause is not read on.
        {"هَذَا يَكْتُبُ", {demonstrative("هَذَا"), word("يَكْتُبُ", Def::Bare, {of_class(PosClass::Verb), of_class(PosClass::Noun)})},
         {phrase(0, 1), phrase(1, 2)}, {"A6 garden path at `يَكْتُبُ`", "A6 garden path at `يَكْتُبُ`"}, 5},
        // A demonstrative whose phrase already holds a slot is not read as a bare subject.
        {"هَذَا كِتَابٌ in one phrase", {demonstrative("هَذَا"), word("كِتَابٌ", Def::Tanwin)},
         {phrase(0, 2, FrameKind::NominalPhrase, {slot(1, Role::Naat, 0)}), phrase(1, 2)}, {"-", "Naat<-0"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run(c.tokens, c.frames);
        EXPECT_EQ(o.verdicts, c.expected);
        EXPECT_EQ(o.clause_kind, c.clause_kind);
    }
}

// The function hands back the frame it was given when that frame can serve as an indefinite
// predicate, and an empty optional otherwise.
TEST(NominalClause, IndefiniteSecondNominal)
{
    // Each word is there to be picked by index through a frame. كَتَبَ is flagged Tanwin on
    // purpose, so that only its verb reading can rule it out.
    const std::vector<RoleToken> tokens = {demonstrative("هَذَا"), word("الْكِتَابُ", Def::Article), word("مُفِيدٌ", Def::Tanwin),
                                           word("زَيْدٌ", Def::Tanwin, {of_class(PosClass::ProperNoun)}),
                                           word("كَتَبَ", Def::Tanwin, {of_class(PosClass::Verb)}), word("كِتَابٌ", Def::Bare)};
    EXPECT_TRUE(indefinite_second_nominal(phrase(2, 3), tokens, 2));
    EXPECT_EQ(indefinite_second_nominal(phrase(2, 3), tokens, 2)->start, 2u);
    // Each row departs from the accepted call, phrase(2, 3) with a count of 2, in one respect, so
    // a row that passes points to one condition. The last row's head, 9, lies beyond the six
    // words.
    const struct {
        const char* what;
        std::optional<FrameRecord> frame;
        std::size_t count;
    } refused[] = {
        {"three frames", phrase(2, 3), 3},
        {"no frame", std::nullopt, 2},
        {"a prepositional frame", phrase(2, 3, FrameKind::PrepPhrase), 2},
        {"a definite head", phrase(1, 2), 2},
        {"a proper noun", phrase(3, 4), 2},
        {"a verb reading", phrase(4, 5), 2},
        {"an undecided head", phrase(5, 6), 2},
        {"a head past the sentence", phrase(9, 10), 2},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(indefinite_second_nominal(r.frame, tokens, r.count));
    }
}

// The subject and the clause kind must still be settled when the predicate's verdict has no place
// to go.
TEST(NominalClause, WritesOnlyInsideTheVerdicts)
{
    // The verdict list may be shorter than the frames say; nothing is written past its end.
    const std::vector<RoleToken> tokens = {word("الطَّالِبُ", Def::Article), word("مُجْتَهِدٌ", Def::Tanwin)};
    // One verdict for two words: the Khabar would belong at index 1, which does not exist here.
    std::vector<ChunkVerdict> verdicts(1);
    ClauseRecord clause{std::nullopt, 0, 2, 5};
    const std::vector<FrameRecord> after = {phrase(1, 2)};
    nominal_clause_roles(clause, tokens, phrase(0, 1), after, verdicts, 0, 2);
    // Has to stop the test on failure, since the next check reads element 0.
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].role, Role::Mubtada);
    EXPECT_EQ(clause.clause_kind, 1);
}

}
}
