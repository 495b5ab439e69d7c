#include "ui/ribbon/ribbon.h"

#include "base/utf8.h"
#include "doc/math_parse.h"
#include "doc/text/char_class.h"
#include "engine/cmd/file/agents.h"
#include "engine/cmd/page/page.h"
#include "json/field_table.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/para/para_lists.h"
#include "engine/cmd/view/reading_colours.h"
#include "engine/command_table.h"
#include "engine/ribbon_model.h"
#include "engine/session.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "ui/canvas/picture_crop.h"
#include "ui/canvas/text_box_link.h"
#include "ui/chrome/quick_access.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/table/insert_table.h"
#include "ui/panes/irab_learning_picker.h"
#include "ui/ribbon/colour_gallery.h"
#include "ui/ribbon/text_effect_menus.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/ribbon/equation_gallery.h"
#include "ui/chrome/quick_access.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/shell/interface_interception.h"
#include "ui/ribbon/menu_bar_forms.h"
#include "ui/ribbon/menu_entries.h"
#include "ui/ribbon/reading_colours_popup.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/shape_menu.h"
#include "ui/ribbon/size_fields.h"
#include "ui/ribbon/smart_art_menus.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/ribbon/symbol_bullet_menus.h"
#include "ui/frame/interface_commands.h"
#include "ui/shell/interface_command.h"
#include "ui/widgets/band_window.h"
#include "ui/widgets/combo_box.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"
#include "ui/theme/palette.h"
#include "ui/widgets/field_hint.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace calvera::ui {

