#pragma once

// What the balloons' drawing (balloons.cpp) shares with the open comment's card (balloon_card.cpp)
// and the measuring of a page's balloons (balloon_stack.cpp), and asks of the markup facts and the
// change notes (balloon_notes.cpp).

#include "doc/document.h"
#include "ui/canvas/balloons.h"
#include "engine/session.h"
#include "ui/shell/window_fit.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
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

struct Row {
    std::string text;
    bool author = false;
    float space_above = 0;
    bool muted = false;
};

// A text row wrapped at `width`: a right-to-left text stands at the right edge of the column, each
// line shaped in its own direction, a Latin one at the left.
struct Wrapped {
    std::vector<std::string> lines;
    bool rtl = false;
    float line_height = 0;
};

// A comment thread (`change` unset) or a tracked change (its index among the change notes).
struct Item {
    std::uint32_t id = 0;
    std::optional<std::size_t> change;
    doc::Pos pos;
    std::size_t page = 0;
    Point2 anchor;  // screen points, the foot of the caret at the item's start
};

// A balloon measured: its rows wrapped to the column (none for the open comment's card).
struct LaidBalloon {
    const Item* item = nullptr;
    const doc::Comment* comment = nullptr;
    std::vector<Row> rows;
    std::vector<Wrapped> wrapped;
};
struct LaidBalloons {
    std::vector<LaidBalloon> laid;
    std::vector<float> anchors;  // the line each hangs from
    std::vector<float> heights;
};

[[nodiscard]] std::string author_of(const doc::Comment& comment);

// Every balloon of a page measured in a column `text_width` wide at font size `f`; the open
// comment keeps the card's last height. Over the page a balloon hangs just below its line.
[[nodiscard]] LaidBalloons lay_page_balloons(const doc::Document& document, const std::vector<ChangeNote>& notes,
                                             const std::vector<Item>& items,
                                             const std::map<std::uint32_t, std::vector<std::uint32_t>>& replies,
                                             std::optional<std::uint32_t> active_comment, float active_height, float f,
                                             float text_width, bool over_page);

}
