/*
 * Lays out whole documents and checks what section and document settings do to the pages: header
 * choice, mirrored margins, page borders, odd-page starts and the reuse of cached paragraph
 * layouts. The tests build a Letter document, change its last section or settings, add paragraphs,
 * then call lay_out and read the resulting pages. Settings must be in place before lay_out runs.
 * Paragraphs ending in a form feed force page breaks, so page counts do not depend on how much
 * text fits.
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

// The first page does not borrow the primary header when a title page is asked for and no
// first-page header exists. It still reports the First set, with nothing in it.
TEST(PageDriver, TitlePageWithOnlyADefaultHeader)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    document.lastSection.headers.primary = add_part(document, doc::PartKind::Header, para({}));
    document.lastSection.titlePage = true;
    add(document, para({1, 12, 0, 0, true, "one\f"}));
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 2U);
    EXPECT_TRUE(layout.pages[0].header.empty());
    EXPECT_EQ(layout.pages[0].header_set, HeaderSetKind::First);
    EXPECT_FALSE(layout.pages[1].header.empty());
    EXPECT_EQ(layout.pages[1].header_set, HeaderSetKind::Primary);
}

TEST(PageDriver, MirrorMarginsWithGutter)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    document.settings.make_mut().mirrorMargins = true;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 36;
    document.lastSection.gutter = 18;
    add(document, para({1, 12, 0, 0, true, "one\f"}));
    add(document, para({1, 12, 0, 0, true, "two\f"}));
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 3U);
    // Odd pages start at the left margin plus the gutter, 72 + 18 = 90. On page two the margins
    // swap and the gutter goes to the other side, leaving the right margin's 36 as the left edge.
    const float expected[] = {90, 36, 90};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_FLOAT_EQ(layout.pages[p].body_rect.x, expected[p]);
        EXPECT_NEAR(runs(layout.pages[p].body).at(0)->origin.x, expected[p], 0.01);
    }
}

TEST(PageDriver, PageBordersFromThePageEdge)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    doc::Borders borders;
    // The border's space of 20 is measured down from the page's top edge, giving y = 20. With no
    // side borders the rule still stops 24 pt short of both page edges, so it ends at 612 - 24 =
    // 588.
    borders.top = doc::Border{doc::BorderStyle::Single, 1, std::nullopt, 20};
    document.lastSection.pageBorders = borders;
    document.lastSection.pgOffsetFrom = doc::PageBorderOffset::Page;
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    const auto& page = layout.pages.at(0);
    ASSERT_EQ(page.border_items, 1U);
    const auto* rule = page.body.at(0).get_if<Rule>();
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->from, (Point{24, 20}));
    EXPECT_EQ(rule->to, (Point{588, 20}));
}

TEST(PageDriver, OddPageSectionInsertsABlankPage)
{
    REQUIRE_FACE();
    struct Case {
        int pages_before;
        std::size_t pages;
        std::uint32_t first_number;
    };
    // After three pages the next number is 4, which is even, so an empty page comes first and the
    // section starts on 5. After four pages the next number is already 5 and nothing is inserted.
    for (const Case c : {Case{3, 5, 5}, Case{4, 5, 5}}) {
        doc::Document document = letter();
        for (int p = 0; p < c.pages_before; ++p) {
            doc::Paragraph paragraph = para({1, 12, 0, 0, true, p + 1 < c.pages_before ? "page\f" : "page"});
            if (p + 1 == c.pages_before) {
                auto e = paragraph.edit();
                // A section's properties sit on its last paragraph. They are copied before
                // lastSection.start becomes OddPage, so the odd-page start applies to the final
                // section only.
                e.section() = document.lastSection;
            }
            add(document, std::move(paragraph));
        }
        document.lastSection.start = doc::SectionStart::OddPage;
        add(document, para({}));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), c.pages) << "after " << c.pages_before << " pages";
        EXPECT_EQ(layout.pages.back().number, c.first_number);
        EXPECT_EQ(layout.pages.back().section, 1U);
        if (c.pages_before == 3) {
            EXPECT_TRUE(runs(layout.pages[3].body).empty());
        }
    }
}

TEST(PageDriver, CacheCountersAcrossLayouts)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    for (int i = 0; i < 20; ++i)
        add(document, para({3}));
    add(document, field_para("PAGE"));
    LayoutContext context;
    const DocLayout first = lay_out(document, context);
    const auto hits = context.cache_hits;
    const auto misses = context.cache_misses;
    const DocLayout second = lay_out(document, context);
    // If the first run made h hits and m misses, it made h + m lookups. The second run repeats
    // them as hits, so the total becomes h + (h + m) while the misses stay at m.
    EXPECT_EQ(context.cache_misses, misses);
    // Every call of the second run hits: as many as the first run made.
    EXPECT_EQ(context.cache_hits, hits + hits + misses);
    EXPECT_EQ(runs(first.pages[0].body)[0]->para, runs(second.pages[0].body)[0]->para);

    {
        auto& paragraph = *doc::make_block_mut(document.body[5]).paragraph();
        ASSERT_TRUE(doc::insert_text_in_paragraph(paragraph, 0, "more ", text_props()));
    }
    const auto before_edit = context.cache_misses;
    const DocLayout third = lay_out(document, context);
    // Changing one paragraph costs exactly one new layout. The first paragraph still points to the
    // same layout object as before the edit.
    EXPECT_EQ(context.cache_misses, before_edit + 1);
    EXPECT_EQ(runs(third.pages[0].body)[0]->para, runs(second.pages[0].body)[0]->para);
}

}
}