namespace {

struct Palette {
    ImU32 tab_row, ribbon, border, text, selected_text, hover, pressed, checked, checked_outline, accent, icon,
        icon_accent, disabled, caption, separator;
};

Palette palette_of(bool dark)
{
    if (dark) {
        return {IM_COL32(32, 33, 36, 255),    IM_COL32(43, 44, 48, 255),    IM_COL32(60, 62, 66, 255),
                IM_COL32(225, 226, 228, 255), IM_COL32(138, 180, 248, 255), IM_COL32(60, 63, 68, 255),
                IM_COL32(78, 82, 90, 255),    IM_COL32(52, 70, 98, 255),    IM_COL32(110, 150, 210, 255),
                IM_COL32(138, 180, 248, 255), IM_COL32(215, 217, 220, 255), IM_COL32(138, 180, 248, 255),
                IM_COL32(110, 112, 116, 255), IM_COL32(170, 172, 176, 255), IM_COL32(70, 72, 76, 255)};
    }
    return {IM_COL32(243, 242, 241, 255), IM_COL32(250, 250, 250, 255), IM_COL32(218, 218, 218, 255),
            IM_COL32(50, 49, 48, 255),    IM_COL32(24, 90, 189, 255),   IM_COL32(229, 231, 235, 255),
            IM_COL32(205, 210, 218, 255), IM_COL32(204, 222, 245, 255), IM_COL32(98, 142, 206, 255),
            IM_COL32(24, 90, 189, 255),   IM_COL32(66, 66, 66, 255),    IM_COL32(24, 90, 189, 255),
            IM_COL32(168, 168, 168, 255), IM_COL32(96, 96, 96, 255),    IM_COL32(214, 214, 214, 255)};
}

// Captions take the interface palette's colour for them, which reads on the ribbon's fill.
Palette palette(bool dark)
{
    Palette p = palette_of(dark);
    p.caption = ui_palette(dark).group_label;
    return p;
}

constexpr float kTabFontSize = 12.5f;
constexpr float kCaptionFontSize = kGroupCaptionSize;
constexpr float kIconBox = 17;
constexpr float kDropIconBox = 10;
constexpr float kButtonRadius = 4;
constexpr float kScrollArrowWidth = 18;
constexpr float kScrollStep = 160;

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// The weights the ribbon's labels come in: the selected tab's label is semibold.
enum class Weight : std::uint8_t { Regular, Semibold };

// The face rasterised at `size` when the atlas has one, so that small text stays crisp.
ImFont* face_for(float size, Weight weight = Weight::Regular)
{
    const IconFaces& faces = icon_faces();
    if (weight == Weight::Semibold)
        return faces.semibold ? faces.semibold : faces.caption ? faces.caption : ImGui::GetFont();
    return faces.caption && size == kGroupCaptionSize ? faces.caption : ImGui::GetFont();
}

// Translated labels in scripts the toolkit's font lacks (Arabic above all) are shaped and ordered
// by the text layer.
TextLayer* layer_for(std::string_view text)
{
    TextLayer* layer = current_text_layer();
    return layer && needs_text_layer(text) ? layer : nullptr;
}

// The text layer has the regular faces alone: its semibold text is the line struck twice, a pixel
// apart, which makes it a pixel wider.
float text_width(float size, std::string_view text, Weight weight = Weight::Regular)
{
    if (TextLayer* layer = layer_for(text))
        return static_cast<float>(layer->shape(text, size, doc::first_strong_char_class(text)).width) +
               (weight == Weight::Semibold ? 1.0f : 0.0f);
    return face_for(size, weight)->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

void centred_text(ImDrawList* dl, float size, Point2 centre, ImU32 colour, std::string_view text,
                  Weight weight = Weight::Regular)
{
    note_drawn_text(text);
    if (TextLayer* layer = layer_for(text)) {
        const ShapedLine line = layer->shape(text, size, doc::first_strong_char_class(text));
        const bool heavy = weight == Weight::Semibold;
        const Point2 at{centre.x - (static_cast<float>(line.width) + (heavy ? 1.0f : 0.0f)) / 2,
                        centre.y - static_cast<float>(line.height) / 2};
        layer->draw(at, line, size, colour);
        if (heavy)
            layer->draw(Point2{at.x + 1, at.y}, line, size, colour);
        return;
    }
    ImFont* font = face_for(size, weight);
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    dl->AddText(font, size, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), colour, text.data(),
                text.data() + text.size());
}

Rect box_at(Point2 centre, float side)
{
    return Rect{{centre.x - side / 2, centre.y - side / 2}, {centre.x + side / 2, centre.y + side / 2}};
}

// Items keep their parameters as JSON text; only a command that looks at them has them read.
std::string_view item_unavailable(const AppState& state, std::string_view id, std::string_view params)
{
    const InterfaceCommandSpec* spec = interface_command(id);
    if (!spec || !spec->takes)
        return unavailable_reason(state, id);
    auto parsed = json::parse(params);
    return unavailable_reason(state, id, parsed ? *parsed : json::Value::object());
}

bool item_enabled(const AppState& state, std::string_view id, std::string_view params)
{
    return item_unavailable(state, id, params).empty();
}

// An invisible button over `r`; the toolkit's own state gives hover, press and click.
struct Hit {
    bool hovered = false;
    bool pressed = false;
    bool clicked = false;
};

Hit hit_area(std::string_view id, const Rect& r)
{
    ImGui::SetCursorScreenPos(im(r.min));
    ImGui::PushID(id.data(), id.data() + id.size());
    Hit h;
    h.clicked = ImGui::InvisibleButton("##hit", ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
    h.hovered = ImGui::IsItemHovered();
    h.pressed = ImGui::IsItemActive() && h.hovered;
    ImGui::PopID();
    return h;
}

void hover_text(const Hit& h, std::string_view tooltip, bool enabled, std::string_view reason = {})
{
    if (!h.hovered || tooltip.empty())
        return;
    ImGui::BeginTooltip();
    interface_text(tr(tooltip));
    if (!enabled)
        interface_text(reason.empty() ? tr("Not available right now") : tr(reason));
    ImGui::EndTooltip();
}

void button_frame(ImDrawList* dl, const Palette& pal, const Rect& r, const Hit& h, bool checked)
{
    if (h.pressed)
        dl->AddRectFilled(im(r.min), im(r.max), pal.pressed, kButtonRadius);
    else if (checked)
        dl->AddRectFilled(im(r.min), im(r.max), pal.checked, kButtonRadius);
    else if (h.hovered)
        dl->AddRectFilled(im(r.min), im(r.max), pal.hover, kButtonRadius);
    if (checked)
        dl->AddRect(im(r.min), im(r.max), pal.checked_outline, kButtonRadius);
}

void plain_fill(ImDrawList* dl, const Palette& pal, const Rect& r, const Hit& h)
{
    if (h.pressed)
        dl->AddRectFilled(im(r.min), im(r.max), pal.pressed, kButtonRadius);
    else if (h.hovered)
        dl->AddRectFilled(im(r.min), im(r.max), pal.hover, kButtonRadius);
}

// "#" characters first, then exactly six hexadecimal digits.
std::optional<ImU32> colour_of(std::string_view text)
{
    while (text.starts_with('#'))
        text.remove_prefix(1);
    if (text.size() != 6)
        return std::nullopt;
    int v[6];
    for (std::size_t i = 0; i < 6; ++i) {
        v[i] = base::ascii_hex_value(text[i]);
        if (v[i] < 0)
            return std::nullopt;
    }
    return IM_COL32(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], 255);
}

// A tab the user named shows its name as stored; the built-in ones are translated.
std::string_view tab_label(const RibbonTabEntry& tab)
{
    return tab.custom ? std::string_view(tab.name) : tr(tab.name);
}

struct ItemContext {
    AppState& state;
    ImDrawList* dl;
    const Palette& pal;
    const RibbonInputs& inputs;
    bool rtl = false;
};

// Raised by every command a ribbon item runs, so that a popup sees that one of its items ran.
thread_local std::uint64_t t_ribbon_command_count = 0;

void run_item(AppState& state, std::string_view id, const json::Value& params)
{
    run_ribbon_command(state, id, params);
}

json::Value params_of(std::string_view text);
void place_popup_below(const Rect& anchor, bool rtl);

// A popup below `anchor` for contents of their own. The ribbon's window takes the padding away; the
// galleries and effect menus want theirs. `body` answers whether a choice ran, which closes it.
template <typename Body>
void padded_popup(const std::string& id, const Rect& anchor, bool rtl, Body&& body)
{
    place_popup_below(anchor, rtl);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
    const bool open = ImGui::BeginPopup(id.c_str());
    ImGui::PopStyleVar();
    if (!open)
        return;
    if (body())
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// A switch sends its member as the opposite of what it shows, with the rest of its parameters
// only when it turns on; an option of the i'rab view hands the keyboard back to the page.
void run_switch(AppState& state, const CatalogueItem& item, bool checked)
{
    json::Value params = checked ? json::Value::object() : params_of(item.params);
    params.set(std::string(item.flips), !checked);
    run_item(state, item.command, params);
    if (item.flips != "on")
        state.canvas_focus_request = true;
}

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
    return json::Value::object();
}

void draw_combo(ItemContext& c, const RibbonItemSpec& item, const Rect& box)
{
    AppState& state = c.state;
    const bool font = item.kind == RibbonItemKind::FontBox;
    const std::string current = font
                                    ? font_family_of_localised(state.font_families, font_name_text(c.inputs.format_state))
                                    : font_size_text(c.inputs.format_state);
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
    if (chosen) {
        if (font) {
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

std::optional<MenuEntry> menu_popup(ItemContext& c, const std::string& id, std::span<const MenuEntry> entries,
                                    const Rect& anchor);
json::Value params_of(std::string_view text);
std::string item_access_name(std::string_view label, std::string_view tooltip);
void record_item_access(AppState& state, std::string_view key, const Rect& rect, std::string name, bool enabled,
                        std::optional<bool> selected);

// A colour chosen from a split button's arrow becomes what its main part applies next.
void remember_colour(AppState& state, MainParams kind, const json::Value& params)
{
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

void draw_item(ItemContext& c, const RibbonItemSpec& item, const Rect& box)
{
    ImDrawList* dl = c.dl;
    const Palette& pal = c.pal;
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
        button_frame(dl, pal, box, enabled ? h : Hit{}, checked);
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
        const std::span<const MenuEntry> colours =
            item.menu != RowMenu::None ? row_menu_entries(item.menu) : colour_choices(item.main_params);
        const std::string menu_id = "nv_menu/" + std::string(key);
        const bool by_tip = c.state.keytips.open_menu == key;
        if (by_tip)
            c.state.keytips.open_menu.clear();
        if ((arrow.clicked || by_tip) && !colours.empty())
            ImGui::OpenPopup(menu_id.c_str());
        if (item.menu == RowMenu::Bullets)
            padded_popup(menu_id, box, c.rtl, [&] { return bullets_dropdown(c.state, c.rtl); });
        else if (auto chosen = menu_popup(c, menu_id, colours, box)) {
            const json::Value params = params_of(chosen->params);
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

float row_extent(const std::vector<Rect>& boxes)
{
    if (boxes.empty())
        return 0;
    float lo = boxes.front().min.x, hi = boxes.front().max.x;
    for (const Rect& r : boxes) {
        lo = std::min(lo, r.min.x);
        hi = std::max(hi, r.max.x);
    }
    return hi - lo;
}

// The two rows of a group with items, or none for the groups whose items are not drawn yet.
struct GroupRows {
    std::span<const RibbonItemSpec> first;
    std::span<const RibbonItemSpec> second;
};

std::optional<GroupRows> group_rows(std::string_view tab_body, std::string_view key)
{
    if (tab_body != "Home")
        return std::nullopt;
    if (key == "Font")
        return GroupRows{font_name_size_items(), character_format_items()};
    if (key == "Paragraph")
        return GroupRows{paragraph_list_items(), paragraph_alignment_items()};
    return std::nullopt;
}

float group_content_width(const GroupRows& rows)
{
    return std::max(row_extent(place_item_row(rows.first, 0, 0, false)),
                    row_extent(place_item_row(rows.second, 0, 0, false)));
}

// The user's arrangement of the tabs, as the saved settings keep it under "ribbon".
engine::RibbonCustomization saved_ribbon(const AppState& state)
{
    const json::Value* value = state.ui.kept.get("ribbon");
    return value ? engine::ribbon_customize(*value) : engine::RibbonCustomization{};
}

void draw_tab_strip(AppState& state, ImDrawList* dl, const Palette& pal, float width, float top, bool rtl)
{
    // In the workspace layout the title strip carries the File button over this row; the row does
    // not repeat it there.
    std::vector<RibbonTabEntry> tabs;
    if (window_layout(state) != "workspace")
        tabs.push_back(RibbonTabEntry{"File"});
    const bool developer = developer_tab_shown(state);
    for (const engine::TabCustomization& tab : engine::ribbon_tabs(saved_ribbon(state))) {
        // The Developer tab shows only for the document it was asked for; a tab the user made
        // and named so is the user's own.
        if (!tab.hidden && (developer || tab.custom || tab.name != "Developer"))
            tabs.push_back(RibbonTabEntry{tab.name, tab.custom});
    }
    for (std::string_view name : contextual_tab_names(state.session))
        tabs.push_back(RibbonTabEntry{std::string(name)});
    // A contextual tab that goes with its selection takes the selected tab back to Home.
    state.ribbon_tab = valid_ribbon_tab(tabs, state.ribbon_tab);
    std::vector<TabPlanInput> inputs;
    // The selected tab's label is semibold, the others regular.
    const auto weight_of = [&](const RibbonTabEntry& t) {
        return t.name == state.ribbon_tab && !state.backstage ? Weight::Semibold : Weight::Regular;
    };
    for (const RibbonTabEntry& t : tabs)
        inputs.push_back({text_width(kTabFontSize, tab_label(t), weight_of(t)), is_contextual_tab(t),
                          t.name == "File" || t.name == state.ribbon_tab});
    // The quick access buttons share the row at its far end, and the strip must not run under them:
    // its overflow button would be covered there.
    const float reserved = top > 0 ? 0 : quick_access_extent(state);
    const float left = kTabRowMarginLeft + (rtl ? reserved : 0);
    const float right = width - kTabRowMarginRight - (rtl ? 0 : reserved);
    const TabStripPlan plan = plan_tab_strip(inputs, right - left);
    const TabStripBoxes boxes = place_tab_strip(inputs, plan, left, right, top, rtl);
    std::optional<std::string> clicked;
    bool collapse = false;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (!boxes.tabs[i])
            continue;
        const Rect& r = *boxes.tabs[i];
        const RibbonTabEntry& tab = tabs[i];
        const Hit h = hit_area("tab:" + tab.name, r);
        const bool selected = tab.name == state.ribbon_tab && !state.backstage;
        if (h.hovered && !selected)
            dl->AddRectFilled(ImVec2(r.min.x, r.min.y + 4), ImVec2(r.max.x, r.max.y - 4), pal.hover, kButtonRadius);
        const bool strong = selected || inputs[i].contextual;
        centred_text(dl, kTabFontSize, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2},
                     strong ? pal.selected_text : pal.text, tab_label(tab), weight_of(tab));
        if (selected) {
            const float bar = r.width() - 16;
            const float cx = (r.min.x + r.max.x) / 2;
            dl->AddRectFilled(ImVec2(cx - bar / 2, r.max.y - 3.5f), ImVec2(cx + bar / 2, r.max.y - 0.5f), pal.accent, 2);
        }
        if (h.clicked)
            clicked = tab.name;
        if (h.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && tab.name != "File")
            collapse = true;
        state.widgets.push_back({"tab:" + tab.name, r, true, selected});
        (void)widget_access_info(state.widget_access, "tab:" + tab.name, r, [&](WidgetAccessEntry& entry) {
            entry.record.role = WidgetRole::Toggle;
            entry.record.selected = selected;
            entry.record.name = std::string(tab_label(tab));
        });
    }
    if (boxes.overflow) {
        const Rect& r = *boxes.overflow;
        const Hit h = hit_area("nv_tab_overflow", r);
        if (h.hovered)
            dl->AddRectFilled(ImVec2(r.min.x, r.min.y + 4), ImVec2(r.max.x, r.max.y - 4), pal.hover, kButtonRadius);
        centred_text(dl, kTabFontSize, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, pal.text, "\xc2\xbb");
        if (h.clicked)
            ImGui::OpenPopup("nv_tab_overflow_menu");
        ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
        // The ribbon's window takes the padding away; the menu's rows want their own.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
        const bool overflow_open = ImGui::BeginPopup("nv_tab_overflow_menu");
        ImGui::PopStyleVar();
        if (overflow_open) {
            for (std::size_t i = 0; i < tabs.size(); ++i) {
                if (boxes.tabs[i])
                    continue;
                const std::string label = widget_label(tab_label(tabs[i]), interface_is_rtl(state));
                const bool chosen = ImGui::Selectable(label.c_str());
                const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
                state.widgets.push_back({"overflow:" + tabs[i].name, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, false});
                if (chosen) {
                    clicked = tabs[i].name;
                    ImGui::CloseCurrentPopup();
                }
            }
            ImGui::EndPopup();
        }
        state.widgets.push_back({"tab:\xc2\xbb", r, true, false});
    }
    if (clicked)
        (void)dispatch_command(state, "ui.tab", json::Value::object({{"tab", *clicked}}));
    if (collapse)
        (void)dispatch_command(state, "ui.collapseRibbon", json::Value::object());
}

// ---- Catalogue groups --------------------------------------------------------------------------

constexpr float kLargeIconBox = 30;
constexpr float kLauncherSize = 14;
constexpr float kMoreButtonWidth = 38;
constexpr float kMoreButtonHeight = 82;
constexpr float kMoreRowWidth = 220;
constexpr float kMoreRowHeight = 26;
constexpr float kSeparatorShare = kGroupSpaceBeforeSeparator + kGroupSpaceAfterSeparator + kGroupSpacing;

// The catalogue context the labels of the tab being drawn are looked up in first: the Equation
// tab's words take their mathematical sense ("Accent" is a mark over a letter there, not a colour).
thread_local std::string_view t_label_context;

class LabelContext {
public:
    explicit LabelContext(std::string_view tab) : m_saved(t_label_context)
    {
        t_label_context = tab == "Equation" ? std::string_view("math") : std::string_view();
    }
    ~LabelContext() { t_label_context = m_saved; }
    LabelContext(const LabelContext&) = delete;
    LabelContext& operator=(const LabelContext&) = delete;

private:
    std::string_view m_saved;
};

std::string_view tr_label(std::string_view key)
{
    return t_label_context.empty() ? tr(key) : tr_in_context(t_label_context, key);
}

// A translated English text as shown: the widest line, or its lines joined by spaces.
std::string shown_text(std::string_view key, bool one_line)
{
    std::string text(tr_label(key));
    if (one_line)
        std::ranges::replace(text, '\n', ' ');
    return text;
}

float measure_shown(float size, std::string_view key, bool one_line)
{
    const std::string text = shown_text(key, one_line);
    float widest = 0;
    std::string_view rest = text;
    while (true) {
        const std::size_t cut = rest.find('\n');
        widest = std::max(widest, text_width(size, rest.substr(0, cut)));
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    return widest;
}

json::Value params_of(std::string_view text)
{
    auto parsed = json::parse(text);
    return parsed && parsed->is_object() ? std::move(*parsed) : json::Value::object();
}

std::string item_key(const CatalogueItem& item) { return catalogue_item_key(item); }

std::string item_tooltip(const CatalogueItem& item)
{
    std::string text = shown_text(item.tooltip.empty() ? item.label : item.tooltip, true);
    if (const std::size_t at = text.find("{key}"); at != std::string::npos)
        text.replace(at, 5, item.shortcut);
    return text;
}

// What a screen reader calls an item: its label, or for an icon-only item the name its hover
// text gives, without the shortcut.
std::string item_access_name(std::string_view label, std::string_view tooltip)
{
    std::string name = shown_text(label.empty() ? tooltip : label, true);
    for (std::string_view mark : {" ({key})", "{key}"}) {
        if (const std::size_t at = name.find(mark); at != std::string::npos)
            name.erase(at, mark.size());
    }
    return name;
}

// A ribbon button for screen readers; one with a ticked state reports it.
void record_item_access(AppState& state, std::string_view key, const Rect& rect, std::string name, bool enabled,
                        std::optional<bool> selected)
{
    (void)widget_access_info(state.widget_access, key, rect, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::Button;
        entry.record.enabled = enabled;
        entry.record.selected = selected;
        entry.record.name = std::move(name);
    });
}

bool catalogue_checked(const AppState& state, const CatalogueItem& item)
{
    switch (item.state) {
    case ItemState::None:
        return false;
    case ItemState::FormatPainter:
        return state.session.painter.chars.has_value();
    case ItemState::DrawMode:
        return state.session.view.draw.mode == item.state_key;
    case ItemState::InkToShape:
        return state.session.view.draw.inkToShape;
    case ItemState::Flag:
        return state_flag(state, item.state_key);
    }
    return false;
}

std::string menu_popup_id(const CatalogueItem& item) { return "nv_menu/" + item_key(item); }

// A dropdown without entries of its own offers its command as the one choice.
std::vector<MenuEntry> menu_entries(const CatalogueItem& item)
{
    if (!item.menu.empty())
        return {item.menu.begin(), item.menu.end()};
    if (item.command.empty())
        return {};
    // The Design tab's Themes, Colors and Fonts offer the built-in themes, as the menu bar's theme
    // submenus do.
    if (const std::span<const MenuEntry> themes = theme_menu_rows(item.command); !themes.empty())
        return {themes.begin(), themes.end()};
    return {MenuEntry{item.tooltip.empty() ? item.label : item.tooltip, item.command, item.params}};
}

// Opens below `anchor`, from its leading edge (the right one in the Arabic interface).
void place_popup_below(const Rect& anchor, bool rtl)
{
    ImGui::SetNextWindowPos(ImVec2(rtl ? anchor.max.x : anchor.min.x, anchor.max.y), ImGuiCond_Appearing,
                            ImVec2(rtl ? 1.0f : 0.0f, 0));
}

// What a colour chosen in the gallery of a command's menu also becomes: the colour its split
// button applies next.
ColourMemory colour_memory_for(std::string_view command)
{
    if (command == "format.color")
        return ColourMemory::FontColour;
    if (command == "para.shading")
        return ColourMemory::Shading;
    return ColourMemory::None;
}

// The open menu's rows under `anchor`; the entry chosen in this frame, which closes the menu.
std::optional<MenuEntry> menu_popup(ItemContext& c, const std::string& id, std::span<const MenuEntry> entries,
                                    const Rect& anchor)
{
    place_popup_below(anchor, c.rtl);
    if (!ImGui::BeginPopup(id.c_str()))
        return std::nullopt;
    // The Table dropdown opens on its grid of sizes, above the dialog entry.
    if (id == "nv_menu/insert.table")
        table_grid_picker(c.state);
    std::optional<MenuEntry> chosen;
    // The state of the check entries is read once as the menu draws.
    const bool any_check = std::ranges::any_of(entries, [](const MenuEntry& e) { return !e.checked_when.empty(); });
    // A menu of colours shows the whole colour gallery in place of its own few swatches; the
    // highlighter keeps its named colours, the only ones a highlight can have.
    const auto first_swatch = std::ranges::find_if(entries, [](const MenuEntry& e) { return !e.swatch.empty(); });
    const bool gallery = first_swatch != entries.end() && first_swatch->command != "format.highlight";
    bool gallery_closes = false;
    for (const MenuEntry& entry : entries) {
        if (gallery && !entry.swatch.empty())
            continue;
        // A heading names the rows under it and runs nothing.
        if (entry.command.empty() && entry.swatch.empty()) {
            if (&entry != entries.data())
                ImGui::Spacing();
            // Inset from the popup's edge at the reading start, as the rows' labels are.
            const std::string heading(tr(entry.label));
            const float w = text_width(ImGui::GetFontSize(), heading);
            ImGui::Dummy(ImVec2(std::max(180.0f, w + 24), ImGui::GetTextLineHeight()));
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            centred_text(ImGui::GetWindowDrawList(), ImGui::GetFontSize(),
                         {c.rtl ? hi.x - 10 - w / 2 : lo.x + 10 + w / 2, (lo.y + hi.y) / 2}, c.pal.caption, heading);
            continue;
        }
        const bool enabled = item_enabled(c.state, entry.command, entry.params);
        const bool checked = !entry.checked_when.empty() && state_flag(c.state, entry.checked_when);
        const std::string label = entry.label.empty() ? std::string(entry.swatch) : std::string(tr(entry.label));
        ImGui::PushID(label.c_str());
        ImGui::BeginDisabled(!enabled);
        if (!entry.swatch.empty()) {
            ImGui::Selectable("##swatch", false, 0, ImVec2(120, 18));
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(lo.x + 2, lo.y + 2), ImVec2(hi.x - 2, hi.y - 2),
                                                      colour_of(entry.swatch).value_or(c.pal.text));
        } else if (any_check) {
            // A column for the check mark at the leading side, so that the labels line up.
            ImGui::Selectable("##check", false, 0, ImVec2(200, 0));
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            const ImU32 ink = enabled ? c.pal.text : c.pal.disabled;
            const float mid = (lo.y + hi.y) / 2;
            if (checked) {
                const float x = c.rtl ? hi.x - 11 : lo.x + 9, s = c.rtl ? -1.0f : 1.0f;
                ImDrawList* dl = ImGui::GetWindowDrawList();
                dl->AddLine(ImVec2(x - s * 4, mid), ImVec2(x - s * 1, mid + 3), ink, 1.6f);
                dl->AddLine(ImVec2(x - s * 1, mid + 3), ImVec2(x + s * 4, mid - 4), ink, 1.6f);
            }
            const float w = text_width(ImGui::GetFontSize(), label);
            const float cx = c.rtl ? hi.x - 22 - w / 2 : lo.x + 22 + w / 2;
            centred_text(ImGui::GetWindowDrawList(), ImGui::GetFontSize(), {cx, mid}, ink, label);
        } else if (c.rtl) {
            // The toolkit lays a row's label from the left; a right-to-left menu reads from the
            // right, like its headings and check rows.
            const float w = text_width(ImGui::GetFontSize(), label);
            ImGui::Selectable("##row", false, 0, ImVec2(std::max(180.0f, w + 24), 0));
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            centred_text(ImGui::GetWindowDrawList(), ImGui::GetFontSize(), {hi.x - 10 - w / 2, (lo.y + hi.y) / 2},
                         enabled ? c.pal.text : c.pal.disabled, label);
        } else {
            ImGui::Selectable(widget_label(label, c.rtl).c_str(), false, 0, ImVec2(180, 0));
        }
        if (ImGui::IsItemClicked() && enabled)
            chosen = entry;
        ImGui::EndDisabled();
        // A row says what it does and, greyed, why not; a colour cell only why not.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && (!enabled || entry.swatch.empty())) {
            ImGui::BeginTooltip();
            interface_text(entry.swatch.empty() ? item_hover_text(c.state, label, entry.command)
                                                : std::string(tr(item_unavailable(c.state, entry.command, entry.params))));
            ImGui::EndTooltip();
        }
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        c.state.widgets.push_back(
            {"menu:" + std::string(entry.command) + ":" + label, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, enabled, checked});
        ImGui::PopID();
    }
    if (gallery) {
        ColourTarget target{std::string(first_swatch->command), params_of(first_swatch->params), "/color",
                            colour_memory_for(first_swatch->command)};
        // The dialog starts from the selection's colour where the command has one to read.
        if (target.command == "format.color") {
            const json::Value format = engine::formatting_state_json(c.state.session);
            if (const json::Value* colour = format.get("color"); colour && colour->is_string())
                target.params.set("color", json::Value(std::string(colour->str())));
        }
        gallery_closes = colour_gallery_menu(c.state, target);
    }
    if (chosen || gallery_closes)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return chosen;
}

EquationGalleryColours equation_colours(const Palette& pal) { return {pal.hover, pal.accent, pal.text, pal.caption}; }

// The equation galleries' popups; a tile that ran its command closes its popup.
void draw_equation_menu(ItemContext& c, const CatalogueItem& item, const Rect& anchor)
{
    padded_popup(menu_popup_id(item), anchor, c.rtl, [&] {
        const EquationGalleryColours colours = equation_colours(c.pal);
        if (item.body == MenuBody::EquationBuiltins)
            return equation_builtin_list(c.state, colours, c.rtl);
        if (item.body == MenuBody::EquationSymbols)
            return equation_symbol_palette(c.state, colours, c.rtl);
        const json::Value params = params_of(item.params);
        const json::Value* kind = params.get("kind");
        return equation_structure_sections(c.state, kind && kind->is_string() ? kind->str() : std::string_view(),
                                           colours, c.rtl);
    });
}

std::optional<EffectMenu> effect_menu_of(MenuBody body)
{
    switch (body) {
    case MenuBody::InsertWordArt:
        return EffectMenu::InsertWordArt;
    case MenuBody::WordArtStyles:
        return EffectMenu::WordArtStyles;
    case MenuBody::TextFill:
        return EffectMenu::TextFill;
    case MenuBody::TextOutline:
        return EffectMenu::TextOutline;
    case MenuBody::TextEffects:
        return EffectMenu::TextEffects;
    case MenuBody::ShapeFill:
        return EffectMenu::ShapeFill;
    case MenuBody::ShapeOutline:
        return EffectMenu::ShapeOutline;
    case MenuBody::ShapeEffects:
        return EffectMenu::ShapeEffects;
    default:
        return std::nullopt;
    }
}

void draw_menu(ItemContext& c, const CatalogueItem& item, const Rect& anchor)
{
    if (item.body == MenuBody::EquationBuiltins || item.body == MenuBody::EquationStructures ||
        item.body == MenuBody::EquationSymbols) {
        draw_equation_menu(c, item, anchor);
        return;
    }
    if (item.command == "insert.symbol") {
        padded_popup(menu_popup_id(item), anchor, c.rtl, [&] { return symbol_dropdown(c.state, c.rtl); });
        return;
    }
    if (item.command == "insert.shape") {
        place_popup_below(anchor, c.rtl);
        if (ImGui::BeginPopup(menu_popup_id(item).c_str())) {
            shape_menu(c.state);
            ImGui::EndPopup();
        }
        return;
    }
    if (item.body == MenuBody::ReadingColours) {
        place_popup_below(anchor, c.rtl);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kReadingColoursPadding, kReadingColoursPadding));
        const bool open = ImGui::BeginPopup(menu_popup_id(item).c_str());
        ImGui::PopStyleVar();
        if (open) {
            if (reading_colours_popup(c.state, ReadingColoursHost::Popup, c.rtl) == ReadingColoursOutcome::Close)
                ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        return;
    }
    if (item.body == MenuBody::IrabLearning) {
        place_popup_below(anchor, c.rtl);
        // Its texts wrap to the popup's width, so the width is fixed before the first frame
        // measures them; otherwise that frame is one word wide and pushed off the anchor.
        ImGui::SetNextWindowSizeConstraints(ImVec2(320, 0), ImVec2(320, FLT_MAX));
        if (ImGui::BeginPopup(menu_popup_id(item).c_str())) {
            (void)irab_learning_menu(c.state);
            ImGui::EndPopup();
        }
        return;
    }
    if (const auto effects = effect_menu_of(item.body)) {
        padded_popup(menu_popup_id(item), anchor, c.rtl, [&] { return effect_menu(c.state, *effects); });
        return;
    }
    if (item.body == MenuBody::SmartArtLayouts || item.body == MenuBody::SmartArtColours) {
        padded_popup(menu_popup_id(item), anchor, c.rtl, [&] {
            return item.body == MenuBody::SmartArtLayouts ? smart_art_layout_menu(c.state, c.rtl)
                                                          : smart_art_colours_menu(c.state, c.rtl);
        });
        return;
    }
    if (item.body == MenuBody::Tashkeel) {
        place_popup_below(anchor, c.rtl);
        if (ImGui::BeginPopup(menu_popup_id(item).c_str())) {
            if (tashkeel_menu(c.state))
                ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        return;
    }
    if (auto chosen = menu_popup(c, menu_popup_id(item), menu_entries(item), anchor)) {
        // "Above Chart" sends no text, which switches the title on or off: chosen while the chart
        // has its title, it keeps the title rather than taking it away.
        const bool keeps = chosen->command == "chart.title" && chosen->params == "{}" &&
                           !chosen->checked_when.empty() && state_flag(c.state, chosen->checked_when);
        if (!keeps)
            run_item(c.state, chosen->command, params_of(chosen->params));
    }
}

void draw_label_lines(ItemContext& c, float cx, float top, std::string_view key, ImU32 colour, bool arrow)
{
    const std::string text = shown_text(key, false);
    std::string_view rest = text;
    float y = top;
    while (true) {
        const std::size_t cut = rest.find('\n');
        const std::string_view line = rest.substr(0, cut);
        const bool last = cut == std::string_view::npos;
        // The arrow follows the last line, which moves over by half of it to make room.
        const float shift = last && arrow ? 6.5f : 0;
        const float x = cx + (c.rtl ? shift : -shift);
        centred_text(c.dl, kItemLabelSize, {x, y + 7}, colour, line);
        if (last && arrow) {
            const float w = text_width(kItemLabelSize, line);
            const float ax = c.rtl ? x - w / 2 - 7 : x + w / 2 + 7;
            paint_icon(c.dl, box_at({ax, y + 7}, kDropIconBox), "dropdown", colour, colour);
        }
        if (last)
            break;
        rest.remove_prefix(cut + 1);
        y += 14;
    }
}

void draw_gallery(ItemContext& c, const CatalogueItem& item, const PlacedItem& placed)
{
    const StyleGalleryColours colours{c.pal.ribbon,          c.pal.border, c.pal.text,        c.pal.hover,
                                      c.pal.checked,         c.pal.checked_outline, c.pal.icon, c.pal.icon_accent,
                                      interface_is_dark(c.state)};
    const auto run = [&](std::string_view id, const json::Value& params) { run_item(c.state, id, params); };
    if (item.kind == CatalogueItemKind::StyleSetGallery) {
        draw_style_set_row(c.state, c.dl, placed.rect, c.rtl, colours, run);
        return;
    }
    if (item.kind == CatalogueItemKind::SymbolStrip) {
        draw_symbol_strip(c.state, c.dl, placed.rect, c.rtl, equation_colours(c.pal), menu_popup_id(item).c_str());
        draw_menu(c, item, placed.rect);
        return;
    }
    const json::Value* style = c.inputs.format_state.is_object() ? c.inputs.format_state.get("style") : nullptr;
    const std::string_view current = style && style->is_string() ? *style->as_string() : std::string_view("Normal");
    draw_quick_style_gallery(c.state, c.dl, placed.rect, placed.tiles, c.rtl, colours, current, run);
}

void draw_rows(ItemContext& c, CatalogueItemKind kind, const Rect& r)
{
    const bool font = kind == CatalogueItemKind::FontRows;
    const auto first = font ? font_name_size_items() : paragraph_list_items();
    const auto second = font ? character_format_items() : paragraph_alignment_items();
    const float lead = c.rtl ? r.max.x : r.min.x;
    const std::vector<Rect> a = place_item_row(first, lead, r.min.y, c.rtl);
    const std::vector<Rect> b = place_item_row(second, lead, r.min.y + kItemRowHeight + kGapBetweenRows, c.rtl);
    for (std::size_t k = 0; k < a.size(); ++k)
        draw_item(c, first[k], a[k]);
    for (std::size_t k = 0; k < b.size(); ++k)
        draw_item(c, second[k], b[k]);
}

// A field's label, centred in the room its cell keeps before the field, and where the field goes:
// the fields of a column line up at its trailing edge.
Rect field_part(ItemContext& c, const Rect& r, float width, std::string_view label, bool enabled)
{
    const float mid = (r.min.y + r.max.y) / 2;
    const Rect field = c.rtl ? Rect{{r.min.x, r.min.y + 1}, {r.min.x + width, r.max.y - 1}}
                             : Rect{{r.max.x - width, r.min.y + 1}, {r.max.x, r.max.y - 1}};
    const float label_x = c.rtl ? (field.max.x + r.max.x) / 2 : (r.min.x + field.min.x) / 2;
    centred_text(c.dl, kItemLabelSize, {label_x, mid}, enabled ? c.pal.text : c.pal.disabled, label);
    return field;
}

void record_field(ItemContext& c, const std::string& key, const Rect& field, bool enabled, std::string_view name)
{
    c.state.widgets.push_back({key, field, enabled, false});
    (void)widget_access_info(c.state.widget_access, key, field, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::TextInput;
        entry.record.enabled = enabled;
        entry.record.name = std::string(name);
    });
}

struct DragSettings {
    float speed = 1;
    float min = 0;
    float max = 0;
    std::string format;
};

// A number to drag or type. Each change runs its command at once; the changes of one drag after
// its first join that first one's undo step, so one undo takes the whole drag back.
void drag_field(ItemContext& c, const std::string& key, const Rect& field, float value, bool enabled,
                const DragSettings& settings, std::string_view command,
                const std::function<json::Value(float)>& params_for)
{
    ImGui::SetCursorScreenPos(im(field.min));
    ImGui::PushID(key.c_str());
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID sent_id = ImGui::GetID("sent");
    ImGui::SetNextItemWidth(field.width());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2);
    ImGui::BeginDisabled(!enabled);
    const bool changed = ImGui::DragFloat("##field", &value, settings.speed, settings.min, settings.max,
                                          settings.format.c_str(), ImGuiSliderFlags_AlwaysClamp);
    const bool dragging = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    if (!dragging || ImGui::IsItemActivated())
        memory->SetBool(sent_id, false);
    if (changed && enabled) {
        if (dragging && memory->GetBool(sent_id, false))
            c.state.session.join_next = true;
        // Run as it is, without taking the keyboard to the page: the field keeps it while typed in.
        if (auto result = dispatch_command(c.state, command, params_for(value)); !result)
            c.state.notices.push_back(result.error());
        else if (dragging)
            memory->SetBool(sent_id, true);
    }
    ImGui::PopID();
}

// A width or height field of the Size groups: its label, then the object's side in points.
void draw_size_field(ItemContext& c, const CatalogueItem& item, const Rect& r)
{
    const SizeFieldSpec* spec = size_field_spec(item.state_key);
    if (!spec)
        return;
    const std::string key = item_key(item);
    const std::optional<float> current = size_field_value(*spec, c.state.session);
    const bool enabled = current && item_enabled(c.state, item.command, "{}");
    const Rect field = field_part(c, r, kSizeFieldWidth, tr(spec->label), enabled);
    const DragSettings settings{1.0f, spec->min, kSizeFieldMax,
                                "%.1f " + std::string(spec->translated_unit ? tr("pt") : std::string_view("pt"))};
    drag_field(c, key, field, current.value_or(spec->min), enabled, settings, item.command,
               [spec](float v) { return size_field_params(*spec, v); });
    record_field(c, key, field, enabled, tr(spec->name));
}

// One edge of the picture's crop, as a percentage of the picture cut away there.
void draw_crop_field(ItemContext& c, const CatalogueItem& item, const Rect& r)
{
    const std::optional<std::size_t> edge = crop_edge(item.state_key);
    if (!edge)
        return;
    static constexpr std::string_view kNames[] = {tr_noop("Left:"), tr_noop("Top:"), tr_noop("Right:"),
                                                  tr_noop("Bottom:")};
    const std::string key = item_key(item);
    const std::optional<std::array<float, 4>> crop = selected_picture_crop(c.state.session);
    const bool enabled = crop && item_enabled(c.state, item.command, "{}");
    const Rect field = field_part(c, r, kCropFieldWidth, shown_text(item.label, true), enabled);
    const std::array<float, 4> now = crop.value_or(std::array<float, 4>{});
    const float shown = std::isfinite(now[*edge]) ? std::clamp(now[*edge] * 100, 0.0f, kCropFieldMax) : 0;
    drag_field(c, key, field, shown, enabled, DragSettings{kCropFieldSpeed, 0, kCropFieldMax, "%.1f%%"}, item.command,
               [now, edge](float v) { return crop_field_params(now, *edge, v); });
    record_field(c, key, field, enabled, tr(kNames[*edge]));
}

// The shape's rotation, clockwise, in degrees.
void draw_rotation_field(ItemContext& c, const CatalogueItem& item, const Rect& r)
{
    const std::string key = item_key(item);
    const std::optional<float> current = selected_object_rotation(c.state.session);
    const bool enabled = current && item_enabled(c.state, item.command, "{}");
    const Rect field = field_part(c, r, kRotationFieldWidth, shown_text(item.label, true), enabled);
    drag_field(c, key, field, current.value_or(0), enabled, DragSettings{1.0f, 0, 360, "%.1f\xc2\xb0"}, item.command,
               [](float v) { return rotation_field_params(v); });
    record_field(c, key, field, enabled, tr("Rotation"));
}

// What is typed into the alternative text field while it has the keyboard, and the picture it was
// typed for. Only one such field shows at a time.
struct AltTextDraft {
    ImGuiID field = 0;
    std::string picture;
    std::string text;
};

AltTextDraft& alt_text_draft()
{
    static AltTextDraft draft;
    return draft;
}

int grow_draft(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

// The picture's alternative text. The typed text is applied once the field lets the keyboard go,
// and only to the picture it was typed for: a draft whose picture is no longer the selected one is
// dropped, never given to the picture selected now.
void draw_alt_text_field(ItemContext& c, const CatalogueItem& item, const Rect& r)
{
    const std::string key = item_key(item);
    const std::optional<SelectedPictureText> picture = selected_picture_text(c.state.session);
    const bool enabled = picture && item_enabled(c.state, item.command, R"({"text":""})");
    const Rect field = field_part(c, r, kAltTextFieldWidth, shown_text(item.label, true), enabled);
    ImGui::SetCursorScreenPos(im(field.min));
    // The field's identity names the picture, so another picture's field never takes this draft.
    ImGui::PushID(key.c_str());
    ImGui::PushID(("picture_alt" + (picture ? picture->key : std::string())).c_str());
    const ImGuiID field_id = ImGui::GetID("##alt");
    AltTextDraft& draft = alt_text_draft();
    if (draft.field != field_id || !picture || draft.picture != picture->key)
        draft = AltTextDraft{field_id, picture ? picture->key : std::string(), picture ? picture->alt : std::string()};
    std::string& text = draft.text;
    ImGui::SetNextItemWidth(field.width());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2);
    ImGui::BeginDisabled(!enabled);
    (void)ImGui::InputTextWithHint("##alt", hint_label(tr("Alt text"), c.rtl).c_str(), text.data(),
                                   text.capacity() + 1, ImGuiInputTextFlags_CallbackResize, grow_draft, &text);
    const bool active = ImGui::IsItemActive();
    const bool let_go = ImGui::IsItemDeactivated();
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    ImGui::PopID();
    ImGui::PopID();
    if (let_go) {
        const AltTextDraft done = std::exchange(draft, AltTextDraft{});
        const std::optional<SelectedPictureText> now = selected_picture_text(c.state.session);
        if (enabled && now && now->key == done.picture && done.text != now->alt) {
            if (auto result = dispatch_command(c.state, item.command, json::Value::object({{"text", done.text}})); !result)
                c.state.notices.push_back(result.error());
        }
    } else if (!active && picture) {
        // Without the keyboard the field follows the document.
        draft.text = picture->alt;
    }
    record_field(c, key, field, enabled, tr("Alt Text"));
}

// An item that stands for another in some states: Create Link is Break Link on a text box that
// already continues in another.
const CatalogueItem& shown_item(const AppState& state, const CatalogueItem& item)
{
    if (item.command == "ui.linkTextBox" && !text_box_link_pending(state) && is_command_enabled(state, "shape.breakLink"))
        return break_link_item();
    return item;
}

void draw_catalogue_item(ItemContext& c, const CatalogueItem& item, const PlacedItem& placed)
{
    using K = CatalogueItemKind;
    if (placed.form == ItemForm::Rows) {
        draw_rows(c, item.kind, placed.rect);
        return;
    }
    if (placed.form == ItemForm::Gallery) {
        draw_gallery(c, item, placed);
        return;
    }
    switch (item.kind) {
    case K::SizeField:
        draw_size_field(c, item, placed.rect);
        return;
    case K::CropField:
        draw_crop_field(c, item, placed.rect);
        return;
    case K::RotationField:
        draw_rotation_field(c, item, placed.rect);
        return;
    case K::AltTextField:
        draw_alt_text_field(c, item, placed.rect);
        return;
    default:
        break;
    }
    const Rect& r = placed.rect;
    const std::string key = item_key(item);
    // An item without a command acts through its menu alone, so one without a menu has nothing to do.
    // The tashkeel menu always holds its options, whatever the engine can run now.
    const bool enabled = item.body == MenuBody::Tashkeel || item.body == MenuBody::IrabLearning ? true
                         : item.command.empty()
                             ? std::ranges::any_of(menu_entries(item),
                                                   [&](const MenuEntry& e) { return item_enabled(c.state, e.command, e.params); })
                             : item_enabled(c.state, item.command, item.params);
    const bool checked = catalogue_checked(c.state, item);
    const bool dropdown = item.kind == K::LargeDropdown || item.kind == K::SmallDropdown ||
                          item.kind == K::EquationPreview ||
                          (item.kind == K::EquationSplit && placed.form != ItemForm::Large);
    const ImU32 ink = enabled ? c.pal.icon : c.pal.disabled, accent = enabled ? c.pal.icon_accent : c.pal.disabled;
    const ImU32 text = enabled ? c.pal.text : c.pal.disabled;

    if (item.kind == K::SplitMenu) {
        const SplitParts parts = split_parts(Rect{r.min, {r.min.x + kSplitMainWidth + kCellArrow, r.max.y}}, c.rtl);
        const Hit main = hit_area(key + "/main", parts.main);
        if (!item.command.empty())
            quick_access_context_menu(c.state, item.command);
        const Hit arrow = hit_area(key + "/arrow", parts.arrow);
        button_frame(c.dl, c.pal, parts.main, enabled ? main : Hit{}, checked);
        plain_fill(c.dl, c.pal, parts.arrow, arrow);
        paint_icon(c.dl, box_at({(parts.main.min.x + parts.main.max.x) / 2, (r.min.y + r.max.y) / 2}, kIconBox),
                   item.icon, ink, accent);
        paint_icon(c.dl, box_at({(parts.arrow.min.x + parts.arrow.max.x) / 2, (r.min.y + r.max.y) / 2}, kDropIconBox),
                   "dropdown", ink, accent);
        hover_text(main, item_tooltip(item), enabled);
        if (main.clicked && enabled)
            run_item(c.state, item.command, params_of(item.params));
        if (arrow.clicked)
            ImGui::OpenPopup(menu_popup_id(item).c_str());
        draw_menu(c, item, r);
        c.state.widgets.push_back({key, parts.main, enabled, checked});
        c.state.widgets.push_back({key + "/arrow", parts.arrow, true, false});
        record_item_access(c.state, key, parts.main, item_access_name(item.label, item.tooltip), enabled,
                           item.state == ItemState::None ? std::nullopt : std::optional<bool>(checked));
        return;
    }

    if (item.kind == K::EquationSplit && placed.form == ItemForm::Large) {
        // The icon's part runs the command; the label's part, with its arrow, opens the menu.
        const Rect upper{r.min, {r.max.x, r.min.y + 36}};
        const Rect lower{{r.min.x, r.min.y + 36}, r.max};
        const Hit main = hit_area(key, upper);
        quick_access_context_menu(c.state, item.command);
        const Hit arrow = hit_area(key + "/arrow", lower);
        button_frame(c.dl, c.pal, upper, enabled ? main : Hit{}, false);
        plain_fill(c.dl, c.pal, lower, arrow);
        const float cx = (r.min.x + r.max.x) / 2;
        paint_icon(c.dl, box_at({cx, r.min.y + 20}, kLargeIconBox), item.icon, ink, accent);
        draw_label_lines(c, cx, r.min.y + 38, item.label, text, true);
        hover_text(main, item_tooltip(item), enabled);
        hover_text(arrow, item_tooltip(item), true);
        if (main.clicked && enabled)
            run_item(c.state, item.command, params_of(item.params));
        if (arrow.clicked)
            ImGui::OpenPopup(menu_popup_id(item).c_str());
        draw_menu(c, item, r);
        c.state.widgets.push_back({key, upper, enabled, false});
        c.state.widgets.push_back({key + "/arrow", lower, true, false});
        record_item_access(c.state, key, upper, item_access_name(item.label, item.tooltip), enabled, std::nullopt);
        return;
    }

    const Hit h = hit_area(key, r);
    // A right click offers to put the command on the quick access toolbar or take it off.
    if (!item.command.empty())
        quick_access_context_menu(c.state, item.command);
    button_frame(c.dl, c.pal, r, enabled ? h : Hit{}, checked);
    if (placed.form == ItemForm::Large) {
        const float cx = (r.min.x + r.max.x) / 2;
        if (item.kind == K::EquationPreview && !item.preview.empty()) {
            // The button shows its structure as the document would set it.
            const float half = std::max(r.width() / 2 - 3, 20.0f);
            const Rect area{{cx - half, r.min.y + 3}, {cx + half, r.min.y + 37}};
            equation_preview_tile(c.state, c.dl, area, "btn:" + key, doc::parse_linear_math(item.preview),
                                  item.preview, kEquationButtonSize, text);
        } else {
            paint_icon(c.dl, box_at({cx, r.min.y + 20}, kLargeIconBox), item.icon, ink, accent);
        }
        draw_label_lines(c, cx, r.min.y + 38, item.label, text, dropdown);
    } else {
        const float mid = (r.min.y + r.max.y) / 2;
        const float icon_x = c.rtl ? r.max.x - 12 : r.min.x + 12;
        if (item.kind == K::EquationPreview && !item.preview.empty()) {
            // A structure shows its picture in the icon's place, so the cells stay told apart.
            equation_preview_tile(c.state, c.dl, box_at({icon_x, mid}, kCellIconSlot - 2), "cell:" + key,
                                  doc::parse_linear_math(item.preview), item.preview, kEquationCellSize, text);
        } else if (!item.icon.empty()) {
            paint_icon(c.dl, box_at({icon_x, mid}, kIconBox), item.icon, ink, accent);
        }
        if (placed.form == ItemForm::LabelledCell && !item.label.empty()) {
            const std::string label = shown_text(item.label, true);
            const float w = text_width(kItemLabelSize, label);
            const float slot = item.icon.empty() ? kTextCellPadding : kCellIconSlot;
            const float lx = c.rtl ? r.max.x - slot - w / 2 : r.min.x + slot + w / 2;
            centred_text(c.dl, kItemLabelSize, {lx, mid}, text, label);
        }
        if (dropdown) {
            const float ax = c.rtl ? r.min.x + 6 : r.max.x - 6;
            paint_icon(c.dl, box_at({ax, mid}, kDropIconBox), "dropdown", ink, accent);
        }
    }
    const std::string_view reason = enabled            ? std::string_view()
                                    : item.command.empty() ? tr_noop("Not available in this version")
                                                           : item_unavailable(c.state, item.command, item.params);
    hover_text(h, item_tooltip(item), enabled, reason);
    // A dropdown chosen by its key tip opens as if clicked.
    const bool by_tip = dropdown && c.state.keytips.open_menu == key;
    if (by_tip)
        c.state.keytips.open_menu.clear();
    if ((h.clicked && enabled) || by_tip) {
        if (dropdown)
            ImGui::OpenPopup(menu_popup_id(item).c_str());
        else if (!item.flips.empty())
            run_switch(c.state, item, checked);
        else
            run_item(c.state, item.command, params_of(item.params));
    }
    if (dropdown)
        draw_menu(c, item, r);
    c.state.widgets.push_back({key, r, enabled, checked});
    record_item_access(c.state, key, r, item_access_name(item.label, item.tooltip), enabled,
                       item.state == ItemState::None ? std::nullopt : std::optional<bool>(checked));
}

void draw_group_items(ItemContext& c, const CatalogueGroup& group, RibbonGroupLevel level, float lead, float top)
{
    const GroupContent content = lay_out_group(group, level, measure_shown, lead, top, c.rtl);
    for (const PlacedItem& placed : content.items)
        draw_catalogue_item(c, shown_item(c.state, group.items[placed.index]), placed);
}

void draw_launcher(ItemContext& c, const CatalogueGroup& group, const Rect& frame)
{
    if (group.launcher.empty())
        return;
    const float y = frame.min.y + kGroupCaptionY;
    const float x = c.rtl ? frame.min.x + 2 + kLauncherSize / 2 : frame.max.x - 2 - kLauncherSize / 2;
    const Rect r = box_at({x, y}, kLauncherSize);
    const std::string key = "launcher:" + std::string(group.key);
    const bool enabled = is_command_enabled(c.state, group.launcher);
    const Hit h = hit_area(key, r);
    if (enabled)
        plain_fill(c.dl, c.pal, r, h);
    // A small corner arrow, pointing down and away from the caption.
    const float d = 3.5f, s = c.rtl ? -1.0f : 1.0f;
    const ImU32 ink = enabled ? c.pal.caption : c.pal.disabled;
    c.dl->AddLine(ImVec2(x - s * d, y - d), ImVec2(x + s * d, y + d), ink, 1.2f);
    c.dl->AddLine(ImVec2(x + s * d, y + d), ImVec2(x + s * d, y - 1), ink, 1.2f);
    c.dl->AddLine(ImVec2(x + s * d, y + d), ImVec2(x + s * 1, y + d), ink, 1.2f);
    hover_text(h, group.key, enabled);
    if (h.clicked && enabled)
        run_item(c.state, group.launcher, params_of(group.launcher_params));
    c.state.widgets.push_back({key, r, enabled, false});
    (void)access_node_set_label(c.state.widget_access, key, r, tr(group.key), enabled);
}

std::string group_popup_id(const CatalogueGroup& group) { return "nv_group_popup/" + std::string(group.key); }

// A collapsed group's items, drawn at full size in a popup under its button (or under "More").
void draw_group_popup(ItemContext& outer, const CatalogueGroup& group, const Rect& anchor)
{
    const std::string id = group_popup_id(group);
    place_popup_below(anchor, outer.rtl);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kGroupPadding, 4));
    if (ImGui::BeginPopup(id.c_str(), ImGuiWindowFlags_NoMove)) {
        const float content = lay_out_group(group, RibbonGroupLevel::Full, measure_shown, 0, 0, false).width;
        const float frame_width = std::max(content + 2 * kGroupPadding,
                                           group_min_width(text_width(kCaptionFontSize, tr(group.key)),
                                                           !group.launcher.empty()));
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(origin.x - kGroupPadding, origin.y - 4),
                          ImVec2(origin.x + frame_width, origin.y + kGroupContentHeight + 18), outer.pal.ribbon);
        const Rect frame{{origin.x - kGroupPadding, origin.y}, {origin.x - kGroupPadding + frame_width,
                                                                 origin.y + kGroupContentHeight + 18}};
        ItemContext c{outer.state, dl, outer.pal, outer.inputs, outer.rtl};
        const std::uint64_t before = t_ribbon_command_count;
        draw_group_items(c, group, RibbonGroupLevel::Full, outer.rtl ? frame.max.x - kGroupPadding : origin.x,
                         origin.y);
        centred_text(dl, kCaptionFontSize, {(frame.min.x + frame.max.x) / 2, frame.min.y + kGroupCaptionY},
                     outer.pal.caption, tr(group.key));
        draw_launcher(c, group, frame);
        ImGui::SetCursorScreenPos(origin);
        ImGui::Dummy(ImVec2(frame_width - kGroupPadding, kGroupContentHeight + 18));
        // A command run from the popup closes it, as a click on a menu's entry closes the menu.
        if (t_ribbon_command_count != before)
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar();
}

