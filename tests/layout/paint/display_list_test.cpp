/*
 * Checks how page content turns into draw items: an empty page, the width and dash of single
 * rules, and the order and dimming of a page's three lists. Rules go straight through
 * convert_page_item, while the page tests use page_overlay_items, which joins header, footer and
 * body into one list.
 */
#include "layout/paint/display_list.h"

#include "display_list_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;

TEST(DisplayList, EmptyPageGivesAnEmptyList)
{
    doc::Document doc;
    EXPECT_TRUE(page_overlay_items(doc, letter_page(1), {}).empty());
}

TEST(DisplayList, RuleWidthsAndDashes)
{
    struct Case {
        doc::BorderStyle style;
        float width;
        float drawn;
        Dash dash;
    };
    // Thin or unusable widths are raised to a floor that depends on the style: 0.1 becomes 1.5 for
    // Thick but 0.25 for Dotted, and NaN also ends at 0.25. A width of 2 passes unchanged.
    const Case cases[] = {
        {doc::BorderStyle::Thick, 0.1F, 1.5F, Dash::Solid},
        {doc::BorderStyle::Dotted, 0.1F, 0.25F, Dash::Dotted},
        {doc::BorderStyle::Single, 2, 2, Dash::Solid},
        {doc::BorderStyle::Single, std::numeric_limits<float>::quiet_NaN(), 0.25F, Dash::Solid},
        {doc::BorderStyle::DotDash, 1, 1, Dash::Dashed},
    };
    doc::Document doc;
    for (const Case& c : cases) {
        Rule rule;
        rule.border.style = c.style;
        rule.border.width = c.width;
        rule.from = {72, 100};
        rule.to = {540, 100};
        DrawList out;
        convert_page_item(doc, PageItem(rule), {}, {}, out, 1);
        ASSERT_EQ(out.size(), 1u);
        const Line* line = out[0].get_if<Line>();
        ASSERT_NE(line, nullptr);
        EXPECT_FLOAT_EQ(line->width, c.drawn);
        EXPECT_EQ(line->dash, c.dash);
        EXPECT_EQ(line->color, (doc::Rgb{0, 0, 0}));
        EXPECT_FALSE(line->background.has_value());
    }
}

TEST(DisplayList, ListsInOrderWithTheirDimming)
{
    doc::Document doc = document_with(doc::paragraph_from_text("ab", {}));
    LayoutPage page = letter_page(1);
    page.body.push_back(PageItem(Fill{{72, 72, 10, 10}, {1, 1, 1}}));
    page.header.push_back(PageItem(Fill{{72, 20, 10, 10}, {2, 2, 2}}));
    page.footer.push_back(PageItem(Fill{{72, 760, 10, 10}, {3, 3, 3}}));
    PageDrawOptions options;
    options.dim_body = true;
    DrawList out = page_overlay_items(doc, page, options);
    auto rects = items_of<Rect>(out);
    ASSERT_EQ(rects.size(), 3u);
    // Header comes first, then footer, then body, whatever order the page was filled in. Dimming
    // touches just the body, so the header keeps opacity 1.
    EXPECT_EQ(rects[0]->color, (doc::Rgb{2, 2, 2}));
    EXPECT_EQ(rects[0]->opacity, 1);
    EXPECT_EQ(rects[1]->color, (doc::Rgb{3, 3, 3}));
    EXPECT_EQ(rects[2]->color, (doc::Rgb{1, 1, 1}));
    EXPECT_FLOAT_EQ(rects[2]->opacity, 0.45F);
    EXPECT_EQ(rects[2]->flags, 0);
}

}
}
