/*
 * Checks one sentence against the engine's rules and sums up what is known about each word. The
 * sentence becomes a token lattice, and the role analysis is made from that lattice. Rules and
 * verdicts work on cells, while results are given per token; cell_token links the two, and one
 * token may own several cells. run_rules tries each rule at each cell and is shared by both entry
 * points. evaluate_rules returns its findings with the time taken, while check_arabic_grammar
 * builds the word summaries and then attaches the findings to them by byte range.
 */
#include "engines/engine-orq/grammar/check.h"

#include "engines/engine-orq/grammar/sentences.h"
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/rules/evaluate.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/rules/selection.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace calvera::orq::grammar {

namespace {

using roles::Reason;

// Indexed by the numeric value of roles::Role without a range check, so the order here must follow
// that enumeration, and a new role needs its label at the matching place.
constexpr std::array<std::string_view, 14> kRoleLabels{
    "فاعل (subject of a verb)",
    "نائب فاعل (passive subject)",
    "مفعول به (object)",
    "مبتدأ (topic)",
    "خبر (predicate)",
    "اسم إنّ",
    "خبر إنّ",
    "اسم كان",
    "خبر كان",
    "مضاف (first term of idafa)",
    "مضاف إليه (second term of idafa)",
    "اسم مجرور (after a preposition)",
    "نعت (adjective)",
    "no nominal role (verb, particle or governor)",
};
// Indexed by the numeric value of roles::Case in the same way.
constexpr std::array<std::string_view, 3> kCaseLabels{"مرفوع (nominative)", "منصوب (accusative)", "مجرور (genitive)"};

constexpr std::string_view kOutsideRules = "no rule of the closed set assigns this word a role";
constexpr std::string_view kNoReading = "no reading of this word in the language pack";

struct NoteAndCode {
    std::string note;
    std::string code;
};

// The note reads "name: text", while the code is the name alone.
NoteAndCode coded(roles::AbstainCode code)
{
    const std::string name(roles::abstain_name(code));
    return {name + ": " + std::string(roles::abstain_text(code)), name};
}

// Without a reason, the candidates decide: a word with readings gets R0, outside the rules, and a
// word with none gets R1. Otherwise the kind of reason picks the text, and only Abstain uses the
// code stored in the reason.
NoteAndCode abstain_note(const std::optional<Reason>& reason, bool has_candidates)
{
    using K = Reason::Kind;
    using C = roles::AbstainCode;
    if (!reason)
        return has_candidates ? NoteAndCode{std::string(kOutsideRules), "R0"} : NoteAndCode{std::string(kNoReading), "R1"};
    switch (reason->kind) {
    case K::AlternativesDisagree: return {"possible readings of the sentence give different roles", "R23"};
    case K::MissingReading: return {"a word in the sentence has no reading in the language pack (A1)", "A1"};
    case K::AmbiguousGovernor: return coded(C::A3);
    case K::Coordination: return coded(C::A11);
    case K::LongDistance: return coded(C::A12);
    case K::GardenPath: return coded(C::A6);
    case K::Cap: return coded(C::A2);
    case K::Abstain: return coded(reason->code);
    case K::OutsideRules: return {std::string(kOutsideRules), "R0"};
    }
    return {std::string(kOutsideRules), "R0"};
}

std::vector<std::string> sorted_unique(std::vector<std::string> items)
{
    // std::unique removes only equal neighbours, so the sort must come first: b, a, b becomes a,
    // b.
    std::stable_sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

RuleEvaluation run_rules(const GrammarEngine& engine, const TokenLattice& lattice, const roles::RoleAnalysis& analysis)
{
    RuleEvaluation out;
    if (lattice.cells.empty() || engine.rules.empty())
        return out;
    const rules::SentenceReadings readings(engine.pack, engine.switches, analysis.tokens.size());
    for (std::size_t p = 0; p < lattice.cells.size(); ++p) {
        const rules::PackHost pack(rules::SentenceContext{analysis, engine.switches, p, &engine.pack, &readings});
        const rules::RolesHost host(analysis, pack, p);
        for (const auto& rule : engine.rules) {
            const rules::RuleOutcome outcome = rules::apply_rule(rule.id, rule.condition, rule.actions, host, rules::CallTexts::Left);
            // Counts pairs of cell and rule, not rules: 3 cells and 4 rules give 12. The undecided
            // pairs are included in this number.
            ++out.evaluated;
            if (outcome.truth == text::Truth::Unknown) {
                ++out.undecided;
                continue;
            }
            if (outcome.truth != text::Truth::Holds)
                continue;
            RuleFinding finding{rule.id, rule.name_en, rule.message_ar, rule.severity, {}, 0, 0};
            // A cell without an owner gets an index past the last token, so its finding keeps an
            // empty word and the range 0 to 0.
            const std::size_t t = p < lattice.cell_token.size() ? lattice.cell_token[p] : lattice.tokens.size();
            if (t < lattice.tokens.size()) {
                finding.word = lattice.tokens[t].text;
                finding.start = lattice.tokens[t].start;
                finding.end = lattice.tokens[t].end;
            }
            // A word split into two cells can meet the same rule in both. The finding is kept once
            // per rule and byte range, while evaluated still counts both tries.
            const bool seen = std::any_of(out.findings.begin(), out.findings.end(), [&](const RuleFinding& f) {
                return f.rule_id == finding.rule_id && f.start == finding.start && f.end == finding.end;
            });
            if (!seen)
                out.findings.push_back(std::move(finding));
        }
    }
    return out;
}

unsigned __int128 micros_since(std::chrono::steady_clock::time_point start)
{
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // A negative duration would turn into a huge number in the unsigned result.
    if (elapsed.count() < 0)
        return 0;
    return static_cast<unsigned __int128>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

}

std::string_view role_label(roles::Role role) { return kRoleLabels[static_cast<std::size_t>(role)]; }
std::string_view case_label(roles::Case c) { return kCaseLabels[static_cast<std::size_t>(c)]; }

RuleEvaluation evaluate_rules(const GrammarEngine& engine, std::string_view sentence)
{
    // Started before the lattice is built, so the time covers the lattice and the role analysis as
    // well as the rules.
    const auto start = std::chrono::steady_clock::now();
    const TokenLattice lattice = build_token_lattice(engine, sentence);
    const roles::RoleAnalysis analysis = lattice_roles(engine, lattice);
    RuleEvaluation out = run_rules(engine, lattice, analysis);
    out.elapsed_us = micros_since(start);
    return out;
}

std::vector<WordAnalysis> check_arabic_grammar(const GrammarEngine& engine, std::string_view sentence)
{
    const TokenLattice lattice = build_token_lattice(engine, sentence);
    const roles::RoleAnalysis analysis = lattice_roles(engine, lattice);
    // The rule loop sees the same lattice and analysis that evaluate_rules would build again.
    const RuleEvaluation evaluation = run_rules(engine, lattice, analysis);

    std::vector<WordAnalysis> words;
    words.reserve(lattice.tokens.size());
    // One entry per token, in token order, so that a token index from cell_token is also an index
    // into words.
    for (const auto& token : lattice.tokens) {
        WordAnalysis w;
        w.text = token.text;
        w.start = token.start;
        w.end = token.end;
        words.push_back(std::move(w));
    }
    const rules::SentenceReadings readings(engine.pack, engine.switches, analysis.tokens.size());
    for (std::size_t c = 0; c < lattice.cells.size(); ++c) {
        const std::size_t t = lattice.cell_token[c];
        if (t >= words.size())
            continue;
        WordAnalysis& w = words[t];
        w.cell_forms.push_back(lattice.cells[c].form);
        // Only the last cell of a token goes on to the summary; earlier ones just add their form.
        // With cell_token 0, 0, 1, cell 0 stops here and cells 1 and 2 are summed up. This relies
        // on the cells of one token standing side by side.
        if (c + 1 < lattice.cells.size() && lattice.cell_token[c + 1] == t)
            continue;

        const bool has_entry = c < analysis.tokens.size() && c < analysis.verdicts.size();
        // A named vector, because candidates is a reference and needs something that lives as long
        // as it does when the cell has no entry.
        const std::vector<roles::LatticeReading> empty;
        const auto& candidates = has_entry ? analysis.tokens[c].readings : empty;
        std::vector<std::string> labels;
        // A reading whose class maps to no part-of-speech class adds no label, though its lemma is
        // still listed.
        for (const auto& r : candidates)
            if (const auto klass = pos_class_of(r.klass))
                labels.push_back(pos_class_label(pos_class_debug(*klass)));
        w.lemmas = sorted_unique(candidate_lemmas(candidates));
        w.pos_labels = sorted_unique(std::move(labels));

        const rules::SentenceContext context{analysis, engine.switches, c, &engine.pack, &readings};
        const rules::PackHost host(context);
        // Asks the rule host, through the same kind of call a rule makes, whether each lemma holds
        // at this cell. The first that holds in sorted order is taken; if none does, lemma stays
        // unset although lemmas may list several.
        for (const auto& lemma : w.lemmas) {
            if (lemma.empty())
                continue;
            rules::RuleCall call;
            call.name = "feat";
            call.args.push_back(rules::RuleArg{rules::RuleArg::Enum{"lemma"}});
            call.args.push_back(rules::RuleArg{rules::RuleArg::Enum{lemma}});
            if (host.call(call).truth == text::Truth::Holds) {
                w.lemma = lemma;
                break;
            }
        }
        std::size_t next = 0;
        // A part of speech is given only when the first search finds one and the repeated search
        // finds no further one. An ambiguous word keeps only its pos_labels.
        if (const auto first = next_holding_pos(kPosNames, next, context); first && !next_holding_pos(kPosNames, next, context)) {
            if (const auto klass = pos_class_of(*first))
                w.pos = pos_class_label(pos_class_debug(*klass));
        }

        if (!has_entry) {
            // Always the missing-reading reason, so such a word gets code A1 and skips the role
            // and case steps below.
            const auto nc = abstain_note(Reason::of(Reason::Kind::MissingReading), !candidates.empty());
            w.note = nc.note;
            w.code = nc.code;
            continue;
        }
        const roles::TokenVerdict& verdict = analysis.verdicts[c];
        // Only a decided verdict with exactly one role names a role. In the other cases the roles
        // still open are listed, and note and code tell why none was chosen.
        if (verdict.decided && verdict.roles.size() == 1) {
            const roles::Role role = *verdict.roles.begin();
            w.role = std::string(role_label(role));
            // Some roles imply no case; case_ then stays unset and the fallback below may fill it.
            if (const auto implied = roles::implied_case(role))
                w.case_ = std::string(case_label(*implied));
            w.notes = category_texts(verdict.bases);
        } else {
            for (const roles::Role role : verdict.roles)
                w.possible_roles.emplace_back(role_label(role));
            const auto nc = abstain_note(verdict.reason, !candidates.empty());
            w.note = nc.note;
            w.code = nc.code;
        }
        if (!w.case_) {
            // A naat stands in the case of the word it describes; a sound plural or dual ending
            // names its case by its letters.
            std::optional<roles::Case> only;
            if (const auto c_case = roles::token_case(analysis, c))
                only = c_case;
            else if (verdict.letter_cases.size() == 1)
                only = *verdict.letter_cases.begin();
            if (only) {
                w.case_ = std::string(case_label(*only));
                // Marks a case that did not come from the role. It can be set beside a role too,
                // when that role implies no case.
                w.case_without_role = true;
            }
        }
    }
    for (const auto& finding : evaluation.findings) {
        // Both ends must match exactly. A finding whose range fits no word is left out here,
        // though evaluate_rules still reports it.
        const auto it = std::find_if(words.begin(), words.end(), [&](const WordAnalysis& w) { return w.start == finding.start && w.end == finding.end; });
        if (it == words.end())
            continue;
        // The two lists grow together, so the same index in both belongs to one finding.
        it->rule_ids.push_back(finding.rule_id);
        it->rule_messages.push_back(finding.message_ar);
    }
    return words;
}

}
