#pragma once

// The Line Numbers dialog: whether the sections the selection touches number their lines, and how.
// Its JSON form, read from the section at the caret when it opens:
//   on            "Add line numbering"; while off the rest is greyed and OK removes the numbering
//   start         the first number, 1..32767
//   autoDistance  the numbers stand at the automatic distance from the text
//   distance      the distance from the text in the display unit, kept while "Auto" is ticked
//   countBy       every how many lines a number shows, 1..100
//   restart       "restartPage", "restartSection" or "continuous"
// OK applies it through "layout.lineNumbers" as one undo step.

#include "doc/section.h"
#include "ui/dialogs/dialog.h"

#include <cstdint>

namespace calvera::ui {

struct AppState;

inline constexpr std::uint32_t kMaxLineNumberStart = 32767;
inline constexpr std::uint32_t kMaxLineNumberStep = 100;
// Points: what the form offers when the section leaves the distance to the layout.
inline constexpr float kDefaultLineNumberDistance = 18;

// The form for `section`, lengths divided by `points_per_unit` (the display unit's size in points).
[[nodiscard]] json::Value line_numbers_form_new(const doc::SectionProps& section, float points_per_unit);
[[nodiscard]] Dialog line_numbers_dialog_open(AppState& state);
// The command's parameters: {"value": "none"} while the numbering is off, whatever else the form
// holds; else the restart kind, start and step kept within their ranges, and the distance in
// points (0 for "Auto", raised to 0 when negative, null when not finite).
[[nodiscard]] json::Value line_numbers_params(const json::Value& form, float points_per_unit);
bool line_numbers_dialog_body(AppState& state, Dialog& dialog);

}
