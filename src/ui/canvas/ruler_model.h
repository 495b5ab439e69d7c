#pragma once

// What the rulers above and beside the pages show and send, apart from the toolkit: the ticks and
// numbers of a unit, the conversions between page points and screen points (mirrored for a
// right-to-left paragraph), the margins and indents a drag asks for, and the tab stops a click or a
// drag on the horizontal ruler adds, moves or removes. The window code only draws these and feeds
// them the pointer.

#include "doc/document.h"
#include "doc/props/props.h"
#include "doc/section.h"
#include "engine/options.h"
#include "json/value.h"
#include "ui/shell/shell.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace calvera::ui {

// The depth of a ruler band, screen points; the corner where the two bands meet is this square.
inline constexpr float kRulerBand = 22;
// The measuring strip inside a band: from this far after the band's start to this far before its end.
inline constexpr float kRulerStripStart = 4;
inline constexpr float kRulerStripEnd = 3;
// Margins and indents snap to a sixteenth of an inch.
inline constexpr float kRulerSnap = 4.5f;
// A dragged margin leaves at least this much text width or height.
inline constexpr float kRulerMinText = 72;
// A dragged left indent stops this far before the right text edge.
inline constexpr float kRulerMinIndentRoom = 18;
// A tab stop dragged this far above or below the band is removed on release.
inline constexpr float kTabRemoveDistance = 18;
// A tab stop dragged by less than this stays where it was.
inline constexpr float kTabMoveMin = 0.5f;
// At most this many ticks on a ruler, whatever the page's size.
inline constexpr int kRulerMaxTicks = 400;

struct RulerUnit {
    float points = 72;   // points per unit
    int ticks = 8;       // ticks per unit
    int label_step = 1;  // what each whole unit adds to the number shown
    bool metric = false;
};

[[nodiscard]] RulerUnit ruler_unit(engine::Units units);

// One tick or number of a ruler: `at` is its place in page points from the ruler's measuring edge.
struct RulerMark {
    float at = 0;
    float length = 0;  // tick length in screen points; 0 for a number
    int number = -1;   // the number written, for a number; -1 for a tick

    friend bool operator==(const RulerMark&, const RulerMark&) = default;
};

// The ticks and numbers of a ruler whose zero is `origin` page points from its measuring edge and
// which ends at `extent` page points, at `scale` screen points per page point. Numbers carry no
// sign; the zero itself has no mark; odd ticks closer than 4 screen points are left out.
[[nodiscard]] std::vector<RulerMark> ruler_marks(float origin, float extent, const RulerUnit& unit, float scale);

// Page points along the horizontal ruler and screen x, both ways. Positions are measured from the
// page's left edge, or from its right edge for a right-to-left paragraph.
struct RulerAxis {
    float page_left = 0;  // screen x of the page's left edge
    float scale = 1;      // screen points per page point
    float page_width = 0; // page points
    bool mirrored = false;

    [[nodiscard]] float to_screen(float at) const;
    [[nodiscard]] float from_screen(float x) const;
};

enum class MarginSide : std::uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

[[nodiscard]] std::string_view margin_key(MarginSide side);     // "left", "right", "top", "bottom"
[[nodiscard]] std::string_view margin_tooltip(MarginSide side);  // "Left Margin", … (English)

// The margin a drag of the side's handle to the page point (page points from the page's top left)
// asks for: on a 4.5-point grid, not below 0 and leaving 72 points of text; the current margin when
// the point or the limit is not finite.
[[nodiscard]] float margin_from_drag(MarginSide side, Point2 page_point, const doc::SectionProps& section);

// The indents a drag of an indent marker to `d` page points from the ruler's zero asks for, on the
// 4.5-point grid. `origin` is the zero's distance from the measuring edge, `width` the text area's.
[[nodiscard]] float left_indent_from_drag(float d, float origin, float width);
[[nodiscard]] float first_line_from_drag(float d, float left_indent);
[[nodiscard]] float right_indent_from_drag(float d, float width);

// ---- Tab stops ----------------------------------------------------------------------------------

// How a tab position meets the screen on the horizontal ruler.
struct RulerGeometry {
    RulerAxis axis;
    float origin = 0;  // page points from the measuring edge to the text area's start
    Rect ruler_rect;   // the band
    Rect strip_rect;   // where a click or a drag adds a tab stop
    float max_pos = 0;
    float snap_step = 0;
    bool right_to_left = false;

    [[nodiscard]] float to_screen(float pos) const { return axis.to_screen(origin + pos); }
    [[nodiscard]] float from_screen(float x) const { return axis.from_screen(x) - origin; }
};

// A tab stop being added or dragged along the ruler.
struct RulerTabDrag {
    doc::Pos caret_place;           // the caret when the drag began
    std::optional<float> old_pos;   // the stop being moved; none for a new stop
    float new_pos = 0;
    bool remove_on_release = false;
    doc::TabLeader leader = doc::TabLeader::None;
    doc::TabAlign align = doc::TabAlign::Left;

    friend bool operator==(const RulerTabDrag&, const RulerTabDrag&) = default;
};

// The tab position under screen x: snapped to the step unless `unsnapped` (Alt held) or the step is
// not a positive finite number, then clamped to 0..max_pos (a max_pos that is not finite, or below
// 0, acts as 0). A position the conversion cannot give counts as 0.
[[nodiscard]] float ruler_pos_from_screen(const RulerGeometry& geometry, bool unsnapped, float x);

// The "para.tabs" parameters a finished drag sends; none when it changes nothing.
[[nodiscard]] std::optional<json::Value> ruler_tab_params(const RulerTabDrag& drag);

// The kind after `kind` in the cycle Left, Center, Right, Decimal, Bar, `step` places on (±1),
// wrapping; a kind outside the cycle counts as Left.
[[nodiscard]] doc::TabAlign next_tab_kind(doc::TabAlign kind, int step);

[[nodiscard]] std::string_view tab_kind_name(doc::TabAlign kind);  // English: "Left", …, "Clear"

// The caret moved to another paragraph than the drag's: another story, part or block path.
[[nodiscard]] bool left_paragraph(const doc::Pos& began, const doc::Pos& now);

// The state the rulers keep between frames.
struct RulerState {
    doc::TabAlign new_tab_align = doc::TabAlign::Left;
    std::optional<RulerTabDrag> tab_drag;
    // A command of the margin or indent drag in progress was sent: the next joins its undo step.
    bool drag_sent = false;
    // The press on the tab strip or a marker made its drag already (or had it cancelled): it makes
    // no second one, and its release adds no stop.
    bool press_used = false;
};

}
