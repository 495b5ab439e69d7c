#include "ui/dialogs/insert/icons_dialog.h"

#include "engine/cmd/insert/icons.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/insert/library_icon_painter.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <string>

namespace calvera::ui {

namespace {

constexpr float kContentWidth = 560;
constexpr float kResultsHeight = 300;
constexpr float kGap = 4;            // between the rows of the dialog, and between category buttons
constexpr float kCell = 56;
constexpr float kCellSpacing = 6;    // across and down
constexpr float kIconInset = 12;     // from every side of a cell

// The category buttons' captions, in the library's order; translated when shown, stored in English.
constexpr std::array<std::string_view, 10> kCategoryCaptions = {
    tr_noop("Arrows"), tr_noop("Communication"), tr_noop("Office"),  tr_noop("People"),     tr_noop("Nature"),
    tr_noop("Weather"), tr_noop("Shapes"),       tr_noop("Symbols"), tr_noop("Technology"), tr_noop("Transport"),
};
static_assert(kCategoryCaptions.size() == render::kIconCategoryNames.size());

std::string shaped(std::string_view text, bool rtl)
{
    const std::string label = widget_label(text, rtl);
    return label.substr(0, label.find("###"));
}

// Places items of the given widths from the cursor as `wrap_slots` lays them out; `draw` draws
// item i at the cursor it is given. Leaves the cursor below the last line.
template <typename Draw>
void wrapping_row(std::span<const float> widths, float item_height, float available, float spacing_x, float spacing_y,
                  bool rtl, Draw draw)
{
    const ImVec2 start = ImGui::GetCursorPos();
    const std::vector<WrapSlot> slots = wrap_slots(widths, available, spacing_x, rtl);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        ImGui::SetCursorPos(ImVec2(start.x + slots[i].x, start.y + static_cast<float>(slots[i].line) * (item_height + spacing_y)));
        draw(i);
        lines = std::max(lines, slots[i].line + 1);
    }
    ImGui::SetCursorPos(ImVec2(start.x, start.y + static_cast<float>(lines) * (item_height + spacing_y) -
                                             (lines > 0 ? spacing_y : 0)));
    ImGui::Dummy(ImVec2(0, 0));
}

void category_buttons(AppState& state, json::Value& form, bool rtl, const ThemePalette& palette)
{
    const std::string category = json_string_or_empty(form, "category");
    std::vector<std::string> captions{shaped(tr("All"), rtl)};
    for (std::string_view caption : kCategoryCaptions)
        captions.push_back(shaped(tr(caption), rtl));
    const float padding = ImGui::GetStyle().FramePadding.x * 2;
    std::vector<float> widths;
    for (const std::string& caption : captions)
        widths.push_back(ImGui::CalcTextSize(caption.c_str()).x + padding);
    wrapping_row(widths, ImGui::GetFrameHeight(), kContentWidth, kGap, kGap, rtl, [&](std::size_t i) {
        // "All" stands for the empty text; the others for their English names exactly, so a text
        // that only filters like a category ("weather") leaves every button unselected.
        const std::string_view value = i == 0 ? std::string_view() : render::kIconCategoryNames[i - 1];
        const std::string id = "ic.category." + std::string(i == 0 ? std::string_view("All") : value);
        const bool on = category == value;
        if (on) {
            ImGui::PushStyleColor(ImGuiCol_Button, palette.accent_tint);
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, palette.accent_tint);
            ImGui::PushStyleColor(ImGuiCol_Border, palette.accent);
        }
        if (ImGui::Button((captions[i] + "###" + id).c_str()))
            form.set("category", value);
        if (on)
            ImGui::PopStyleColor(3);
        record_form_control(state, id, true, on);
    });
}