// Whether the menu a key tip chose belongs to one of the group's items: the group's popup then
// opens, so that the item is drawn and opens its menu as the tip asked.
bool holds_tip_menu(const AppState& state, const CatalogueGroup& group)
{
    const std::string& wanted = state.keytips.open_menu;
    if (wanted.empty())
        return false;
    const auto in_rows = [&](std::span<const RibbonItemSpec> row) {
        return std::ranges::any_of(row, [&](const RibbonItemSpec& spec) { return spec.command == wanted; });
    };
    return std::ranges::any_of(group.items, [&](const CatalogueItem& item) {
        switch (item.kind) {
        case CatalogueItemKind::FontRows:
            return in_rows(font_name_size_items()) || in_rows(character_format_items());
        case CatalogueItemKind::ParagraphRows:
            return in_rows(paragraph_list_items()) || in_rows(paragraph_alignment_items());
        default:
            return item_key(item) == wanted;
        }
    });
}

void draw_collapsed_group(ItemContext& c, const CatalogueGroup& group, const Rect& frame)
{
    const std::string key = "group:" + std::string(group.key);
    const Rect r{{frame.min.x, frame.min.y}, {frame.max.x, frame.min.y + kLargeItemHeight + 14}};
    const Hit h = hit_area(key, r);
    const bool open = ImGui::IsPopupOpen(group_popup_id(group).c_str());
    button_frame(c.dl, c.pal, r, h, open);
    const float cx = (r.min.x + r.max.x) / 2;
    paint_icon(c.dl, box_at({cx, r.min.y + 22}, kLargeIconBox), group.icon, c.pal.icon, c.pal.icon_accent);
    draw_label_lines(c, cx, r.min.y + 44, group.key, c.pal.text, true);
    hover_text(h, group.key, true);
    if (h.clicked || holds_tip_menu(c.state, group))
        ImGui::OpenPopup(group_popup_id(group).c_str());
    draw_group_popup(c, group, r);
    c.state.widgets.push_back({key, r, true, open});
}

