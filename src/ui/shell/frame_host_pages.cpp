/*
 * Paints the canvas of one frame into the toolkit's background draw list. paint_canvas brings each
 * visible page's draw list up to date, asks for a texture for each tile that meets the view, then
 * lays marks, objects, ink, the caret and the scroll bars on top. Refreshing a page's drawing must
 * come before its tiles are asked for, because the refresh marks the rows that page_tile has to
 * redraw. The tile list and the frame number are shared: each tile handed out is stamped with the
 * current frame, which protects it from being dropped. The tile code issues OpenGL calls, so the
 * context must be current.
 */
#include "ui/shell/frame_host_internal.h"

#include "engine/cmd/file/export.h"
#include "render/render_page.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_placement.h"
#include "ui/canvas/caret_glide.h"
#include "ui/canvas/ink_tools.h"
#include "ui/canvas/object_handles_paint.h"
#include "ui/canvas/page_tiles.h"
#include "ui/ribbon/document_preview.h"
#include "ui/theme/appearance.h"
#include "ui/theme/palette.h"
#include "ui/widgets/picture_texture.h"

#include <GL/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace calvera::ui {

namespace {

// Tiles last shown, most recently used first, within a byte budget; tiles of the frame being
// drawn are never given up.
constexpr std::size_t kPageTextureBudget = 256u * 1024 * 1024;

// The page's shadow falls this far right and down (points).
constexpr float kPageShadowX = 2;
constexpr float kPageShadowY = 3;
// Taken off both long sides of a thumb, in points, so that it looks narrower than its track.
constexpr float kScrollThumbInset = 3;

// The page lies on the canvas with a soft shadow and a fine outline, both outside the page itself:
// what is drawn on the page is exactly what the page's picture holds. `pixel` is one device pixel.
void paint_page_frame(ImDrawList* list, const Rect& page, const UiPalette& palette, float pixel)
{
    // The shadow is a full copy of the page rectangle and must be drawn first. The page's tiles,
    // added later, cover all but the strips sticking out at the right and bottom.
    list->AddRectFilled(ImVec2(page.min.x + kPageShadowX, page.min.y + kPageShadowY),
                        ImVec2(page.max.x + kPageShadowX, page.max.y + kPageShadowY), palette.shadow_soft);
    // Four crisp strips one pixel wide around the page: a stroked outline would feather into it.
    const float l = page.min.x - pixel, t = page.min.y - pixel, r = page.max.x + pixel, b = page.max.y + pixel;
    // The top and bottom strips run the full width and take the corners; the side strips keep to
    // the page's height, so no pixel is painted twice.
    list->AddRectFilled(ImVec2(l, t), ImVec2(r, page.min.y), palette.border_strong);
    list->AddRectFilled(ImVec2(l, page.max.y), ImVec2(r, b), palette.border_strong);
    list->AddRectFilled(ImVec2(l, page.min.y), ImVec2(page.min.x, page.max.y), palette.border_strong);
    list->AddRectFilled(ImVec2(page.max.x, page.min.y), ImVec2(r, page.max.y), palette.border_strong);
}

void paint_scroll_bar(ImDrawList* list, const ScrollBar& bar, const UiPalette& palette, bool dragged, bool hovered)
{
    list->AddRectFilled(ImVec2(bar.track.min.x, bar.track.min.y), ImVec2(bar.track.max.x, bar.track.max.y),
                        palette.base);
    // The inset applies only across the direction of travel, so the thumb's ends still show its
    // true position. A vertical thumb 12 points wide is drawn 6 wide, and half of that, 3, is the
    // radius that rounds its ends fully.
    const float inset_x = bar.vertical ? kScrollThumbInset : 0, inset_y = bar.vertical ? 0 : kScrollThumbInset;
    const ImVec2 low(bar.thumb.min.x + inset_x, bar.thumb.min.y + inset_y);
    const ImVec2 high(bar.thumb.max.x - inset_x, bar.thumb.max.y - inset_y);
    const float radius = (bar.vertical ? high.x - low.x : high.y - low.y) / 2;
    list->AddRectFilled(low, high, dragged || hovered ? palette.text_secondary : palette.border_strong, radius);
}

}

const PageDrawing& FrameHost::Impl::page_drawing(const AppState& state, std::size_t index)
{
    // The tiles are passed along with the drawings because a changed drawing must mark its rows
    // stale on the tiles already made from the old one.
    return refresh_page_drawing(page_drawings, page_tiles, shown_document(state), state.canvas->layout, index,
                                state.canvas->editing_part, canvas_markup(state.session));
}

