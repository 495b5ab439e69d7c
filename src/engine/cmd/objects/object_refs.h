#pragma once

// The spine of the object commands: finding the selected picture, shape, graphic or group, the
// Selection Pane's numbering of the body's objects, the availability tests the object commands
// share and the one path by which a command changes the selected object in place.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "engine/availability.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace calvera::engine {

struct Session;

// A drawing object and where its U+FFFC stands; the object is a copy taken when the reference was
// made, so a command that changes it goes back to the document through `pos`.
struct ObjectRef {
    doc::Pos pos;
    doc::InlineObject object;
};

// Pictures, graphics, shapes and groups: the objects that have a size and a placement.
[[nodiscard]] bool is_drawing_object(const doc::InlineObject& object);
[[nodiscard]] doc::Float* placement_of(doc::InlineObject& object);
[[nodiscard]] const doc::Float* placement_of(const doc::InlineObject& object);
// The display size of a drawing object; none for other kinds.
[[nodiscard]] std::optional<std::pair<float, float>> object_size(const doc::InlineObject& object);
void set_object_size(doc::InlineObject& object, float w, float h);
[[nodiscard]] bool is_text_box(const doc::InlineObject& object);
// A chart or diagram without the data to draw it again (one kept as it was read, or kept ink): it
// can't follow a new size, so it stays where and as large as it is.
[[nodiscard]] bool is_fixed_graphic(const doc::InlineObject& object);

// The drawing objects inside the text selection in document order, at most `limit` (one for a
// caret: the object just before it, else the one just after it).
[[nodiscard]] std::vector<ObjectRef> selected_objects(const Session& session, std::size_t limit);
[[nodiscard]] std::optional<ObjectRef> first_selected_object(const Session& session);
// The object whose character the selection covers exactly.
[[nodiscard]] std::optional<doc::Pos> selected_inline_object(const Session& session);
// The selected text box: the position of the shape hosting it and its story, also when the caret
// stands in the text box's own text.
[[nodiscard]] std::optional<std::pair<doc::Pos, std::uint32_t>> selected_text_box(const Session& session);
// The exactly selected object, then the further objects still standing where they were added.
[[nodiscard]] std::vector<doc::Pos> selected_object_positions(const Session& session);
// Every drawing object anchored in the body, in document order; an object's place is its index.
[[nodiscard]] std::vector<ObjectRef> selection_pane_objects(const Session& session);

// Availability tests of the object commands.
[[nodiscard]] AvailabilityReason need_object_selected(const Session& session);
[[nodiscard]] AvailabilityReason need_movable_object(const Session& session);
[[nodiscard]] AvailabilityReason need_picture_selected(const Session& session);
[[nodiscard]] AvailabilityReason need_sizable_object(const Session& session);
// As need_movable_object, and no chart or diagram: their frames keep no turn.
[[nodiscard]] AvailabilityReason need_turnable_object(const Session& session);
[[nodiscard]] AvailabilityReason need_floating_object(const Session& session);
[[nodiscard]] AvailabilityReason need_shape_selected(const Session& session);
[[nodiscard]] AvailabilityReason need_text_box(const Session& session);

// {"object": the object's JSON form}.
[[nodiscard]] json::Value object_result(const doc::InlineObject& object);
// Re-selects the object, changes it in place through its paragraph (renewing the paragraph's
// stamp, so layout sees the change) and answers {"object": ...}.
[[nodiscard]] Result<json::Value> update_selected_object(Session& session,
                                                         const std::function<void(doc::InlineObject&)>& change);
// The same for the object at a known position.
[[nodiscard]] Result<doc::InlineObject> update_object_at(Session& session, const doc::Pos& pos,
                                                         const std::function<void(doc::InlineObject&)>& change);

// Kept to 0 ≤ angle < 360; not finite gives 0.
[[nodiscard]] float normalise_angle(float degrees);
// An inline object that starts to float keeps 9 pt of space from the text, unless it had some.
void start_floating(doc::Float& placement, doc::WrapKind wrap);

// arrange.selectionPane, and apart from it in the table select.addObject and select.objects.
[[nodiscard]] std::span<const CommandSpec> selection_pane_commands();
[[nodiscard]] std::span<const CommandSpec> object_selection_commands();

}
