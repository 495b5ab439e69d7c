#pragma once

// The ink tools, which belong to the session and not to the document: choosing the select,
// eraser and pen tools, each pen's colour and width, the pen gallery, the Ink to Shape switch, Ink
// Replay and Hide Ink. None of them changes the document; the eraser with a point and Ink to Shape
// over a lasso selection hand over to the commands that do.

#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engine/view_state.h"
#include "json/value.h"

#include <span>

namespace calvera::engine {

struct Session;

// {"mode", "pen", "pencil", "highlighter", "pens", "inkToShape"}.
[[nodiscard]] json::Value ink_state_json(const Session& session);
// A gallery pen from {"kind"?, "color"?, "width"?}; the interface reads its saved pens with it too.
[[nodiscard]] Result<GalleryPen> pen_from_params(const json::Value& params);

// The Draw tab's tools, in the four places the table gives them among the stroke commands.
[[nodiscard]] std::span<const CommandSpec> ink_select_commands();
[[nodiscard]] std::span<const CommandSpec> ink_tool_commands();
[[nodiscard]] std::span<const CommandSpec> ink_to_shape_commands();
[[nodiscard]] std::span<const CommandSpec> ink_replay_commands();

}
