#pragma once

// The small immediate-mode pieces the File tab's pages are drawn with: each lays itself out at the
// toolkit's cursor, paints, records its rectangle among the frame's widgets (so a test reads where
// it is rather than guessing) and says whether it was clicked. Texts are drawn as given: callers
// pass them through the catalogue first.

#include "ui/frame/app_state.h"
#include "ui/theme/theme_palette.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui::filetab {

// Points of the page specifications in the toolkit's pixels.
[[nodiscard]] constexpr float pt(float points) { return points * 4.0f / 3.0f; }

struct PageArea {
    AppState& state;
    const ThemePalette& palette;
    bool rtl = false;
    float width = 0;  // of the column being drawn
    // Right to left, the next item of a row stands before the last one: its right edge and top.
    std::optional<Point2> rtl_row;
    Rect last{};  // the last item drawn
};

void page_heading(PageArea& area, std::string_view english);
void section_heading(PageArea& area, std::string_view english, float points);
// A label in `colour`; `points` is its size.
void page_label(PageArea& area, std::string_view text, float points, std::uint32_t colour);
void page_space(float pixels);
// A framed button with its caption; `id` names it among the widgets. A disabled button is drawn
// faint and never reports a click.
// A button of fixed name tells screen readers that name (`fixed`), any other its caption.
bool page_button(PageArea& area, const std::string& id, std::string_view caption, float points = 11,
                 bool selected = false, bool enabled = true, std::optional<FixedAccessName> fixed = std::nullopt);
// A row of the recent lists: icon, name and path, as wide as the area up to 700 px, 40 px tall.
bool recent_row(PageArea& area, const std::string& id, std::string_view name, std::string_view detail);
// A line of text through the interface's shaped text layer, so large headings stay sharp; the
// toolkit's font where no layer is present.
struct TextSize {
    float width = 0;
    float height = 0;
};
[[nodiscard]] TextSize shaped_text_size(float px, std::string_view text, bool rtl);
void shaped_text(float px, Point2 top_left, std::uint32_t colour, std::string_view text, bool rtl);
// Keeps the next widget on the line of the previous one.
void same_line(PageArea& area, float gap = 8);

}
