/*
 * Turns a ruler's unit, page geometry and drags into plain numbers and command parameters, keeping
 * nothing between calls. A unit from ruler_unit feeds ruler_marks, which places ticks and numbers
 * along the page. RulerAxis converts between page points and screen x, and ruler_pos_from_screen
 * builds on it to give a tab position that is snapped and then clamped. The drag functions return
 * the margin or indent to ask for, and ruler_tab_params turns a finished tab drag into a command
 * value or nothing.
 */
#include "ui/canvas/ruler_model.h"

#include "engine/cmd/routines.h"
#include "json/field_table.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace calvera::ui {

namespace {

constexpr float kPointsPerCentimetre = 72.0f / 2.54f;

// Rounds to the nearest grid line, halves away from zero: 10 / 4.5 is 2.2, so 10 becomes 9.
float snapped(float v) { return std::round(v / kRulerSnap) * kRulerSnap; }

// The cycle of kinds the corner box offers; Clear is never chosen there.
constexpr std::array<doc::TabAlign, 5> kTabCycle = {doc::TabAlign::Left, doc::TabAlign::Center, doc::TabAlign::Right,
                                                   doc::TabAlign::Decimal, doc::TabAlign::Bar};

json::Value tab_value(float pos, doc::TabAlign align, doc::TabLeader leader)
{
    return json::Value::object({{"pos", engine::finite_or_null(pos)},
                                {"align", std::string(json::enum_name(align))},
                                {"leader", std::string(json::enum_name(leader))}});
}

}

RulerUnit ruler_unit(engine::Units units)
{
    // Inches, and a value outside the enum, reach the last return. Millimetres keep the centimetre
    // as their unit but count its labels 10, 20, 30; points and picas likewise keep the inch and
    // label it 72, 144 or 6, 12.
    switch (units) {
    case engine::Units::Inches:
        break;
    case engine::Units::Centimeters:
        return RulerUnit{kPointsPerCentimetre, 4, 1, true};
    case engine::Units::Millimeters:
        return RulerUnit{kPointsPerCentimetre, 4, 10, true};
    case engine::Units::Points:
        return RulerUnit{72, 8, 72, false};
    case engine::Units::Picas:
        return RulerUnit{72, 8, 6, false};
    }
    return RulerUnit{72, 8, 1, false};
}

std::vector<RulerMark> ruler_marks(float origin, float extent, const RulerUnit& unit, float scale)
{
    std::vector<RulerMark> out;
    // Written as !(points > 0) so that a NaN unit is refused too.
    if (!std::isfinite(origin) || !std::isfinite(extent) || !std::isfinite(scale) || !(unit.points > 0) ||
        unit.ticks <= 0)
        return out;
    const int n = unit.ticks;
    const float step = unit.points / static_cast<float>(n);
    const bool crowded = step * scale <= 4;
    // Starts on a whole unit at or before the measuring edge, so that i % n == 0 marks the whole
    // units. With origin 90 and inches, ceil(1.25) is 2 and i starts at -16, which lies at -54;
    // marks are kept from i = -10, at 0.
    const long first = -static_cast<long>(std::ceil(origin / unit.points)) * n;
    // The loop ends at the page's edge, and at the tick budget on the widest of pages.
    const long last = std::max(first, static_cast<long>(kRulerMaxTicks));
    for (long i = first; i <= last; ++i) {
        const float at = static_cast<float>(i) * step + origin;
        if (at > extent)
            break;
        if (at < 0 || i == 0)
            continue;
        // Left of the zero the numbers count up again, since labs drops the sign: i = -8 with 8
        // ticks shows 1.
        if (i % n == 0) {
            out.push_back(RulerMark{at, 0, static_cast<int>(std::labs(i / n)) * unit.label_step});
            continue;
        }
        if (crowded && i % 2 != 0)
            continue;
        // With one tick per unit every i was a number above, so n / 2 is not zero here, and n >= 4
        // protects n / 4. Metric units skip the middle length because with 4 ticks n / 4 is 1 and
        // would match every tick.
        const float length = i % (n / 2) == 0                       ? 5.0f
                             : !unit.metric && n >= 4 && i % (n / 4) == 0 ? 3.0f
                                                                      : 1.5f;
        out.push_back(RulerMark{at, length, -1});
    }
    return out;
}

// Mirrored, 72 on a 612-point page at scale 1 lands 540 points right of page_left; from_screen
// turns that back into 72.
float RulerAxis::to_screen(float at) const { return page_left + (mirrored ? page_width - at : at) * scale; }

float RulerAxis::from_screen(float x) const
{
    const float at = (x - page_left) / scale;
    return mirrored ? page_width - at : at;
}

std::string_view margin_key(MarginSide side)
{
    static constexpr std::array<std::string_view, 4> kKeys = {"left", "right", "top", "bottom"};
    // The mask keeps the index inside the four entries, whose order must follow MarginSide's
    // values.
    return kKeys[static_cast<std::size_t>(side) & 3];
}

