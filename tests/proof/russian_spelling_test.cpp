#include "proof/lang/russian_spelling.h"

#include "proof/lang/affix_languages.h"
#include "proof/paragraph_spelling.h"
#include "proof/personal_dictionary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace calvera::proof {
namespace {

hunspell::AffixDictionary fixture(std::string_view dic)
{
    auto dict = hunspell::load_affix_dictionary("SET UTF-8\n", dic, {"fixture"});
    EXPECT_TRUE(dict) << dict.error();
    return dict ? std::move(*dict) : hunspell::AffixDictionary{};
}

TEST(RussianSpelling, YoHyphensCapitalsPrefixesAndCompoundsOnAFixture)
{
    detail::clear_dictionary_sets();
    // Only these stems; every other form below is reached by one of the module's rules or is wrong.
    // The last stem has five е once its ё is read as е: too many to restore.
    const auto dict = fixture("ещё\nкто\nкое\nрусский\nзвуковой\nделать\nдать\nчитать\nрассчитать\nпровод\nвод\nдом\nбелый\nзелёный\nлисий\n"
                              "ееееё\n");
    struct Case {
        const char* word;
        bool ok;
    };
    const Case cases[] = {
        {"ещё", true},
        {"еще", true},               // е typed for ё
        {"Еще", true},
        {"зеленый", true},
        {"еееее", false},            // five е: no ё is tried
        {"кто-нибудь", true},        // the stem before the particle decides
        {"кое-кто-нибудь", true},    // the stem "кое-кто" through "кое-"
        {"кто-то-там", false},       // a word after the particle: part by part, and "то" is no word
        {"где-нибудь", false},
        {"по-русски", true},         // from "русский"
        {"по-лисьи", true},          // from "лисий", without the soft sign
        {"по-английски", false},
        {"а--б", false},             // an empty part
        {"дом-дом-дом-дом", true},
        {"дом-дом-дом-дом-дом", false},  // more than four parts
        {"-дом-", true},             // hyphens at the edges are trimmed first
        {"ДОМ-дом", true},           // a short capital part is an abbreviation
        {"ВУЗы", true},              // capitals with a lower-case ending
        {"СССР", true},
        {"ЗВУКОВОЙ", true},          // seven capitals and more are looked up
        {"ЗВУКОВАЙ", false},
        {"домИК", true},             // mixed case is not checked
        {"Moskva", true},            // Latin letters: not Russian
        {"дoм", true},               // a Latin o among Cyrillic letters
        {"дом2", true},
        {"абвгде", false},           // six letters: too short for prefixes and compounds
        {"сверхзвуковой", true},     // a productive prefix
        {"переделать", true},        // a verbal prefix before a verb ending
        {"передом", false},          // a verbal prefix needs a verb form after it
        {"отделать", true},          // "оттделать" is not listed, so "от" + "делать" stands
        {"расчитать", false},        // "рассчитать" is listed: not "рас" + "читать"
        {"незвуковой", true},        // "не" before an adjective ending
        {"неделать", false},         // but not before a verb
        {"водопровод", true},        // "водо" through the stem "вод"
        {"белозеленый", true},       // "бело" through "белый", then ё restored
        {"зеленобелый", true},       // "зелено" through "зелёный"
        {"ыыыобелый", false},        // "ыыыо" has no stem
        {"водопроводд", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(russian_word_ok(dict, c.word), c.ok);
    }
    // A word the user added counts, in any case and with ё read as е.
    add_user_dictionary_word("абвгде");
    EXPECT_TRUE(russian_word_ok(dict, "Абвгдё"));
    detail::clear_dictionary_sets();
    // Without a dictionary nothing is marked.
    EXPECT_TRUE(russian_word_ok(hunspell::AffixDictionary{}, "ыыыщщщ"));
}

TEST(RussianSpelling, YoVariantsAndPositions)
{
    EXPECT_EQ(ye_positions("еЕдае"), (std::vector<std::size_t>{0, 2, 8}));
    EXPECT_EQ(yo_variant("еще", 4), "ещё");
    EXPECT_EQ(yo_variant("Елка", 0), "Ёлка");
    EXPECT_EQ(yo_variant("еще", 1), std::nullopt) << "inside a character";
    EXPECT_EQ(yo_variant("еще", 2), std::nullopt) << "щ is not е";
    EXPECT_EQ(yo_variant("еще", 6), std::nullopt) << "past the end";
}

// Debian's ru_RU dictionary, as scripts/setup installs it.
class RussianDictionary : public testing::Test {
protected:
    void SetUp() override
    {
        detail::clear_dictionary_sets();
        dict = russian_dictionary();
        if (dict->stem_count() == 0)
            GTEST_SKIP() << "no Russian Hunspell dictionary is installed (scripts/setup installs hunspell-ru)";
    }
    SharedAffixDictionary dict;
};

TEST_F(RussianDictionary, CommonMisspellingsAreMarkedAndCorrectWordsAreNot)
{
    const char* const misspelt[] = {
        "здраствуйте", "симпотичный", "пожалуста", "расчитать", "агенство",   "интерестный", "сигодня",
        "извеняюсь",    "будующий",    "жызнь",     "карова",    "сабака",     "малако",      "превет",
        "чюдо",        "щявель",      "граммотный", "учавствовать", "коментарий", "придумывл",
    };
    const char* const correct[] = {
        "здравствуйте", "симпатичный", "пожалуйста", "рассчитать", "агентство", "интересный", "сегодня",
        "еще",          "Москва",      "по-русски",  "кто-нибудь", "кое-что",   "сверхзвуковой", "переписать",
        "водопровод",   "самолёт",     "по-волчьи",    "маркетплейс", "ВУЗы",     "СССР",
    };
    for (const char* word : misspelt)
        EXPECT_FALSE(russian_word_ok(*dict, word)) << word;
    for (const char* word : correct)
        EXPECT_TRUE(russian_word_ok(*dict, word)) << word;
    EXPECT_TRUE(check_russian_word("еще"));
    EXPECT_FALSE(check_russian_word("жызнь"));
}

TEST_F(RussianDictionary, TheParagraphPassAsksTheDictionaryInMemoryOnceItIsLoaded)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loaded_russian_dictionary() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(loaded_russian_dictionary());
    // The program's dictionary lacks "видеозвонок", "Соцопрос" and "синезелёный"; in memory the
    // prefixes and the compound rule know them, and only the real mistake is marked, at once.
    const std::string text = "Он сделал видеозвонок, кто-нибудь слышал? Соцопрос, синезелёный самолет, жызнь.";
    const auto pass = proof_paragraph_spelling(text, {}, "ru-RU", {});
    EXPECT_FALSE(pass.pending);
    std::vector<std::string> marked;
    for (const SpellingFinding& f : pass.findings) {
        marked.push_back(text.substr(f.start, f.end - f.start));
        EXPECT_EQ(f.message, "Возможна орфографическая ошибка");
        EXPECT_EQ(f.lang, "ru");
    }
    EXPECT_EQ(marked, std::vector<std::string>{"жызнь"});
}

TEST_F(RussianDictionary, TheFirstSuggestionIsTheWordANativeSpeakerMeant)
{
    struct Case {
        const char* wrong;
        const char* right;
    };
    const Case cases[] = {
        {"карова", "корова"},         {"сабака", "собака"},     {"малако", "молоко"},
        {"превет", "привет"},         {"чюдо", "чудо"},         {"щявель", "щавель"},
        {"граммотный", "грамотный"},  {"учавствовать", "участвовать"},
        {"жолтый", "желтый"},  // the dictionary writes е for ё, as most printed Russian does
        {"извените", "извините"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrong);
        const auto list = suggestions_for_word(c.wrong, "ru-RU", 6);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front(), c.right);
    }
}

}
}
