#include "ui/dialogs/objects/smartart_dialog.h"

#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr std::array<SmartArtLayoutRow, 8> kLayouts = {{
    {tr_noop("Basic List"), "List", tr_noop("Shows items of equal weight as blocks in rows."), "basicList"},
    {tr_noop("Basic Process"), "Process", tr_noop("Shows steps in order, left to right, with arrows between them."), "process"},
    {tr_noop("Basic Cycle"), "Cycle", tr_noop("Shows steps that repeat, around a circle."), "cycle"},
    {tr_noop("Hierarchy"), "Hierarchy", tr_noop("Shows a tree: each item below the item it belongs to."), "hierarchy"},
    {tr_noop("Basic Pyramid"), "Pyramid", tr_noop("Shows parts that build on each other, largest at the bottom."), "pyramid"},
    {tr_noop("Basic Radial"), "Relationship", tr_noop("Shows items around a central idea: the first item is the centre."), "radial"},
    {tr_noop("Basic Matrix"), "Matrix", tr_noop("Shows parts of a whole as quadrants."), "matrix"},
    {tr_noop("Basic Venn"), "Relationship", tr_noop("Shows overlapping ideas as overlapping circles."), "venn"},
}};

constexpr std::array<std::string_view, 8> kCategories = {
    tr_noop("All"),     tr_noop("List"),         tr_noop("Process"), tr_noop("Cycle"),
    tr_noop("Hierarchy"), tr_noop("Relationship"), tr_noop("Matrix"),  tr_noop("Pyramid"),
};

// A translated text as the toolkit draws it: shaped, without the id part of a widget label.
std::string shaped(std::string_view text, bool rtl)
{
    const std::string label = widget_label(text, rtl);
    return label.substr(0, label.find("###"));
}

std::size_t layout_of(const json::Value& form)
{
    const json::Value* v = form.get("layout");
    return v && v->is_u64() && v->u64() < kLayouts.size() ? static_cast<std::size_t>(v->u64()) : 0;
}

