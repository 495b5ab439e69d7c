/*
 * Checks how texts become language-dependent sort keys, and how the normalization, index headings
 * and language tables around those keys behave. The expected values show the structure of a key:
 * primaries hold a code point times 16 plus a rank among the letters sorted after it, secondaries
 * hold accent weights, and the normalized text settles what both leave equal. lang turns the
 * nullable C strings of the case tables into the optional view that the calls take. The
 * table-driven tests put the current case into a SCOPED_TRACE, so a failure names its input.
 */
#include "doc/text/collation.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

using namespace calvera::doc;

namespace {

// Null stands for no language and has to become nullopt here, because building a string_view from
// a null pointer is undefined. The view borrows the characters of tag, which suits the string
// literals passed in.
std::optional<std::string_view> lang(const char* tag)
{
    return tag ? std::optional<std::string_view>(tag) : std::nullopt;
}

// Sorts as callers do: one key per item, ties kept in input order.
std::vector<std::string> sorted(std::vector<std::string> items, const char* language)
{
    // Keys stay parallel to items, so keys[i] belongs to items[i] and no comparison has to build a
    // key again.
    std::vector<CollationKey> keys;
    for (const auto& item : items)
        keys.push_back(collation_key(item, lang(language)));
    // Positions are sorted instead of the strings, which keeps keys and items lined up. For items
    // {"b", "a"} order goes from {0, 1} to {1, 0}, and the output loop then picks items[1] first.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Positions with equal keys stay in ascending order; a plain sort would be free to swap apple
    // and Apple.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> out;
    for (auto i : order)
        out.push_back(items[i]);
    return out;
}

}

// Each row states a strict order, so a pair with equal keys fails just as a reversed one does.
// nube and ñu appear in both orders to show that the Spanish tailoring is what changes the result.
TEST(CollationKey, OrdersPairsAsTheLanguageSortsThem)
{
    struct Case {
        const char* first;
        const char* second;
        const char* language;
    };
    // Digits and spaces weigh by code point: item 10 precedes item 9 because '1' is 49 and '9' is
    // 57, and "a b" precedes "ab" because the space, 32, is below 'b', 98.
    const Case cases[] = {
        {"apfel", "Äpfel", nullptr},  // equal primaries, the accent decides
        {"Äpfel", "apfelbaum", nullptr},
        {"item 10", "item 9", nullptr},  // digits by code point
        {"a b", "ab", nullptr},
        {"zebra", "öl", "sv"},
        {"ol", "öl", nullptr},
        {"öl", "om", nullptr},
        {"nube", "ñu", "es"},
        {"ñu", "nube", nullptr},  // without tailoring ñu's primaries are a prefix of nube's
        {"cukor", "csak", "hu"},
        {"dz", "dzsungel", "hu"},  // dzs is rank 2 after d, after the digraph dz
        {"hrad", "chata", "cs"},
        {"lampa", "łąka", "pl"},
        {"zebra", "żaba", "pl"},
        {"źle", "żaba", "pl"},
        {"zulu", "æble", "da"},
        {"æble", "øre", "da"},
        {"øre", "åben", "da"},
        {"hz", "ıa", "tr"},  // Turkish ı is a letter of its own between h and i
        {"ıa", "ia", "tr"},
        {"sz", "šal", "et"},
        {"šal", "zoo", "et"},  // Estonian z sorts among the s letters, after š
        {"zoo", "žurnaal", "et"},
        {"wz", "õun", "et"},
        {"õun", "xylo", "et"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " < " + c.second + " " + (c.language ? c.language : "(none)"));
        EXPECT_LT(collation_key(c.first, lang(c.language)), collation_key(c.second, lang(c.language)));
    }
}

