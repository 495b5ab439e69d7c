/*
 * Turns a clause's tokens into one role verdict per token, or a reason for having none. The input
 * is copied into tokens, split into candidate chunkings, and each chunking is analysed on its own.
 * Analyses that contradict a word's letter ending are dropped, and the rest are merged token by
 * token, so a role is decided only where the survivors agree. A last check withdraws a role that
 * the typed case vowel contradicts. The finished analysis can then be asked for a token's case.
 */
#include "engines/engine-orq/roles/assign.h"

#include "engines/engine-orq/roles/chunking.h"
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/text/token.h"

#include <algorithm>

namespace calvera::orq::roles {

namespace {

// Beyond either limit assign_roles abstains for the whole input instead of working on part of it.
constexpr std::size_t kMaxTokens = 64;
constexpr std::size_t kMaxChunkings = 8;

// The case vowel written at the end of the word (on the letter before a final support alif).
std::optional<Case> written_case(std::string_view text)
{
    const auto cells = text::split_cells(text);
    if (cells.empty())
        return std::nullopt;
    const text::LetterCell* cell = &cells.back();
    // An alif with marks of its own stays the cell to read; only a bare one hands over to the
    // letter before it.
    if (cell->letter == 0x0627 && cell->marks.empty() && cells.size() >= 2)
        cell = &cells[cells.size() - 2];
    std::optional<Case> found;
    int vowels = 0;
    for (char32_t m : cell->marks) {
        if (m == text::kFatha || m == text::kFathatan)
            found = Case::Accusative, ++vowels;
        else if (m == text::kDamma || m == text::kDammatan)
            found = Case::Nominative, ++vowels;
        else if (m == text::kKasra || m == text::kKasratan)
            found = Case::Genitive, ++vowels;
    }
    // Two case vowels on one letter contradict each other or repeat, so they count as nothing
    // written. Other marks are not counted.
    return vowels == 1 ? found : std::nullopt;
}

}

// Letters count as evidence only if every reading is plural or dual and has a case. A single
// singular reading, or no readings, gives the empty set, since the same letters may then belong to
// the stem.
std::set<Case> letter_cases(const RoleToken& token)
{
    const std::string skel = text::lookup_skeleton(token.split ? token.split->stem : token.text);
    // Sizes are in bytes: the two extra ones demand at least one Arabic letter in UTF-8 before the
    // ending.
    auto ends = [&](std::string_view tail) { return skel.size() >= tail.size() + 2 && skel.ends_with(tail); };
    bool plural_or_dual = !token.readings.empty();
    for (const auto& r : token.readings)
        plural_or_dual = plural_or_dual && (r.number == "plural" || r.number == "dual") && !r.case_.empty();
    if (!plural_or_dual)
        return {};
    if (ends("ون"))
        return {Case::Nominative};
    if (ends("ين"))
        return {Case::Accusative, Case::Genitive};
    if (ends("ان"))
        return {Case::Nominative};
    return {};
}

// Returns true when the analysis may stand. For example, a genitive role resting on position
// alone, on a plural ending in ون, yields false, because that ending allows only the nominative.
bool letter_veto(const std::vector<RoleToken>& tokens, const ChunkAnalysis& analysis)
{
    for (std::size_t i = 0; i < analysis.verdicts.size() && i < tokens.size(); ++i) {
        const auto& v = analysis.verdicts[i];
        if (!v.role)
            continue;
        const auto implied = implied_case(*v.role);
        if (!implied)
            continue;
        // A role with no basis, or with any basis other than position, is not tested against the
        // letters.
        if (v.bases.empty() || !std::all_of(v.bases.begin(), v.bases.end(), [](const Basis& b) { return b.kind == Basis::Kind::Position; }))
            continue;
        const auto cases = letter_cases(tokens[i]);
        if (!cases.empty() && !cases.contains(*implied))
            return false;
    }
    return true;
}

// Combines what the kept analyses say about token t. One analysis without a role is enough to
// leave the token undecided, and the first such reason is the one reported.
TokenVerdict merge_verdicts(const std::vector<RoleToken>& tokens, const std::vector<ChunkAnalysis>& kept, std::size_t t)
{
    TokenVerdict out;
    std::optional<Reason> reason;
    std::set<std::optional<std::size_t>> governors;
    std::set<std::pair<std::size_t, GovernorKind>> governed;
    std::vector<Basis> bases;
    bool sound = true;
    for (const auto& a : kept) {
        if (t >= a.verdicts.size()) {
            if (!reason)
                reason = Reason::of(Reason::Kind::MissingReading);
            continue;
        }
        const auto& v = a.verdicts[t];
        if (!v.role) {
            if (!reason)
                reason = v.reason ? *v.reason : Reason::of(Reason::Kind::OutsideRules);
        } else {
            out.roles.insert(*v.role);
            // A missing governor is a value too: one analysis with a governor and one without make
            // two entries, and so a disagreement.
            governors.insert(v.governor);
            if (bases.empty())
                bases = v.bases;
        }
        if (v.governed_by)
            governed.insert(*v.governed_by);
        sound = sound && v.path_sound;
    }
    if (t < tokens.size())
        out.letter_cases = letter_cases(tokens[t]);
    if (governed.size() == 1 && !reason)
        out.governed_by = *governed.begin();
    // The order sets which reason wins: a missing role first, then disagreement, then an unsound
    // path.
    if (!reason && (out.roles.size() >= 2 || governors.size() >= 2)) {
        out.reason = Reason::of(Reason::Kind::AlternativesDisagree);
    } else if (!reason && !sound) {
        out.reason = Reason::abstain(AbstainCode::A1);
    } else if (!reason && out.roles.size() == 1) {
        out.decided = true;
        // Exactly one entry exists here: a role was inserted together with its governor, and two
        // governors were ruled out above.
        out.governor = *governors.begin();
        out.bases = std::move(bases);
    } else {
        out.reason = reason;
    }
    return out;
}

// Tells whether the typed case vowel refutes the token's role. Each early exit covers a word whose
// last vowel is no reliable sign of case, so doubt counts as no conflict.
bool has_mark_conflict(const std::vector<RoleToken>& tokens, std::size_t t, const TokenVerdict& v)
{
    const auto role = unique_role(v);
    if (!role || t >= tokens.size())
        return false;
    const auto implied = implied_case(*role);
    if (!implied || v.governed_by)
        return false;
    const RoleToken& tok = tokens[t];
    if (tok.readings.empty())
        return false;
    const auto cells = text::split_cells(tok.text);
    if (cells.empty())
        return false;
    const char32_t last = cells.back().letter;
    if (last == 0x0627 && !(cells.size() >= 2 && text::typed_tanwin(tok.text)))
        return false;
    // The last vowel can mislead here: the fatha on the nun of a plural in ون is no accusative,
    // and words in ات take kasra in the accusative as well.
    if (last == 0x0648 || last == 0x064A || text::lookup_skeleton(tok.text).ends_with("ات") || !letter_cases(tok).empty())
        return false;
    // One reading of an excluded kind is enough to drop the check, since the word may be that one.
    for (const auto& r : tok.readings) {
        const std::string& d = r.declension;
        if (d.find("maqsur") != std::string::npos || d.find("manqus") != std::string::npos || d.find("defective") != std::string::npos
            || d.find("indeclinable") != std::string::npos || d.find("sound-f-plural") != std::string::npos)
            return false;
        if (!(r.klass == PosClass::Noun || r.klass == PosClass::Adjective || r.klass == PosClass::ProperNoun || r.klass == PosClass::Numeral))
            return false;
        if (r.pronoun)
            return false;
    }
    const auto written = written_case(tok.text);
    if (!written || *written == *implied)
        return false;
    if (*implied != Case::Genitive)
        return true;
    // A diptote shows its genitive with fatha, so fatha refutes a genitive only when the article
    // or tanwin rules that pattern out. Damma refutes it at once.
    const bool fatha = *written == Case::Accusative;
    if (!fatha)
        return true;
    return tok.split && (tok.split->has_article || tok.split->ends_in_tanwin);
}

RoleAnalysis assign_roles(const RoleInput& input, std::shared_ptr<const ClosedLists> closed, const provider::SwitchMap& switches)
{
    const std::size_t n = input.token_count();
    std::vector<RoleToken> tokens;
    tokens.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        RoleToken t;
        t.split = input.token_split(i);
        t.text = input.token_text(i).value_or("");
        t.readings = input.token_readings(i);
        // False also stands for a token without a proclitic, where split_check is not called.
        t.split_ok = t.split && t.split->proclitic ? input.split_check(i) : false;
        t.hint = input.token_hint(i);
        tokens.push_back(std::move(t));
    }
    RoleSwitches sw;
    sw.order_marks = provider::switch_on(switches, "role-order-marks");
    sw.mark_conflict = provider::switch_on(switches, "role-mark-conflict");
    sw.construct_guard = provider::switch_on(switches, "role-construct-guard");

