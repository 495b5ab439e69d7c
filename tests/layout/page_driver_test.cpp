/*
 * Checks how the page driver fills pages from top to bottom: where the body starts, how paragraph
 * spacing combines, and where paragraphs split between pages. Documents are built from paragraphs
 * with a given line count and line height, then laid out in one call. The expected positions rest
 * on a Letter body from 72 to 720, which holds 54 lines of 12 pt.
 */
#include "layout/page_driver.h"

#include "page_driver_fixtures.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

TEST(PageDriver, EmptyBodyGivesOnePage)
{
    const DocLayout layout = lay_out(letter());
    ASSERT_EQ(layout.pages.size(), 1U);
    EXPECT_FLOAT_EQ(layout.pages[0].body_rect.y, 72);
    EXPECT_EQ(layout.pages[0].number, 1U);
}

TEST(PageDriver, HeaderBandPushesTheBody)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    const auto header = add_part(document, doc::PartKind::Header, para({1, 100}));
    // The header starts at 36 and is 100 pt tall, so it ends at 136, below the top margin of 72.
    // The body must start at the lower of the two.
    document.lastSection.headers.primary = header;
    document.lastSection.header = 36;
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 1U);
    EXPECT_FLOAT_EQ(layout.pages[0].body_rect.y, 136);
    const auto body = runs(layout.pages[0].body);
    ASSERT_EQ(body.size(), 1U);
    EXPECT_NEAR(body[0]->origin.y, 136, 0.01);
    const auto head = runs(layout.pages[0].header);
    ASSERT_EQ(head.size(), 1U);
    EXPECT_NEAR(head[0]->origin.y, 36, 0.01);
    EXPECT_EQ(layout.pages[0].header_part, header);
}

TEST(PageDriver, SpacingBetweenParagraphs)
{
    REQUIRE_FACE();
    struct Case {
        float after;
        float before;
        bool sum;
        float gap;
    };
    // Normally the larger of the two spacings wins, so 10 and 14 give 14. With sumParagraphSpacing
    // they add up to 24.
    for (const Case c : {Case{10, 6, false, 10}, Case{10, 14, false, 14}, Case{10, 14, true, 24},
                         Case{10, 6, true, 16}}) {
        doc::Document document = letter();
        document.settings.make_mut().sumParagraphSpacing = c.sum;
        add(document, para({1, 12, 0, c.after}));
        add(document, para({1, 12, c.before, 0}));
        const DocLayout layout = lay_out(document);
        const auto body = runs(layout.pages.at(0).body);
        ASSERT_EQ(body.size(), 2U);
        EXPECT_NEAR(body[1]->origin.y - (body[0]->origin.y + 12), c.gap, 0.01)
            << c.after << " then " << c.before << (c.sum ? " summed" : "");
    }
}

TEST(PageDriver, WidowAndOrphanControl)
{
    REQUIRE_FACE();
    struct Case {
        int filler;  // lines before the paragraph of five
        bool widow;
        std::uint64_t first_page_lines;  // of the five
    };
    for (const Case c : {Case{50, true, 3}, Case{50, false, 4}, Case{53, true, 0}, Case{53, false, 1}}) {
        doc::Document document = letter();
        add(document, para({c.filler}));
        add(document, para({5, 12, 0, 0, c.widow}));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 2U);
        const auto first = runs(layout.pages[0].body);
        std::uint64_t on_first = 0;
        // Only the filler is on page one when the whole paragraph moved on, so the count stays 0.
        if (first.size() == 2)
            on_first = first[1]->end_line - first[1]->first_line;
        EXPECT_EQ(on_first, c.first_page_lines) << c.filler << (c.widow ? " with" : " without") << " widow control";
        const auto second = runs(layout.pages[1].body);
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(second.back()->end_line, 5U);
        EXPECT_NEAR(second.front()->origin.y, 72, 0.01);
    }
}

TEST(PageDriver, LineTallerThanTheBodyIsPlaced)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    add(document, para({2, 1000}));
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    // A line of 1000 pt fits no body, so each one is placed on a page of its own instead of being
    // pushed on forever. The last paragraph then needs a third page.
    ASSERT_EQ(layout.pages.size(), 3U);
    for (const auto& page : layout.pages)
        EXPECT_EQ(runs(page.body).size(), 1U);
}

}
}
