/*
 * Carries one canvas frame from input to what is painted. canvas_update first makes the layout
 * current, then turns pointer, wheel, text and key events into engine commands, and after that
 * places the pages, settles the scroll offset and converts the caret and selection to screen
 * rectangles. Pointer hits therefore use the page rectangles stored earlier, because new ones are
 * written near the end. Page boxes and caret geometry are kept in the canvas state and refreshed
 * after a successful typing or key command, so later events in the same frame meet the changed
 * document.
 */
#include "ui/canvas.h"

#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "layout/position_geometry.h"
#include "ui/app_state.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// A key with its modifiers. Equality compares all four members, so an extra modifier is enough to
// make two chords differ.
struct Chord {
    bool mod = false;
    bool alt = false;
    bool shift = false;
    std::string key;
    friend bool operator==(const Chord&, const Chord&) = default;
};

// The key's name as shortcuts write it.
std::optional<std::string> shortcut_key_name(const Key& key)
{
    const std::string& name = key.name;
    // "KeyA" gives "A", and "Digit7" below gives "7". The length tests let longer names with the
    // same prefix fall through unchanged.
    if (name.size() == 4 && name.starts_with("Key"))
        return name.substr(3);
    if (name.size() == 6 && name.starts_with("Digit"))
        return name.substr(5);
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},   {"ArrowUp", "Up"},     {"ArrowDown", "Down"},
        {"OpenBracket", "["},  {"CloseBracket", "]"},     {"Equals", "="},       {"Minus", "-"},
        {"Plus", "+"},         {"Period", "."},           {"Comma", ","},        {"Slash", "/"},
        {"Backslash", "\\"},   {"Semicolon", ";"},        {"Backtick", "`"},     {"Colon", ":"},
        {"Questionmark", "?"}, {"Pipe", "|"},
    };
    for (const auto& [from, to] : kNames) {
        if (name == from)
            return std::string(to);
    }
    // A modifier pressed by itself makes no chord. The prefix test covers names that carry a side
    // after the modifier.
    if (name.starts_with("Alt") || name.starts_with("Control") || name.starts_with("Shift"))
        return std::nullopt;
    return name;
}

