/*
 * Checks how Hunspell affix and stem texts are loaded, how words are looked up in them, how the
 * forms of a stem are listed and how a pair of files is read from disk. Most tests write a tiny
 * dictionary inline, build it with load and question it through known or a direct call; load_error
 * takes the texts that must be refused. Flags turn into bit numbers of a FlagSet, so expectations
 * name bits 0, 1 and 2 where the texts write A, B and C. Only the last test depends on the
 * dictionaries installed on the machine, and it skips itself when it finds none it can use.
 */
#include "proof/hunspell/affix_dictionary.h"

#include "proof/hunspell/dictionary_loading.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::proof::hunspell {
namespace {

using testing_support::TempFolder;

// A refused text is recorded as a failure but does not stop the test: the caller gets an empty
// dictionary, so its later checks fail in the ordinary way.
AffixDictionary load(std::string_view aff, std::string_view dic)
{
    auto dict = load_affix_dictionary(aff, dic, {"test"});
    EXPECT_TRUE(dict) << dict.error();
    return dict ? std::move(*dict) : AffixDictionary{};
}

// Success gives the marker "(loaded)", so a text that is accepted by mistake shows up as a plain
// mismatch with the expected message.
std::string load_error(std::string_view aff, std::string_view dic = "")
{
    auto dict = load_affix_dictionary(aff, dic, {});
    return dict ? std::string("(loaded)") : dict.error();
}

// Passes the dictionary's own forbidden flags as the exclusion mask, so a stem marked with the
// FORBIDDENWORD flag counts as unknown. Tests that need another mask call word_known themselves.
bool known(const AffixDictionary& dict, std::string_view word)
{
    return word_known(dict, word, dict.forbidden_flags);
}

// Lists the stems by index, which is sorted order and not the order of the text.
std::vector<std::string> stems(const AffixDictionary& dict)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < dict.stem_count(); ++i)
        out.emplace_back(dict.stem(i));
    return out;
}

