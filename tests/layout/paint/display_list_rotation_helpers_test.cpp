#include "layout/paint/display_list.h"

#include "display_list_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;

TEST(RotationHelpers, WrapAndCombine)
{
    DrawList out;
    wrap_rotation({360, false, false}, {0, 0, 10, 10}, {DrawItem(Rect{})}, out);
    EXPECT_NE(out.at(0).get_if<Rect>(), nullptr);
    wrap_rotation({0, true, false}, {0, 0, 10, 10}, {DrawItem(Rect{})}, out);
    EXPECT_NE(out.at(1).get_if<Transform>(), nullptr);

    // A fill that does not turn with its shape, turned a quarter, is seen at 270 degrees.
    CombinedRotation fixed = combine_rotation({}, {90, false, false}, 0, false);
    EXPECT_FLOAT_EQ(fixed.rotation.deg, 90);
    EXPECT_NEAR(fixed.fill_angle, 270, 1e-3);
    EXPECT_FLOAT_EQ(combine_rotation({}, {90, false, false}, 0, true).fill_angle, 0);
    // Under one flip of the parent the child turns the other way.
    CombinedRotation flipped = combine_rotation({30, true, false}, {10, false, true}, 0, true);
    EXPECT_FLOAT_EQ(flipped.rotation.deg, 20);
    EXPECT_TRUE(flipped.rotation.flip_h);
    EXPECT_TRUE(flipped.rotation.flip_v);
}

}
}
