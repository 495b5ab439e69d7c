/*
 * Drives the page flow state directly, without laying out a document. begin_page reads the section
 * and the flow's pending state, appends a page with its borders and column separators, and sets
 * the cursor and the bottom limits. apply_vertical_alignment later shifts the items already on the
 * page by the space left between the cursor and the limit. Tests therefore set up the section and
 * flow first, call begin_page, and only then place or align content.
 */
#include "layout/page_flow.h"

#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::layout {
namespace {

doc::Border side(float width, float space)
{
    doc::Border border;
    border.style = doc::BorderStyle::Single;
    border.width = width;
    border.space = space;
    return border;
}

// Item i must exist and be a Rule, since the result of get_if is dereferenced unchecked.
const Rule& rule_at(const LayoutPage& page, std::size_t i) { return *page.body.at(i).get_if<Rule>(); }

struct PageFlowTest : testing::Test {
    doc::SectionProps section;  // Letter, one-inch margins
    PageFlow flow;

    // The flow holds a pointer to the section, so a test can change the section between two
    // begin_page calls and the next page picks it up.
    PageFlowTest() { flow.section = &section; }
};

TEST_F(PageFlowTest, OpensAPageWithItsBodyRectangle)
{
    begin_page(flow, 4, 72);
    ASSERT_EQ(flow.pages.size(), 1u);
    const LayoutPage& page = flow.pages[0];
    EXPECT_EQ(page.number, 1u);
    EXPECT_EQ(page.first_block, 4u);
    EXPECT_EQ(page.body_rect, (Rect{72, 72, 468, 648}));
    EXPECT_EQ(page.width, 612);
    EXPECT_EQ(page.height, 792);
    EXPECT_TRUE(page.body.empty());
    EXPECT_EQ(flow.cursor_y, 72);
    EXPECT_EQ(flow.body_bottom, 720);
    EXPECT_EQ(flow.limit_bottom, 720);
    EXPECT_EQ(flow.page_marks, (std::vector<std::uint64_t>{0}));
    EXPECT_TRUE(flow.section_started);

    // A header band pushes the body down; a gutter moves it right.
    section.gutter = 18;
    begin_page(flow, 9, 136);
    // The gutter of 18 moves x to 90 and narrows the body to 450. The bottom stays at 720, so the
    // height is 720 - 136 = 584.
    EXPECT_EQ(flow.pages[1].body_rect, (Rect{90, 136, 450, 584}));
    EXPECT_EQ(flow.pages[1].number, 2u);
}

TEST_F(PageFlowTest, FooterBandRaisesTheBodyBottomButLeavesThirtySixPoints)
{
    struct Case {
        float footer_top;
        float body_top;
        float bottom;
    };
    // The expected bottoms follow min(720, max(footer_top, body_top + 36)). For a footer at 90 and
    // a body at 72 that is max(90, 108) = 108.
    const Case cases[] = {
        {kNoFooterTop, 72, 720},
        {700, 72, 700},
        {90, 72, 108},    // the body keeps 36 pt
        {90, 700, 720},   // but never reaches below the bottom margin
        {std::numeric_limits<float>::quiet_NaN(), 72, 108},  // max passes over a NaN
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.footer_top);
        PageFlow fresh;
        fresh.section = &section;
        fresh.footer_top = c.footer_top;
        begin_page(fresh, 0, c.body_top);
        EXPECT_EQ(fresh.body_bottom, c.bottom);
    }
}

TEST_F(PageFlowTest, PageBordersFromThePageEdge)
{
    section.pageBorders = doc::Borders{};
    section.pageBorders->top = side(1, 20);
    section.pgOffsetFrom = doc::PageBorderOffset::Page;
    begin_page(flow, 0, 72);
    const LayoutPage& page = flow.pages[0];
    ASSERT_EQ(page.body.size(), 1u);
    EXPECT_EQ(page.border_items, 1u);
    // Body content starts after the border items, so its first index equals their count.
    EXPECT_EQ(flow.first_body_item, 1u);
    EXPECT_EQ(rule_at(page, 0).from, (Point{24, 20}));
    EXPECT_EQ(rule_at(page, 0).to, (Point{588, 20}));
}

