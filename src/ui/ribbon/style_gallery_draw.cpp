// The quick-style strip as the toolkit draws it: tiles, their pictures as textures, labels and the
// scroll column. What the strip shows is decided in style_gallery.cpp.

#include "ui/ribbon/style_gallery.h"

#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/document_preview.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/picture_texture.h"

#include <GL/gl.h>
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace calvera::ui {

namespace {

// Labels are measured and drawn at this one size, so a label that fitted_label passes as fitting
// takes up the same width when centred_label draws it.
constexpr float kLabelSize = 10.5f;
constexpr float kTileRadius = 3;
// The largest part of a picture a tile shows, in points, and where it stands in the tile.
constexpr float kShownWidth = 68;
constexpr float kShownHeight = 32;
constexpr float kPictureInsetX = 3;
constexpr float kPictureInsetY = 4;

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// Handed to the gallery memory as the release callback for both the tile pictures and the atlas
// pages. Zero is the "no texture" value that the upload functions give without a context, so it is
// skipped here.
void release_texture(std::uint32_t texture)
{
    // The state may outlive the window's context, and the context's textures go with it.
    if (texture == 0 || !SDL_GL_GetCurrentContext())
        return;
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

// 0 without a context (the toolkit drawing lists for no window): the picture is kept as made, and
// the tile shows none.
std::uint32_t upload_texture(const render::Pixmap& pixmap)
{
    return upload_rgba_texture(pixmap.width, pixmap.height, pixmap.data.data());
}

// What the pointer did to one area in this frame. A click is reported once, on the frame where the
// button is released over the area, while `pressed` holds only as long as the button is down and
// the pointer is still over it.
struct Hit {
    bool hovered = false;
    bool clicked = false;
    bool pressed = false;
};

// Lays an invisible button over a rectangle the caller has already worked out, so the toolkit
// supplies only the interaction and the look comes from the draw list. It moves the layout cursor
// to the rectangle and does not put it back.
Hit hit_area(std::string_view id, const Rect& r)
{
    ImGui::SetCursorScreenPos(im(r.min));
    // Each area uses the same "##hit" label, so the pushed id is what keeps them apart. Two areas
    // with equal ids in one window would share their hover and press state.
    ImGui::PushID(id.data(), id.data() + id.size());
    Hit h;
    // The toolkit asserts on a button of zero width or height, so a collapsed rectangle still gets
    // one point each way.
    h.clicked = ImGui::InvisibleButton("##hit", ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
    // These queries speak of the last submitted item, so they must follow the button before
    // anything else is submitted.
    h.hovered = ImGui::IsItemHovered();
    h.pressed = ImGui::IsItemActive() && h.hovered;
    ImGui::PopID();
    return h;
}

// Chooses between the text layer and the toolkit's font by the same test as centred_label. If the
// two tests drifted apart, labels would be cut to a width other than the one they are drawn with.
float label_width(std::string_view text)
{
    TextLayer* layer = current_text_layer();
    if (layer && needs_text_layer(text))
        return static_cast<float>(layer->shape(text, kLabelSize, doc::first_strong_char_class(text)).width);
    return ImGui::GetFont()->CalcTextSizeA(kLabelSize, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

// The label on one line: cut at a character boundary and ended with "…" when wider than `room`.
std::string fitted_label(std::string_view text, float room)
{
    if (label_width(text) <= room)
        return std::string(text);
    // Drops one character per pass from the end and measures again with the ellipsis added, so the
    // longest beginning that fits is the one returned.
    std::string cut(text);
    while (!cut.empty()) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so the walk goes back over them to the
        // lead byte. For a label ending in C3 A9 it starts at A9, steps to C3, and the resize
        // removes both bytes, never half a character.
        std::size_t end = cut.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.resize(end);
        const std::string candidate = cut + "\xE2\x80\xA6";
        if (label_width(candidate) <= room)
            return candidate;
    }
    // Reached when even the ellipsis alone is wider than the room. It is returned all the same, so
    // a label that was cut is never blank but can overrun a very narrow tile.
    return "\xE2\x80\xA6";
}

// `centre` is the middle of the text both ways, so half the measured extent is taken off to reach
// the top left corner. The text is noted before the branch, so both ways of drawing it are
// recorded.
void centred_label(ImDrawList* dl, Point2 centre, std::uint32_t colour, std::string_view text)
{
    note_drawn_text(text);
    TextLayer* layer = current_text_layer();
    if (layer && needs_text_layer(text)) {
        const ShapedLine line = layer->shape(text, kLabelSize, doc::first_strong_char_class(text));
        layer->draw(Point2{centre.x - static_cast<float>(line.width) / 2, centre.y - static_cast<float>(line.height) / 2},
                    line, kLabelSize, colour);
        return;
    }
    ImFont* font = ImGui::GetFont();
    const ImVec2 extent = font->CalcTextSizeA(kLabelSize, FLT_MAX, 0, text.data(), text.data() + text.size());
    dl->AddText(font, kLabelSize, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), colour, text.data(),
                text.data() + text.size());
}

// A transparent page of the equation atlas; 0 without a context.
std::uint32_t create_atlas_page(std::size_t)
{
    // Checked before the buffer is made, so that no full page of zeros is allocated when there is
    // nothing to upload it to.
    if (!SDL_GL_GetCurrentContext())
        return 0;
    // The first factor is widened to size_t so the product of side, side and four bytes per pixel
    // is computed at that width.
    const render::Pixmap clear{std::vector<std::uint8_t>(std::size_t{kAtlasSide} * kAtlasSide * 4, 0), kAtlasSide,
                               kAtlasSide};
    return upload_texture(clear);
}

// Copies a picture into part of an existing page with its top left corner at (x, y). The caller
// must keep x plus width and y plus height within the page, since GL refuses an update that goes
// past the texture's edge and leaves the page as it was.
void write_atlas_picture(std::uint32_t texture, std::uint32_t x, std::uint32_t y, const render::Pixmap& pixmap)
{
    if (texture == 0 || !SDL_GL_GetCurrentContext())
        return;
    // The toolkit or other code may have a texture bound at this point, so the binding is read
    // first and put back at the end.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Tells GL that the rows follow each other without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(pixmap.width),
                    static_cast<GLsizei>(pixmap.height), GL_RGBA, GL_UNSIGNED_BYTE, pixmap.data.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// Overwrites the whole page with transparent pixels but keeps the texture name, so the page can be
// filled again without a new texture.
void clear_atlas_page(std::uint32_t texture)
{
    const render::Pixmap clear{std::vector<std::uint8_t>(std::size_t{kAtlasSide} * kAtlasSide * 4, 0), kAtlasSide,
                               kAtlasSide};
    write_atlas_picture(texture, 0, 0, clear);
}

// Makes the gallery's memory on first use and hands back the same object afterwards. The reference
// lives only as long as state.style_gallery holds that object, so it is fetched anew in each draw
// call and not stored.
StyleGalleryMemory& memory_of(AppState& state)
{
    if (!state.style_gallery) {
        state.style_gallery = std::make_shared<StyleGalleryMemory>(
            release_texture, AtlasTextures{create_atlas_page, write_atlas_picture, clear_atlas_page, release_texture});
    }
    return *state.style_gallery;
}

// The tile's picture from the cache, or made now when this frame still has a ticket.
std::optional<std::string> tile_picture(AppState& state, StyleGalleryMemory& memory, const StyleGalleryEntry& entry,
                                        std::uint64_t fingerprint, float density)
{
    // The key names what the picture depends on: style, sheet fingerprint, pixel density, language
    // of the sample text and page darkness. A change in one of them, such as moving from density 1
    // to 2, misses the cache and leads to a new picture.
    const bool dark_page = state.session.view.darkMode;
    std::string key = quick_style_key(entry.id, fingerprint, density, state.interface_language, dark_page);
    if (memory.textures.find(key))
        return key;
    // Rendering is rationed by frame number, and a cached picture has already returned above
    // without using a ticket. When the tickets are gone, the flag records that a picture is still
    // owed, and the tile goes without one this time.
    if (!memory.budget.take(static_cast<std::uint64_t>(ImGui::GetFrameCount()))) {
        memory.wants_frame = true;
        return std::nullopt;
    }
    std::optional<render::Pixmap> pixels =
        render_quick_style_preview(state.session.document, entry.id, tr("AaBbCcDd"), dark_page, density);
    // Counts attempts, so a render that gave no pixels is included.
    ++memory.renders;
    if (!pixels)
        return std::nullopt;
    // The entry is stored even when the upload gave 0 for want of a context. The key is then found
    // on later calls, and draw_picture checks for the 0 and draws nothing.
    memory.textures.insert(key, upload_texture(*pixels), pixels->width, pixels->height);
    return key;
}

// Shows a cached picture at its natural size and crops what does not fit, rather than shrinking
// it. The crop keeps the picture's top left part in both reading directions; only the place in the
// tile is mirrored.
void draw_picture(ImDrawList* dl, const StyleGalleryMemory& memory, const std::string& key, const Rect& tile,
                  float density, std::uint32_t tint, bool rtl)
{
    const auto texture = memory.textures.find(key);
    const auto size = memory.textures.size_of(key);
    // An empty size must stop here, because the natural width and height are divisors below.
    if (!texture || *texture == 0 || !size || size->width == 0 || size->height == 0)
        return;
    // Pixels become points through the density. At density 2 a 200 by 64 pixel picture is 100 by
    // 32 points; 68 by 32 are shown, so the texture coordinates end at 0.68 and 1.
    const float natural_w = static_cast<float>(size->width) / density;
    const float natural_h = static_cast<float>(size->height) / density;
    const float shown_w = std::min(natural_w, kShownWidth), shown_h = std::min(natural_h, kShownHeight);
    const float x = rtl ? tile.max.x - kPictureInsetX - shown_w : tile.min.x + kPictureInsetX;
    const float y = tile.min.y + kPictureInsetY;
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*texture)), ImVec2(x, y),
                 ImVec2(x + shown_w, y + shown_h), ImVec2(0, 0),
                 ImVec2(std::min(1.0f, shown_w / natural_w), std::min(1.0f, shown_h / natural_h)), tint);
}

// Top left corner and largest shown size of a picture, in points.
struct PictureSpot {
    float x = 0;
    float y = 0;
    float max_w = 0;
    float max_h = 0;
};

// Crops as draw_picture does, but the caller gives the place and the limits. `lead_edge` is the
// right edge that the picture ends at when reading from the right; otherwise at.x is used and
// `lead_edge` is ignored.
void draw_texture_at(ImDrawList* dl, const StyleGalleryMemory& memory, const std::string& key, const PictureSpot& at,
                     float density, std::uint32_t tint, bool rtl, float lead_edge)
{
    const auto texture = memory.textures.find(key);
    const auto size = memory.textures.size_of(key);
    if (!texture || *texture == 0 || !size || size->width == 0 || size->height == 0)
        return;
    const float natural_w = static_cast<float>(size->width) / density;
    const float natural_h = static_cast<float>(size->height) / density;
    const float shown_w = std::min(natural_w, at.max_w), shown_h = std::min(natural_h, at.max_h);
    const float x = rtl ? lead_edge - shown_w : at.x;
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*texture)), ImVec2(x, at.y),
                 ImVec2(x + shown_w, at.y + shown_h), ImVec2(0, 0),
                 ImVec2(std::min(1.0f, shown_w / natural_w), std::min(1.0f, shown_h / natural_h)), tint);
}

