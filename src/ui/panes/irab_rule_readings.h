#pragma once

// Readings for the i'rab view from the Arabic grammar rules: the line that names the engine and the
// pack it reads, the engine loaded only from the pack revision this build ships with (the same file
// the case-ending tester pins), and the engine's findings for a text turned into readings. A
// finding's role and case are kept only where the ending written on the word does not contradict
// the case; the readings are drafts of the rules, never written into the document. Nothing here
// keeps state, so any thread may call it.

#include "engines/engine-orq/grammar/check.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

inline constexpr std::string_view kRuleReadingSource = "rule_draft_only";

struct GrammarRuleReading {
    std::string word;
    std::size_t start = 0;  // byte range in the whole text
    std::size_t end = 0;
    std::optional<std::string> part_of_speech;
    std::optional<std::string> case_label;
    std::optional<std::string> message;
    std::string source = std::string(kRuleReadingSource);
    bool sentence_has_harakat = false;
    bool operator==(const GrammarRuleReading&) const = default;
};

// The revision of a pack the loader accepts: its byte count and its SHA-256 in lower-case hex.
struct GrammarPackPin {
    std::uint64_t size = 0;
    std::string_view sha256;
};

// "Grammar Rules via Engines 0.1.0 engines-cv-tester-20261118c on nvlex pack r4".
[[nodiscard]] std::string grammar_rules_engine_label();

// The engine over the pack at `path` when the file has the shipped revision's size and digest and
// loads; nothing otherwise, silently: without the engine the view simply has no rule readings.
[[nodiscard]] std::shared_ptr<const orq::grammar::GrammarEngine> load_grammar_rules_engine(const std::string& path);
[[nodiscard]] std::shared_ptr<const orq::grammar::GrammarEngine> load_grammar_rules_engine(const std::string& path,
                                                                                          GrammarPackPin pin);

// Whether the case marks written at the end of `word` agree with the finding's case label: each
// final mark is the vowel the case expects or its tanwin; a bare word agrees with any case, and a
// finding without a known case agrees only with a bare word.
[[nodiscard]] bool written_ending_agrees(std::string_view word, const std::optional<std::string>& case_label);

// One sentence's words as readings, their ranges shifted by `sentence_start`.
[[nodiscard]] std::vector<GrammarRuleReading> sentence_rule_readings(std::span<const orq::grammar::WordAnalysis> words,
                                                                     std::size_t sentence_start, bool has_harakat);

// The readings of the words that share at least one byte with [from, to), in order: a selection
// takes every word it touches, even one it cuts into. An empty range touches nothing.
[[nodiscard]] std::vector<GrammarRuleReading> rule_readings_touching(std::span<const GrammarRuleReading> readings,
                                                                     std::size_t from, std::size_t to);

// The readings of every sentence of `text`, in order.
[[nodiscard]] std::vector<GrammarRuleReading> grammar_rule_readings(const orq::grammar::GrammarEngine& engine,
                                                                    std::string_view text);

}
