// The shapes that show text boxes: where a box is anchored, the size of its frame, and shape ids.

#include "model_construct_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using namespace model_construct_fixtures;

TEST(TextBoxes, AnchorAndFrameSizes)
{
    // The child's width scales by 200 / 100 = 2, so 30 becomes 60, while its height stays 40.
    InlineObject::Group group;
    group.w = 200;
    group.h = 100;
    group.ch_w = 100;
    group.ch_h = 0;  // no usable extent: factor 1
    group.children.push_back(GroupChild{0, 0, shape_showing(6, 30, 40)});
    Document doc = doc_with({para("start"), para_with("abc", {{1, shape_showing(5, 11, 22)}, {2, InlineObject{group}}})});
    add_text_box(doc, 5, std::nullopt);
    add_text_box(doc, 6, std::nullopt);

    // The anchor lies just after the object. The first fills bytes 1 to 3, giving 4; "b" is byte 4
    // and the group fills 5 to 7, giving 8. A box inside a group is anchored at the group.
    EXPECT_EQ(text_box_anchor_pos(doc, 5), body_pos(1, 4));
    EXPECT_EQ(text_box_anchor_pos(doc, 6), body_pos(1, 8));
    EXPECT_EQ(text_box_anchor_pos(doc, 9), std::nullopt);

    // Box 9 is shown by no shape and is left out of the result instead of getting a zero size.
    const auto sizes = text_box_sizes(doc, {5, 6, 9});
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(*sizes.get(5), (FrameSize{11, 22}));
    EXPECT_EQ(*sizes.get(6), (FrameSize{60, 40}));
}

TEST(ShapeIds, NextIsOneAboveTheLargest)
{
    EXPECT_EQ(next_shape_id(new_document()), 1u);
    // The search has to enter table cells and groups: 7 sits in a cell and 40 in a group, so the
    // next id is 41.
    InlineObject::Group group;
    group.children.push_back(GroupChild{0, 0, shape_showing(std::nullopt, 1, 1, 40)});
    Document doc = doc_with({one_cell_table({para_with("a", {{0, shape_showing(std::nullopt, 1, 1, 7)}})}),
                             para_with("b", {{1, InlineObject{group}}})});
    EXPECT_EQ(next_shape_id(doc), 41u);
    // At the maximum the result stays there, as adding one would wrap to 0.
    doc.body.push_back(para_with("", {{0, shape_showing(std::nullopt, 1, 1, std::numeric_limits<std::uint32_t>::max())}}));
    EXPECT_EQ(next_shape_id(doc), std::numeric_limits<std::uint32_t>::max());
}