std::optional<Chord> parse_chord(std::string_view text)
{
    Chord chord;
    // Strips one modifier per turn until the key is left. "Ctrl++" loses "Ctrl+" on the first
    // turn; the remaining "+" then ends the loop and becomes the key. An unknown word before a
    // plus rejects the whole chord.
    while (true) {
        const std::size_t plus = text.find('+');
        // A trailing "+" after a "+" is the plus key itself.
        if (plus == std::string_view::npos || plus + 1 == text.size())
            break;
        const std::string_view part = text.substr(0, plus);
        // The three spellings share one flag, matching key_command, which sets it from either Ctrl
        // or Command.
        if (part == "Mod" || part == "Ctrl" || part == "Cmd")
            chord.mod = true;
        else if (part == "Shift")
            chord.shift = true;
        else if (part == "Alt")
            chord.alt = true;
        else
            return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    if (text.empty())
        return std::nullopt;
    chord.key = std::string(text);
    return chord;
}

bool shortcut_has(std::string_view shortcut, const Chord& chord)
{
    while (!shortcut.empty()) {
        // Alternatives are parted by a slash with a space on both sides, so the slash key in
        // "Ctrl+/" does not split its own chord.
        const std::size_t cut = shortcut.find(" / ");
        const std::string_view one = shortcut.substr(0, cut);
        // An alternative that does not parse is passed over and the rest are still tried.
        if (auto parsed = parse_chord(one); parsed && *parsed == chord)
            return true;
        if (cut == std::string_view::npos)
            break;
        shortcut.remove_prefix(cut + 3);
    }
    return false;
}

// The first match in table order wins when two commands share a chord. The result points into the
// session's table, so it must not outlive a change to that table; key_command copies the id out.
const engine::CommandSpec* command_for_chord(const engine::Session& session, const Chord& chord)
{
    if (!session.commands)
        return nullptr;
    for (const engine::CommandSpec& spec : session.commands->specs) {
        if (!spec.shortcut.empty() && shortcut_has(spec.shortcut, chord))
            return &spec;
    }
    return nullptr;
}

bool contains(const Rect& r, Point2 p)
{
    return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

Rect moved(const Rect& r, float dx, float dy)
{
    return Rect{{r.min.x + dx, r.min.y + dy}, {r.max.x + dx, r.max.y + dy}};
}

// Runs a command for the canvas; a failure is dropped, as a key with nothing to do is silent.
bool run(AppState& state, std::string_view id, const json::Value& params)
{
    const bool ran = engine::execute(state.session, id, params).has_value();
    if (ran) {
        // Refreshing here, not at the end of the frame, gives the next event a caret geometry that
        // fits the document after this command. reveal_caret is a request that canvas_update takes
        // up once the pages are placed.
        refresh_canvas_layout(state);
        state.canvas.reveal_caret = true;
    }
    return ran;
}

void place_caret_at(AppState& state, Point2 pointer, bool extend)
{
    CanvasState& canvas = state.canvas;
    // The hit test needs the rectangles as they were last placed on screen. Without a hit the
    // caret stays where it is.
    auto hit = canvas_hit_page(state.page_screen_rects, canvas.pages, canvas.scale, pointer.x, pointer.y);
    if (!hit)
        return;
    json::Value params = json::Value::object({{"page", hit->page},
                                              {"x", static_cast<double>(hit->point.x)},
                                              {"y", static_cast<double>(hit->point.y)}});
    if (extend)
        params.set("extend", true);
    // The current page follows a successful command. reveal_caret is left alone, so a click or
    // drag does not scroll the view by itself.
    if (engine::execute(state.session, "caret.set", params))
        canvas.current_page = hit->page;
}

void handle_events(AppState& state, const Rect& area, std::span<const InputEvent> events, double now_ms,
                   bool& changed)
{
    CanvasState& canvas = state.canvas;
    bool zoomed = false;
    for (const InputEvent& event : events) {
        if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
            if (button->button != PointerButton::Primary)
                continue;
            // A press must fall inside the area to start a drag, but the moves and the release
            // that follow are taken wherever the pointer is, so a drag can leave the canvas and
            // still end.
            if (button->pressed && contains(area, button->pos)) {
                canvas.has_focus = true;
                canvas.dragging = true;
                place_caret_at(state, button->pos, button->modifiers.shift);
                canvas.caret_epoch_ms = now_ms;
                changed = true;
            } else if (!button->pressed && canvas.dragging) {
                // The release extends the selection once more, which covers movement since the
                // last move event.
                place_caret_at(state, button->pos, true);
                canvas.dragging = false;
                changed = true;
            }
        } else if (const auto* move = std::get_if<PointerMoved>(&event)) {
            if (canvas.dragging) {
                place_caret_at(state, move->pos, true);
                changed = true;
            }
        } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
            if (wheel->modifiers.ctrl || wheel->modifiers.command) {
                // Ctrl with the wheel zooms, at most once a frame, keeping within 10 to 500 %.
                if (zoomed || wheel->delta.y == 0)
                    continue;
                // The step is a power of the wheel delta, so turning back undoes a turn. From 100
                // %, a delta of 2 gives 1.1 * 1.1, or 121 %; from 480 %, a delta of 1 gives 528
                // and is held at 500.
                const float factor = std::pow(kWheelZoomStep, wheel->delta.y);
                const double percent =
                    std::clamp(static_cast<double>(factor * canvas.scale / kPointsPerPagePoint) * 100, 10.0, 500.0);
                (void)engine::execute(state.session, "view.zoom", json::Value::object({{"value", percent}}));
                // canvas.scale is not recomputed until the pages are placed after all events, so a
                // second zoom in this loop would start from the old scale.
                zoomed = true;
                changed = true;
                continue;
            }
            // A wheel unit that is neither points nor lines scrolls by the height of the area per
            // step.
            const float unit = wheel->unit == WheelUnit::Point  ? 1.0f
                               : wheel->unit == WheelUnit::Line ? kWheelLine
                                                                : area.height();
            // The offset may leave its range here; canvas_update clamps it once the new content
            // size is known.
            canvas.scroll_offset.x -= wheel->delta.x * unit;
            canvas.scroll_offset.y -= wheel->delta.y * unit;
            changed = true;
        } else if (const auto* text = std::get_if<TextEvent>(&event)) {
            if (!canvas.has_focus || text->text.empty())
                continue;
            if (run(state, "text.insert", json::Value::object({{"text", text->text}}))) {
                canvas.caret_epoch_ms = now_ms;
                changed = true;
            }
        } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
            // Releases are ignored, so a chord runs its command on the press.
            if (!canvas.has_focus || !key->pressed)
                continue;
            const auto command = key_command(state.session, *key);
            if (!command)
                continue;
            json::Value params = json::Value::object();
            if (command->extend)
                params.set("extend", true);
            if (run(state, command->id, params)) {
                canvas.caret_epoch_ms = now_ms;
                changed = true;
            }
        }
    }
}

