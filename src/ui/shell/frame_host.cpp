/*
 * Opens the SDL window with its OpenGL context and ImGui, and runs the loop that turns
 * window-system events into drawn frames. collect translates SDL events into the pending list;
 * feed_input hands ImGui as much of a batch as one frame can take and puts the rest back at the
 * front of that list. Start-up goes in a fixed order (SDL, window, context, ImGui, fonts,
 * renderer, textures), and the destructor of Impl tears down whatever was reached, so a failed
 * start needs no cleanup of its own. The loop sleeps until an event, a waker or a deadline ends
 * the wait, then draws one frame. SDL's hit test and ImGui's clipboard callbacks hold the raw
 * address of the Impl, so it has to stay in one place for the host's whole life.
 */
#include "ui/shell/frame_host.h"
#include "ui/shell/frame_host_internal.h"

#include "base/env.h"
#include "base/log.h"
#include "fonts/builtin_faces.h"
#include "ui/chrome/title_bar.h"
#include "ui/shell/app_picture.h"
#include "ui/system/clipboard.h"
#include "ui/theme/icon_painter.h"
#include "ui/theme/palette.h"
#include "ui/shell/splash_faces.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/picture_texture.h"

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>

namespace calvera::ui {

namespace {

struct KeyName {
    std::string_view name;
    SDL_Scancode scancode;
};

// Read in both directions, by name in scancode_of and by scancode in key_of. The first match wins,
// so each name and each scancode should appear once. Letters, digits and function keys are
// computed instead of listed.
constexpr KeyName kKeyNames[] = {
    {"ArrowDown", SDL_SCANCODE_DOWN},   {"ArrowLeft", SDL_SCANCODE_LEFT},     {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"ArrowUp", SDL_SCANCODE_UP},       {"Escape", SDL_SCANCODE_ESCAPE},      {"Tab", SDL_SCANCODE_TAB},
    {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Enter", SDL_SCANCODE_RETURN},    {"Space", SDL_SCANCODE_SPACE},
    {"Insert", SDL_SCANCODE_INSERT},    {"Delete", SDL_SCANCODE_DELETE},      {"Home", SDL_SCANCODE_HOME},
    {"End", SDL_SCANCODE_END},          {"PageUp", SDL_SCANCODE_PAGEUP},      {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"Comma", SDL_SCANCODE_COMMA},      {"Backslash", SDL_SCANCODE_BACKSLASH}, {"Slash", SDL_SCANCODE_SLASH},
    {"OpenBracket", SDL_SCANCODE_LEFTBRACKET}, {"CloseBracket", SDL_SCANCODE_RIGHTBRACKET},
    {"Backtick", SDL_SCANCODE_GRAVE},   {"Minus", SDL_SCANCODE_MINUS},        {"Period", SDL_SCANCODE_PERIOD},
    {"Equals", SDL_SCANCODE_EQUALS},    {"Semicolon", SDL_SCANCODE_SEMICOLON}, {"AltLeft", SDL_SCANCODE_LALT},
    {"AltRight", SDL_SCANCODE_RALT},    {"ControlLeft", SDL_SCANCODE_LCTRL},  {"ControlRight", SDL_SCANCODE_RCTRL},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT}, {"ShiftRight", SDL_SCANCODE_RSHIFT}, {"Copy", SDL_SCANCODE_COPY},
    {"Cut", SDL_SCANCODE_CUT},          {"Paste", SDL_SCANCODE_PASTE},
};

// Tries the table first, then the computed families: "KeyC" is SDL_SCANCODE_A + 2 and "F5" is
// SDL_SCANCODE_F1 + 4. A name that fits none of them gives nullopt, and feed_input then leaves
// ImGui's key state alone.
std::optional<SDL_Scancode> scancode_of(const Key& key)
{
    for (const KeyName& k : kKeyNames) {
        if (k.name == key.name)
            return k.scancode;
    }
    const std::string& n = key.name;
    if (n.size() == 4 && n.starts_with("Key"))
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (n[3] - 'A'));
    // SDL orders the digit row 1 to 9 and then 0, so zero can't be reached by counting up from
    // SDL_SCANCODE_1 and is picked out first.
    if (n.size() == 6 && n.starts_with("Digit"))
        return n[5] == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (n[5] - '1'));
    if (n.size() >= 2 && n[0] == 'F') {
        // atoi gives 0 when no number follows the F, which falls outside both ranges below and
        // ends in nullopt.
        const int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12)
            return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (f - 1));
        // SDL's scancodes for F13 and up don't follow on from F12, so they need a base of their
        // own.
        if (f >= 13 && f <= 20)
            return static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + (f - 13));
    }
    return std::nullopt;
}