// One 56 px square per icon; true when an icon was double-clicked (it is selected as well).
bool icon_cells(AppState& state, json::Value& form, const std::vector<const render::IconRecord*>& icons, bool rtl,
                const ThemePalette& palette)
{
    std::string selected = json_string_or_empty(form, "selected");
    const std::vector<float> widths(icons.size(), kCell);
    const float available = std::max(kCell, ImGui::GetContentRegionAvail().x);
    bool activate = false;
    wrapping_row(widths, kCell, available, kCellSpacing, kCellSpacing, rtl, [&](std::size_t i) {
        const render::IconRecord& icon = *icons[i];
        const std::string id = "ic.cell." + std::string(icon.name);
        const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(kCell, kCell));
        const bool hovered = ImGui::IsItemHovered();
        const bool twice = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
        if (clicked || twice) {
            selected = icon.name;
            form.set("selected", icon.name);
        }
        activate = activate || twice;
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        ImDrawList* list = ImGui::GetWindowDrawList();
        if (icon.name == selected) {
            list->AddRectFilled(lo, hi, palette.accent_tint, 4);
            list->AddRect(lo, hi, palette.accent, 4, 0, 1.5f);
        } else if (hovered) {
            list->AddRectFilled(lo, hi, palette.hover_fill, 4);
            list->AddRect(lo, hi, palette.border, 4, 0, 1);
        } else {
            list->AddRect(lo, hi, palette.border, 4, 0, 1);
        }
        paint_library_icon(list, Rect{{lo.x + kIconInset, lo.y + kIconInset}, {lo.x + kCell - kIconInset, lo.y + kCell - kIconInset}},
                           icon.name, palette.text);
        // Only what the scroll area shows can be pointed at.
        if (ImGui::IsItemVisible())
            record_form_control(state, id, true, icon.name == selected);
        if (hovered)
            ImGui::SetTooltip("%s", std::string(icon.label).c_str());
    });
    return activate;
}

}

std::vector<WrapSlot> wrap_slots(std::span<const float> widths, float available, float spacing, bool rtl)
{
    std::vector<WrapSlot> slots;
    slots.reserve(widths.size());
    float x = 0;
    std::size_t line = 0;
    for (const float width : widths) {
        // A line always takes its first item, even one wider than the row.
        if (x > 0 && x + width > available) {
            ++line;
            x = 0;
        }
        slots.push_back({rtl ? available - x - width : x, line});
        x += width + spacing;
    }
    return slots;
}

std::vector<const render::IconRecord*> icons_dialog_results(const json::Value& form)
{
    return engine::search_icons(json_string_or_empty(form, "query"),
                                engine::icon_category_named(json_string_or_empty(form, "category")));
}

std::string_view icons_dialog_selected_name(const json::Value& form)
{
    const render::IconRecord* icon = render::find_icon(json_string_or_empty(form, "selected"));
    return icon ? icon->label : std::string_view();
}

Dialog icons_dialog_open()
{
    return Dialog{"icons", json::Value::object({{"query", ""}, {"category", ""}, {"selected", ""}}), json::Value::object()};
}

bool icons_dialog_insert(AppState& state, const Dialog& dialog)
{
    const std::string selected = json_string_or_empty(dialog.form, "selected");
    if (selected.empty())
        return false;
    // A refused insertion (a protected document) closes the dialog all the same: the command's
    // own message is what the user sees of it.
    (void)dispatch_command(state, "insert.icon", json::Value::object({{"id", selected}}));
    return true;
}

bool icons_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    const ThemePalette palette = current_palette(state);

    // Typing always goes to the search, except while another control is being pressed.
    if (!ImGui::IsAnyItemActive())
        ImGui::SetKeyboardFocusHere();
    std::string query = json_string_or_empty(form, "query");
    ImGui::SetNextItemWidth(kContentWidth);
    if (ImGui::InputTextWithHint("##ic.query", form_hint(tr_noop("Search icons")).c_str(), &query))
        form.set("query", query);
    record_form_control(state, "ic.query", true);

    ImGui::Dummy(ImVec2(0, kGap));
    category_buttons(state, form, rtl, palette);
    ImGui::Dummy(ImVec2(0, kGap));

    const std::vector<const render::IconRecord*> icons = icons_dialog_results(form);
    bool activate = false;
    ImGui::BeginChild("ic.results", ImVec2(kContentWidth, kResultsHeight), false);
    if (icons.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, palette.text_muted);
        form_label(tr_noop("No icons match your search."));
        ImGui::PopStyleColor();
        record_form_control(state, "ic.empty", true);
    } else {
        activate = icon_cells(state, form, icons, rtl, palette);
    }
    ImGui::EndChild();
    record_form_control(state, "ic.results", true);

    ImGui::Dummy(ImVec2(0, kGap));
    ImGui::PushStyleColor(ImGuiCol_Text, palette.text_muted);
    form_text(icons_dialog_selected_name(form));
    ImGui::PopStyleColor();
    record_form_control(state, "ic.name", true);

    const DialogButtons buttons = form_ok_cancel(state, "ic", true, tr_noop("Insert"));
    // The search field holds the keyboard, so the row's own keys are taken here.
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if ((buttons.confirm || activate || enter) && icons_dialog_insert(state, dialog))
        return true;
    return buttons.cancel || escape;
}

}
