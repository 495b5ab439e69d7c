/*
 * Draws two popup bodies with ImGui and turns a pick into a ribbon command. Each call reads the
 * selected graphic's spec, the document's theme colours and the palette afresh, so nothing is kept
 * here between frames. It then walks a fixed table, submits one ImGui item per entry, paints over
 * that item's rectangle through the window's draw list and records the rectangle under an id.
 * Without a selected graphic the previews fall back to Accent1 or BasicList and no entry is marked
 * as current. A pick is reported by returning true, and placement is mirrored when rtl is set.
 */
#include "ui/ribbon/smart_art_menus.h"

#include "doc/text/char_class.h"
#include "doc/document.h"
#include "doc/inline_object.h"
#include "engine/session.h"
#include "json/field_table.h"
#include "ui/dialogs/objects/smart_art_thumbnail.h"
#include "ui/dialogs/objects/smartart_dialog.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/ribbon/ribbon.h"
#include "ui/theme/appearance.h"
#include "ui/theme/theme_palette.h"
#include "ui/widgets/tooltip.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <array>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

// Four tiles and the three gaps of 4 between them make a row 4 * 46 + 3 * 4 = 196 wide.
constexpr float kTileW = 46, kTileH = 31;
constexpr int kTilesPerRow = 4;
constexpr float kRowW = 200, kRowH = 24;
constexpr float kRowThumbW = 30;
// The swatch strip at the row's trailing end: its width and its inset from that end.
constexpr float kSwatchStrip = 66, kSwatchInset = 8;

// Row order of the colours menu. kVariantLabels is read with the same index, so an entry added or
// moved here needs the same change there.
constexpr std::array<doc::SmartArtColors, 7> kVariants{
    doc::SmartArtColors::Accent1, doc::SmartArtColors::Accent2, doc::SmartArtColors::Accent3,
    doc::SmartArtColors::Accent4, doc::SmartArtColors::Accent5, doc::SmartArtColors::Accent6,
    doc::SmartArtColors::Colorful,
};
// Kept in English so that the array can be constexpr; tr() is applied as each row is drawn.
constexpr std::array<std::string_view, 7> kVariantLabels{
    tr_noop("Accent 1"), tr_noop("Accent 2"), tr_noop("Accent 3"), tr_noop("Accent 4"),
    tr_noop("Accent 5"), tr_noop("Accent 6"), tr_noop("Colorful"),
};

