/*
 * Carries object boxes and turns into a group's frame and back out by plain arithmetic, changing
 * nothing but the copies it returns. On the way out a member is first flattened, which composes
 * its turn with the group's, and the result is then shifted to the group's position and held to a
 * least size. Angles pass through normalise_angle at each step.
 */
#include "engine/cmd/objects/object_transforms.h"

#include "engine/cmd/objects/object_refs.h"

#include <algorithm>
#include <cmath>

namespace calvera::engine {

namespace {

constexpr float kRadiansPerDegree = 0.017453292F;
constexpr float kFarthestPosition = 4000;

}

TurnPoint transform_about_centre(TurnPoint p, TurnPoint centre, const ObjectTurn& turn)
{
    const float r = normalise_angle(turn.rot) * kRadiansPerDegree;
    const float dx = (p.x - centre.x) * (turn.flipH ? -1.0F : 1.0F);
    const float dy = (p.y - centre.y) * (turn.flipV ? -1.0F : 1.0F);
    return {centre.x + std::cos(r) * dx - std::sin(r) * dy, centre.y + std::sin(r) * dx + std::cos(r) * dy};
}

MemberBox flatten_group_member(const ObjectTurn& group, float group_w, float group_h, const MemberBox& member)
{
    float own = normalise_angle(member.turn.rot);
    // One mirror reverses the sense of a rotation, while two amount to a half turn and leave it
    // alone. With the group at 30° and flipH, a member at 20° counts as -20° and ends at 10°.
    if (group.flipH != group.flipV)
        own = -own;
    MemberBox out = member;
    out.turn.rot = normalise_angle(group.rot + own);
    out.turn.flipH = member.turn.flipH != group.flipH;
    out.turn.flipV = member.turn.flipV != group.flipV;
    // The centre is carried rather than the corner, because a box's own turn leaves its centre in
    // place.
    const TurnPoint centre = transform_about_centre({member.x + member.w / 2, member.y + member.h / 2},
                                                    {group_w / 2, group_h / 2}, group);
    out.x = centre.x - member.w / 2;
    out.y = centre.y - member.h / 2;
    return out;
}

MemberBox place_grouped_member(const MemberBox& object, float x0, float y0)
{
    MemberBox out = object;
    out.turn.rot = normalise_angle(object.turn.rot);
    out.x = object.x - x0;
    out.y = object.y - y0;
    return out;
}

MemberBox place_ungrouped_member(const MemberBox& flattened, float gx, float gy, float least_side)
{
    // std::max keeps its first argument when either is NaN, so a size that is no number is the least.
    const auto at_least = [least_side](float side) { return side >= least_side ? side : least_side; };
    MemberBox out = flattened;
    out.w = at_least(flattened.w);
    out.h = at_least(flattened.h);
    // Half the growth goes to each side, so the centre stays put: a width of 2 raised to 10 moves
    // x left by 4. A NaN size has no growth to halve and would otherwise spoil the position.
    const float grow_x = std::isnan(flattened.w) ? 0 : (out.w - flattened.w) / 2;
    const float grow_y = std::isnan(flattened.h) ? 0 : (out.h - flattened.h) / 2;
    out.x = std::clamp(flattened.x - grow_x + gx, -kFarthestPosition, kFarthestPosition);
    out.y = std::clamp(flattened.y - grow_y + gy, -kFarthestPosition, kFarthestPosition);
    out.turn.rot = normalise_angle(flattened.turn.rot);
    return out;
}

}
