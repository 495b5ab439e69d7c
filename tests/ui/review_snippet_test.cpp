// The review panes' excerpt label: how it wraps and orders a text of either direction with the
// match marked.

#include "ui/chrome/review_snippet.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace calvera::ui {
namespace {

TEST(SnippetDisplayText, AddsTheEllipsesAndFindsTheMatch)
{
    const SnippetText text = snippet_display_text(ReviewExcerpt{"one\ntwo ", "three", " four", true, true});
    EXPECT_EQ(text.text, "\xe2\x80\xa6 one two three four \xe2\x80\xa6");
    EXPECT_EQ(text.text.substr(text.match_begin, text.match_end - text.match_begin), "three");
}

// Every character 10 points wide; a match piece 1 point wider, as the heavier face is.
float fixed_measure(std::string_view text, bool, bool in_match)
{
    std::size_t chars = 0;
    for (const char c : text)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 10.0f * static_cast<float>(chars) + (in_match ? 1 : 0);
}

std::string row_text(const SnippetRow& row)
{
    std::string out;
    for (const SnippetItem& item : row.items)
        out += (out.empty() ? "" : "|") + item.text + (item.in_match ? "*" : "");
    return out;
}

TEST(LayoutSnippet, WrapsAtSpacesOfTheParagraphDirectionAndMarksTheMatch)
{
    const std::string alif_ba = "\xd8\xa7\xd8\xa8";  // اب
    const std::string jim_dal = "\xd8\xac\xd8\xaf";  // جد
    struct Case {
        std::string text;
        std::string matched;
        bool rtl;
        float width;
        std::vector<std::string> rows;  // pieces in visual order, "*" after those in the match
    };
    const Case cases[] = {
        {"aa bb cc dd", "bb cc", false, 1000, {"aa|bb*|cc*|dd"}},
        // The match spans the break: both rows carry part of it.
        {"aa bb cc dd", "bb cc", false, 55, {"aa|bb*", "cc*|dd"}},
        // A word wider than the row takes a row of its own, with no empty row before it.
        {"averyveryverylongword x", "x", false, 50, {"averyveryverylongword", "x*"}},
        // Arabic reads from the right: the first word is the rightmost piece.
        {alif_ba + " " + jim_dal, jim_dal, true, 1000, {jim_dal + "*|" + alif_ba}},
        // A Latin phrase inside Arabic keeps its own order and never breaks at its inner space.
        {alif_ba + " ab cd " + jim_dal, "cd", true, 80, {"ab|cd*|" + alif_ba, jim_dal}},
        // A piece is cut where the match begins inside it.
        {"abcdef", "def", false, 1000, {"abc|def*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.width));
        SnippetText text{c.text, c.text.find(c.matched), c.text.find(c.matched) + c.matched.size()};
        const SnippetLayout layout = layout_snippet(text, c.rtl, c.width, 5, fixed_measure);
        ASSERT_EQ(layout.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(row_text(layout.rows[i]), c.rows[i]) << "row " << i;
            const bool has_match = row_text(layout.rows[i]).find('*') != std::string::npos;
            EXPECT_EQ(layout.rows[i].match.has_value(), has_match) << "row " << i;
        }
    }
}

TEST(LayoutSnippet, TheMatchBandSpansItsPiecesOnTheRow)
{
    const std::string text = "aa bb cc dd";
    const SnippetLayout layout = layout_snippet({text, 3, 8}, false, 1000, 5, fixed_measure);
    ASSERT_EQ(layout.rows.size(), 1u);
    ASSERT_TRUE(layout.rows[0].match);
    // "aa" 20, space 5, "bb" 21, space 5, "cc" 21.
    EXPECT_FLOAT_EQ(layout.rows[0].match->first, 25);
    EXPECT_FLOAT_EQ(layout.rows[0].match->second, 25 + 21 + 5 + 21);
    EXPECT_FLOAT_EQ(layout.rows[0].width, 20 + 5 + 21 + 5 + 21 + 5 + 20);
}

TEST(LayoutSnippet, AnEmptyTextIsOneEmptyRow)
{
    const SnippetLayout layout = layout_snippet({}, false, 100, 5, fixed_measure);
    ASSERT_EQ(layout.rows.size(), 1u);
    EXPECT_TRUE(layout.rows[0].items.empty());
}

TEST(SnippetDirection, FollowsTheFirstLetterElseTheInterface)
{
    EXPECT_TRUE(snippet_direction("\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8 book", false));
    EXPECT_FALSE(snippet_direction("book \xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8", true));
    EXPECT_TRUE(snippet_direction("12 - 3", true));
    EXPECT_FALSE(snippet_direction("12 - 3", false));
}

}
}
