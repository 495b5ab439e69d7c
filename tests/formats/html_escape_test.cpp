/*
 * Runs escape_html over a table of inputs and compares each result whole.
 */
#include "formats/html/html_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::formats::html {
namespace {

TEST(html_escape, replaces_markup_characters_and_keeps_the_rest)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // Form feed and 0x0E are dropped, while other control characters such as 0x01 pass through. An
    // existing reference is escaped again, since the input is plain text and not markup.
    const Case cases[] = {
        {"Bread & Butter", "Bread &amp; Butter"},
        {"<a href=\"x\">", "&lt;a href=&quot;x&quot;&gt;"},
        {"it's", "it's"},
        {"\f\x0e\r", "\r"},
        {"a\tb\nc\x01", "a\tb\nc\x01"},
        {"&amp;", "&amp;amp;"},
        {"\u0645\u0631\u062D\u0628\u0627 \u00E9", "\u0645\u0631\u062D\u0628\u0627 \u00E9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(escape_html(c.in), c.out);
    }
}

}
}
