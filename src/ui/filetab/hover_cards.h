#pragma once

// The small cards that appear beside the pointer while it rests on an item of the File tab: a
// Recent work row's card (its name, kind, folder and whether the file is there) and the template
// gallery's card with an element's hover text. The cards are drawn through the shaped text layer,
// so Arabic texts read as they should where the toolkit's own tooltips cannot draw them.

#include "ui/filetab/recent_work_model.h"
#include "ui/filetab/file_tab_widgets.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::filetab {

struct CardLine {
    std::string text;
    float points = 11;
    bool strong = false;  // the text colour; weak lines are muted
};
struct HoverCard {
    float min_width = 0;  // points
    std::vector<CardLine> lines;
};

// A Recent work row's card for a window `window_width` points wide.
[[nodiscard]] HoverCard recent_row_card(const RecentRow& row, float window_width,
                                        const std::function<std::string(std::string_view)>& translate);
// The gallery's card for a hover text already translated.
[[nodiscard]] HoverCard gallery_hover_card(std::string text);

// Shows `card` beside the pointer this frame. Lines align to the end edge in the Arabic interface.
void show_hover_card(PageArea& area, const HoverCard& card);

}
