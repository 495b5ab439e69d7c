/*
 * Draws the two ways to choose the template gallery's colour palette, a grid of swatches and a
 * menu of named rows, and stores the choice. Both walk the same preset table, paint through
 * paint_palette_swatch and end in select_palette, which changes the shared GalleryState and saves
 * the preference at once. Each swatch or row is an invisible button with its picture drawn over
 * it, and is also reported to the widget access layer, whose presses count as clicks. Positions
 * are mirrored by hand for the right-to-left interface.
 */
#include "ui/filetab/palette_choosers.h"

#include "ui/access/widget_access.h"
#include "ui/filetab/gallery_page.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

namespace calvera::ui::filetab {

namespace {

constexpr std::string_view kPrefsNotSaved = tr_noop("Template preferences could not be saved.");
constexpr std::size_t kSwatchesPerRow = 5;
constexpr float kSwatchInset = 3;
constexpr float kSwatchCorner = 4;
constexpr float kSwatchAccentShare = 0.55f;
constexpr float kSwatchStripeOverlap = 0.5f;
constexpr float kStripeInset = 2;
constexpr std::uint32_t kSwatchOutline = 0x969696;
constexpr float kMenuRowHeight = 32;
constexpr float kMenuSwatchWidth = 30, kMenuSwatchHeight = 20;
constexpr float kMenuSwatchStart = 22;
constexpr float kMenuTextGap = 8, kMenuTextEnd = 4;
constexpr float kMenuTextPoints = 13;

// Repacks 0xRRGGBB through the toolkit's macro instead of assuming its channel order: 0xFF8000
// becomes red 255, green 128, blue 0, with full alpha.
std::uint32_t opaque(std::uint32_t rgb)
{
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF);
}

// The colour at `share` of its strength. The toolkit blends straight alpha, so scaling the alpha
// alone shows what scaling every premultiplied channel shows where colours are premultiplied.
std::uint32_t faded(std::uint32_t colour, float share)
{
    const std::uint32_t alpha = (colour >> IM_COL32_A_SHIFT) & 0xFF;
    // The added half rounds to the nearest step: alpha 255 at a share of 0.5 becomes 128, and at
    // 0.2 it becomes 51. The clamp keeps the result within the eight bits it is shifted into.
    const auto scaled = static_cast<std::uint32_t>(static_cast<float>(alpha) * std::clamp(share, 0.0f, 1.0f) + 0.5f);
    return (colour & ~IM_COL32_A_MASK) | (scaled << IM_COL32_A_SHIFT);
}

const templates::PalettePreset& current_preset(const GalleryState& gallery)
{
    return templates::palette_by_name(gallery.palette);
}

// Reports a swatch or a list row as a selectable item named in English, whatever the interface's
// language, so that the palette reads the same to every screen reader user.
void report_item(AppState& state, const std::string& id, const Rect& r, const templates::PalettePreset& preset,
                 bool selected)
{
    // Without an entry the accessible record is skipped, but the widget is still listed below.
    if (WidgetAccessEntry* entry = begin_widget_access(state.widget_access, id, r))
        entry->record = AccessRecord{WidgetRole::RadioButton, true, selected, std::string(preset.name_en)};
    state.widgets.push_back({id, r, true, selected});
}

bool swatch_button(PageArea& area, GalleryState& gallery, const templates::PalettePreset& preset)
{
    // The same id names the button, the access entry and the press looked up at the end, so it
    // must be unique in the window. The menu's rows use another prefix for the same presets.
    const std::string id = "filetab.gallery.palette." + std::string(preset.id);
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(pt(kSwatchButtonSide), pt(kSwatchButtonSide)));
    const bool hovered = ImGui::IsItemHovered();
    const bool focused = ImGui::IsItemFocused();
    // Read straight after the button, because the rectangle belongs to whichever item was
    // submitted last.
    const Rect r = last_item_rect();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float inset = pt(kSwatchInset);
    paint_palette_swatch(dl, Rect{{r.min.x + inset, r.min.y + inset}, {r.max.x - inset, r.max.y - inset}}, preset);
    const bool selected = preset.id == gallery.palette;
    // The accent outline of the chosen swatch takes precedence over the thinner one for hover or
    // keyboard focus. The invisible button draws nothing itself, so without the latter a keyboard
    // user could not see where the focus is.
    if (selected)
        dl->AddRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), area.palette.accent, 5, 0, 2);
    else if (hovered || focused)
        dl->AddRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), area.palette.text, 5, 0, 1);
    const std::string_view name = palette_display_name(preset, area.rtl);
    if (hovered)
        show_tooltip(name, area.rtl);
    report_item(area.state, id, r, preset, selected);
    return clicked || take_access_press(area.state.widget_access, id);
}

}