// "Title" as the preview's own translation context gives it, where the catalogue has one.
std::string_view preview_title()
{
    return tr_context(catalogue_of(ui_language()), "preview", "Title").value_or("Title");
}

}

// Gives other code the same memory the strip uses, making it if no gallery has been drawn yet.
StyleGalleryMemory& preview_memory(AppState& state) { return memory_of(state); }

// Handles each tile in one pass: hit area, picture, tooltip, preview, click. It shares its cache
// and its render tickets with the quick-style strip, so pictures made for one leave fewer tickets
// for the other in the same frame.
void draw_style_set_row(AppState& state, ImDrawList* dl, const Rect& item, bool rtl, const StyleGalleryColours& colours,
                        const std::function<void(std::string_view, const json::Value&)>& run)
{
    StyleGalleryMemory& memory = memory_of(state);
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    // The density divides picture sizes later, so a scale that is zero, negative or not finite is
    // replaced by 1.
    const float density = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
    const float box_lead = rtl ? item.max.x - 4 : item.min.x + 4;
    const std::uint32_t tint = colours.dark ? IM_COL32(200, 200, 200, 255) : IM_COL32(255, 255, 255, 255);
    // Seven 56-wide tiles share the 398-wide box, one point apart.
    const float pitch = (kStyleSetBoxWidth - kStyleSetTileWidth) / 6;
    const std::span<const StyleSetEntry> sets = style_set_entries();
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const StyleSetEntry& set = sets[k];
        // With the widths given above the pitch is (398 - 56) / 6 = 57, so the seventh tile begins
        // at 342 and ends at 398, exactly the box's width.
        const float offset = pitch * static_cast<float>(k);
        const Rect tile = rtl ? Rect{{box_lead - offset - kStyleSetTileWidth, item.min.y}, {box_lead - offset, item.min.y + 66}}
                              : Rect{{box_lead + offset, item.min.y}, {box_lead + offset + kStyleSetTileWidth, item.min.y + 66}};
        const std::string id = "style_set:" + std::string(set.name);
        const Hit h = hit_area(id, tile);
        if (h.hovered)
            dl->AddRectFilled(im(tile.min), im(tile.max), colours.hover, kTileRadius);
        // Unlike a quick-style key this one has no fingerprint or page darkness, because the
        // picture is rendered from the set's name and sample texts alone and not from the
        // document.
        const std::string key = style_set_key(set.name, density, state.interface_language);
        if (!memory.textures.find(key)) {
            // A tile without a ticket still gets its outline, tooltip and click below; only its
            // picture waits.
            if (memory.budget.take(static_cast<std::uint64_t>(ImGui::GetFrameCount()))) {
                std::optional<render::Pixmap> pixels = render_style_set_preview(
                    set.name, preview_title(), tr("Heading 1"), tr("Body text in a short paragraph to show spacing."),
                    density);
                ++memory.renders;
                if (pixels)
                    memory.textures.insert(key, upload_texture(*pixels), pixels->width, pixels->height);
            } else {
                memory.wants_frame = true;
            }
        }
        // The picture's place, outlined; the picture shows at most 50 x 60 of itself.
        const PictureSpot spot{tile.min.x + 3, tile.min.y + 3, 50, 60};
        // The picture's edge on the reading side, three points inside the tile. The outline runs
        // 50 points from it to the left or right, and a narrower picture stays against this edge.
        const float lead = rtl ? tile.max.x - 3 : tile.min.x + 3;
        const Rect frame = rtl ? Rect{{lead - 50, spot.y}, {lead, spot.y + 60}} : Rect{{lead, spot.y}, {lead + 50, spot.y + 60}};
        dl->AddRect(ImVec2(frame.min.x - 1, frame.min.y - 1), ImVec2(frame.max.x + 1, frame.max.y + 1), colours.border);
        draw_texture_at(dl, memory, key, spot, density, tint, rtl, lead);
        if (h.hovered) {
            const FillArgument args[] = {{"name", tr(set.label)}};
            ImGui::BeginTooltip();
            interface_text(tr_fill(tr("Style set: {name}"), args));
            ImGui::EndTooltip();
            // Gets the same command and arguments as the click below, so the two must be changed
            // together for the preview to match what is applied.
            preview_on_document(state, "design.styleSet", json::Value::object({{"name", std::string(set.name)}}));
        }
        if (h.clicked)
            run("design.styleSet", json::Value::object({{"name", std::string(set.name)}}));
        state.widgets.push_back({id, tile, true, false});
    }
}

