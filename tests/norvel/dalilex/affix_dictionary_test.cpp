/*
 * Checks the parsing of an affix rule text and a word list text into an AffixDictionary, and then
 * the queries run on the result. The texts are short literals, so each test shows its whole input
 * next to what it expects. The load tests look at error messages and at the parsed tables, and the
 * later ones ask whether a word is known, walk stems by prefix and expand a stem into its forms.
 * Lookup strips affixes from a word while expansion adds them to a stem, so several rule texts are
 * used for both and the two must agree.
 */
#include "engines/dalilex/affix/affix_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::dalilex::affix {
namespace {

// A failed load is recorded as a non-fatal failure and an empty dictionary is returned, so the
// calling test runs on and reports its own mismatches too.
AffixDictionary load(std::string_view aff, std::string_view dic)
{
    auto d = load_affix_dictionary(aff, dic, {"test"});
    EXPECT_TRUE(d) << (d ? "" : d.error());
    return d ? std::move(*d) : AffixDictionary{};
}

// Success is mapped to the text "loaded", so a single string comparison covers both outcomes and
// an unexpected success shows up as a readable mismatch.
std::string load_error(std::string_view aff, std::string_view dic = "")
{
    auto d = load_affix_dictionary(aff, dic, {});
    return d ? "loaded" : d.error();
}

// The third argument of word_known is a set of flags to reject. This helper passes the
// dictionary's own forbidden flags, while StemsSuffixesAndPrefixes also passes another set
// directly.
bool known(const AffixDictionary& d, std::string_view word) { return word_known(d, word, d.forbidden_flags); }

TEST(AffixDictionaryLoad, RefusalsNameTheLine)
{
    struct Case {
        const char* aff;
        const char* message;
    };
    const Case cases[] = {
        {"PFX AB Y 1\n", "line 1: flag `AB` is not one character"},
        {"# c\nSFX A Y\n", "line 2: short affix rule"},
        {"SFX\n", "line 1: flag `` is not one character"},
        {"FLAG long\n", "line 1: FLAG long is not supported (one-character flags only)"},
        {"FLAG num\n", "line 1: FLAG num is not supported (one-character flags only)"},
        {"\n\nCOMPOUNDFLAG X\n", "line 3: COMPOUNDFLAG is not supported"},
        {"FORBIDDENWORD\n", "line 1: FORBIDDENWORD needs one flag character"},
        {"NOSUGGEST ab\n", "line 1: NOSUGGEST needs one flag character"},
        {"SFX A Y 1\nSFX A 0 s [ab\n", "line 2: unclosed `[` in condition `[ab`"},
        {"SFX A Y 1\nSFX A 0 s a]\n", "line 2: stray `]` in condition `a]`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load_error(c.aff), c.message) << c.aff;
    // These directives must load without complaint, including FLAG with no value, unlike the FLAG
    // long and FLAG num rows above.
    EXPECT_EQ(load_error("FLAG UTF-8\nFLAG\nLANG ar\nWORDCHARS x\n"), "loaded");

    std::string many;
    // Runs from U+4E00 to U+4E80, which gives 129 different flags, one more than the limit.
    for (char32_t c = 0x4E00; c < 0x4E00 + 129; ++c) {
        std::string flag;
        // Three-byte UTF-8 for the CJK block.
        flag += static_cast<char>(0xE0 | (c >> 12));
        // For U+4E00 the three bytes come out as E4 B8 80: the top 4 bits, then two groups of 6
        // bits.
        flag += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        flag += static_cast<char>(0x80 | (c & 0x3F));
        // The stem is the same on each line, so only the number of distinct flags can cause the
        // refusal.
        many += "w/" + flag + "\n";
    }
    EXPECT_EQ(load_error("", many), "129 distinct flags; at most 128 are supported");
}

TEST(AffixDictionaryLoad, RulesHeadersAndTables)
{
    // The byte order mark, the CRLF endings and the UNKNOWN directive must not disturb the rules
    // around them.
    const auto d = load("\xEF\xBB\xBF# comment\r\nUNKNOWN x\r\nSFX A Y 2\r\nSFX A 0 s .\r\nSFX A y ies [^aeiou]y\r\n"
                        "SFX A Y 2\r\nSFX B 0 s/CD .\nSFX B 0 0 .\nPFX C 0 re .\nPFX C N 1\n"
                        "REP 2\nREP a_b c\nREP x\nMAP 2\nMAP aá\nMAP (ss)(ß)\nTRY abc\nKEY qwe|asd\n",
                        "3\ncat/A\ncat/B\ndog\n12\n");
    ASSERT_EQ(d.suffixes.size(), 5u);
    EXPECT_TRUE(d.suffixes[0].cross_product);
    // The condition [^aeiou]y covers two character positions: a negated set, then the letter y.
    EXPECT_EQ(d.suffixes[1].condition.size(), 2u);
    EXPECT_TRUE(d.suffixes[1].condition[0].negated);
    // A header-shaped line for a declared flag is a rule: strip Y, affix 2.
    EXPECT_EQ(d.suffixes[2].strip, "Y");
    EXPECT_EQ(d.suffixes[2].affix, "2");
    EXPECT_EQ(d.suffixes[3].strip, "");
    EXPECT_EQ(d.suffixes[3].affix, "s");
    EXPECT_FALSE(d.suffixes[3].cross_product);  // no header for B
    EXPECT_EQ(d.suffixes[4].affix, "");
    // The rule before its header has no cross product.
    ASSERT_EQ(d.prefixes.size(), 1u);
    EXPECT_FALSE(d.prefixes[0].cross_product);
    // The underscore in a_b stands for a space. The count line REP 2 and the incomplete REP x add
    // no pair.
    EXPECT_EQ(d.replacements, (std::vector<std::pair<std::string, std::string>>{{"a b", "c"}}));
    ASSERT_EQ(d.map_groups.size(), 1u);
    EXPECT_EQ(d.map_groups[0].size(), 2u);
    EXPECT_EQ(d.try_text, "abc");
    EXPECT_EQ(d.key_text, "qwe|asd");
    // The leading 3 is read as a count, while the later 12 is an ordinary word. The two cat lines
    // merge into one stem, and the stems are stored sorted, not in file order.
    ASSERT_EQ(d.stem_count(), 3u);
    EXPECT_EQ(d.stem(0), "12");
    EXPECT_EQ(d.stem(1), "cat");
    EXPECT_EQ(d.stem(2), "dog");
    // A stem reaches its flags through an index into flag_sets, and a stem without flags still has
    // a valid index, to an empty set.
    EXPECT_TRUE(d.flag_sets[d.stem_flag_set[2]].empty());
    // The longest suffix here is "ies", with 3 characters.
    EXPECT_EQ(d.max_suffix_chars, 3u);
}

TEST(AffixDictionaryLoad, SkippedEntriesAndEmptyDictionary)
{
    // Three entries are dropped without failing the load: a stem of 121 letters, one with no text
    // before its slash, and one with an escaped slash.
    const auto d = load("", std::string(121, 'a') + "\n/A\na\\/b\nok\n");
    ASSERT_EQ(d.stem_count(), 1u);
    EXPECT_EQ(d.stem(0), "ok");
    const auto empty = load("", "");
    EXPECT_EQ(empty.stem_count(), 0u);
    EXPECT_EQ(empty.stem_index.size(), 2u);
}

TEST(AffixDictionaryLoad, DamagedTextsNeverBreakTheLoader)
{
    // Truncated rules, stray bytes and invalid UTF-8 either load or give a message; lookups on what
    // loads stay within the dictionary.
    const char* texts[] = {"SFX A Y 1\nSFX A", "PFX\xFF Y 1\n", "SFX A Y 1\nSFX A 0 \xC3 [\n", "SFX A Y 99999999999999999999\n",
                           "\xEF\xBB\xBF", "MAP\nREP\nREP 1 2 3 4\nTRY\nKEY\n", "SFX \xE2\x82 Y 1\n"};
    // The 7 rule texts are each paired with 5 word lists. Nothing is asserted about the results,
    // since both a refusal and a load are acceptable; the point is that the calls return.
    for (const char* aff : texts) {
        for (const char* dic : {"", "\xFF/\xFF\n", "a\\", "/\n/\n", "x/A\ny/AB\n"}) {
            auto d = load_affix_dictionary(aff, dic, {});
            if (d) {
                (void)word_known(*d, "xs", d->forbidden_flags);
                (void)expand_word_forms(*d, "x");
            }
        }
    }
}

TEST(AffixLookup, StemsSuffixesAndPrefixes)
{
    const auto d = load("SFX S Y 1\nSFX S 0 s .\n", "cat/S\n");
    EXPECT_TRUE(known(d, "cat"));
    EXPECT_TRUE(known(d, "cats"));
    const FlagSet s = d.suffixes[0].flag;
    // Rejecting the flag S hides both cat and cats, because the stem that both go back to carries
    // it.
    EXPECT_FALSE(word_known(d, "cat", s));
    EXPECT_FALSE(word_known(d, "cats", s));
    EXPECT_FALSE(known(d, ""));
    EXPECT_FALSE(known(d, std::string(121, 'c')));

    const auto e = load("SFX E Y 1\nSFX E y ies [^aeiou]y\n", "fly/E\nplay/E\n");
    // Taking off "ies" and putting back "y" gives fly, where l satisfies [^aeiou]. For plaies the
    // candidate is play, and its a fails the condition.
    EXPECT_TRUE(known(e, "flies"));
    EXPECT_FALSE(known(e, "plaies"));

    const auto two = load("SFX A Y 1\nSFX A 0 s/B .\nSFX B Y 1\nSFX B 0 x .\n", "cat/A\ndog/B\n");
    // cat/A allows s, and that rule carries flag B, which in turn allows x. In dogsx the first
    // step fails, since dog has B but not A.
    EXPECT_TRUE(known(two, "catsx"));
    EXPECT_TRUE(known(two, "dogx"));
    EXPECT_FALSE(known(two, "dogsx"));

    const auto cross = load("PFX U Y 1\nPFX U 0 un .\nSFX S Y 1\nSFX S 0 s .\n", "do/US\n");
    for (const char* w : {"undo", "dos", "undos"})
        EXPECT_TRUE(known(cross, w)) << w;
    const auto no_cross = load("PFX U Y 1\nPFX U 0 un .\nSFX S N 1\nSFX S 0 s .\n", "do/US\n");
    // Both rules must permit the cross product: here the prefix header says Y, but the suffix
    // header says N.
    EXPECT_FALSE(known(no_cross, "undos"));
    // The prefix alone is no word.
    EXPECT_FALSE(known(cross, "un"));

    const auto forbidden = load("FORBIDDENWORD !\nSFX S Y 1\nSFX S 0 s .\n", "bad/S!\n");
    // The forbidden flag sits on the stem and rules out the suffixed form as well.
    EXPECT_FALSE(known(forbidden, "bad"));
    EXPECT_FALSE(known(forbidden, "bads"));
}

TEST(AffixLookup, CaseHandling)
{
    EXPECT_EQ(case_shape("Paris"), CaseShape::Initial);
    EXPECT_EQ(case_shape("PARIS"), CaseShape::AllCapitals);
    EXPECT_EQ(case_shape("iPhone"), CaseShape::Mixed);
    EXPECT_EQ(case_shape("McDonald"), CaseShape::Mixed);
    // A single capital counts as Initial, although it would fit AllCapitals too.
    EXPECT_EQ(case_shape("A"), CaseShape::Initial);
    EXPECT_EQ(case_shape("123"), CaseShape::NoCapital);
    EXPECT_EQ(case_shape("كتاب"), CaseShape::NoCapital);
    EXPECT_EQ(capitalize_first_letter(""), "");
    // Upper-casing can lengthen the text: ß becomes the two letters SS.
    EXPECT_EQ(capitalize_first_letter("ßa"), "SSa");

    const auto lower = load("", "paris\n");
    // Initial and all-capital spellings may fall back to the lower-case stem, but a mixed one such
    // as pARIS may not. The fallback does not go the other way: paris does not find Paris.
    EXPECT_TRUE(word_known_any_case(lower, "Paris", {}));
    EXPECT_TRUE(word_known_any_case(lower, "PARIS", {}));
    EXPECT_FALSE(word_known_any_case(lower, "pARIS", {}));
    const auto upper = load("", "Paris\n");
    EXPECT_TRUE(word_known_any_case(upper, "PARIS", {}));
    EXPECT_FALSE(word_known_any_case(upper, "paris", {}));
}

// Drains the cursor until step returns false, copying each stem into an owned string.
std::vector<std::string> walk(const AffixDictionary& d, std::string_view prefix)
{
    auto cursor = word_list_lower_bound(d, prefix);
    std::vector<std::string> out;
    std::string_view stem;
    while (cursor.step(stem))
        out.emplace_back(stem);
    return out;
}

TEST(StemCursor, WalksStemsWithThePrefix)
{
    const auto d = load("", "b\napply\napple\n");
    EXPECT_EQ(walk(d, "appl"), (std::vector<std::string>{"apple", "apply"}));
    EXPECT_TRUE(walk(d, "apples").empty());
    // The sorted stems are apple, apply and b. "apples" sorts between the first two, so next is 1,
    // yet the walk is empty because apply does not start with the prefix.
    EXPECT_EQ(word_list_lower_bound(d, "apples").next, 1u);
    EXPECT_EQ(walk(d, ""), (std::vector<std::string>{"apple", "apply", "b"}));
    // A prefix beyond the last stem gives next equal to the stem count.
    EXPECT_EQ(word_list_lower_bound(d, "zz").next, 3u);
}

TEST(StemCursor, ExpandsEveryForm)
{
    const auto cross = load("PFX U Y 1\nPFX U 0 un .\nSFX S Y 1\nSFX S 0 s .\n", "do/US\n");
    // The comparison is order-sensitive: the stem comes first, then the suffixed form, the
    // prefixed form and the one with both.
    EXPECT_EQ(expand_word_forms(cross, "do"), (std::vector<std::string>{"do", "dos", "undo", "undos"}));
    const auto no_cross = load("PFX U Y 1\nPFX U 0 un .\nSFX S N 1\nSFX S 0 s .\n", "do/US\n");
    EXPECT_EQ(expand_word_forms(no_cross, "do"), (std::vector<std::string>{"do", "dos", "undo"}));
    const auto two = load("SFX A Y 1\nSFX A 0 s/B .\nSFX B Y 1\nSFX B 0 x .\n", "cat/A\n");
    EXPECT_EQ(expand_word_forms(two, "cat"), (std::vector<std::string>{"cat", "cats", "catsx"}));
    const auto e = load("SFX E Y 1\nSFX E y ies [^aeiou]y\nFORBIDDENWORD !\n", "fly/E\nplay/E\nbad/!\nplain\n");
    EXPECT_EQ(expand_word_forms(e, "fly"), (std::vector<std::string>{"fly", "flies"}));
    // play has flag E, but its vowel before y fails the rule's condition, so only the stem is
    // left.
    EXPECT_EQ(expand_word_forms(e, "play"), (std::vector<std::string>{"play"}));
    EXPECT_EQ(expand_word_forms(e, "plain"), (std::vector<std::string>{"plain"}));
    // A forbidden stem and an absent one give the same empty result.
    EXPECT_TRUE(expand_word_forms(e, "bad").empty());
    EXPECT_TRUE(expand_word_forms(e, "missing").empty());
}

}
}