// A small picture of a layout inside [lo, hi]: blocks, arrows, circles, a tree, a pyramid, a hub,
// quadrants or overlapping circles, in `ink`.
void draw_thumbnail(ImDrawList* dl, std::size_t layout, ImVec2 lo, ImVec2 hi, ImU32 ink)
{
    const float w = hi.x - lo.x, h = hi.y - lo.y;
    const ImVec2 c(lo.x + w / 2, lo.y + h / 2);
    const float r = std::min(w, h);
    const auto box = [&](float x0, float y0, float x1, float y1) {
        dl->AddRectFilled(ImVec2(lo.x + w * x0, lo.y + h * y0), ImVec2(lo.x + w * x1, lo.y + h * y1), ink, r * 0.03f);
    };
    switch (layout) {
    case 0:
        box(0.05f, 0.15f, 0.3f, 0.45f), box(0.375f, 0.15f, 0.625f, 0.45f), box(0.7f, 0.15f, 0.95f, 0.45f);
        box(0.2f, 0.55f, 0.45f, 0.85f), box(0.55f, 0.55f, 0.8f, 0.85f);
        break;
    case 1:
        for (int i = 0; i < 3; ++i) {
            const float x = 0.04f + 0.34f * static_cast<float>(i);
            box(x, 0.35f, x + 0.22f, 0.65f);
            if (i < 2) {
                const ImVec2 a(lo.x + w * (x + 0.25f), lo.y + h * 0.42f), b(lo.x + w * (x + 0.25f), lo.y + h * 0.58f);
                dl->AddTriangleFilled(a, b, ImVec2(lo.x + w * (x + 0.32f), lo.y + h * 0.5f), ink);
            }
        }
        break;
    case 2:
        dl->AddCircle(c, r * 0.32f, ink, 32, std::max(1.5f, r * 0.03f));
        for (int i = 0; i < 5; ++i) {
            const float t = static_cast<float>(i) * 6.2831853f / 5 - 1.5707963f;
            dl->AddCircleFilled(ImVec2(c.x + std::cos(t) * r * 0.32f, c.y + std::sin(t) * r * 0.32f), r * 0.11f, ink);
        }
        break;
    case 3:
        box(0.38f, 0.08f, 0.62f, 0.3f);
        box(0.12f, 0.62f, 0.36f, 0.84f), box(0.64f, 0.62f, 0.88f, 0.84f);
        dl->AddLine(ImVec2(c.x, lo.y + h * 0.3f), ImVec2(c.x, lo.y + h * 0.46f), ink, 1.5f);
        dl->AddLine(ImVec2(lo.x + w * 0.24f, lo.y + h * 0.46f), ImVec2(lo.x + w * 0.76f, lo.y + h * 0.46f), ink, 1.5f);
        dl->AddLine(ImVec2(lo.x + w * 0.24f, lo.y + h * 0.46f), ImVec2(lo.x + w * 0.24f, lo.y + h * 0.62f), ink, 1.5f);
        dl->AddLine(ImVec2(lo.x + w * 0.76f, lo.y + h * 0.46f), ImVec2(lo.x + w * 0.76f, lo.y + h * 0.62f), ink, 1.5f);
        break;
    case 4:
        for (int i = 0; i < 3; ++i) {
            const float y0 = 0.1f + 0.27f * static_cast<float>(i), y1 = y0 + 0.24f;
            const float half0 = 0.42f * (y0 - 0.1f) / 0.8f + 0.04f, half1 = 0.42f * (y1 - 0.1f) / 0.8f + 0.04f;
            dl->AddQuadFilled(ImVec2(c.x - w * half0, lo.y + h * y0), ImVec2(c.x + w * half0, lo.y + h * y0),
                              ImVec2(c.x + w * half1, lo.y + h * y1), ImVec2(c.x - w * half1, lo.y + h * y1), ink);
        }
        break;
    case 5:
        dl->AddCircleFilled(c, r * 0.16f, ink);
        for (int i = 0; i < 4; ++i) {
            const float t = static_cast<float>(i) * 1.5707963f - 1.5707963f;
            const ImVec2 p(c.x + std::cos(t) * r * 0.36f, c.y + std::sin(t) * r * 0.36f);
            dl->AddLine(c, p, ink, 1.5f);
            dl->AddCircleFilled(p, r * 0.1f, ink);
        }
        break;
    case 6:
        box(0.2f, 0.08f, 0.49f, 0.48f), box(0.51f, 0.08f, 0.8f, 0.48f);
        box(0.2f, 0.52f, 0.49f, 0.92f), box(0.51f, 0.52f, 0.8f, 0.92f);
        break;
    default:
        dl->AddCircle(ImVec2(c.x - r * 0.14f, c.y), r * 0.28f, ink, 40, std::max(1.5f, r * 0.03f));
        dl->AddCircle(ImVec2(c.x + r * 0.14f, c.y), r * 0.28f, ink, 40, std::max(1.5f, r * 0.03f));
        break;
    }
}

}

const std::array<SmartArtLayoutRow, 8>& smartart_layouts() { return kLayouts; }
const std::array<std::string_view, 8>& smartart_categories() { return kCategories; }

std::vector<std::size_t> smartart_layouts_of(std::string_view category)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < kLayouts.size(); ++i)
        if (category == "All" || kLayouts[i].category == category)
            out.push_back(i);
    return out;
}

void smartart_choose_category(json::Value& form, std::string_view category)
{
    form.set("category", category);
    const std::vector<std::size_t> listed = smartart_layouts_of(category);
    if (!listed.empty() && std::find(listed.begin(), listed.end(), layout_of(form)) == listed.end())
        form.set("layout", static_cast<std::uint64_t>(listed.front()));
}

Dialog smartart_dialog_open()
{
    return Dialog{"insertSmartArt", json::Value::object({{"category", "All"}, {"layout", std::uint64_t{0}}}), json::Value::object()};
}