ImU32 opaque(doc::Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

Rect rect_of(ImVec2 lo, ImVec2 hi) { return Rect{{lo.x, lo.y}, {hi.x, hi.y}}; }

void record(AppState& state, std::string id, ImVec2 lo, ImVec2 hi, bool checked)
{
    state.widgets.push_back({std::move(id), rect_of(lo, hi), true, checked});
}

// One line of interface text with its top-left corner at `at`: shaped by the text layer where the
// toolkit would draw it wrongly (Arabic), by the toolkit otherwise.
float text_line_width(std::string_view text)
{
    // This test must stay the same as the one in draw_text_line: a right-to-left label is placed
    // by this width, so measuring with one shaper and drawing with the other would shift its right
    // edge.
    TextLayer* layer = current_text_layer();
    if (layer && needs_text_layer(text))
        return static_cast<float>(layer->shape(text, ImGui::GetFontSize(), doc::first_strong_char_class(text)).width);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

void draw_text_line(ImVec2 at, std::string_view text, ImU32 colour)
{
    // Noted ahead of the branch, so that text drawn by either path is reported.
    note_drawn_text(text);
    TextLayer* layer = current_text_layer();
    if (layer && needs_text_layer(text)) {
        (void)layer->draw({at.x, at.y}, text, ImGui::GetFontSize(), colour, doc::first_strong_char_class(text));
        return;
    }
    ImGui::GetWindowDrawList()->AddText(at, colour, text.data(), text.data() + text.size());
}

}

// Walks the cells in screen order, since ImGui places items from left to right, and works out from
// each cell which layout stands there.
bool smart_art_layout_menu(AppState& state, bool rtl)
{
    const doc::SmartArtSpec* graphic = selected_smart_art_spec(state.session);
    const std::vector<doc::Rgb>& theme = state.session.document.settings->themeColors;
    const ThemePalette pal = current_palette(state);
    const doc::SmartArtColors scheme = graphic ? graphic->colors : doc::SmartArtColors::Accent1;
    bool ran = false;
    ImGui::PushID("smart-art-layouts");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    const auto& layouts = smartart_layouts();
    for (std::size_t cell = 0; cell < layouts.size(); ++cell) {
        // In a right-to-left interface each row reads from the right: its first layout stands there.
        const std::size_t column = cell % kTilesPerRow;
        // With rtl, cell 5 is in column 1 and gets layout 5 - 1 + (4 - 1 - 1) = 6. The mirroring
        // stays within the table only while the number of layouts is a multiple of kTilesPerRow.
        const std::size_t i = rtl ? cell - column + (kTilesPerRow - 1 - column) : cell;
        // The table index doubles as the enum value, so smartart_layouts() has to list the layouts
        // in enum order.
        const auto layout = static_cast<doc::SmartArtLayout>(i);
        const bool current = graphic && graphic->layout == layout;
        ImGui::PushID(static_cast<int>(i));
        const bool clicked = ImGui::InvisibleButton("##tile", ImVec2(kTileW, kTileH));
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        // ImGui reports the rectangle of the last submitted item, so it is read before anything
        // else, such as a tooltip, can be submitted.
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(lo, hi, current ? pal.accent_tint : hovered ? pal.hover_fill : pal.panel_fill, 3);
        dl->AddRect(lo, hi, current ? pal.accent : pal.border, 3, 0, 1);
        // Inset by 2 on each side so that the picture does not cover the tile's outline.
        paint_smart_art_thumbnail(dl, Rect{{lo.x + 2, lo.y + 2}, {hi.x - 2, hi.y - 2}}, layout, scheme, theme,
                                  pal.text_muted);
        if (hovered)
            show_tooltip(tr(layouts[i].name), rtl);
        record(state, "menu:smartArt.layout:" + std::string(layouts[i].key), lo, hi, current);
        // The graphic already has the current layout: choosing it again adds no undo step.
        // A press that began on the button that opened the menu still picks the tile it ends on.
        const bool activated = clicked || (hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Left));
        // On the frame of the release both halves of `activated` can hold, and `ran` lets at most
        // one tile act per call.
        if (activated && !ran) {
            if (!current)
                run_ribbon_command(state, "smartArt.layout",
                                   json::Value::object({{"layout", std::string(layouts[i].key)}}));
            // Set for the current layout too: the popup closes although no command was run.
            ran = true;
        }
        // Without SameLine after the fourth tile, the next one starts a new row.
        if (column + 1 < kTilesPerRow)
            ImGui::SameLine(0, 4);
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    return ran;
}

// Each row is an unlabelled Selectable that supplies the highlight and the click; thumbnail, label
// and swatches are then painted over its rectangle.
bool smart_art_colours_menu(AppState& state, bool rtl)
{
    const doc::SmartArtSpec* graphic = selected_smart_art_spec(state.session);
    const std::vector<doc::Rgb>& theme = state.session.document.settings->themeColors;
    const ThemePalette pal = current_palette(state);
    const doc::SmartArtLayout layout = graphic ? graphic->layout : doc::SmartArtLayout::BasicList;
    bool ran = false;
    ImGui::PushID("smart-art-colours");
    for (std::size_t v = 0; v < kVariants.size(); ++v) {
        const doc::SmartArtColors variant = kVariants[v];
        // The enum's JSON name serves as the row's ImGui id, the end of its recorded id and the
        // command's parameter.
        const std::string value(json::enum_name(variant));
        const bool current = graphic && graphic->colors == variant;
        const std::string label(tr(kVariantLabels[v]));
        ImGui::PushID(value.c_str());
        const bool clicked = ImGui::Selectable("##variant", current, 0, ImVec2(kRowW, kRowH));
        ImGui::PopID();
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Leading side: the graphic's layout in this variant, then the label; trailing side: the swatches.
        const float thumb_lo = rtl ? hi.x - 4 - kRowThumbW : lo.x + 4;
        paint_smart_art_thumbnail(dl, Rect{{thumb_lo, lo.y + 1}, {thumb_lo + kRowThumbW, hi.y - 1}}, layout, variant,
                                  theme, pal.text_muted);
        const float text_w = text_line_width(label);
        // From lo.x = 0 the thumbnail spans 4 to 34 and the label starts at 40. With rtl and hi.x
        // = 200 the thumbnail spans 166 to 196 and the label ends at 160.
        const float text_x = rtl ? thumb_lo - 6 - text_w : thumb_lo + kRowThumbW + 6;
        draw_text_line(ImVec2(text_x, lo.y + (hi.y - lo.y - ImGui::GetFontSize()) / 2), label, pal.text);
        const int count = variant == doc::SmartArtColors::Colorful ? 5 : 3;
        // Five swatches get slots of 66 / 5 = 13.2, three get 22. Each is painted 2 narrower than
        // its slot, which leaves the gap.
        const float slot = kSwatchStrip / static_cast<float>(count);
        const float strip_lo = rtl ? lo.x + kSwatchInset : hi.x - kSwatchInset - kSwatchStrip;
        const float mid = (lo.y + hi.y) / 2;
        for (int k = 0; k < count; ++k) {
            // The strip reads from the leading side too: Colorful's accent 1 stands at the right in Arabic.
            const int place = rtl ? count - 1 - k : k;
            const float x = strip_lo + slot * static_cast<float>(place);
            dl->AddRectFilled(ImVec2(x, mid - 6), ImVec2(x + slot - 2, mid + 6),
                              opaque(smart_art_shape_colour(variant, theme, k + 1)), 2);
        }
        record(state, "menu:smartArt.colors:" + value, lo, hi, current);
        if (clicked && !ran) {
            run_ribbon_command(state, "smartArt.colors", json::Value::object({{"variant", value}}));
            ran = true;
        }
    }
    ImGui::PopID();
    return ran;
}

}
