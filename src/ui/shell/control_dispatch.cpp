/*
 * Carries out the requests of the control channel and the commands the window runs.
 * handle_control_requests drains the channel into control_dispatch, which answers at once, mostly
 * through execute_command, or leaves a screenshot to be answered later. Pointer, key and text
 * commands only append events to control_input_queue, which take_input_batch cuts into small
 * portions. advance_screenshots counts frames, says which screenshots to capture, sends their
 * replies and gives up on those past their deadline. One serial number ties a screenshot request,
 * its captured frame and its reply together.
 */
#include "ui/shell/control_dispatch.h"

#include "base/base64.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/table_tool.h"
#include "ui/chrome/workspace_chrome.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"
#include "ui/frame/pending_screenshot.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_server.h"
#include "ui/shell/interface_command.h"
#include "ui/shell/interface_interception.h"
#include "ui/system/desktop_theme.h"

#include "base/utf8.h"
#include "engine/cmd/file/export.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "ui/dialogs/customize/customization_store.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/objects/alt_text_dialog.h"
#include "ui/dialogs/page/page_numbers_dialog.h"
#include "ui/frame/document_tabs.h"
#include "ui/panes/diacritics_review.h"
#include "ui/panes/language/synonyms.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/side_panes.h"
#include "ui/ribbon/ribbon.h"
#include "ui/panes/translate_panel.h"
#include "ui/shell/refusal_text.h"
#include "ui/state/session_prefs.h"
#include "ui/shell/shell.h"
#include "ui/system/clipboard_commands.h"
#include "formats/flow/pictures.h"
#include "render/pixmap.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace calvera::ui {