// Spaces are measured outward from the text area: 72 - 4 = 68 for the top, 720 + 4 = 724 for the
// bottom and 540 + 10 = 550 for the right. The top rule starts at x = 72 because the left side has
// no width, while the right rule runs from the top rule to the bottom one.
TEST_F(PageFlowTest, PageBordersFromTheTextInSideOrder)
{
    section.pageBorders = doc::Borders{};
    section.pageBorders->top = side(1, 4);
    section.pageBorders->bottom = side(1, 4);
    section.pageBorders->left = side(0, 4);  // no width: does not count
    section.pageBorders->right = side(2, 10);
    begin_page(flow, 0, 72);
    const LayoutPage& page = flow.pages[0];
    ASSERT_EQ(page.border_items, 3u);
    EXPECT_EQ(rule_at(page, 0).from, (Point{72, 68}));   // top
    EXPECT_EQ(rule_at(page, 1).from, (Point{72, 724}));  // bottom
    EXPECT_EQ(rule_at(page, 2).from, (Point{550, 68}));  // right
    EXPECT_EQ(rule_at(page, 2).to, (Point{550, 724}));
    EXPECT_EQ(rule_at(page, 2).border.width, 2);
}

TEST_F(PageFlowTest, PageBorderDisplayByPageOfTheSection)
{
    section.pageBorders = doc::Borders{};
    section.pageBorders->top = side(1, 4);
    for (const auto display : {doc::PageBorderDisplay::FirstPage, doc::PageBorderDisplay::NotFirstPage}) {
        section.pgDisplay = display;
        PageFlow fresh;
        fresh.section = &section;
        begin_page(fresh, 0, 72);
        begin_page(fresh, 1, 72);
        const bool first = display == doc::PageBorderDisplay::FirstPage;
        EXPECT_EQ(fresh.pages[0].border_items, first ? 1u : 0u);
        EXPECT_EQ(fresh.pages[1].border_items, first ? 0u : 1u);
    }
}

TEST_F(PageFlowTest, ColumnSeparatorsRunFromBodyTopToBodyBottom)
{
    // Two gaps of 18 leave 468 - 36 = 432, or 144 for each of three columns. Separators are not
    // counted in border_items.
    section.columns.count = 3;
    section.columns.space = 18;
    section.columns.separator = true;
    begin_page(flow, 0, 100);
    const LayoutPage& page = flow.pages[0];
    ASSERT_EQ(page.body.size(), 2u);
    EXPECT_EQ(page.border_items, 0u);
    // Columns of 144 with gaps of 18: lines in the middle of each gap.
    EXPECT_EQ(rule_at(page, 0).from, (Point{72 + 144 + 9, 100}));
    EXPECT_EQ(rule_at(page, 0).to, (Point{72 + 144 + 9, 720}));
    EXPECT_EQ(rule_at(page, 1).from.x, 72 + 2 * 144 + 18 + 9);
    EXPECT_EQ(rule_at(page, 0).border.width, 0.5F);
    EXPECT_EQ(flow.column_boxes.size(), 3u);

    // With a single column there is no gap, so the separator setting draws nothing.
    section.columns.count = 1;
    PageFlow single;
    single.section = &section;
    begin_page(single, 0, 72);
    EXPECT_TRUE(single.pages[0].body.empty());
}

TEST_F(PageFlowTest, PageNumbersRestartAndSaturate)
{
    flow.pending_page_number = 7;
    begin_page(flow, 0, 72);
    EXPECT_EQ(flow.pages[0].number, 7u);
    EXPECT_FALSE(flow.pending_page_number);
    // The number stays at the largest value instead of wrapping to 0.
    flow.page_number = std::numeric_limits<std::uint32_t>::max();
    begin_page(flow, 0, 72);
    EXPECT_EQ(flow.pages[1].number, std::numeric_limits<std::uint32_t>::max());
}

// An endless page ignores the section's borders and leaves carried notes where they are rather
// than reserving room for them.
TEST_F(PageFlowTest, EndlessPagesHaveNoDecorationsAndKeepCarriedNotes)
{
    section.pageBorders = doc::Borders{};
    section.pageBorders->top = side(1, 4);
    flow.endless = true;
    flow.carried_notes.push_back(NoteEntry{{}, 3, 40, true});
    begin_page(flow, 0, 18);
    EXPECT_TRUE(flow.pages[0].body.empty());
    EXPECT_EQ(flow.pages[0].height, kEndlessPageHeight);
    EXPECT_EQ(flow.body_bottom, kEndlessBodyLimit);
    EXPECT_EQ(flow.limit_bottom, kEndlessBodyLimit);
    EXPECT_EQ(flow.carried_notes.size(), 1u);
    EXPECT_TRUE(flow.pending_notes.empty());
}

