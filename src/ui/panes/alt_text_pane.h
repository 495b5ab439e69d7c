#pragma once

// The alt text pane: the description that assistive technologies read for the selected picture,
// shape, chart or diagram, and whether it is decorative; with no object selected and the caret in
// a table, that table's title and description. Every change goes through "object.altText" or
// "table.altText" when its field lets go of the keyboard. Records "alt.object", "alt.decorative",
// "alt.tableTitle" and "alt.tableText".

#include "ui/frame/app_state.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

// The edit buffers of the pane's fields, by field id (the field's name with the object's position
// or the table's path, so every object and table has its own).
using AltTextBuffers = std::map<std::string, std::string, std::less<>>;

// The description a drawing object carries: a picture's or chart's own text, else its placement's.
[[nodiscard]] std::string_view object_description(const doc::InlineObject& object);

void alt_text_pane(AppState& state);

}
