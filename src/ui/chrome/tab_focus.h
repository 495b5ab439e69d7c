#pragma once

// Tab and Shift+Tab walk the controls of the region that has the keyboard (F6 gives it one): the
// title strip's and the status bar's in reading order, the ribbon's as it lays them out, tabs
// first. The arrows then move along the same order, and Enter or Space works the control as a
// click on it would. The toolkit's own Tab reaches text fields only, so the walk is ours, over the
// frame's widget records.

#include "ui/frame/app_state.h"
#include "ui/shell/input.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// The ids of the enabled controls whose middle lies in `band`, in Tab's order: left to right (right
// to left when `rtl`) when `by_position`, else in the order they were drawn. Each id once; the
// title strip's handle and the ribbon's group frames are not controls.
[[nodiscard]] std::vector<std::string> tab_order(std::span<const WidgetRecord> widgets, const Rect& band,
                                                 bool by_position, bool rtl);

// The stop after (or before) `current` in `order`, coming round at the ends; the first (or last)
// one when `current` is not in it; empty for an empty order.
[[nodiscard]] std::string next_tab_stop(std::span<const std::string> order, std::string_view current, bool backwards);

// Takes Tab, Shift+Tab and, once Tab has chosen a control, the arrows, Enter and Space out of the
// frame's events while a region other than the document has the keyboard.
void tab_focus_keys(AppState& state, std::vector<InputEvent>& events);

// Rings the control Tab chose, over everything else of the frame.
void draw_tab_focus(const AppState& state);

}
