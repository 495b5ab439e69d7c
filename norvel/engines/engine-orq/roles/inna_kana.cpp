/*
 * Decides the ism and khabar after a governor and records them in the caller's verdict vector,
 * where a token not written to keeps the verdict it came with. The frames after the governor are
 * tested in order: another clause opening, then a fronted predicate, then a run of leading nominal
 * phrases, and the first two tests end the work. In that run the first phrase is judged as ism and
 * the next as khabar, unless the governor is attached. Where the evidence allows two readings, an
 * abstention with its reason is written instead of a role.
 */
#include "engines/engine-orq/roles/inna_kana.h"

#include "engines/engine-orq/roles/predicates.h"

#include <algorithm>

namespace calvera::orq::roles {

namespace {

// Ties the verdict vector to one governor for a single call; it holds a reference, so it must not
// outlive the vector.
struct Writer {
    std::vector<ChunkVerdict>& verdicts;
    std::size_t governor;
    GovernorKind kind;
    std::string list;

    // A token past the end of the vector is ignored; a second write to the same token replaces the
    // first.
    void put(std::size_t token, ChunkVerdict v)
    {
        if (token < verdicts.size())
            verdicts[token] = std::move(v);
    }
    ChunkVerdict governed(Role role) const
    {
        ChunkVerdict v = ChunkVerdict::certain(role, governor, Basis{Basis::Kind::ClosedList, list});
        v.governed_by = std::pair{governor, kind};
        return v;
    }
    static ChunkVerdict abstention(Reason r)
    {
        ChunkVerdict v;
        v.reason = std::move(r);
        return v;
    }
    // Keeps the link to the governor although the role stays open, unlike a plain abstention.
    ChunkVerdict governed_abstention(Reason r) const
    {
        ChunkVerdict v = abstention(std::move(r));
        v.governed_by = std::pair{governor, kind};
        return v;
    }
};

// Tests the enum's numeric values, so renumbering FrameKind changes the answer. InnaHead (1) and
// KanaHead (2) fall under b <= 4; 3, 4 and 9 are covered too, though they have no enumerator.
bool opens_other_clause(FrameKind k)
{
    const auto b = static_cast<std::uint8_t>(k);
    return k == FrameKind::VerbToken || k == FrameKind::ParticleToken || b <= 4 || b == 9;
}

}

void inna_kana_clause_roles(ClauseRecord& clause, const std::vector<RoleToken>& tokens, const ClosedLists& closed, std::size_t g,
                            std::size_t head, std::span<const FrameRecord> after, std::vector<ChunkVerdict>& verdicts, std::size_t end,
                            FrameKind kind)
{
    const bool inna = kind == FrameKind::InnaHead;
    // The clause is filled before the first return, so it is complete even when no role can be
    // read.
    clause.anchor = g;
    clause.start = head;
    clause.end = end;
    clause.clause_kind = inna ? 2 : 3;
    Writer w{verdicts, g, inna ? GovernorKind::Inna : GovernorKind::Kana, inna ? "inna_sisters" : "kana_sisters"};
    const Role ism = inna ? Role::IsmInna : Role::IsmKana;
    const Role khabar = inna ? Role::KhabarInna : Role::KhabarKana;

    const auto klass = governor_class(tokens, closed, g);
    // An unclassified governor counts as not attached.
    const bool attached = klass && klass->attached;
    if (after.empty())
        return;
    const FrameRecord& f0 = after.front();
    if (opens_other_clause(f0.kind)) {
        // A verb or a particle straight after the governor: no ism can be read off the frames.
        for (const FrameRecord& f : after) {
            // For a prepositional frame this marks the object, since start is the object and head
            // the preposition.
            w.put(f.start, Writer::abstention(Reason::abstain(AbstainCode::A8)));
            for (const FrameSlot& s : f.slots)
                w.put(s.token, Writer::abstention(Reason::abstain(AbstainCode::A8)));
        }
        return;
    }
    if ((f0.kind == FrameKind::PrepPhrase || f0.kind == FrameKind::AdverbPhrase) && !attached) {
        // The predicate fronted (إِنَّ فِي الدَّارِ رَجُلًا): the nominal after it is the ism.
        if (after.size() < 2 || after[1].kind != FrameKind::NominalPhrase)
            return;
        ChunkVerdict v = w.governed(ism);
        // Records that this governor rules the nominal out as khabar, since the fronted phrase
        // stands in that place.
        v.khabar_excluded_by = g;
        w.put(after[1].start, std::move(v));
        for (std::size_t j = 2; j < after.size(); ++j)
            if (after[j].kind == FrameKind::NominalPhrase)
                w.put(after[j].start, Writer::abstention(Reason::of(Reason::Kind::LongDistance)));
        return;
    }

    const LeadingPhrases lead = leading_phrases(tokens, after);
    const auto& p = lead.phrases;
    auto is_phrase_head = [&](std::size_t start) {
        return std::any_of(p.begin(), p.end(), [&](const FrameRecord& f) { return f.start == start; });
    };
    // The scan stopped on an ambiguity: only the first nominal frame outside the leading phrases
    // is marked, still tied to the governor.
    if (lead.reason && *lead.reason == Reason::abstain(AbstainCode::A7)) {
        for (const FrameRecord& f : after)
            if (f.kind == FrameKind::NominalPhrase && !is_phrase_head(f.start)) {
                w.put(f.start, w.governed_abstention(Reason::abstain(AbstainCode::A7)));
                break;
            }
    }

    // Index of the khabar candidate: it stays 0 for an attached governor, where no ism is written,
    // and becomes 1 once p[0] has been taken as ism.
    std::size_t k = 0;
    if (!attached) {
        if (p.empty())
            return;
        const std::size_t h0 = p[0].start;
        if (!inna && p.size() == 1 && is_complete_kana(closed, g < tokens.size() ? tokens[g].text : std::string())) {
            std::vector<const FrameRecord*> later;
            for (const FrameRecord& f : after)
                if (f.head > h0)
                    later.push_back(&f);
            // A coordinator followed by a verb starts a new clause, so it counts as nothing after
            // the nominal.
            const bool nothing_after = later.empty()
                || (later.size() >= 2 && later[0]->kind == FrameKind::CoordinatorToken && later[1]->kind == FrameKind::VerbToken);
            if (nothing_after) {
                // Kana may stand complete ("it happened"): nothing proves that its nominal has a predicate.
                std::vector<std::size_t> adjectives;
                for (const FrameRecord& f : after)
                    if (f.start == h0)
                        for (const FrameSlot& s : f.slots)
                            if (s.verdict.role == Role::Naat)
                                adjectives.push_back(s.token);
                ChunkVerdict v = Writer::abstention(Reason::abstain(AbstainCode::A8));
                // With an agreeing adjective the exclusion is withheld, because that adjective
                // might itself be the predicate.
                if (adjectives.empty())
                    v.khabar_excluded_by = g;
                w.put(h0, std::move(v));
                for (std::size_t a : adjectives)
                    w.put(a, w.governed_abstention(Reason::abstain(AbstainCode::A7)));
                return;
            }
        }
        w.put(h0, w.governed(ism));
        if (definiteness(tokens, h0) == 1) {
            // A definite word agreeing with a definite ism may be its adjective or its predicate,
            // unless its typed mark shows the ism's case, which the predicate never takes
            // (إِنَّ الطَّالِبَ الْمُجْتَهِدَ نَاجِحٌ, كَانَ الطَّالِبُ الْمُجْتَهِدُ نَاجِحًا).
            const auto khabar_case = implied_case(khabar);
            for (const FrameRecord& f : after)
                if (f.start == h0)
                    for (const FrameSlot& s : f.slots)
                        if (s.verdict.role == Role::Naat && s.verdict.governor == h0) {
                            const auto typed = case_by_final_mark(tokens, s.token);
                            // Kana's khabar is accusative, so an adjective typed with a nominative
                            // mark keeps its Naat verdict. An unmarked one, or an unknown khabar
                            // case, gives the abstention.
                            if (!(typed && khabar_case && *typed != *khabar_case))
                                w.put(s.token, w.governed_abstention(Reason::abstain(AbstainCode::A7)));
                        }
        }
        if (p.size() == 1)
            return;
        k = 1;
    } else if (p.empty()) {
        return;
    }

    const std::size_t c = p[k].start;
    // With an attached governor there is no ism phrase to measure, so the ism is taken as
    // definite.
    const std::uint8_t ism_def = k == 0 ? 1 : definiteness(tokens, p[0].start);
    // An indefinite candidate (0) is the khabar. A definite one (1) could equally be a
    // description: A7 after a definite ism, A8 after another. Undecided definiteness gives A15.
    switch (definiteness(tokens, c)) {
    case 0:
        w.put(c, w.governed(khabar));
        break;
    case 1:
        w.put(c, Writer::abstention(Reason::abstain(ism_def == 1 ? AbstainCode::A7 : AbstainCode::A8)));
        break;
    default:
        w.put(c, Writer::abstention(Reason::abstain(AbstainCode::A15)));
        break;
    }
    // Phrases beyond the khabar candidate get no role from this governor.
    for (std::size_t j = k + 1; j < p.size(); ++j)
        w.put(p[j].start, Writer::abstention(Reason::abstain(AbstainCode::A8)));
}

}