namespace {

// A capture needs both this delay since the request and kScreenshotFrames calls of
// advance_screenshots; whichever comes later decides.
constexpr double kScreenshotDelayMs = 120;
// Counted from the request like the delay, so a caller still gets an answer when the window
// presents nothing.
constexpr double kScreenshotDeadlineMs = 8000;
constexpr std::uint32_t kScreenshotFrames = 3;

json::Value reply_ok(json::Value result)
{
    return json::Value::object({{"ok", true}, {"result", std::move(result)}});
}

json::Value reply_error_text(std::string_view text)
{
    return json::Value::object({{"ok", false}, {"error", text}});
}

// Says only that the events are in control_input_queue: when the caller reads this, the click or
// key may not have been handled yet.
json::Value queued()
{
    return json::Value::object({{"queued", true}});
}

// Every key of a params value that is not an object counts as missing.
const json::Value& object_or_empty(const json::Value& params)
{
    // Static because a reference is returned: it must outlive the call, as the caller's own params
    // do in the other case.
    static const json::Value kNoParams = json::Value::object();
    return params.is_object() ? params : kNoParams;
}

tl::unexpected<engine::CommandError> bad_params(std::string text)
{
    return tl::make_unexpected(engine::CommandError::bad_params(std::move(text)));
}

// A number of any kind, as a 32-bit float; other types count as missing.
std::optional<float> param_f32(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.get(key);
    if (!v || !v->is_number())
        return std::nullopt;
    return static_cast<float>(*v->as_f64());
}

// A non-negative integer; anything else counts as absent.
std::optional<std::uint64_t> param_count(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.get(key);
    if (!v || !v->is_u64())
        return std::nullopt;
    return v->u64();
}

// The view points into `params`, so it may be used only while that value lives; what outlasts the
// call, such as a queued text, takes a copy.
std::optional<std::string_view> param_str(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.get(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->str();
}

// Absent, not a boolean and false all read as false, so {"force": 1} does not force. param_bool
// keeps an absent key apart from false.
bool param_true(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.get(key);
    return v && v->is_bool() && v->boolean();
}

std::optional<bool> param_bool(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.get(key);
    if (!v || !v->is_bool())
        return std::nullopt;
    return v->boolean();
}

// The keys cmd, command and ctrl name one modifier: any of them being true sets both m.ctrl and
// m.command, so {"cmd": true, "ctrl": false} still counts as held. Params that are not an object
// give no modifiers.
Modifiers read_modifiers(const json::Value& params)
{
    Modifiers m;
    if (!params.is_object())
        return m;
    bool ctrl = false;
    if (param_true(params, "cmd"))
        ctrl = true;
    else if (param_true(params, "command"))
        ctrl = true;
    else
        ctrl = param_bool(params, "ctrl").value_or(false);
    m.ctrl = ctrl;
    m.command = ctrl;
    m.alt = param_bool(params, "alt").value_or(false);
    m.shift = param_bool(params, "shift").value_or(false);
    return m;
}

// Both numbers or nothing: one missing or non-numeric key refuses the pair. The key names are
// passed in, so drag reads its end point and resize its size this way too.
std::optional<Point2> param_xy(const json::Value& params, std::string_view kx, std::string_view ky)
{
    auto x = param_f32(params, kx);
    auto y = param_f32(params, ky);
    if (!x || !y)
        return std::nullopt;
    return Point2{*x, *y};
}

// The pointer moves to the spot first, then come the pairs of press and release. The count is held
// to 1 to 3: a count of 2 queues five events, 0 still clicks once and 10 clicks three times.
void queue_click(AppState& state, Point2 pos, PointerButton button, std::uint64_t count, Modifiers mods)
{
    state.control_input_queue.push_back(PointerMoved{pos});
    const std::uint64_t n = std::clamp<std::uint64_t>(count, 1, 3);
    for (std::uint64_t i = 0; i < n; ++i) {
        const PointerButtonEvent press{pos, button, true, mods};
        const PointerButtonEvent release{pos, button, false, mods};
        state.control_input_queue.emplace_back(press);
        state.control_input_queue.emplace_back(release);
    }
}

// JSON has no way to write NaN or infinity, so such a measure is reported as null.
json::Value finite_or_null(float v)
{
    return std::isfinite(v) ? json::Value(v) : json::Value(nullptr);
}

json::Value finite_or_null(double v)
{
    return std::isfinite(v) ? json::Value(v) : json::Value(nullptr);
}

// Position and size, not two corners: a rectangle from (10, 20) to (40, 60) becomes [10, 20, 30,
// 40].
json::Value rect_value(const Rect& r)
{
    return json::Value::array(
        {finite_or_null(r.min.x), finite_or_null(r.min.y), finite_or_null(r.width()), finite_or_null(r.height())});
}

// Lists the engine's commands, narrowed by an optional `search` that may match anywhere in the id,
// label, group or parameter text, ignoring ASCII case. An empty search lists them all, and a
// session without a command table gives an empty array.
json::Value command_records(const engine::Session& session, const json::Value& params)
{
    std::optional<std::string> search;
    if (auto s = param_str(params, "search"))
        search = base::to_ascii_lower(*s);
    json::Value out = json::Value::array();
    if (!session.commands)
        return out;
    for (const engine::CommandSpec& spec : session.commands->specs) {
        if (search && !search->empty()) {
            bool hit = false;
            for (std::string_view field : {spec.id, spec.label, spec.group, spec.params})
                hit = hit || base::to_ascii_lower(field).find(*search) != std::string::npos;
            if (!hit)
                continue;
        }
        // The check answers with a reason when the command cannot run, so having no check and
        // getting no reason both mean enabled.
        const bool enabled = !spec.availability || !spec.availability(session);
        out.push(json::Value::object({{"id", spec.id},
                                      {"label", spec.label},
                                      {"location", spec.group},
                                      {"shortcut", spec.shortcut},
                                      {"params", spec.params},
                                      {"enabled", enabled}}));
    }
    return out;
}

std::int64_t wall_clock_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Commands that install a document go to a new tab once the tabs are ready.
bool opens_a_tab(const AppState& state, std::string_view id, const json::Value& params)
{
    // While a command already runs in a new tab the answer is no, so that it runs in place instead
    // of opening one more.
    if (!state.workspace.tabs_ready || state.workspace.running_in_new_tab)
        return false;
    if (id == "file.new" || id == "file.newFromTemplate")
        return true;
    // Only a restore brings a document; asking for the list or dropping a copy leaves the tabs be.
    if (id == "file.recover")
        return params.is_object() && params.get("restore");
    // A file.open without a path names no document yet, so it falls through to the later steps of
    // execute_command.
    return id == "file.open" && params.is_object() && params.get("path");
}

// Wraps execute_command in the reply envelope and refuses to close a modified document without
// `force`. The check sits here and not in execute_command, so it covers the control channel's
// requests only. The params go on unchanged, `force` included.
json::Value run_command(AppState& state, std::string_view id, const json::Value& params, bool force)
{
    if (id == "file.close" && state.session.modified && !force)
        return reply_error_text(
            "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and close");
    auto result = execute_command(state, id, params);
    return result ? reply_ok(std::move(*result)) : reply_error_text(result.error().message());
}

// The field holds the session revision that stands for no open document, so the first change of
// the revision ends that state without anyone clearing the field.
bool no_document(const AppState& state)
{
    return state.no_document_revision && *state.no_document_revision == state.session.revision;
}

std::string errno_text(int error)
{
    return std::strerror(error);
}

// A page as the canvas draws it: "page" from 1 (0 and anything else that is not a whole number
// count as the first), "scale" in pixels per point, by default the canvas's own.
InterfaceResult render_page(AppState& state, std::string_view, const json::Value& given)
{
    const json::Value& params = object_or_empty(given);
    refresh_canvas_layout(state);
    const layout::SharedDocLayout& laid_out = state.canvas->layout;
    std::uint64_t page = param_count(params, "page").value_or(1);
    // From a page number to an index: 1 becomes 0 and 3 becomes 2. Zero stays 0, because
    // subtracting from it would wrap around in the unsigned type.
    page = page == 0 ? 0 : page - 1;
    if (!laid_out || page >= laid_out->pages.size())
        return tl::make_unexpected(engine::CommandError::bad_params("no page " + std::to_string(page + 1)));
    float scale = param_f32(params, "scale").value_or(state.canvas->scale);
    // std::clamp would let NaN through, so a scale that is not finite is replaced first. A finite
    // 10 then becomes 4, and 0 becomes 0.1.
    if (!std::isfinite(scale))
        scale = state.canvas->scale;
    scale = std::clamp(scale, 0.1f, 4.0f);
    engine::PixelSize size;
    const render::Pixmap pixmap = engine::page_pixmap(state.session.document, laid_out->pages[page], scale, false, size);
    std::string error;
    const std::vector<std::uint8_t> png = render::encode_png(pixmap, &error);
    if (png.empty())
        return tl::make_unexpected(engine::CommandError::failed("ui.render: " + error));
    return json::Value::object({{"height", pixmap.height},
                                {"pages", laid_out->pages.size()},
                                {"png", base::base64_encode(png)},
                                {"width", pixmap.width}});
}


InterfaceResult move_pointer(AppState& state, std::string_view, const json::Value& given)
{
    auto pos = param_xy(object_or_empty(given), "x", "y");
    if (!pos)
        return bad_params("missing x/y");
    state.control_input_queue.push_back(PointerMoved{*pos});
    return queued();
}

InterfaceResult click(AppState& state, std::string_view, const json::Value& given)
{
    const json::Value& params = object_or_empty(given);
    auto pos = param_xy(params, "x", "y");
    if (!pos)
        return bad_params("missing x/y");
    // Only the exact word "right" picks the secondary button; a missing or unknown name means the
    // primary one.
    const auto button = param_str(params, "button") == std::optional<std::string_view>("right")
                            ? PointerButton::Secondary
                            : PointerButton::Primary;
    queue_click(state, *pos, button, param_count(params, "count").value_or(1), read_modifiers(given));
    return queued();
}

// Queues half a click with the primary button, so the caller has to send the matching release
// itself. Moves sent between the two make a drag along any path.
InterfaceResult press_or_release(AppState& state, const json::Value& given, bool pressed)
{
    auto pos = param_xy(object_or_empty(given), "x", "y");
    if (!pos)
        return bad_params("missing x/y");
    state.control_input_queue.push_back(PointerMoved{*pos});
    state.control_input_queue.push_back(PointerButtonEvent{*pos, PointerButton::Primary, pressed, read_modifiers(given)});
    return queued();
}

InterfaceResult press(AppState& state, std::string_view, const json::Value& given)
{
    return press_or_release(state, given, true);
}

InterfaceResult release(AppState& state, std::string_view, const json::Value& given)
{
    return press_or_release(state, given, false);
}

InterfaceResult drag(AppState& state, std::string_view, const json::Value& given)
{
    const json::Value& params = object_or_empty(given);
    auto from = param_xy(params, "x", "y");
    auto to = param_xy(params, "toX", "toY");
    if (!from || !to)
        return bad_params("missing x/y/toX/toY");
    const Modifiers mods = read_modifiers(given);
    // The lower bound also keeps the division by `steps` in the loop from dividing by zero.
    const std::uint64_t steps = std::clamp<std::uint64_t>(param_count(params, "steps").value_or(8), 1, 100);
    auto& q = state.control_input_queue;
    q.push_back(PointerMoved{*from});
    q.push_back(PointerButtonEvent{*from, PointerButton::Primary, true, mods});
    // Starts at 1 because the pointer is already at the start, and ends with t = 1 at the end
    // point, where the release follows. From x = 0 to 80 in 8 steps the moves go to 10, 20 and so
    // on up to 80.
    for (std::uint64_t i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        q.push_back(PointerMoved{Point2{from->x + (to->x - from->x) * t, from->y + (to->y - from->y) * t}});
    }
    q.push_back(PointerButtonEvent{*to, PointerButton::Primary, false, mods});
    return queued();
}

InterfaceResult click_text(AppState& state, std::string_view, const json::Value& given)
{
    const json::Value& params = object_or_empty(given);
    auto pos = param_xy(params, "x", "y");
    if (!pos)
        return bad_params("missing x/y");
    const std::uint64_t page = param_count(params, "page").value_or(0);
    if (page >= state.page_screen_rects.size())
        return tl::make_unexpected(engine::CommandError::failed("page not on screen"));
    const Rect& r = state.page_screen_rects[page];
    const float scale = page_screen_scale(state.page_screen_rects, state.canvas->pages, page, state.canvas->scale);
    // With the page's corner at (100, 50) and a scale of 1.5, the point (72, 72) lands at (208,
    // 158).
    const Point2 screen{r.min.x + pos->x * scale, r.min.y + pos->y * scale};
    queue_click(state, screen, PointerButton::Primary, param_count(params, "count").value_or(1), read_modifiers(given));
    return json::Value::object({{"screen", json::Value::array({finite_or_null(screen.x), finite_or_null(screen.y)})}});
}

InterfaceResult wheel(AppState& state, std::string_view, const json::Value& given)
{
    const json::Value& params = object_or_empty(given);
    auto pos = param_xy(params, "x", "y");
    if (!pos)
        return bad_params("missing x/y");
    const auto unit_name = param_str(params, "unit");
    const auto phase_name = param_str(params, "phase");
    WheelEvent event;
    // Unknown or missing names fall back to Point here and to Move for the phase, so {x, y, dy}
    // alone is a scroll in points.
    event.unit = unit_name == std::optional<std::string_view>("line")   ? WheelUnit::Line
                 : unit_name == std::optional<std::string_view>("page") ? WheelUnit::Page
                                                                        : WheelUnit::Point;
    event.phase = phase_name == std::optional<std::string_view>("start") ? WheelPhase::Start
                  : phase_name == std::optional<std::string_view>("end") ? WheelPhase::End
                                                                         : WheelPhase::Move;
    event.delta = Point2{param_f32(params, "dx").value_or(0), param_f32(params, "dy").value_or(0)};
    event.modifiers = read_modifiers(given);
    // No position is set on the wheel event, so the move ahead of it says where the scrolling
    // happens.
    state.control_input_queue.push_back(PointerMoved{*pos});
    state.control_input_queue.push_back(event);
    return queued();
}

// Press and release are queued together. The release is also what closes a batch in
// take_input_batch, so two ui.key requests are handed over one after the other.
InterfaceResult key(AppState& state, std::string_view, const json::Value& given)
{
    auto name = param_str(object_or_empty(given), "key");
    std::optional<Key> key = name ? resolve_key_name(*name) : std::nullopt;
    if (!key)
        return bad_params("unknown key");
    const Modifiers mods = read_modifiers(given);
    state.control_input_queue.push_back(KeyEvent{*key, true, false, mods});
    state.control_input_queue.push_back(KeyEvent{*key, false, false, mods});
    return queued();
}

InterfaceResult text(AppState& state, std::string_view, const json::Value& given)
{
    auto typed = param_str(object_or_empty(given), "text");
    if (!typed)
        return bad_params("missing text");
    // Copied because the queued event outlives the request that owns the typed text.
    state.control_input_queue.push_back(TextEvent{std::string(*typed)});
    return queued();
}

InterfaceResult focus(AppState& state, std::string_view, const json::Value&)
{
    state.window_commands.push_back(FocusWindow{});
    state.canvas_focus_request = true;
    return json::Value::object();
}

InterfaceResult resize(AppState& state, std::string_view, const json::Value& given)
{
    auto size = param_xy(object_or_empty(given), "width", "height");
    if (!size)
        return bad_params("missing width/height");
    // Within the bounds of a restored window: a drawable tens of thousands of pixels wide is
    // more than a software renderer survives. The frame host narrows it further to what the
    // GL context reports it can draw.
    state.window_commands.push_back(ResizeWindow{Point2{std::clamp(size->x, kMinWidth, kMaxRestoredSide),
                                                        std::clamp(size->y, kMinHeight, kMaxRestoredSide)}});
    return json::Value::object();
}

InterfaceResult inspect(AppState& state, std::string_view, const json::Value& given)
{
    const json::Value& params = object_or_empty(given);
    json::Value report = control_state_snapshot(state);
    // Asked for, the report also says where each widget of the last frame is.
    if (param_true(params, "widgets")) {
        json::Value widgets = json::Value::array();
        for (const WidgetRecord& w : state.widgets)
            widgets.push(json::Value::object(
                {{"id", w.id}, {"rect", rect_value(w.rect)}, {"enabled", w.enabled}, {"checked", w.checked}}));
        report.set("widgets", std::move(widgets));
    }
    // And the interface texts the last frame drew, in drawing order.
    if (param_true(params, "texts")) {
        json::Value texts = json::Value::array();
        for (std::string& drawn : last_drawn_texts())
            texts.push(json::Value(std::move(drawn)));
        report.set("texts", std::move(texts));
    }
    return report;
}

// Only the control channel can hold a reply back until a frame is presented.
InterfaceResult screenshot(AppState&, std::string_view, const json::Value&)
{
    return tl::make_unexpected(
        engine::CommandError::failed("a screenshot waits for a presented frame: ask the control channel for it"));
}

InterfaceResult nothing_behind(AppState&, std::string_view id, const json::Value&)
{
    return tl::make_unexpected(engine::CommandError::unknown_command(std::string(id)));
}

engine::AvailabilityReason parity_available(const AppState&)
{
    return "the ribbon catalogue is not part of the program yet";
}

// A returned reason means refusal, nullopt means available. control_dispatch repeats this text for
// document.inspect, so a new wording belongs in both places.
engine::AvailabilityReason document_open(const AppState& state)
{
    if (no_document(state))
        return "no document is open; create one (file.new) or open one (file.open) first";
    return std::nullopt;
}

// Each row gives the id, the parameters as help text, an availability check or null, and the
// function to run. Only ui.screenshot sets the trailing flag: control_dispatch answers it before
// execute_command is reached, so its function here serves callers that come another way.
constexpr InterfaceCommandSpec kChannelCommands[] = {
    {"ui.move", "{x, y}", nullptr, move_pointer},
    {"ui.click", "{x, y, button?: left | right, count?, ctrl?, alt?, shift?}", nullptr, click},
    {"ui.press", "{x, y, ctrl?, alt?, shift?}", nullptr, press},
    {"ui.release", "{x, y, ctrl?, alt?, shift?}", nullptr, release},
    {"ui.drag", "{x, y, toX, toY, steps?}", nullptr, drag},
    {"ui.clickText", "{x, y (points on the page), page?, count?}", nullptr, click_text},
    {"ui.wheel", "{x, y, dx?, dy?, unit?: point | line | page, phase?: start | move | end}", nullptr, wheel},
    {"ui.key", "{key, ctrl?, alt?, shift?}", nullptr, key},
    {"ui.text", "{text}", nullptr, text},
    {"ui.focus", "{}", nullptr, focus},
    {"ui.resize", "{width, height}", nullptr, resize},
    {"ui.inspect", "{widgets?: bool, texts?: bool}", nullptr, inspect},
    {"ui.parity", "{}", parity_available, nothing_behind},
    {"ui.render", "{page?, scale?}", document_open, render_page},
    {"ui.screenshot", "{path?}", nullptr, screenshot, nullptr, true},
};

}

std::span<const InterfaceCommandSpec> control_channel_commands()
{
    return kChannelCommands;
}

// Offers a command to one handler after another, and the first that answers ends it: a new tab,
// the interface commands, the window's own handlers, the extensions and at last the engine. An
// empty optional means that the handler passes. The order matters, since an earlier step takes a
// command away from all later ones.
InterfaceResult execute_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (opens_a_tab(state, id, params))
        return window_answer(open_in_new_tab(state, id, params, wall_clock_ms()));
    if (const InterfaceCommandSpec* spec = interface_command(id))
        return run_interface_command(state, *spec, params);
    // Engine commands that the window answers itself when they come bare, from a key or a button:
    // with a dialog, a pane or a file chooser that asks for what the engine would need.
    if (auto review = spell_review_command(state, id, params))
        return window_answer(std::move(*review));
    if (auto diacritics = diacritics_review_command(state, id, params))
        return window_answer(std::move(*diacritics));
    if (auto tool = table_tool_command(state, id, params))
        return window_answer(std::move(*tool));
    if (auto pane = side_pane_command(state, id, params))
        return window_answer(std::move(*pane));
    if (auto thesaurus = thesaurus_command(state, id, params))
        return window_answer(std::move(*thesaurus));
    if (auto intercepted = intercept_interface_command(state, id, params))
        return window_answer(std::move(*intercepted));
    if (auto dialog = file_dialog_command(state, id, params))
        return window_answer(std::move(*dialog));
    if (auto customized = customization_command(state, id, params))
        return window_answer(std::move(*customized));
    if (auto translating = translate_command(state, id))
        return window_answer(std::move(*translating));
    for (const auto& extension : state.extensions) {
        if (auto answered = extension->command(state.session, id, params))
            return window_answer(std::move(*answered));
    }
    // A paste takes the system clipboard's formats along; a copy leaves its formats there.
    json::Value filled;
    // Points at the caller's params unless a paste swaps in its completed copy, so only a paste
    // pays for copying them.
    const json::Value* used = &params;
    if (is_paste_command(id)) {
        filled = params;
        // May answer the paste itself, which ends the command here; otherwise the engine runs with
        // what is now in `filled`.
        if (auto done = fill_paste_arguments(state, id, filled))
            return window_answer(std::move(*done));
        used = &filled;
    }
    auto result = engine::execute(state.session, id, *used);
    if (!result) {
        // An empty clipboard is told apart by what it offered instead; every other error goes up
        // with its kind and cause.
        if (is_paste_command(id)) {
            const std::string message = result.error().message();
            std::string explained = explain_empty_paste(state, id, message);
            if (explained != message)
                return tl::make_unexpected(engine::CommandError::failed(std::move(explained)));
        }
        return tl::make_unexpected(std::move(result).error());
    }
    // Reached only after success. The font step gets `used`, so it sees the arguments the engine
    // really ran with.
    clipboard_after_command(state, id, *result);
    remember_workspace_font(state, id, *used);
    return std::move(*result);
}