void draw_more_button(ItemContext& c, std::span<const CatalogueGroup* const> overflow, const Rect& r,
                      ImGuiStorage* memory, ImGuiID active_id)
{
    const Hit h = hit_area("nv_ribbon_more", r);
    const bool open = ImGui::IsPopupOpen("nv_ribbon_more_menu");
    button_frame(c.dl, c.pal, r, h, open);
    const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2, d = 3, hh = 6;
    for (const float t : {-0.9f, 0.9f}) {
        const float x = cx + t * d * 1.4f, s = c.rtl ? -1.0f : 1.0f;
        c.dl->AddLine(ImVec2(x - s * d, cy - hh), ImVec2(x + s * d, cy), c.pal.icon, 1.6f);
        c.dl->AddLine(ImVec2(x + s * d, cy), ImVec2(x - s * d, cy + hh), c.pal.icon, 1.6f);
    }
    hover_text(h, tr_noop("More Commands\xe2\x80\xa6"), true);
    if (h.clicked)
        ImGui::OpenPopup("nv_ribbon_more_menu");
    c.state.widgets.push_back({"nv_ribbon_more", r, true, open});

    // The group chosen in the menu opens its popup under the button in the next frame.
    const int active = memory->GetInt(active_id, 0);
    if (active > 0 && static_cast<std::size_t>(active) <= overflow.size()) {
        ImGui::OpenPopup(group_popup_id(*overflow[static_cast<std::size_t>(active) - 1]).c_str());
        memory->SetInt(active_id, 0);
    }
    place_popup_below(r, c.rtl);
    if (ImGui::BeginPopup("nv_ribbon_more_menu")) {
        for (std::size_t i = 0; i < overflow.size(); ++i) {
            const CatalogueGroup& group = *overflow[i];
            ImGui::PushID(static_cast<int>(i));
            const ImVec2 at = ImGui::GetCursorScreenPos();
            if (ImGui::Selectable("##row", false, 0, ImVec2(kMoreRowWidth, kMoreRowHeight))) {
                memory->SetInt(active_id, static_cast<int>(i) + 1);
                ImGui::CloseCurrentPopup();
            }
            const Rect row{{at.x, at.y}, {at.x + kMoreRowWidth, at.y + kMoreRowHeight}};
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const float icon_x = c.rtl ? row.max.x - 14 : row.min.x + 14;
            paint_icon(dl, box_at({icon_x, (row.min.y + row.max.y) / 2}, kIconBox), group.icon, c.pal.icon,
                       c.pal.icon_accent);
            const float w = text_width(kItemLabelSize, tr(group.key));
            const float tx = c.rtl ? row.max.x - 30 - w / 2 : row.min.x + 30 + w / 2;
            centred_text(dl, kItemLabelSize, {tx, (row.min.y + row.max.y) / 2}, c.pal.text, tr(group.key));
            c.state.widgets.push_back({"more:" + std::string(group.key), row, true, false});
            ImGui::PopID();
        }
        ImGui::EndPopup();
    }
    for (const CatalogueGroup* group : overflow) {
        if (holds_tip_menu(c.state, *group))
            ImGui::OpenPopup(group_popup_id(*group).c_str());
        draw_group_popup(c, *group, r);
    }
}

