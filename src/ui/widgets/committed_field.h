#pragma once

// A text field bound to a value of the document that changes the document only once the user has
// finished: while the field has the keyboard focus its text is a draft kept beside the frame, so
// neither the document, its undo history nor the layout see each keystroke. And the part of a
// selection that shows highest inside the visible canvas, for the tools placed next to it.

#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// The field's text, once, in the frame in which it loses the focus with a text other than
// `current`. `name` and `path` (of the edited object) identify the draft, so the same field of two
// objects never shares one. The field takes the available width; `multiline` gives five rows.
[[nodiscard]] std::optional<std::string> committed_text_field(std::string_view name, std::span<const std::uint32_t> path,
                                                              std::string_view current, bool multiline);
// Whether a draft is kept for the field (for tests and the state report).
[[nodiscard]] bool committed_text_field_has_draft(std::string_view name, std::span<const std::uint32_t> path);

// Of the rectangles, the visible part (inside `clip`, at least 1 high and of some width) that lies
// highest; of equal tops the first. None for a clip without area or corners that are not finite.
[[nodiscard]] std::optional<Rect> topmost_visible_rect(std::vector<Rect> rects, Rect clip);

}