// Draws one page of tiles and then the scroll column. The caller must have a document with both a
// style sheet and settings, since both are dereferenced without a test.
void draw_quick_style_gallery(AppState& state, ImDrawList* dl, const Rect& strip, std::size_t columns, bool rtl,
                              const StyleGalleryColours& colours, std::string_view current_style,
                              const std::function<void(std::string_view, const json::Value&)>& run)
{
    StyleGalleryMemory& memory = memory_of(state);
    const doc::StyleSheet& sheet = *state.session.document.styles;
    const std::vector<StyleGalleryEntry> entries = quick_style_entries(sheet);
    // Worked out once for the whole strip, so every tile in this pass builds its key from the same
    // state of the sheet and theme colours.
    const std::uint64_t fingerprint =
        current_fingerprint(memory, sheet, state.session.revision, state.session.document.settings->themeColors);
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    const float density = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
    // The entry list is rebuilt on each call and can differ in length from last time, so the
    // remembered position is put through the current count and stored back before tiles are
    // indexed from it.
    const std::size_t first = first_visible_entry(memory.first, entries.size());
    memory.first = first;

    dl->AddRectFilled(ImVec2(strip.min.x + 1, strip.min.y + 1), ImVec2(strip.max.x - 1, strip.max.y - 1),
                      colours.background, 4);
    dl->AddRect(ImVec2(strip.min.x + 1, strip.min.y + 1), ImVec2(strip.max.x - 1, strip.max.y - 1), colours.border, 4);

    // The page drawn dark keeps its own light text, so the picture is not greyed over it.
    const std::uint32_t tint =
        colours.dark && !state.session.view.darkMode ? IM_COL32(200, 200, 200, 255) : IM_COL32(255, 255, 255, 255);
    // Stops at the columns or at the end of the list, whichever comes first. With 10 entries,
    // first = 8 and 4 columns, two tiles are drawn and the other two places stay empty.
    for (std::size_t k = 0; k < columns && first + k < entries.size(); ++k) {
        const StyleGalleryEntry& entry = entries[first + k];
        const Rect tile = quick_style_tile_rect(strip, k, rtl);
        const std::string id = "style_tile:" + entry.id;
        const Hit h = hit_area(id, tile);
        // The current style's fill wins over the hover fill, so pointing at the current tile does
        // not hide that it is selected.
        const bool current = entry.id == current_style;
        if (current) {
            dl->AddRectFilled(im(tile.min), im(tile.max), colours.selection, kTileRadius);
            dl->AddRect(im(tile.min), im(tile.max), colours.selection_border, kTileRadius);
        } else if (h.hovered) {
            dl->AddRectFilled(im(tile.min), im(tile.max), colours.hover, kTileRadius);
        }
        if (const auto key = tile_picture(state, memory, entry, fingerprint, density))
            draw_picture(dl, memory, *key, tile, density, tint, rtl);
        // Only built-in names go through translation; a style the document defines itself keeps
        // its label as written.
        const std::string label = entry.builtin ? tr_placeholders(entry.label) : entry.label;
        // Six points are taken off the width, leaving three on each side of the centred label. The
        // tooltip below shows the label uncut.
        centred_label(dl, {(tile.min.x + tile.max.x) / 2, tile.max.y - 9}, colours.text,
                      fitted_label(label, tile.width() - 6));
        if (h.hovered) {
            ImGui::BeginTooltip();
            interface_text(label);
            ImGui::EndTooltip();
            preview_on_document(state, "para.style", json::Value::object({{"style", entry.id}}));
        }
        if (h.clicked)
            run("para.style", json::Value::object({{"style", entry.id}}));
        state.widgets.push_back({id, tile, true, current});
    }

    // The scroll column at the trailing edge: up, down, and the Styles pane.
    const float x0 = rtl ? strip.min.x + 2 : strip.max.x - 16, x1 = rtl ? strip.min.x + 16 : strip.max.x - 2;
    // The column keeps two points free above and below and splits the rest evenly. A strip 64 high
    // gives buttons of 20, starting 2, 22 and 42 below its top.
    const float top = strip.min.y + 2, third = (strip.height() - 4) / 3;
    // The order here must match the click branches below, which go by the same index.
    constexpr std::string_view kIcons[] = {"chevronUp", "chevronDown", "more"};
    for (int b = 0; b < 3; ++b) {
        const Rect button{{x0, top + third * static_cast<float>(b)}, {x1, top + third * static_cast<float>(b + 1)}};
        const std::string id = "gal_arrow:" + std::to_string(b);
        const Hit h = hit_area(id, button);
        if (h.hovered)
            dl->AddRectFilled(im(button.min), im(button.max), colours.hover, 2);
        const float side = std::min(button.width(), button.height()) - 2;
        const Point2 centre{(button.min.x + button.max.x) / 2, (button.min.y + button.max.y) / 2};
        paint_icon(dl, Rect{{centre.x - side / 2, centre.y - side / 2}, {centre.x + side / 2, centre.y + side / 2}},
                   kIcons[b], colours.icon, colours.icon_accent);
        // The tiles are already drawn by now, so a new scroll position shows from the next draw.
        // Both steps start from the `first` used for this one, not from an older stored value.
        if (h.clicked) {
            if (b == 0)
                memory.first = scrolled_up(first, columns);
            else if (b == 1)
                memory.first = scrolled_down(first, columns, entries.size());
            else
                run("view.stylesPane", json::Value::object({{"value", true}}));
        }
        state.widgets.push_back({id, button, true, false});
    }
}

}
