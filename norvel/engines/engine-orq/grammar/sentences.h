#pragma once

#include "engines/engine-orq/grammar/engine.h"
#include "engines/engine-orq/roles/lattice.h"
#include "engines/engine-orq/roles/records.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Cutting Arabic text into what the grammar checker works on: sentences, grammar tokens (words and
// sentence punctuation) and the token lattice, the pack's cells for each token. All byte offsets.
namespace calvera::orq::rules {
struct SentenceContext;
}

namespace calvera::orq::grammar {

struct SentenceSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const SentenceSpan&) const = default;
};

struct GrammarToken {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
    bool operator==(const GrammarToken&) const = default;
};

// One token's cell: its written form and the readings the pack allows for it.
struct LatticeCell {
    std::string form;
    roles::LatticeToken token;
};

struct TokenLattice {
    std::vector<GrammarToken> tokens;
    std::vector<LatticeCell> cells;
    std::vector<std::size_t> cell_token;
};

[[nodiscard]] std::vector<SentenceSpan> split_sentences(std::string_view text);
[[nodiscard]] std::vector<GrammarToken> grammar_tokens(std::string_view text);
// Appends the tokens of the word at [start, end); an invalid span adds nothing.
void split_word_punctuation(std::string_view text, std::size_t start, std::size_t end, std::vector<GrammarToken>& out);

[[nodiscard]] TokenLattice build_token_lattice(const GrammarEngine& engine, std::string_view text);
// The role analysis of a lattice, one role token per cell.
[[nodiscard]] roles::RoleAnalysis lattice_roles(const GrammarEngine& engine, const TokenLattice& lattice);

// One grammar token with its bare letters and what the role analysis says of its last cell.
struct TokenRoleEntry {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
    std::string bare;
    std::optional<std::size_t> cell;        // the token's last cell, none when it has no cell
    std::optional<roles::TokenVerdict> verdict;  // that cell's verdict
};
[[nodiscard]] std::vector<TokenRoleEntry> analyze_sentence_roles(const GrammarEngine& engine, std::string_view sentence);

// The part-of-speech classes the checker shows, in the order of their values.
enum class PosClassValue : std::uint8_t { Verb = 0, Noun, Adjective, Proper, Demonstrative, Pronoun, Numeral, Particle };
[[nodiscard]] std::optional<PosClassValue> pos_class_of(std::string_view pack_pos);
[[nodiscard]] std::optional<PosClassValue> pos_class_of(roles::PosClass klass);
// The Arabic label of a class name ("Noun" -> "اسم (noun)"); any other text comes back unchanged.
[[nodiscard]] std::string pos_class_label(std::string_view class_name);
[[nodiscard]] std::string_view pos_class_debug(PosClassValue value);

// The part-of-speech names walked by the checker, in their fixed order.
inline constexpr std::string_view kPosNames[] = {"verb",     "noun",     "adjective",   "proper-noun", "demonstrative",
                                                 "pronoun",  "relative", "numeral",     "particle",    "preposition",
                                                 "conjunction", "interjection", "adverb"};

// Walks the names from `next` on and returns the first whose "feat(pos,NAME)" holds at the
// context's position, leaving `next` just after it; none when the names run out.
[[nodiscard]] std::optional<std::string_view> next_holding_pos(std::span<const std::string_view> names, std::size_t& next,
                                                               const rules::SentenceContext& context);

}
