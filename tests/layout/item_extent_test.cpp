/*
 * Checks how far down the page an item reaches, and how a list of items is cut at a height. The
 * helpers build runs of equal 14-high lines, so each expected edge is the run's origin plus a
 * multiple of 14.
 */
#include "layout/item_extent.h"

#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace calvera::layout {
namespace {

// Lines of height 14 at tops 0, 14, 28, ...
std::shared_ptr<ParaLayout> lines_of(std::size_t count)
{
    auto para = std::make_shared<ParaLayout>();
    for (std::size_t i = 0; i < count; ++i) {
        LayoutLine line;
        line.top = 14.0F * static_cast<float>(i);
        line.height = 14;
        para->lines.push_back(std::move(line));
    }
    return para;
}

LineRun run_at(float y, std::size_t count)
{
    LineRun run;
    run.para = lines_of(count);
    run.first_line = 0;
    run.end_line = count;
    run.origin = {0, y};
    return run;
}

TEST(ItemExtent, ReachOfEachKind)
{
    struct Case {
        const char* name;
        PageItem item;
        VerticalExtent extent;
    };
    LineRun empty = run_at(30, 3);
    // The paragraph keeps its three lines; the empty line range alone shrinks the extent to the
    // origin, 30 to 30.
    empty.end_line = 0;
    doc::Border border;
    // The rule goes from y 50 to y 10, so its ends have to be put in order before they make an
    // extent.
    const Case cases[] = {
        {"three lines", run_at(100, 3), {100, 142}},
        {"no lines", empty, {30, 30}},
        {"rule drawn upwards", Rule{border, {0, 50}, {0, 10}}, {10, 50}},
        {"fill", Fill{Rect{0, 90, 10, 50}, doc::Rgb{}}, {90, 140}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item_vertical_extent(c.item), c.extent);
    }
}

TEST(ItemExtent, ClippingKeepsWhatShowsAboveTheHeight)
{
    doc::Border border;
    PictureBox above;
    above.rect = Rect{0, 99, 10, 50};
    PictureBox at_limit;
    at_limit.rect = Rect{0, 100.5F, 10, 5};
    // Clipping allows 0.5 beyond the height, which puts the limit at 100.5: the picture starting
    // at 99 stays and the one starting exactly at 100.5 goes.
    std::vector<PageItem> items{run_at(100, 3), Fill{Rect{0, 90, 10, 50}, doc::Rgb{}},
                                Rule{border, {0, 80}, {0, 200}}, above, at_limit};
    const auto kept = clip_items_to_height(std::move(items), 100);
    ASSERT_EQ(kept.size(), 4U);
    // The first line run keeps its first line even though it reaches below.
    EXPECT_EQ(kept[0].get_if<LineRun>()->end_line, 1U);
    // The fill starts at 90 and is cut at the limit: 100.5 - 90 = 10.5.
    EXPECT_FLOAT_EQ(kept[1].get_if<Fill>()->rect.h, 10.5F);
    EXPECT_FLOAT_EQ(kept[2].get_if<Rule>()->to.y, 100.5F);
    EXPECT_FLOAT_EQ(kept[2].get_if<Rule>()->from.y, 80);
    // A picture is kept whole or dropped, never shortened, so this one still reaches down to 149.
    EXPECT_EQ(kept[3].get_if<PictureBox>()->rect.h, 50);

    // Lines at 100 with bottoms 114, 128, 142 under a limit of 128.1; a later run that reaches
    // below the limit with its first line is dropped.
    const auto runs = clip_items_to_height({run_at(100, 3), run_at(120, 2)}, 127.6F);
    // 127.6 plus 0.5 gives the 128.1, so the line ending at 128 stays. The second run's first line
    // would end at 120 + 14 = 134.
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_EQ(runs[0].get_if<LineRun>()->end_line, 2U);
}

}
}
