/*
 * Cuts a sentence into clauses in several possible ways and gives the tokens verdicts under one
 * such cut. The first function collects fixed and optional clause starts and combines them into
 * chunkings; the second takes one chunking, reads each clause into frames and lets the first frame
 * that is no coordinator or particle choose the clause assigner. Verdicts live in one vector for
 * the whole sentence: frames write to it first, the assigner then works on the same vector, and
 * leftover tokens after a coordinator are relabelled last, so this order matters.
 */
#include "engines/engine-orq/roles/chunking.h"

#include "engines/engine-orq/roles/frames.h"
#include "engines/engine-orq/roles/inna_kana.h"
#include "engines/engine-orq/roles/nominal.h"
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/roles/verb_clause.h"
#include "engines/engine-orq/text/token.h"

#include <algorithm>
#include <array>

namespace calvera::orq::roles {

namespace {

constexpr std::size_t kChunkingsBeforeStop = 8;
constexpr std::array<std::string_view, 2> kWaFa{"وَ", "فَ"};

bool in_list(const std::vector<RoleToken>& tokens, std::size_t i, std::span<const std::string_view> list)
{
    return i < tokens.size() && text::word_in_list(tokens[i].text, list);
}

bool punctuation(const std::vector<RoleToken>& tokens, std::size_t i) { return i < tokens.size() && is_clause_punctuation(tokens[i].text); }

bool all_verbs(const RoleToken& t)
{
    return !t.readings.empty() && std::all_of(t.readings.begin(), t.readings.end(), [](const LatticeReading& r) { return r.klass == PosClass::Verb; });
}

ChunkVerdict undecided(Reason r)
{
    ChunkVerdict v;
    v.reason = std::move(r);
    return v;
}

}

std::vector<Chunking> clause_chunkings(const std::vector<RoleToken>& tokens, const ClosedLists& closed)
{
    const std::size_t n = tokens.size();
    Chunking fixed{0};
    std::vector<Chunking> optional;
    if (n >= 2) {
        std::size_t i = 1;
        while (i < n) {
            const std::size_t prev = i - 1;
            const bool prev_opens = in_list(tokens, prev, lists::kClauseCoordinators) || punctuation(tokens, prev);
            // A separate wa or fa is optional only when the token before it is not wholly verbal
            // and does not itself open a clause. Otherwise it goes on to the tests for fixed
            // starts below.
            if (in_list(tokens, i, kWaFa) && !all_verbs(tokens[prev]) && !prev_opens) {
                // A wa between two nominals may join them or open a clause with the word after it.
                optional.push_back(i + 1 < n ? Chunking{i, i + 1} : Chunking{i});
                // The word after the wa is skipped because its start already belongs to the
                // optional set. For noun, wa, noun the set is {1, 2}, which makes the wa a clause
                // of its own when it is taken.
                i += 2;
                continue;
            }
            const auto g = governor_class(tokens, closed, i);
            const bool governs_clause = g && (g->kind == GovernorKind::Inna || g->kind == GovernorKind::Kana);
            // A punctuation mark starts a clause and so does the token after it: noun, mark, noun
            // gives the fixed starts {0, 1, 2}.
            if (prev_opens || governs_clause || in_list(tokens, i, lists::kClauseCoordinators) || punctuation(tokens, i)) {
                fixed.push_back(i);
            } else if (tokens[i].split && tokens[i].split->proclitic
                       && (*tokens[i].split->proclitic == "وَ" || *tokens[i].split->proclitic == "فَ")) {
                optional.push_back(Chunking{i});
            }
            ++i;
        }
    }
    fixed.erase(std::unique(fixed.begin(), fixed.end()), fixed.end());

    std::vector<Chunking> result{fixed};
    // Each optional set is either left out or taken whole, which doubles the list. From {0}, the
    // sets {1, 2} and {4} give {0}, {0, 4}, {0, 1, 2} and {0, 1, 2, 4}. The chunking without
    // optional starts stays first because the unchanged copy is pushed before the joined one.
    for (const Chunking& set : optional) {
        // The size is tested before the doubling, so a list of 8 still passes and grows to 16.
        if (result.size() > kChunkingsBeforeStop)
            break;
        std::vector<Chunking> next;
        next.reserve(result.size() * 2);
        for (const Chunking& c : result) {
            next.push_back(c);
            Chunking joined = c;
            joined.insert(joined.end(), set.begin(), set.end());
            std::sort(joined.begin(), joined.end());
            joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
            next.push_back(std::move(joined));
        }
        result = std::move(next);
    }
    return result;
}

ChunkAnalysis analyse_chunking(const std::vector<RoleToken>& tokens, const ClosedLists& closed, const RoleSwitches& switches,
                               const Chunking& chunking)
{
    const std::size_t n = tokens.size();
    ChunkAnalysis out;
    // Tokens start as OutsideRules, so one that no frame or assigner reaches still carries a
    // reason. The coordination step at the end looks for this very kind.
    out.verdicts.assign(n, undecided(Reason::of(Reason::Kind::OutsideRules)));
    auto set_range = [&](std::size_t s, std::size_t e, const Reason& r, auto keep) {
        for (std::size_t t = s; t < e && t < n; ++t)
            if (!keep(out.verdicts[t]))
                out.verdicts[t] = undecided(r);
    };
    auto keep_nothing = [](const ChunkVerdict&) { return false; };

    for (std::size_t j = 0; j < chunking.size(); ++j) {
        const std::size_t s = chunking[j];
        const std::size_t e = j + 1 < chunking.size() ? chunking[j + 1] : n;
        if (s >= e)
            continue;
        ClauseRecord record{std::nullopt, s, e, 5};
        const std::vector<FrameRecord> frames = clause_frames(tokens, closed, s, e);
        // Slots are written in order, so when a token has two slots in a frame the later one wins.
        // The frame reader relies on this to put a majrur verdict over an undecided one.
        for (const FrameRecord& f : frames)
            for (const FrameSlot& slot : f.slots)
                if (slot.token < n)
                    out.verdicts[slot.token] = slot.verdict;

        // An opener anywhere in the clause counts, not just at its start.
        const bool opener = std::any_of(frames.begin(), frames.end(), [](const FrameRecord& f) { return f.kind == FrameKind::OpenerToken; });
        if (opener) {
            // A vocative, a condition, an oath or an exception: none of the clause assigners reads them.
            set_range(s, e, Reason::abstain(AbstainCode::A13), keep_nothing);
            // The opening particle itself is known from its closed list: يَا is a vocative particle
            // whatever its munada turns out to be.
            for (const FrameRecord& f : frames)
                if (f.kind == FrameKind::OpenerToken && f.head < n)
                    out.verdicts[f.head] = ChunkVerdict::position_other();
        } else {
            // Coordinators and particles are passed over because they do not decide the clause
            // type. If nothing else is found, the verdicts from the frames stand.
            const auto first = std::find_if(frames.begin(), frames.end(), [](const FrameRecord& f) {
                return f.kind != FrameKind::CoordinatorToken && f.kind != FrameKind::ParticleToken;
            });
            if (first != frames.end()) {
                const std::span<const FrameRecord> after(std::next(first), frames.end());
                switch (first->kind) {
                case FrameKind::NominalPhrase:
                case FrameKind::PrepPhrase:
                case FrameKind::AdverbPhrase:
                    nominal_clause_roles(record, tokens, *first, after, out.verdicts, s, e);
                    break;
                case FrameKind::VerbToken:
                    verb_clause_roles(record, tokens, closed, switches, *first, after, out.verdicts, e);
                    break;
                case FrameKind::InnaHead:
                case FrameKind::KanaHead:
                    inna_kana_clause_roles(record, tokens, closed, first->start, first->head, after, out.verdicts, e, first->kind);
                    break;
                case FrameKind::BlockedToken: {
                    // The blocked token's own reason is spread over the clause, with A1 as the
                    // fallback when its slot carries none.
                    const Reason r = !first->slots.empty() && first->slots.front().verdict.reason ? *first->slots.front().verdict.reason
                                                                                                  : Reason::abstain(AbstainCode::A1);
                    // What a later phrase proved (the second term of an idafa, a majrur) stands.
                    set_range(s, e, r, [](const ChunkVerdict& v) { return v.role && *v.role != Role::Other; });
                    break;
                }
                default:
                    break;
                }
            }
        }
        // The coordinator may be the last token of the previous clause, hence s - 1. Tokens with a
        // role or with a more specific reason keep it.
        if (s > 0 && in_list(tokens, s - 1, lists::kCoordinators)) {
            for (std::size_t t = s; t < e && t < n; ++t)
                if (out.verdicts[t].reason && out.verdicts[t].reason->kind == Reason::Kind::OutsideRules)
                    out.verdicts[t] = undecided(Reason::of(Reason::Kind::Coordination));
        }
        out.clauses.push_back(record);
    }
    return out;
}

}
