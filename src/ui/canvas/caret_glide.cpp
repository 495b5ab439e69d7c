/*
 * Animates the text caret frame by frame. The frame function measures the caret relative to its
 * page, hashes the document position and the page geometry into two keys, and hands them to the
 * update, which compares them with what the previous frame left to choose between gliding, fading,
 * jumping and blinking. The result is shifted back to the screen, and the wait until the next
 * repaint is stored in the canvas. The update rewrites its state on each call, so it must run once
 * a frame with rising frame numbers; a gap makes it forget where the caret was.
 */
#include "ui/canvas/caret_glide.h"

#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/state/interface_settings.h"
#include "ui/system/desktop_animations.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace calvera::ui {
namespace {

// FNV-1a over the words that make a key.
struct KeyHash {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void add(std::uint64_t word)
    {
        // Takes the bytes lowest first, whatever the machine's byte order. The order of the add
        // calls matters to the key as well.
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 0x100000001b3ull;
        }
    }
    void add(float f) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
};

bool finite(const GlideRect& r)
{
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

float distance(const GlideRect& a, const GlideRect& b)
{
    // The larger of the two ends' moves, so a caret that only changes length counts too: same top,
    // bottom 12 lower, gives 12.
    return std::max(std::hypot(a.x0 - b.x0, a.y0 - b.y0), std::hypot(a.x1 - b.x1, a.y1 - b.y1));
}

// Within the visible area widened by the margin on every side.
bool near_view(const GlideRect& r, const GlideRect& visible)
{
    return std::min(r.x0, r.x1) <= visible.x1 + kCaretGlideMargin &&
           std::min(r.y0, r.y1) <= visible.y1 + kCaretGlideMargin &&
           std::max(r.x0, r.x1) >= visible.x0 - kCaretGlideMargin &&
           std::max(r.y0, r.y1) >= visible.y0 - kCaretGlideMargin;
}

}

void reset_caret_glide(CaretGlideState& state)
{
    // The keys, the frame number and the input flags stay. Without a last rectangle the next
    // update has nowhere to glide from, so the caret cannot slide in from a stale place.
    state.gliding = false;
    state.fading = false;
    state.has_last_rect = false;
    state.has_last_output = false;
    state.last_alpha = 0;
}

float caret_blink_alpha(double t, double d)
{
    // With a fade of 0.1, a time of 0.58 is 0.05 into the dark half and gives 0.5; 1.11 is 0.05
    // into the next bright half and gives 0.5 on the way up. A fade of 0 switches hard.
    if (!std::isfinite(t) || t < kCaretBlinkHalfSeconds)
        return 1;
    const double r = std::fmod(t, 2 * kCaretBlinkHalfSeconds);
    if (r < kCaretBlinkHalfSeconds)
        return d > 0 ? static_cast<float>(std::min(1.0, r / d)) : 1.0f;
    return d > 0 ? static_cast<float>(1 - std::min(1.0, std::max(0.0, (r - kCaretBlinkHalfSeconds) / d))) : 0.0f;
}