void draw_catalogue_body(AppState& state, ImDrawList* dl, const Palette& pal, const Rect& area, bool rtl,
                         std::string_view tab, std::span<const CatalogueGroup> groups)
{
    const LabelContext labels(tab);
    const RibbonInputs inputs = ribbon_inputs(state);
    std::vector<GroupWidths> widths;
    std::vector<std::string> keys;
    for (const CatalogueGroup& group : groups) {
        widths.push_back(catalogue_group_widths(group, measure_shown));
        keys.push_back(widths.back().key);
    }
    // Each tab and interface language keeps the step it chose, so the planner's hysteresis can hold
    // a plan while the window's edge is dragged near a threshold.
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const std::string layout_key = "nv_ribbon_layout/" + std::string(tab) + "/" + state.interface_language;
    const ImGuiID step_id = ImGui::GetID((layout_key + "/step").c_str());
    const ImGuiID active_id = ImGui::GetID((layout_key + "/more_active").c_str());
    const int stored = memory->GetInt(step_id, 0);
    const std::optional<std::size_t> previous =
        stored > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(stored - 1)) : std::nullopt;
    const RibbonFitPlan plan = plan_ribbon_fit(widths, collapse_order(tab, keys), previous, area.width(),
                                               kRibbonHysteresis);
    memory->SetInt(step_id, static_cast<int>(plan.step) + 1);

    dl->PushClipRect(im(area.min), im(area.max), true);
    ItemContext context{state, dl, pal, inputs, rtl};
    float cursor = rtl ? area.max.x : area.min.x;
    std::vector<const CatalogueGroup*> overflow;
    const float top = area.min.y;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const CatalogueGroup& group = groups[i];
        const RibbonGroupLevel level = plan.levels[i];
        if (level == RibbonGroupLevel::Overflow) {
            overflow.push_back(&group);
            continue;
        }
        const float w = group_width_at_level(widths[i], level) - kSeparatorShare;
        const Rect frame = rtl ? Rect{{cursor - w, top}, {cursor, top + kGroupContentHeight + 18}}
                               : Rect{{cursor, top}, {cursor + w, top + kGroupContentHeight + 18}};
        if (level == RibbonGroupLevel::Collapsed) {
            draw_collapsed_group(context, group, frame);
        } else {
            draw_group_items(context, group, level, rtl ? frame.max.x - kGroupPadding : frame.min.x + kGroupPadding,
                             top);
            centred_text(dl, kCaptionFontSize, {(frame.min.x + frame.max.x) / 2, top + kGroupCaptionY}, pal.caption,
                         tr(group.key));
            draw_launcher(context, group, frame);
            state.widgets.push_back({"group:" + std::string(group.key), frame, true, false});
        }
        const float separator = rtl ? frame.min.x - kGroupSpaceBeforeSeparator : frame.max.x + kGroupSpaceBeforeSeparator;
        dl->AddLine(ImVec2(separator, top + kGroupSeparatorTop), ImVec2(separator, top + kGroupSeparatorBottom),
                    pal.separator, 1);
        cursor = rtl ? cursor - w - kSeparatorShare : cursor + w + kSeparatorShare;
    }
    if (!overflow.empty()) {
        const float start = rtl ? cursor - 4 - kMoreButtonWidth : cursor + 4;
        const Rect more{{start, top}, {start + kMoreButtonWidth, top + kMoreButtonHeight}};
        draw_more_button(context, overflow, more, memory, active_id);
    } else {
        memory->SetInt(active_id, 0);
    }
    dl->PopClipRect();
}

