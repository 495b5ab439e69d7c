/*
 * Checks the geometry behind turning, mirroring, grouping and ungrouping objects, on plain numbers
 * with no session. Angles are degrees clockwise with y growing downwards, and a box's position is
 * its unturned top-left corner. Flattening applies a group's turn to a member inside the group's
 * own coordinates; placing the ungrouped member then adds the group's position and enforces the
 * limits on size and position. Joining a group goes the other way and subtracts the group's
 * position.
 */
#include "engine/cmd/objects/object_transforms.h"

#include "engine/cmd/objects/object_refs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvera::engine {
namespace {

TEST(ObjectTransforms, NormalisesDegreesIntoOneTurn)
{
    struct Case {
        float in;
        float out;
    };
    // Whole turns are dropped and negatives wrap upwards, so -10 becomes 350 and 720.5 becomes
    // 0.5. Infinity and NaN become 0, which keeps them out of later arithmetic.
    const Case cases[] = {
        {360, 0}, {-10, 350}, {720.5F, 0.5F}, {30, 30}, {-720, 0},
        {std::numeric_limits<float>::infinity(), 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(normalise_angle(c.in), c.out, 1e-4);
    }
}

TEST(ObjectTransforms, TurnsAndMirrorsAboutTheCentre)
{
    struct Case {
        const char* name;
        ObjectTurn turn;
        TurnPoint out;
    };
    // The point lies 10 pt right of the centre (50, 50).
    const Case cases[] = {
        {"no turn", {0, false, false}, {60, 50}},
        {"a quarter turn clockwise points down", {90, false, false}, {50, 60}},
        {"a full turn is none", {360, false, false}, {60, 50}},
        {"mirrored left to right", {0, true, false}, {40, 50}},
        {"mirrored, then turned", {90, true, false}, {50, 40}},
        {"mirrored top to bottom leaves a point on the axis", {0, false, true}, {60, 50}},
    };
    // The case that is both mirrored and turned fixes the order. The offset (10, 0) is mirrored to
    // (-10, 0) and then turned to (0, -10), giving (50, 40); turning first would give (50, 60).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TurnPoint p = transform_about_centre({60, 50}, {50, 50}, c.turn);
        EXPECT_NEAR(p.x, c.out.x, 1e-4);
        EXPECT_NEAR(p.y, c.out.y, 1e-4);
    }
}

TEST(ObjectTransforms, FlatteningComposesTheGroupsTurnWithTheMembers)
{
    struct Case {
        const char* name;
        ObjectTurn group;
        float rot;
        bool flipH;
        float x;  // the member's new top-left corner
        float y;
    };
    // A 20 × 10 member centred 10 pt right of the centre of a 100 × 100 group.
    const MemberBox member{50, 45, 20, 10, {30, false, false}};
    const Case cases[] = {
        {"turned a quarter: the member moves below the centre", {90, false, false}, 120, false, 40, 55},
        {"mirrored one way: its own turn reverses", {90, true, false}, 60, true, 40, 35},
        {"mirrored both ways: its own turn stays", {0, true, true}, 30, true, 30, 45},
        {"no turn at all", {0, false, false}, 30, false, 50, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MemberBox flat = flatten_group_member(c.group, 100, 100, member);
        EXPECT_NEAR(flat.turn.rot, c.rot, 1e-3);
        EXPECT_EQ(flat.turn.flipH, c.flipH);
        EXPECT_NEAR(flat.x, c.x, 1e-3);
        EXPECT_NEAR(flat.y, c.y, 1e-3);
        // The size stays as it was even after a quarter turn: the turn is kept in `rot` and width
        // and height are not swapped.
        EXPECT_EQ(flat.w, 20);
        EXPECT_EQ(flat.h, 10);
    }
}

TEST(ObjectTransforms, PlacesMembersJoiningAndLeavingAGroup)
{
    // The group's corner is taken off, 110 - 100 and 220 - 200, and the angle is normalised from
    // -90 to 270.
    const MemberBox joined = place_grouped_member({110, 220, 30, 40, {-90, true, false}}, 100, 200);
    EXPECT_EQ(joined.x, 10);
    EXPECT_EQ(joined.y, 20);
    EXPECT_EQ(joined.turn.rot, 270);
    EXPECT_TRUE(joined.turn.flipH);

    struct Case {
        const char* name;
        MemberBox flat;
        // The smallest width or height the object may end up with; the cases use 4 and, for a text
        // box, 18.
        float least;
        float gx;
        MemberBox out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Growth is shared between both sides: a height of 10 raised to 18 moves the top from 10 to 6,
    // and the group's 100 makes it 106. Positions are clamped after the group's position is added,
    // so 3990 + 100 becomes 4000. A NaN width becomes the least width and leaves x where it was.
    const Case cases[] = {
        {"a 2 × 2 line grows to 4 × 4 about its centre", {10, 10, 2, 2, {}}, 4, 0, {9, 109, 4, 4, {}}},
        {"a text box 10 pt high grows to 18", {10, 10, 50, 10, {}}, 18, 0, {10, 106, 50, 18, {}}},
        {"the group's position is added", {10, 10, 50, 50, {370, false, true}}, 4, 100,
         {110, 110, 50, 50, {10, false, true}}},
        {"beyond 4000 pt is 4000", {3990, -3990, 50, 50, {}}, 4, 100, {4000, -3890, 50, 50, {}}},
        {"below -4000 pt is -4000", {-3990, 0, 50, 50, {}}, 4, -100, {-4000, 100, 50, 50, {}}},
        {"a size that is no number is the least", {10, 10, nan, 8, {}}, 4, 0, {10, 110, 4, 8, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MemberBox out = place_ungrouped_member(c.flat, c.gx, 100, c.least);
        EXPECT_FLOAT_EQ(out.x, c.out.x);
        EXPECT_FLOAT_EQ(out.y, c.out.y);  // the group stands 100 pt down
        EXPECT_FLOAT_EQ(out.w, c.out.w);
        EXPECT_FLOAT_EQ(out.h, c.out.h);
        EXPECT_NEAR(out.turn.rot, c.out.turn.rot, 1e-4);
        EXPECT_EQ(out.turn.flipV, c.out.turn.flipV);
    }
}

}
}
