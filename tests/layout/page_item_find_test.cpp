/*
 * Checks the lookup of placed objects by document position and the sharing of pages between copies
 * of a PageList. Pages are filled by hand, so no layout run is involved. Frames at the same
 * position differ in x, and the rect that comes back tells which list and which entry the search
 * took.
 */
#include "layout/doc_layout.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include "page_item_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_item_fixtures;

// Path {2} is fixed, so frames with equal offsets compete for one position and x alone tells them
// apart.
ObjectFrame frame_at(std::uint64_t offset, float x)
{
    ObjectFrame frame;
    frame.path = {2};
    frame.offset = offset;
    frame.rect = {x, 0, 10, 10};
    return frame;
}

TEST(FindPageObject, BodyThenHeaderThenFooterLastFirst)
{
    PageList pages(3);
    pages[1].header.push_back(frame_at(4, 1));
    pages[1].body.push_back(frame_at(4, 2));
    pages[1].body.push_back(Fill{});
    // The Fill between the two frames matches nothing and is passed over.
    pages[1].body.push_back(frame_at(4, 3));
    pages[2].footer.push_back(frame_at(5, 9));

    const doc::Pos pos{doc::StoryRef::body(), {2}, 4};
    const auto found = find_page_object(pages, pos, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->page, 1u);
    EXPECT_EQ(found->rect.x, 3);  // the frame drawn last
    EXPECT_EQ(found->pos, pos);
    // Page 3 is one past the end and gives no result rather than an error.
    EXPECT_EQ(find_page_object(pages, pos, 3), std::nullopt);
    EXPECT_EQ(find_page_object(pages, doc::Pos{doc::StoryRef::part(1), {2}, 4}, 1), std::nullopt);
    EXPECT_EQ(find_page_object(pages, doc::Pos{doc::StoryRef::body(), {2, 0}, 4}, 1), std::nullopt);

    pages[1].body.clear();
    EXPECT_EQ(find_page_object(pages, pos, 1)->rect.x, 1);  // the header's, now that the body has none

    // The hint first, then every page from 0.
    const doc::Pos footer_pos{doc::StoryRef::body(), {2}, 5};
    // Hint 7 lies beyond the three pages, and the search still reaches page 2.
    EXPECT_EQ(find_object_placement(pages, footer_pos, 7)->page, 2u);
    EXPECT_EQ(find_object_placement(pages, pos, 0)->page, 1u);
    EXPECT_EQ(find_object_placement(pages, doc::Pos{doc::StoryRef::body(), {2}, 6}, 0), std::nullopt);
}

// Copies share their pages; a change through one list leaves the other as it was.
TEST(PageList, CopiesShareUntilOneChanges)
{
    PageList a(2);
    a[0].number = 1;
    a[1].number = 2;
    a[1].body.push_back(Fill{});
    const PageList b = a;
    EXPECT_TRUE(a.handle(0).shares_with(b.handle(0)));
    EXPECT_TRUE(a.handle(1).shares_with(b.handle(1)));
    // Writing through a[1] separates that page alone; page 0 stays shared.
    a[1].body.clear();
    EXPECT_FALSE(a.handle(1).shares_with(b.handle(1)));
    EXPECT_TRUE(a.handle(0).shares_with(b.handle(0)));
    EXPECT_EQ(b[1].body.size(), 1u);
    EXPECT_NE(a, b);
    a[1].body.push_back(Fill{});
    // Equality goes by content, so equal pages need not be shared ones.
    EXPECT_EQ(a, b);

    PageList c;
    c.append_shared(b, 1);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(c.handle(0).shares_with(b.handle(1)));
    // Index 5 is past b's two pages, and nothing is appended.
    c.append_shared(b, 5);
    EXPECT_EQ(c.size(), 1u);
}

}
}
