#pragma once

// Carrying a drawing object's turn (rotation and mirroring) from one frame of reference to another:
// when objects are grouped or a group is dissolved, and when ink strokes are drawn in their shape.
// Lengths are points, x to the right and y downward; degrees grow clockwise as seen on the page.

namespace calvera::engine {

struct ObjectTurn {
    float rot = 0;  // degrees
    bool flipH = false;
    bool flipV = false;
};

struct TurnPoint {
    float x = 0;
    float y = 0;
};

// A member's box and turn, in whichever frame the caller states.
struct MemberBox {
    float x = 0;  // top-left corner
    float y = 0;
    float w = 0;
    float h = 0;
    ObjectTurn turn;
};

// Mirrored first, turned second, both about the centre: c + R(rot)·F·(p − c).
[[nodiscard]] TurnPoint transform_about_centre(TurnPoint p, TurnPoint centre, const ObjectTurn& turn);

// A member of a group of size (w, h) taken out of the group's turn: in the group's own frame (origin
// at its top-left corner), its centre turned about the group's centre, its own turn composed with
// the group's (a group mirrored one way turns its members the other way). The size is kept.
[[nodiscard]] MemberBox flatten_group_member(const ObjectTurn& group, float group_w, float group_h,
                                             const MemberBox& member);

// An object joining a group whose top-left corner is (x0, y0): its box relative to that corner.
[[nodiscard]] MemberBox place_grouped_member(const MemberBox& object, float x0, float y0);

// A flattened member leaving the group at (gx, gy): at least `least_side` on each side, grown
// equally on both sides, its position kept within ±4000 pt.
[[nodiscard]] MemberBox place_ungrouped_member(const MemberBox& flattened, float gx, float gy, float least_side);

}