// For callers that need only the text of an error: its kind is lost here, so refusal_text, which
// looks at the kind, needs the error from execute_command instead.
TabResult dispatch_command(AppState& state, std::string_view id, const json::Value& params)
{
    auto result = execute_command(state, id, params);
    if (!result)
        return tl::make_unexpected(result.error().message());
    return std::move(*result);
}

std::string refusal_text(const AppState& state, std::string_view command, const engine::CommandError& error)
{
    // The reason is the one a greyed button gives, asked again rather than cut from the message;
    // a refusal with no such reason (a protected document's regions) keeps the engine's text.
    if (error.kind() == engine::CommandErrorKind::NotAvailable)
        if (const std::string_view reason = unavailable_reason(state, command); !reason.empty())
            return std::string(tr(reason));
    return error.message();
}

// Tries the name as given, then the aliases without regard to ASCII case, so "ESC" and "Return"
// find Escape and Enter. When neither matches the result is nullopt, which ui.key reports as an
// unknown key.
std::optional<Key> resolve_key_name(std::string_view name)
{
    if (auto key = key_from_name(name))
        return key;
    static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
        {"up", "ArrowUp"},         {"down", "ArrowDown"}, {"left", "ArrowLeft"},     {"right", "ArrowRight"},
        {"esc", "Escape"},         {"escape", "Escape"},  {"tab", "Tab"},            {"enter", "Enter"},
        {"return", "Enter"},       {"space", "Space"},    {"delete", "Delete"},      {"backspace", "Backspace"},
        {"home", "Home"},          {"end", "End"},        {"alt", "AltLeft"},        {"altgr", "AltLeft"},
        {"altleft", "AltLeft"},    {"altright", "AltRight"},
    };
    const std::string lower = base::to_ascii_lower(name);
    for (const auto& [alias, key] : kAliases) {
        if (lower == alias)
            return Key{std::string(key)};
    }
    return std::nullopt;
}