// The user's groups of a tab, as catalogue groups of small buttons labelled by their commands' own
// labels; the texts stay owned by the record and the command table.
struct CustomGroups {
    std::vector<std::vector<CatalogueItem>> items;
    std::vector<CatalogueGroup> groups;
};

CustomGroups custom_groups(const AppState& state, const engine::TabCustomization& tab)
{
    CustomGroups out;
    out.items.reserve(tab.groups.size());
    for (const engine::GroupCustomization& group : tab.groups) {
        std::vector<CatalogueItem>& items = out.items.emplace_back();
        std::uint8_t column = 1;
        for (const std::string& id : group.commands) {
            const engine::CommandSpec* spec =
                state.session.commands ? engine::command_spec_by_id(*state.session.commands, id) : nullptr;
            CatalogueItem item;
            item.kind = CatalogueItemKind::SmallButton;
            item.label = spec ? spec->label : std::string_view(id);
            item.command = id;
            item.column = column;
            items.push_back(item);
            if (items.size() % 3 == 0)
                ++column;
        }
        out.groups.push_back(CatalogueGroup{group.name, "", "", "{}", items});
    }
    return out;
}

void draw_body(AppState& state, ImDrawList* dl, const Palette& pal, const Rect& area, bool rtl)
{
    const engine::RibbonCustomization record = saved_ribbon(state);
    const std::vector<engine::TabCustomization> entries = engine::ribbon_tabs(record);
    const auto entry = std::ranges::find(entries, state.ribbon_tab, &engine::TabCustomization::name);
    const bool has_entry = entry != entries.end();
    const CustomGroups mine = has_entry ? custom_groups(state, *entry) : CustomGroups{};
    // A tab the user made shows only its own groups; a built-in one shows its own first.
    std::vector<CatalogueGroup> listed;
    if (!has_entry || !entry->custom) {
        const auto built_in = catalogue_groups(state.ribbon_tab);
        listed.assign(built_in.begin(), built_in.end());
    }
    if (!listed.empty() || !mine.groups.empty() || (has_entry && entry->custom)) {
        listed.insert(listed.end(), mine.groups.begin(), mine.groups.end());
        draw_catalogue_body(state, dl, pal, area, rtl, state.ribbon_tab, listed);
        return;
    }
    const std::string tab = state.ribbon_tab;
    const std::string_view body = tab_has_body(tab) ? std::string_view(tab) : std::string_view("Home");
    const std::span<const std::string_view> keys = tab_group_keys(body);
    const RibbonInputs inputs = ribbon_inputs(state);

    std::vector<float> content, least;
    std::vector<std::optional<GroupRows>> rows;
    for (std::string_view key : keys) {
        rows.push_back(group_rows(body, key));
        content.push_back(rows.back() ? group_content_width(*rows.back()) : 0);
        least.push_back(group_min_width(text_width(kCaptionFontSize, tr(key)), group_has_launcher(body, key)));
    }

    // Scrolling stands in for the narrower group forms: the row slides under two arrows when the
    // groups at full size are wider than the window.
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID offset_id = ImGui::GetID((std::string("nv_ribbon_layout/") + std::string(body) + "/" +
                                            state.interface_language + "/offset").c_str());
    const std::vector<GroupBox> natural = place_groups(content, least, 0, 0, false);
    const float total = natural.empty() ? 0 : natural.back().separator_x + kGroupSpaceAfterSeparator;
    const float over = total - area.width();
    float offset = std::clamp(memory->GetFloat(offset_id, 0), 0.0f, std::max(over, 0.0f));

    const float lead = rtl ? area.max.x + offset : area.min.x - offset;
    const std::vector<GroupBox> groups = place_groups(content, least, lead, area.min.y, rtl);
    dl->PushClipRect(im(area.min), im(area.max), true);
    ItemContext context{state, dl, pal, inputs, rtl};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const GroupBox& g = groups[i];
        const float frame_lead = rtl ? g.frame.max.x : g.frame.min.x;
        if (rows[i]) {
            const float top = g.frame.min.y;
            const std::vector<Rect> first = place_item_row(rows[i]->first, frame_lead, top, rtl);
            const std::vector<Rect> second =
                place_item_row(rows[i]->second, frame_lead, top + kItemRowHeight + kGapBetweenRows, rtl);
            for (std::size_t k = 0; k < first.size(); ++k)
                draw_item(context, rows[i]->first[k], first[k]);
            for (std::size_t k = 0; k < second.size(); ++k)
                draw_item(context, rows[i]->second[k], second[k]);
        }
        centred_text(dl, kCaptionFontSize, {(g.frame.min.x + g.frame.max.x) / 2, g.frame.min.y + kGroupCaptionY},
                     pal.caption, tr(keys[i]));
        dl->AddLine(ImVec2(g.separator_x, g.frame.min.y + kGroupSeparatorTop),
                    ImVec2(g.separator_x, g.frame.min.y + kGroupSeparatorBottom), pal.separator, 1);
        state.widgets.push_back({"group:" + std::string(keys[i]), g.frame, true, false});
    }
    dl->PopClipRect();

    if (over > 1) {
        const bool hovered = ImGui::IsMouseHoveringRect(im(area.min), im(area.max), false);
        const ImGuiIO& io = ImGui::GetIO();
        if (hovered && (io.MouseWheel != 0 || io.MouseWheelH != 0))
            offset -= (io.MouseWheel + io.MouseWheelH) * 48;
        // The start arrow sits at the leading edge, the end arrow at the trailing one.
        const Rect lead_edge = rtl ? Rect{{area.max.x - kScrollArrowWidth, area.min.y}, area.max}
                                   : Rect{area.min, {area.min.x + kScrollArrowWidth, area.max.y}};
        const Rect trail_edge = rtl ? Rect{area.min, {area.min.x + kScrollArrowWidth, area.max.y}}
                                    : Rect{{area.max.x - kScrollArrowWidth, area.min.y}, area.max};
        auto arrow = [&](const Rect& r, std::string_view glyph, std::string_view label) {
            const Hit h = hit_area(label, r);
            dl->AddRectFilled(im(r.min), im(r.max), h.hovered ? pal.hover : pal.ribbon);
            centred_text(dl, 18, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, pal.text, glyph);
            hover_text(h, label, true);
            return h.clicked;
        };
        constexpr std::string_view kLeft = "\xe2\x80\xb9", kRight = "\xe2\x80\xba";
        const std::string_view back_label = rtl ? tr_noop("Scroll ribbon right") : tr_noop("Scroll ribbon left");
        const std::string_view on_label = rtl ? tr_noop("Scroll ribbon left") : tr_noop("Scroll ribbon right");
        if (offset > 1 && arrow(lead_edge, rtl ? kRight : kLeft, back_label))
            offset -= kScrollStep;
        if (over - offset > 1 && arrow(trail_edge, rtl ? kLeft : kRight, on_label))
            offset += kScrollStep;
        offset = std::clamp(offset, 0.0f, over);
    } else {
        offset = 0;
    }
    memory->SetFloat(offset_id, offset);
}

}

