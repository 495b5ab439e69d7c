/*
 * Checks how add_missing_quick_styles completes a document's style list in place, starting from
 * small lists made with doc_style. The tests cover which built-in styles are appended, what makes
 * an existing style count as present, and what is filled in on a style that matches.
 */
#include "doc/styles/builtin_styles.h"

#include "styles_builtin_fixtures.h"

#include "doc/styles/table_style.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

using namespace styles_builtin_fixtures;

TEST(AddMissingQuickStyles, AppendsTheQuickStylesADocumentLacks)
{
    std::vector<Style> styles = {doc_style("Normal", "Normal")};
    add_missing_quick_styles(styles);
    // Normal keeps its place and the additions follow in the order of the built-in sheet; Heading4
    // to Heading9 are not quick there, so they are left out.
    EXPECT_EQ(ids(styles), (std::vector<std::string>{"Normal", "NoSpacing", "Heading1", "Heading2", "Heading3",
                                                     "Title", "Subtitle", "SubtleEmphasis", "Emphasis",
                                                     "IntenseEmphasis", "Strong", "Quote", "IntenseQuote",
                                                     "SubtleReference", "IntenseReference", "BookTitle",
                                                     "ListParagraph"}));
    EXPECT_TRUE(styles[0].quick);
    EXPECT_EQ(styles[0].priority, 0u);
    const StyleSheet builtin = builtin_style_sheet();
    // An appended style is a full copy of the built-in one, not just its id and name.
    EXPECT_EQ(styles[2], *style_by_exact_id(builtin, "Heading1"));
}

TEST(AddMissingQuickStyles, MatchesByNameAndRespectsUserStyles)
{
    struct Case {
        const char* name;
        Style style;
        bool becomes_quick;
        bool heading1_appended;
    };
    // The lower-case name still matches Heading 1, whatever the id. A user style or a character
    // style of that name stops the append as well, but is not made quick itself.
    const Case cases[] = {
        {"builtin by other id", doc_style("Kop1", "heading 1"), true, false},
        {"user style by name", doc_style("Kop1", "heading 1", StyleKind::Paragraph, false), false, false},
        {"builtin of other kind", doc_style("Kop1", "Heading 1", StyleKind::Character), false, false},
        {"unrelated", doc_style("Other", "Other"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Style> styles = {c.style};
        add_missing_quick_styles(styles);
        EXPECT_EQ(styles[0].quick, c.becomes_quick);
        const bool appended = std::any_of(styles.begin(), styles.end(), [](const Style& s) { return s.id == "Heading1"; });
        EXPECT_EQ(appended, c.heading1_appended);
    }

    // A style whose id is the built-in style's display name also counts as present.
    std::vector<Style> styles = {doc_style("No Spacing", "Something else")};
    add_missing_quick_styles(styles);
    EXPECT_EQ(std::count_if(styles.begin(), styles.end(), [](const Style& s) { return s.id == "NoSpacing"; }), 0);
}

TEST(AddMissingQuickStyles, KeepsAnExistingPriority)
{
    Style strong = doc_style("Strong", "Strong", StyleKind::Character);
    strong.priority = 5;
    Style title = doc_style("Title", "Title");
    std::vector<Style> styles = {strong, title};
    add_missing_quick_styles(styles);
    EXPECT_EQ(styles[0].priority, 5u);
    EXPECT_TRUE(styles[0].quick);
    // Strong keeps its 5 although the built-in value is 22, while Title, given no priority here,
    // takes 10.
    EXPECT_EQ(styles[1].priority, 10u);
}

}
}
