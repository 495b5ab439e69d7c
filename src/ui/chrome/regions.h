#pragma once

// F6 and Shift+F6 move the keyboard between the window's regions: the document, the status bar,
// the title row (quick access buttons, search box, application menu), the ribbon (the options bar
// in the workspace layout), the document tabs, the workspace's tool rail and its properties pane.
// A region the window does not show this frame is passed over. In a region other than the
// document Tab and the arrow keys walk its controls and Space and Enter work them; Escape, or a
// click on the page, gives the keyboard back to the document.

#include "ui/chrome/chrome_state.h"
#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

enum class ChromeRegion : std::uint8_t { Document, StatusBar, TitleRow, Ribbon, DocumentTabs, Rail, Properties };

[[nodiscard]] std::string_view chrome_region_name(ChromeRegion region);
// The region after (or before) `from` in F6's order, coming round at the end.
[[nodiscard]] ChromeRegion next_chrome_region(ChromeRegion from, bool backwards);
// The same among the regions shown: those whose rectangle in `rects` (by ChromeRegion's value) is
// not empty. The document is always shown.
[[nodiscard]] ChromeRegion next_shown_chrome_region(ChromeRegion from, bool backwards, std::span<const Rect> rects);
// Whether a region's controls stand in a column, so that Tab follows the order they were drawn in
// rather than reading along a row.
[[nodiscard]] bool chrome_region_is_column(ChromeRegion region, const Rect& rect);

// Takes F6 and Shift+F6 (and Escape while a region other than the document has the keyboard) out
// of the frame's events and moves the keyboard; before the canvas sees the events.
void chrome_region_keys(AppState& state, std::vector<InputEvent>& events);

}