bool is_command_enabled(const AppState& state, std::string_view id)
{
    return unavailable_reason(state, id).empty();
}

bool is_entry_enabled(const AppState& state, std::string_view id, const json::Value& params)
{
    return unavailable_reason(state, id, params).empty();
}

bool is_entry_enabled(const AppState& state, std::string_view id, std::string_view params_json)
{
    return item_enabled(state, id, params_json);
}

std::string_view unavailable_reason(const AppState& state, std::string_view id, const json::Value& params)
{
    if (const InterfaceCommandSpec* command = interface_command(id); command && command->takes && !command->takes(params))
        return tr_noop("Not available in this version");
    return unavailable_reason(state, id);
}

std::string_view unavailable_reason(const AppState& state, std::string_view id)
{
    if (const InterfaceCommandSpec* command = interface_command(id))
        return interface_command_unavailable(state, *command).value_or(std::string_view());
    const engine::CommandSpec* spec =
        state.session.commands ? engine::command_spec_by_id(*state.session.commands, id) : nullptr;
    if (!spec)
        return tr_noop("Not available in this version");
    if (spec->availability) {
        if (const engine::AvailabilityReason reason = spec->availability(state.session))
            return *reason;
    }
    return {};
}

bool state_flag(const AppState& state, std::string_view key)
{
    if (key.starts_with('!'))
        return !state_flag(state, key.substr(1));
    if (const std::optional<bool> object = object_state_flag(state.session, key))
        return *object;
    if (key == "picture.cropMode")
        return crop_target(state).has_value();
    if (key == "textBox.linkPending")
        return text_box_link_pending(state);
    const engine::ViewState& view = state.session.view;
    const auto suffix = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (!key.starts_with(prefix))
            return std::nullopt;
        return key.substr(prefix.size());
    };
    if (auto flag = suffix("view.")) {
        struct Flag {
            std::string_view name;
            bool engine::ViewState::*member;
        };
        static constexpr Flag kFlags[] = {
            {"readMode", &engine::ViewState::readMode},
            {"focusMode", &engine::ViewState::focusMode},
            {"ruler", &engine::ViewState::ruler},
            {"gridlines", &engine::ViewState::gridlines},
            {"tableGridlines", &engine::ViewState::tableGridlines},
            {"navPane", &engine::ViewState::navPane},
            {"commentsPane", &engine::ViewState::commentsPane},
            {"accessibilityPane", &engine::ViewState::accessibilityPane},
            {"altTextPane", &engine::ViewState::altTextPane},
            {"multiPage", &engine::ViewState::multiPage},
            {"darkMode", &engine::ViewState::darkMode},
            {"showMarkup", &engine::ViewState::showMarkup},
            {"hideInk", &engine::ViewState::hideInk},
            {"hideWhiteSpace", &engine::ViewState::hideWhiteSpace},
            {"designMode", &engine::ViewState::designMode},
            {"fullScreen", &engine::ViewState::fullScreen},
        };
        for (const Flag& f : kFlags) {
            if (f.name == *flag)
                return view.*f.member;
        }
        return false;
    }
    if (auto mode = suffix("mode.")) {
        // Reading mode stands over the view it came from, so none of the others shows as current.
        if (view.readMode)
            return false;
        static constexpr std::pair<std::string_view, engine::ViewMode> kModes[] = {
            {"print", engine::ViewMode::Print}, {"web", engine::ViewMode::Web},
            {"draft", engine::ViewMode::Draft}, {"outline", engine::ViewMode::Outline},
            {"plain", engine::ViewMode::Plain},
        };
        for (const auto& [name, value] : kModes) {
            if (name == *mode)
                return view.mode == value;
        }
        return false;
    }
    if (auto irab = suffix("irab.")) {
        const engine::IrabPrefs& prefs = state.session.options.irab;
        static constexpr std::string_view kLayers[] = {"layer.parts", "layer.roles", "layer.both"};
        for (std::size_t i = 0; i < std::size(kLayers); ++i) {
            if (*irab == kLayers[i])
                return prefs.layer == static_cast<engine::IrabLayer>(i);
        }
        return *irab == "on" ? prefs.on : *irab == "legend" ? prefs.legend : *irab == "panel" && prefs.panel;
    }
    if (auto fit = suffix("fit."))
        return view.fit == *fit;
    if (auto numeral = suffix("numeral."))
        return view.numeral == *numeral;
    if (auto level = suffix("outline.level")) {
        if (*level == "All")
            return view.outline.showLevel == 0;
        return level->size() == 1 && view.outline.showLevel == static_cast<std::uint8_t>((*level)[0] - '0');
    }
    if (key == "outline.showFormatting")
        return !view.outline.hideFormatting;
    if (key == "outline.firstLineOnly")
        return view.outline.firstLineOnly;
    if (key == "document.trackRevisions")
        return state.session.document.settings->trackChanges;
    if (key == "para.rtl" || key == "para.ltr")
        return caret_paragraph_state(state.session).rtl == (key == "para.rtl");
    if (auto reading = suffix("reading.")) {
        static constexpr std::pair<std::string_view, engine::ReadingMode> kModes[] = {
            {"off", engine::ReadingMode::Off}, {"auto", engine::ReadingMode::Auto},
            {"custom", engine::ReadingMode::Custom}};
        const engine::ReadingMode mode = engine::reading_colour_pref(state.session.document).mode;
        for (const auto& [name, value] : kModes) {
            if (name == *reading)
                return mode == value;
        }
        return false;
    }
    // The page setup at the caret: what the Layout tab's menus and the menu bar check.
    if (auto orientation = suffix("orientation."))
        return engine::section_at_caret(state.session).landscape == (*orientation == "landscape");
    if (auto margins = suffix("margins."))
        return engine::margins_preset_name(state.session) == std::optional<std::string_view>(*margins);
    if (auto columns = suffix("columns."))
        return engine::columns_state_name(state.session) == std::optional<std::string_view>(*columns);
    if (auto direction = suffix("textDirection."))
        return json::enum_name(engine::text_direction_at_caret(state.session)) == *direction;
    if (auto theme = suffix("theme.")) {
        const json::Value* kept = state.ui.kept.get("theme");
        const std::string_view name = kept && kept->is_string() ? kept->str() : std::string_view("light");
        return base::to_ascii_lower(name) == *theme;
    }
    if (auto lang = suffix("lang.")) {
        const json::Value format = engine::formatting_state_json(state.session);
        const json::Value* v = format.is_object() ? format.get("lang") : nullptr;
        return v && v->is_string() && base::to_ascii_lower(v->str()) == base::to_ascii_lower(*lang);
    }
    if (auto format_key = suffix("format.")) {
        const json::Value format = engine::formatting_state_json(state.session);
        const json::Value* v = format.is_object() ? format.get(*format_key) : nullptr;
        return v && v->is_bool() && v->boolean();
    }
    return false;
}