std::string_view margin_tooltip(MarginSide side)
{
    static constexpr std::array<std::string_view, 4> kTips = {tr_noop("Left Margin"), tr_noop("Right Margin"),
                                                              tr_noop("Top Margin"), tr_noop("Bottom Margin")};
    return kTips[static_cast<std::size_t>(side) & 3];
}

// Left takes off the gutter because the stored margin does not include it. With a width of 612, a
// right margin of 72 and no gutter, a drag to x = 100 snaps to 99, well under the cap of 540 - 72
// = 468.
float margin_from_drag(MarginSide side, Point2 page_point, const doc::SectionProps& section)
{
    const float w = section.pageW, h = section.pageH, g = section.gutter;
    float v = 0, limit = 0, current = 0;
    switch (side) {
    case MarginSide::Left:
        v = page_point.x - g;
        limit = w - section.marginRight - g;
        current = section.marginLeft;
        break;
    case MarginSide::Right:
        v = w - page_point.x;
        limit = w - section.marginLeft - g;
        current = section.marginRight;
        break;
    case MarginSide::Top:
        v = page_point.y;
        limit = h - section.marginBottom;
        current = section.marginTop;
        break;
    case MarginSide::Bottom:
        v = h - page_point.y;
        limit = h - section.marginTop;
        current = section.marginBottom;
        break;
    }
    if (!std::isfinite(v) || !std::isfinite(limit))
        return current;
    // The cap is applied after snapping, so a margin stopped by it can lie off the grid. When the
    // page has no room for the minimum text, the cap is 0 and so is the result.
    return std::min(std::max(limit - kRulerMinText, 0.0f), std::max(snapped(v), 0.0f));
}

float left_indent_from_drag(float d, float origin, float width)
{
    // The lower bound -origin is the measuring edge itself. The inner max keeps the upper bound
    // from falling below it on a narrow text area, as std::clamp needs ordered bounds.
    return snapped(std::clamp(d, -origin, std::max(width - kRulerMinIndentRoom, -origin)));
}

// The result is relative to the left indent, so it goes negative for a hanging line: 18 with a
// left indent of 36 gives -18.
float first_line_from_drag(float d, float left_indent) { return snapped(d - left_indent); }

float right_indent_from_drag(float d, float width) { return snapped(width - d); }

float ruler_pos_from_screen(const RulerGeometry& geometry, bool unsnapped, float x)
{
    float p = geometry.from_screen(x);
    // Must come before the clamp, which would let a NaN through.
    if (!std::isfinite(p))
        p = 0;
    const float step = geometry.snap_step;
    if (!unsnapped && std::isfinite(step) && step > 0)
        p = std::round(p / step) * step;  // std::round rounds halves away from zero
    // Clamping last keeps the result within max_pos even when the nearest grid line lies beyond
    // it: 466.5 snaps to 468, but a max_pos of 467 returns 467.
    const float limit = std::isfinite(geometry.max_pos) ? std::max(geometry.max_pos, 0.0f) : 0.0f;
    return std::clamp(p, 0.0f, limit);
}

// A moved stop is cleared and set in one command. Moving from 72 to 72.3 sends nothing, and
// neither does a new stop dragged off the ruler, which was not yet set.
std::optional<json::Value> ruler_tab_params(const RulerTabDrag& drag)
{
    const json::Value stop = tab_value(drag.new_pos, drag.align, drag.leader);
    if (drag.old_pos) {
        const json::Value clear = json::Value::array({engine::finite_or_null(*drag.old_pos)});
        if (drag.remove_on_release)
            return json::Value::object({{"clear", clear}});
        if (std::abs(*drag.old_pos - drag.new_pos) < kTabMoveMin)
            return std::nullopt;
        return json::Value::object({{"clear", clear}, {"set", json::Value::array({stop})}});
    }
    if (drag.remove_on_release)
        return std::nullopt;
    return json::Value::object({{"set", json::Value::array({stop})}});
}

doc::TabAlign next_tab_kind(doc::TabAlign kind, int step)
{
    const auto found = std::ranges::find(kTabCycle, kind);
    const int at = found == kTabCycle.end() ? 0 : static_cast<int>(found - kTabCycle.begin());
    const int size = static_cast<int>(kTabCycle.size());
    // The second remainder makes a negative step wrap: from Left with -1, -1 % 5 is -1, then 4,
    // which is Bar.
    return kTabCycle[static_cast<std::size_t>(((at + step) % size + size) % size)];
}

std::string_view tab_kind_name(doc::TabAlign kind)
{
    static constexpr std::array<std::string_view, 6> kNames = {tr_noop("Left"),    tr_noop("Center"),
                                                               tr_noop("Right"),   tr_noop("Decimal"),
                                                               tr_noop("Bar"),     tr_noop("Clear")};
    // The enum's value is the index, so the names must keep its order; a value past the end reads
    // as Left.
    const auto index = static_cast<std::size_t>(kind);
    return index < kNames.size() ? kNames[index] : kNames[0];
}

bool left_paragraph(const doc::Pos& began, const doc::Pos& now)
{
    return !(began.story == now.story) || began.path != now.path;
}

}
