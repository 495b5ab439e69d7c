#include "doc/link_target.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::doc {
namespace {

TEST(IsSafeLinkTarget, WebMailAndRelativeTargetsOnly)
{
    struct Case {
        std::string_view target;
        bool safe;
    };
    const Case cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a?b#c", true},
        {"MAILTO:someone@example.com", true},
        {"report.docx", true},
        {"#bookmark", true},
        {"../up/file.html", true},
        {"1abc:x", true},       // no scheme: it must start with a letter
        {"\xC3\xA9:x", true},   // nor may it hold other than ASCII
        {"a b:c", false},       // blanks go first: the scheme is "ab"
        {"", false},
        {"   ", false},
        {"//host/share", false},
        {"\\\\host\\share", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {"java\tscript:alert(1)", false},
        {"jav\na\rscript:alert(1)", false},
        {" \x01https://ok", true},
        {"ftp://example.com", false},
        {"HtTpS:x", true},
        {"h t\ttp:x", true},       // blanks inside the scheme go too
        {"httpsx:a", false},        // a scheme that only begins like an allowed one
        {"mailtox:a", false},
        {":x", true},               // an empty scheme is none
        {"/\\host", false},
        {"/", true},
        {"a:/\x01/b", false},      // a scheme of its own, whatever follows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target));
        EXPECT_EQ(is_safe_link_target(c.target), c.safe);
    }
}

TEST(StripBlankAndControl, RemovesEverythingUpToSpaceAndDelete)
{
    EXPECT_EQ(strip_blank_and_control(" a\tb\x7F" "c\n\xC3\xA9 "), "abc\xC3\xA9");
}

}
}