CaretGlideOutput caret_glide_update(CaretGlideState& state, const CaretGlideInput& in)
{
    const double d = kCaretGlideSeconds;
    // The subtraction is unsigned: the same or the next frame number passes, while a number that
    // went backwards wraps to a huge value and fails.
    const bool consecutive = in.frame - state.last_frame < 2;
    const float previous_alpha = state.has_last_rect && consecutive ? state.last_alpha : 0;
    // The old values are taken before the new ones overwrite them. This happens ahead of the early
    // return, so a hidden frame still updates the keys and flags.
    const std::uint64_t old_content = state.last_content_key, old_view = state.last_view_key;
    const bool old_keyboard = state.last_keyboard, old_pointer = state.last_pointer;
    state.last_content_key = in.content_key;
    state.last_view_key = in.view_key;
    state.last_frame = in.frame;
    state.last_keyboard = in.keyboard;
    state.last_pointer = in.pointer;
    if (!finite(in.rect) || !std::isfinite(in.time) || !in.shown) {
        reset_caret_glide(state);
        return {in.rect, 0, false};
    }
    // A caret that moves one frame after its key still counts as moved by the keyboard.
    const bool keyboard = in.keyboard || (old_keyboard && consecutive);
    const bool pointer = in.pointer || (old_pointer && consecutive);
    const bool content_changed = in.content_key != old_content;
    const bool view_same = in.view_key == old_view;

    std::optional<GlideRect> start;
    // During a glide the caret is compared with the glide's target, not with where it was drawn,
    // so a glide under way is not mistaken for a new move. A changed view drops the glide.
    if (view_same && state.gliding)
        start = state.to;
    else if (!view_same)
        state.gliding = false;
    if (!start && state.has_last_rect && consecutive)
        start = state.last_rect;

    bool glide_step = true;
    // With no known starting place there is nothing to slide from: a caret moved by input fades in
    // from nothing, one moved otherwise appears at once.
    if (!start) {
        if (content_changed && (keyboard || pointer)) {
            state.fading = true;
            state.fade_start = in.time;
            state.fade_from = 0;
            state.gliding = false;
        } else if (content_changed) {
            state.gliding = false;
            state.fading = false;
        }
        glide_step = false;
    } else if (content_changed && distance(*start, in.rect) >= kCaretGlideThreshold) {
        if (!keyboard && !pointer) {
            // The document moved the caret by itself: it jumps.
            state.gliding = false;
            state.fading = false;
            glide_step = false;
        } else {
            // The fade starts from the opacity last drawn, so a caret caught in mid-blink does not
            // flash.
            state.fading = true;
            state.fade_start = in.time;
            state.fade_from = previous_alpha;
            // Sliding needs an unchanged page geometry, the keyboard alone and both places near
            // the view. Any other move by input still fades in, but directly at its new place.
            state.gliding = view_same && keyboard && !pointer && near_view(*start, in.visible) &&
                            near_view(in.rect, in.visible);
            state.from = *start;
            state.to = in.rect;
            state.glide_start = in.time;
        }
    }

    CaretGlideOutput out{in.rect, 1, false};
    if (glide_step && state.gliding) {
        // A target that moves during the glide (a new layout) carries the glide with it.
        if (!(state.to == in.rect)) {
            // Both ends shift by the movement of the target's top, so the start keeps its own
            // length. If the target drops by 20, the start drops by 20 and the progress is
            // unaffected.
            state.from.x0 += in.rect.x0 - state.to.x0;
            state.from.x1 += in.rect.x0 - state.to.x0;
            state.from.y0 += in.rect.y0 - state.to.y0;
            state.from.y1 += in.rect.y0 - state.to.y0;
            state.to = in.rect;
        }
        // A time outside the glide, including a clock that ran backwards, ends it, and the caret
        // is drawn at its target.
        const double p = (in.time - state.glide_start) / d;
        if (p < 0 || p >= 1) {
            state.gliding = false;
        } else {
            // An eighth of the time already covers half the way: 3 * 0.25 - 2 * 0.125 = 0.5. At 1
            // the curve gives exactly 1.
            float x = static_cast<float>(p);
            if (!std::isfinite(x))
                x = 1;
            // Fast at the start, with a slope of 0 at the end.
            const float e = 3 * std::pow(x, 2.0f / 3.0f) - 2 * x;
            out.rect = GlideRect{state.from.x0 + e * (state.to.x0 - state.from.x0),
                                 state.from.y0 + e * (state.to.y0 - state.from.y0),
                                 state.from.x1 + e * (state.to.x1 - state.from.x1),
                                 state.from.y1 + e * (state.to.y1 - state.from.y1)};
            out.animating = true;
        }
    }

    // The fade outranks the glide, and both outrank the blink, so a caret in motion never blinks
    // out. From 0.4, a fade half done gives 0.7.
    if (state.fading) {
        const double q = (in.time - state.fade_start) / d;
        if (q >= 0 && q < 1) {
            out.alpha = state.fade_from + (1 - state.fade_from) * static_cast<float>(q);
            out.animating = true;
        } else {
            state.fading = false;
            out.alpha = 1;
        }
    } else if (state.gliding) {
        out.alpha = 1;
    } else {
        out.alpha = caret_blink_alpha(in.blink_time, d);
    }
    // Clamp would let a value that is not a number through, so that is caught first.
    out.alpha = std::isnan(out.alpha) ? 1 : std::clamp(out.alpha, 0.0f, 1.0f);
    state.has_last_rect = true;
    // The caret's true place is kept for the next comparison, not the place drawn during a glide.
    state.last_rect = in.rect;
    state.has_last_output = true;
    state.last_output = out.rect;
    state.last_alpha = out.alpha;
    return out;
}

std::optional<double> caret_glide_repaint_ms(bool animating, bool shown, double blink_time)
{
    if (animating)
        return 0.0;
    if (!shown || !std::isfinite(blink_time) || blink_time < 0)
        return std::nullopt;
    // At 0.2 s into the solid phase the first edge is 330 ms away.
    if (blink_time < kCaretBlinkHalfSeconds)
        return (kCaretBlinkHalfSeconds - blink_time) * 1000;
    // Edges come each half period: 0.58 s is 0.05 into one and asks for 16 ms, while 1.2 s is 0.14
    // past one and waits 390 ms.
    const double into = std::fmod(blink_time, kCaretBlinkHalfSeconds);
    if (into < kCaretGlideSeconds)
        return 16.0;
    return (kCaretBlinkHalfSeconds - into) * 1000;
}