std::optional<std::string> layout_choice_key(std::string_view command, const json::Value& params)
{
    const auto text = [&](std::string_view name) -> std::optional<std::string_view> {
        const json::Value* v = params.is_object() ? params.get(name) : nullptr;
        return v && v->is_string() ? std::optional<std::string_view>(v->str()) : std::nullopt;
    };
    if (command == "layout.margins") {
        if (auto preset = text("preset"))
            return "margins." + std::string(*preset);
    } else if (command == "layout.orientation") {
        if (auto value = text("value"))
            return "orientation." + std::string(*value);
    } else if (command == "layout.textDirection") {
        if (auto value = text("value"))
            return "textDirection." + std::string(*value);
    } else if (command == "layout.columns") {
        if (auto preset = text("preset"))
            return "columns." + std::string(*preset);
        const json::Value* count = params.is_object() ? params.get("count") : nullptr;
        static constexpr std::string_view kCounts[] = {"one", "two", "three"};
        if (count && count->is_number()) {
            const double n = count->as_f64().value_or(0);
            if (n >= 1 && n <= 3 && n == std::floor(n))
                return "columns." + std::string(kCounts[static_cast<std::size_t>(n) - 1]);
        }
    }
    return std::nullopt;
}

ParagraphState caret_paragraph_state(const engine::Session& session)
{
    const doc::ResolvedParaFormat format = engine::caret_para_format(session);
    const engine::ListLevelInfo list = engine::numbering_level_info(*session.document.numbering, format.numbering);
    ParagraphState out;
    out.bulleted = list.bullet;
    out.numbered = list.numbered;
    out.multilevel = list.multilevel;
    out.rtl = format.bidi;
    out.alignment = physical_alignment(static_cast<std::uint8_t>(format.align), format.bidi);
    return out;
}

RibbonInputs ribbon_inputs(const AppState& state)
{
    RibbonInputs inputs;
    inputs.format_state = engine::formatting_state_json(state.session);
    inputs.paragraph = caret_paragraph_state(state.session);
    inputs.marks = state.session.view.marks;
    return inputs;
}

bool interface_is_rtl(const AppState& state) { return state.interface_language == "ar"; }

bool ribbon_collapsed(const AppState& state)
{
    const json::Value* v = state.ui.kept.get("ribbonCollapsed");
    return v && v->is_bool() && v->boolean();
}

std::optional<TabResult> ribbon_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id == "ui.tab") {
        const json::Value* tab = params.is_object() ? params.get("tab") : nullptr;
        const std::string name = tab && tab->is_string() ? std::string(tab->str()) : std::string("Home");
        if (name == "File") {
            state.backstage = true;
        } else {
            state.ribbon_tab = name;
            state.backstage = false;
        }
        return TabResult(json::Value::object({{"tab", state.ribbon_tab}}));
    }
    if (auto layout = menu_bar_command(state, id, params))
        return layout;
    if (id == "ui.collapseRibbon") {
        const bool collapsed = !ribbon_collapsed(state);
        state.ui.kept.set("ribbonCollapsed", json::Value(collapsed));
        return TabResult(json::Value::object({{"collapsed", collapsed}}));
    }
    return std::nullopt;
}

void ribbon_escape_input(AppState& state, std::vector<InputEvent>& events)
{
    const ImGuiContext& g = *GImGui;
    const ImGuiWindow* ribbon = ImGui::FindWindowByName("calvera_ribbon");
    if (ribbon == nullptr || g.OpenPopupStack.empty())
        return;
    // The bottom popup of the stack is a dropdown of the ribbon when the ribbon's window (or a
    // window inside it) began it; the page's context menu and the dialogs' popups keep their Escape.
    const ImGuiWindow* owner = g.OpenPopupStack[0].Window ? g.OpenPopupStack[0].Window->ParentWindow : nullptr;
    while (owner != nullptr && owner != ribbon)
        owner = owner->ParentWindow;
    if (owner != ribbon)
        return;
    const auto is_escape = [](const InputEvent& e) {
        const auto* key = std::get_if<KeyEvent>(&e);
        return key && key->pressed && key->key.name == "Escape";
    };
    const bool escape = ImGui::IsKeyPressed(ImGuiKey_Escape, false) || std::ranges::any_of(events, is_escape);
    if (!escape)
        return;
    std::erase_if(events, is_escape);
    // Closing from the bottom closes the submenus above it; a hovered gallery entry's preview ends
    // with its menu, as the gallery no longer asks for it.
    ImGui::ClosePopupToLevel(0, true);
    state.canvas_focus_request = true;
}

float draw_ribbon(AppState& state, float window_width, float top)
{
    state.widgets.clear();
    const bool rtl = interface_is_rtl(state);
    const Palette pal = palette(interface_is_dark(state));
    const bool collapsed = ribbon_collapsed(state);
    const float height = kTabRowHeight + (collapsed ? 0 : kRibbonHeight);
    const float row_end = top + kTabRowHeight, bottom = top + height;

    const bool open = begin_band_window("calvera_ribbon", ImVec2(0, top), ImVec2(window_width, height));
    if (open) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(0, top), ImVec2(window_width, row_end), pal.tab_row);
        if (!collapsed) {
            dl->AddRectFilled(ImVec2(0, row_end), ImVec2(window_width, bottom), pal.ribbon);
            dl->AddLine(ImVec2(0, bottom - 0.5f), ImVec2(window_width, bottom - 0.5f), pal.border, 1);
        }
        draw_tab_strip(state, dl, pal, window_width, top, rtl);
        if (!collapsed) {
            const Rect body{{kRibbonMarginX, row_end + kRibbonMarginY},
                            {window_width - kRibbonMarginX, bottom - kRibbonMarginY}};
            draw_body(state, dl, pal, body, rtl);
        }
    }
    end_band_window();
    // A menu chosen by its key tip opens in the frame after the choice or not at all: one whose item
    // is not drawn (its group collapsed or behind "More") must not open later by surprise.
    if (!state.keytips.open_menu.empty() && state.keytips.phase == KeyTipPhase::Off)
        state.keytips.open_menu_frames += 1;
    if (state.keytips.open_menu_frames > 1) {
        state.keytips.open_menu.clear();
        state.keytips.open_menu_frames = 0;
    }
    return height;
}

std::uint32_t ribbon_fill(bool dark)
{
    return palette(dark).ribbon;
}

std::uint32_t ribbon_tab_row_fill(bool dark) { return palette(dark).tab_row; }

std::uint32_t ribbon_border_colour(bool dark) { return palette(dark).border; }

std::uint32_t ribbon_caption_colour(bool dark)
{
    return palette(dark).caption;
}

void run_ribbon_command(AppState& state, std::string_view id, const json::Value& params)
{
    ++t_ribbon_command_count;
    // A command that needs what only its dialog asks for opens that dialog, as the engine's own
    // launchers ask for theirs; run bare, it would only refuse its parameters.
    std::optional<std::string_view> dialog = dialog_for_command(id, params);
    // Inserting a file's text needs the file first; the file chooser asks for it.
    if (!dialog && id == "insert.textFromFile" && (!params.is_object() || !params.get("path")))
        dialog = "insertFile";
    if (dialog) {
        state.session.interface_requests.push_back(dialog_request(id, *dialog));
        return;
    }
    // Failures reach the status line through the notices; the ribbon itself shows nothing.
    if (auto result = dispatch_command(state, id, params); !result)
        state.notices.push_back(result.error());
    if (!id.starts_with("ui."))
        state.canvas_focus_request = true;
}

}
