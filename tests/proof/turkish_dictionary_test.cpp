/*
 * Checks Turkish spelling, case mapping and suggestions, with small dictionaries written in place
 * where exact results matter and the installed one where real vocabulary does. The loader takes
 * the suffix rules first and the stem list second; numeric flags after a stem's slash tie it to
 * its rules. One check looks up a bare form, another judges a token of running text with its
 * capitals and punctuation, and the suggestions build on the same stems. Tests that need the
 * installed dictionary skip themselves when it has no stems.
 */
#include "proof/lang/turkish_dictionary.h"

#include "proof/paragraph_spelling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace calvera::proof {
namespace {

using Words = std::vector<std::string>;

TEST(TurkishDictionary, WordChecksFollowTurkishCaseNamesAndCompounds)
{
    // The 4 that heads the list does not limit it: five stems follow, and the last one, kitap, is
    // still found.
    const auto dict = load_turkish_dictionary("SFX 12 Y 1\nSFX 12 0 ler .\n",
                                              "4\nev/12\nışık\nİstanbul\nAnkara\nkitap\n");
    struct Case {
        std::string_view word;
        bool ok;
    };
    // A capitalised stem needs its capital, so istanbul fails while İSTANBUL passes. What follows
    // an apostrophe in a name is not held against it, hyphenated parts are checked one by one, and
    // tokens with digits, single letters or no letters pass.
    const Case cases[] = {
        {"ev", true},          {"Evler", true},        {"EVLER", true},       {"IŞIK", true},
        {"Işık", true},        {"İSTANBUL", true},     {"istanbul", false},   {"Ankara'da", true},
        {"Ankara\u2019ya", true}, {"ev-kitap", true},   {"ev-kitapp", false},  {"(kitap),", true},
        {"'ev'", true},        {"x2", true},           {"e", true},           {"...", true},
        {"evlerr", false},     {"kitapp", false},      {"ISIK", false},  // dotless I is ı, not i
    };
    for (const auto& c : cases)
        EXPECT_EQ(turkish_word_ok(dict, c.word), c.ok) << c.word;
    // With no stems at all, each word would look wrong, so an empty dictionary accepts even a
    // misspelling.
    EXPECT_TRUE(turkish_word_ok(load_turkish_dictionary("", ""), "kitapp"));
}

// The system's Turkish pair in memory agrees with the process: the words it accepts in running
// text are not marked, and real misspellings are.
TEST(TurkishDictionary, TurkishParagraphsUseTheDictionaryInMemory)
{
    if (turkish_dictionary()->stems.empty())
        GTEST_SKIP() << "no Turkish dictionary installed";
    // The paragraph pass needs the dictionary already in memory, so the test polls for it. The
    // deadline turns a load that does not finish within 60 seconds into a failed assertion instead
    // of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loaded_turkish_dictionary() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(loaded_turkish_dictionary());
    const std::string text =
        "Türkiye'nin başkenti Ankara'dır. İstanbul ve İzmir büyük şehirlerdir. Çocuklar okulda kitaplarını "
        "okuyorlar. Evlerimizden çıktık, ağaçların altında oturduk. Işık söndü; ısıtıcıyı açtım. GÜZEL ANKARA "
        "ŞEHRİ. Öğretmenlerimiz yarın gelecekler mi? Sağlıklı yaşamak için spor yapmalıyız. Kardeşim "
        "üniversitede mühendislik okuyor. Ama kitapp okulta gelicek evlerimzden.";
    const auto pass = proof_paragraph_spelling(text, {}, "tr-TR", {});
    EXPECT_FALSE(pass.pending);
    Words marked;
    // Findings hold byte offsets into the text, so substr gives back the marked word even after
    // multi-byte letters.
    for (const auto& f : pass.findings) {
        marked.push_back(text.substr(f.start, f.end - f.start));
        EXPECT_EQ(f.lang, "tr");
    }
    // The whole list is compared, in text order, so a correct word that gets marked fails the test
    // just as a missed misspelling does.
    EXPECT_EQ(marked, (Words{"kitapp", "okulta", "gelicek", "evlerimzden"}));
}

TEST(TurkishDictionary, StemsAndTheirOneSuffix)
{
    // The rules mix in a carriage return, a flag that is not a number, one above the 16-bit range
    // and a suffix that adds nothing; the valid rules around them must still load.
    const auto dict = load_turkish_dictionary("SFX 12 Y 3\r\nSFX 12 0 ler .\nSFX A Y 3\nSFX 70000 0 ler .\n"
                                              "SFX 7 k ğı .\nSFX 9 0 0 .\n",
                                              "3\nev/12\nkitap\nayak/7\nel/1\nel/2\nbaş/12,x,14\ngöz/12 po:noun\n");
    struct Case {
        std::string_view word;
        bool known;
    };
    // Flag 7 strips k and adds ğı, so ayak gives ayağı. A form takes one suffix at most, which
    // rules out evlerler, and a suffix needs a stem, which rules out ler. For baş the flag 12
    // counts despite the x beside it.
    const Case cases[] = {
        {"ev", true},     {"evler", true},   {"kitap", true},   {"kitapler", false}, {"ayağı", true},
        {"ayak", true},   {"el", true},      {"başler", true},  {"gözler", false},   {"", false},
        {"ler", false},   {"evlerler", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(turkish_word_known(dict, c.word), c.known) << c.word;
    ASSERT_TRUE(dict.stems.contains("el"));
    // el is listed twice, and the later line's flags replace the earlier ones instead of joining
    // them.
    EXPECT_EQ(dict.stems.at("el"), std::vector<std::uint16_t>{2});
    // The length counts characters, not bytes: ler has three, while ğı has two characters in four
    // bytes.
    EXPECT_EQ(dict.max_add_chars, 3u);
    EXPECT_FALSE(turkish_word_known(load_turkish_dictionary("", ""), "ev"));
}

TEST(TurkishDictionary, TurkishCaseMapping)
{
    EXPECT_EQ(turkish_lowercase("İSTANBUL"), "istanbul");
    EXPECT_EQ(turkish_lowercase("IŞIK"), "ışık");
    EXPECT_EQ(turkish_capitalize_first("istanbul"), "İstanbul");
    EXPECT_EQ(turkish_capitalize_first("ışık"), "Işık");
    // The capital of ß is two letters, so the result can have more letters than the input.
    EXPECT_EQ(turkish_capitalize_first("\u00DFu"), "SSu");
    EXPECT_EQ(match_turkish_case("KIŞI", "kişi"), "KIŞI");
    EXPECT_EQ(match_turkish_case("Işık", "ışık"), "Işık");
    EXPECT_EQ(match_turkish_case("İlk", "ilk"), "İlk");
    EXPECT_EQ(match_turkish_case("ilk", "ilk"), "ilk");
}

TEST(TurkishSuggestions, TableLettersCliticsEditsAndNames)
{
    const auto dict = load_turkish_dictionary("SFX 1 Y 1\nSFX 1 0 de .\n",
                                              "ben\nyalnız\nsoğuş\nsoğus\nkitap/1\nkalem\nİstanbul\n");
    EXPECT_TRUE(turkish_suggestions(dict, "", 3).empty());
    EXPECT_TRUE(turkish_suggestions(dict, "yanlız", 0).empty());
    EXPECT_EQ(turkish_suggestions(dict, "yanlız", 1), Words{"yalnız"});
    // Table corrections keep their own case.
    EXPECT_EQ(turkish_suggestions(dict, "YANLIZ", 3).front(), "yalnız");
    // The joined form comes from the correction table and need not be a stem: birkaç is not in
    // this dictionary.
    EXPECT_EQ(turkish_suggestions(dict, "bir kaç", 3).front(), "birkaç");
    // The last letter toggles fastest.
    EXPECT_EQ(turkish_suggestions(dict, "sogus", 2), (Words{"soğus", "soğuş"}));
    // ben has no flag, so bende is not a suffixed form here and the clitic is split off instead.
    // The split follows the capitals of the input.
    EXPECT_EQ(turkish_suggestions(dict, "bende", 1), Words{"ben de"});
    EXPECT_EQ(turkish_suggestions(dict, "Bende", 1), Words{"Ben de"});
    EXPECT_EQ(turkish_suggestions(dict, "BENDE", 1), Words{"BEN DE"});
    EXPECT_EQ(turkish_suggestions(dict, "klaem", 1), Words{"kalem"});
    EXPECT_EQ(turkish_suggestions(dict, "istanbul", 3), Words{"İstanbul"});

    const TurkishDictionary none;
    // Without stems, splitting off a clitic and capitalising a possible name still work. A word
    // that is already capitalised gets nothing, and de alone has no word before it to split from.
    EXPECT_EQ(turkish_suggestions(none, "kitapmı", 5), (Words{"kitap mı", "Kitapmı"}));
    EXPECT_TRUE(turkish_suggestions(none, "Ankara", 5).empty());
    EXPECT_TRUE(turkish_suggestions(none, "de", 5) == Words{"De"});
}

TEST(TurkishSuggestions, TheSystemDictionaryRestoresTurkishLetters)
{
    const auto dict = turkish_dictionary();
    if (dict->stems.empty())
        GTEST_SKIP() << "no Turkish dictionary installed";
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"tesekkurler", "teşekkürler"}, {"sehir", "şehir"}, {"arkadas", "arkadaş"}, {"bugun", "bugün"},
        {"guzel", "güzel"},             {"cocuk", "çocuk"}, {"kutuphane", "kütüphane"}, {"yanlız", "yalnız"},
        {"herkez", "herkes"},           {"kitapp", "kitap"},
    };
    for (const auto& [wrong, right] : cases) {
        const auto got = turkish_suggestions(*dict, wrong, 6);
        ASSERT_FALSE(got.empty()) << wrong;
        // The right word must come first, not merely appear among the six, since the order is part
        // of what is tested.
        EXPECT_EQ(got.front(), right) << wrong << " gave " << got.front();
    }
    for (const std::string_view word : {"ev", "kitap", "çocuk", "arkadaş", "evler"})
        EXPECT_TRUE(turkish_word_known(*dict, word)) << word;
    // The general entry point must pick Turkish from the language tag and give the same first
    // answer.
    const auto offered = suggestions_for_word("guzel", "tr-TR", 6);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "güzel");
}

}
}
