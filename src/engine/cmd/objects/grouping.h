#pragma once

// Grouping floating pictures, shapes and text boxes of one page into one group object, and
// ungrouping a group back into separate floating objects where its children were shown.

#include "doc/inline_object.h"
#include "engine/command_spec.h"

#include <span>
#include <vector>

namespace calvera::engine {

// One member as it shows: its unturned rectangle in the coordinates of the frame it was asked in,
// with its rotation and mirroring composed with the group's.
struct MemberFrame {
    float rot = 0;
    bool flipH = false;
    bool flipV = false;
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    doc::InlineObject object;
};

// The children of a group shown in the rectangle (x0, y0, w, h); nested groups are one member each.
[[nodiscard]] std::vector<MemberFrame> group_member_frames(const doc::InlineObject::Group& group, float x0, float y0,
                                                           float w, float h);

[[nodiscard]] std::span<const CommandSpec> grouping_commands();

}
