// The navigation pane's search pieces that need no window: a match's snippet and the selection the
// search field takes.

#include "ui/panes/navigation_pane.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

TEST(NavSnippet, TakesContextAroundTheMatchOnCharacterBoundaries)
{
    const std::string line = "The quick brown fox jumps over the lazy dog and runs far away from the farm";
    struct Case {
        std::string text;
        std::size_t start, end;
        NavSnippet snippet;
    };
    const std::string arabic = "\u0643\u062a\u0627\u0628 " + std::string(40, 'x') + " match";  // 2-byte letters first
    const Case cases[] = {
        {line, 10, 15, {"The quick ", "brown", line.substr(15, 40)}},  // a start before 30: from 0
        {line, line.size() - 4, line.size(), {line.substr(line.size() - 34, 30), "farm", ""}},  // up to the end
        {arabic, arabic.size() - 5, arabic.size(), {arabic.substr(arabic.size() - 35, 30), "match", ""}},
        // A context start inside a two-byte letter moves back to the letter's start.
        {"\u0643\u062a\u0627\u0628" + std::string(29, 'y') + "hit", 37, 40,
         {"\u0628" + std::string(29, 'y'), "hit", ""}},
        {line, 20, 10, {line.substr(0, 20), "", line.substr(10, 40)}},  // a match running backwards is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(nav_snippet(c.text, c.start, c.end), c.snippet);
    }
}

TEST(NavQuery, TakesOneShortLineOfTheSelection)
{
    EXPECT_EQ(nav_query_from_selection("words"), std::optional<std::string>("words"));
    EXPECT_EQ(nav_query_from_selection(std::string(255, 'a')), std::optional<std::string>(std::string(255, 'a')));
    EXPECT_EQ(nav_query_from_selection(std::string(256, 'a')), std::nullopt);
    // 255 two-byte letters are 255 characters, not 510.
    std::string letters;
    for (int i = 0; i < 255; ++i)
        letters += "\u0628";
    EXPECT_EQ(nav_query_from_selection(letters), std::optional<std::string>(letters));
    EXPECT_EQ(nav_query_from_selection("two\nlines"), std::nullopt);
    EXPECT_EQ(nav_query_from_selection("carriage\rreturn"), std::nullopt);
    EXPECT_EQ(nav_query_from_selection(""), std::nullopt);
}

}
}
