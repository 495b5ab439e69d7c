/*
 * Replays the document's ink strokes one after another on a single clock counted in seconds.
 * ink_replay_tick follows the session's `replaying` flag: it builds the timeline on the first
 * tick, moves the clock by the time between ticks, and drops the replay once the flag is off.
 * paint_ink_replay draws as much of each stroke as the clock has reached, while
 * draw_ink_replay_bar shows the controls and turns a click into a ReplayAction. They share the
 * optional InkReplay in the canvas state, so both drawing functions do nothing until a tick has
 * filled it.
 */
#include "ui/canvas/ink_replay.h"

#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/overlay_window.h"
#include "ui/chrome/chrome_text.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::ui {

namespace {

constexpr const char* kWindowId = "canvas.ink_replay.bar";
// Measures of the bar: kGap separates neighbouring items, kPadding surrounds the row, and
// kBottomRoom is the distance from the bar to the canvas's lower edge.
constexpr float kButton = 22;
constexpr float kGap = 6;
constexpr float kPadding = 6;
constexpr float kBottomRoom = 18;
constexpr float kTextSize = 13;
constexpr float kCorner = 6;
// Forward passes the stroke whose end lies this close after the clock.
constexpr float kForwardSlack = 0.001f;

float segment(Point2 a, Point2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The polylines are summed separately, so the jump from the end of one to the start of the next
// takes no replay time. Empty and one-point lines add nothing.
float total_length(const std::vector<std::vector<Point2>>& polylines)
{
    float length = 0;
    for (const auto& line : polylines) {
        for (std::size_t i = 1; i < line.size(); ++i)
            length += segment(line[i - 1], line[i]);
    }
    return length;
}

// Undoes a multiplication by alpha: a channel of 40 at alpha 51 becomes 40 * 255 / 51 = 200. Alpha
// 0 returns early to avoid dividing by zero, and at 255 there is nothing to undo. The clamp
// catches a channel larger than its alpha, which would otherwise pass 255.
std::uint8_t straight_channel(std::uint8_t channel, std::uint8_t alpha)
{
    if (alpha == 0 || alpha == 255)
        return channel;
    return static_cast<std::uint8_t>(std::clamp(channel * 255 / alpha + 0.5, 0.0, 255.0));
}

}

// A stroke counts from the moment it starts, not when it is finished. The first one starts at 0,
// so the counter already shows 1 on a rewound clock.
std::size_t InkReplay::started() const
{
    return static_cast<std::size_t>(
        std::count_if(strokes.begin(), strokes.end(), [&](const ReplayStroke& s) { return s.start <= clock; }));
}

// Lays the strokes end to end in the order given, each starting one kReplayPause after the
// previous one ends. Page numbers are carried along unchanged and do not affect the timing.
std::vector<ReplayStroke>
ink_replay_timeline(const std::vector<std::pair<std::size_t, engine::InkStrokeRef>>& strokes)
{
    std::vector<ReplayStroke> out;
    float clock = 0;
    for (const auto& [page, stroke] : strokes) {
        ReplayStroke r;
        for (const std::vector<engine::InkPoint>& line : engine::ink_stroke_polylines(stroke)) {
            std::vector<Point2> points;
            points.reserve(line.size());
            for (const engine::InkPoint& p : line)
                points.push_back({p[0], p[1]});
            r.polylines.push_back(std::move(points));
        }
        const float length = total_length(r.polylines);
        // Time follows length, within limits: a dot has length 0 and still gets
        // kReplayMinDuration, and a very long stroke takes no more than kReplayMaxDuration.
        r.duration = std::clamp(length / kReplaySpeed, kReplayMinDuration, kReplayMaxDuration);
        r.start = clock;
        clock += r.duration + kReplayPause;
        const doc::Rgb rgb = stroke.stroke.value_or(doc::Rgb{0, 0, 0});
        const float opacity = stroke.freeform ? stroke.freeform->alpha : 1.0f;
        // An opacity that is not finite counts as opaque, since converting NaN to an integer has
        // no defined result. An opacity of 0.5 gives 127.5, rounded to 128.
        const auto alpha = static_cast<std::uint8_t>(
            std::lround(std::clamp(std::isfinite(opacity) ? opacity : 1.0f, 0.0f, 1.0f) * 255));
        // Stored in its light form whatever the current mode; paint_ink_replay adapts it on each
        // paint, so switching dark mode during a replay takes effect.
        r.colour = ink_display_colour(false, rgb, alpha);
        r.width = std::isfinite(stroke.stroke_width) ? std::clamp(stroke.stroke_width, 0.25f, 72.0f) : 1.0f;
        r.page = page;
        out.push_back(std::move(r));
    }
    return out;
}

void advance_replay(InkReplay& replay, float seconds)
{
    if (!replay.playing)
        return;
    // A negative or non-finite step counts as zero, and a long stall between frames moves the
    // clock by kReplayMaxStep at most, so strokes are not skipped.
    const float dt = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kReplayMaxStep) : 0.0f;
    replay.clock = std::min(replay.clock + dt, replay.end());
    if (replay.clock >= replay.end())
        replay.playing = false;
}