// Reads the kept theme setting without regard to case or surrounding spaces, so " Dark " is dark,
// and "system" follows the desktop's scheme. A missing, non-text or unknown value means light.
bool interface_is_dark(const AppState& state)
{
    const json::Value* theme = state.ui.kept.get("theme");
    const std::string name =
        theme && theme->is_string() ? base::to_ascii_lower(base::trim_whitespace(theme->str())) : std::string("light");
    if (name == "dark")
        return true;
    if (name == "system")
        return state.desktop_scheme == ColourScheme::Dark;
    return false;
}

// Works on a copy: the window's placement and the session's preferences are filled in from where
// they live now, while `state.ui` itself is left as it was.
UiState ui_settings_snapshot(const AppState& state)
{
    UiState out = state.ui;
    out.window = state.window_tracker;
    store_session_prefs(out, state.session);
    return out;
}

json::Value control_state_snapshot(AppState& state)
{
    json::Value pages = json::Value::array();
    for (const Rect& r : state.page_screen_rects)
        pages.push(rect_value(r));
    json::Value out = json::Value::object();
    out.set("ui", ui_state_to_json(ui_settings_snapshot(state)));
    out.set("view", engine::view_state_to_json(state.session.view));
    // Only one dialog is reported, and the order of the branches ranks them: the close dialog
    // first, then the password prompt, then `state.dialog`. A password prompt over another dialog
    // therefore hides that one from the report.
    const std::optional<std::string> dialog = open_close_dialog_key(state);
    if (dialog) {
        out.set("dialog", json::Value::object({{"dialog", *dialog}}));
    } else if (state.password_prompt) {
        // The form without the typed password, which no report carries.
        out.set("dialog", json::Value::object({{"dialog", "password"},
                                               {"name", state.password_prompt->name},
                                               {"message", state.password_prompt->message}}));
    } else if (state.dialog && (state.dialog->kind == kPageNumbersDialog || state.dialog->kind == kAltTextDialog)) {
        // A form dialog's form is its record, tagged as such.
        out.set("dialog", state.dialog->form);
    } else if (state.dialog) {
        out.set("dialog", dialog_to_json(*state.dialog));
    } else {
        out.set("dialog", nullptr);
    }
    out.set("notice", state.status_notice ? json::Value(*state.status_notice) : json::Value(nullptr));
    out.set("window", json::Value::array({finite_or_null(state.window_size.x), finite_or_null(state.window_size.y)}));
    out.set("canvasRect", state.canvas_rect ? rect_value(*state.canvas_rect) : json::Value(nullptr));
    out.set("pages", std::move(pages));
    out.set("scale", finite_or_null(state.session.view.zoom));
    if (const auto& caret = state.canvas->caret) {
        out.set("caret", json::Value::object({{"x", finite_or_null(caret->top.x)},
                                              {"y", finite_or_null(caret->top.y)},
                                              {"h", finite_or_null(caret->length)}}));
    } else {
        out.set("caret", nullptr);
    }
    out.set("balloons", json::Value::array());
    out.set("balloon", nullptr);
    out.set("focused", state.focused);
    std::string title = state.title;
    if (state.session.file_path) {
        const std::string& path = *state.session.file_path;
        // Keeps what follows the last slash: "/home/docs/report.odt" gives "report.odt", and a
        // path without a slash stays whole. File names may hold bytes that are not UTF-8, hence
        // the lossy decoding before the name enters JSON.
        title = base::utf8::decode_lossy(path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1));
    }
    out.set("title", title);
    out.set("dirty", state.session.modified);
    out.set("perf", json::Value::object({{"frameMs", finite_or_null(state.frame_ms)},
                                         {"renderMs", finite_or_null(state.render_ms)},
                                         {"layoutMs", json::Value(0.0)}}));
    return out;
}

