#pragma once

// What the frame host's units share: the host's state behind FrameHost and the guards of the
// toolkit's windows. The host is split by what it does: start-up and the window system's events
// (frame_host.cpp), the frame itself (frame_host_frame.cpp), the pages drawn into textures
// (frame_host_pages.cpp) from the pages' draw lists (frame_host_drawings.cpp), and the desktop run
// that drives it all (frame_host_run.cpp).

#include "layout/doc_layout.h"
#include "layout/paint/display_list.h"
#include "ui/chrome/chrome_state.h"
#include "ui/shell/app_picture.h"
#include "ui/shell/frame_host.h"
#include "ui/shell/frame_host_drawings.h"
#include "ui/canvas/object_handles_paint.h"
#include "ui/canvas/page_tiles.h"
#include "ui/theme/icon_raster.h"
#include "ui/theme/theme_palette.h"
#include "ui/widgets/ui_text.h"

#include <GL/gl.h>
#include <SDL.h>
#include <imgui.h>

#include <array>
#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::ui {

// The interface toolkit asserts when Begin and End do not pair; the guard makes them pair.
class WindowGuard {
public:
    WindowGuard(const char* name, ImGuiWindowFlags flags) { m_open = ImGui::Begin(name, nullptr, flags); }
    ~WindowGuard() { ImGui::End(); }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;
    [[nodiscard]] bool open() const { return m_open; }

private:
    bool m_open = false;
};

class StyleVarGuard {
public:
    StyleVarGuard(ImGuiStyleVar var, ImVec2 value) { ImGui::PushStyleVar(var, value); }
    ~StyleVarGuard() { ImGui::PopStyleVar(); }
    StyleVarGuard(const StyleVarGuard&) = delete;
    StyleVarGuard& operator=(const StyleVarGuard&) = delete;
};

struct SplashFonts {
    ImFont* small = nullptr;  // step labels
    ImFont* medium = nullptr; // subtitle
    ImFont* title = nullptr;
};

// The caret colour and what it was worked out for.
struct DragPreviewTexture {
    GLuint id = 0;
    bool tried = false;  // made, found again, or found impossible, for the drag below
    Point2 press;        // which drag: its press point and object
    doc::Pos pos;
    FrameRect page_rect;  // what the texture shows, page points
    std::size_t page = 0;
    // What the texture was drawn from: the object's drawing moved to the page's origin, and the
    // pixels a point took. A later drag of the same unchanged object at the same zoom takes the
    // texture again instead of drawing it anew.
    layout::paint::DrawList drawn;
    float scale = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct ContrastCache {
    std::weak_ptr<const layout::DocLayout> layout;
    std::size_t page = 0;
    double x = 0;  // page pixels
    double y = 0;
    float scale = 0;
    doc::Cow<doc::Settings> settings;
    bool dimmed = false;
    ImU32 colour = 0;
};

// Lives as long as any waker: the frame loop's wake-up event, valid only while the host runs.
struct WakeTarget {
    std::atomic<bool> alive{true};
    Uint32 event_type = 0;
};

struct FrameHost::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ImGuiContext* imgui = nullptr;
    bool sdl_started = false;
    bool renderer_started = false;
    GLuint picture_texture = 0;
    std::vector<PageDrawing> page_drawings;
    std::list<PageTile> page_tiles;
    std::optional<ContrastCache> contrast;  // the caret colour last worked out
    // The picture being moved, drawn once when its drag starts and shown faded while it lasts.
    DragPreviewTexture drag_preview;
    std::uint64_t frame_serial = 0;
    SplashFonts fonts;
    ImVector<ImWchar> title_ranges;  // read by the atlas when it is built
    ImVector<ImWchar> icon_ranges;   // likewise, for the letter icons' faces
    std::unique_ptr<TextLayer> text;  // shaped and bidirectional interface text
    std::unique_ptr<IconTextureCache> icon_textures;  // the icon set's bitmaps, while the GL context lives
    std::string text_language;          // the interface language the text layer was prepared for
    bool east_asian_tried = false;      // the East Asian request was served (found or not)
    std::shared_ptr<WakeTarget> wake = std::make_shared<WakeTarget>();
    std::deque<InputEvent> pending;  // window-system events not yet given to a frame
    std::vector<CapturedFrame> captured;
    bool close_requested = false;
    std::vector<std::string> dropped_files;  // dropped on the window since the last frame
    Clock::time_point last_frame = Clock::now();
    std::optional<ThemePalette> palette_applied;  // what the toolkit's style was last built from
    std::string clipboard_buffer;  // what the toolkit last read, alive until its next read
    bool composing = false;        // the input method has a composition showing
    std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> cursors{};  // each made when first shown
    SDL_Cursor* cursor_shown = nullptr;
    bool cursor_hidden = false;
    std::optional<Rect> text_input_rect;  // where the input method was last told the caret is
    // The largest drawable the GL context can render into (pixels), read once when it is made: a
    // software renderer crashes rather than fail on a larger one.
    int max_drawable_width = 0;
    int max_drawable_height = 0;
    // The title strip as the last frame drew it, for the window system's hit test, which runs
    // while events are read; and the last press on its empty part, for a double click there.
    TitleStripHits title_hits;
    // Interface points per unit of the window system's coordinates: 1 until the interface size
    // makes the points larger or smaller than the display's own.
    float points_per_unit = 1;
    struct StripPress {
        Uint32 ticks = 0;
        Point2 at;
    };
    std::optional<StripPress> last_strip_press;
    bool toggle_maximise = false;  // a double click on the strip, carried out by the next frame