// Works only on the replay's own state. Rewind and Forward leave `playing` as it is; if Forward
// reaches the end during playback, the next advance_replay stops it. Close does nothing here
// because it needs the session, and draw_ink_replay_bar handles it through ink_replay_close.
void apply_replay_action(InkReplay& replay, ReplayAction action)
{
    switch (action) {
    case ReplayAction::Play:
        if (replay.playing) {
            replay.playing = false;
        } else {
            // Playback that has run out starts again from the beginning; without this the next
            // advance would stop it at once.
            if (replay.clock >= replay.end())
                replay.clock = 0;
            replay.playing = true;
        }
        break;
    case ReplayAction::Rewind:
        replay.clock = 0;
        break;
    case ReplayAction::Forward: {
        // Falls back to the end when no stroke finishes later. With strokes ending at 1.0 and 2.0,
        // a clock of 0.9995 goes to 2.0: 1.0 is within the slack and counts as passed, so the
        // press has a visible effect.
        float to = replay.end();
        for (const ReplayStroke& s : replay.strokes) {
            if (s.start + s.duration > replay.clock + kForwardSlack) {
                to = s.start + s.duration;
                break;
            }
        }
        replay.clock = to;
        break;
    }
    case ReplayAction::Close:
        break;
    }
}

std::vector<std::vector<Point2>> replay_visible_polylines(const ReplayStroke& stroke, float clock)
{
    std::vector<std::vector<Point2>> out;
    if (clock < stroke.start)
        return out;
    const float progress = stroke.duration <= 0 ? 1.0f : std::clamp((clock - stroke.start) / stroke.duration, 0.0f, 1.0f);
    float remaining = progress * total_length(stroke.polylines);
    for (const std::vector<Point2>& line : stroke.polylines) {
        // A dot uses up no length, so it appears as soon as the lines before it are complete.
        if (line.size() == 1) {
            out.push_back(line);
            continue;
        }
        if (line.size() < 2)
            continue;
        std::vector<Point2> drawn{line.front()};
        bool ran_out = false;
        for (std::size_t i = 1; i < line.size(); ++i) {
            const float length = segment(line[i - 1], line[i]);
            if (length <= remaining) {
                drawn.push_back(line[i]);
                remaining -= length;
                continue;
            }
            // The segment is longer than what is left, so the line ends at an interpolated point
            // inside it and the later lines are not begun.
            const float t = length > 0 ? remaining / length : 0;
            drawn.push_back({line[i - 1].x + (line[i].x - line[i - 1].x) * t,
                             line[i - 1].y + (line[i].y - line[i - 1].y) * t});
            ran_out = true;
            break;
        }
        out.push_back(std::move(drawn));
        if (ran_out)
            break;
    }
    return out;
}

// Drops the state at once instead of waiting for the next tick to see the flag off. References to
// the optional stay valid but it is now empty, so callers must return without dereferencing it.
void ink_replay_close(AppState& state)
{
    state.canvas->ink_replay.reset();
    (void)dispatch_command(state, "draw.replay", json::Value::object({{"value", false}}));
}