std::string_view palette_display_name(const templates::PalettePreset& palette, bool arabic)
{
    return arabic ? palette.name_ar : palette.name_en;
}

void paint_palette_swatch(ImDrawList* dl, const Rect& r, const templates::PalettePreset& palette)
{
    const ImVec2 a(r.min.x, r.min.y), b(r.max.x, r.max.y);
    dl->AddRectFilled(a, b, IM_COL32_WHITE, kSwatchCorner);
    const float w = r.max.x - r.min.x;
    // A recolouring palette shows its accent over the left 55% and its light colour above its mid
    // colour in the rest: in a swatch 100 wide, the split falls at 55.
    if (palette.recolours()) {
        const float split = r.min.x + kSwatchAccentShare * w;
        const float middle = (r.min.y + r.max.y) / 2;
        dl->AddRectFilled(a, ImVec2(split, b.y), opaque(palette.colours.accent));
        dl->AddRectFilled(ImVec2(split, a.y), ImVec2(b.x, middle), opaque(palette.colours.light));
        dl->AddRectFilled(ImVec2(split, middle), b, opaque(palette.colours.mid));
    } else {
        // The six accents the templates are drawn in, the colours a palette takes the place of.
        const float stripe = w / static_cast<float>(templates::kTemplateAccents.size());
        for (std::size_t i = 0; i < templates::kTemplateAccents.size(); ++i) {
            const float x = r.min.x + stripe * static_cast<float>(i);
            // Each stripe runs half a pixel into the next, so the white ground does not show
            // through as a seam where stripe edges fall between pixels.
            dl->AddRectFilled(ImVec2(x, a.y + kStripeInset), ImVec2(x + stripe + kSwatchStripeOverlap, b.y - kStripeInset),
                              opaque(templates::kTemplateAccents[i]));
        }
    }
    // Drawn last, so the square-cornered fills do not cover the outline.
    dl->AddRect(a, b, opaque(kSwatchOutline), kSwatchCorner, 0, 1);
}

// Choosing the current palette again returns before anything is written. Otherwise the id stored
// is that of the preset the lookup returns, and the new palette stays in use for the session even
// if saving fails; only the status text tells the user.
void select_palette(GalleryState& gallery, std::string_view id)
{
    if (id == gallery.palette)
        return;
    gallery.palette = std::string(templates::palette_by_name(id).id);
    if (!templates::save_palette_preference(gallery.prefs_folder, gallery.palette))
        gallery.status = std::string(tr_for_direction(kPrefsNotSaved));
}

