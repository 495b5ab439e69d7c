#pragma once

// The window's title strip: the program draws the top of the window itself, so that it can carry
// the quick access buttons, the account, the language switch and the command search beside the
// document's name with its save state. The strip's empty part is the handle that moves the window;
// clicking the name asks for a new name. The File tab keeps a shorter row of its own
// (`draw_title`), where the name shares the row with the quick access buttons.

#include "ui/frame/app_state.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace calvera::ui {

inline constexpr float kTitleStripHeight = 38;

// "Name — Edited" while there are unsaved changes, "Name — Not saved" for a document never saved
// or opened from a file, "Name — Saved" otherwise; the states through the catalogue. While the
// untouched blank document stands in after the last one was closed, the program's name alone.
[[nodiscard]] std::string title_text(const AppState& state);

// `text` cut at its end, a whole character at a time, with "…" after it, until `fits` accepts it;
// "…" alone when nothing of it fits. A text that fits is returned as it is.
[[nodiscard]] std::string shortened_title(const std::string& text, float available,
                                          float (*measure)(const std::string&));

// The width the name may take when it is centred on `centre` between obstacles ending at
// `free_start` and beginning at `free_end`: twice the nearer distance, less 10 points each side.
[[nodiscard]] float centred_title_room(float centre, float free_start, float free_end);

// The search box's width in the workspace strip: 0.35 of the row's room, held to 120–240 points.
[[nodiscard]] float workspace_search_width(float room);

// What the workspace search box says in `room` points: the long text when it fits, else "Search",
// else nothing.
[[nodiscard]] std::string search_box_caption(float room, const std::function<float(const std::string&)>& measure);

// The avatar's letters: the stored initials without surrounding blanks, else the first letter of
// each word of the name; two characters at most.
[[nodiscard]] std::string account_initials(std::string_view initials, std::string_view name);

// Whether the open documents stand in the title strip (the workspace layout's chip) rather than in
// the documents bar under it.
[[nodiscard]] bool workspace_strip_shows_documents(const AppState& state);

// Whether the workspace strip offers the open documents' tabs a place beside its search box:
// several documents shown apart, and a tab layout other than the rail. The strip draws them there
// when all of them fit; otherwise they stay in the documents bar under it.
[[nodiscard]] bool workspace_strip_takes_tabs(const AppState& state);

// The language the switch turns to from `current`: English from Arabic, Arabic from any other.
[[nodiscard]] std::string_view language_switch_target(std::string_view current);

// Where the window system may take the pointer to move the window: the strip less its controls.
[[nodiscard]] bool title_strip_moves_window(const TitleStripHits& hits, Point2 at);

// What a press means to the window system in a window without decorations, `size` points big: the
// outer band of kResizeBorder points resizes it (not while maximised, when there is nothing to
// pull), the strip less its controls moves it, anything else is the interface's.
enum class WindowHit : std::uint8_t {
    Interface,
    Move,
    ResizeTop,
    ResizeTopRight,
    ResizeRight,
    ResizeBottomRight,
    ResizeBottom,
    ResizeBottomLeft,
    ResizeLeft,
    ResizeTopLeft,
};
inline constexpr float kResizeBorder = 5;
[[nodiscard]] WindowHit borderless_window_hit(const TitleStripHits& hits, Point2 at, Point2 size, bool maximized);

// Draws the strip across the top of a window `width` wide, returns its height. Records
// "title.drag" (the whole strip), "title" (the name, its rename target), "title.search",
// "title.account", "title.language", "title.community" while the user keeps it, the window's own
// buttons "window.minimize", "window.maximize" and "window.close" while the window system draws none,
// in the workspace layout "title.appMenu", "title.file" and the open documents ("doc.chip" and the
// rest of the short documents bar, or the tabs with "doc.new" and "doc.options", whose place it
// leaves in `state.chrome.title_strip.tabs`),
// and leaves the strip's controls in `state.chrome.title_strip` for the window system's hit test.
float draw_title_strip(AppState& state, float width);

// Draws the title in the top row of height `row_height` within the room the quick access buttons
// leave (read from this frame's widget records): centred on the window when it fits there, else
// centred in that room, with the search box and the application menu beside the buttons. Records
// "title".
void draw_title(AppState& state, float width, float row_height);

}
