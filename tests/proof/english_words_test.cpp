#include "proof/lang/english_words.h"

#include "base/case_map.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_languages.h"
#include "proof/paragraph_spelling.h"
#include "proof/personal_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace calvera::proof {
namespace {

TEST(EnglishWordList, IsTheSystemListLowerCasedSortedAndWithoutDuplicates)
{
    const auto words = english_word_list();
    // The system list has about a hundred thousand entries; a tiny list means it was not carried in.
    ASSERT_GT(words.size(), 50000u);
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
    for (const std::string& word : words)
        ASSERT_EQ(base::unicode_lower(word), word);
    // "Étude" and "Paris" are listed capitalised: found through their lower case.
    for (const char* word : {"aardvark", "zebra", "don't", "étude", "paris", "café"})
        EXPECT_TRUE(english_word_listed(word)) << word;
    for (const char* word : {"teh", "recieve", "Zebra", ""})
        EXPECT_FALSE(english_word_listed(word)) << word;
}

TEST(EnglishWordList, InflectionsAndPrefixesReachWordsTheListLacks)
{
    struct Case {
        const char* word;
        bool known;
    };
    const Case cases[] = {
        {"podcasted", true},  // -ed on a listed stem
        {"lasered", true},
        {"snappily", true},   // -ily from -y
        {"jagging", true},    // the doubled consonant of "jag"
        {"misclick", true},   // prefixes
        {"precheck", true},
        {"nonissue", true},
        {"untick", true},
        {"reupload", true},
        {"the", true},        // common words
        {"teh", false},
        {"colour", false},    // the list is American
        {"recieve", false},
        {"wrting", false},
        {"unx", false},       // a prefix needs more than two letters after it
        {"xed", false},       // and a suffix a stem of two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(english_word_known(c.word), c.known);
    }
}

TEST(EnglishWordList, PersonalWordsCount)
{
    detail::clear_dictionary_sets();
    EXPECT_FALSE(english_word_known("calvera"));
    add_user_dictionary_word("calvera");
    EXPECT_TRUE(english_word_known("calvera"));
    EXPECT_TRUE(english_builtin_word_ok("Calvera"));
    detail::clear_dictionary_sets();
}

TEST(EnglishWordList, RunningTextWordsAreTrimmedFoldedAndSplitAtHyphens)
{
    struct Case {
        const char* word;
        bool ok;
    };
    const Case cases[] = {
        {"Teh", false},
        {"\u201cWalked,\u201d", true},  // quotes and punctuation around the word
        {"don\u2019t", true},           // the typographic apostrophe
        {"'quoted'", true},
        {"ZEBRA", true},
        {"mother-in-law", true},        // each piece listed
        {"well-podcasted", true},
        {"teh-house", false},
        {"\u041c\u043e\u0441\u043a\u0432\u0430", true},  // Cyrillic: not for the English list
        {"...", true},
        {"caf\u00e9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(english_builtin_word_ok(c.word), c.ok);
    }
}

TEST(EnglishSupplement, HoldsLowerCaseBaseFormsTheWordListLacks)
{
    const auto words = english_supplement();
    ASSERT_FALSE(words.empty());
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(word.empty());
        EXPECT_TRUE(std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            << "lower-case letters only: no comment line or stray space was read as a word";
        EXPECT_FALSE(english_word_listed(word)) << "the supplement holds only what the list lacks";
        EXPECT_TRUE(english_supplement_contains(word));
    }
    for (const char* word : {"airbag", "autosave", "backend", "workspace", "chatbot", "tooltip"})
        EXPECT_TRUE(english_supplement_contains(word)) << word;
    EXPECT_FALSE(english_supplement_contains("Workspace"));
    EXPECT_FALSE(english_supplement_contains("zebra"));
}

TEST(EnglishWordList, SupplementWordsCommonWordsAndTheAllowlist)
{
    detail::clear_dictionary_sets();
    struct Case {
        const char* word;
        bool known;   // english_word_known
        bool common;  // english_common_word
        bool allowed; // english_allowlisted
    };
    const Case cases[] = {
        {"workspace", true, true, false},
        {"workspaces", true, false, false},  // the suffix rules reach supplement words
        {"autosaving", true, false, false},
        {"upvoted", true, false, false},
        {"chatbot's", true, false, false},
        {"rebrandd", false, false, false},
        {"might", true, true, false},
        {"zebra", true, false, false},       // listed, but not a common word
        {"caf\u00e9", true, true, false},    // non-ASCII: common when the built-in layer knows it
        {"caf\u00e9z", false, false, false},
        {"vibrance", false, false, true},
        {"liquify", true, false, true},   // listed, and the program still rejects it
        {"wayland", false, false, true},
        {"ui", false, false, true},
        {"UI", false, false, false},          // the allowlist is matched in lower case
        {"tooltips", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(english_word_known(c.word), c.known);
        EXPECT_EQ(english_common_word(c.word), c.common);
        EXPECT_EQ(english_allowlisted(c.word), c.allowed);
    }
    // Ignored words count as personal ones do.
    EXPECT_FALSE(english_word_known("zxqvb"));
    add_ignored_word("zxqvb");
    EXPECT_TRUE(english_word_known("zxqvb"));
    detail::clear_dictionary_sets();
}

// The built-in layer answers while the program is missing.
class WithoutEnglishProgram : public testing::Test {
protected:
    void SetUp() override
    {
        detail::clear_dictionary_sets();
        hunspell::set_hunspell_executable_path(testing::TempDir() + "no-such-hunspell");
        // The engine looks for the program on its own thread; wait until it has given up.
        auto& engine = *hunspell::hunspell_engine_for("en");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (hunspell::hunspell_engine_state(engine) == hunspell::EngineState::CheckingEngine &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void TearDown() override { hunspell::set_hunspell_executable_path(std::nullopt); }
};

TEST_F(WithoutEnglishProgram, TheListDecidesWordsAndCurlyApostrophesReadAsStraightOnes)
{
    const SpellingOptions options;
    struct Case {
        const char* word;
        bool ok;
    };
    const Case cases[] = {
        {"recieve", false},
        {"don\u2019t", true},
        {"dont\u2019t", false},
        {"well--known", true},     // an empty piece between two hyphens is ignored
        {"chatbot-ready", true},   // a supplement word as a piece
        {"chatbto-ready", false},
        {"\u03bb\u03cc\u03b3\u03bf\u03c2", true},  // Greek: not English
        {"NASA", true},             // skipped: capitals
        {"mp3", true},              // skipped: a digit
        {"stopped", true},          // the doubled consonant of "stop"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        bool awaiting = true;
        EXPECT_EQ(english_word_ok(c.word, options, &awaiting), c.ok);
        EXPECT_FALSE(awaiting) << "nothing is on its way without the program";
        EXPECT_EQ(english_word_verdict(c.word), hunspell::Verdict::NotKnown);
    }
}

TEST_F(WithoutEnglishProgram, SuggestionsAreTheClosestWordsInTheCaseTheWordWasWritten)
{
    struct Case {
        const char* word;
        const char* first;
    };
    const Case cases[] = {
        {"recieve", "receive"},     // two letters swapped
        {"teh", "the"},
        {"wrokspace", "workspace"}, // a supplement word
        {"chatbto", "chatbot"},
        {"Recieve", "Receive"},     // capitalised
        {"RECIEVE", "RECEIVE"},     // in capitals
        {"\u00c9tudee", "\u00c9tude"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto list = english_suggestions(c.word, 5);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front(), c.first);
        EXPECT_LE(list.size(), 5u);
        // No candidate twice.
        std::vector<std::string> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }
    // The paragraph path offers the same.
    EXPECT_EQ(suggestions_for_word("recieve", "en-US", 3), english_suggestions("recieve", 3));
    EXPECT_LE(english_suggestions("cat", 3).size(), 3u);
    EXPECT_EQ(english_suggestions("cat", 50).size(), 16u) << "a short word has many neighbours; 16 at most";
    EXPECT_TRUE(english_suggestions("cat", 0).empty());
    EXPECT_TRUE(english_suggestions(std::string(41, 'q'), 5).empty());
    EXPECT_TRUE(english_suggestions("", 5).empty());
    // A one-letter capital is not a word in capitals: only first letters are raised.
    const auto single = english_suggestions("Q", 16);
    ASSERT_FALSE(single.empty());
    for (const std::string& s : single) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z');
        EXPECT_TRUE(std::none_of(s.begin() + 1, s.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    }
    // Nothing within two edits.
    EXPECT_TRUE(english_suggestions("qzxjvkqz", 5).empty());
}

bool hunspell_available() { return hunspell::locate_hunspell_executable(std::nullopt).has_value(); }

TEST(EnglishWordVerdict, TheProgramDecidesAndSupplementAndAllowlistWordsOverruleItsRejection)
{
    if (!hunspell_available())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    detail::clear_dictionary_sets();
    // The program's dictionary rejects every one of these but "recieve" is the only real mistake.
    struct Case {
        const char* word;
        hunspell::Verdict verdict;
    };
    const Case cases[] = {
        {"recieve", hunspell::Verdict::Misspelled},
        {"chatbot", hunspell::Verdict::Correct},     // the supplement
        {"chatbots", hunspell::Verdict::Correct},    // a form of a supplement word
        {"vibrance", hunspell::Verdict::Correct},    // the allowlist
        {"Liquify", hunspell::Verdict::Correct},     // in lower case
        {"codec-backend", hunspell::Verdict::Correct},
        {"codec-recieve", hunspell::Verdict::Misspelled},
        {"house", hunspell::Verdict::Correct},
        {"mp3", hunspell::Verdict::NotKnown},        // not a word the program is asked about
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        bool awaiting = false;
        auto verdict = english_word_verdict(c.word, &awaiting);
        while (verdict == hunspell::Verdict::NotKnown && awaiting && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            verdict = english_word_verdict(c.word, &awaiting);
        }
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_FALSE(awaiting);
    }
}

TEST(EnglishWordVerdict, TheListMarksWordsThePassHasNoAnswerForYet)
{
    if (!hunspell_available())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    detail::clear_dictionary_sets();
    // A fresh program is still starting: the list marks the mistake now and the pass runs again.
    hunspell::reset_hunspell_engine(*hunspell::hunspell_engine_for("en"));
    const std::string text = "I recieve a zebra-striped parcel";
    const auto first = proof_paragraph_spelling(text, {}, "en-US", {});
    EXPECT_TRUE(first.pending);
    EXPECT_EQ(first.pending_lang, "en");
    ASSERT_EQ(first.findings.size(), 1u);
    EXPECT_EQ(text.substr(first.findings[0].start, first.findings[0].end - first.findings[0].start), "recieve");
    // Once the program answers, its verdict stands and the pass is final.
    ParagraphSpelling pass = first;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pass.pending && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pass = proof_paragraph_spelling(text, {}, "en-US", {});
    }
    EXPECT_FALSE(pass.pending);
    EXPECT_EQ(pass.findings, first.findings);
}

}
}