bool smartart_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    const ThemePalette palette = current_palette(state);
    const std::string category = json_string_or_empty(form, "category");
    const std::size_t layout = layout_of(form);
    bool activate = false;
    const auto categories = [&] {
        ImGui::BeginGroup();
        for (std::string_view name : kCategories) {
            const std::string id = "sa.category." + std::string(name);
            if (ImGui::Selectable((widget_label(tr(name), rtl) + "###" + id).c_str(), name == category, 0, ImVec2(120, 0)))
                smartart_choose_category(form, name);
            record_form_control(state, id, true, name == category);
        }
        ImGui::EndGroup();
    };
    const auto tiles = [&] {
        ImGui::BeginChild("smart_art_layouts", ImVec2(304, 200), false);
        const std::vector<std::size_t> listed = smartart_layouts_of(category.empty() ? "All" : category);
        const float tile = 66;
        for (std::size_t n = 0; n < listed.size(); ++n) {
            const std::size_t i = listed[n];
            if (n % 4 != 0)
                ImGui::SameLine(0, 8);
            // In Arabic the first tile stands at the right of its row.
            const std::size_t column = n % 4;
            const float x = rtl ? (3 - static_cast<float>(column)) * (tile + 8) : static_cast<float>(column) * (tile + 8);
            ImGui::SetCursorPosX(x);
            const std::string id = "sa.layout." + std::string(kLayouts[i].key);
            const bool clicked = ImGui::Selectable(("###" + id).c_str(), i == layout, ImGuiSelectableFlags_AllowDoubleClick,
                                                   ImVec2(tile, tile));
            if (clicked) {
                form.set("layout", static_cast<std::uint64_t>(i));
                activate = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            }
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            draw_thumbnail(ImGui::GetWindowDrawList(), i, ImVec2(lo.x + 8, lo.y + 8), ImVec2(hi.x - 8, hi.y - 8), palette.accent);
            record_form_control(state, id, true, i == layout);
            if (ImGui::IsItemHovered())
                show_tooltip(tr(kLayouts[i].name), rtl);
        }
        ImGui::EndChild();
    };
    const auto preview = [&] {
        ImGui::BeginGroup();
        ImGui::Dummy(ImVec2(200, 150));
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(lo, hi, palette.input_fill, 4);
        dl->AddRect(lo, hi, palette.border, 4, 0, 1);
        draw_thumbnail(dl, layout, ImVec2(lo.x + 10, lo.y + 10), ImVec2(hi.x - 10, hi.y - 10), palette.accent);
        record_form_control(state, "sa.preview", true);
        ImGui::Dummy(ImVec2(0, 6));
        // The name, then the description broken into lines of the column's width; in Arabic each
        // line ends at the column's right edge.
        const auto line = [&](std::string_view text) {
            const std::string shown = shaped(text, rtl);
            if (rtl)
                ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, 200 - ImGui::CalcTextSize(shown.c_str()).x));
            ImGui::TextUnformatted(shown.c_str());
        };
        line(tr(kLayouts[layout].name));
        record_form_control(state, "sa.name", true);
        const std::string_view description = tr(kLayouts[layout].description);
        std::string current;
        for (std::size_t at = 0; at <= description.size();) {
            const std::size_t space = std::min(description.find(' ', at), description.size());
            const std::string word(description.substr(at, space - at));
            const std::string longer = current.empty() ? word : current + " " + word;
            if (!current.empty() && ImGui::CalcTextSize(shaped(longer, rtl).c_str()).x > 200) {
                line(current);
                current = word;
            } else {
                current = longer;
            }
            at = space + 1;
        }
        if (!current.empty())
            line(current);
        record_form_control(state, "sa.description", true);
        ImGui::EndGroup();
    };
    mirrored_row("sa.row", {categories, tiles, preview});
    ImGui::Dummy(ImVec2(0, 6));
    form_message_label(state, json_string_or_empty(dialog.memory, "message"));
    const DialogButtons buttons = form_ok_cancel(state, "sa", true);
    if (buttons.confirm || activate) {
        const json::Value params = json::Value::object({{"layout", kLayouts[layout].key}});
        if (TabResult inserted = dispatch_command(state, "insert.smartArt", params); !inserted) {
            dialog.memory.set("message", inserted.error());
            return false;
        }
        return true;
    }
    return buttons.cancel;
}

}