std::optional<CanvasCaret> caret_on_screen(const AppState& state, const std::vector<Rect>& rects)
{
    const CanvasState& canvas = state.canvas;
    if (!canvas.geometry)
        return std::nullopt;
    const auto caret = canvas.geometry->caret_rect(state.session.selection.focus, canvas.current_page);
    // The layout can name a page that has no rectangle in the current placement, and indexing
    // without this test would read past the end.
    if (!caret || caret->page >= rects.size())
        return std::nullopt;
    const float s = page_screen_scale(rects, canvas.pages, caret->page, canvas.scale);
    const Rect& page = rects[caret->page];
    // Page coordinates are scaled and added to the page's corner: with the page at 100, a caret at
    // 72 and a scale of 1.5, x is 100 + 108 = 208. The minimum length is applied before scaling,
    // so it grows with the zoom.
    return CanvasCaret{caret->page, Point2{page.min.x + caret->x * s, page.min.y + caret->y * s},
                       std::max(caret->height, layout::kMinCaretLength) * s};
}

}

std::optional<KeyCommand> key_command(const engine::Session& session, const KeyEvent& key)
{
    const auto name = shortcut_key_name(key.key);
    if (!name)
        return std::nullopt;
    Chord chord{key.modifiers.ctrl || key.modifiers.command, key.modifiers.alt, key.modifiers.shift, *name};
    // The exact chord is tried first, so a shortcut that names Shift itself wins over extending
    // the selection.
    if (const auto* spec = command_for_chord(session, chord))
        return KeyCommand{std::string(spec->id), false};
    if (chord.shift) {
        chord.shift = false;
        const auto* spec = command_for_chord(session, chord);
        // The fallback is limited to caret commands. With "Left" bound to one, Shift+Left runs it
        // with extend set; Shift with another command's key gives nothing.
        if (spec && spec->id.starts_with("caret."))
            return KeyCommand{std::string(spec->id), true};
    }
    return std::nullopt;
}

bool caret_visible(const CanvasState& canvas, double now_ms)
{
    // A time before the epoch counts as zero, which also keeps a negative number out of the
    // unsigned cast below.
    const double since = std::max(now_ms - canvas.caret_epoch_ms, 0.0);
    // Even periods show the caret: 0 to just under 530 ms is on, 600 ms falls in period 1 and is
    // off, and 1100 ms falls in period 2 and is on again.
    return static_cast<std::uint64_t>(since / kCaretBlinkMs) % 2 == 0;
}

void refresh_canvas_layout(AppState& state)
{
    CanvasState& canvas = state.canvas;
    layout::SharedDocLayout laid_out = engine::session_layout(state.session);
    // Geometry and page boxes are made from the same layout and must be replaced together; an
    // unchanged layout keeps both.
    if (laid_out != canvas.layout || !canvas.geometry) {
        canvas.layout = laid_out;
        canvas.geometry = std::make_shared<engine::LayoutCaretGeometry>(laid_out);
        canvas.pages.clear();
        for (const layout::LayoutPage& page : laid_out->pages)
            canvas.pages.push_back(PageBox{page.width, page.height, page.body_rect.y,
                                           page.body_rect.y + page.body_rect.h});
    }
    // The session gets a plain pointer while the canvas state keeps ownership, so it has to be set
    // again whenever the geometry is replaced.
    state.session.caret.geometry = canvas.geometry.get();
}