TEST(CollationKey, CaseAndDecompositionGiveEqualKeys)
{
    struct Case {
        std::string a;
        std::string b;
        const char* language;
    };
    const Case cases[] = {
        {"Äpfel", "äpfel", nullptr},
        {"äpfel", "a\u0308pfel", nullptr},
        {"Apple", "apple", nullptr},
        {"ISTANBUL", "istanbul", "tr"},  // the default lower-casing, not the Turkish one
        {"Ñu", "n\u0303u", "es"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(collation_key(c.a, lang(c.language)), collation_key(c.b, lang(c.language)));
    }
}

// äpple shares the primaries of apple and only its accent weight puts it last of the three. Banana
// still follows it, because the primaries a and b are compared before the accent.
TEST(CollationKey, SortKeepsInputOrderOfEqualKeys)
{
    EXPECT_EQ(sorted({"apple", "Banana", "Apple", "äpple"}, nullptr),
              (std::vector<std::string>{"apple", "Apple", "äpple", "Banana"}));
}

TEST(CollationKey, WeighsElements)
{
    struct Case {
        std::string text;
        const char* language;
        std::vector<std::uint32_t> primaries;
        std::vector<std::uint16_t> secondaries;
    };
    // The primary of 'd' is 100 * 16 = 1600, and Hungarian dzs with rank 2 gets 1602. A lone mark
    // here adds its code point minus 0x2E0, so U+0301 adds 33 and U+0323 adds 67, while a mark
    // that composes adds the smaller weight of its accent. A letter that expands, such as ß, gets
    // one secondary for each primary.
    const Case cases[] = {
        {"", nullptr, {}, {}},
        {"aB", nullptr, {'a' * 16, 'b' * 16}, {0, 0}},
        {"a\u0301\u0323", nullptr, {'a' * 16}, {68}},  // á (1) plus a lone dot below (67)
        {"\u0301a", nullptr, {'a' * 16}, {0}},         // a leading mark has nothing to add to
        {"ß", nullptr, {'s' * 16, 's' * 16}, {16, 0}},
        {"Æ", nullptr, {'a' * 16, 'e' * 16}, {16, 0}},
        {"æ", "sv", {'z' * 16 + 2}, {16}},
        {"dzs", "hu", {'d' * 16 + 2}, {0}},
        {"ő", "hu", {'o' * 16 + 1}, {14}},
        {"ı", nullptr, {'i' * 16}, {17}},
        {"ب", nullptr, {0x0628 * 16}, {0}},
        {"a\u0301\u0301", nullptr, {'a' * 16}, {1 + 33}},  // only the first mark composes
        {"q\u0301", nullptr, {'q' * 16}, {33}},            // q has no composed forms
        {"😀", nullptr, {0x1F600 * 16}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto key = collation_key(c.text, lang(c.language));
        EXPECT_EQ(key.primaries, c.primaries);
        EXPECT_EQ(key.secondaries, c.secondaries);
    }
}

// 600 marks of 143 add up to 85800, more than the 65535 that a 16-bit secondary can hold. The sum
// has to stop at the limit, since wrapping round would give 20264.
TEST(CollationKey, SecondariesSaturate)
{
    const std::string text = "a" + [] {
        std::string marks;
        for (int i = 0; i < 600; ++i)
            marks += "\u036F";  // 143 each
        return marks;
    }();
    const auto key = collation_key(text);
    // Asserted, because the next check reads element 0 and must not run on an empty vector.
    ASSERT_EQ(key.secondaries.size(), 1u);
    EXPECT_EQ(key.secondaries[0], 65535);
}

// A mark with no letter before it changes neither primaries nor secondaries, so the comparison
// falls through to the text, which alone tells the two keys apart.
TEST(CollationKey, LeadingMarkStaysInTheText)
{
    const auto with_mark = collation_key("\u0301abc");
    const auto without = collation_key("abc");
    EXPECT_EQ(with_mark.primaries, without.primaries);
    EXPECT_EQ(with_mark.secondaries, without.secondaries);
    EXPECT_EQ(with_mark.text, "\u0301abc");
    EXPECT_NE(with_mark, without);
    EXPECT_GT(with_mark, without);  // U+0301's first byte is above every ASCII byte
}

// The byte 0xFF cannot occur in UTF-8. It is replaced rather than dropped, so it gets a primary of
// its own, 0xFFFD * 16 = 0xFFFD0.
TEST(CollationKey, InvalidBytesAreKeyedAsReplacementCharacters)
{
    const auto key = collation_key("a\xFF");
    EXPECT_EQ(key.text, "a\uFFFD");
    EXPECT_EQ(key.primaries, (std::vector<std::uint32_t>{'a' * 16, 0xFFFD * 16}));
}

// Strings are compared byte for byte, so a composed letter and a letter followed by its mark count
// as different results. A pair that is not listed keeps its mark behind the lower-cased letter.
TEST(NormalizeForCollation, ComposesOnlyTheListedPairs)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"A\u0308", "ä"},
        {"s\u0326", "ș"},
        {"t\u0308", "ẗ"},
        {"w\u030A", "ẘ"},
        {"j\u030C", "ǰ"},
        {"q\u0308", "q\u0308"},
        {"a\u0323", "a\u0323"},           // dot below is not in the table
        {"é\u0301", "é\u0301"},           // a composed letter does not compose again
        {"\u0301", "\u0301"},
        {"İ", "i\u0307"},                 // full lower-case mapping, and i with dot above is no pair
        {"ΣΑΣ", "σας"},                   // final sigma from the full mapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(normalize_for_collation(c.in), c.out);
    }
}