    RoleAnalysis result;
    // The null test must come before the branch below, which dereferences the lists.
    if (n == 0 || n > kMaxTokens || !closed) {
        result = abstain_all(n, Reason::of(Reason::Kind::Cap));
    } else {
        const std::vector<Chunking> chunkings = clause_chunkings(tokens, *closed);
        std::vector<ChunkAnalysis> kept;
        if (chunkings.size() > kMaxChunkings) {
            result = abstain_all(n, Reason::of(Reason::Kind::Cap));
        } else {
            for (const Chunking& c : chunkings) {
                ChunkAnalysis a = analyse_chunking(tokens, *closed, sw, c);
                if (letter_veto(tokens, a))
                    kept.push_back(std::move(a));
            }
            // Also reached when there were no chunkings at all.
            if (kept.empty()) {
                result = abstain_all(n, Reason::abstain(AbstainCode::A14));
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    TokenVerdict v = merge_verdicts(tokens, kept, i);
                    v.idafa = idafa_status(tokens, i);
                    // Runs on the merged verdict, because it needs the governed_by that merging
                    // settled. The roles and letter cases stay in the verdict; what made it
                    // decided is cleared.
                    if (sw.mark_conflict && has_mark_conflict(tokens, i, v)) {
                        v.governor.reset();
                        v.governed_by.reset();
                        v.bases.clear();
                        v.decided = false;
                        v.reason = Reason::abstain(AbstainCode::A41);
                    }
                    result.verdicts.push_back(std::move(v));
                }
                // Moved only after the loop, since each merge reads all kept analyses.
                result.chunk_analyses = std::move(kept);
            }
        }
    }
    // Filled in last: the abstaining branches assign the whole result and would overwrite these
    // fields, and the steps above still read the tokens.
    result.tokens = std::move(tokens);
    result.closed = std::move(closed);
    result.switches = sw;
    return result;
}

// Follows a naat to its governor until another role supplies the case: if token 2 is a naat of 1
// and 1 a naat of 0, the role of 0 decides.
std::optional<Case> token_case(const RoleAnalysis& analysis, std::size_t token)
{
    std::size_t at = token;
    // The hop limit ends the walk if governors form a loop, and the size test covers an index
    // outside the verdicts; both give no case.
    for (int hops = 0; hops < 8 && at < analysis.verdicts.size(); ++hops) {
        const auto role = unique_role(analysis.verdicts[at]);
        if (!role)
            return std::nullopt;
        if (*role != Role::Naat)
            return implied_case(*role);
        if (!analysis.verdicts[at].governor)
            return std::nullopt;
        at = *analysis.verdicts[at].governor;
    }
    return std::nullopt;
}

}
