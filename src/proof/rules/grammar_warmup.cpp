#include "proof/rules/grammar_warmup.h"

#include "base/thread.h"
#include "proof/lang/english_words.h"
#include "proof/proofing_generation.h"
#include "proof/rules/english_grammar.h"

#include <algorithm>
#include <atomic>

namespace calvera::proof {

namespace {

std::atomic<std::uint8_t> g_state{static_cast<std::uint8_t>(GrammarWarmup::NotStarted)};

EnglishGrammarChecker build_checker()
{
    EnglishGrammarChecker checker;
    checker.rules = english_checker_rules();
    checker.words = english_word_list();
    checker.supplement = english_supplement();
    return checker;
}

}

bool EnglishGrammarChecker::rule_on(std::string_view name) const
{
    return std::find(rules.begin(), rules.end(), name) != rules.end();
}

const EnglishGrammarChecker& english_grammar_checker()
{
    static const EnglishGrammarChecker checker = [] {
        EnglishGrammarChecker built = build_checker();
        // Paragraphs marked while it was missing are marked again, now with its findings.
        constexpr auto kReady = static_cast<std::uint8_t>(GrammarWarmup::Ready);
        if (g_state.exchange(kReady) != kReady)
            bump_proofing_generation();
        return built;
    }();
    return checker;
}

GrammarWarmup grammar_warmup_state() { return static_cast<GrammarWarmup>(g_state.load()); }

bool spawn_grammar_warmup()
{
    auto expected = static_cast<std::uint8_t>(GrammarWarmup::NotStarted);
    if (!g_state.compare_exchange_strong(expected, static_cast<std::uint8_t>(GrammarWarmup::WarmingUp)))
        return false;
    const bool started = base::spawn_thread("calvera-english-grammar-warmup", [] { (void)english_grammar_checker(); });
    if (!started) {
        // Back to not started, unless the checker got built meanwhile by a caller that needed it.
        expected = static_cast<std::uint8_t>(GrammarWarmup::WarmingUp);
        g_state.compare_exchange_strong(expected, static_cast<std::uint8_t>(GrammarWarmup::NotStarted));
    }
    return started;
}

}