bool palette_picker(PageArea& area, GalleryState& gallery)
{
    const float side = pt(kSwatchButtonSide);
    // Five swatches have four gaps between them: with a side of 30 and a spacing of 8, the row is
    // 182 wide.
    const float row_width = side * kSwatchesPerRow + ImGui::GetStyle().ItemSpacing.x * (kSwatchesPerRow - 1);
    // Only whole rows are drawn, so the number of presets has to be a multiple of kSwatchesPerRow
    // for each to get a swatch.
    for (std::size_t row = 0; row < templates::kPalettePresets.size() / kSwatchesPerRow; ++row) {
        // The first swatch stands at the leading edge: at the right in the Arabic interface.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The shift is repeated for every row, since a new row starts again at the left. In an
        // area narrower than the row it is zero, which keeps the row from starting before the
        // area's left edge.
        if (area.rtl)
            ImGui::SetCursorScreenPos(ImVec2(at.x + std::max(area.width - row_width, 0.0f), at.y));
        for (std::size_t column = 0; column < kSwatchesPerRow; ++column) {
            // SameLine always moves to the right, so the right-to-left order comes from reversing
            // the index within the row: the second row is submitted as 9, 8, 7, 6, 5, leaving
            // preset 5 at the right.
            const std::size_t index = row * kSwatchesPerRow + (area.rtl ? kSwatchesPerRow - 1 - column : column);
            if (column)
                ImGui::SameLine();
            const templates::PalettePreset& preset = templates::kPalettePresets[index];
            if (swatch_button(area, gallery, preset))
                select_palette(gallery, preset.id);
        }
    }
    // Looked up after the swatches, so a choice made in this frame already shows its name.
    const std::string_view name = palette_display_name(current_preset(gallery), area.rtl);
    note_drawn_text(name);
    page_label(area, name, 11, area.palette.text);
    area.state.widgets.push_back({"filetab.gallery.paletteName", last_item_rect(), true, false});
    // Refers to the name label, the last item submitted. A click on a swatch is handled above and
    // is not reported to the caller.
    return ImGui::IsItemClicked();
}

// Runs inside an open popup, which a choice closes.
void palette_menu(PageArea& area, GalleryState& gallery)
{
    const float width = std::max(ImGui::GetContentRegionAvail().x, pt(kPaletteMenuWidth));
    const float px = pt(kMenuTextPoints);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (const templates::PalettePreset& preset : templates::kPalettePresets) {
        const std::string id = "filetab.gallery.paletteMenu." + std::string(preset.id);
        const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(width, pt(kMenuRowHeight)));
        const bool hovered = ImGui::IsItemHovered();
        const Rect r = last_item_rect();
        const bool selected = preset.id == gallery.palette;
        if (selected || hovered)
            dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y),
                              faded(area.palette.selection_fill, selected ? 0.5f : 0.2f), 4);
        // Swatch, then name, from the start edge: mirrored in the Arabic interface.
        const float sw = pt(kMenuSwatchWidth), sh = pt(kMenuSwatchHeight), start = pt(kMenuSwatchStart);
        const float cy = (r.min.y + r.max.y) / 2;
        // The swatch's left edge in both directions, so right to left its width is taken off as
        // well as the margin.
        const float swatch_x = area.rtl ? r.max.x - start - sw : r.min.x + start;
        paint_palette_swatch(dl, Rect{{swatch_x, cy - sh / 2}, {swatch_x + sw, cy + sh / 2}}, preset);
        const std::string_view name = palette_display_name(preset, area.rtl);
        note_drawn_text(name);
        const TextSize size = shaped_text_size(px, name, area.rtl);
        // The start is the edge where reading begins, which right to left is the right end of the
        // name. That is why the clip rectangle and the drawing position below swap or subtract by
        // direction.
        const float text_start = area.rtl ? swatch_x - pt(kMenuTextGap) : swatch_x + sw + pt(kMenuTextGap);
        const float text_end = area.rtl ? r.min.x + pt(kMenuTextEnd) : r.max.x - pt(kMenuTextEnd);
        const float inner = pt(4);
        // A name too long for the row is cut at its end margin instead of running over the row's
        // edge.
        dl->PushClipRect(ImVec2(area.rtl ? text_end : text_start, r.min.y + inner),
                         ImVec2(area.rtl ? text_start : text_end, r.max.y - inner), true);
        shaped_text(px, Point2{area.rtl ? text_start - size.width : text_start, cy - size.height / 2}, area.palette.text,
                    name, area.rtl);
        dl->PopClipRect();
        report_item(area.state, id, r, preset, selected);
        // Picking the palette already in use saves nothing but still closes the menu. The loop
        // goes on, so the remaining rows are drawn and reported in this frame too.
        if (clicked || take_access_press(area.state.widget_access, id)) {
            select_palette(gallery, preset.id);
            ImGui::CloseCurrentPopup();
        }
    }
}

}
