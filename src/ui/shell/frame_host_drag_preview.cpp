#include "ui/shell/frame_host_internal.h"

#include "engine/cmd/file/export.h"
#include "layout/geometry.h"
#include "render/render_page.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/widgets/picture_texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::ui {

namespace {

// Larger previews are not worth their upload: the frame alone shows the move.
constexpr float kMaxPreviewSide = 4096;
// A texture up to this many pixels stays after its drag for the next drag of the same object;
// a larger one is let go when the drag ends.
constexpr std::uint64_t kKeptPreviewPixels = 1u << 20;

void release(DragPreviewTexture& preview)
{
    if (preview.id)
        glDeleteTextures(1, &preview.id);
    preview = DragPreviewTexture{};
}

// The box the picture covers on its page, turned as it is drawn.
FrameRect turned_box(const layout::Rect& r, float degrees)
{
    const float a = degrees * std::numbers::pi_v<float> / 180;
    const float w = std::abs(r.w * std::cos(a)) + std::abs(r.h * std::sin(a));
    const float h = std::abs(r.w * std::sin(a)) + std::abs(r.h * std::cos(a));
    return FrameRect{r.x + r.w / 2 - w / 2, r.y + r.h / 2 - h / 2, w, h};
}

const layout::PageItem* dragged_picture(const layout::LayoutPage& page, const doc::Pos& pos)
{
    for (const auto* list : {&page.body, &page.header, &page.footer}) {
        for (const layout::PageItem& item : *list) {
            const auto* box = item.get_if<layout::PictureBox>();
            if (box && box->story == pos.story && box->path == pos.path && box->offset == pos.off)
                return &item;
        }
    }
    return nullptr;
}

// Finds the dragged picture and gives the preview its texture: the one kept from an earlier drag
// when the picture draws the same at the same zoom, else a new drawing. Done at the press, so
// that the drag's first move has nothing more to draw than the moves after it.
void prepare(DragPreviewTexture& preview, const AppState& state, const layout::DocLayout& laid_out, float ppp)
{
    const ObjectDrag& drag = *state.canvas->objects.drag;
    // Without a picture to show the drag goes on with its frame alone, and is not looked at again.
    auto none = [&] {
        release(preview);
        preview.tried = true;
        preview.press = drag.press;
        preview.pos = drag.hit.pos;
    };
    preview.tried = true;
    preview.press = drag.press;
    preview.pos = drag.hit.pos;
    preview.page = drag.initial_page;
    if (preview.page >= laid_out.pages.size() || preview.page >= state.page_screen_rects.size())
        return none();
    const layout::LayoutPage& page = laid_out.pages[preview.page];
    const layout::PageItem* item = dragged_picture(page, drag.hit.pos);
    if (!item)
        return none();
    const auto& box = *item->get_if<layout::PictureBox>();
    const FrameRect covered = turned_box(box.rect, layout::normalised_degrees(box.transform.deg));
    const float scale =
        page_screen_scale(state.page_screen_rects, state.canvas->pages, preview.page, state.canvas->scale) * ppp;
    const float width = std::ceil(covered.w * scale), height = std::ceil(covered.h * scale);
    if (!(width >= 1 && height >= 1 && width <= kMaxPreviewSide && height <= kMaxPreviewSide))
        return none();
    // The picture drawn with the corner of the box it covers at the origin: the same drawing
    // wherever the picture stands on the page.
    layout::PageItem at_origin = *item;
    auto& moved = *at_origin.get_if<layout::PictureBox>();
    moved.rect.x -= covered.x;
    moved.rect.y -= covered.y;
    const render::RenderOptions options = engine::picture_render_options(false);
    layout::paint::DrawList items;
    layout::paint::convert_page_item(state.session.document, at_origin, options.draw, layout::Spin{}, items, 1);
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    if (!(preview.id && preview.scale == scale && preview.width == w && preview.height == h && preview.drawn == items)) {
        if (preview.id)
            glDeleteTextures(1, &preview.id);
        preview.id = 0;
        const render::PageTransform transform{scale, 0, 0, scale, 0, 0};
        const render::Pixmap pixmap = render::render_page_items(state.session.document, page, items, w, h, transform, options);
        preview.id = upload_rgba_texture(pixmap.width, pixmap.height, pixmap.data.data());
        preview.drawn = std::move(items);
        preview.scale = scale;
        preview.width = pixmap.width;
        preview.height = pixmap.height;
    }
    preview.page_rect = FrameRect{covered.x, covered.y, static_cast<float>(preview.width) / scale,
                                  static_cast<float>(preview.height) / scale};
}

}

std::optional<ObjectPreviewImage> FrameHost::Impl::drag_preview_image(const AppState& state, float ppp)
{
    DragPreviewTexture& preview = drag_preview;
    const auto& drag = state.canvas->objects.drag;
    const layout::DocLayout* laid_out = state.canvas->layout.get();
    if (!drag || drag->pending_select || drag->hit.mode != DragMode::Move || !laid_out) {
        // Between drags only a small texture is kept, for the next drag to take.
        if (preview.id && std::uint64_t{preview.width} * preview.height > kKeptPreviewPixels)
            release(preview);
        preview.tried = false;
        return std::nullopt;
    }
    if (!preview.tried || !(preview.press == drag->press) || !(preview.pos == drag->hit.pos))
        prepare(preview, state, *laid_out, ppp);
    if (!drag->moved || !preview.id || preview.page >= state.page_screen_rects.size())
        return std::nullopt;
    const Rect& on = state.page_screen_rects[preview.page];
    const float z = page_screen_scale(state.page_screen_rects, state.canvas->pages, preview.page, state.canvas->scale);
    return ObjectPreviewImage{static_cast<std::uintptr_t>(preview.id),
                              FrameRect{on.min.x + preview.page_rect.x * z, on.min.y + preview.page_rect.y * z,
                                        preview.page_rect.w * z, preview.page_rect.h * z}};
}

}
