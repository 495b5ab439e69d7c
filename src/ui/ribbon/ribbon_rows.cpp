/*
 * Draws the small row controls of the ribbon and runs what the user picks in them. draw_item takes
 * one item and its box, hit-tests and paints it, runs its command on a click, and then records the
 * box in the widget list and the accessibility records. Font and size boxes go through draw_combo;
 * split and menu buttons also open a popup whose chosen row brings its own command and parameters.
 * A colour picked from a split button's arrow is kept in AppState, where main_part_params reads it
 * for the next click on the main part.
 */
#include "ui/ribbon/ribbon_internal.h"

#include "ui/i18n/i18n.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "ui/chrome/quick_access.h"
#include "ui/ribbon/symbol_bullet_menus.h"
#include "ui/ribbon/text_effect_menus.h"
#include "ui/theme/icon_painter.h"

#include <imgui.h>

#include <string>
#include <utility>

namespace calvera::ui {

using namespace ribbon_detail;

namespace {

// The colours are read from the state at the moment of the click, so the main part sends the one
// chosen last. A last_font_colour of FF0000, for example, gives {"color":"FF0000"}.
json::Value main_part_params(const AppState& state, MainParams kind)
{
    switch (kind) {
    case MainParams::Empty:
        return json::Value::object();
    case MainParams::LastHighlight:
        return json::Value::object({{"color", state.last_highlight_colour}});
    case MainParams::LastFontColour:
        return json::Value::object({{"color", state.last_font_colour}});
    case MainParams::LastShading:
        return json::Value::object({{"color", state.last_shading_colour}});
    case MainParams::BottomBorder:
        return json::Value::object({{"kind", "bottom"}});
    }
    // Reached only by a value outside the listed kinds; it keeps the function returning an object
    // in that case too.
    return json::Value::object();
}

// Font and size share one routine, and the item's kind picks the current text, the choices, the
// typing behaviour and the parameter that is sent. Editing state lives in state.combos under
// "font" or "size", so it survives from frame to frame.
void draw_combo(ItemContext& c, const RibbonItemSpec& item, const Rect& box)
{
    AppState& state = c.state;
    const bool font = item.kind == RibbonItemKind::FontBox;
    const std::string current = font
                                    ? font_family_of_localised(state.font_families, font_name_text(c.inputs.format_state))
                                    : font_size_text(c.inputs.format_state);
    // The list must stay alive until combo_box returns, because the spec holds a pointer to it.
    const std::vector<std::string> choices =
        font ? font_family_list(state.font_families, fonts::font_db(), state.interface_language,
                             fonts::document_fonts_in(*state.session.document.passthrough)) : font_size_choices();
    ImGui::SetCursorScreenPos(im(box.min));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2);
    // Typing a name searches the fonts; a size is typed whole, so its list waits for the arrow.
    const ComboSpec spec{font ? "font" : "size", box.width(), box.height(), current, &choices, font, nullptr,
                         interface_is_rtl(state)};
    ComboMemory& memory = state.combos[std::string(spec.id)];
    const std::optional<std::string> chosen = combo_box(memory, spec);
    ImGui::PopStyleVar();
    // The entries of an open list are widgets of their own: what a click there lands on.
    for (const auto& [entry, rect] : memory.rows)
        state.widgets.push_back({std::string(item.command) + ":" + entry, rect, true, false});
    // A value comes back only when the user has settled on one. Text that is blank, or that
    // font_size_param turns down, runs nothing and leaves the document as it was.
    if (chosen) {
        if (font) {
            // Spaces round a typed name are dropped first, so "  Arial " is looked up as "Arial"
            // and a name of spaces alone is ignored.
            const std::string_view typed = base::trim_whitespace(*chosen);
            if (!typed.empty()) {
                const std::string name =
                    font_display_name(state.font_families, fonts::font_db(), state.interface_language, typed);
                run_item(state, item.command, json::Value::object({{"name", name}}));
            }
        } else if (auto size = font_size_param(*chosen)) {
            run_item(state, item.command, json::Value::object({{"size", std::move(*size)}}));
        }
    }
    state.widgets.push_back({std::string(item.command), box, true, false});
    (void)widget_access_info(state.widget_access, item.command, box, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::TextInput;
        entry.record.name = std::string(tr(font ? "Font" : "Font Size"));
        entry.focused = memory.editing;
    });
}

