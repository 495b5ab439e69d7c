/*
 * These tests take hyphenation from its raw inputs to the final break offsets: pattern text,
 * packed dictionary data and per-language syllable rules on one side, the filter for user options
 * on the other. Words enter the rules as code points made by chars(), so a break of n lies before
 * the character with index n, whatever its size in bytes. The pattern set gives digits per gap,
 * and the odd gaps are the breaks. The dictionary instead keeps one bit per break position. Only
 * the English pattern test needs an installed file and skips without it.
 */
#include "proof/hyphen/hyphen_dictionary.h"
#include "proof/hyphen/hyphenator.h"
#include "proof/hyphen/liang_patterns.h"
#include "proof/hyphen/syllable_rules.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace calvera::proof::hyphen {
namespace {

// Decodes UTF-8 one scalar at a time. The index moves on by the decoded length, so offsets in the
// result count characters, not bytes.
std::vector<char32_t> chars(std::string_view s)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto d = base::utf8::decode(s, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

using Points = std::vector<std::uint32_t>;

TEST(LiangPatterns, ReadsPatternAndExceptionBlocks)
{
    // Digits do not count towards a pattern's length: ".hy3ph" with its dot and "hen5at" both come
    // to five, which is the longest here. The comments after "%" and the "\r\n" ending must leave
    // no trace in the count of ten.
    const auto set = parse_liang_patterns("% comment line\n"
                                          "\\patterns{ % the patterns\r\n"
                                          ".hy3ph hy3ph he2n hena4 hen5at 1na n2at 1tio 2io o2n\n"
                                          "}\n"
                                          "\\hyphenation{ be-zach ta-ble\n"
                                          "}\n"
                                          "1-1\n");
    EXPECT_EQ(set.pattern_count(), 10u);
    EXPECT_EQ(set.longest(), 5u);
    ASSERT_NE(set.exception("bezach"), nullptr);
    EXPECT_EQ(*set.exception("bezach"), (Points{2}));
    EXPECT_EQ(*set.exception("table"), (Points{2}));
    EXPECT_NE(set.exception("11"), nullptr);  // outside any block, a token with "-" is an exception

    // Patterns are stored under letter codes, so the key has to be built from the codes this set
    // gave out. A pattern of four letters has five digits, one for each gap including both ends;
    // the 3 of "hy3ph" sits at index 2.
    const std::uint8_t h = set.code_of('h'), y = set.code_of('y'), p = set.code_of('p');
    const std::uint8_t codes[] = {h, y, p, h};
    const auto digits = set.find(pattern_key(codes));
    EXPECT_EQ(std::vector<std::uint8_t>(digits.begin(), digits.end()), (std::vector<std::uint8_t>{0, 0, 3, 0, 0}));

    // The highest digit wins in each gap. Gap 6 gets 5 from "hen5at" over 2 from "n2at", gap 7
    // gets 4 from "hena4" over 1 from "1tio", and gap 5 gets 2 from "he2n" over 1 from "1na".
    const auto gaps = liang_gap_values(set, chars("hyphenation"));
    ASSERT_TRUE(gaps);
    std::vector<std::uint32_t> odd;
    // The first and last gaps lie outside the word, so an odd digit there is no break.
    for (std::uint32_t k = 1; k + 1 < gaps->size(); ++k) {
        if ((*gaps)[k] % 2 == 1)
            odd.push_back(k);
    }
    EXPECT_EQ(odd, (Points{2, 6}));  // hy-phen-ation: "hena4" and "he2n" outweigh "1tio" and "1na"
    // A word of n letters has n + 1 gaps, so the empty word still has one.
    EXPECT_EQ(liang_gap_values(set, chars(""))->size(), 1u);
    // The z of "be-zach" does not help, as exceptions give their letters no codes.
    EXPECT_FALSE(liang_gap_values(set, chars("hyphenzz")));  // z has no code
}

TEST(LiangPatterns, StoresExceptionsAsWritten)
{
    struct Case {
        std::string_view token;
        std::string_view word;
        Points positions;
    };
    // A hyphen at either end gives no position, two in a row give one, and letters are folded to
    // lower case. "a--b" thus becomes "ab" with the single position 1.
    const Case cases[] = {
        {"be-zach", "bezach", {2}}, {"ab-", "ab", {}}, {"-ab", "ab", {}}, {"a--b", "ab", {1}}, {"Ta-Ble", "table", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        // Three cases share the word "ab", so a set kept between them could answer with an earlier
        // case's entry.
        LiangPatternSet set;
        add_hyphenation_exception(set, c.token);
        ASSERT_NE(set.exception(c.word), nullptr);
        EXPECT_EQ(*set.exception(c.word), c.positions);
    }
}

TEST(LiangPatterns, DropsWhatDoesNotFit)
{
    LiangPatternSet set;
    add_liang_pattern(set, "abcdefghijklmnopqrstu");  // 21 letters
    EXPECT_EQ(set.pattern_count(), 0u);
    EXPECT_EQ(set.longest(), 0u);
    // Codes start at 2, so the 21 letters a to u take 2 to 22 and the next free one is 23.
    EXPECT_EQ(set.next_code(), 23);  // the dropped pattern's letters keep their codes

    // Codes 2 to 62: after 61 letters a pattern with a new one is dropped.
    set = LiangPatternSet{};
    // Each round adds one new letter in a pattern of its own, so the letter codes run out after
    // exactly 61 patterns.
    for (char32_t c = 0x400; c < 0x400 + 61; ++c) {
        std::string token;
        base::utf8::append(token, c);
        add_liang_pattern(set, token + "1");
    }
    EXPECT_EQ(set.pattern_count(), 61u);
    add_liang_pattern(set, "a1");
    EXPECT_EQ(set.pattern_count(), 61u);
    // Code 0 means the letter has none: the refused pattern left nothing behind.
    EXPECT_EQ(set.code_of('a'), 0);
}

TEST(SyllableRules, BreakAsEachLanguageSays)
{
    struct Case {
        std::string_view word;
        Points (*rule)(std::span<const char32_t>);
        Points breaks;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    auto tr = [](std::span<const char32_t> w) { return turkish_syllable_breaks(w); };
    auto ru = [](std::span<const char32_t> w) { return russian_syllable_breaks(w); };
    auto bg = [](std::span<const char32_t> w) { return bulgarian_break_points(w); };
    // Some letters must stay together: "подъезд" breaks after the hard sign at 4, and "ходжа"
    // before the pair "дж" at 2. A digit, a hyphen or a capital in these words yields no breaks at
    // all, as with "ev1", "ма-ма" and "Мама".
    const Case cases[] = {
        {"kitaplık", tr, {2, 5}}, {"saat", tr, {2}},   {"a", tr, {}},       {"ev1", tr, {}},
        {"сестра", ru, {3}},      {"война", ru, {3}},  {"подъезд", ru, {4}}, {"поэт", ru, {2}},
        {"мама", ru, {2}},        {"МАМА", ru, {}},    {"мак", ru, {}},
        {"мама", bg, {2}},        {"добро", bg, {2}},  {"ходжа", bg, {2}},   {"шофьор", bg, {2}},
        {"поет", bg, {2}},        {"сън", bg, {}},     {"Мама", bg, {}},     {"ма-ма", bg, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.rule(chars(c.word)), c.breaks);
    }
}

TEST(HyphenationPoints, AppliesTheOptionsToEachRun)
{
    if (!language_patterns(HyphenLang::English))
        GTEST_SKIP() << "the English pattern file is not installed";
    // Words need at least five letters, two of them must stay on each side of a break, and
    // capitalised words are allowed.
    const HyphenationOptions options{5, 2, 2, true};
    struct Case {
        std::string_view text;
        HyphenationOptions options;
        std::vector<std::size_t> points;
    };
    const Case cases[] = {
        {"", options, {}},
        {"a", options, {}},
        {"hyphenation", options, {2, 6}},
        {"well-known", options, {}},           // two runs of four and five letters; never at the hyphen
        {"NASA", options, {}},
        {"UNESCO", {2, 1, 1, true}, {}},       // all capitals, whatever the options
        {"Computer", {5, 2, 2, false}, {}},    // capitalised, not allowed
        {"Computer", options, {3, 6}},
        {"don't", {2, 1, 1, true}, {}},        // never next to the apostrophe
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hyphenation_points(c.text, c.options, HyphenLang::English), c.points);
    }
    // A Latin word in Russian text goes the English way; a Cyrillic one by the Russian rule.
    EXPECT_EQ(hyphenation_points("hyphenation", options, HyphenLang::Russian), (std::vector<std::size_t>{2, 6}));
    // The offset counts characters: 3 here, although the three letters before it take six bytes.
    EXPECT_EQ(hyphenation_points("сестра", {2, 2, 2, true}, HyphenLang::Russian), (std::vector<std::size_t>{3}));
    // The language part alone decides, in either case and with either separator. No tag counts as
    // English, an unknown one as Other.
    EXPECT_EQ(hyphen_language("de-AT"), HyphenLang::German);
    EXPECT_EQ(hyphen_language("FR_ca"), HyphenLang::French);
    EXPECT_EQ(hyphen_language(std::nullopt), HyphenLang::English);
    EXPECT_EQ(hyphen_language("xx"), HyphenLang::Other);
}

TEST(FallbackSyllables, BreaksBetweenSyllablesAndKeepsSilentEndings)
{
    struct Case {
        std::string_view word;
        Points breaks;
    };
    const Case cases[] = {
        {"banana", {2, 4}},   // V-CV
        {"matter", {3}},      // doubled consonant
        {"cable", {}},        // a break before "le" would leave only the silent "e"
        {"window", {3}},      // VC-CV
        {"abc", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(fallback_syllable_breaks(chars(c.word)), c.breaks);
    }
    EXPECT_EQ(polish_syllable_breaks(chars("karta")), (Points{3}));
    EXPECT_EQ(polish_syllable_breaks(chars("panna")), (Points{3}));
}

// Negative window bits make zlib write a bare deflate stream, without header or checksum, which is
// the form the loader inflates.
std::vector<std::uint8_t> deflate_raw(std::string_view data)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound is asked for after the init, as it depends on the stream's settings. It leaves
    // room for one Z_FINISH call to end the stream.
    std::vector<std::uint8_t> out(deflateBound(&z, data.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(HyphenDictionary, LoadsFrontCodedEntries)
{
    using namespace std::string_literals;
    // An entry is a byte telling how much of the previous entry to reuse, then the rest up to the
    // newline. The byte is joined on separately because "\x01" directly followed by "b" or "a"
    // would be read as one longer hex escape.
    const std::string data = "QVHYPH1\n"s + '\0' + "a-back\n" + '\x01' + "b-a-cus-es\n" + '\x01' + "aron\n";
    // The loader does not check the order; only the sorted list below is searched.
    const auto d = load_hyphen_dictionary(deflate_raw(data));
    ASSERT_TRUE(d) << d.error();
    ASSERT_EQ(d->size(), 3u);
    EXPECT_EQ(hyphen_dictionary_key(*d, 0), "aback");
    EXPECT_EQ(d->masks[0], 1u << 1);
    EXPECT_EQ(hyphen_dictionary_key(*d, 1), "abacuses");
    // "a" from "a-back" plus "b-a-cus-es" gives "ab-a-cus-es", so bits 2, 3 and 6 are set.
    EXPECT_EQ(d->masks[1], (1u << 2) | (1u << 3) | (1u << 6));
    EXPECT_EQ(hyphen_dictionary_key(*d, 2), "aaron");
    EXPECT_EQ(d->masks[2], 0u);

    // The reused part counts hyphens too: four characters of "a-back" are "a-ba", and with "-cus"
    // they make "a-ba-cus", bits 1 and 3.
    const auto sorted = parse_hyphen_dictionary("QVHYPH1\n"s + '\0' + "aa-ron\n" + '\x01' + "-back\n" + '\x04' + "-cus\n");
    ASSERT_TRUE(sorted);
    EXPECT_EQ(hyphen_dictionary_lookup(*sorted, "aaron"), std::optional<std::uint64_t>(1u << 2));
    EXPECT_EQ(hyphen_dictionary_lookup(*sorted, "abacus"), std::optional<std::uint64_t>((1u << 1) | (1u << 3)));
    // The lookup wants the whole key in its exact case; neither a capital nor a mere prefix
    // matches.
    EXPECT_FALSE(hyphen_dictionary_lookup(*sorted, "Aaron"));
    EXPECT_FALSE(hyphen_dictionary_lookup(*sorted, "aaro"));
    // The header with its newline is a complete, empty dictionary. Without the newline it is
    // refused as a bad header.
    EXPECT_EQ(parse_hyphen_dictionary("QVHYPH1\n")->size(), 0u);
}

TEST(HyphenDictionary, RefusesBrokenData)
{
    using namespace std::string_literals;
    struct Case {
        std::string data;
        std::string_view message;
    };
    // The prefix 5 asks for more than the two characters of "ab". An entry without its newline,
    // even one that ends right after the prefix byte, counts as truncated.
    const Case cases[] = {
        {"QVHYPH1", "hyphenation dictionary: bad header"},
        {"QVHYPH1\n"s + '\0' + "ab\n" + '\x05' + "c\n", "hyphenation dictionary: bad prefix"},
        {"QVHYPH1\n"s + '\0' + "ab", "hyphenation dictionary: truncated"},
        {"QVHYPH1\n"s + '\0', "hyphenation dictionary: truncated"},
        {"QVHYPH1\n"s + '\0' + "a\xFF\n", "hyphenation dictionary: bad utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto d = parse_hyphen_dictionary(c.data);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error(), c.message);
    }
    const std::uint8_t junk[] = {0xFF, 0xFF, 0xFF};
    const auto d = load_hyphen_dictionary(junk);
    ASSERT_FALSE(d);
    EXPECT_TRUE(d.error().starts_with("hyphenation dictionary: inflate failed: "));
}

TEST(BreakFilter, KeepsWhatTheSettingsAllow)
{
    const auto text = chars("ab Abcd ABCD abcdef");
    const WordTables t = word_tables(text);
    // The words start at 0, 3, 8 and 13. Offset 2 is the end of "ab", so it never survives, and 9
    // and 10 fall in the all-capitals word, which is refused under each of these settings.
    const std::vector<std::size_t> all = {1, 2, 4, 5, 6, 9, 10, 14, 15, 16, 17, 18};
    EXPECT_EQ(filter_hyphenation_breaks(all, text, t, {0, 1, 1, true}), (std::vector<std::size_t>{1, 4, 5, 6, 14, 15, 16, 17, 18}));
    // Only "abcdef" has five letters; 14 would leave one letter before the break and 18 one after
    // it.
    EXPECT_EQ(filter_hyphenation_breaks(all, text, t, {5, 2, 2, true}), (std::vector<std::size_t>{15, 16, 17}));
    // With capitalised words disallowed, "Abcd" loses 4, 5 and 6, while the two-letter "ab" still
    // meets the minimum length.
    EXPECT_EQ(filter_hyphenation_breaks(all, text, t, {2, 1, 1, false}), (std::vector<std::size_t>{1, 14, 15, 16, 17, 18}));
}

}
}