// The reverse of scancode_of, except that keypad digits lose their origin: keypad 1 becomes
// "Digit1", which scancode_of turns into the main row's 1. A scancode without a name gives
// nullopt, and collect drops that key event.
std::optional<Key> key_of(SDL_Scancode scancode)
{
    for (const KeyName& k : kKeyNames) {
        if (k.scancode == scancode)
            return Key{std::string(k.name)};
    }
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return Key{std::string("Key") + static_cast<char>('A' + (scancode - SDL_SCANCODE_A))};
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return Key{std::string("Digit") + static_cast<char>('1' + (scancode - SDL_SCANCODE_1))};
    if (scancode == SDL_SCANCODE_0 || scancode == SDL_SCANCODE_KP_0)
        return Key{"Digit0"};
    // The keypad's digits are digits too: character codes are typed on them with Alt held.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return Key{std::string("Digit") + static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1))};
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return Key{"F" + std::to_string(1 + (scancode - SDL_SCANCODE_F1))};
    return std::nullopt;
}

// Each KMOD mask covers the left and right key together, so either one sets the flag.
Modifiers modifiers_of(Uint16 mod)
{
    Modifiers m;
    m.alt = (mod & KMOD_ALT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    // The command modifier is Ctrl here, so shortcuts written against command answer to Ctrl.
    m.command = m.ctrl;
    m.shift = (mod & KMOD_SHIFT) != 0;
    return m;
}

PointerButton button_of(Uint8 sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_RIGHT:
        return PointerButton::Secondary;
    case SDL_BUTTON_MIDDLE:
        return PointerButton::Middle;
    default:
        return PointerButton::Primary;
    }
}

}

// Also runs when create gives up halfway, so each handle is tested before it is released. The
// order is the reverse of start-up: textures and the renderer need the GL context, the context
// needs the window, and the window needs SDL.
FrameHost::Impl::~Impl()
{
    // Comes first so that wakers still held elsewhere stop pushing events before SDL goes away;
    // they share this object and can outlive the host.
    wake->alive = false;
    for (SDL_Cursor* cursor : cursors) {
        if (cursor)
            SDL_FreeCursor(cursor);
    }
    if (picture_texture)
        glDeleteTextures(1, &picture_texture);
    for (const PageTile& t : page_tiles)
        glDeleteTextures(1, &t.id);
    // The registered faces point into ImGui's font atlas and the registered cache is owned here,
    // so both registrations are cleared before their targets are destroyed.
    set_icon_faces({});
    set_icon_texture_cache(nullptr);
    icon_textures.reset();  // frees its textures while the GL context is still current
    if (renderer_started)
        ImGui_ImplOpenGL3_Shutdown();
    if (imgui)
        ImGui::DestroyContext(imgui);
    if (gl)
        SDL_GL_DeleteContext(gl);
    if (window)
        SDL_DestroyWindow(window);
    if (sdl_started)
        SDL_Quit();
}