TEST_F(PageFlowTest, CarriedNotesReserveTheirRoom)
{
    flow.carried_notes.push_back(NoteEntry{{}, 3, 40, true});
    flow.carried_notes.push_back(NoteEntry{{}, 4, 20, false});
    // Slot 1 holds the continuation separator, 6 pt high, so the limit is 720 - 6 - 60 = 654.
    // Without a slot the reserve falls back to kEmptySeparatorHeight.
    flow.note_separators[1] = NoteSlot{{}, 6};
    begin_page(flow, 0, 72);
    EXPECT_EQ(flow.pending_notes.size(), 2u);
    EXPECT_TRUE(flow.carried_notes.empty());
    // The first note continues, so the continuation separator counts.
    EXPECT_EQ(flow.limit_bottom, 720 - 6 - 40 - 20);

    flow.note_separators[1].reset();
    EXPECT_EQ(note_reserve(flow), kEmptySeparatorHeight + 60);
}

TEST_F(PageFlowTest, BalanceLimitCapsTheNamedPage)
{
    // The limit names page index 1, counted from 0, and allows 200 pt from the body top: 72 + 200
    // = 272.
    flow.balance_limit = BalanceLimit{1, 200};
    begin_page(flow, 0, 72);
    EXPECT_EQ(flow.limit_bottom, 720);
    begin_page(flow, 1, 72);
    EXPECT_EQ(flow.limit_bottom, 272);
}

// A page with blocks of 20 pt at 72, 92 and 112 (one line run each) and the cursor at 132.
struct AlignedPage {
    doc::SectionProps section;
    PageFlow flow;

    AlignedPage()
    {
        flow.section = &section;
        begin_page(flow, 0, 72);
        for (int i = 0; i < 3; ++i) {
            LineRun run;
            run.origin = {72, 72 + 20.0F * static_cast<float>(i)};
            // The index must be taken before push_back so that it names the run about to be added.
            // Justifying uses these entries to find where blocks begin.
            flow.gap_items.push_back(flow.pages[0].body.size());
            flow.pages[0].body.push_back(run);
        }
        flow.cursor_y = 132;
    }
    // A copy's flow would still point to the section of the object it was copied from.
    AlignedPage(const AlignedPage&) = delete;

    float y(std::size_t i) const { return flow.pages[0].body[i].get_if<LineRun>()->origin.y; }
};

struct AlignmentTest : testing::Test {
    AlignedPage page;
    // The reference binds to page, so page must be declared first.
    PageFlow& flow = page.flow;
    float y(std::size_t i) const { return page.y(i); }
};

TEST_F(AlignmentTest, CenterAndBottomShareOutTheFreeSpace)
{
    struct Case {
        doc::PageVAlign valign;
        float first_y;
    };
    // The free space is 720 - 132 = 588. Centering moves the blocks down by half of it, 294, and
    // bottom alignment by all of it, with the distances between them unchanged.
    const Case cases[] = {
        {doc::PageVAlign::Top, 72},
        {doc::PageVAlign::Center, 72 + 294},
        {doc::PageVAlign::Bottom, 72 + 588},
    };
    for (const auto& c : cases) {
        AlignedPage fresh;
        fresh.flow.valign = c.valign;
        apply_vertical_alignment(fresh.flow);
        EXPECT_EQ(fresh.y(0), c.first_y);
        EXPECT_EQ(fresh.y(2) - fresh.y(0), 40);
    }
}

TEST_F(AlignmentTest, PendingNotesAreNotFreeSpace)
{
    flow.valign = doc::PageVAlign::Bottom;
    flow.pending_notes.push_back(NoteEntry{{}, 1, 76, false});
    apply_vertical_alignment(flow);
    EXPECT_EQ(y(0), 72 + 588 - 76 - kEmptySeparatorHeight);
}

TEST_F(AlignmentTest, JustifiedPagesSpreadTheGapsBetweenBlocks)
{
    flow.valign = doc::PageVAlign::Justify;
    // A cursor at 630 leaves 90 pt for the two gaps, 45 each. The first block stays, the second
    // moves by 45 and the third by both shares, 90.
    flow.cursor_y = 720 - 90;
    apply_vertical_alignment(flow);
    EXPECT_EQ(y(0), 72);
    EXPECT_EQ(y(1), 92 + 45);
    EXPECT_EQ(y(2), 112 + 90);
}

TEST_F(AlignmentTest, NothingMovesInColumnsOrOnAFullPage)
{
    flow.valign = doc::PageVAlign::Justify;
    flow.column_boxes.resize(2);
    apply_vertical_alignment(flow);
    EXPECT_EQ(y(2), 112);

    AlignedPage full;
    full.flow.valign = doc::PageVAlign::Bottom;
    // The cursor is past the limit of 720, so the free space is negative and must not pull the
    // blocks up.
    full.flow.cursor_y = 730;
    apply_vertical_alignment(full.flow);
    EXPECT_EQ(full.y(0), 72);
}

}
}
