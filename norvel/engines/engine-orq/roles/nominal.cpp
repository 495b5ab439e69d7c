#include "engines/engine-orq/roles/nominal.h"

#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/roles/verb_clause.h"

#include <algorithm>

namespace calvera::orq::roles {

namespace {

constexpr std::uint8_t kIndefinite = 0;
constexpr std::uint8_t kDefinite = 1;

bool some_reading(const std::vector<RoleToken>& tokens, std::size_t i, PosClass klass)
{
    return i < tokens.size()
        && std::any_of(tokens[i].readings.begin(), tokens[i].readings.end(), [&](const LatticeReading& r) { return r.klass == klass; });
}

bool has_annexed(const FrameRecord& frame)
{
    return std::any_of(frame.slots.begin(), frame.slots.end(), [](const FrameSlot& s) { return s.verdict.role == Role::MudafIlayh; });
}

// A construct is as definite as its last term: خَمْسَةُ طُلَّابٍ is indefinite, بَابُ الْبَيْتِ definite.
// The word's own definiteness counts any construct as definite, which would turn the delayed subject
// of فِي الْفَصْلِ خَمْسَةُ طُلَّابٍ into an abstention.
std::uint8_t phrase_definiteness(const std::vector<RoleToken>& tokens, const FrameRecord& frame)
{
    std::optional<std::size_t> last;
    for (const FrameSlot& s : frame.slots)
        if (s.verdict.role == Role::MudafIlayh)
            last = s.token;
    return definiteness(tokens, last.value_or(frame.start));
}

// A proper noun is definite by itself, so it cannot be the indefinite predicate or fronted subject.
bool indefinite_common(const std::vector<RoleToken>& tokens, const FrameRecord& frame)
{
    return phrase_definiteness(tokens, frame) == kIndefinite && !some_reading(tokens, frame.start, PosClass::ProperNoun);
}

// Every reading carries an attached pronoun: هَذَا كِتَابُهُ is "this is his book" whatever the pronoun
// makes of the noun's definiteness.
bool all_with_pronoun(const std::vector<RoleToken>& tokens, std::size_t i)
{
    return i < tokens.size() && !tokens[i].readings.empty()
        && std::all_of(tokens[i].readings.begin(), tokens[i].readings.end(), [](const LatticeReading& r) { return r.pronoun.has_value(); });
}

// The typed ending shows the nominative: a damma or dammatan the ending can carry, or a sound
// ending that only the nominative takes.
bool typed_nominative(const std::vector<RoleToken>& tokens, std::size_t i)
{
    return i < tokens.size() && (mark_case_no_kasra(tokens, i) == Case::Nominative || letter_cases(tokens[i]) == std::set<Case>{Case::Nominative});
}

// An adjective whose typed mark shows the accusative or the genitive cannot be the predicate.
bool typed_not_nominative(const std::vector<RoleToken>& tokens, std::size_t i)
{
    const auto c = case_by_final_mark(tokens, i);
    return c && *c != Case::Nominative;
}

class Writer {
public:
    explicit Writer(std::vector<ChunkVerdict>& verdicts) : m_verdicts(verdicts) {}

    void mubtada(std::size_t i) { put(i, ChunkVerdict::certain(Role::Mubtada, std::nullopt, Basis{Basis::Kind::Position, {}})); }
    void khabar(std::size_t i, std::size_t subject) { put(i, ChunkVerdict::certain(Role::Khabar, subject, Basis{Basis::Kind::Position, {}})); }
    void apposition(std::size_t i, std::size_t of) { put(i, ChunkVerdict::certain(Role::Other, of, Basis{Basis::Kind::Position, {}})); }
    void abstain(std::size_t i, Reason reason)
    {
        ChunkVerdict v;
        v.reason = std::move(reason);
        put(i, std::move(v));
    }

private:
    void put(std::size_t i, ChunkVerdict v)
    {
        if (i < m_verdicts.size())
            m_verdicts[i] = std::move(v);
    }

