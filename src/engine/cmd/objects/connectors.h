#pragma once

// Connectors: line shapes whose ends are glued to connection sites of other shapes, so that the
// line follows the shapes when object commands move or resize them.

#include "doc/inline_object.h"
#include "engine/command_spec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::engine {

struct Session;

struct SitePoint {
    float x = 0;
    float y = 0;
};

// Where site `site` of a shape of this kind with this box (left, top, w, h), turned `rot` degrees
// about its centre and mirrored by the flips, lies; none for a site the kind does not have. Lines
// and connectors have their two ends, ellipses eight sites, triangles six, other kinds the
// middles of their top, left, bottom and right sides.
[[nodiscard]] std::optional<SitePoint> shape_connection_point(doc::ShapeKind kind, std::uint32_t site, float left,
                                                              float top, float w, float h, float rot, bool flip_h,
                                                              bool flip_v);

// Moves every glued end of the body's floating connectors and of the connectors inside groups
// onto its site; whether anything changed. Never fails: what it cannot resolve stays as it is.
bool reroute_connectors(Session& session);

[[nodiscard]] std::span<const CommandSpec> connector_commands();

}