bool canvas_update(AppState& state, const Rect& area, std::span<const InputEvent> events, double now_ms)
{
    CanvasState& canvas = state.canvas;
    refresh_canvas_layout(state);
    // The request is honoured before the events are handled, so text arriving in this same frame
    // already reaches the document.
    if (state.canvas_focus_request) {
        canvas.has_focus = true;
        state.canvas_focus_request = false;
    }
    bool changed = false;
    handle_events(state, area, events, now_ms, changed);

    PlacementView view;
    view.mode = state.session.view.mode;
    view.readMode = state.session.view.readMode;
    view.zoom = state.session.view.zoom;
    view.fit = state.session.view.fit;
    view.multiPage = state.session.view.multiPage;
    view.singleColumn = state.session.view.singleColumn;
    view.hideWhiteSpace = state.session.view.hideWhiteSpace;
    view.focus_in_body = state.session.selection.focus.story.is_body();
    // The floor of 1 keeps a tiny area from giving the placement a zero or negative size: a width
    // of 10 less the allowance of 14 becomes 1.
    const float view_width = std::max(area.width() - kScrollBarAllowance, 1.0f);
    const float view_height = std::max(area.height(), 1.0f);
    canvas.placement = canvas_page_placement(view, canvas.pages, view_width, view_height);
    canvas.scale = canvas.placement.scale;
    // Under a fit the zoom follows the window.
    if (!state.session.view.fit.empty() && std::isfinite(canvas.scale))
        state.session.view.zoom = canvas.scale / kPointsPerPagePoint;
    canvas.page_columns = canvas.placement.columns;
    // Content 900 wide in a view of 600 can scroll by 300; content that fits gives 0, which pins
    // the offset there.
    canvas.max_scroll = Point2{std::max(canvas.placement.content_width - view_width, 0.0f),
                               std::max(canvas.placement.content_height - view_height, 0.0f)};

    // Bring the caret into view after a change, then keep the offset inside the content.
    auto rects_at = [&](Point2 offset) {
        std::vector<Rect> rects;
        rects.reserve(canvas.placement.rects.size());
        for (const Rect& r : canvas.placement.rects)
            rects.push_back(moved(r, area.min.x - offset.x, area.min.y - offset.y));
        return rects;
    };
    // Clamped before the caret is looked at, so that the distance to the caret is measured from an
    // offset that can really be shown.
    canvas.scroll_offset.x = std::clamp(canvas.scroll_offset.x, 0.0f, canvas.max_scroll.x);
    canvas.scroll_offset.y = std::clamp(canvas.scroll_offset.y, 0.0f, canvas.max_scroll.y);
    if (canvas.reveal_caret) {
        canvas.reveal_caret = false;
        if (auto caret = caret_on_screen(state, rects_at(canvas.scroll_offset))) {
            constexpr float kRoom = 24;
            // With the area's top at 0, a caret at 10 lowers the offset by 14 and so lands at 24.
            // The top is tested first, so a caret too tall for both margins is aligned by its top.
            if (caret->top.y < area.min.y + kRoom)
                canvas.scroll_offset.y -= area.min.y + kRoom - caret->top.y;
            else if (caret->top.y + caret->length > area.max.y - kRoom)
                canvas.scroll_offset.y += caret->top.y + caret->length - (area.max.y - kRoom);
            if (caret->top.x < area.min.x + kRoom)
                canvas.scroll_offset.x -= area.min.x + kRoom - caret->top.x;
            else if (caret->top.x > area.min.x + view_width - kRoom)
                canvas.scroll_offset.x += caret->top.x - (area.min.x + view_width - kRoom);
            // The margin may ask for more than there is at the start or end of the content, so the
            // offset is clamped again.
            canvas.scroll_offset.x = std::clamp(canvas.scroll_offset.x, 0.0f, canvas.max_scroll.x);
            canvas.scroll_offset.y = std::clamp(canvas.scroll_offset.y, 0.0f, canvas.max_scroll.y);
        }
    }
    // Built from the final offset. The caret and selection below use these rectangles, as do
    // pointer hits in the next call.
    state.page_screen_rects = rects_at(canvas.scroll_offset);
    state.canvas_rect = area;
    canvas.view_rect = Rect{area.min, Point2{area.min.x + view_width, area.max.y}};

    state.focused = canvas.has_focus;
    canvas.caret = caret_on_screen(state, state.page_screen_rects);
    if (canvas.caret)
        canvas.current_page = canvas.caret->page;
    canvas.selection.clear();
    const engine::Selection& selection = state.session.selection;
    if (!selection.collapsed() && canvas.layout) {
        for (const layout::SelectionRect& r : layout::selection_rects(*canvas.layout, state.session.document,
                                                                        selection.anchor, selection.focus,
                                                                        canvas.current_page)) {
            // As with the caret, a page without a rectangle is skipped, and the rest of the
            // selection is still drawn.
            if (r.page >= state.page_screen_rects.size())
                continue;
            const float s = page_screen_scale(state.page_screen_rects, canvas.pages, r.page, canvas.scale);
            const Rect& page = state.page_screen_rects[r.page];
            canvas.selection.push_back(Rect{{page.min.x + r.x * s, page.min.y + r.y * s},
                                            {page.min.x + (r.x + r.width) * s, page.min.y + (r.y + r.height) * s}});
        }
    }
    return changed;
}

}
