#pragma once

// What the panes' drawing shares: colours of the palette as the toolkit packs them and the small
// pieces every pane draws. Only the panes' own units include it (it names the toolkit's types).

#include "ui/frame/app_state.h"
#include "ui/theme/theme_palette.h"

#include <imgui.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::panes_detail {

inline ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// Whether the panes mirror: the Arabic interface lays them out from the right.
[[nodiscard]] bool panes_mirrored(const AppState& state);

// Text that wraps at `width` between words, from the cursor of the current window down; each line
// stands at the start edge (the right one when `rtl`). Moves the cursor below the text.
// The lines `text` wraps into at `width` (measured in the direction `rtl`): paragraphs at line
// feeds, lines between words; a word wider than the width breaks between its characters.
[[nodiscard]] std::vector<std::string> wrap_lines(std::string_view text, float size, float width, bool rtl);

void wrapped_text(std::string_view text, float size, float width, ImU32 colour, bool rtl);

// One line of text in the heavier look the interface gives headings without a face of their own:
// drawn twice, a pixel apart.
void semibold_text(ImDrawList* dl, float size, ImVec2 top_left, ImU32 colour, std::string_view text, bool rtl);

// A check box of the panes' look at the cursor: the box at the start edge, the label beside it,
// `hover` (when not empty) as its tooltip. Flips `value` and answers true when clicked. Records `id`.
bool pane_check_box(AppState& state, const std::string& id, std::string_view label, std::string_view hover, bool& value,
                    bool rtl);

// A button the width of the content area, its label translated; records `id` (greyed when not
// `enabled`, when it answers false whatever the click).
bool wide_button(AppState& state, const std::string& id, std::string_view label, bool enabled, bool rtl);

// Text wrapped to the content area's width at the cursor, recorded as drawn.
void text_line(std::string_view text, float size, ImU32 colour, bool rtl);
void gap(float points);

// A row the width of the content area: the hover and selected fills, then the caller's text.
// True when it was clicked; `rect` receives the row's screen rectangle.
bool pane_row(const char* id, float height, bool selected, const ThemePalette& palette, Rect& rect);

inline constexpr float kPaneButtonTextSize = 12;

// A button of the panes' look at `at` (its top-left), its label drawn by the text layer; greyed and
// inert when not `enabled`, with a frame when `framed`. `rect` receives its screen rectangle.
// Records `id`.
bool pane_text_button(AppState& state, const std::string& id, std::string_view label, Point2 at, bool rtl, bool enabled,
                      bool framed, Rect& rect);

struct PaneButton {
    std::string_view id;
    std::string_view label;  // English; translated when drawn
    bool enabled = true;
};

// Framed buttons in a row from the start edge at the cursor, 6 apart; a button that does not fit
// starts the next row. Moves the cursor below them. The id of the button clicked, if any.
[[nodiscard]] std::optional<std::string_view> pane_button_row(AppState& state, std::span<const PaneButton> buttons,
                                                              bool rtl);

}
