#pragma once

// F6 and Shift+F6 move the keyboard between the window's regions: the document, the status bar,
// the title row (quick access buttons, search box, application menu) and the ribbon. In a region
// other than the document the arrow keys, Space and Enter work its controls; Escape, or a click
// on the page, gives the keyboard back to the document.

#include "ui/chrome/chrome_state.h"
#include "ui/shell/input.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

enum class ChromeRegion : std::uint8_t { Document, StatusBar, TitleRow, Ribbon };

// The regions in F6's order.
[[nodiscard]] std::span<const ChromeRegion> chrome_regions();
[[nodiscard]] std::string_view chrome_region_name(ChromeRegion region);
// The region after (or before) `from` in F6's order, coming round at the end.
[[nodiscard]] ChromeRegion next_chrome_region(ChromeRegion from, bool backwards);

// Takes F6 and Shift+F6 (and Escape while a region other than the document has the keyboard) out
// of the frame's events and moves the keyboard; before the canvas sees the events.
void chrome_region_keys(AppState& state, std::vector<InputEvent>& events);

}
