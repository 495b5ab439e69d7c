/*
 * Works out for one token whether its case or mood is settled, and packs the answer, its grounds
 * and a verdict code into a certificate. A certificate starts open with a provisional code and
 * explanation, and a later branch closes it when an adjacent mood governor, the case implied by a
 * role, or a single letter case settles the matter. The function for a whole sentence picks one
 * token per word and passes it to the per-token function, so the two cannot disagree.
 */
#include "engines/engine-orq/roles/certificate.h"

#include "engines/engine-orq/rules/endings.h"

#include <algorithm>

namespace calvera::orq::roles {

namespace {

// The search falls back to the last code, so a name that matches no code text gives that code and
// no error.
std::uint8_t code_named(std::string_view name)
{
    for (std::size_t c = 0; c < rules::kVerdictCodeCount; ++c)
        if (rules::verdict_code_text(static_cast<rules::VerdictCode>(c)) == name)
            return static_cast<std::uint8_t>(c);
    return static_cast<std::uint8_t>(rules::kVerdictCodeCount - 1);
}

std::uint8_t reason_code(const Reason& r)
{
    switch (r.kind) {
    case Reason::Kind::AlternativesDisagree:
        return code_named("R23");
    case Reason::Kind::OutsideRules:
        return code_named("R0");
    case Reason::Kind::Abstain:
        return code_named(abstain_name(r.code));
    // The remaining kinds reach this dereference, so code_of() must hold a value for them.
    default:
        return code_named(abstain_name(*r.code_of()));
    }
}

bool imperfect(const LatticeReading& r) { return r.klass == PosClass::Verb && (r.tense == "present" || r.tense == "imperfect"); }

}

CaseCertificate case_certificate(const std::vector<RoleToken>& tokens, const ClosedLists& closed, const std::vector<TokenVerdict>& verdicts,
                                 const std::optional<Reason>& sentence_reason, std::size_t i)
{
    CaseCertificate cert;
    cert.declinability = declinability(tokens, i);
    const TokenVerdict* v = i < verdicts.size() ? &verdicts[i] : nullptr;
    // A token's own reason outranks the sentence's, which applies where the token has no verdict
    // or its verdict has no reason.
    const std::optional<Reason> reason = v && v->reason ? v->reason : sentence_reason;
    if (i >= tokens.size() || tokens[i].readings.empty()) {
        cert.explanation = "no pack reading for this unit";
        cert.code = code_named("R1");
        return cert;
    }
    if (reason) {
        cert.explanation = reason->debug();
        cert.code = reason_code(*reason);
        return cert;
    }
    const auto role = v ? unique_role(*v) : std::nullopt;
    if (role) {
        cert.explanation = "Certain role carries no independent nominal case";
        cert.code = code_named("NO-NOMINAL-CASE");
    } else {
        cert.explanation = "no explicit rule establishes a case or mood";
        cert.code = code_named("R0");
    }
    const auto& rs = tokens[i].readings;
    // The early return above guarantees at least one reading, so all_of is not true merely because
    // the list is empty.
    if (std::all_of(rs.begin(), rs.end(), imperfect)) {
        if (i == 0)
            return cert;
        const auto g = governor_class(tokens, closed, i - 1);
        if (g && (g->kind == GovernorKind::Nasb || g->kind == GovernorKind::Jazm)) {
            cert.open = false;
            // The enum value is stored as it stands, so Nasb and Jazm must keep the numbers 3 and
            // 4 that the header gives for moods.
            cert.case_or_mood = static_cast<std::uint8_t>(g->kind);
            cert.governor = i - 1;
            cert.bases = {Basis{Basis::Kind::ClosedList, g->name}, Basis{Basis::Kind::Position, {}}};
            cert.code = code_named("CERT-GOV");
            cert.explanation = "Certain adjacent mood governor and unanimous imperfect readings";
        }
        return cert;
    }
    if (!v || !std::all_of(rs.begin(), rs.end(), [](const LatticeReading& r) { return is_nominal(r.klass); }))
        return cert;
    if (role && implied_case(*role)) {
        cert.open = false;
        cert.case_or_mood = static_cast<std::uint8_t>(*implied_case(*role));
        cert.bases = v->bases;
        cert.explanation = "case required by the unanimous Certain role";
        if (v->governed_by) {
            cert.governor = v->governed_by->first;
            cert.code = code_named("CERT-GOV");
        } else {
            cert.governor = v->governor;
            // The second term of an idafa takes its code before marks count; otherwise they choose
            // between CERT-ORDER and CERT-ROLE.
            const bool by_marks = std::any_of(v->bases.begin(), v->bases.end(), [](const Basis& b) { return b.kind == Basis::Kind::OrderAndMarks; });
            cert.code = code_named(*role == Role::MudafIlayh ? "CERT-IDAFA" : by_marks ? "CERT-ORDER" : "CERT-ROLE");
        }
        return cert;
    }
    // Two or more allowed cases prove none of them, so the certificate then stays open with its
    // provisional code.
    if (v->letter_cases.size() == 1) {
        cert.open = false;
        cert.case_or_mood = static_cast<std::uint8_t>(*v->letter_cases.begin());
        cert.bases = {Basis{Basis::Kind::LetterEnding, {}}};
        cert.code = code_named("CERT-LETTER");
        cert.explanation = "one case allowed by a Certain letter ending";
    }
    return cert;
}

std::vector<CaseCertificate> last_reading_per_token(const RoleAnalysis& analysis, const std::vector<std::size_t>& token_of, std::size_t n)
{
    std::vector<std::optional<std::size_t>> last(n);
    // Later readings overwrite earlier ones. With three tokens, token_of {0, 0, 1} and n = 3, last
    // becomes {1, 2, none}; word 2 then asks for index 3, past the tokens, and gets R1.
    for (std::size_t k = 0; k < token_of.size(); ++k)
        if (token_of[k] < n)
            last[token_of[k]] = k;
    static const ClosedLists kNoLists;
    const ClosedLists& closed = analysis.closed ? *analysis.closed : kNoLists;
    std::vector<CaseCertificate> out;
    out.reserve(n);
    for (std::size_t w = 0; w < n; ++w)
        out.push_back(case_certificate(analysis.tokens, closed, analysis.verdicts, analysis.reason, last[w].value_or(token_of.size())));
    return out;
}

}
