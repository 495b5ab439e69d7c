/*
 * Gives the bodies that need DrawItem to be a complete type: its copies, moves and comparison, and
 * equality for the containers whose children are DrawItems. The rest settles what painting code
 * asks for: the marks in force, and how nested rotations add up. combine_rotation folds an
 * object's turn into its parent's, and wrap_rotation hangs the object's items under a Transform
 * when a turn or flip remains.
 */
#include "layout/paint/draw_item.h"

#include <cmath>

namespace calvera::layout::paint {

DrawItem::DrawItem(const DrawItem&) = default;
DrawItem::DrawItem(DrawItem&&) noexcept = default;
DrawItem& DrawItem::operator=(const DrawItem&) = default;
DrawItem& DrawItem::operator=(DrawItem&&) noexcept = default;
DrawItem::~DrawItem() = default;

bool operator==(const DrawItem&, const DrawItem&) = default;

// Comparing children calls the DrawItem comparison, which comes back here for nested groups, so
// equality covers the whole tree. The cheap fields are compared first.
bool operator==(const GraphicGroup& a, const GraphicGroup& b)
{
    return a.text == b.text && a.flags == b.flags && a.children == b.children;
}
bool operator==(const VerticalBlock& a, const VerticalBlock& b)
{
    return a.origin == b.origin && a.turn == b.turn && a.children == b.children;
}
bool operator==(const Transform& a, const Transform& b)
{
    return a.centre == b.centre && a.rotation == b.rotation && a.children == b.children;
}
bool operator==(const Clip& a, const Clip& b) { return a.clip == b.clip && a.children == b.children; }

FormattingMarks PageDrawOptions::effective_marks() const
{
    if (show_all_marks)
        return {true, true, true, true};
    return marks;
}

void wrap_rotation(const Spin& rotation, const layout::Rect& frame, DrawList items, DrawList& out)
{
    if (normalised_degrees(rotation.deg) == 0 && !rotation.flip_h && !rotation.flip_v) {
        out.insert(out.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        return;
    }
    Transform t;
    t.children = std::move(items);
    // The pivot is the middle of the frame, not its corner: x 10 and width 40 turn about x 30.
    t.centre = {frame.x + frame.w / 2, frame.y + frame.h / 2};
    t.rotation = rotation;
    out.emplace_back(std::move(t));
}

CombinedRotation combine_rotation(const Spin& parent, const Spin& own, float fill_angle, bool fill_rotates_with_shape)
{
    constexpr double kRadiansPerDegree = 0.017453292;
    constexpr double kDegreesPerRadian = 57.29578;
    // A non-finite angle counts as no turn, so it cannot spoil the sum; the flips still apply.
    float own_deg = std::isfinite(own.deg) ? own.deg : 0.0F;
    float parent_deg = std::isfinite(parent.deg) ? parent.deg : 0.0F;
    // One parent flip mirrors the sense of turning, two together do not: parent 30 and own 10 give
    // 20 under a single flip, 40 under none or both.
    float sum = parent.flip_h != parent.flip_v ? parent_deg - own_deg : parent_deg + own_deg;
    CombinedRotation out;
    out.rotation = {normalised_degrees(sum), parent.flip_h != own.flip_h, parent.flip_v != own.flip_v};
    float a = out.rotation.deg;
    if (fill_rotates_with_shape || (a == 0 && !out.rotation.flip_h && !out.rotation.flip_v)) {
        out.fill_angle = fill_angle;
        return out;
    }
    double sx = out.rotation.flip_h ? -1 : 1;
    double sy = out.rotation.flip_v ? -1 : 1;
    // Takes the direction back through the turn, then mirrors its components. Fill 90 under a turn
    // of 30 becomes 60, and with a horizontal flip 120.
    double g = (double(fill_angle) - a) * kRadiansPerDegree;
    out.fill_angle = normalised_degrees(static_cast<float>(std::atan2(sy * std::sin(g), sx * std::cos(g)) *
                                                           kDegreesPerRadian));
    return out;
}

}
