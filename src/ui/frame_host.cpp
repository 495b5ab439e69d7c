/*
 * Runs the desktop window: SDL supplies the window, its events and an OpenGL context, Dear ImGui
 * draws the interface, and page pictures are kept as GL textures. Window-system events wait in one
 * list, which a frame joins with control-channel input, feeds to ImGui as far as it takes them,
 * and then passes to the application logic and the canvas. A frame runs in a fixed order: input,
 * logic, ribbon and canvas, splash on top, GL drawing, read-back, swap, window commands. The run
 * loop sleeps until an event, a waker or the requested repaint time. Creation goes step by step,
 * and the implementation's destructor undoes the steps that were reached.
 */
#include "ui/frame_host.h"

#include "base/env.h"
#include "base/log.h"
#include "doc/text/char_class.h"
#include "engine/cmd/export.h"
#include "fonts/builtin_faces.h"
#include "layout/paint/display_list.h"
#include "render/render_page.h"
#include "ui/app_picture.h"
#include "ui/canvas.h"
#include "ui/clipboard.h"
#include "ui/close_dialog.h"
#include "ui/control_dispatch.h"
#include "ui/i18n.h"
#include "ui/documents_bar.h"
#include "ui/page_tiles.h"
#include "ui/ribbon.h"
#include "ui/splash_faces.h"
#include "ui/ui_text.h"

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
#include <list>

namespace calvera::ui {

namespace {

// The interface toolkit asserts when Begin and End do not pair; the guard makes them pair.
class WindowGuard {
public:
    // Begin returns false for a window that is collapsed or clipped away, yet End is still due
    // then. The result is kept so that callers can skip the drawing, while the destructor calls
    // End either way.
    WindowGuard(const char* name, ImGuiWindowFlags flags) { m_open = ImGui::Begin(name, nullptr, flags); }
    ~WindowGuard() { ImGui::End(); }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;
    [[nodiscard]] bool open() const { return m_open; }

private:
    bool m_open = false;
};

// Declare it before the WindowGuard it is meant for: locals are destroyed in reverse order, so the
// window ends first and the style value is popped after it.
class StyleVarGuard {
public:
    StyleVarGuard(ImGuiStyleVar var, ImVec2 value) { ImGui::PushStyleVar(var, value); }
    ~StyleVarGuard() { ImGui::PopStyleVar(); }
    StyleVarGuard(const StyleVarGuard&) = delete;
    StyleVarGuard& operator=(const StyleVarGuard&) = delete;
};

// One row of the table that scancode_of and key_of search in opposite directions, so a name and
// its scancode cannot drift apart.
struct KeyName {
    std::string_view name;
    SDL_Scancode scancode;
};

// Keys whose names follow no pattern. Letters, digits and function keys are worked out in the two
// lookups below instead. Both lookups take the first match, so a scancode listed twice would come
// back under its earlier name.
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

// Turns a key's name into the scancode that indexes the toolkit's key arrays. The table is tried
// first, then the patterns for letters, digits and function keys; a name that fits none gives
// nothing, and feed_input then passes the key over.
std::optional<SDL_Scancode> scancode_of(const Key& key)
{
    for (const KeyName& k : kKeyNames) {
        if (k.name == key.name)
            return k.scancode;
    }
    const std::string& n = key.name;
    // SDL's letter scancodes run from A to Z without a gap, so "KeyC" is A + 2. The length check
    // keeps longer names that begin with "Key" out of the arithmetic.
    if (n.size() == 4 && n.starts_with("Key"))
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (n[3] - 'A'));
    // SDL places the zero after the nine, so "Digit0" needs its own case, while "Digit4" is the
    // scancode of 1 plus 3.
    if (n.size() == 6 && n.starts_with("Digit"))
        return n[5] == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (n[5] - '1'));
    // F1 to F12 and F13 onwards are two separate runs of SDL scancodes, hence two formulas: "F5"
    // is F1 + 4 and "F14" is F13 + 1. A name with no number after the F makes atoi return 0, which
    // neither range accepts.
    if (n.size() >= 2 && n[0] == 'F') {
        const int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12)
            return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (f - 1));
        if (f >= 13 && f <= 20)
            return static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + (f - 13));
    }
    return std::nullopt;
}

