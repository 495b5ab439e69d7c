#pragma once

// What the balloons' drawing (balloons.cpp) shares with the open comment's card (balloon_card.cpp)
// and asks of the markup facts and the change notes (balloon_notes.cpp).

#include "doc/document.h"
#include "engine/session.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <string>
#include <vector>

struct ImDrawList;

namespace calvera::ui {
struct AppState;
struct ThemePalette;
}

namespace calvera::ui::balloons_detail {

// A balloon's text starts this many points inside its top; the open card is at least this tall.
inline constexpr float kRowsTop = 6;
inline constexpr float kCardMinHeight = 24;

// The shadow, the body, the outline and the accent bar at the balloon's inner side.
void paint_markup_balloon(ImDrawList* dl, const ThemePalette& palette, const Rect& r, std::uint32_t accent,
                          bool emphasised, bool rtl);

[[nodiscard]] std::string comment_text(const doc::Document& document, const doc::Comment& comment);

// The open card: header, the comment's field, each reply's header and field, the reply box while
// open, and the actions. Returns the card's height.
[[nodiscard]] float draw_card(AppState& state, std::uint32_t id, const std::vector<std::uint32_t>& replies,
                              const Rect& column, std::uint32_t accent, const ThemePalette& palette, bool rtl);

// Comments shown for the selected one only, where the view would show balloons.
[[nodiscard]] bool selected_comment_shows(const engine::Session& session);

}
