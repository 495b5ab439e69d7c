#pragma once

// Drawing canvases: a frame standing in the text like a character that holds pictures, shapes and
// text boxes placed freely inside it. While one is selected, the object insertions put their new
// object into it.

#include "doc/inline_object.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"

#include <cstddef>
#include <optional>
#include <span>

namespace calvera::engine {

struct Session;

// None when the selection is not exactly one canvas (the caller inserts the object itself); else
// the index of the new member, the object scaled down to fit the frame and cascaded from its
// centre. Refuses a full canvas and objects that have no size.
[[nodiscard]] Result<std::optional<std::size_t>> add_to_selected_canvas(Session& session, doc::InlineObject object);

// {"canvas": the canvas object, "member": index}: what an insertion into a canvas answers.
[[nodiscard]] json::Value canvas_member_result(const Session& session, std::size_t member);

[[nodiscard]] std::span<const CommandSpec> canvas_commands();

}