// The way back from a scancode to a name, used on window-system events. It is not an exact
// inverse: the keypad's digits take the names of the main row, and F13 and above give nothing
// although scancode_of knows them up to F20.
std::optional<Key> key_of(SDL_Scancode scancode)
{
    for (const KeyName& k : kKeyNames) {
        if (k.scancode == scancode)
            return Key{std::string(k.name)};
    }
    // The scancode's distance from A gives the letter: A + 2 becomes "KeyC".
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

// Each mask covers the left and the right key, so either one sets the flag. The command modifier
// follows Ctrl here, which lets shortcuts be tested against command alone.
Modifiers modifiers_of(Uint16 mod)
{
    Modifiers m;
    m.alt = (mod & KMOD_ALT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.command = m.ctrl;
    m.shift = (mod & KMOD_SHIFT) != 0;
    return m;
}

// Buttons other than the right and the middle one count as primary, the left button among them.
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

// Divides the alpha back out of a premultiplied colour. Full transparency is answered beforehand,
// because the division below would be by zero.
ImU32 imgui_colour(Rgba c)
{
    // The splash's colours are premultiplied; the toolkit blends straight alpha.
    if (c.a == 0)
        return IM_COL32(0, 0, 0, 0);
    // Adding half the alpha rounds to the nearest value: 64 at alpha 128 gives (16320 + 64) / 128
    // = 128. The limit of 255 matters when a channel is larger than its alpha, which a properly
    // premultiplied colour does not have.
    auto straight = [&](std::uint8_t v) {
        return static_cast<int>(std::min(255u, (static_cast<unsigned>(v) * 255u + c.a / 2u) / c.a));
    };
    return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}

// A key press that stands for a copy, cut or paste becomes that request; a paste takes the
// clipboard's text along, as the clipboard holds it at the press.
InputEvent with_clipboard(InputEvent event)
{
    // Events that are not key presses pass through unchanged. That includes a ClipboardEvent that
    // feed_input put back for a later frame, so a delayed paste keeps the text read at its press.
    const auto* key = std::get_if<KeyEvent>(&event);
    const auto action = key ? clipboard_action(*key) : std::nullopt;
    if (!action)
        return event;
    // The key travels with the request because feed_input still has to press it in the toolkit,
    // whose own text fields react to the key.
    ClipboardEvent clip{*action, {}, *key};
    if (*action == ClipboardAction::Paste) {
        // Line ends of other systems come as CR LF; the document's paragraphs break at LF.
        const std::string text = clipboard_text().value_or("");
        // The result is never longer than the source, as characters are only left out, so one
        // reservation is enough.
        clip.text.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR, even
            // at the very end, stays in the text.
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                clip.text += text[i];
        }
    }
    return clip;
}

// The shapes the canvas asks for, as system cursors. show_cursor chooses between this and the
// overload for the toolkit's shapes.
SDL_SystemCursor system_cursor(PointerShape shape)
{
    switch (shape) {
    case PointerShape::Text:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case PointerShape::Crosshair:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case PointerShape::Grab:
        return SDL_SYSTEM_CURSOR_HAND;
    case PointerShape::Arrow:
        break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// The shapes the toolkit asks for over its own windows. Those without a case here, such as the
// diagonal resize shapes, appear as the arrow.
SDL_SystemCursor system_cursor(ImGuiMouseCursor cursor)
{
    switch (cursor) {
    case ImGuiMouseCursor_TextInput:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case ImGuiMouseCursor_Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case ImGuiMouseCursor_ResizeEW:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case ImGuiMouseCursor_ResizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case ImGuiMouseCursor_ResizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case ImGuiMouseCursor_NotAllowed:
        return SDL_SYSTEM_CURSOR_NO;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Milliseconds since the system clock's epoch, with the microseconds kept as a fraction: 1500
// microseconds give 1.5. The caret's blinking is timed with this value, whereas the frame loop's
// waits use Clock.
double wall_ms()
{
    using namespace std::chrono;
    return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

// Filled by load_fonts. The fonts belong to the toolkit's atlas, so these pointers are valid as
// long as its context and are not freed here.
struct SplashFonts {
    ImFont* small = nullptr;  // step labels
    ImFont* medium = nullptr; // subtitle
    ImFont* title = nullptr;
};

// The limit of 30 lies between the two rasterised sizes, 24 and 41, so text is scaled from the
// nearer one: size 26 uses the small font and size 36 the medium one. The title family has a
// single font whatever the size.
ImFont* font_for(const SplashFonts& fonts, SplashFamily family, float size)
{
    if (family == SplashFamily::Title)
        return fonts.title;
    return size > 30 ? fonts.medium : fonts.small;
}

// Copies a triangle mesh straight into the draw list's buffers. An empty mesh is left out before
// anything is reserved.
void paint_mesh(ImDrawList* list, const Mesh& mesh)
{
    if (mesh.vertices.empty() || mesh.indices.empty())
        return;
    // The toolkit draws with a texture bound at all times. Pointing each vertex at the atlas's
    // white pixel makes the vertex colour come out unchanged.
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // The reservation must match exactly what is written below, since the Prim calls write into it
    // without growing the buffers.
    list->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
    // Has to be read before the vertices are written, because PrimWriteVtx moves the counter on.
    // The mesh numbers its vertices from 0, and the base shifts them to where they land in the
    // list.
    const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    for (const MeshVertex& v : mesh.vertices)
        list->PrimWriteVtx(ImVec2(v.pos.x, v.pos.y), uv, imgui_colour(v.color));
    for (std::uint32_t i : mesh.indices)
        list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
}

// Paints the splash's shapes in their order in the list, later ones over earlier ones. Text goes
// through the text layer when the toolkit cannot shape it, and otherwise through a splash font.
void paint_shapes(ImDrawList* list, const std::vector<SplashShape>& shapes, const SplashFonts& fonts,
                  ImTextureID picture)
{
    // The layer covers the whole window, its edges included.
    list->PushClipRectFullScreen();
    for (const SplashShape& shape : shapes) {
        if (const auto* mesh = std::get_if<Mesh>(&shape)) {
            paint_mesh(list, *mesh);
        } else if (const auto* rect = std::get_if<ShapeRect>(&shape)) {
            const ImVec2 a(rect->rect.min.x, rect->rect.min.y), b(rect->rect.max.x, rect->rect.max.y);
            if (rect->blur <= 0) {
                list->AddRectFilled(a, b, imgui_colour(rect->fill), rect->radius);
                continue;
            }
            // A soft shadow as layers that widen and fade.
            constexpr int kLayers = 10;
            Rgba layer = rect->fill;
            // The fill's alpha is shared among the layers: 60 gives 60 / 10 + 1 = 7 for each. The
            // added 1 keeps very faint shadows from rounding down to nothing.
            layer.a = static_cast<std::uint8_t>(rect->fill.a / kLayers + 1);
            for (int i = kLayers; i >= 1; --i) {
                // The widest layer is painted first. With a blur of 20 the growth runs from 10
                // down to 1, so the layers pile up over the middle and thin out towards the edge.
                // The corner radius grows by the same amount, which keeps the corners round.
                const float grow = rect->blur * 0.5f * static_cast<float>(i) / kLayers;
                list->AddRectFilled(ImVec2(a.x - grow, a.y - grow), ImVec2(b.x + grow, b.y + grow), imgui_colour(layer),
                                    rect->radius + grow);
            }
        } else if (const auto* pic = std::get_if<ShapePicture>(&shape)) {
            list->AddImage(picture, ImVec2(pic->rect.min.x, pic->rect.min.y), ImVec2(pic->rect.max.x, pic->rect.max.y),
                           ImVec2(0, 0), ImVec2(1, 1), imgui_colour(pic->tint));
        } else if (const auto* text = std::get_if<ShapeText>(&shape)) {
            if (text->size <= 0)
                continue;
            // Arabic and other scripts the toolkit cannot shape go through the text layer.
            if (TextLayer* layer = current_text_layer(); layer && needs_text_layer(text->text)) {
                const bool rtl = text->family == SplashFamily::Arabic;
                const ShapedLine line = layer->shape(text->text, text->size, rtl);
                // A text's position names the vertical middle of its line, so half the height is
                // taken off to reach the top. The anchor then decides how far the line moves left:
                // half its width, its full width, or not at all.
                Point2 pos{text->pos.x, text->pos.y - static_cast<float>(line.height) / 2};
                if (text->anchor == TextAnchor::Center)
                    pos.x -= static_cast<float>(line.width) / 2;
                else if (text->anchor == TextAnchor::RightCenter)
                    pos.x -= static_cast<float>(line.width);
                layer->draw(pos, line, text->size, imgui_colour(text->color));
                continue;
            }
            ImFont* font = font_for(fonts, text->family, text->size);
            if (!font)
                continue;
            // The huge width limit and the wrap width of 0 keep the text on one line, so the
            // measured width is the full width the anchor needs.
            const ImVec2 extent = font->CalcTextSizeA(text->size, 1e9f, 0, text->text.c_str());
            ImVec2 pos(text->pos.x, text->pos.y - extent.y / 2);
            if (text->anchor == TextAnchor::Center)
                pos.x -= extent.x / 2;
            else if (text->anchor == TextAnchor::RightCenter)
                pos.x -= extent.x;
            list->AddText(font, text->size, pos, imgui_colour(text->color), text->text.c_str());
        } else if (const auto* circle = std::get_if<ShapeCircle>(&shape)) {
            list->AddCircleFilled(ImVec2(circle->centre.x, circle->centre.y), circle->radius, imgui_colour(circle->fill), 16);
        } else if (const auto* line = std::get_if<ShapeLine>(&shape)) {
            list->AddLine(ImVec2(line->from.x, line->from.y), ImVec2(line->to.x, line->to.y), imgui_colour(line->color),
                          line->width);
        }
    }
    list->PopClipRect();
}

// A page's draw list as of the last layout its tiles were drawn from.
struct PageDrawing {
    // Index into the layout's pages. There is at most one entry for a page, which page_drawing
    // looks up by this number.
    std::size_t page = 0;
    // A copy, not a pointer, so that the page can still be compared with its successor after the
    // old layout has been freed.
    layout::LayoutPage content;
    layout::paint::PageDrawOptions options;
    // The page colour, picture and watermark come from the settings, beside the items.
    doc::Cow<doc::Settings> settings;
    layout::paint::DrawList items;
    // The layout the content was last found in: while it is the current one, the page is known to
    // be the same without comparing its items. Weak, so that a freed layout never matches a new
    // one at the same address.
    std::weak_ptr<const layout::DocLayout> checked_in;
};

// One tile of a page drawn into a GL texture at one page size in pixels (which stands for the
// scale). Rows whose drawing changed since are drawn again the next time the tile is shown.
struct PageTile {
    GLuint id = 0;
    std::size_t page = 0;
    std::uint32_t page_width = 0;
    std::uint32_t page_height = 0;
    // Kept with the tile so that page_drawing can turn a changed band of the page into rows of
    // this tile's size.
    float pixel_scale = 0;
    TileRect rect;
    RowSpan stale;  // page rows
    // The frame_serial of the last frame that showed the tile. It protects textures already named
    // in the draw list of the frame being built.
    std::uint64_t used_in_frame = 0;
};

// The caret colour and what it was worked out for.
struct ContrastCache {
    // Weak for the same reason as in PageDrawing: once the layout is freed, lock gives null, which
    // cannot equal the layout in use.
    std::weak_ptr<const layout::DocLayout> layout;
    std::size_t page = 0;
    double x = 0;  // page pixels
    double y = 0;
    float scale = 0;
    doc::Cow<doc::Settings> settings;
    bool dimmed = false;
    ImU32 colour = 0;
};

// The composition is drawn at the caret's size, within these sizes (points).
constexpr float kCompositionMinSize = 10;
// The size is 0.8 of the caret's length before the limits apply: a caret of 20 gives 16, one of 8
// is raised to 10, and one of 80 is cut to 48.
constexpr float kCompositionMaxSize = 48;

// Tiles last shown, most recently used first, within a byte budget; tiles of the frame being
// drawn are never given up.
constexpr std::size_t kPageTextureBudget = 256u * 1024 * 1024;

// Lives as long as any waker: the frame loop's wake-up event, valid only while the host runs.
struct WakeTarget {
    // Atomic so that a waker called on another thread can read it while the host is being torn
    // down.
    std::atomic<bool> alive{true};
    // Filled in by create once SDL has started. SDL reports a failed registration as the largest
    // Uint32, which the waker checks for.
    Uint32 event_type = 0;
};

}

// Everything the window owns, together with the work of a frame. The pointers and started flags
// record how far creation got, and the destructor relies on them to undo just those steps.
struct FrameHost::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ImGuiContext* imgui = nullptr;
    bool sdl_started = false;
    bool renderer_started = false;
    GLuint picture_texture = 0;
    // References into this vector are handed out by page_drawing, and adding a page may move its
    // elements. Such a reference is therefore good only until page_drawing is called for another
    // page.
    std::vector<PageDrawing> page_drawings;
    // A list, because a tile moves to the front when it is used, and splicing does that without
    // copying or invalidating iterators. The order from front to back is the order of last use.
    std::list<PageTile> page_tiles;
    std::optional<ContrastCache> contrast;  // the caret colour last worked out
    // Raised by paint_canvas before it asks for tiles, so a tile whose used_in_frame equals it
    // belongs to the drawing under way.
    std::uint64_t frame_serial = 0;
    SplashFonts fonts;
    ImVector<ImWchar> title_ranges;  // read by the atlas when it is built
    std::unique_ptr<TextLayer> text;  // shaped and bidirectional interface text
    std::string text_language;          // the interface language the text layer was prepared for
    std::shared_ptr<WakeTarget> wake = std::make_shared<WakeTarget>();
    // Besides new window-system events, this holds what feed_input could not give to the last
    // frame. Those leftovers go to the front, so the order of input is kept.
    std::deque<InputEvent> pending;  // window-system events not yet given to a frame
    // Read back at the end of one frame and handed to the application logic at the start of the
    // next.
    std::vector<CapturedFrame> captured;
    bool close_requested = false;
    Clock::time_point last_frame = Clock::now();
    // Empty until the first frame. An empty optional differs from both true and false, so the
    // first frame sets the toolkit's style in either case.
    std::optional<bool> dark_applied;
    std::string clipboard_buffer;  // what the toolkit last read, alive until its next read
    bool composing = false;        // the input method has a composition showing
    std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> cursors{};  // each made when first shown
    SDL_Cursor* cursor_shown = nullptr;
    std::optional<Rect> text_input_rect;  // where the input method was last told the caret is

    // Undoes creation in reverse. Wakers are switched off first, textures and the renderer go
    // while the GL context still exists, and the context goes before its window. Each step checks
    // its own pointer or flag, so a half-built object left by a failed create is cleaned up as
    // well.
    ~Impl()
    {
        wake->alive = false;
        for (SDL_Cursor* cursor : cursors) {
            if (cursor)
                SDL_FreeCursor(cursor);
        }
        if (picture_texture)
            glDeleteTextures(1, &picture_texture);
        for (const PageTile& t : page_tiles)
            glDeleteTextures(1, &t.id);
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

    // Adds the interface, splash and title fonts to the atlas and builds it. The order matters:
    // the first font added becomes the toolkit's default, and all must be in before the build. A
    // current toolkit context is required.
    void load_fonts()
    {
        ImGuiIO& io = ImGui::GetIO();
        // Pairs of first and last code point, ended by a zero: Latin, then dashes, quotation marks
        // and the ellipsis. It is static because the atlas keeps the pointer and reads it when it
        // builds.
        static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x201D, 0x2026, 0x2026, 0};
        ImFontConfig config;
        // The font data is compiled into the program. Without this the atlas would try to free it.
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
        // Passes the end explicitly, since a string view need not be followed by a zero byte.
        title_letters.AddText(kProductName.data(), kProductName.data() + kProductName.size());
        title_letters.BuildRanges(&title_ranges);
        fonts.title = io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(splash_outfit_semibold().data()),
                                                     static_cast<int>(splash_outfit_semibold().size()), 101, &config,
                                                     title_ranges.Data);
        // Created before the atlas is built and told about it afterwards, so the text layer's
        // calls stand on both sides of the build.
        text = TextLayer::create();
        io.Fonts->Build();
        text->atlas_built();
    }

    // A picture that does not decode leaves a transparent texture: the rest of the splash is drawn.
    void make_picture(const std::optional<SquarePicture>& picture)
    {
        const SquarePicture shown = picture ? *picture : SquarePicture{1, std::vector<std::uint8_t>(4, 0)};
        const auto side = static_cast<GLsizei>(shown.side);
        glGenTextures(1, &picture_texture);
        glBindTexture(GL_TEXTURE_2D, picture_texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Rows are handed over tightly packed, so GL must not assume padding at their ends.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, shown.rgba.data());
    }

    // Reads every waiting window-system event into the list.
    void collect(const SDL_Event& e)
    {
        // Handles one event. Most become an entry in the pending list, while a request to close
        // only sets a flag for the next frame. Types without a case are dropped, the waker's event
        // among them: its whole effect is to end the loop's wait.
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
        case SDL_MOUSEMOTION:
            pending.push_back(PointerMoved{{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL's mouse events carry no modifiers, so the keyboard state at the time of reading
            // is taken. Wheel events below do the same, whereas key events bring their own.
            pending.push_back(PointerButtonEvent{{static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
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
            // Keys are named by their place on the keyboard, not by the character they type; the
            // characters arrive separately as text input. A key without a name is dropped here.
            if (auto key = key_of(e.key.keysym.scancode))
                pending.push_back(KeyEvent{*key, e.type == SDL_KEYDOWN, e.key.repeat != 0, modifiers_of(e.key.keysym.mod)});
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

    // Empties SDL's queue without waiting, so that a burst of events, such as a long pointer
    // movement, is taken up in one frame rather than one event at a time.
    void drain_events()
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            collect(e);
    }

    // Describes the window for the application logic. The outer rectangle and the monitor's size
    // stay unset when SDL cannot tell them.
    ViewportInfo viewport() const
    {
        ViewportInfo view;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        view.inner = Rect{{static_cast<float>(x), static_cast<float>(y)}, {static_cast<float>(x + w), static_cast<float>(y + h)}};
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
            // SDL gives position and size without the frame, so the borders are added around them.
            // A window at (100, 80) of 800 by 600 with borders of 30 at the top and 2 elsewhere
            // has the outer rectangle (98, 50) to (902, 682).
            view.outer = Rect{{static_cast<float>(x - left), static_cast<float>(y - top)},
                              {static_cast<float>(x + w + right), static_cast<float>(y + h + bottom)}};
        }
        view.screen = Point2{static_cast<float>(w), static_cast<float>(h)};
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0)
            view.monitor = Point2{static_cast<float>(mode.w), static_cast<float>(mode.h)};
        const Uint32 flags = SDL_GetWindowFlags(window);
        view.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
        view.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
        // SDL's desktop fullscreen mode includes this bit, so the test covers both kinds of
        // fullscreen.
        view.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
        return view;
    }

    // Gives this frame's events to the toolkit. The toolkit keeps only the state at the start of
    // the frame, so a second change of the same button or key waits for the next frame.
    bool feed_input(std::vector<InputEvent> events, bool& key_pressed, std::vector<InputEvent>& fed)
    {
        // Walks the events in order and stops at the first that would change a button or key for
        // the second time. Events up to there come back in `fed`, the rest returns to the pending
        // list, and the result says whether anything was left.
        ImGuiIO& io = ImGui::GetIO();
        std::array<bool, 3> button_changed{};
        std::array<bool, SDL_NUM_SCANCODES> key_changed{};
        std::size_t used = 0;
        for (; used < events.size(); ++used) {
            const InputEvent& event = events[used];
            if (const auto* move = std::get_if<PointerMoved>(&event)) {
                io.MousePos = ImVec2(move->pos.x, move->pos.y);
            } else if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
                const auto index = static_cast<std::size_t>(button->button);
                // When a press and a release of one button arrive together, the press goes in now
                // and the release waits. Applied together they would cancel out, and the toolkit
                // would not see the click.
                if (button_changed[index])
                    break;
                button_changed[index] = true;
                // The pointer is moved along with the button, so the click lands where it happened
                // even if no movement event came before it.
                io.MousePos = ImVec2(button->pos.x, button->pos.y);
                io.MouseDown[index] = button->pressed;
            } else if (std::holds_alternative<KeyEvent>(event) || std::holds_alternative<ClipboardEvent>(event)) {
                // The toolkit's own text fields copy and paste on the key itself.
                const auto* clip = std::get_if<ClipboardEvent>(&event);
                const KeyEvent* key = clip ? &clip->key : &std::get<KeyEvent>(event);
                const auto code = scancode_of(key->key);
                // A key without a scancode does not stop the walk. It still counts as used and
                // reaches the canvas through `fed`.
                if (!code)
                    continue;
                if (key_changed[*code])
                    break;
                key_changed[*code] = true;
                io.KeysDown[*code] = key->pressed;
                io.KeyCtrl = key->modifiers.ctrl;
                io.KeyShift = key->modifiers.shift;
                io.KeyAlt = key->modifiers.alt;
                // Notes a press, not a release. The splash takes it as its sign that a key was
                // pressed.
                key_pressed = key_pressed || key->pressed;
            } else if (const auto* text = std::get_if<TextEvent>(&event)) {
                io.AddInputCharactersUTF8(text->text.c_str());
            } else if (const auto* composition = std::get_if<CompositionEvent>(&event)) {
                // The toolkit's fields get the finished text only. Updates in between are shown
                // beside the caret by paint_composition.
                if (composition->phase == CompositionPhase::Commit)
                    io.AddInputCharactersUTF8(composition->text.c_str());
            } else if (const auto* focus = std::get_if<WindowFocusEvent>(&event)) {
                io.AddFocusEvent(focus->focused);
            } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
                // Added rather than set, so several wheel steps in one frame count together.
                io.MouseWheelH += wheel->delta.x;
                io.MouseWheel += wheel->delta.y;
            }
        }
        // What did not fit goes back to the front of the list for the next frame.
        for (std::size_t i = events.size(); i > used; --i)
            pending.push_front(std::move(events[i - 1]));
        const bool more = used < events.size();
        // Must come after the leftovers were moved out, because it destroys them here.
        events.resize(used);
        fed = std::move(events);
        return more;
    }

    // What the loop needs after a frame: the logic's requests, and whether input was held back so
    // that another frame should follow at once.
    struct FrameResult {
        FrameRequests requests;
        bool more_input = false;
    };

    // Runs one complete frame. When `capture_all` is given, the finished picture is put there in
    // addition to any captures the logic asked for.
    FrameResult frame(DesktopApp& app, std::optional<CapturedFrame>* capture_all)
    {
        const Clock::time_point now = Clock::now();
        ImGuiIO& io = ImGui::GetIO();
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
        // Pixels per point: a window 800 points wide with 1600 pixels to draw on gives 2. A width
        // of 0 falls back to 1 instead of dividing by it.
        const float ppp = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
        io.DisplayFramebufferScale = ImVec2(ppp, ppp);
        // The toolkit asserts on a time step that is not positive, which two frames in quick
        // succession could otherwise produce.
        io.DeltaTime = std::max(std::chrono::duration<float>(now - last_frame).count(), 1e-4f);
        last_frame = now;

        // One list: the window system's events, then one batch of the control channel's input.
        std::vector<InputEvent> events(std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
        pending.clear();
        for (InputEvent& e : take_input_batch(app.state.control_input_queue))
            events.push_back(std::move(e));
        // Done before the events are fed, so a paste that must wait for a later frame already
        // carries its text.
        for (InputEvent& e : events)
            e = with_clipboard(std::move(e));
        bool key_pressed = false;
        std::vector<InputEvent> fed;
        const bool more_input = feed_input(std::move(events), key_pressed, fed);

        FrameInput input;
        input.now = now;
        input.now_ms = wall_ms();
        input.viewport = viewport();
        // The exchange reports a close request to the logic once. Whether the loop then ends is
        // decided by the logic through its own request.
        input.close_requested = std::exchange(close_requested, false);
        input.captured = std::move(captured);
        captured.clear();
        const auto started = Clock::now();
        FrameResult result;
        // Runs before any drawing starts, so what the logic changes in the state shows in this
        // same frame.
        result.requests = app_logic_hook(app, input);
        result.more_input = more_input;

        const bool dark = interface_is_dark(app.state);
        if (dark_applied != dark) {
            if (dark)
                ImGui::StyleColorsDark();
            else
                ImGui::StyleColorsLight();
            dark_applied = dark;
        }
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        text->begin_frame();
        if (std::exchange(text_language, app.state.interface_language) != app.state.interface_language)
            (void)text->prepare_for_language(app.state.interface_language, {});
        // Before anything is drawn or any request handled, so every text of the frame is in it.
        set_ui_language(language_or_default(app.state.interface_language));
        // Makes the layer the one current_text_layer gives to the drawing code. It sits in an
        // optional so that it can be ended right after Render, ahead of the upload, and not at the
        // end of the function.
        std::optional<CurrentTextLayer> text_in_use(std::in_place, text.get());
        // The workspace shows from the splash's fade on; input reaches it once the splash is gone.
        // Keys and text typed while the splash is up wait for the canvas; pointer events do not.
        std::vector<InputEvent>& backlog = app.state.canvas_backlog;
        // While the splash is up, pointer events are dropped here and everything else is put
        // aside. Once it has finished, the saved events go in front of the new ones, so typed text
        // keeps its order.
        if (!app.splash.finished) {
            for (InputEvent& e : fed) {
                if (!std::holds_alternative<PointerMoved>(e) && !std::holds_alternative<PointerButtonEvent>(e) &&
                    !std::holds_alternative<WheelEvent>(e))
                    backlog.push_back(std::move(e));
            }
            fed.clear();
        } else if (!backlog.empty()) {
            fed.insert(fed.begin(), std::make_move_iterator(backlog.begin()), std::make_move_iterator(backlog.end()));
            backlog.clear();
        }
        // During the fade the workspace is painted but `fed` is empty, so the canvas cannot react
        // to input yet.
        if (app.splash.finished || app.splash.fade_start) {
            // The ribbon takes the top of the window; the canvas has the rest.
            const float ribbon_height = draw_ribbon(app.state, static_cast<float>(w));
            // The documents bar sits under the ribbon, and the canvas starts below both: a ribbon
            // of 100 and a bar of 30 put its top at 130.
            const float top = ribbon_height + draw_documents_bar(app.state, ribbon_height, static_cast<float>(w));
            const Rect area{{0, top}, {static_cast<float>(w), static_cast<float>(h)}};
            // Tells the canvas that a text field of the toolkit is taking the keyboard. It must be
            // set before canvas_update handles the keys.
            app.state.canvas.widget_has_keyboard = ImGui::GetIO().WantTextInput;
            // The update comes before the painting, so the caret and selection drawn below already
            // reflect this frame's input.
            if (canvas_update(app.state, area, fed, input.now_ms))
                result.requests.repaint_after = Clock::duration::zero();
            paint_canvas(app.state, ppp, input.now_ms);
            paint_composition(app.state);
            follow_caret_for_input_method(app.state);
            if (app.splash.finished)
                draw_close_dialogs(app.state, input.now_ms);
            if (app.state.canvas.has_focus) {
                // The caret blinks: the next frame comes when it turns on or off.
                const double since = std::max(input.now_ms - app.state.canvas.caret_epoch_ms, 0.0);
                // The remainder says how far the current phase has run. If the period were 500 ms
                // and 1200 ms had passed, the remainder would be 200 and the next change due in
                // 300. An epoch in the future counts as 0.
                const double next = kCaretBlinkMs - std::fmod(since, kCaretBlinkMs);
                const auto due = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(next));
                // The caret may bring the next frame forward but not put it off: an earlier
                // repaint that was already requested stays.
                if (!result.requests.repaint_after || *result.requests.repaint_after > due)
                    result.requests.repaint_after = due;
            }
        }
        SplashFrameInput splash_input;
        splash_input.content = Rect{{0, 0}, {static_cast<float>(w), static_cast<float>(h)}};
        splash_input.pixels_per_point = ppp;
        splash_input.key_pressed = key_pressed;
        splash_input.now = now;
        if (!app.splash.finished) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(io.DisplaySize);
            ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
            // Until there is load progress the splash lets the pointer through. After that it
            // takes input, and the invisible button over the whole window reports a click
            // anywhere.
            if (!app.splash.load_progress)
                flags |= ImGuiWindowFlags_NoInputs;
            StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            WindowGuard layer("norvel_splash", flags);
            if (layer.open()) {
                if (app.splash.load_progress)
                    splash_input.clicked = ImGui::InvisibleButton("norvel_splash_area", io.DisplaySize);
                // Needs the click from the button above, so it comes after it. The first shapes
                // and the end of the splash are both decided in this call.
                const SplashFrame splash = splash_show_frame(app.splash, splash_input);
                if (splash.shown) {
                    paint_shapes(ImGui::GetWindowDrawList(), splash.shapes, fonts,
                                 reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture_texture)));
                }
            }
        }
        // Comes after the interface was drawn, because the toolkit's widgets choose the pointer's
        // shape while they are drawn.
        show_cursor(app.state);
        ImGui::Render();
        text_in_use.reset();
        text->upload();
        // In pixels, not points; on a dense display the two differ by `ppp`.
        glViewport(0, 0, dw, dh);
        if (dark)
            glClearColor(0.118f, 0.122f, 0.129f, 1.0f);
        else
            glClearColor(0.953f, 0.949f, 0.937f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        std::vector<std::uint64_t> serials = result.requests.capture_serials;
        if (!serials.empty() || capture_all) {
            // Must happen before the swap, after which the back buffer's content is no longer
            // defined. The pixels are read once, even when several captures were requested.
            CapturedFrame frame = read_back(dw, dh);
            for (std::uint64_t serial : serials) {
                CapturedFrame copy = frame;
                copy.serial = serial;
                captured.push_back(std::move(copy));
            }
            // Moved out last, because the copies for the serials above are made from it.
            if (capture_all)
                *capture_all = std::move(frame);
        }
        SDL_GL_SwapWindow(window);
        // Covers the logic, the drawing and the swap, but not the feeding of input, which came
        // before `started`.
        app.state.frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        apply_window_commands(app.state);
        return result;
    }

    // The page's draw list for the current layout. When it differs from the one the page's tiles
    // were drawn from, the rows that changed are marked on them.
    const PageDrawing& page_drawing(const AppState& state, std::size_t index)
    {
        // Decides in three steps, cheapest first: the same layout as last time, an equal page in a
        // new layout, and only then a new list of items. Options and settings have to match for
        // the first two.
        const layout::SharedDocLayout& laid_out = state.canvas.layout;
        const layout::LayoutPage& page = laid_out->pages[index];
        layout::paint::PageDrawOptions options = engine::picture_render_options(false).draw;
        options.dim_body = state.canvas.editing_part;
        auto found = std::find_if(page_drawings.begin(), page_drawings.end(),
                                  [&](const PageDrawing& d) { return d.page == index; });
        const doc::Cow<doc::Settings>& settings = state.session.document.settings;
        if (found != page_drawings.end() && found->options == options && found->settings == settings) {
            // Items are compared once per new layout, not every frame.
            if (found->checked_in.lock() == laid_out)
                return *found;
            if (found->content == page) {
                // Remembers the new layout, so the next frame is answered by the pointer
                // comparison and does not compare the page again.
                found->checked_in = laid_out;
                return *found;
            }
        }
        layout::paint::DrawList items = layout::paint::page_overlay_items(state.session.document, page, options);
        if (found == page_drawings.end()) {
            // A page seen for the first time has no earlier drawing to compare with, so no tile
            // needs marking.
            page_drawings.push_back(PageDrawing{index, page, options, settings, std::move(items), laid_out});
            return page_drawings.back();
        }
        // The page's own fields, its header and footer (which a watermark comes with) change the
        // whole page; the body's items only the rows they reach.
        const layout::LayoutPage& before = found->content;
        const bool frame_same = found->settings == settings && before.header == page.header && before.footer == page.footer &&
                                before.header_part == page.header_part && before.footer_part == page.footer_part &&
                                before.section == page.section && before.body_rect == page.body_rect &&
                                before.width == page.width && before.height == page.height &&
                                before.number == page.number && before.markup_width == page.markup_width &&
                                before.header_set == page.header_set;
        // The options are not part of this test. When just they changed, the new items are
        // compared with the old, and a result without a band leaves the tiles as they are.
        std::optional<ChangedBand> band =
            frame_same ? changed_band(found->items, items) : std::optional<ChangedBand>(ChangedBand{true, 0, 0});
        if (band) {
            for (PageTile& tile : page_tiles) {
                // Joined with what was stale already: a tile out of view may gather several
                // changes before it is drawn again. The scale and height are the tile's own, since
                // tiles of other zoom levels may still be kept.
                if (tile.page == index)
                    tile.stale = row_union(tile.stale, band_rows(*band, tile.pixel_scale, tile.page_height));
            }
        }
        found->content = page;
        found->options = options;
        found->settings = settings;
        found->items = std::move(items);
        found->checked_in = laid_out;
        return *found;
    }

    // The texture of one tile of a page, drawn where it is new or stale.
    GLuint page_tile(const AppState& state, std::size_t index, const PageDrawing& drawing, std::uint32_t width,
                     std::uint32_t height, float pixel_scale, const TileRect& rect)
    {
        // Looks for a kept tile, repairs its stale rows and returns it; otherwise renders a new
        // one and makes room. The returned texture stays valid for the frame, because tiles used
        // in the current frame are not removed.
        const layout::LayoutPage& page = drawing.content;
        const doc::Document& document = state.session.document;
        auto draw = [&](std::uint32_t y, std::uint32_t rows) {
            // Scales the page and shifts it so that the tile's left edge and the first wanted row
            // fall on the pixmap's origin.
            const render::PageTransform transform{pixel_scale, 0, 0, pixel_scale, -static_cast<double>(rect.x),
                                                  -static_cast<double>(y)};
            return render::render_page_items(document, page, drawing.items, rect.width, rows, transform,
                                             engine::picture_render_options(false));
        };
        for (auto it = page_tiles.begin(); it != page_tiles.end(); ++it) {
            // The page's size in pixels stands for the zoom level, and within one size the row is
            // enough to tell the tiles apart.
            if (it->page != index || it->page_width != width || it->page_height != height ||
                it->rect.row != rect.row)
                continue;
            // Stale rows are counted from the top of the page and may reach beyond this tile, so
            // they are cut to its part.
            const RowSpan redraw = row_intersection(it->stale, RowSpan{rect.y, rect.y + rect.height});
            if (!redraw.empty()) {
                const render::Pixmap pixmap = draw(redraw.first, redraw.end - redraw.first);
                glBindTexture(GL_TEXTURE_2D, it->id);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                // The texture counts its rows from the tile's top. For a tile that starts at page
                // row 512 with rows 600 to 640 stale, 40 rows are rendered and written at offset
                // 88.
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(redraw.first - rect.y),
                                static_cast<GLsizei>(pixmap.width), static_cast<GLsizei>(pixmap.height), GL_RGBA,
                                GL_UNSIGNED_BYTE, pixmap.data.data());
            }
            // Safe to clear as a whole, because rows outside this tile are marked separately on
            // the tiles they belong to.
            it->stale = RowSpan{};
            it->used_in_frame = frame_serial;
            page_tiles.splice(page_tiles.begin(), page_tiles, it);
            return page_tiles.front().id;
        }
        const render::Pixmap pixmap = draw(rect.y, rect.height);
        PageTile tile{0, index, width, height, pixel_scale, rect, RowSpan{}, frame_serial};
        glGenTextures(1, &tile.id);
        glBindTexture(GL_TEXTURE_2D, tile.id);
        // Tiles are shown with one texture pixel for one screen pixel, so no smoothing is wanted.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(pixmap.width), static_cast<GLsizei>(pixmap.height),
                     0, GL_RGBA, GL_UNSIGNED_BYTE, pixmap.data.data());
        page_tiles.push_front(std::move(tile));
        std::size_t bytes = 0;
        for (auto it = page_tiles.begin(); it != page_tiles.end();) {
            // Four bytes per pixel: a tile of 1000 by 1024 takes 4,096,000 bytes, and 65 of them
            // fit in the budget. Running from the most recently used tile, the sum keeps counting
            // removed ones, so once the budget is passed every older tile not used in this frame
            // goes.
            bytes += static_cast<std::size_t>(it->rect.width) * it->rect.height * 4;
            // The draw list holds texture numbers and is drawn after this function returns.
            // Deleting a texture shown in this frame would leave it pointing at nothing, so the
            // budget may be exceeded for the moment.
            if (bytes > kPageTextureBudget && it->used_in_frame != frame_serial) {
                glDeleteTextures(1, &it->id);
                it = page_tiles.erase(it);
            } else {
                ++it;
            }
        }
        return page_tiles.front().id;
    }

    // Black or white, whichever stands out against the page under the middle of the caret. The
    // pixel is the page's drawing without its text: the caret stands beside letters, and their
    // edges must not turn it white on a white page. Kept while nothing that decides it changes.
    ImU32 caret_colour(const AppState& state, float ppp)
    {
        constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255), kWhite = IM_COL32(255, 255, 255, 255);
        // Expects a caret and a layout, both of which are read without a check; paint_canvas calls
        // it only when they are there.
        const CanvasState& canvas = state.canvas;
        const CanvasCaret& caret = *canvas.caret;
        if (caret.page >= canvas.layout->pages.size() || caret.page >= state.page_screen_rects.size())
            return kBlack;
        const Rect& r = state.page_screen_rects[caret.page];
        const float scale = page_screen_scale(state.page_screen_rects, canvas.pages, caret.page, canvas.scale) * ppp;
        // The pixel's place inside the page, counted in pixels. With the page's top at 100, the
        // caret at 120, a length of 20 and 1.5 pixels per point, y is (120 + 10 - 100) * 1.5 = 45.
        const double x = std::floor((caret.top.x - r.min.x) * ppp);
        const double y = std::floor((caret.top.y + caret.length / 2 - r.min.y) * ppp);
        const doc::Cow<doc::Settings>& settings = state.session.document.settings;
        // A layout edit, a scroll that shifts the rounding, a zoom or a caret movement changes one
        // of these values and leads to a new rendering; a blinking caret alone does not.
        if (contrast && contrast->layout.lock() == canvas.layout && contrast->page == caret.page && contrast->x == x &&
            contrast->y == y && contrast->scale == scale && contrast->settings == settings &&
            contrast->dimmed == canvas.editing_part)
            return contrast->colour;
        const PageDrawing& drawing = page_drawing(state, caret.page);
        layout::paint::DrawList background;
        for (const layout::paint::DrawItem& item : drawing.items) {
            if (!item.get_if<layout::paint::Glyphs>())
                background.push_back(item);
        }
        // Shifts the wanted pixel to the origin, so rendering a picture of 1 by 1 is enough to
        // learn its colour.
        const render::PageTransform transform{scale, 0, 0, scale, -x, -y};
        const render::Pixmap pixel = render::render_page_items(state.session.document, drawing.content, background, 1, 1,
                                                               transform, engine::picture_render_options(false));
        // A pixmap with fewer than three bytes has no colour to judge, and the caret is then
        // black.
        const ImU32 colour =
            pixel.data.size() >= 3 && !black_stands_out(pixel.data[0], pixel.data[1], pixel.data[2]) ? kWhite : kBlack;
        contrast = ContrastCache{canvas.layout, caret.page, x, y, scale, settings, canvas.editing_part, colour};
        return colour;
    }

    // The visible pages, the selection over them and the caret.
    void paint_canvas(AppState& state, float ppp, double now_ms)
    {
        // Paints from back to front: the grey surround, the page tiles, the selection, the caret.
        // Tiles that are missing or stale are rendered on the way. Without a view or a layout
        // nothing is drawn, and the frame number stays as it was.
        const CanvasState& canvas = state.canvas;
        if (!canvas.view_rect || !canvas.layout)
            return;
        const auto started = Clock::now();
        ++frame_serial;
        // The background list lies behind every toolkit window, so the ribbon, menus, dialogs and
        // the splash cover the pages.
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        const Rect& view = *canvas.view_rect;
        const bool dark = interface_is_dark(state);
        list->AddRectFilled(ImVec2(view.min.x, view.min.y), ImVec2(view.max.x, view.max.y),
                            dark ? IM_COL32(51, 51, 51, 255) : IM_COL32(218, 220, 224, 255));
        list->PushClipRect(ImVec2(view.min.x, view.min.y), ImVec2(view.max.x, view.max.y), true);
        // The rectangles and the layout may differ in length for a moment, so only indices present
        // in both are used.
        const std::size_t count = std::min(state.page_screen_rects.size(), canvas.layout->pages.size());
        for (std::size_t i = 0; i < count; ++i) {
            const Rect& r = state.page_screen_rects[i];
            // Skips pages entirely outside the view, which saves both their layout comparison and
            // their tiles. A page that just touches the edge still counts as visible.
            if (r.max.y < view.min.y || r.min.y > view.max.y || r.max.x < view.min.x || r.min.x > view.max.x)
                continue;
            // Whole pixels, so that the texture is drawn 1:1 as the picture export draws it.
            const Rect snapped{{std::round(r.min.x * ppp) / ppp, std::round(r.min.y * ppp) / ppp},
                               {std::round(r.max.x * ppp) / ppp, std::round(r.max.y * ppp) / ppp}};
            // At the canvas scale itself, as the picture export draws the page: a scale worked out
            // back from the page's screen width differs from it by float rounding, which moves a few
            // glyph edges by a level of grey on pages whose width is no whole number of pixels.
            const float pixel_scale = canvas.scale * ppp;
            const engine::PixelSize size = engine::page_pixel_size(canvas.layout->pages[i].width,
                                                                   canvas.layout->pages[i].height, pixel_scale);
            const PageDrawing& drawing = page_drawing(state, i);
            // The tiles that meet the view, in the page's own pixels.
            const auto tiles = tiles_meeting(size.width, size.height, (view.min.x - snapped.min.x) * ppp,
                                             (view.min.y - snapped.min.y) * ppp, (view.max.x - snapped.min.x) * ppp,
                                             (view.max.y - snapped.min.y) * ppp);
            for (const TileRect& tile : tiles) {
                const GLuint id = page_tile(state, i, drawing, size.width, size.height, pixel_scale, tile);
                // Tile positions are in pixels, while the draw list works in points, hence the
                // division.
                const ImVec2 low(snapped.min.x + static_cast<float>(tile.x) / ppp,
                                 snapped.min.y + static_cast<float>(tile.y) / ppp);
                const ImVec2 high(low.x + static_cast<float>(tile.width) / ppp,
                                  low.y + static_cast<float>(tile.height) / ppp);
                list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)), low, high);
            }
        }
        // Drawn over the tiles in a translucent colour, so the text stays readable and a new
        // selection needs no tile drawn again.
        for (const Rect& r : canvas.selection)
            list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), IM_COL32(51, 120, 210, 80));
        if (canvas.caret && canvas.has_focus && caret_visible(canvas, now_ms)) {
            const Point2 top = canvas.caret->top;
            // The horizontal position is rounded to a whole pixel so that the thin line stays
            // sharp. Its width follows the zoom but does not go below 1: a scale of 2 gives 1.5, a
            // scale of 1 gives 1.
            list->AddLine(ImVec2(std::round(top.x * ppp) / ppp, top.y),
                          ImVec2(std::round(top.x * ppp) / ppp, top.y + canvas.caret->length), caret_colour(state, ppp),
                          std::max(1.0f, canvas.scale * 0.75f));
        }
        list->PopClipRect();
        // Time spent building the list and rendering tiles. GL draws the list later, so that part
        // is not in it.
        state.render_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }

    // Over the toolkit's own windows the toolkit names the shape; over the pages the canvas does.
    void show_cursor(const AppState& state)
    {
        const SDL_SystemCursor id = ImGui::GetIO().WantCaptureMouse ? system_cursor(ImGui::GetMouseCursor())
                                                                    : system_cursor(state.canvas.cursor);
        // A reference into the cache, so the cursor created below is stored for later frames. The
        // destructor frees it.
        SDL_Cursor*& cursor = cursors[static_cast<std::size_t>(id)];
        if (!cursor)
            cursor = SDL_CreateSystemCursor(id);
        // SDL is called only when the cursor really changes. If a cursor could not be created, the
        // one shown before stays.
        if (cursor && cursor != cursor_shown) {
            SDL_SetCursor(cursor);
            cursor_shown = cursor;
        }
    }

    // The input method places its candidate list beside the caret.
    void follow_caret_for_input_method(const AppState& state)
    {
        const CanvasState& canvas = state.canvas;
        if (!canvas.caret || !canvas.has_focus)
            return;
        const Rect caret{canvas.caret->top, Point2{canvas.caret->top.x + 1, canvas.caret->top.y + canvas.caret->length}};
        // The rectangle is sent again only after the caret has moved or changed its length, not in
        // every frame.
        if (text_input_rect == caret)
            return;
        text_input_rect = caret;
        // SDL takes whole numbers, so the edges are rounded, and the height is kept at 1 or more
        // for a very short caret.
        SDL_Rect rect{static_cast<int>(std::lround(caret.min.x)), static_cast<int>(std::lround(caret.min.y)), 1,
                      std::max(1, static_cast<int>(std::lround(caret.height())))};
        SDL_SetTextInputRect(&rect);
    }

    // The input method's composition is shown at the caret, underlined, until it commits.
    void paint_composition(const AppState& state)
    {
        const CanvasState& canvas = state.canvas;
        const std::string& text = canvas.keyboard.composition_text;
        TextLayer* layer = current_text_layer();
        // Without a text layer there is nothing to shape the text with, and without a focused
        // caret there is no place for it.
        if (text.empty() || !canvas.caret || !canvas.has_focus || !layer)
            return;
        const float size = std::clamp(canvas.caret->length * 0.8f, kCompositionMinSize, kCompositionMaxSize);
        const bool rtl = doc::first_strong_char_class(text);
        const ShapedLine line = layer->shape(text, size, rtl);
        const float width = static_cast<float>(line.width), height = static_cast<float>(line.height);
        // The line is centred on the caret's height: with a caret of 20 and a line of 24 it starts
        // 2 above the caret's top.
        const Point2 at{rtl ? canvas.caret->top.x - width : canvas.caret->top.x,
                        canvas.caret->top.y + (canvas.caret->length - height) / 2};
        ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
        // Slightly larger than the text: one point of margin on either side, and room below for
        // the underline, which lies one point under the line.
        ImGui::SetNextWindowSize(ImVec2(width + 2, height + 3));
        StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        // A window of its own lifts the composition above the pages, which are in the background
        // list. It takes no input, so clicks on it still reach the canvas.
        WindowGuard window("canvas_composition", ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground);
        if (!window.open())
            return;
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(ImVec2(at.x, at.y), ImVec2(at.x + width + 2, at.y + height + 3), IM_COL32(255, 255, 255, 235));
        layer->draw(Point2{at.x + 1, at.y}, line, size, IM_COL32(0, 0, 0, 255));
        list->AddLine(ImVec2(at.x + 1, at.y + height + 1), ImVec2(at.x + width + 1, at.y + height + 1),
                      IM_COL32(0, 0, 0, 255), 1);
    }

    // Copies the finished frame out of the back buffer, so it belongs between the drawing and the
    // swap.
    CapturedFrame read_back(int width, int height) const
    {
        CapturedFrame frame;
        // At least one pixel in each direction, so the buffers below are not empty when the window
        // has no area.
        frame.width = static_cast<std::uint32_t>(std::max(width, 1));
        frame.height = static_cast<std::uint32_t>(std::max(height, 1));
        const std::size_t row = static_cast<std::size_t>(frame.width) * 4;
        std::vector<std::uint8_t> flipped(row * frame.height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(frame.width), static_cast<GLsizei>(frame.height), GL_RGBA,
                     GL_UNSIGNED_BYTE, flipped.data());
        frame.rgba.resize(flipped.size());
        // GL delivers the bottom row first, whereas a picture starts at the top. With a height of
        // 3, row 0 is taken from row 2, row 1 from row 1 and row 2 from row 0.
        for (std::uint32_t y = 0; y < frame.height; ++y)
            std::memcpy(&frame.rgba[y * row], &flipped[(frame.height - 1 - y) * row], row);
        return frame;
    }

    // Runs after the swap, so a change of size or position shows its effect from the next frame
    // on. The commands are carried out in order and then cleared.
    void apply_window_commands(AppState& state)
    {
        for (const WindowCommand& command : state.window_commands) {
            if (std::holds_alternative<FocusWindow>(command)) {
                SDL_RaiseWindow(window);
            } else if (const auto* resize = std::get_if<ResizeWindow>(&command)) {
                SDL_SetWindowSize(window, static_cast<int>(std::lround(resize->inner_size.x)),
                                  static_cast<int>(std::lround(resize->inner_size.y)));
            } else if (const auto* move = std::get_if<MoveWindow>(&command)) {
                int top = 0, left = 0, bottom = 0, right = 0;
                (void)SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
                // The command names the corner of the frame, but SDL places the content. For (100,
                // 50) with a left border of 1 and a top border of 30, the content goes to (101,
                // 80). If the borders are unknown they stay 0.
                SDL_SetWindowPosition(window, static_cast<int>(std::lround(move->outer_position.x)) + left,
                                      static_cast<int>(std::lround(move->outer_position.y)) + top);
            }
        }
        state.window_commands.clear();
    }
};

