#pragma once

// Content controls on the canvas: the control at the caret (every control of the story in design
// mode) is outlined with its title tab above it, the choice and date controls at the caret show
// their drop-down button, and a click on a check box control toggles it. The geometry is worked
// out afresh for the painter and the click alike, from the layout's selection rectangles.

#include "doc/control.h"
#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <optional>
#include <span>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

struct AppState;
struct ThemePalette;

inline constexpr std::size_t kMaxPaintedControls = 400;

struct ControlOnCanvas {
    doc::ControlEntry entry;
    std::vector<Rect> rects;  // screen points, at most one a page
    bool current = false;
};

// The inside position of a control: just after its start marker.
[[nodiscard]] doc::Pos control_inside(const doc::ControlEntry& entry);
// The screen rectangles of the control's range, merged page by page; an empty control gives a
// narrow box at its caret place.
[[nodiscard]] std::vector<Rect> content_control_rects(const AppState& state, const doc::ControlEntry& entry);
// The controls the painter shows, in their order.
[[nodiscard]] std::vector<ControlOnCanvas> painted_content_controls(const AppState& state);
// The check box controls of the caret's story and the first rectangle of each.
[[nodiscard]] std::vector<std::pair<Rect, doc::Pos>> check_box_hits(const AppState& state);
// The drop-down button of the control at the caret, for choice and date controls.
[[nodiscard]] std::optional<Rect> control_button_rect(const ControlOnCanvas& control);

// The open list of a choice control: where the control is and the button it opened from.
struct ControlPopup {
    doc::Pos at;  // the control's inside position
    Rect anchor;
};

void paint_content_controls(const AppState& state, ImDrawList* list, const ThemePalette& palette);
// Once a frame: the open choice list under its button. A choice runs "developer.chooseItem";
// the list closes with a choice, Escape, a press outside it or the caret leaving the control.
void show_content_control_popup(AppState& state, std::span<const InputEvent> events);
// A primary press at the point: on the drop-down button it opens or closes the control's list, on
// a check box control it runs "developer.toggleCheckBox". It answers what it hit.
enum class ControlClick : std::uint8_t { None, Button, CheckBox };
ControlClick content_control_click(AppState& state, Point2 at);

}
