#include "layout/para/break_opportunities.h"

#include <gtest/gtest.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace {

using Breaks = std::vector<std::size_t>;

Breaks breaks_of(std::string_view text, bool kinsoku, bool word_wrap)
{
    return analyse_breaks(text, kinsoku, word_wrap).breaks;
}

std::vector<TextRange> keep_ranges_of(std::string_view text) { return analyse_breaks(text, true, true).keep_ranges; }

bool has(const Breaks& breaks, std::size_t p) { return std::find(breaks.begin(), breaks.end(), p) != breaks.end(); }

TEST(BreakOpportunities, UnicodeRulesWithPathsKeptWhole)
{
    struct Case {
        std::string text;
        Breaks breaks;
        const char* why;
    };
    const Case cases[] = {
        {"one two", {4}, "after the space; never at the end of the text"},
        {"see usr/local/bin now", {4, 18}, "no break after a slash followed by a letter"},
        {"2024/12/31 x", {11}, "nor by a digit"},
        {"either/ or", {8}, "a space after the slash allows a break after the space"},
        {"ab\u200Bcd", {5}, "a zero-width space allows a break after it"},
        {"ab\u00A0cd ef", {7}, "a no-break space allows none on either side"},
        {"", {}, "empty text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(breaks_of(c.text, true, true), c.breaks);
    }
}

// ICU's line iterator over the text, the end of the text left out.
Breaks icu_line_breaks(UBreakIterator* it, const std::string& text)
{
    Breaks out;
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    ubrk_setUText(it, ut, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    for (int32_t p = ubrk_next(it); p != UBRK_DONE; p = ubrk_next(it)) {
        if (static_cast<std::size_t>(p) < text.size())
            out.push_back(static_cast<std::size_t>(p));
    }
    utext_close(ut);
    return out;
}

// Plain prose skips ICU's state machine; it must break exactly where ICU does.
TEST(BreakOpportunities, PlainProseBreaksAsTheUnicodeRules)
{
    // Letters, digits, separators, quotes, space, exclamation marks, an Arabic letter and the Arabic comma.
    const std::vector<std::string> symbols = {"a", "Z", "7", ",", ".", ":", ";", "'", "\"", " ", "!", "?",
                                              "\u0628", "\u060C"};
    std::vector<std::string> texts;
    for (std::size_t length = 1; length <= 4; ++length) {
        std::size_t total = 1;
        for (std::size_t i = 0; i < length; ++i)
            total *= symbols.size();
        for (std::size_t k = 0; k < total; ++k) {
            std::string text;
            for (std::size_t i = 0, x = k; i < length; ++i, x /= symbols.size())
                text += symbols[x % symbols.size()];
            texts.push_back(text);
        }
    }
    std::mt19937 random(7);
    const std::vector<std::string> wide = {"a", "y", "B", "Z", "0", "9", " ", ",", ".", ":", ";", "'", "\"", "!",
                                           "?", "\u0627", "\u0644", "\u064A", "\u0640", "\u060C"};
    for (int t = 0; t < 2000; ++t) {
        std::string text;
        const std::size_t length = random() % 120;
        for (std::size_t i = 0; i < length; ++i)
            text += wide[random() % wide.size()];
        texts.push_back(text);
    }
    texts.push_back("The quick brown fox, 3.5 times faster: \"Yes!\" it said; 'no?' .5 ,7 !a");
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::size_t mismatches = 0;
    for (const std::string& text : texts) {
        if (breaks_of(text, true, true) != icu_line_breaks(it, text) && ++mismatches <= 5)
            ADD_FAILURE() << "breaks differ from ICU's in \"" << text << "\"";
    }
    ubrk_close(it);
    EXPECT_EQ(mismatches, 0u);
}

TEST(BreakOpportunities, KinsokuKeepsClosingPunctuationOffTheLineStart)
{
    // これは。「テスト」です: each kana and ideograph is 3 bytes.
    const std::string text = "これは。「テスト」です";
    const std::size_t full_stop = 9, open_bracket = 12, close_bracket = 24, after_close = 27;
    Breaks on = breaks_of(text, true, true);
    EXPECT_FALSE(has(on, full_stop));      // U+3002 may not begin a line
    EXPECT_FALSE(has(on, open_bracket + 3));  // nothing ends right after U+300C
    EXPECT_FALSE(has(on, close_bracket));  // U+300D may not begin a line
    EXPECT_TRUE(has(on, after_close));
    for (std::size_t p : on)
        EXPECT_TRUE(kinsoku_allows(text, p)) << p;

    Breaks off = breaks_of(text, false, true);
    EXPECT_TRUE(has(off, full_stop));
    EXPECT_TRUE(has(off, close_bracket));
    EXPECT_TRUE(has(off, open_bracket + 3));
}

TEST(KinsokuAllows, BoundariesAndSets)
{
    const std::string text = "a。b「c";  // a=0, 。=1..4, b=4, 「=5..8, c=8
    struct Case {
        std::size_t pos;
        bool allowed;
    };
    const Case cases[] = {
        {0, true}, {1, false},  // before the full stop
        {2, true},              // inside a character
        {4, true}, {5, true},
        {8, false},             // right after the opening bracket
        {9, true},              // at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(kinsoku_allows(text, c.pos), c.allowed);
    }
}

TEST(BreakOpportunities, CharacterWrappingSplitsLatinButNotArabic)
{
    // "hello" then a space then the Arabic word سلام (four 2-byte letters).
    const std::string text = "hello \u0633\u0644\u0627\u0645";
    EXPECT_EQ(breaks_of(text, true, true), (Breaks{6}));
    Breaks off = breaks_of(text, true, false);
    EXPECT_EQ(off, (Breaks{1, 2, 3, 4, 6}));
}

TEST(BreakOpportunities, MyanmarTextGetsSyllableBreaks)
{
    // Three syllables without spaces: က (U+1000) + ာ, မ, and a final letter.
    const std::string text = "\u1000\u102C\u1019\u101C";
    Breaks breaks = breaks_of(text, true, true);
    EXPECT_TRUE(has(breaks, 6));
    EXPECT_TRUE(has(breaks, 9));
}

TEST(ArabicKeepRanges, CoverTheArabicSegments)
{
    // "ab " (0..3), سلام and its space (3..12), "cd" (12..14).
    const std::string text = "ab \u0633\u0644\u0627\u0645 cd";
    EXPECT_EQ(keep_ranges_of(text), (std::vector<TextRange>{{3, 12}}));
    EXPECT_TRUE(keep_ranges_of("plain text").empty());
}

TEST(MarkBreakClusters, TabsObjectsAndKeepRanges)
{
    auto make = [](ClusterKind kind, std::uint32_t start, std::uint32_t end) {
        Cluster c;
        c.kind = kind;
        c.start = start;
        c.end = end;
        c.break_after = true;  // stale value: marking sets every cluster
        return c;
    };
    std::vector<Cluster> clusters = {
        make(ClusterKind::Text, 0, 1), make(ClusterKind::Space, 1, 2), make(ClusterKind::Tab, 2, 3),
        make(ClusterKind::Text, 3, 5), make(ClusterKind::Text, 5, 7), make(ClusterKind::Object, 7, 10),
        make(ClusterKind::Text, 10, 11),
    };
    // A break at 5 falls strictly inside the keep range [3, 7); one at its end stays.
    mark_break_clusters(clusters, {2, 5, 7}, {{3, 7}});
    std::vector<bool> got;
    for (const Cluster& c : clusters)
        got.push_back(c.break_after);
    EXPECT_EQ(got, (std::vector<bool>{false, true, true, false, true, true, false}));
}

}
}