FrameHost::FrameHost(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

FrameHost::~FrameHost() = default;

tl::expected<std::unique_ptr<FrameHost>, std::string> FrameHost::create(const std::optional<WindowGeometry>& restored)
{
    // Each early return below destroys this object, and its destructor releases what had been
    // started by then. The flags and pointers must therefore be set as soon as a step has
    // succeeded.
    auto impl = std::make_unique<Impl>();
    // The window system also honours DISPLAY on a Wayland desktop: X11 then, as main asked.
    if (base::env::is_set("DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    (void)base::env::set("SDL_VIDEO_X11_WMCLASS", kAppId);
    (void)base::env::set("SDL_VIDEO_WAYLAND_WMCLASS", kAppId);
    SDL_SetHint(SDL_HINT_APP_NAME, std::string(kProductName).c_str());
    // The hints and environment entries above are read while SDL starts, so they have to be set
    // before this call.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return tl::make_unexpected(std::string(SDL_GetError()));
    impl->sdl_started = true;
    impl->wake->event_type = SDL_RegisterEvents(1);

    // These settings apply to windows and contexts created afterwards. The version must agree with
    // the shader version given to the renderer below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    int width = static_cast<int>(kDefaultWidth), height = static_cast<int>(kDefaultHeight);
    int x = static_cast<int>(SDL_WINDOWPOS_CENTERED), y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    // A remembered geometry replaces the default size. The position may be missing even then, and
    // the window is centred in that case.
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
    // The window icon is the application picture.
    std::optional<SquarePicture> picture = app_picture();
    if (!picture)
        base::log::warn(kLogTarget, "app icon: the built-in PNG does not decode");
    if (picture) {
        const int side = static_cast<int>(picture->side);
        // The surface borrows the picture's pixels, so the picture must outlive it.
        // SDL_SetWindowIcon makes its own copy, and freeing the surface leaves the pixels for
        // make_picture.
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

    IMGUI_CHECKVERSION();
    impl->imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Keeps the toolkit from writing its layout and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "calvera_sdl";
    // The frame host shows the shapes the toolkit asks for (resizing, text fields).
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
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
    // The toolkit looks keys up by the indices stored here. They are scancodes because feed_input
    // fills KeysDown by scancode.
    for (const auto& [key, code] : keymap)
        io.KeyMap[key] = code;
    // The toolkit's own copy and paste goes through the system clipboard.
    io.ClipboardUserData = impl.get();
    io.GetClipboardTextFn = [](void* user) -> const char* {
        auto* self = static_cast<Impl*>(user);
        // The toolkit receives a bare pointer, so the text must be stored somewhere that outlives
        // this call.
        self->clipboard_buffer = clipboard_text().value_or("");
        return self->clipboard_buffer.c_str();
    };
    io.SetClipboardTextFn = [](void*, const char* text) { (void)set_clipboard_text(text ? text : ""); };
    impl->load_fonts();
    if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
        return tl::make_unexpected(std::string("the OpenGL 3 renderer could not start"));
    // Set only after a successful start, because the destructor shuts the renderer down when it is
    // true.
    impl->renderer_started = true;
    // Needs the GL context that was made current above.
    impl->make_picture(picture);
    // Turns on SDL's text and composition events, from which collect makes typed text.
    SDL_StartTextInput();
    return std::unique_ptr<FrameHost>(new FrameHost(std::move(impl)));
}

std::optional<ParentWindow> FrameHost::parent_window() const
{
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the structure, so it must be set
    // before the call.
    SDL_VERSION(&info.version);
    // A window number means something to other programs on X11 only; on other window systems there
    // is no parent to name.
    if (!SDL_GetWindowWMInfo(m_impl->window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const std::optional<std::string> display = base::env::get("DISPLAY");
    return ParentWindow{static_cast<std::uint64_t>(info.info.x11.window), display.value_or("")};
}

Waker FrameHost::waker() const
{
    // The target is captured as a shared pointer, so a waker may be kept longer than the host.
    // Once the host is gone it does nothing.
    return [target = m_impl->wake] {
        if (!target->alive || target->event_type == static_cast<Uint32>(-1))
            return;
        SDL_Event e{};
        e.type = target->event_type;
        (void)SDL_PushEvent(&e);
    };
}

// Draws frames until the logic asks to close. Between frames it sleeps until the next deadline or
// event, so an idle window uses no processor time.
void FrameHost::run(DesktopApp& app)
{
    Impl& m = *m_impl;
    // A deadline of now makes the first frame appear without waiting for an event.
    std::optional<Clock::time_point> next_frame = Clock::now();
    while (true) {
        if (m.pending.empty()) {
            SDL_Event e;
            bool got = false;
            if (next_frame) {
                // Rounded up, so that the loop does not wake just before the deadline: 0.4 ms left
                // become 1. Waits are cut to 1,000,000 ms to fit SDL's int; waking early then
                // merely costs an extra frame.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next_frame - Clock::now()).count();
                got = wait > 0 ? SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(wait, 1'000'000))) != 0
                               : SDL_PollEvent(&e) != 0;
            } else {
                // With no deadline set, only an event ends the wait. Other threads use the waker
                // for that.
                got = SDL_WaitEvent(&e) != 0;
            }
            if (got)
                m.collect(e);
        }
        // The wait above returns a single event, so whatever else has arrived is collected before
        // the frame starts.
        m.drain_events();
        const Impl::FrameResult result = m.frame(app, nullptr);
        if (result.requests.close)
            break;
        next_frame.reset();
        if (result.requests.repaint_after)
            next_frame = Clock::now() + *result.requests.repaint_after;
        // Input that was held back should not wait for a deadline or a new event, so the next
        // frame follows at once.
        if (result.more_input || !m.pending.empty())
            next_frame = Clock::now();
    }
}

// One frame with the events present at the moment, without any waiting. Close and repaint requests
// are not acted on here.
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
    // The frame fills the optional whenever it is asked to capture; the empty picture is the
    // fallback.
    return frame ? std::move(*frame) : CapturedFrame{};
}

tl::expected<void, std::string> run_desktop(LaunchOptions options, const std::optional<std::string>& settings_folder)
{
    // Reads the saved geometry from the options before they are moved into create_app below.
    auto host = FrameHost::create(options.window);
    if (!host)
        return tl::make_unexpected(host.error());
    AppContext context{settings_folder, (*host)->waker(), {}, (*host)->parent_window()};
    // Declared after the host and therefore destroyed before it, so the window and its waker exist
    // for the application's whole life.
    auto app = create_app(std::move(options), context);
    (*host)->run(*app);
    // Saving takes place after the loop has ended but while both the application and the window
    // still exist.
    save_on_exit(*app);
    return {};
}

}
