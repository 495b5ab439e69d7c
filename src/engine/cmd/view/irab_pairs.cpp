/*
 * Turns the nouns that the rules left open after a verb into questions with two readings each, and
 * puts learnt answers back into the analysis. The pairs name verb and nouns by their index in the
 * analysis's rows, so settling must be given the same analysis the pairs were built from. The
 * input analysis is copied, not changed.
 */
#include "engine/cmd/view/irab_pairs.h"

#include "engine/cmd/view/irab_learning.h"

#include <map>
#include <string>

namespace calvera::engine {

namespace irab = cvgrammar::irab;

namespace {

// The rules' code for a verb whose nouns carry no cue to tell subject from object.
constexpr std::string_view kNoCue = "A4";

// "unknown" counts as nominal, since a word whose readings disagree may still be one of the two
// nouns.
bool nominal(std::string_view part)
{
    return part == "noun" || part == "proper noun" || part == "adjective" || part == "numeral" || part == "unknown";
}

std::optional<std::string> case_of(std::string_view role)
{
    if (role == "Fail")
        return std::string("nominative");
    if (role == "MafulBihi")
        return std::string("accusative");
    return std::nullopt;
}

}

std::vector<irab::IrabOpenPair> irab_open_pairs(const IrabAnalysis& analysis, std::string_view text)
{
    // The open nouns of each verb, by the verb's row.
    std::map<std::size_t, std::vector<std::size_t>> open;
    std::optional<std::size_t> verb;
    std::optional<std::size_t> sentence;
    for (std::size_t i = 0; i < analysis.rows.size(); ++i) {
        const IrabWordRow& row = analysis.rows[i];
        // The verb is forgotten at a sentence boundary, so nouns that open the next sentence,
        // before its own verb, are not gathered.
        if (row.sentence != sentence) {
            sentence = row.sentence;
            verb.reset();
        }
        if (row.part == "verb") {
            verb = i;
            continue;
        }
        if (verb && !row.role && row.abstain == kNoCue && nominal(row.part))
            open[*verb].push_back(i);
    }
    std::vector<irab::IrabOpenPair> out;
    if (open.empty())
        return out;
    const std::string key = sentence_key_of(text);
    for (const auto& [v, nouns] : open) {
        if (nouns.size() != 2)
            continue;
        irab::IrabOpenPair pair;
        // Rows 3, 4 and 6 give "verb-3-4-6", so ids are unique within one analysis.
        pair.pair_id = "verb-" + std::to_string(v) + "-" + std::to_string(nouns[0]) + "-" + std::to_string(nouns[1]);
        pair.sentence_key = key;
        pair.verb = v;
        pair.candidates = {nouns[0], nouns[1]};
        pair.assignments = {irab::IrabRoleMap{{nouns[0], "Fail"}, {nouns[1], "MafulBihi"}},
                            irab::IrabRoleMap{{nouns[0], "MafulBihi"}, {nouns[1], "Fail"}}};
        pair.texts = std::array<std::string, 3>{analysis.rows[v].text, analysis.rows[nouns[0]].text,
                                                analysis.rows[nouns[1]].text};
        // A validation result that is set is a fault, so the pair is passed over. The cap keeps
        // the list short enough for `register_irab_analysis`, which refuses a longer one whole.
        if (irab::validate_open_pair(pair) || out.size() >= kIrabMaxOpenPairs)
            continue;
        out.push_back(std::move(pair));
    }
    return out;
}

IrabAnalysis settle_irab_analysis(const IrabAnalysis& analysis, std::span<const irab::IrabOpenPair> pairs,
                                  const irab::IrabLearningStore& store, std::vector<IrabPairAnswer>* answers)
{
    IrabAnalysis out = analysis;
    if (answers)
        answers->clear();
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const irab::IrabOpenPair& pair = pairs[p];
        const irab::IrabLearningLookup lookup = irab::irab_learning_lookup(store, pair);
        if (answers)
            answers->push_back({p, lookup});
        if (lookup.match != irab::IrabLearningMatch::Exact || lookup.assignment >= pair.assignments.size())
            continue;
        for (const auto& [token, role] : pair.assignments[lookup.assignment]) {
            if (token >= out.rows.size())
                continue;
            IrabWordRow& row = out.rows[token];
            // The count grows only for a row that had no role yet, so two pairs that name the same
            // word raise it once.
            if (!row.role && row.sentence < out.sentences.size())
                ++out.sentences[row.sentence].decided;
            row.role = role;
            row.case_name = case_of(role);
            row.reason.clear();
            row.abstain.clear();
        }
    }
    return out;
}

}