TEST(AffixDictionaryLoad, RefusesWhatItCannotCheckWithTheLineAtFault)
{
    struct Case {
        std::string_view aff;
        std::string_view message;
    };
    const Case cases[] = {
        {"# comment\n\nCOMPOUNDFLAG X\n", "line 3: COMPOUNDFLAG is not supported"},
        {"AF 2\n", "line 1: AF is not supported"},
        {"FLAG long\n", "line 1: FLAG long is not supported (one-character flags only)"},
        {"FLAG num\n", "line 1: FLAG num is not supported (one-character flags only)"},
        {"PFX AB Y 1\n", "line 1: flag `AB` is not one character"},
        {"SFX\n", "line 1: flag `` is not one character"},
        {"SFX A Y\n", "line 1: short affix rule"},
        {"FORBIDDENWORD\n", "line 1: FORBIDDENWORD needs one flag character"},
        {"NOSUGGEST ab\n", "line 1: NOSUGGEST needs one flag character"},
        {"SFX A Y 1\nSFX A 0 s [ab\n", "line 2: unclosed `[` in condition `[ab`"},
        {"SFX A Y 1\nSFX A 0 s a]\n", "line 2: stray `]` in condition `a]`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load_error(c.aff), c.message) << c.aff;

    std::string many_flags;
    // Runs from U+0100 to U+0180, which is 129 flags and so one more than the limit.
    for (char32_t c = 0x100; c < 0x100 + 129; ++c) {
        std::string flag;
        // Encodes the character as two UTF-8 bytes, which is enough below U+0800: U+0100 becomes
        // C4 80 and U+0180 becomes C6 80.
        flag += static_cast<char>(0xC0 | (c >> 6));
        flag += static_cast<char>(0x80 | (c & 0x3F));
        many_flags += "SFX " + flag + " 0 s .\n";
    }
    // The limit concerns the text as a whole, so this message names no line.
    EXPECT_EQ(load_error(many_flags), "129 distinct flags; at most 128 are supported");
}

TEST(AffixDictionaryLoad, AcceptsThePlainFormatAndIgnoresTheRest)
{
    // A byte-order mark, CRLF line ends and directives it has no use for.
    const auto dict = load("\xEF\xBB\xBFSET UTF-8\r\nFLAG UTF-8\r\nFLAG\r\nLANG it_IT\r\nWORDCHARS '\r\n"
                           "TRY aeio\r\nKEY qwe|asd\r\nFORBIDDENWORD !\r\nNOSUGGEST ?\r\n"
                           "MAP 2\r\nMAP a\xC3\xA1\r\nMAP (ss)(\xC3\x9F)\r\n"
                           "REP 2\r\nREP a_b c\r\nREP x\r\nREP 3\r\n"
                           "SFX A Y 2\r\nSFX A 0 s .\r\nSFX A y ies [^aeiou]y\r\nSFX A Y 2\r\n"
                           "SFX B 0 s/CD .\r\nSFX B 0 0 .\r\nSFX C N 1\r\nSFX C 0 x .\r\n",
                           "");
    EXPECT_EQ(dict.try_text, "aeio");
    EXPECT_EQ(dict.key_text, "qwe|asd");
    // Only the group of single characters is kept; the count line and the group with the bracketed
    // "ss" leave nothing behind.
    EXPECT_EQ(dict.map_groups, (std::vector<std::vector<char32_t>>{{U'a', U'á'}}));
    // The underscore in "a_b" stands for a space. The lines with a single field, "2", "x" and "3",
    // add no replacement.
    EXPECT_EQ(dict.replacements, (std::vector<std::pair<std::string, std::string>>{{"a b", "c"}}));

    // Rules are numbered through the whole text: flag A gives 0 to 2, B gives 3 and 4, and C gives
    // 5. Header lines take no number.
    ASSERT_EQ(dict.suffixes.size(), 6u);
    EXPECT_TRUE(dict.suffixes[0].cross_product);
    // The condition "[^aeiou]y" has two elements, one for each character it matches: the negated
    // set and the letter y.
    EXPECT_EQ(dict.suffixes[1].condition.size(), 2u);
    EXPECT_TRUE(dict.suffixes[1].condition[0].negated);
    // A second header for a declared flag is a rule: strip "Y", affix "2".
    EXPECT_EQ(dict.suffixes[2].strip, "Y");
    EXPECT_EQ(dict.suffixes[2].affix, "2");
    // A rule for a flag without a header has no cross product; unknown continuation flags drop.
    EXPECT_FALSE(dict.suffixes[3].cross_product);
    EXPECT_EQ(dict.suffixes[3].strip, "");
    EXPECT_EQ(dict.suffixes[3].affix, "s");
    FlagSet c_only;
    c_only.set(2);  // flags A, B, C: D is not among them
    EXPECT_EQ(dict.suffixes[3].continuation, c_only);
    // A "0" in the strip or affix field means nothing at all, so rule 4 neither removes nor adds a
    // character.
    EXPECT_EQ(dict.suffixes[4].strip, "");
    EXPECT_EQ(dict.suffixes[4].affix, "");
    // The longest suffix is "ies", with three characters.
    EXPECT_EQ(dict.max_suffix_chars, 3u);
    // The forbidden and no-suggest flags are used by no rule or stem, so they stay empty.
    EXPECT_TRUE(dict.forbidden_flags.empty());
    // Rules that add "s" and strip nothing share one group.
    ASSERT_TRUE(dict.suffix_index.contains("s"));
    ASSERT_EQ(dict.suffix_index.at("s").size(), 1u);
    // Rule 0 comes from flag A and rule 3 from flag B, so a group may mix flags; the rules in it
    // still have to be told apart by flag.
    EXPECT_EQ(dict.suffix_index.at("s")[0].rules, (std::vector<std::uint32_t>{0, 3}));
}

TEST(AffixDictionaryLoad, StemTablesMergeRepeatsAndSkipWhatCannotBeAStem)
{
    const std::string long_stem(121, 'a');
    // The leading "3" is taken as the count, while the later "12" is an ordinary stem. The tab
    // ends the word "dog", and the two entries for "cat" become one stem with both flags. The
    // entry without a stem, the one with an escaped slash, the one of 121 characters and the blank
    // one are dropped.
    const auto dict = load("SFX A Y 1\nSFX A 0 s .\nSFX B Y 1\nSFX B 0 x .\n",
                           "3\ncat/A\ndog\tpo:noun\ncat/B\n12\n/A\na\\/b\n" + long_stem + "\n  \n");
    EXPECT_EQ(stems(dict), (std::vector<std::string>{"12", "cat", "dog"}));
    const auto cat = word_flags(dict, "cat", {});
    ASSERT_TRUE(cat);
    FlagSet both;
    both.set(0);
    both.set(1);
    EXPECT_EQ(*cat, both);
    // A stem without flags gives an empty set, whereas a word that is not a stem gives no value;
    // callers must keep the two apart.
    EXPECT_EQ(word_flags(dict, "dog", {}), FlagSet{});
    EXPECT_FALSE(word_flags(dict, "cow", {}));

    const auto empty = load("", "");
    EXPECT_EQ(empty.stem_count(), 0u);
    // The stem index has two entries even when there are no stems, and a lookup must still come
    // back empty.
    EXPECT_EQ(empty.stem_index.size(), 2u);
    EXPECT_FALSE(known(empty, "a"));
}

TEST(AffixDictionaryLoad, DamagedTextsNeverBreakTheLoader)
{
    // Truncated rules, stray bytes and invalid UTF-8 either load or give a message; lookups on what
    // loads stay within the dictionary.
    const char* texts[] = {"SFX A Y 1\nSFX A", "PFX\xFF Y 1\n", "SFX A Y 1\nSFX A 0 \xC3 [\n", "SFX A Y 99999999999999999999\n",
                           "\xEF\xBB\xBF", "MAP\nREP\nREP 1 2 3 4\nTRY\nKEY\n", "SFX \xE2\x82 Y 1\n"};
    for (const char* aff : texts) {
        // Seven affix texts meet five stem texts, 35 pairs in all. Nothing is asserted about the
        // answers: the test passes when every pair runs to its end, whether it loads or is
        // refused.
        for (const char* dic : {"", "\xFF/\xFF\n", "a\\", "/\n/\n", "x/A\ny/AB\n"}) {
            auto dict = load_affix_dictionary(aff, dic, {});
            if (dict) {
                (void)word_known(*dict, "xs", dict->forbidden_flags);
                (void)expand_word_forms(*dict, "x");
            }
        }
    }
}

TEST(AffixLookup, SuffixesPrefixesAndTheirCombinations)
{
    // Flag A adds "s" and lets B follow, so cat/A reaches "cats" and then "catsx". The stem dog
    // has B alone, which gives "dogx" but not "dogsx". Flag E needs a character other than a vowel
    // before the y, so "flies" is known and "plaies" is not. The stem do carries both U and S,
    // which combine into "undos".
    const auto english = load("FORBIDDENWORD !\n"
                              "SFX S Y 1\nSFX S 0 s .\n"
                              "SFX E Y 1\nSFX E y ies [^aeiou]y\n"
                              "SFX A Y 1\nSFX A 0 s/B .\nSFX B Y 1\nSFX B 0 x .\n"
                              "PFX U Y 1\nPFX U 0 un .\n",
                              "cat/A\ndog/B\nfly/E\nplay/E\ndo/US\nbad/S!\n");
    struct Case {
        std::string_view word;
        bool known;
    };
    const Case cases[] = {
        {"cat", true},    {"cats", true},   {"catsx", true},  {"dogx", true},   {"dogsx", false},
        {"flies", true},  {"plaies", false}, {"undo", true},  {"dos", true},    {"undos", true},
        {"bad", false},   {"bads", false},  {"un", false},  {"", false},
        {"catss", false}, {"uncat", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(known(english, c.word), c.known) << c.word;
    EXPECT_FALSE(known(english, std::string(121, 'a')));

    // Without cross products the prefix and the suffix do not combine.
    const auto no_cross = load("PFX U Y 1\nPFX U 0 un .\nSFX S N 1\nSFX S 0 s .\n", "do/US\n");
    // Only the suffix is declared with N, and that is enough to rule out the combination; each
    // affix still works by itself.
    EXPECT_TRUE(known(no_cross, "undo"));
    EXPECT_TRUE(known(no_cross, "dos"));
    EXPECT_FALSE(known(no_cross, "undos"));

    // The exclusion mask hides the stem and every form built on it.
    const auto plural = load("SFX S Y 1\nSFX S 0 s .\n", "cat/S\n");
    // Bit 0 is S, the only flag here. The mask may hold any flag, not just the forbidden one: cat
    // carries S, so masking S makes "cat" and "cats" unknown.
    FlagSet s;
    s.set(0);
    EXPECT_TRUE(word_known(plural, "cats", {}));
    EXPECT_FALSE(word_known(plural, "cat", s));
    EXPECT_FALSE(word_known(plural, "cats", s));
}

TEST(AffixLookup, CaseShapesAndCaseTolerantLookup)
{
    struct Shape {
        std::string_view word;
        CaseShape shape;
    };
    // A lone capital counts as Capitalized and not as Upper, and a word without letters, even the
    // empty one, counts as Lower.
    const Shape shapes[] = {
        {"Paris", CaseShape::Capitalized}, {"PARIS", CaseShape::Upper}, {"iPhone", CaseShape::Mixed},
        {"McDonald", CaseShape::Mixed},    {"A", CaseShape::Capitalized}, {"123", CaseShape::Lower},
        {"", CaseShape::Lower},            {"Élan", CaseShape::Capitalized},
    };
    for (const auto& s : shapes)
        EXPECT_EQ(case_shape(s.word), s.shape) << s.word;
    EXPECT_EQ(capitalize_first_letter(""), "");
    // The literal is split because the escape \x9F would otherwise take the following "a" as
    // another hex digit. The capital of ß is "SS", so the result may have more characters than the
    // word.
    EXPECT_EQ(capitalize_first_letter("\xC3\x9F" "a"), "SSa");
    EXPECT_EQ(capitalize_first_letter("élan"), "Élan");

    // Capitalized and Upper words are also tried in lower case, but the mixed "pARIS" is not.
    const auto lower = load("", "paris\n");
    EXPECT_TRUE(word_known_any_case(lower, "Paris", {}));
    EXPECT_TRUE(word_known_any_case(lower, "PARIS", {}));
    EXPECT_FALSE(word_known_any_case(lower, "pARIS", {}));
    // Tolerance runs one way: "PARIS" finds the listed "Paris", while a lower-case word never
    // finds a capitalized stem.
    const auto proper = load("", "Paris\n");
    EXPECT_TRUE(word_known_any_case(proper, "PARIS", {}));
    EXPECT_FALSE(word_known_any_case(proper, "paris", {}));
    // Final sigma: the upper-case word lower-cases to the form the dictionary lists.
    const auto greek = load("", "λόγος\n");
    EXPECT_TRUE(word_known_any_case(greek, "Λόγος", {}));
}

TEST(AffixWordList, CursorWalksTheStemsThatBeginWithThePrefix)
{
    const auto dict = load("", "b\napply\napple\n");
    auto walk = [&](std::string_view prefix) {
        // The cursor starts at the first stem that does not sort before the prefix, and step gives
        // no value once a stem no longer begins with it.
        auto cursor = word_list_lower_bound(dict, prefix);
        std::vector<std::string> out;
        while (auto stem = cursor.step())
            out.emplace_back(*stem);
        return out;
    };
    EXPECT_EQ(walk("appl"), (std::vector<std::string>{"apple", "apply"}));
    EXPECT_TRUE(walk("apples").empty());
    // The sorted stems are apple 0, apply 1 and b 2. "apples" falls between the first two, so the
    // cursor stands at 1 although it has nothing to yield.
    EXPECT_EQ(word_list_lower_bound(dict, "apples").next, 1u);
    EXPECT_EQ(walk(""), (std::vector<std::string>{"apple", "apply", "b"}));
    // A prefix past the last stem gives the stem count, 3, as its position.
    EXPECT_EQ(word_list_lower_bound(dict, "z").next, 3u);
}

TEST(AffixWordList, FormsOfAStemInRuleOrder)
{
    using Forms = std::vector<std::string>;
    const auto cross = load("PFX U Y 1\nPFX U 0 un .\nSFX S Y 1\nSFX S 0 s .\n", "do/US\n");
    // The order is fixed: the stem itself, its suffixed forms, its prefixed forms, then those with
    // both.
    EXPECT_EQ(expand_word_forms(cross, "do"), (Forms{"do", "dos", "undo", "undos"}));
    const auto no_cross = load("PFX U Y 1\nPFX U 0 un .\nSFX S N 1\nSFX S 0 s .\n", "do/US\n");
    EXPECT_EQ(expand_word_forms(no_cross, "do"), (Forms{"do", "dos", "undo"}));

    const auto twofold = load("SFX A Y 1\nSFX A 0 s/B .\nSFX B Y 1\nSFX B 0 x .\nFORBIDDENWORD !\n",
                              "cat/A\nbare\nbad/A!\n");
    // The second suffix comes right after the form it extends: "cats", then "catsx".
    EXPECT_EQ(expand_word_forms(twofold, "cat"), (Forms{"cat", "cats", "catsx"}));
    EXPECT_EQ(expand_word_forms(twofold, "bare"), Forms{"bare"});
    // A forbidden stem and a word that is no stem both give an empty list, without even the word
    // itself.
    EXPECT_TRUE(expand_word_forms(twofold, "bad").empty());
    EXPECT_TRUE(expand_word_forms(twofold, "cow").empty());

    const auto ies = load("SFX E Y 1\nSFX E y ies [^aeiou]y\n", "fly/E\nplay/E\n");
    // The condition is tested on the whole stem before the y is stripped: "fly" has an l there and
    // becomes "flies", while "play" has a vowel and keeps only itself.
    EXPECT_EQ(expand_word_forms(ies, "fly"), (Forms{"fly", "flies"}));
    EXPECT_EQ(expand_word_forms(ies, "play"), Forms{"play"});
}

TEST(AffixDictionaryFiles, LoadsAPairFromDiskThroughItsCharacterSet)
{
    TempFolder folder;
    const auto aff = folder.path() + "/pl_PL.aff";
    const auto dic = folder.path() + "/pl_PL.dic";
    // ISO-8859-2: 0xB3 is "ł", 0xB1 is "ą".
    std::ofstream(aff, std::ios::binary) << "SET ISO8859-2\nSFX A Y 1\nSFX A 0 \xB1 .\n";
    std::ofstream(dic, std::ios::binary) << "1\nmi\xB3/A\n";
    const auto dict = load_hunspell_dictionary({aff, dic});
    ASSERT_TRUE(dict) << dict.error();
    // The stem and the suffix are both converted on loading, so lookups use UTF-8 whatever the
    // files' character set.
    EXPECT_TRUE(known(*dict, "mił"));
    EXPECT_TRUE(known(*dict, "miłą"));
    EXPECT_EQ(dict->labels, std::vector<std::string>{"Hunspell dictionary " + dic});

    // Opening the stream again empties the file, so the new affix text replaces the first while
    // the stem file stays as it was.
    std::ofstream(aff, std::ios::binary) << "SET ISO8859-2\nCOMPOUNDMIN 3\n";
    EXPECT_EQ(load_hunspell_dictionary({aff, dic}).error(), "line 2: COMPOUNDMIN is not supported");
    EXPECT_NE(load_hunspell_dictionary({aff, folder.path() + "/missing.dic"}).error().find("missing.dic"),
              std::string::npos);
}

// The system's dictionaries that keep to the plain format load whole, and answer like Hunspell on
// everyday words.
TEST(AffixDictionaryFiles, SystemDictionariesLoadAndAnswer)
{
    struct Case {
        std::vector<std::string> locales;
        std::vector<std::string_view> right;
        std::vector<std::string_view> wrong;
    };
    // Several wrong words differ from a right one by an accent alone, such as "perche" and
    // "perché", so a lookup that ignored accents would fail here.
    const Case cases[] = {
        {{"it_IT"}, {"casa", "case", "parlavano", "Roma", "perché"}, {"cassaa", "parlavanno", "perche"}},
        {{"pt_BR"}, {"casa", "casas", "falávamos", "coração", "Brasil"}, {"cazas", "coraçao", "falavamus"}},
        {{"pt_PT"}, {"casa", "coração", "Lisboa"}, {"coraçao", "cazas"}},
        {{"pl_PL"}, {"dom", "domy", "książka", "łódź"}, {"ksiązka", "domyy"}},
        {{"ru_RU"}, {"дом", "дома", "книга", "книгами"}, {"кнега", "домма"}},
        {{"es_ES"}, {"casa", "casas", "corazón"}, {"corazon", "cassas"}},
        {{"bg_BG"}, {"къща", "книга"}, {"кнега"}},
        {{"cs_CZ"}, {"dům", "kniha", "knihy"}, {"knyha"}},
    };
    int loaded = 0;
    for (const auto& c : cases) {
        const auto files = find_hunspell_dictionary(c.locales);
        // A dictionary that is not installed is passed over, but one that is found must load.
        if (!files)
            continue;
        const auto dict = load_hunspell_dictionary(*files);
        ASSERT_TRUE(dict) << c.locales[0] << ": " << dict.error();
        ++loaded;
        // Catches a load that succeeds but keeps only a small part of the stems.
        EXPECT_GT(dict->stem_count(), 10000u) << c.locales[0];
        for (const auto word : c.right)
            EXPECT_TRUE(word_known_any_case(*dict, word, dict->forbidden_flags)) << c.locales[0] << " " << word;
        for (const auto word : c.wrong)
            EXPECT_FALSE(word_known_any_case(*dict, word, dict->forbidden_flags)) << c.locales[0] << " " << word;
    }
    // The skip also leaves the test, so the German check below runs only when at least one of the
    // dictionaries above was loaded.
    if (loaded == 0)
        GTEST_SKIP() << "no plain-format dictionary installed";
    // A dictionary that compounds is refused rather than half checked.
    if (const auto files = find_hunspell_dictionary(std::vector<std::string>{"de_DE"})) {
        const auto dict = load_hunspell_dictionary(*files);
        ASSERT_FALSE(dict);
        EXPECT_NE(dict.error().find("is not supported"), std::string::npos) << dict.error();
    }
}

}
}
