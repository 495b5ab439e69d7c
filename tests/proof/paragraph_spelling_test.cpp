/*
 * Covers spell checking from word splitting to finished findings. Words are cut out first, then
 * filtered by the skip rules, and the rest are judged in the language of their run. Verdicts can
 * arrive later, so a pass may come back pending and has to be repeated, which settled_pass does
 * for the tests. The dictionary sets and the hunspell path are shared state, so tests that change
 * them put them back.
 */
#include "proof/paragraph_spelling.h"

#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_process.h"
#include "proof/personal_dictionary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace calvera::proof {
namespace {

std::vector<std::string> words_of(std::string_view text)
{
    std::vector<std::string> out;
    for (const WordSpan& s : split_words(text))
        out.emplace_back(text.substr(s.start, s.end - s.start));
    return out;
}

TEST(SplitWords, KeepsContractionsCompoundsAndMarks)
{
    struct Case {
        std::string_view text;
        std::vector<std::string> words;
    };
    // Apostrophes and hyphens belong to a word only between its letters, so quotes, edge hyphens
    // and a lone "--" fall away. The Arabic vowel mark U+0650 does not split its word, and two
    // tatweels alone still count as one.
    const Case cases[] = {
        {"don't stop", {"don't", "stop"}},
        {"\u2019quoted\u2019 word", {"quoted", "word"}},
        {"well-known -- a - b", {"well-known", "a", "b"}},
        {"-edge- 'x'", {"edge", "x"}},
        {"A4 paper", {"A4", "paper"}},
        {"\u0627\u0644\u0643\u0650\u062a\u0627\u0628 \u0640\u0640", {"\u0627\u0644\u0643\u0650\u062a\u0627\u0628", "\u0640\u0640"}},
        {"école, Straße; \u0434\u043e\u043c.", {"école", "Straße", "\u0434\u043e\u043c"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(words_of(c.text), c.words);
    }
}

TEST(SplitWords, SkipRulesFollowTheOptions)
{
    const SpellingOptions all;  // every ignore rule on
    const SpellingOptions none{false, false, false};
    struct Case {
        std::string_view word;
        bool skipped_with_all;
        bool skipped_with_none;
    };
    // Single letters, bare numbers and 'x' are skipped even with each option off; the quotes
    // around x do not make it longer. "abc1" and "NASA" depend on the options, and "NaSA" is
    // checked either way because it is not all capitals.
    const Case cases[] = {
        {"a", true, true},        {"12", true, true},      {"abc1", true, false}, {"NASA", true, false},
        {"NaSA", false, false},   {"ÉCOLE", true, false},  {"word", false, false}, {"'x'", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(should_skip_word(c.word, all), c.skipped_with_all);
        EXPECT_EQ(should_skip_word(c.word, none), c.skipped_with_none);
    }
    const std::string_view text = "mail me@exampel.org or see https://exampel.org and www.exampel.org now";
    for (const WordSpan& s : split_words(text)) {
        const std::string_view w = text.substr(s.start, s.end - s.start);
        SCOPED_TRACE(w);
        // Only the five plain words lie outside an address; whatever pieces the splitter cuts from
        // the mail address and the two web addresses must be recognised as part of one.
        EXPECT_EQ(in_internet_token(text, s), w != "mail" && w != "or" && w != "see" && w != "and" && w != "now");
    }
}

// Runs the pass until no verdict is outstanding, as layout does when the proofing generation moves.
ParagraphSpelling settled_pass(std::string_view text, const std::vector<LanguageRun>& runs, std::string_view lang,
                               const SpellingOptions& options = {})
{
    ParagraphSpelling pass;
    // Bounds the wait: if verdicts never come, the last pass is returned still pending, and a
    // caller asserting on that fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        pass = proof_paragraph_spelling(text, runs, lang, options);
        if (!pass.pending)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return pass;
}

TEST(ParagraphSpelling, MarksMisspeltWordsInTheLanguageOfTheirRun)
{
    if (!hunspell::locate_hunspell_executable(std::nullopt))
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    detail::clear_dictionary_sets();
    // "maison" is French and "teh" is English; the French run holds "maisson".
    const std::string text = "I recieve teh letter, une maisson blanche, NASA and well-knwon ideas.";
    const std::uint64_t fr_start = text.find("une");
    // The search starts at "une" because an earlier comma follows "letter". The run then covers
    // "une maisson blanche".
    const std::uint64_t fr_end = text.find(',', fr_start);
    auto pass = settled_pass(text, {{fr_start, fr_end, "fr-FR"}}, "en-US");
    ASSERT_FALSE(pass.pending);
    std::vector<std::pair<std::string, std::string>> marked;
    for (const SpellingFinding& f : pass.findings) {
        marked.emplace_back(text.substr(f.start, f.end - f.start), f.lang);
        EXPECT_EQ(f.message, "Possible spelling mistake");
    }
    // Findings come in text order across languages. The compound is marked whole, not just its bad
    // half, and "NASA" is absent because the default options skip capitals.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"recieve", "en"}, {"teh", "en"}, {"maisson", "fr"}, {"well-knwon", "en"}};
    EXPECT_EQ(marked, expected);

    // A word the user added stops being marked at the next pass.
    add_user_dictionary_word("teh");
    pass = settled_pass(text, {{fr_start, fr_end, "fr-FR"}}, "en-US");
    // Four findings less "teh" leaves three.
    EXPECT_EQ(pass.findings.size(), 3u);
    // A later test expects "teh" to be marked again, so the added word must not outlive this one.
    detail::clear_dictionary_sets();

    EXPECT_EQ(suggestions_for_word("recieve", "en", 6).front(), "receive");
    // The last argument caps the number of suggestions, and zero gives none.
    EXPECT_TRUE(suggestions_for_word("recieve", "en", 0).empty());
}

TEST(ParagraphSpelling, RussianWordsNewerThanTheDictionaryAreKnownToTheSupplement)
{
    if (!hunspell::locate_hunspell_executable(std::nullopt))
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    detail::clear_dictionary_sets();
    // The dictionary lacks all three of the first words; the last two are misspelt.
    const std::string text = "маркетплейсами Яндексом соцсетях яндексом маркетплейсамм";
    const auto pass = settled_pass(text, {}, "ru-RU");
    ASSERT_FALSE(pass.pending);
    std::vector<std::string> marked;
    for (const SpellingFinding& f : pass.findings)
        marked.push_back(text.substr(f.start, f.end - f.start));
    // Case counts: "Яндексом" is accepted with its capital, while the same word in lower case is
    // marked.
    EXPECT_EQ(marked, (std::vector<std::string>{"яндексом", "маркетплейсамм"}));
}

TEST(ParagraphSpelling, WithoutTheProgramTheBuiltInListChecksEnglish)
{
    detail::clear_dictionary_sets();
    // A path to a file that does not exist stands for a machine without the program.
    hunspell::set_hunspell_executable_path(testing::TempDir() + "no-such-hunspell");
    const std::string text = "I recieve teh podcasted letter, well-knwon and re-ticked.";
    const auto pass = settled_pass(text, {}, "en-US");
    // Reset before the first assertion, since a failing ASSERT leaves the test at once and the bad
    // path would stay for later tests.
    hunspell::set_hunspell_executable_path(std::nullopt);
    ASSERT_FALSE(pass.pending);
    std::vector<std::string> marked;
    for (const SpellingFinding& f : pass.findings)
        marked.push_back(text.substr(f.start, f.end - f.start));
    // The built-in list accepts "podcasted" and "re-ticked", yet still marks the compound with one
    // bad half.
    EXPECT_EQ(marked, (std::vector<std::string>{"recieve", "teh", "well-knwon"}));
}

TEST(ParagraphSpelling, BlankAndOverlongParagraphsAreNotProofed)
{
    EXPECT_TRUE(proof_paragraph_spelling("   \t ", {}, "en", {}).findings.empty());
    // One byte over the limit. Had it been checked, this run of q would be either marked or
    // pending, and it is neither.
    const std::string long_text(kMaxProofedParagraphBytes + 1, 'q');
    const auto pass = proof_paragraph_spelling(long_text, {}, "en", {});
    EXPECT_TRUE(pass.findings.empty());
    EXPECT_FALSE(pass.pending);
    // A language without an engine is not checked at all; one that has an engine names itself
    // while its answers are still to come.
    const auto waiting = proof_paragraph_spelling("zzqxwordnever", {}, "bg", {});
    // No other test here uses this made-up word, so no earlier verdict can settle it on the first
    // pass.
    EXPECT_TRUE(waiting.pending);
    EXPECT_EQ(waiting.pending_lang, "bg");

    EXPECT_FALSE(proof_paragraph_spelling("xqzt wqrp", {}, "ja", {}).pending);
}

TEST(ParagraphSpelling, MessagesFollowTheLanguage)
{
    EXPECT_EQ(spelling_message("pl"), "Możliwy błąd pisowni");
    EXPECT_EQ(spelling_message("pt-BR"), "Possível erro de ortografia");
    // French has no wording of its own and gets the English one, which is why the mixed-language
    // test above expects one message for both languages.
    EXPECT_EQ(spelling_message("fr"), "Possible spelling mistake");
}

}
}
