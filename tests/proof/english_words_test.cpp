#include "proof/lang/english_words.h"

#include "base/case_map.h"
#include "proof/personal_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

}
}