// Returns true when this call started the replay or advanced it, including the step that reaches
// the end; false when it is off, paused or has no strokes.
bool ink_replay_tick(AppState& state, double now_ms)
{
    std::optional<InkReplay>& replay = state.canvas->ink_replay;
    if (!state.session.view.draw.replaying) {
        replay.reset();
        return false;
    }
    if (!replay) {
        std::vector<ReplayStroke> strokes = ink_replay_timeline(engine::ink_strokes_in_drawing_order(state.session));
        if (strokes.empty()) {
            // With nothing to replay the flag is switched off again; otherwise each later tick
            // would rebuild the empty timeline.
            ink_replay_close(state);
            return false;
        }
        replay = InkReplay{std::move(strokes), 0, true, now_ms};
        return true;
    }
    const double last = replay->last_ms.value_or(now_ms);
    // Stored even while paused, so that resuming measures from the previous tick and not from the
    // moment of the pause.
    replay->last_ms = now_ms;
    if (!replay->playing)
        return false;
    advance_replay(*replay, static_cast<float>((now_ms - last) / 1000.0));
    return true;
}

bool draw_ink_replay_bar(AppState& state)
{
    std::optional<InkReplay>& replay = state.canvas->ink_replay;
    // view_rect is required even when canvas_rect is set, because value_or below evaluates its
    // argument, and so dereferences view_rect, in either case.
    if (!replay || !state.canvas->view_rect)
        return false;
    const bool rtl = state.interface_language == "ar";
    const std::string total = std::to_string(replay->strokes.size());
    const std::string started = std::to_string(replay->started());
    const std::array<FillArgument, 2> args{FillArgument{"n", started}, FillArgument{"total", total}};
    const std::string counter = tr_fill(tr("Stroke {n} of {total}"), args);
    const ChromeTextSize label = chrome_text_size(kTextSize, counter, rtl);
    struct Button {
        const char* id;
        const char* icon;
        std::string_view hover;
        ReplayAction action;
    };
    const std::array<Button, 4> buttons{
        Button{"ink_replay.rewind", "replayRewind", tr_noop("Rewind"), ReplayAction::Rewind},
        replay->playing ? Button{"ink_replay.pause", "replayPause", tr_noop("Pause"), ReplayAction::Play}
                        : Button{"ink_replay.play", "replayPlay", tr_noop("Play"), ReplayAction::Play},
        Button{"ink_replay.forward", "replayForward", tr_noop("Forward"), ReplayAction::Forward},
        Button{"ink_replay.close", "close", tr_noop("Close"), ReplayAction::Close},
    };
    // Five items, the four buttons and the counter, have four gaps between them. A counter 60 wide
    // gives 12 + 88 + 60 + 24 = 184.
    const float width = 2 * kPadding + 4 * kButton + label.width + 4 * kGap;
    const float height = kButton + 2 * kPadding;
    const Rect& canvas = state.canvas_rect.value_or(*state.canvas->view_rect);
    const float centre = (canvas.min.x + canvas.max.x) / 2;
    const float bottom = canvas.max.y - kBottomRoom;
    const Rect bar{{centre - width / 2, bottom - height}, {centre + width / 2, bottom}};
    const ThemePalette palette = current_palette(state);
    std::optional<ReplayAction> clicked;
    if (begin_canvas_overlay(kWindowId, bar, OverlayInput::Takes)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(bar.min.x, bar.min.y + 2), ImVec2(bar.max.x, bar.max.y + 2), palette.shadow, kCorner);
        dl->AddRectFilled(ImVec2(bar.min.x, bar.min.y), ImVec2(bar.max.x, bar.max.y), palette.raised_fill, kCorner);
        dl->AddRect(ImVec2(bar.min.x, bar.min.y), ImVec2(bar.max.x, bar.max.y), palette.border, kCorner);
        state.widgets.push_back({"ink_replay.bar", bar, true, false});
        // The counter stands between Forward and Close; the row runs from the right in Arabic.
        float x = rtl ? bar.max.x - kPadding : bar.min.x + kPadding;
        // Hands out the next slot of the row and moves x past it and one gap. In Arabic x is the
        // right edge of the free space and moves left, so the calls keep the same order in both
        // directions.
        const auto take = [&](float w) {
            const Rect r = rtl ? Rect{{x - w, bar.min.y + kPadding}, {x, bar.max.y - kPadding}}
                               : Rect{{x, bar.min.y + kPadding}, {x + w, bar.max.y - kPadding}};
            x += rtl ? -(w + kGap) : w + kGap;
            return r;
        };
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // Index 3 is Close, so the counter takes its slot just before it; reordering the
            // buttons means changing this number.
            if (i == 3) {
                const Rect r = take(label.width);
                chrome_text(dl, kTextSize, ImVec2(r.min.x, r.min.y + (r.height() - label.height) / 2), palette.text,
                            counter, rtl);
                note_drawn_text(counter);
                state.widgets.push_back({"ink_replay.counter", r, true, false});
            }
            const Button& b = buttons[i];
            const Rect r = take(kButton);
            ImGui::SetCursorScreenPos(ImVec2(r.min.x, r.min.y));
            if (ImGui::InvisibleButton(b.id, ImVec2(r.width(), r.height())))
                clicked = b.action;
            const bool hovered = ImGui::IsItemHovered();
            if (ImGui::IsItemActive())
                dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), palette.accent_tint, 4);
            else if (hovered)
                dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), palette.hover_fill, 4);
            paint_icon(dl, r, b.icon, palette.text, palette.accent);
            if (hovered) {
                const std::string_view hover = tr(b.hover);
                note_drawn_text(hover);
                show_tooltip(hover, rtl);
            }
            state.widgets.push_back({b.id, r, true, false});
        }
    }
    // Called whether or not the overlay began. The click is acted on only after this, as Close
    // empties the replay that the bar is drawn from.
    end_canvas_overlay();
    if (!clicked)
        return false;
    if (*clicked == ReplayAction::Close) {
        ink_replay_close(state);
        return true;
    }
    apply_replay_action(*replay, *clicked);
    return true;
}