GLuint FrameHost::Impl::page_tile(const AppState& state, std::size_t index, const PageDrawing& drawing,
                                  std::uint32_t width, std::uint32_t height, float pixel_scale, const TileRect& rect)
{
    const layout::LayoutPage& page = drawing.content;
    const doc::Document& document = shown_document(state);
    // Renders a band of the tile, starting at page row y. The transform scales page points to
    // pixels, then shifts the band's corner to the bitmap's origin: at scale 2 with y at 512, a
    // point 300 down the page lands on row 600 - 512 = 88.
    auto draw = [&](std::uint32_t y, std::uint32_t rows) {
        const render::PageTransform transform{pixel_scale, 0, 0, pixel_scale, -static_cast<double>(rect.x),
                                              -static_cast<double>(y)};
        return render::render_page_items(document, page, drawing.items, rect.width, rows, transform,
                                         engine::picture_render_options(false));
    };
    // A tile is recognised by its page, the page's pixel size and its row. After a zoom that
    // changes the pixel size nothing matches, so new tiles are drawn while the old ones stay
    // listed until the budget pushes them out.
    for (auto it = page_tiles.begin(); it != page_tiles.end(); ++it) {
        if (it->page != index || it->page_width != width || it->page_height != height ||
            it->rect.row != rect.row)
            continue;
        // Stale rows count from the top of the page, texture rows from the top of the tile. For a
        // tile starting at row 512 with rows 600 to 650 stale, only 50 rows are rendered, and they
        // are uploaded at texture row 88.
        const RowSpan redraw = row_intersection(it->stale, RowSpan{rect.y, rect.y + rect.height});
        if (!redraw.empty()) {
            const render::Pixmap pixmap = draw(redraw.first, redraw.end - redraw.first);
            glBindTexture(GL_TEXTURE_2D, it->id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(redraw.first - rect.y),
                            static_cast<GLsizei>(pixmap.width), static_cast<GLsizei>(pixmap.height), GL_RGBA,
                            GL_UNSIGNED_BYTE, pixmap.data.data());
        }
        it->stale = RowSpan{};
        it->used_in_frame = frame_serial;
        // Splicing relinks the node without copying the tile, and keeps the list ordered by last
        // use, which the dropping below relies on.
        page_tiles.splice(page_tiles.begin(), page_tiles, it);
        return page_tiles.front().id;
    }
    const render::Pixmap pixmap = draw(rect.y, rect.height);
    PageTile tile{0, index, width, height, pixel_scale, rect, RowSpan{}, frame_serial};
    tile.id = upload_rgba_texture(pixmap.width, pixmap.height, pixmap.data.data(), TextureSampling::Exact);
    page_tiles.push_front(std::move(tile));
    // The walk goes from the newest tile to the oldest, so the least recently used go first. A
    // tile of 1024 by 1024 pixels counts 4 MiB: 64 of them just fill the budget and a 65th exceeds
    // it. Tiles of this frame stay even beyond the budget, since the toolkit's draw list refers to
    // their textures until it is rendered. The new tile carries this frame's number, so the front
    // is still that tile at the return.
    std::size_t bytes = 0;
    for (auto it = page_tiles.begin(); it != page_tiles.end();) {
        bytes += static_cast<std::size_t>(it->rect.width) * it->rect.height * 4;
        if (bytes > kPageTextureBudget && it->used_in_frame != frame_serial) {
            glDeleteTextures(1, &it->id);
            it = page_tiles.erase(it);
        } else {
            ++it;
        }
    }
    return page_tiles.front().id;
}

ImU32 FrameHost::Impl::caret_colour(const AppState& state, float ppp)
{
    constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255), kWhite = IM_COL32(255, 255, 255, 255);
    const CanvasState& canvas = *state.canvas;
    const CanvasCaret& caret = *canvas.caret;
    // The caret may name a page that the layout or the screen rectangles do not have. Black is
    // returned without touching the cache.
    if (caret.page >= canvas.layout->pages.size() || caret.page >= state.page_screen_rects.size())
        return kBlack;
    const Rect& r = state.page_screen_rects[caret.page];
    const float scale = page_screen_scale(state.page_screen_rects, canvas.pages, caret.page, canvas.scale) * ppp;
    // The caret's middle as a whole pixel within the page. With the page's top at 100, the caret's
    // top at 110, a length of 20 and 2 pixels per point, y is (110 + 10 - 100) * 2 = 40.
    const double x = std::floor((caret.top.x - r.min.x) * ppp);
    const double y = std::floor((caret.top.y + caret.length / 2 - r.min.y) * ppp);
    const doc::Cow<doc::Settings>& settings = state.session.document.settings;
    // The layout is held weakly so that the cache does not keep an old one alive. Once it is gone,
    // lock gives null, which cannot match the current layout, even if a new one reuses the
    // address.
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
    // Shifting by the pixel's own position brings it to the origin, so a bitmap of one pixel is
    // enough to sample the page.
    const render::PageTransform transform{scale, 0, 0, scale, -x, -y};
    const render::Pixmap pixel = render::render_page_items(state.session.document, drawing.content, background, 1, 1,
                                                           transform, engine::picture_render_options(false));
    // An empty bitmap has no colour to judge and falls back to black.
    const ImU32 colour =
        pixel.data.size() >= 3 && !black_stands_out(pixel.data[0], pixel.data[1], pixel.data[2]) ? kWhite : kBlack;
    contrast = ContrastCache{canvas.layout, caret.page, x, y, scale, settings, canvas.editing_part, colour};
    return colour;
}

