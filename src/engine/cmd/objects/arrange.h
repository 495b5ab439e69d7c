#pragma once

// The Arrange group's placement commands (wrapping, position, front and back, alignment, nudging,
// rotation, moving and resizing), the picture size, crop and reset commands and alternative text.

#include "doc/document.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"

#include <cstdint>
#include <optional>
#include <span>

namespace calvera::engine {

struct Session;

// Moves a floating object so that its top-left corner lands on (x, y) of a page (its own page when
// none is given) and anchors it to the text there; an inline object starts to float. Returns the
// object's position afterwards.
[[nodiscard]] Result<doc::Pos> place_object_on_page(Session& session, doc::Pos pos, std::optional<std::uint64_t> page,
                                                    float x, float y, float w, float h);
// Turns alignment presets of the selected object into offsets where it is laid out.
[[nodiscard]] Result<void> pin_object_position(Session& session);

// The arrange list, in the four places the table gives it among the picture and grouping commands.
[[nodiscard]] std::span<const CommandSpec> picture_size_commands();
[[nodiscard]] std::span<const CommandSpec> picture_reset_commands();
[[nodiscard]] std::span<const CommandSpec> arrange_commands();
[[nodiscard]] std::span<const CommandSpec> arrange_bounds_commands();

}
