#pragma once

// Content controls on the canvas: the control at the caret (every control of the story in design
// mode) is outlined with its title tab above it, the choice and date controls at the caret show
// their drop-down button, and a click on a check box control toggles it. The geometry is worked
// out afresh for the painter and the click alike, from the layout's selection rectangles.

#include "doc/control.h"
#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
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

// The open list of a choice control, or the calendar of a date control: where the control is,
// the button it opened from and the month the calendar shows.
struct ControlPopup {
    doc::Pos at;  // the control's inside position
    Rect anchor;
    std::int64_t year = 1970;
    std::uint32_t month = 1;
};

// A month of the proleptic Gregorian calendar, the year taken within 1-9999 and the month within
// 1-12: the weekday of its first day (Monday 0 to Sunday 6) and its number of days.
struct CalendarMonth {
    std::uint32_t first_weekday = 0;
    std::uint32_t days = 31;
};
[[nodiscard]] CalendarMonth calendar_month(std::int64_t year, std::uint32_t month);
// The month before or after, across the turn of the year.
void step_calendar_month(std::int64_t& year, std::uint32_t& month, int step);
// The month a date control's calendar opens on: the control's date when it reads "YYYY-MM-DD",
// else the month of `today_days` (days since 1970-01-01, none before it).
[[nodiscard]] std::pair<std::int64_t, std::uint32_t> calendar_opening_month(std::string_view date_text,
                                                                           std::int64_t today_days);

void paint_content_controls(const AppState& state, ImDrawList* list, const ThemePalette& palette);
// Once a frame: the open choice list or calendar under its button. A choice runs
// "developer.chooseItem", a day or Today "developer.setDate"; the popup closes with a choice,
// Escape, a press outside it or the caret leaving the control.
void show_content_control_popup(AppState& state, std::span<const InputEvent> events);
// A primary press at the point: on the drop-down button it opens or closes the control's list, on
// a check box control it runs "developer.toggleCheckBox". It answers what it hit.
enum class ControlClick : std::uint8_t { None, Button, CheckBox };
ControlClick content_control_click(AppState& state, Point2 at);

}
