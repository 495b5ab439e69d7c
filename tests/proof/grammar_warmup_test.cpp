/*
 * Checks the two ways the English grammar checker gets built: by a warm-up thread, started by a
 * background pass or by a direct spawn, or in place by a caller that passes GrammarWait::Build.
 * The warm-up state belongs to the whole process and ends at Ready, so each test body runs in a
 * child process and reports a failure as a non-empty string. A background pass does not wait: it
 * returns what it can find without the checker and is marked pending. The proofing generation
 * moves when the warm-up ends, and a pass made after that has the checker's findings as well.
 */
#include "proof/rules/grammar_warmup.h"

#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_languages.h"
#include "proof/paragraph_proofing.h"
#include "proof/proofing_generation.h"
#include "support/in_child_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace calvera::proof {
namespace {

// Polls the state for up to 60 seconds. The state is read once more after the loop, so a checker
// that became ready during the last sleep still counts.
bool wait_until_ready()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (grammar_warmup_state() != GrammarWarmup::Ready && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return grammar_warmup_state() == GrammarWarmup::Ready;
}

// Without the English program spelling has nothing on its way, so a pending pass waits for grammar.
bool without_english_program()
{
    // The path is set before the engine is asked for, so in a fresh process its first search
    // already uses it.
    hunspell::set_hunspell_executable_path(testing::TempDir() + "no-such-hunspell");
    auto& engine = *hunspell::hunspell_engine_for("en");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hunspell::hunspell_engine_state(engine) == hunspell::EngineState::CheckingEngine &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Every state other than CheckingEngine is accepted; false means the search was still running
    // after 30 seconds.
    return hunspell::hunspell_engine_state(engine) != hunspell::EngineState::CheckingEngine;
}

std::vector<std::string> rule_messages(const ParagraphProofing& pass)
{
    std::vector<std::string> out;
    for (const GrammarFinding& f : pass.findings)
        out.push_back(f.message);
    return out;
}

// Each check starts from a fresh process: the checker is built once per process and never again.
TEST(GrammarWarmup, TheBackgroundPassNeverBuildsTheCheckerItselfAndIsMarkedAgainOnceItIsReady)
{
    EXPECT_CHECKS_PASS_IN_CHILD_PROCESS([]() -> std::string {
        if (grammar_warmup_state() != GrammarWarmup::NotStarted)
            return "the warm-up ran before anything asked for it";
        if (!without_english_program())
            return "the English engine did not give up on a missing program";
        const std::string text = "tomorrow he have a meeting.";
        // Read before the first pass, because that pass may start the warm-up and the warm-up may
        // end at any moment after it. A later reading could already include the move the test
        // looks for.
        const std::uint64_t generation = proofing_generation();
        const auto early = proof_paragraph(text, {}, "en-US", {}, true, GrammarWait::Background);
        if (!early.pending || early.pending_lang != "en")
            return "the pass without the checker was not left pending";
        // The mechanical checks need no checker: the capital letter is asked for at once.
        if (rule_messages(early) != std::vector<std::string>{"Capitalize the first word of a sentence"})
            return "the pass without the checker found something else than the mechanical check";
        // Only NotStarted is ruled out: a quick warm-up may already have reached Ready by this
        // line.
        if (grammar_warmup_state() == GrammarWarmup::NotStarted)
            return "the pass did not start the warm-up";
        if (!wait_until_ready())
            return "the warm-up did not finish";
        if (proofing_generation() == generation)
            return "the end of the warm-up did not move the proofing generation";
        const auto later = proof_paragraph(text, {}, "en-US", {}, true, GrammarWait::Background);
        if (later.pending)
            return "the pass is still pending once the checker is ready";
        // The size is tested first so that index 1 exists. The two findings are the capital
        // letter, as in the early pass, and then the verb, which only the checker reports.
        if (later.findings.size() != 2 || later.findings[1].message != "The verb does not agree with the pronoun.")
            return "the checker's finding is missing once it is ready";
        if (spawn_grammar_warmup())
            return "a second warm-up started";
        return {};
    });
}

TEST(GrammarWarmup, ConcurrentStartsStartOneThread)
{
    EXPECT_CHECKS_PASS_IN_CHILD_PROCESS([]() -> std::string {
        std::atomic<int> started{0};
        // Holds the threads in a spin until all eight exist, so that their calls overlap. Without
        // it the first thread could finish its call before the last one was created.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                while (!go)
                    std::this_thread::yield();
                if (spawn_grammar_warmup())
                    ++started;
            });
        }
        go = true;
        for (auto& t : threads)
            t.join();
        // Read after the joins, when every call has returned. Zero is as wrong as two: one caller
        // must be told that it started the thread.
        if (started != 1)
            return std::to_string(started.load()) + " warm-up threads started";
        if (!wait_until_ready())
            return "the warm-up did not finish";
        const EnglishGrammarChecker& checker = english_grammar_checker();
        if (checker.rules.size() != 14 || checker.rules.front() != "AnA" || checker.rules.back() != "TheMy")
            return "the checker's rules are not the fourteen in their order";
        if (checker.words.empty() || checker.supplement.empty())
            return "the checker's word layer was not built";
        return {};
    });
}

TEST(GrammarWarmup, ACommandThatNeedsTheCheckerBuildsItAndTheWarmUpIsThenNotNeeded)
{
    EXPECT_CHECKS_PASS_IN_CHILD_PROCESS([]() -> std::string {
        // Starts as true so that the false tested below has to be written by the call.
        bool waiting = true;
        // The sentence begins with a capital, so the verb is the single finding expected.
        const auto findings = grammar_findings_for_language("He have it.", "en", GrammarWait::Build, waiting);
        if (waiting || findings.size() != 1 || findings[0].message != "The verb does not agree with the pronoun.")
            return "the command's check did not wait for the checker";
        if (grammar_warmup_state() != GrammarWarmup::Ready)
            return "building the checker did not make it ready";
        if (spawn_grammar_warmup())
            return "a warm-up started for a checker that was already built";
        return {};
    });
}

}
}