// Needs a current ImGui context. Faces are only queued by the Add calls and are rasterised
// together by Build at the end. The first face added is the one ImGui falls back on, so the
// interface's own text must stay first.
void FrameHost::Impl::load_fonts()
{
    ImGuiIO& io = ImGui::GetIO();
    // Inclusive first and last pairs ended by a zero: Latin, the en and em dashes, the curly
    // quotes and the ellipsis. The array is static because the atlas keeps the pointer and reads
    // it only in Build.
    static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x201D, 0x2026, 0x2026, 0};
    ImFontConfig config;
    // The font bytes are compiled into the program. Without this the atlas would try to free them
    // when it is destroyed. It is also why the const_casts below are acceptable: ImGui takes a
    // plain pointer but only reads through it.
    config.FontDataOwnedByAtlas = false;
    auto add = [&](std::span<const std::uint8_t> data, float size) -> ImFont* {
        return io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()),
                                              size, &config, kRanges);
    };
    // The interface's own text: the font module's compiled-in Source Sans 3, the atlas's default.
    add(fonts::builtin_fonts()[0].data, 16);
    // Sizes of the step labels, the subtitle and the title on the default window, so that the
    // glyphs are drawn near the size they were rasterised at.
    fonts.small = add(splash_outfit_regular(), 24);
    fonts.medium = add(splash_outfit_regular(), 41);
    // The title is rasterised for its own letters only: at this size the whole Latin range
    // would fill most of the atlas, which start-up builds and uploads before the first frame.
    ImFontGlyphRangesBuilder title_letters;
    title_letters.AddText(kProductName.data(), kProductName.data() + kProductName.size());
    // The ranges go into a member, not a local, because the atlas holds on to the pointer instead
    // of copying the list.
    title_letters.BuildRanges(&title_ranges);
    fonts.title = io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(splash_outfit_semibold().data()),
                                                 static_cast<int>(splash_outfit_semibold().size()), 101, &config,
                                                 title_ranges.Data);
    // The letter icons' faces, for their few letters only.
    ImFontGlyphRangesBuilder icon_letters;
    icon_letters.AddText("ABIUaS");
    icon_letters.BuildRanges(&icon_ranges);
    IconFaces faces;
    for (const fonts::BuiltinFont& face : fonts::builtin_fonts()) {
        // Only the bold and italic cuts get a slot here; other faces leave it null and are
        // skipped. A face missing from the built-in list leaves its pointer in faces as it was
        // initialised.
        ImFont** slot = face.file == "SourceSans3-Bold.ttf"     ? &faces.heavy
                        : face.file == "SourceSans3-It.ttf"     ? &faces.italic
                                                                : nullptr;
        if (slot)
            *slot = io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(face.data.data()),
                                                   static_cast<int>(face.data.size()), 18, &config, icon_ranges.Data);
    }
    // Captions are small: the semibold cut keeps their strokes a whole pixel wide, so they show
    // their colour rather than a paler blend of it with the ribbon.
    for (const fonts::BuiltinFont& face : fonts::builtin_fonts()) {
        if (face.file == "SourceSans3-Semibold.ttf") {
            faces.caption = add(face.data, kGroupCaptionSize);
            faces.semibold = add(face.data, kSemiboldFaceSize);
        }
    }
    set_icon_faces(faces);
    text = TextLayer::create();
    // Every face has to be queued before this point, and the text layer brackets the call: it is
    // created before the build and told once the atlas is complete.
    io.Fonts->Build();
    text->atlas_built();
}

namespace {

// The icon bitmaps come premultiplied; the toolkit's renderer blends straight alpha, so the colour
// goes up undivided by coverage.
IconTextureBackend gl_icon_textures()
{
    // Both callbacks make GL calls, so the cache that holds them may only be used and destroyed
    // while the context is current. That is why the destructor resets the cache before deleting
    // the context.
    IconTextureBackend backend;
    backend.upload = [](const std::string&, int side, const std::vector<std::uint8_t>& rgba) -> std::uint64_t {
        std::vector<std::uint8_t> straight(rgba.size());
        // Each colour channel is divided by alpha, with half of alpha added to round to nearest. A
        // stored 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. The cap at 255 catches a
        // channel larger than its alpha, and alpha 0 gives black instead of a division by zero.
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const std::uint32_t a = rgba[i + 3];
            for (std::size_t c = 0; c < 3; ++c)
                straight[i + c] = a ? static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (rgba[i + c] * 255 + a / 2) / a)) : 0;
            straight[i + 3] = static_cast<std::uint8_t>(a);
        }
        return upload_rgba_texture(static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side), straight.data());
    };
    backend.release = [](std::uint64_t id) {
        const auto gl_id = static_cast<GLuint>(id);
        glDeleteTextures(1, &gl_id);
    };
    return backend;
}

}

