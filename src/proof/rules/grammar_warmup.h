#pragma once

// The English grammar checker is built once per process, and building it is the costly part of the
// first English paragraph: its rules are configured and the English word layer it shares with
// spelling (the word list and its supplement) is read, lower-cased and sorted. The warm-up builds
// it on a thread of its own, so that the interface thread never waits for it; until it is ready the
// background proofing pass leaves the checker's findings out and marks the paragraph not final.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::proof {

struct EnglishGrammarChecker {
    // The checker's rules that are switched on, in their fixed order.
    std::span<const std::string_view> rules;
    // The English word layer, lower case and sorted.
    std::span<const std::string> words;
    std::span<const std::string> supplement;

    [[nodiscard]] bool rule_on(std::string_view name) const;
};

// Built on first use; a caller that comes while the warm-up builds it waits for it.
[[nodiscard]] const EnglishGrammarChecker& english_grammar_checker();

enum class GrammarWarmup : std::uint8_t { NotStarted = 0, WarmingUp = 1, Ready = 2 };
[[nodiscard]] GrammarWarmup grammar_warmup_state();
// Starts the warm-up thread unless it runs or ran already (or the checker is built); true when this
// call started it. A thread that cannot be started leaves the state as it was, for a later call.
bool spawn_grammar_warmup();

}