// A colour chosen from a split button's arrow becomes what its main part applies next.
void remember_colour(AppState& state, MainParams kind, const json::Value& params)
{
    // A row that sends null for the colour, or no colour at all, leaves the remembered one in
    // place, so the main part goes on applying the last real colour.
    const json::Value* colour = params.get("color");
    if (!colour || !colour->is_string())
        return;
    std::string value(colour->str());
    if (kind == MainParams::LastFontColour)
        state.last_font_colour = value;
    else if (kind == MainParams::LastHighlight)
        state.last_highlight_colour = value;
    else if (kind == MainParams::LastShading)
        state.last_shading_colour = value;
}

}

namespace ribbon_detail {

// Called while the ribbon is being drawn, since painting, hit-testing and running the command
// happen in one pass. Each kind ends by registering its box, and does so for a disabled control
// too, with its enabled state beside it.
void draw_item(ItemContext& c, const RibbonItemSpec& item, const Rect& box)
{
    ImDrawList* dl = c.dl;
    const Palette& pal = c.pal;
    // Items without a command fall back on their label, so the label then serves as the widget
    // key, the popup id and the key-tip name.
    const std::string_view key = item.command.empty() ? item.label : item.command;
    const bool checked = item_checked(item, c.inputs);
    switch (item.kind) {
    case RibbonItemKind::FontBox:
    case RibbonItemKind::SizeBox:
        draw_combo(c, item, box);
        return;
    case RibbonItemKind::SmallButton: {
        const bool enabled = is_command_enabled(c.state, item.command);
        const Hit h = hit_area(key, box);
        quick_access_context_menu(c.state, item.command);
        // A disabled button is given an empty Hit, so it shows no hover or pressed look while its
        // tooltip still uses the real one.
        button_frame(dl, pal, box, enabled ? h : Hit{}, checked);
        // The icon centre sits 12 units in from the leading edge: for a box from 100 to 180 that
        // is 112, or 168 when the interface runs right to left.
        const float cx = c.rtl ? box.max.x - 12 : box.min.x + 12;
        paint_icon(dl, box_at({cx, (box.min.y + box.max.y) / 2}, kIconBox), item.icon,
                   enabled ? pal.icon : pal.disabled, enabled ? pal.icon_accent : pal.disabled);
        hover_text(h, item.tooltip, enabled);
        if (h.clicked && enabled)
            run_item(c.state, item.command, json::Value::object());
        c.state.widgets.push_back({std::string(key), box, enabled, checked});
        record_item_access(c.state, key, box, item_access_name(item.label, item.tooltip), enabled,
                           item.check == CheckRule::Never ? std::nullopt : std::optional<bool>(checked));
        return;
    }
    case RibbonItemKind::SplitButton:
    case RibbonItemKind::FramedSplitButton: {
        const SplitParts parts = split_parts(box, c.rtl);
        // The two halves need different ids, or a click on one could not be told from a click on
        // the other.
        const Hit main = hit_area(std::string(key) + "/main", parts.main);
        const Hit arrow = hit_area(std::string(key) + "/arrow", parts.arrow);
        if (item.kind == RibbonItemKind::FramedSplitButton)
            button_frame(dl, pal, parts.main, main, checked);
        else
            plain_fill(dl, pal, parts.main, main);
        plain_fill(dl, pal, parts.arrow, arrow);
        const Point2 centre{(parts.main.min.x + parts.main.max.x) / 2, (parts.main.min.y + parts.main.max.y) / 2};
        paint_icon(dl, box_at(centre, kIconBox), item.icon, pal.icon, pal.icon_accent);
        paint_icon(dl, box_at({(parts.arrow.min.x + parts.arrow.max.x) / 2, centre.y}, kDropIconBox), "dropdown",
                   pal.icon, pal.icon_accent);
        // A bar 3 units high under the icon shows the colour the main part would apply. It is left
        // out when the stored text is not a colour that colour_of can read.
        if (item.main_params == MainParams::LastFontColour) {
            if (auto colour = colour_of(c.state.last_font_colour)) {
                dl->AddRectFilled(ImVec2(parts.main.min.x + 4, parts.main.max.y - 5),
                                  ImVec2(parts.main.max.x - 4, parts.main.max.y - 2), *colour);
            }
        }
        hover_text(main, item.tooltip, true);
        hover_text(arrow, item.tooltip, true);
        // The executor's own availability test applies to the main parts. The arrows' menus come
        // with the dropdown contents.
        if (main.clicked)
            run_item(c.state, item.command, main_part_params(c.state, item.main_params));
        // A fixed row menu wins over the colour list; the list is used only when the item names no
        // menu.
        const std::span<const MenuEntry> colours =
            item.menu != RowMenu::None ? row_menu_entries(item.menu) : colour_choices(item.main_params);
        const std::string menu_id = "nv_menu/" + std::string(key);
        const bool by_tip = c.state.keytips.open_menu == key;
        // The key-tip request is cleared before it is acted on, so it opens the popup once and not
        // again on the next frame.
        if (by_tip)
            c.state.keytips.open_menu.clear();
        if ((arrow.clicked || by_tip) && !colours.empty())
            ImGui::OpenPopup(menu_id.c_str());
        // The popup call runs on every frame, open or not, because ImGui draws a popup only while
        // its code is being run. It must use the same id that OpenPopup was given.
        if (item.menu == RowMenu::Bullets)
            padded_popup(menu_id, box, c.rtl, [&] { return bullets_dropdown(c.state, c.rtl); });
        else if (auto chosen = menu_popup(c, menu_id, colours, box)) {
            const json::Value params = params_of(chosen->params);
            // Only the colour is remembered, and under the item's own main_params kind; the row's
            // command then runs with the full parameters.
            remember_colour(c.state, item.main_params, params);
            run_item(c.state, chosen->command, params);
        }
        c.state.widgets.push_back({std::string(key), parts.main, true, checked});
        c.state.widgets.push_back({std::string(key) + "/arrow", parts.arrow, true, false});
        record_item_access(c.state, key, parts.main, item_access_name(item.label, item.tooltip), true,
                           item.check == CheckRule::Never ? std::nullopt : std::optional<bool>(checked));
        return;
    }
    case RibbonItemKind::MenuButton: {
        // A button without a command only opens its menu, so there is nothing to test and it
        // counts as enabled.
        const bool enabled = item.command.empty() || is_command_enabled(c.state, item.command);
        const Hit h = hit_area(key, box);
        if (enabled)
            plain_fill(dl, pal, box, h);
        const float mid = (box.min.y + box.max.y) / 2;
        const float icon_x = c.rtl ? box.max.x - 12 : box.min.x + 12;
        const float arrow_x = c.rtl ? box.min.x + 6 : box.max.x - 6;
        const ImU32 main = enabled ? pal.icon : pal.disabled, accent = enabled ? pal.icon_accent : pal.disabled;
        paint_icon(dl, box_at({icon_x, mid}, kIconBox), item.icon, main, accent);
        paint_icon(dl, box_at({arrow_x, mid}, kDropIconBox), "dropdown", main, accent);
        hover_text(h, item.label, enabled);
        const std::span<const MenuEntry> entries = row_menu_entries(item.menu);
        const std::string menu_id = "nv_menu/" + std::string(key);
        const bool by_tip = c.state.keytips.open_menu == key;
        if (by_tip)
            c.state.keytips.open_menu.clear();
        // The text effects menu draws its own body, so it may open although its entry list is
        // empty; other menus with no entries stay shut.
        const bool own_body = item.menu == RowMenu::TextEffects;
        if (((h.clicked && enabled) || by_tip) && (own_body || !entries.empty()))
            ImGui::OpenPopup(menu_id.c_str());
        if (own_body)
            padded_popup(menu_id, box, c.rtl, [&] { return text_effects_dropdown(c.state); });
        else if (auto chosen = menu_popup(c, menu_id, entries, box)) {
            run_item(c.state, chosen->command, params_of(chosen->params));
        }
        c.state.widgets.push_back({std::string(key), box, enabled, false});
        record_item_access(c.state, key, box, item_access_name(item.label, item.tooltip), enabled, std::nullopt);
        return;
    }
    }
}

}

}