// Without a picture a single transparent pixel is uploaded, so picture_texture names a real
// texture either way and drawing code needs no special case. Needs the GL context to be current.
void FrameHost::Impl::make_picture(const std::optional<SquarePicture>& picture)
{
    const SquarePicture shown = picture ? *picture : SquarePicture{1, std::vector<std::uint8_t>(4, 0)};
    picture_texture = upload_rgba_texture(shown.side, shown.side, shown.rgba.data());
}

// Translates one SDL event into the interface's own form and queues it, or sets a flag. Types not
// listed, the waker's event among them, are ignored: their arrival has already ended the wait in
// run, and that is all they are for. A close request is only noted here; run stops when a frame's
// result asks for it.
void FrameHost::Impl::collect(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        close_requested = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            close_requested = true;
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            pending.push_back(WindowFocusEvent{e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED});
        break;
    // The window system's coordinates become interface points.
    case SDL_MOUSEMOTION:
        // The same factor is applied in viewport and in the title strip's hit test, so pointer
        // positions and the laid-out screen size share one scale.
        pending.push_back(PointerMoved{{static_cast<float>(e.motion.x) * points_per_unit,
                                        static_cast<float>(e.motion.y) * points_per_unit}});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL's button events carry no modifiers, so the keyboard state is asked for at the moment
        // of translation.
        pending.push_back(PointerButtonEvent{{static_cast<float>(e.button.x) * points_per_unit,
                                              static_cast<float>(e.button.y) * points_per_unit},
                                             button_of(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                                             modifiers_of(static_cast<Uint16>(SDL_GetModState()))});
        break;
    case SDL_MOUSEWHEEL:
        pending.push_back(WheelEvent{WheelUnit::Line,
                                     {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)},
                                     WheelPhase::Move, modifiers_of(static_cast<Uint16>(SDL_GetModState()))});
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (auto key = key_of(e.key.keysym.scancode))
            pending.push_back(KeyEvent{*key, e.type == SDL_KEYDOWN, e.key.repeat != 0, modifiers_of(e.key.keysym.mod)});
        break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            dropped_files.emplace_back(e.drop.file);
            // SDL allocates the path for the receiver, who has to free it; the list has made its
            // own copy by then.
            SDL_free(e.drop.file);
        }
        break;
    case SDL_TEXTEDITING:
        // The input method shows what is being composed; an empty text ends the composition.
        composing = e.edit.text[0] != '\0';
        pending.push_back(CompositionEvent{CompositionPhase::Update, e.edit.text});
        break;
    case SDL_TEXTINPUT:
        // Text that ends a composition is the input method's commit.
        if (std::exchange(composing, false))
            pending.push_back(CompositionEvent{CompositionPhase::Commit, e.text.text});
        else
            pending.push_back(TextEvent{e.text.text});
        break;
    default:
        break;
    }
}

// Empties SDL's queue without waiting, so one frame sees everything that has arrived so far.
void FrameHost::Impl::drain_events()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        collect(e);
}

// Two units are in play: inner, outer and monitor stay in the window system's units, while screen
// is scaled to interface points. With 1440 units and a factor of 0.5, inner is 1440 wide and
// screen is 720.
ViewportInfo FrameHost::Impl::viewport() const
{
    ViewportInfo view;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    view.inner = Rect{{static_cast<float>(x), static_cast<float>(y)}, {static_cast<float>(x + w), static_cast<float>(y + h)}};
    int top = 0, left = 0, bottom = 0, right = 0;
    // Not every window system can report its borders. When the call fails, outer is left unset
    // instead of being guessed from inner.
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
        view.outer = Rect{{static_cast<float>(x - left), static_cast<float>(y - top)},
                          {static_cast<float>(x + w + right), static_cast<float>(y + h + bottom)}};
    }
    // What the interface lays out: the window in interface points.
    view.screen = Point2{static_cast<float>(w) * points_per_unit, static_cast<float>(h) * points_per_unit};
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0)
        view.monitor = Point2{static_cast<float>(mode.w), static_cast<float>(mode.h)};
    const Uint32 flags = SDL_GetWindowFlags(window);
    view.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
    view.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    view.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    return view;
}

