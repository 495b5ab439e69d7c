/*
 * Checks which words may be sent to the Hunspell program, how its English suggestions come back,
 * and how the trimming functions cut the edges of a word. Suggestions are asynchronous: a first
 * call may only queue the word, and later calls read the cached answer. The result therefore has
 * three states: no value for no answer, an empty list for an answer without suggestions, and a
 * filled list. The trimming functions return views into the caller's text, which must outlive
 * them.
 */
#include "proof/proofing_services.h"

#include "proof/hunspell/hunspell_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calvera::proof {
namespace {

TEST(HunspellQueryWord, OnlyLettersAndInnerAsciiApostrophes)
{
    struct Case {
        std::string word;
        bool sent;
    };
    // One character that does not fit, such as the digit in "b2b" or the hyphen in "well-known",
    // refuses the whole word. The length limit lies between 64 and 65 letters.
    const Case cases[] = {
        {"don't", true},
        {"'tis", false},          // a leading apostrophe
        {"don\u2019t", false},    // the typographic one: the caller turns it into U+0027 first
        {"b2b", false},
        {"well-known", false},
        {"''", false},            // no letter
        {"", false},
        {"caf\u00e9", true},
        {"\u00aa", true},         // the first code point taken by its Alphabetic property
        {"\u0645\u062f\u0631\u0633\u0629", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(is_hunspell_query_word(c.word), c.sent);
    }
}

// The first call queues the word; the answer is there once the child has given it.
std::optional<std::vector<std::string>> answered(std::string_view word, std::size_t max)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        auto got = english_hunspell_suggestions(word, max);
        // This tests whether there is an answer, not whether it has words: an empty list ends the
        // loop too. At the deadline the missing value goes back to the caller, so its check fails
        // instead of the test hanging.
        if (got || std::chrono::steady_clock::now() >= deadline)
            return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(EnglishHunspellSuggestions, AnswersFromTheCacheCutToTheLimit)
{
    if (!hunspell::locate_hunspell_executable(std::nullopt))
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    const auto three = answered("recieve", 3);
    ASSERT_TRUE(three);
    ASSERT_FALSE(three->empty());
    EXPECT_LE(three->size(), 3u);
    EXPECT_EQ(three->front(), "receive");
    // A single call is enough now, because the answer is in the cache. The earlier limit of 3 cut
    // only the returned copy, so a larger limit may give more, up to the module's own maximum.
    const auto all = english_hunspell_suggestions("recieve", 100);
    ASSERT_TRUE(all);
    EXPECT_LE(all->size(), kMaxEnglishHunspellSuggestions);
    EXPECT_GE(all->size(), three->size());
    // A limit of zero still gives an answer, an empty list, and not the missing value that would
    // mean "not known yet".
    EXPECT_EQ(english_hunspell_suggestions("recieve", 0), std::vector<std::string>{});
    // The typographic apostrophe is asked about as the ASCII one; a correct word has no suggestions.
    EXPECT_EQ(answered("don\u2019t", 5), std::vector<std::string>{});
    // A hyphenated word is not sent, so no answer will come. It is asked directly because
    // answered() would poll until its deadline.
    EXPECT_EQ(english_hunspell_suggestions("well-known", 5), std::nullopt);
}

TEST(WordEdges, EachVariantKeepsItsOwnCharacters)
{
    using Trim = std::string_view (*)(std::string_view);
    struct Case {
        Trim trim;
        std::string text;
        std::string kept;
    };
    // The variants differ in what they spare. The plain one keeps a closing U+2019, the apostrophe
    // one removes it but keeps U+0027, and the hyphen one keeps hyphens but not U+0027. The last
    // three kinds cut only the end: the first drops spaces and joiners but not a full stop, the
    // letter one also drops digits and U+200C but keeps the vowel sign U+064E, and the word one
    // keeps U+200C.
    const Case cases[] = {
        {trim_word_edges, "(l'albero),", "l'albero"},
        {trim_word_edges, "\u201ccasa\u2019", "casa\u2019"},
        {trim_word_edges_apostrophe, "\u201ccasa\u2019", "casa"},
        {trim_word_edges_apostrophe, "'casa'.", "'casa'"},
        {trim_word_edges_hyphen, "-anti-", "-anti-"},
        {trim_word_edges_hyphen, "'casa", "casa"},
        {trim_word_edges, "\u00bd!", "\u00bd"},  // a number by its general category
        {trim_word_edges, "...", ""},
        {trim_end_space_and_joiners, "\u0643\u062a\u0628 \u200c\u200f\t", "\u0643\u062a\u0628"},
        {trim_end_space_and_joiners, " a.", " a."},
        {trim_end_to_arabic_letter, "\u0643\u062a\u0628\u064e12.", "\u0643\u062a\u0628\u064e"},
        {trim_end_to_arabic_letter, "\u0643\u062a\u0628\u200c", "\u0643\u062a\u0628"},
        {trim_end_to_arabic_word, "\u0643\u062a\u0628\u200c", "\u0643\u062a\u0628\u200c"},
        {trim_end_to_arabic_word, "(\u0643\u062a\u0628", "(\u0643\u062a\u0628"},  // the front stays
        {trim_end_to_arabic_word, "123", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string_view got = c.trim(c.text);
        EXPECT_EQ(got, c.kept);
        // A view into the text, not a copy.
        if (!got.empty()) {
            // Empty results are left out of this check, since the pointer of an empty view need
            // not lie inside the text.
            EXPECT_TRUE(got.data() >= c.text.data() && got.data() + got.size() <= c.text.data() + c.text.size());
        }
    }
}

}
}
