/*
 * Sort keys and comparators for nisba readings, plural rules and whole word analyses. The first
 * two build a small key per row and compare its fields in declaration order, while analyses are
 * compared step by step. Analyses that tie are reported as equivalent, so their final order
 * depends on the sort used.
 */
#include "engines/dalilex-core/noun_nisba/ordering.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/utf8.h"

#include <bit>

namespace calvera::dalilex::nouns {

namespace {

// The IEEE 754 total order as a signed key: negative values reverse, so -0.0 sorts before +0.0
// and NaNs sort by their bit patterns.
std::int64_t total_order_key(double value)
{
    // For a negative value the shifts give a mask of all bits but the sign, so the XOR reverses
    // the order of negatives. -0.0 becomes -1, just below +0.0 at 0.
    const auto bits = std::bit_cast<std::int64_t>(value);
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

}

std::size_t rule_position(const NounDataSet& data, std::string_view id)
{
    for (std::size_t i = 0; i < data.nisba_base_rules.size(); ++i) {
        if (data.nisba_base_rules[i].id == id)
            return i;
    }
    // An unknown id thus ranks behind positions 0 to 98.
    return 99;
}

NisbaCandidateKey nisba_candidate_key(const NounDataSet& data, const Row& row)
{
    const std::string base(json_field_str(row, "_nisba_base"));
    // Letters are counted without diacritics, so a fully vocalised base is not treated as longer.
    return {base::utf8::scalar_count(text::strip_diacritics(base)), rule_position(data, json_field_str(row, "_nisba_rule")),
            base};
}

bool nisba_candidate_less(const NounDataSet& data, const Row& a, const Row& b)
{
    return nisba_candidate_key(data, a) < nisba_candidate_key(data, b);
}

ProductivityRank productivity_rank(const Row& row)
{
    const auto p = json_field_str(row, "productivity");
    const std::int32_t rank = p == "attested" ? -1 : p == "regular" ? 0 : p == "common" ? 1 : p == "lexical" ? 2 : 3;
    return {rank, std::string(json_field_str(row, "rule_id"))};
}

bool plural_candidate_less(const Row& a, const Row& b) { return productivity_rank(a) < productivity_rank(b); }

std::size_t harakat_count(std::string_view text)
{
    std::size_t n = 0;
    // The range includes shadda, so مِصْرِيّ counts four.
    for (char32_t c : text::to_chars(text)) {
        if (c >= text::kFathatan && c <= text::kSukun)
            ++n;
    }
    return n;
}

bool analysis_order_less(const WordAnalysis& x, const WordAnalysis& y)
{
    const std::int64_t tx = total_order_key(x.evidence_tier.value_or(2.0));
    const std::int64_t ty = total_order_key(y.evidence_tier.value_or(2.0));
    if (tx != ty)
        return tx < ty;
    // The tiers are equal by now, so testing x is enough. Outside tier zero nothing further
    // separates the two.
    if (!x.evidence_tier || *x.evidence_tier != 0.0)
        return false;
    const auto attested = [](const WordAnalysis& a) {
        const auto found = a.extra.find("lexicon_root_attested");
        // A missing or non-boolean field counts as not attested.
        return found != a.extra.end() && found->second.is_bool() && found->second.boolean();
    };
    if (attested(x) != attested(y))
        return attested(x);
    return harakat_count(x.lemma) > harakat_count(y.lemma);
}

}