// Feeds ImGui from the front of the batch and stops at the second change of the same button or
// key. ImGui samples its down arrays once per frame, so a press and release fed together would
// cancel out and the click would be lost. For press, release, move, only the press is fed and the
// other two wait for the next frame. fed receives the events consumed and the result says whether
// any were held back.
bool FrameHost::Impl::feed_input(std::vector<InputEvent> events, bool& key_pressed, std::vector<InputEvent>& fed)
{
    ImGuiIO& io = ImGui::GetIO();
    std::array<bool, 3> button_changed{};
    std::array<bool, SDL_NUM_SCANCODES> key_changed{};
    std::size_t used = 0;
    for (; used < events.size(); ++used) {
        const InputEvent& event = events[used];
        if (const auto* move = std::get_if<PointerMoved>(&event)) {
            io.MousePos = ImVec2(move->pos.x, move->pos.y);
        } else if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
            // The enumerator's value doubles as the index into ImGui's MouseDown, so PointerButton
            // has to keep ImGui's order of left, right, middle and stay below 3.
            const auto index = static_cast<std::size_t>(button->button);
            if (button_changed[index])
                break;
            button_changed[index] = true;
            io.MousePos = ImVec2(button->pos.x, button->pos.y);
            io.MouseDown[index] = button->pressed;
        } else if (std::holds_alternative<KeyEvent>(event) || std::holds_alternative<ClipboardEvent>(event)) {
            // The toolkit's own text fields copy and paste on the key itself.
            const auto* clip = std::get_if<ClipboardEvent>(&event);
            // A clipboard event carries the key that caused it, and that key takes the same path
            // as an ordinary one.
            const KeyEvent* key = clip ? &clip->key : &std::get<KeyEvent>(event);
            const auto code = scancode_of(key->key);
            if (!code)
                continue;
            if (key_changed[*code])
                break;
            key_changed[*code] = true;
            io.KeysDown[*code] = key->pressed;
            io.KeyCtrl = key->modifiers.ctrl;
            io.KeyShift = key->modifiers.shift;
            io.KeyAlt = key->modifiers.alt;
            // Only ever raised, never cleared, so the caller must start it at false.
            key_pressed = key_pressed || key->pressed;
        } else if (const auto* text = std::get_if<TextEvent>(&event)) {
            io.AddInputCharactersUTF8(text->text.c_str());
        } else if (const auto* composition = std::get_if<CompositionEvent>(&event)) {
            // Only the committed text is typed into ImGui. Updates still end up in fed for whoever
            // shows the unfinished composition.
            if (composition->phase == CompositionPhase::Commit)
                io.AddInputCharactersUTF8(composition->text.c_str());
        } else if (const auto* focus = std::get_if<WindowFocusEvent>(&event)) {
            io.AddFocusEvent(focus->focused);
        } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
            // Wheel steps are added up, so several in one batch count in full and never need to be
            // held back.
            io.MouseWheelH += wheel->delta.x;
            io.MouseWheel += wheel->delta.y;
        }
    }
    // What did not fit goes back to the front of the list for the next frame.
    for (std::size_t i = events.size(); i > used; --i)
        pending.push_front(std::move(events[i - 1]));
    const bool more = used < events.size();
    events.resize(used);
    fed = std::move(events);
    return more;
}

namespace {

// Two presses on the strip this close in time (milliseconds) and place (points) are a double click.
constexpr Uint32 kStripDoubleClickMs = 500;
constexpr float kStripDoubleClickSlop = 4;

}