    // The window system asks, at a press, whether the point moves the window.
    static SDL_HitTestResult title_strip_hit_test(SDL_Window* window, const SDL_Point* area, void* data);

    ~Impl();

    void load_fonts();

    // A picture that does not decode leaves a transparent texture: the rest of the splash is drawn.
    void make_picture(const std::optional<SquarePicture>& picture);

    // Reads every waiting window-system event into the list.
    void collect(const SDL_Event& e);

    void drain_events();

    // Reads the context's limits and keeps the window within them.
    void limit_window_to_context();

    // The inner size in whole points for the asked size, within what the context can draw.
    std::pair<int, int> window_size_within_limits(Point2 inner) const;

    ViewportInfo viewport() const;

    // Gives this frame's events to the toolkit. The toolkit keeps only the state at the start of
    // the frame, so a second change of the same button or key waits for the next frame.
    bool feed_input(std::vector<InputEvent> events, bool& key_pressed, std::vector<InputEvent>& fed);

    struct FrameResult {
        FrameRequests requests;
        bool more_input = false;
    };

    FrameResult frame(DesktopApp& app, std::optional<CapturedFrame>* capture_all);

    // The page's draw list for the current layout. When it differs from the one the page's tiles
    // were drawn from, the rows that changed are marked on them.
    const PageDrawing& page_drawing(const AppState& state, std::size_t index);

    // The texture of one tile of a page, drawn where it is new or stale.
    GLuint page_tile(const AppState& state, std::size_t index, const PageDrawing& drawing, std::uint32_t width,
                     std::uint32_t height, float pixel_scale, const TileRect& rect);

    // Black or white, whichever stands out against the page under the middle of the caret. The
    // pixel is the page's drawing without its text: the caret stands beside letters, and their
    // edges must not turn it white on a white page. Kept while nothing that decides it changes.
    ImU32 caret_colour(const AppState& state, float ppp);

    // The visible pages, the selection over them and the caret.
    void paint_canvas(AppState& state, float ppp, double now_ms);
    std::optional<ObjectPreviewImage> drag_preview_image(const AppState& state, float ppp);

    // Over the toolkit's own windows the toolkit names the shape; over the pages the canvas does.
    void show_cursor(const AppState& state);

    // The input method places its candidate list beside the caret.
    void follow_caret_for_input_method(const AppState& state);

    // The input method's composition is shown at the caret, underlined, until it commits.
    void paint_composition(const AppState& state);

    CapturedFrame read_back(int width, int height) const;

    void apply_window_commands(AppState& state);
};

}