std::optional<CaretDraw> caret_glide_frame(AppState& state, double now_ms, std::uint64_t frame)
{
    CanvasState& canvas = *state.canvas;
    const bool shown = canvas.caret && canvas.has_focus && canvas.view_rect;
    // An epoch later than now counts as no time passed, which keeps the blink time from going
    // negative.
    const double since_ms = std::max(now_ms - canvas.caret_epoch_ms, 0.0);
    if (!caret_animation_on(state)) {
        // Clearing the state here means that switching animation back on does not slide the caret
        // from an old place.
        reset_caret_glide(canvas.glide);
        canvas.caret_repaint_ms.reset();
        if (!shown || !caret_visible(canvas, now_ms))
            return std::nullopt;
        return CaretDraw{canvas.caret->top.x, canvas.caret->top.y, canvas.caret->length, 1};
    }
    CaretGlideInput in;
    in.shown = shown;
    in.time = now_ms / 1000;
    in.frame = frame;
    in.blink_time = since_ms / 1000;
    in.keyboard = canvas.keyboard_input;
    in.pointer = canvas.pointer_input;
    if (shown) {
        // Relative to the caret's page, so that scrolling alone moves nothing.
        const CanvasCaret& caret = *canvas.caret;
        const std::vector<Rect>& pages = state.page_screen_rects;
        // A page without a screen rectangle falls back to the view's corner. The conversion back
        // to the screen at the end must choose the same origin.
        const Point2 origin = caret.page < pages.size() ? pages[caret.page].min : canvas.view_rect->min;
        in.rect = GlideRect{caret.top.x - origin.x, caret.top.y - origin.y, caret.top.x - origin.x,
                            caret.top.y + caret.length - origin.y};
        const Rect& view = *canvas.view_rect;
        in.visible = GlideRect{view.min.x - origin.x, view.min.y - origin.y, view.max.x - origin.x, view.max.y - origin.y};
        const doc::Pos& focus = state.session.selection.focus;
        KeyHash content;
        content.add(state.session.revision);
        content.add(static_cast<std::uint64_t>(focus.story.kind));
        content.add(static_cast<std::uint64_t>(focus.story.id));
        for (const std::uint32_t step : focus.path)
            content.add(static_cast<std::uint64_t>(step));
        content.add(focus.off);
        in.content_key = content.value;
        KeyHash view_key;
        // A zoom, another page or a changed text block alters this key, so the caret does not
        // slide across a new layout.
        view_key.add(state.session.generation);
        view_key.add(static_cast<std::uint64_t>(caret.page));
        view_key.add(canvas.scale);
        if (canvas.layout && caret.page < canvas.layout->pages.size()) {
            const layout::LayoutPage& page = canvas.layout->pages[caret.page];
            for (const float f : {page.width, page.height, page.body_rect.x, page.body_rect.y, page.body_rect.w,
                                  page.body_rect.h})
                view_key.add(f);
        }
        in.view_key = view_key.value;
    }
    const CaretGlideOutput out = caret_glide_update(canvas.glide, in);
    // Stored before the return below, so a caret that is fully transparent still asks for the
    // frame that brings it back.
    canvas.caret_repaint_ms = caret_glide_repaint_ms(out.animating, shown, in.blink_time);
    if (!shown || !(out.alpha > 0))
        return std::nullopt;
    const CanvasCaret& caret = *canvas.caret;
    const std::vector<Rect>& pages = state.page_screen_rects;
    const Point2 origin = caret.page < pages.size() ? pages[caret.page].min : canvas.view_rect->min;
    return CaretDraw{out.rect.x0 + origin.x, out.rect.y0 + origin.y, out.rect.y1 - out.rect.y0, out.alpha};
}

bool caret_animation_on(const AppState& state)
{
    if (!setting(state.ui, kCaretAnimation))
        return false;
    // "on" overrules the desktop, and anything but "on" or "system" counts as off. A desktop whose
    // preference is unknown leaves animation on.
    const std::string_view animations = setting(state.ui, kAnimations);
    if (animations == "on")
        return true;
    if (animations != "system")
        return false;
    const std::optional<bool> desktop = desktop_animations_enabled(state.desktop_animations);
    return desktop.value_or(true);
}

}