void FrameHost::Impl::paint_canvas(AppState& state, float ppp, double now_ms)
{
    const CanvasState& canvas = *state.canvas;
    if (!canvas.view_rect || !canvas.layout)
        return;
    const auto started = Clock::now();
    // Advanced before any tile is asked for, so that tiles used in the previous frame can be
    // dropped in this one.
    ++frame_serial;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const Rect& view = *canvas.view_rect;
    const UiPalette palette = ui_palette(current_palette(state));
    // The whole canvas, the bars' room included, is the sunken backdrop the pages lie on.
    const Rect area = state.canvas_rect.value_or(view);
    // Plain view has no paper: the text stands on the canvas itself, white or the dark view's grey.
    const engine::ViewState& view_state = state.session.view;
    const bool plain = view_state.mode == engine::ViewMode::Plain && !view_state.readMode;
    const ImU32 backdrop = !plain                ? palette.sunken
                           : view_state.darkMode ? IM_COL32(51, 51, 51, 255)
                                                 : IM_COL32(255, 255, 255, 255);
    list->AddRectFilled(ImVec2(area.min.x, area.min.y), ImVec2(area.max.x, area.max.y), backdrop);
    // Pages, marks and the caret are cut to the view. The scroll bars are painted after the clip
    // is popped, as they may lie outside it.
    list->PushClipRect(ImVec2(view.min.x, view.min.y), ImVec2(view.max.x, view.max.y), true);
    // The screen rectangles and the layout's pages can differ in number; the smaller count keeps
    // the index valid in both.
    const std::size_t count = std::min(state.page_screen_rects.size(), canvas.layout->pages.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Rect& r = state.page_screen_rects[i];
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
        if (!plain)
            paint_page_frame(list, snapped, palette, 1 / ppp);
        // The tiles that meet the view, in the page's own pixels.
        const auto tiles = tiles_meeting(size.width, size.height, (view.min.x - snapped.min.x) * ppp,
                                         (view.min.y - snapped.min.y) * ppp, (view.max.x - snapped.min.x) * ppp,
                                         (view.max.y - snapped.min.y) * ppp);
        for (const TileRect& tile : tiles) {
            const GLuint id = page_tile(state, i, drawing, size.width, size.height, pixel_scale, tile);
            // Tile offsets are whole pixels, and so is the snapped page corner, so each texel
            // falls on one device pixel. At 2 pixels per point, a tile starting at row 512 is
            // placed 256 points below the page's top.
            const ImVec2 low(snapped.min.x + static_cast<float>(tile.x) / ppp,
                             snapped.min.y + static_cast<float>(tile.y) / ppp);
            const ImVec2 high(low.x + static_cast<float>(tile.width) / ppp,
                              low.y + static_cast<float>(tile.height) / ppp);
            list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)), low, high);
        }
    }
    // The words Read Aloud speaks, marked as a highlighter would, under the selection.
    for (const Rect& r : canvas.spoken)
        list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), IM_COL32(255, 200, 0, 90));
    for (const Rect& r : canvas.selection)
        list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), IM_COL32(51, 120, 210, 80));
    paint_canvas_objects(state, list, current_palette(state), drag_preview_image(state, ppp));
    paint_ink_overlay(state, list);
    if (const auto caret = caret_glide_frame(state, now_ms, static_cast<std::uint64_t>(ImGui::GetFrameCount()))) {
        const ImU32 colour = caret_colour(state, ppp);
        // Only the opacity follows the caret's fade: 255 at half strength gives 127.5, rounded to
        // 128, while the colour bits stay as caret_colour chose them.
        const int alpha = static_cast<int>(std::lround(((colour >> IM_COL32_A_SHIFT) & 0xFF) * caret->alpha));
        const ImU32 shown = (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
        // Rounded to a device pixel so that the line does not shimmer between columns as it
        // glides. Its width grows with the zoom but stays at least one point: 1 at scale 1, 1.5 at
        // scale 2.
        const float x = std::round(caret->x * ppp) / ppp;
        list->AddLine(ImVec2(x, caret->top), ImVec2(x, caret->top + caret->length), shown,
                      std::max(1.0f, canvas.scale * 0.75f));
    }
    list->PopClipRect();
    // A bar that is absent is skipped. During a drag the bar being dragged stays highlighted even
    // when the pointer strays off its thumb; otherwise the pointer must be on the thumb.
    for (const std::optional<ScrollBar>* bar : {&canvas.vertical_bar, &canvas.horizontal_bar}) {
        if (*bar)
            paint_scroll_bar(list, **bar, palette, canvas.bar_drag && canvas.bar_drag->vertical == (*bar)->vertical,
                             canvas.pointer && (*bar)->thumb.min.x <= canvas.pointer->x &&
                                 canvas.pointer->x <= (*bar)->thumb.max.x && (*bar)->thumb.min.y <= canvas.pointer->y &&
                                 canvas.pointer->y <= (*bar)->thumb.max.y);
    }
    // Covers rendering tiles and filling the draw list, in milliseconds, but not the toolkit's
    // later drawing of that list. A frame that returned early leaves the previous value.
    state.render_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

}