// Leading white space is skipped, and text with nothing else, the no-break space included, has no
// heading. The language decides what the first letter is: ä files under Ä in Swedish but under A
// without a language, and cs stays whole in Hungarian, with only its first letter raised.
TEST(IndexLetter, GivesTheHeadingOfTheGroup)
{
    struct Case {
        std::string text;
        const char* language;
        std::optional<std::string> letter;
    };
    const Case cases[] = {
        {"  ärger", nullptr, "A"},
        {"ärger", "sv", "Ä"},
        {"csillag", "hu", "Cs"},
        {"csillag", nullptr, "C"},
        {"ßx", nullptr, "S"},
        {"æble", "da", "Æ"},
        {"æble", nullptr, "A"},
        {"zebra", nullptr, "Z"},
        {"ıx", "tr", "I"},
        {"ıx", nullptr, "I"},
        {"\u0301x", nullptr, "\u0301"},
        {"9 lives", nullptr, "9"},
        {"بيت", nullptr, "ب"},
        {"\u2003\u00A0", nullptr, std::nullopt},
        {"   ", nullptr, std::nullopt},
        {"", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(index_letter(c.text, lang(c.language)), c.letter);
    }
}

// The part before a hyphen or underscore selects the table, after trimming and lower-casing. It is
// matched whole, so pol does not find the table for pl.
TEST(LanguageTailoring, SelectsByPrimarySubtag)
{
    struct Case {
        std::optional<std::string_view> tag;
        std::string subtag;
        bool polish;
    };
    const Case cases[] = {
        {"pl", "pl", true},
        {"pl-PL", "pl", true},
        {"pl_PL", "pl", true},
        {" PL ", "pl", true},
        {"pol", "pol", false},
        {"pt-BR", "pt", false},
        {"", "", false},
        {std::nullopt, "", false},
    };
    // The loop recognizes the table by its data pointer, so each Polish tag has to yield the same
    // table. Empty results could share a pointer, which is why this one must be non-empty first.
    const auto polish = language_tailoring("pl");
    ASSERT_FALSE(polish.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag.value_or("(none)")));
        EXPECT_EQ(primary_language_subtag(c.tag), c.subtag);
        const auto got = language_tailoring(c.tag);
        EXPECT_EQ(got.data() == polish.data(), c.polish);
        if (!c.polish) {
            EXPECT_TRUE(got.empty());
        }
    }
}

// Equal data pointers mean one shared table, not two tables with equal contents.
TEST(LanguageTailoring, SharesTablesBetweenRelatedLanguages)
{
    EXPECT_EQ(language_tailoring("fi").data(), language_tailoring("sv").data());
    EXPECT_EQ(language_tailoring("nb-NO").data(), language_tailoring("da").data());
    EXPECT_EQ(language_tailoring("sr").data(), language_tailoring("hr").data());
    EXPECT_EQ(language_tailoring("sl").data(), language_tailoring("lt").data());
    EXPECT_TRUE(language_tailoring("de").empty());
    EXPECT_TRUE(language_tailoring("en-US").empty());
}
