#pragma once

// The markup area beside the pages: a light band at the outer side of every page in which each
// comment thread stands as a balloon joined to its anchor by a connector, with its author, its text
// and its replies. A click opens the comment in place as a card that edits its text and its reply
// and offers Reply, Resolve (Reopen) and Delete. The placement and stacking are worked out apart
// from the toolkit; the balloons are drawn anew every frame after the pages.

#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {
struct Session;
}

namespace calvera::ui {

struct AppState;

// A balloon starts at most this far above its anchor, and the next one this far below it.
inline constexpr float kBalloonAboveAnchor = 12;
inline constexpr float kBalloonGap = 6;
// Between the page's edge and the balloon column, and inside a balloon around its text.
inline constexpr float kBalloonOffset = 10;
inline constexpr float kBalloonTextInset = 10;
inline constexpr float kBalloonMinWidth = 60;
inline constexpr float kBalloonCorner = 4;
inline constexpr float kBalloonAccentBar = 4;
// A floating balloon stays this far inside the canvas, and over the page hangs this far below
// its line.
inline constexpr float kBalloonCanvasInset = 8;
inline constexpr float kBalloonBelowLine = 4;
// Pages this far outside the view are not laid out at all.
inline constexpr float kBalloonPageReach = 400;

struct BalloonState {
    std::optional<std::uint32_t> active_comment;  // opened as a card
    bool comment_focus_request = false;           // the card's field takes the keyboard next frame
    bool reply_open = false;
    float active_comment_height = 0;  // measured in the previous frame
    // The balloons painted in the last frame, screen points: presses on them are not the page's.
    std::vector<std::pair<std::uint32_t, Rect>> rects;
    std::optional<std::uint32_t> clicked;  // pressed this frame, opened once the balloons are drawn
};

// 216 page points while the view shows pages with all their markup, the comments pane is closed,
// balloons are not inline and comments are shown in the margin of a document that has some; else 0.
[[nodiscard]] float markup_margin_width(const engine::Session& session);

// No margin, but the view would show one and comments are shown for the selected comment only:
// that comment's balloon floats beside its page, over it when there is no room.
[[nodiscard]] bool markup_balloons_float(const engine::Session& session);

// The tops of balloons of `heights` whose anchors lie at `anchor_y` (in order down the page), each
// at most kBalloonAboveAnchor above its anchor and kBalloonGap below the one before, starting at
// `page_top`. Screen points.
[[nodiscard]] std::vector<float> stack_balloon_tops(std::span<const float> anchor_y, std::span<const float> heights,
                                                    float page_top);

// The colour (0xRRGGBB) of the author met `index`-th in a frame; five colours in turn.
[[nodiscard]] std::uint32_t balloon_author_colour(std::size_t index);

// The body font size at `scale` screen points per page point.
[[nodiscard]] float balloon_font_size(float scale);

// Before the canvas sees the frame's events: a press on a balloon is taken out of them and marked
// for opening; a press elsewhere on the canvas closes the open card (its drafts are sent first).
void balloon_pointer_events(AppState& state, std::vector<InputEvent>& events);

// Closes the open card: the drafts of its replies, of its reply box and of its own text are sent.
void deactivate_comment(AppState& state);

// Once a frame after the pages; true when the card's height changed and another frame should
// place it again.
bool draw_markup_balloons(AppState& state);

}
