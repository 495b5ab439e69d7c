#include "ui/shell/frame_host_internal.h"

#include "engine/cmd/file/export.h"
#include "layout/geometry.h"
#include "render/render_page.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::ui {

namespace {

// Larger previews are not worth their upload: the frame alone shows the move.
constexpr float kMaxPreviewSide = 4096;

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

}

std::optional<ObjectPreviewImage> FrameHost::Impl::drag_preview_image(const AppState& state, float ppp)
{
    const auto& drag = state.canvas.objects.drag;
    const layout::DocLayout* laid_out = state.canvas.layout.get();
    if (!drag || drag->pending_select || drag->hit.mode != DragMode::Move || !drag->moved || !laid_out) {
        release(drag_preview);
        return std::nullopt;
    }
    DragPreviewTexture& preview = drag_preview;
    if (!preview.tried || !(preview.press == drag->press) || !(preview.pos == drag->hit.pos)) {
        release(preview);
        preview.tried = true;
        preview.press = drag->press;
        preview.pos = drag->hit.pos;
        preview.page = drag->initial_page;
        if (preview.page >= laid_out->pages.size() || preview.page >= state.page_screen_rects.size())
            return std::nullopt;
        const layout::LayoutPage& page = laid_out->pages[preview.page];
        const render::RenderOptions options = engine::picture_render_options(false);
        const float scale =
            page_screen_scale(state.page_screen_rects, state.canvas.pages, preview.page, state.canvas.scale) * ppp;
        for (const auto* list : {&page.body, &page.header, &page.footer}) {
            for (const layout::PageItem& item : *list) {
                const auto* box = item.get_if<layout::PictureBox>();
                if (!box || !(box->story == drag->hit.pos.story) || box->path != drag->hit.pos.path ||
                    box->offset != drag->hit.pos.off)
                    continue;
                const FrameRect covered = turned_box(box->rect, layout::normalised_degrees(box->transform.deg));
                const float width = std::ceil(covered.w * scale), height = std::ceil(covered.h * scale);
                if (!(width >= 1 && height >= 1 && width <= kMaxPreviewSide && height <= kMaxPreviewSide))
                    return std::nullopt;
                layout::paint::DrawList items;
                layout::paint::convert_page_item(state.session.document, item, options.draw, layout::Spin{}, items, 1);
                const render::PageTransform transform{scale, 0, 0, scale, -covered.x * scale, -covered.y * scale};
                const render::Pixmap pixmap =
                    render::render_page_items(state.session.document, page, items, static_cast<std::uint32_t>(width),
                                              static_cast<std::uint32_t>(height), transform, options);
                glGenTextures(1, &preview.id);
                glBindTexture(GL_TEXTURE_2D, preview.id);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(pixmap.width),
                             static_cast<GLsizei>(pixmap.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixmap.data.data());
                preview.page_rect = FrameRect{covered.x, covered.y, pixmap.width / scale, pixmap.height / scale};
                break;
            }
            if (preview.id)
                break;
        }
    }
    if (!preview.id || preview.page >= state.page_screen_rects.size())
        return std::nullopt;
    const Rect& on = state.page_screen_rects[preview.page];
    const float z = page_screen_scale(state.page_screen_rects, state.canvas.pages, preview.page, state.canvas.scale);
    return ObjectPreviewImage{static_cast<std::uintptr_t>(preview.id),
                              FrameRect{on.min.x + preview.page_rect.x * z, on.min.y + preview.page_rect.y * z,
                                        preview.page_rect.w * z, preview.page_rect.h * z}};
}

}