// Sorts a request by its method: first commands that wait for a frame, then the few methods
// handled by name, and at last the method taken as a command id itself. So the method "file.close"
// and the method "command" with {"command": "file.close"} run the same command. The outcome is
// either a finished reply or a ScreenshotPending, which handle_control_requests has to park.
ControlOutcome control_dispatch(AppState& state, const ControlRequest& request)
{
    const std::string& method = request.method;
    // Every key of a params value that is not an object counts as missing.
    static const json::Value kNoParams = json::Value::object();
    const json::Value& params = request.params.is_object() ? request.params : kNoParams;

    // A command whose reply is a presented frame is answered once the frame is there.
    if (const InterfaceCommandSpec* spec = interface_command(method); spec && spec->waits_for_frame) {
        // Checked before anything is parked, so a refusal goes out at once.
        if (const engine::AvailabilityReason reason = interface_command_unavailable(state, *spec))
            return {reply_error_text(engine::CommandError::not_available(method + ": " + std::string(*reason)).message())};
        std::optional<std::string> path;
        if (auto p = param_str(params, "path"))
            path = std::string(*p);
        return {ScreenshotPending{std::move(path)}};
    }
    if (method == "engine.commands")
        return {reply_ok(command_records(state.session, params))};
    if (method == "command" || method == "engine.execute") {
        // `command` wins over `id` when both are given. The command's own arguments sit one level
        // deeper, in `params`, and `force` is read from there: next to `command` it has no effect.
        std::optional<std::string_view> id = param_str(params, "command");
        if (!id)
            id = param_str(params, "id");
        if (!id || !request.params.is_object())
            return {reply_error_text("missing `command`")};
        const json::Value* inner = params.get("params");
        const json::Value command_params = inner ? *inner : json::Value::object();
        return {run_command(state, *id, command_params, param_true(command_params, "force"))};
    }
    if (method == "document.inspect") {
        if (no_document(state))
            return {reply_error_text("no document is open; create one (file.new) or open one (file.open) first")};
        return {run_command(state, "document.inspect", request.params, false)};
    }
    // Quitting asks about unsaved work like the window's close button; the window closes once the
    // flow completes.
    if (method == "app.quit") {
        // A forced quit drops unsaved work unasked: the window closes after this frame.
        if (param_true(params, "force")) {
            state.close.may_close_window = true;
            return {reply_ok(json::Value::object())};
        }
        return {run_command(state, "ui.documents.closeAll", kNoParams, false)};
    }
    // `force` is looked up in the object form, while the raw params go on, so a value of another
    // type reaches the command as it came.
    return {run_command(state, method, request.params, param_true(params, "force"))};
}