void paint_ink_replay(AppState& state, void* draw_list)
{
    const std::optional<InkReplay>& replay = state.canvas->ink_replay;
    if (!replay)
        return;
    auto* dl = static_cast<ImDrawList*>(draw_list);
    const bool dark = state.session.view.darkMode;
    // A stroke's page indexes page_screen_rects below, and the two lists may differ in length, so
    // only pages present in both are drawn.
    const std::size_t pages = std::min(state.page_screen_rects.size(), state.canvas->pages.size());
    for (const ReplayStroke& stroke : replay->strokes) {
        if (stroke.start > replay->clock || stroke.page >= pages)
            continue;
        const float s = ink_page_scale(state, stroke.page);
        if (s <= 0)
            continue;
        const InkColour& c = stroke.colour;
        // The toolkit blends straight colours: the stored colour is taken back out of its alpha.
        const doc::Rgb rgb{straight_channel(c.r, c.a), straight_channel(c.g, c.a), straight_channel(c.b, c.a)};
        // Adapted at full alpha to keep the colour straight; the stroke's own alpha is put back in
        // the next line.
        const InkColour shown = ink_display_colour(dark, rgb, 255);
        const ImU32 colour = IM_COL32(shown.r, shown.g, shown.b, c.a);
        // Thin strokes keep at least one pixel when zoomed out, while a fully transparent stroke
        // gets no width.
        const float width = c.a == 0 ? 0.0f : std::max(stroke.width * s, 1.0f);
        const Rect& page = state.page_screen_rects[stroke.page];
        for (const std::vector<Point2>& line : replay_visible_polylines(stroke, replay->clock)) {
            std::vector<ImVec2> points;
            points.reserve(line.size());
            for (const Point2& p : line)
                points.emplace_back(page.min.x + p.x * s, page.min.y + p.y * s);
            // A polyline needs two points, so a single point is drawn as a disc with the stroke's
            // width as its diameter.
            if (points.size() == 1)
                dl->AddCircleFilled(points.front(), width / 2, colour);
            else if (points.size() > 1)
                dl->AddPolyline(points.data(), static_cast<int>(points.size()), colour, ImDrawFlags_None, width);
        }
    }
}

}