    std::vector<ChunkVerdict>& m_verdicts;
};

void demonstrative_clause(ClauseRecord& clause, const std::vector<RoleToken>& tokens, std::size_t h,
                          std::span<const FrameRecord> after, Writer& w)
{
    if (after.empty() || after.front().kind != FrameKind::NominalPhrase)
        return;
    const FrameRecord& next = after.front();
    const std::size_t m = next.start;
    if (some_reading(tokens, m, PosClass::Verb)) {
        // هَذَا يَكْتُبُ ...: a verb reading after the demonstrative may open a verbal predicate.
        const Reason r{Reason::Kind::GardenPath, m < tokens.size() ? tokens[m].text : std::string{}, AbstainCode::A6};
        w.abstain(h, r);
        w.abstain(m, r);
        return;
    }
    const bool article = m < tokens.size() && tokens[m].split && tokens[m].split->has_article;
    if (has_annexed(next) || article) {
        // هَذَا الْكِتَابُ is a phrase ("this book") until an indefinite predicate follows it.
        const std::optional<FrameRecord> second = after.size() >= 2 ? std::optional<FrameRecord>(after[1]) : std::nullopt;
        if (const auto k = indefinite_second_nominal(second, tokens, after.size())) {
            w.mubtada(h);
            w.apposition(m, h);
            w.khabar(k->start, h);
            clause.clause_kind = 1;
            return;
        }
        w.abstain(h, Reason::abstain(AbstainCode::A10));
        w.abstain(m, Reason::abstain(AbstainCode::A10));
        return;
    }
    if (indefinite_common(tokens, next) || all_with_pronoun(tokens, m)) {
        w.mubtada(h);
        w.khabar(m, h);
        clause.clause_kind = 1;
        return;
    }
    w.abstain(h, Reason::abstain(AbstainCode::A10));
    w.abstain(m, Reason::abstain(AbstainCode::A10));
}

}

std::optional<FrameRecord> indefinite_second_nominal(const std::optional<FrameRecord>& frame, const std::vector<RoleToken>& tokens,
                                                     std::size_t frame_count)
{
    if (!frame || frame->kind != FrameKind::NominalPhrase || frame_count != 2)
        return std::nullopt;
    if (phrase_definiteness(tokens, *frame) != kIndefinite)
        return std::nullopt;
    if (some_reading(tokens, frame->head, PosClass::ProperNoun) || some_reading(tokens, frame->head, PosClass::Verb))
        return std::nullopt;
    return frame;
}

void nominal_clause_roles(ClauseRecord& clause, const std::vector<RoleToken>& tokens, const FrameRecord& first,
                          std::span<const FrameRecord> after, std::vector<ChunkVerdict>& verdicts, std::size_t start,
                          std::size_t end)
{
    clause.start = start;
    clause.end = end;
    Writer w(verdicts);
    const FrameRecord* next = after.empty() ? nullptr : &after.front();
    const std::size_t m = next ? next->start : 0;

    if (first.kind == FrameKind::PrepPhrase || first.kind == FrameKind::AdverbPhrase) {
        // فِي الدَّارِ رَجُلٌ: the fronted predicate, then its indefinite subject.
        if (!next || next->kind != FrameKind::NominalPhrase)
            return;
        if (!indefinite_common(tokens, *next)) {
            w.abstain(m, Reason::abstain(AbstainCode::A7));
            return;
        }
        w.mubtada(m);
        clause.clause_kind = 4;
        return;
    }
    if (first.kind != FrameKind::NominalPhrase)
        return;

    const std::size_t h = first.start;
    const bool demonstrative = is_demonstrative(tokens, h);
    if (demonstrative && first.slots.empty()) {
        demonstrative_clause(clause, tokens, h, after, w);
        return;
    }
    if (phrase_definiteness(tokens, first) != kDefinite || demonstrative)
        return;
    // An adjective after an idafa chain has no governor of its own and may describe the first term
    // (كِتَابُ الطَّالِبِ الْجَدِيدُ), so it may be the predicate just as an adjective of the subject may.
    for (const FrameSlot& slot : first.slots)
        if (slot.verdict.role == Role::Naat && (slot.verdict.governor == h || !slot.verdict.governor) && !typed_not_nominative(tokens, slot.token))
            w.abstain(slot.token, Reason::abstain(AbstainCode::A7));
    if (!next)
        return;
    if (next->kind == FrameKind::PrepPhrase || next->kind == FrameKind::AdverbPhrase) {
        // The predicate may be the phrase or a word after it, but a typed nominative opening the
        // clause is its subject either way.
        if (typed_nominative(tokens, h)) {
            w.mubtada(h);
            clause.clause_kind = 1;
        } else {
            w.abstain(h, Reason::abstain(AbstainCode::A8));
        }
        return;
    }
    if (next->kind == FrameKind::VerbToken) {
        // الطَّالِبُ كَتَبَ الدَّرْسَ: the verb and what follows it are the predicate; the verb's
        // subject is a pronoun for the subject or a nominal after it, which the marks do not tell.
        if (typed_nominative(tokens, h)) {
            w.mubtada(h);
            clause.clause_kind = 1;
        }
        const LeadingPhrases lead = leading_phrases(tokens, after.subspan(1));
        for (const FrameRecord& f : lead.phrases)
            w.abstain(f.start, Reason::abstain(AbstainCode::A18));
        return;
    }
    if (next->kind != FrameKind::NominalPhrase)
        return;
    if (has_annexed(*next) || !indefinite_common(tokens, *next)) {
        w.abstain(m, Reason::abstain(AbstainCode::A7));
        return;
    }
    w.mubtada(h);
    w.khabar(m, h);
    clause.clause_kind = 1;
}

}
