#include "proof/script_language.h"

#include "proof/hunspell/hunspell_process.h"
#include "proof/paragraph_spelling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace calvera::proof {
namespace {

TEST(ScriptLanguage, WordsWrittenInTheOtherScriptAreCheckedInTheirOwnLanguage)
{
    struct Case {
        const char* word;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"كتاب", "en-GB", "ar"},
        {"(كتاب)", "en-US", "ar"},       // punctuation before the first letter does not decide
        {"book", "ar-EG", "en-US"},
        {"book", "en-GB", "en-GB"},
        {"پدر", "ar", "ar"},             // a Persian letter keeps the tag
        {"کتاب", "en-US", "en-US"},      // so does Persian keheh
        {"книга", "ar", "ar"},            // another script keeps it too
        {"كتاب", "fr-FR", "fr-FR"},       // only Arabic and English swap
        {"\u064Eكتاب", "en-US", "ar"},  // a leading mark is not a letter
        {"", "ar", "ar"},
        {"123", "ar", "ar"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guess_arabic_script_language(c.word, c.lang), c.expected) << c.word << " in " << c.lang;
}

TEST(ScriptLanguage, LanguageAtTellsPersianSentencesFromArabic)
{
    const std::string persian = "این کتاب را می خوانم. book";
    EXPECT_EQ(language_at(persian, 0, "ar"), "fa");
    // The Persian sentence ends at the full stop: the Latin word after it is English.
    EXPECT_EQ(language_at(persian, persian.find("book"), "ar"), "en-US");
    // One Persian letter and no function word: the word at the position decides.
    const std::string arabic = "ذهب علی الى البيت";
    EXPECT_EQ(language_at(arabic, 0, "en-US"), "ar");
    EXPECT_EQ(language_at(arabic, 0, "fr-FR"), "fr-FR");
    EXPECT_EQ(language_at(arabic, arabic.size(), "ar"), "ar");  // past the end
    EXPECT_EQ(language_at(arabic, 1, "ar"), "ar");              // inside a character
    EXPECT_EQ(language_at("", 0, "en-US"), "en-US");
}

ParagraphSpelling settled(std::string_view text, const std::vector<LanguageRun>& runs, std::string_view lang)
{
    ParagraphSpelling pass;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        pass = proof_paragraph_spelling(text, runs, lang, {});
        if (!pass.pending)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return pass;
}

TEST(ScriptLanguage, ParagraphSpellingFollowsTheScriptOnlyWhileDetectionIsOn)
{
    if (!hunspell::locate_hunspell_executable(std::nullopt))
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    // An English paragraph with an Arabic phrase typed without switching the language, and an
    // Arabic paragraph with an English slip.
    const std::string english = "I read كتابب and the البيت today.";
    const std::string arabic = "قرأت الكتاب recieve اليوم";
    auto marked = [](const std::string& text, const ParagraphSpelling& pass) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const SpellingFinding& f : pass.findings)
            out.emplace_back(text.substr(f.start, f.end - f.start), f.lang);
        return out;
    };
    using Marks = std::vector<std::pair<std::string, std::string>>;

    set_automatic_language_detection(true);
    auto on = settled(english, {}, "en-US");
    ASSERT_FALSE(on.pending);
    EXPECT_EQ(marked(english, on), (Marks{{"كتابب", "ar"}}));
    auto on_arabic = settled(arabic, {{0, arabic.size(), "ar"}}, "en-US");
    ASSERT_FALSE(on_arabic.pending);
    EXPECT_EQ(marked(arabic, on_arabic), (Marks{{"recieve", "en"}}));
    EXPECT_FALSE(suggestions_for_word("recieve", "ar", 5).empty());

    // Off, each word is asked of its tag's language. Arabic rejects the English word; English
    // leaves words without a Latin letter alone, as they are not English to judge.
    set_automatic_language_detection(false);
    EXPECT_EQ(marked(english, settled(english, {}, "en-US")), Marks{});
    EXPECT_EQ(marked(arabic, settled(arabic, {{0, arabic.size(), "ar"}}, "en-US")), (Marks{{"recieve", "ar"}}));
    set_automatic_language_detection(true);
}

}
}
