#include "ui/ribbon/ribbon_internal.h"

#include "engine/cmd/file/agents.h"
#include "ui/dialogs/table/insert_table.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/irab_learning_picker.h"
#include "ui/ribbon/colour_gallery.h"
#include "ui/ribbon/text_effect_menus.h"
#include "ui/ribbon/menu_bar_forms.h"
#include "ui/ribbon/menu_entries.h"
#include "ui/ribbon/reading_colours_popup.h"
#include "ui/ribbon/shape_menu.h"
#include "ui/ribbon/smart_art_menus.h"
#include "ui/ribbon/symbol_bullet_menus.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/ui_text.h"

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

using namespace ribbon_detail;

namespace {

thread_local std::string_view t_label_context;

std::string_view tr_label(std::string_view key)
{
    return t_label_context.empty() ? tr(key) : tr_in_context(t_label_context, key);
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

}

namespace ribbon_detail {

LabelContext::LabelContext(std::string_view tab) : m_saved(t_label_context)
{
    t_label_context = tab == "Equation" ? std::string_view("math") : std::string_view();
}

LabelContext::~LabelContext() { t_label_context = m_saved; }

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

void place_popup_below(const Rect& anchor, bool rtl)
{
    ImGui::SetNextWindowPos(ImVec2(rtl ? anchor.max.x : anchor.min.x, anchor.max.y), ImGuiCond_Appearing,
                            ImVec2(rtl ? 1.0f : 0.0f, 0));
}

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

}