json::Value screenshot_reply(const CapturedFrame& frame, const std::optional<std::string>& path)
{
    render::Pixmap pixmap;
    pixmap.width = frame.width;
    pixmap.height = frame.height;
    pixmap.data = frame.rgba;
    std::string error;
    const std::vector<std::uint8_t> png = render::encode_png(pixmap, &error);
    if (png.empty())
        return reply_error_text("screenshot: " + error);
    if (!path) {
        return reply_ok(json::Value::object({{"png", base::base64_encode(png)},
                                             {"width", frame.width},
                                             {"height", frame.height}}));
    }
    // An existing file is emptied and overwritten. The process umask narrows 0666, and O_CLOEXEC
    // keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return reply_error_text(*path + ": " + errno_text(errno));
    std::size_t done = 0;
    int error_number = 0;
    // write may take fewer bytes than asked, so each round continues from `done`: with 60 of 100
    // bytes written, the next call offers the last 40. A call interrupted by a signal is repeated.
    while (done < png.size()) {
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO stands in and the failure is still
            // reported.
            error_number = n == 0 ? EIO : errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Closing can report a late write error, so its result counts too, but an earlier error is
    // kept, being closer to the cause.
    if (::close(fd) != 0 && error_number == 0)
        error_number = errno;
    if (error_number != 0)
        return reply_error_text(*path + ": " + errno_text(error_number));
    return reply_ok(json::Value::object({{"path", *path}, {"width", frame.width}, {"height", frame.height}}));
}

// Empties the channel without waiting and stops at the first status other than Ok. Finished
// replies are sent at once; a screenshot's reply handle is parked until advance_screenshots uses
// it.
void handle_control_requests(AppState& state, double now_ms)
{
    if (!state.requests)
        return;
    while (true) {
        auto received = state.requests->try_recv();
        if (received.status != base::chan::RecvStatus::Ok)
            break;
        ControlRequest& request = *received.value;
        ControlOutcome outcome = control_dispatch(state, request);
        if (auto* reply = std::get_if<json::Value>(&outcome.value)) {
            (void)request.reply.send(std::move(*reply));
            continue;
        }
        auto& pending = std::get<ScreenshotPending>(outcome.value);
        // The same number goes into both lists, so that the frame can be matched to its reply
        // later. A request taken at 1000 ms is due at 1120 ms, and its reply expires at 9000 ms.
        const std::uint64_t serial = ++state.screenshot_serial;
        state.screenshot_requests.push_back(ScreenshotRequest{serial, now_ms + kScreenshotDelayMs, 0});
        state.pending_screenshot_replies.push_back(
            PendingScreenshotReply{std::move(request.reply), std::move(pending.path), serial, now_ms + kScreenshotDeadlineMs});
    }
}

// Meant to run once per frame, since each call counts as a frame for every open request. It
// returns the serials to capture now, and their pixels come back in `captured` of a later call.
// Frames are served before deadlines are checked, so one that arrives in the same call as its
// deadline is still sent.
std::vector<std::uint64_t> advance_screenshots(AppState& state, double now_ms, std::vector<CapturedFrame> captured,
                                               bool& repaint_soon)
{
    auto& replies = state.pending_screenshot_replies;
    for (const CapturedFrame& frame : captured) {
        auto it = std::find_if(replies.begin(), replies.end(),
                               [&](const PendingScreenshotReply& r) { return r.serial == frame.serial; });
        // No reply waits for this serial, for example because its deadline passed before the frame
        // came, so the frame is dropped.
        if (it == replies.end())
            continue;
        (void)it->reply.send(screenshot_reply(frame, it->path));
        replies.erase(it);
    }
    for (auto it = replies.begin(); it != replies.end();) {
        if (it->deadline <= now_ms) {
            (void)it->reply.send(reply_error_text("no frame was presented (window hidden?); use ui.render"));
            it = replies.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::uint64_t> capture;
    auto& requests = state.screenshot_requests;
    for (auto it = requests.begin(); it != requests.end();) {
        ++it->frames;
        // For a request made at 1000 ms, calls at 1010, 1026 and 1042 reach three frames but not
        // the due time of 1120, so the first call from then on captures it. With calls at 1100,
        // 1200 and 1300 the third one does.
        if (it->frames >= kScreenshotFrames && it->due <= now_ms) {
            capture.push_back(it->serial);
            it = requests.erase(it);
        } else {
            ++it;
        }
    }
    // Stays true while a capture or a reply is outstanding: without further calls neither the
    // frame count nor the deadline check would move on.
    repaint_soon = !requests.empty() || !replies.empty();
    return capture;
}

// Takes the next portion off the front of the queue. A pointer event at the front is taken by
// itself, which puts a press and its release in separate batches; otherwise the batch runs up to
// and including the first key release. An empty queue gives an empty batch.
std::vector<InputEvent> take_input_batch(std::vector<InputEvent>& queue)
{
    std::vector<InputEvent> batch;
    if (queue.empty())
        return batch;
    // A reference into the queue, so the event has to be copied into the batch before the erase
    // that invalidates it.
    const InputEvent& first = queue.front();
    if (const auto* move = std::get_if<PointerMoved>(&first)) {
        batch.push_back(PointerMoved{move->pos});
        batch.push_back(first);
        queue.erase(queue.begin());
        return batch;
    }
    if (const auto* button = std::get_if<PointerButtonEvent>(&first)) {
        // The position goes ahead of the button, so the pointer is already at the spot when the
        // press or release is handled.
        batch.push_back(PointerMoved{button->pos});
        batch.push_back(first);
        queue.erase(queue.begin());
        return batch;
    }
    // With a text, a key press, its release and another press queued, `end` stops at 3 and the
    // last press waits for the next batch. Without a release the whole queue is taken.
    std::size_t end = 0;
    while (end < queue.size()) {
        const auto* key = std::get_if<KeyEvent>(&queue[end]);
        ++end;
        if (key && !key->pressed)
            break;
    }
    // The events are moved out first and their emptied slots erased after; the other order would
    // destroy them.
    batch.assign(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.begin() + static_cast<std::ptrdiff_t>(end)));
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(end));
    return batch;
}

}