// SDL calls this to learn what a point of the window is. Because it answers for presses the
// toolkit never sees, it uses title_hits as last stored in the Impl, and reports a double click by
// setting toggle_maximise instead of acting inside the callback.
SDL_HitTestResult FrameHost::Impl::title_strip_hit_test(SDL_Window*, const SDL_Point* area, void* data)
{
    auto* self = static_cast<Impl*>(data);
    const Point2 at{static_cast<float>(area->x) * self->points_per_unit, static_cast<float>(area->y) * self->points_per_unit};
    int w = 0, h = 0;
    SDL_GetWindowSize(self->window, &w, &h);
    const Point2 size{static_cast<float>(w) * self->points_per_unit, static_cast<float>(h) * self->points_per_unit};
    const Uint32 flags = SDL_GetWindowFlags(self->window);
    // Without the window system's frame the window's own edges are where it is resized.
    const bool edges = (flags & SDL_WINDOW_BORDERLESS) != 0 && (flags & SDL_WINDOW_FULLSCREEN) == 0;
    // The last argument turns the resizing edges off, for a window that has a system frame, is
    // fullscreen or is maximised.
    switch (borderless_window_hit(self->title_hits, at, size, !edges || (flags & SDL_WINDOW_MAXIMIZED) != 0)) {
    case WindowHit::Interface:
        return SDL_HITTEST_NORMAL;
    case WindowHit::ResizeTop:
        return SDL_HITTEST_RESIZE_TOP;
    case WindowHit::ResizeTopRight:
        return SDL_HITTEST_RESIZE_TOPRIGHT;
    case WindowHit::ResizeRight:
        return SDL_HITTEST_RESIZE_RIGHT;
    case WindowHit::ResizeBottomRight:
        return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case WindowHit::ResizeBottom:
        return SDL_HITTEST_RESIZE_BOTTOM;
    case WindowHit::ResizeBottomLeft:
        return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case WindowHit::ResizeLeft:
        return SDL_HITTEST_RESIZE_LEFT;
    case WindowHit::ResizeTopLeft:
        return SDL_HITTEST_RESIZE_TOPLEFT;
    case WindowHit::Move:
        break;
    }
    // A press the window system takes to move the window never reaches the toolkit, so the second
    // press of a double click on the strip is counted here. Only presses count: the window system
    // may ask while the pointer merely passes.
    if (self->title_hits.maximises && (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0) {
        // A press at tick 1000 at (200, 10) and another at tick 1300 at (202, 11) are 300 ms and
        // at most 2 points apart, so they make a double click. The subtraction is unsigned and
        // stays right when the tick counter wraps.
        const Uint32 now = SDL_GetTicks();
        const auto& last = self->last_strip_press;
        if (last && now - last->ticks <= kStripDoubleClickMs && std::abs(at.x - last->at.x) <= kStripDoubleClickSlop &&
            std::abs(at.y - last->at.y) <= kStripDoubleClickSlop) {
            self->toggle_maximise = true;
            // Forgetting the press makes a third quick one start a new pair instead of toggling
            // the window again.
            self->last_strip_press.reset();
        } else {
            self->last_strip_press = StripPress{now, at};
        }
    }
    return SDL_HITTEST_DRAGGABLE;
}

FrameHost::FrameHost(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defined here because the header only declares Impl, and unique_ptr needs the complete type to
// delete it.
FrameHost::~FrameHost() = default;

// Hints and environment variables come before SDL_Init, which reads them, and the GL attributes
// come before the window, whose pixel format depends on them. Any early return destroys impl,
// which releases what has been set up so far.
tl::expected<std::unique_ptr<FrameHost>, std::string> FrameHost::create(const std::optional<WindowGeometry>& restored)
{
    auto impl = std::make_unique<Impl>();
    // The window system also honours DISPLAY on a Wayland desktop: X11 then, as main asked.
    if (base::env::is_set("DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    (void)base::env::set("SDL_VIDEO_X11_WMCLASS", kAppId);
    (void)base::env::set("SDL_VIDEO_WAYLAND_WMCLASS", kAppId);
    SDL_SetHint(SDL_HINT_APP_NAME, std::string(kProductName).c_str());
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return tl::make_unexpected(std::string(SDL_GetError()));
    // Set only after SDL_Init succeeds, because the destructor pairs it with SDL_Quit.
    impl->sdl_started = true;
    // SDL returns the largest Uint32 when it has no event number left; waker tests for that and
    // then does nothing.
    impl->wake->event_type = SDL_RegisterEvents(1);

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    int width = static_cast<int>(kDefaultWidth), height = static_cast<int>(kDefaultHeight);
    // Centred unless a position was restored: a saved geometry may carry a size and no place.
    int x = static_cast<int>(SDL_WINDOWPOS_CENTERED), y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // The title strip is the window's title bar: it moves, maximises and closes the window, so the
    // window system draws no frame of its own around it.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN |
                   SDL_WINDOW_BORDERLESS;
    if (restored) {
        width = static_cast<int>(std::lround(restored->width));
        height = static_cast<int>(std::lround(restored->height));
        if (restored->position) {
            x = static_cast<int>(std::lround(restored->position->x));
            y = static_cast<int>(std::lround(restored->position->y));
        }
        if (restored->maximized)
            flags |= SDL_WINDOW_MAXIMIZED;
    }
    impl->window = SDL_CreateWindow(std::string(kProductName).c_str(), x, y, width, height, flags);
    if (!impl->window)
        return tl::make_unexpected(std::string(SDL_GetError()));
    SDL_SetWindowMinimumSize(impl->window, static_cast<int>(kMinWidth), static_cast<int>(kMinHeight));
    // The title strip's empty part moves the window and the window's edges resize it; the window
    // system does the moving and the resizing.
    (void)SDL_SetWindowHitTest(impl->window, Impl::title_strip_hit_test, impl.get());
    // The window icon is the application picture.
    std::optional<SquarePicture> picture = app_picture();
    if (!picture)
        base::log::warn(kLogTarget, "app icon: the built-in PNG does not decode");
    if (picture) {
        const int side = static_cast<int>(picture->side);
        // The surface borrows the picture's pixels, so the picture must outlive it. A row is side
        // * 4 bytes, one byte for each of the four channels.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(picture->rgba.data(), side, side, 32, side * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface) {
            SDL_SetWindowIcon(impl->window, surface);
            SDL_FreeSurface(surface);
        } else {
            base::log::warn(kLogTarget, std::string("app icon: ") + SDL_GetError());
        }
    }
    impl->gl = SDL_GL_CreateContext(impl->window);
    if (!impl->gl)
        return tl::make_unexpected(std::string(SDL_GetError()));
    (void)SDL_GL_MakeCurrent(impl->window, impl->gl);
    (void)SDL_GL_SetSwapInterval(0);
    impl->limit_window_to_context();

    IMGUI_CHECKVERSION();
    impl->imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without these two ImGui would write its own settings and log files into the working
    // directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "calvera_sdl";
    // The frame host shows the shapes the toolkit asks for (resizing, text fields).
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    // feed_input fills KeysDown by SDL scancode, and this map tells ImGui which scancode stands
    // for each key it knows. Shortcuts in its text fields depend on the letters listed here.
    const std::pair<ImGuiKey, SDL_Scancode> keymap[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},        {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},   {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
        {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},          {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE},    {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Space, SDL_SCANCODE_SPACE},      {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},    {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A},              {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},              {ImGuiKey_X, SDL_SCANCODE_X},
        {ImGuiKey_Y, SDL_SCANCODE_Y},              {ImGuiKey_Z, SDL_SCANCODE_Z},
    };
    for (const auto& [key, code] : keymap)
        io.KeyMap[key] = code;
    // The toolkit's own copy and paste goes through the system clipboard.
    io.ClipboardUserData = impl.get();
    io.GetClipboardTextFn = [](void* user) -> const char* {
        auto* self = static_cast<Impl*>(user);
        // ImGui receives a bare pointer, so the text is kept in the Impl; it stays valid until the
        // next paste overwrites it. An unavailable clipboard reads as empty text.
        self->clipboard_buffer = clipboard_text().value_or("");
        return self->clipboard_buffer.c_str();
    };
    io.SetClipboardTextFn = [](void*, const char* text) { (void)set_clipboard_text(text ? text : ""); };
    impl->load_fonts();
    if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
        return tl::make_unexpected(std::string("the OpenGL 3 renderer could not start"));
    // Set only after a successful start, because the renderer's shutdown must not run without one.
    impl->renderer_started = true;
    impl->make_picture(picture);
    impl->icon_textures = std::make_unique<IconTextureCache>(gl_icon_textures());
    // Registered by raw pointer while the Impl keeps ownership; the destructor withdraws it before
    // freeing the cache.
    set_icon_texture_cache(impl->icon_textures.get());
    SDL_StartTextInput();
    return std::unique_ptr<FrameHost>(new FrameHost(std::move(impl)));
}

std::optional<ParentWindow> FrameHost::parent_window() const
{
    SDL_SysWMinfo info;
    // SDL checks this version to know which layout of the struct the caller was built with, so it
    // has to be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_impl->window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const std::optional<std::string> display = base::env::get("DISPLAY");
    return ParentWindow{static_cast<std::uint64_t>(info.info.x11.window), display.value_or("")};
}

Waker FrameHost::waker() const
{
    // The closure takes its own hold on the shared wake state, not on the host, so it can still be
    // called and find alive false after the host is gone.
    return [target = m_impl->wake] {
        if (!target->alive || target->event_type == static_cast<Uint32>(-1))
            return;
        SDL_Event e{};
        e.type = target->event_type;
        (void)SDL_PushEvent(&e);
    };
}

// Each pass waits if nothing is pending, gathers all waiting events, draws one frame and works out
// when the next is due. With no deadline it blocks until an event arrives, so an idle window costs
// nothing.
void FrameHost::run(DesktopApp& app)
{
    Impl& m = *m_impl;
    // Already due, so the first frame is drawn without waiting for an event.
    std::optional<Clock::time_point> next_frame = Clock::now();
    while (true) {
        if (m.pending.empty()) {
            SDL_Event e;
            bool got = false;
            if (next_frame) {
                // Rounded up to whole milliseconds: 0.4 ms left becomes a wait of 1, where
                // rounding down would give 0 and spin until the deadline. The cap of 1,000,000 ms
                // keeps the value within an int; a longer wait just draws a frame early.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next_frame - Clock::now()).count();
                got = wait > 0 ? SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(wait, 1'000'000))) != 0
                               : SDL_PollEvent(&e) != 0;
            } else {
                got = SDL_WaitEvent(&e) != 0;
            }
            if (got)
                m.collect(e);
        }
        m.drain_events();
        const Impl::FrameResult result = m.frame(app, nullptr);
        if (result.requests.close)
            break;
        next_frame.reset();
        if (result.requests.repaint_after)
            next_frame = Clock::now() + *result.requests.repaint_after;
        // Input held back by feed_input must not wait for another event, or the release of a fast
        // click would sit unseen until the pointer moved.
        if (result.more_input || !m.pending.empty())
            next_frame = Clock::now();
    }
}

// Unlike run, it never waits and ignores the frame's requests, so closing and repainting are left
// to the caller.
void FrameHost::run_frame(DesktopApp& app)
{
    m_impl->drain_events();
    (void)m_impl->frame(app, nullptr);
}

CapturedFrame FrameHost::run_frame_and_capture(DesktopApp& app)
{
    m_impl->drain_events();
    std::optional<CapturedFrame> frame;
    (void)m_impl->frame(app, &frame);
    // If the frame produced no capture, the caller gets an empty CapturedFrame instead of an
    // error.
    return frame ? std::move(*frame) : CapturedFrame{};
}

}
