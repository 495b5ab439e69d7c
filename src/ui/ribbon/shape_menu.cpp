/*
 * Fills an open ImGui popup with rows of shape buttons followed by a drawing canvas entry, and
 * turns a click into a command. shape_menu asks whether each command is available, centres a row
 * in its own child window and hands it to shape_gallery_buttons, which decodes the item codes,
 * paints outlines over unlabelled buttons and dispatches "insert.shape". Shape buttons and the
 * canvas entry add their screen rectangle and enabled state to state.widgets in drawing order.
 */
#include "ui/ribbon/shape_menu.h"

#include "doc/inline_object.h"
#include "layout/paint/draw_path.h"
#include "render/shape_path.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

constexpr float kButtonSide = 40;
constexpr float kPreviewInset = 7;
constexpr float kPreviewPen = 1.5f;
constexpr std::uint8_t kLineKind = 7;
constexpr std::uint8_t kElbowKind = 14;
constexpr std::uint8_t kCurvedKind = 15;
// Four buttons of 40 and three gaps of 4 come to exactly 172, so a new button side or item spacing
// needs a new width here.
constexpr float kRowWidth = 172;
constexpr float kRowHeight = 40;

// Code 269 is 256 + 13: the low byte gives kind 13 and the arrow flag is set.
std::uint8_t kind_of(const ShapeGalleryItem& item) { return static_cast<std::uint8_t>(item.code & 0xFF); }
bool has_arrow(const ShapeGalleryItem& item) { return (item.code & kShapeArrowFlag) != 0; }

// The kind's outline at the box's size, flattened, drawn without fill.
void paint_preview(ImDrawList* list, std::uint8_t kind, ImVec2 lo, ImVec2 hi, ImU32 pen)
{
    if ((pen >> IM_COL32_A_SHIFT) == 0)
        return;
    const layout::paint::DrawPath path = layout::paint::flatten_path(render::shape_path(kind, 0, 0, hi.x - lo.x, hi.y - lo.y), 0.25);
    std::vector<ImVec2> points;
    auto flush = [&] {
        // Two points closed are the same line drawn back, which the toolkit leaves out altogether.
        if (points.size() >= 2)
            list->AddPolyline(points.data(), static_cast<int>(points.size()), pen,
                              points.size() > 2 ? ImDrawFlags_Closed : ImDrawFlags_None, kPreviewPen);
        points.clear();
    };
    for (const layout::paint::PathElement& element : path.elements) {
        if (element.verb == layout::paint::PathVerb::MoveTo)
            flush();
        if (element.verb == layout::paint::PathVerb::Close) {
            flush();
            continue;
        }
        // The outline is built from the origin, so each end point is shifted by the box's top-left
        // corner.
        if (element.count > 0) {
            const layout::paint::PathPoint& p = element.points[element.count - 1];
            points.emplace_back(lo.x + static_cast<float>(p.x), lo.y + static_cast<float>(p.y));
        }
    }
    // A last subpath that has no Close is still waiting in `points`.
    flush();
}

}

ShapeInsert shape_insert_params(const ShapeGalleryItem& item)
{
    // A kind beyond the name table falls back to the first name, so the index stays in range. Code
    // 270 gives the name at 14 with the arrow "end".
    const auto& names = json::Enum<doc::ShapeKind>::names;
    const std::uint8_t kind = kind_of(item);
    return ShapeInsert{kind < names.size() ? names[kind] : names[0], has_arrow(item) ? "end" : "none"};
}

// By default the direction follows the box's diagonal: a 26 by 26 preview gives about (0.71,
// 0.71). Elbow and curved connectors arrive level instead, or straight down when the box has next
// to no width.
std::array<float, 2> shape_arrow_direction(std::uint8_t kind, float width, float height)
{
    float dx = width, dy = height;
    if (kind == kElbowKind || kind == kCurvedKind) {
        dx = 1;
        dy = 0;
        // Negated so that a NaN width also counts as no width.
        if (!(width > 0.01f) && height >= 0.01f) {
            dx = 0;
            dy = 1;
        }
    } else if (kind == kLineKind) {
        dy = -height;
    }
    const float length = std::hypot(dx, dy);
    // An empty box or a non-finite size has no direction to normalise; pointing right avoids
    // dividing by zero.
    if (!std::isfinite(length) || !(length > 0.000001f))
        return {1, 0};
    return {dx / length, dy / length};
}

void shape_gallery_buttons(std::span<const ShapeGalleryItem> items, bool enabled, AppState& state)
{
    const ThemePalette palette = current_palette(state);
    // shape_menu counts on this gap of 4 when it centres a row.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ShapeGalleryItem& item = items[i];
        const std::string label(tr(item.label));
        if (i > 0)
            ImGui::SameLine();
        // Every button has the same "##shape" label, so the code tells them apart for ImGui; codes
        // must differ within a row.
        ImGui::PushID(static_cast<int>(item.code));
        ImGui::BeginDisabled(!enabled);
        const bool clicked = ImGui::Button("##shape", ImVec2(kButtonSide, kButtonSide));
        ImGui::EndDisabled();
        // These calls and the hover test below refer to the last submitted item, so no other
        // widget may come between them and the button.
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        const ImVec2 box_lo(lo.x + kPreviewInset, lo.y + kPreviewInset), box_hi(hi.x - kPreviewInset, hi.y - kPreviewInset);
        // Colours given straight to the draw list escape the dimming of BeginDisabled, hence a
        // separate faint pen.
        const ImU32 pen = enabled ? palette.control_text : palette.text_faint;
        ImDrawList* list = ImGui::GetWindowDrawList();
        paint_preview(list, kind_of(item), box_lo, box_hi, pen);
        if (has_arrow(item)) {
            const auto d = shape_arrow_direction(kind_of(item), box_hi.x - box_lo.x, box_hi.y - box_lo.y);
            const ImVec2 c = box_hi;
            for (const float side : {1.0f, -1.0f}) {
                // Each wing starts 6 back along the direction and 3 to one side: for (1, 0) they
                // lie at (-6, 3) and (-6, -3) from the corner.
                const ImVec2 wing(c.x - 6 * d[0] + side * 3 * -d[1], c.y - 6 * d[1] + side * 3 * d[0]);
                list->AddLine(wing, c, pen, kPreviewPen);
            }
        }
        // Disabled buttons count as hovered too, so that the tooltip can give the reason.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            ImGui::BeginTooltip();
            interface_text(label);
            if (!enabled)
                interface_text(std::string(tr(unavailable_reason(state, "insert.shape"))));
            ImGui::EndTooltip();
        }
        state.widgets.push_back({"shape:" + std::string(item.label), Rect{{lo.x, lo.y}, {hi.x, hi.y}}, enabled, false});
        if (clicked && enabled) {
            const ShapeInsert params = shape_insert_params(item);
            (void)dispatch_command(state, "insert.shape",
                                   json::Value::object({{"kind", params.kind}, {"arrow", params.arrow}}));
            // Set whatever the dispatch returns. The loop then runs on, keeping the ID and style
            // stacks balanced.
            state.canvas_focus_request = true;
            ImGui::CloseCurrentPopup();
        }
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
}

void shape_menu(AppState& state)
{
    const bool enabled = is_command_enabled(state, "insert.shape");
    const bool rtl = state.interface_language == "ar";
    auto row = [&](std::span<const ShapeGalleryItem> items, int index) {
        // A copy, because the gallery tables are constant and the row may be reversed.
        std::vector<ShapeGalleryItem> shown(items.begin(), items.end());
        // In the Arabic interface each row starts at the right.
        if (rtl)
            std::reverse(shown.begin(), shown.end());
        ImGui::PushID(index);
        ImGui::BeginChild("shape_row", ImVec2(kRowWidth, kRowHeight), false, ImGuiWindowFlags_NoScrollbar);
        // Three buttons use 3 * 40 + 2 * 4 = 128, which leaves 22 on either side; a full row
        // starts at 0.
        const float used = static_cast<float>(shown.size()) * kButtonSide + static_cast<float>(shown.size() - 1) * 4;
        ImGui::SetCursorPosX(std::max((kRowWidth - used) / 2, 0.0f));
        shape_gallery_buttons(shown, enabled, state);
        ImGui::EndChild();
        ImGui::PopID();
    };
    for (std::size_t i = 0; i < kShapeRows.size(); ++i)
        row(kShapeRows[i], static_cast<int>(i));
    row(kShapeLastRow, static_cast<int>(kShapeRows.size()));
    ImGui::Separator();
    const std::string canvas_label(tr("New Drawing Canvas"));
    const bool canvas_enabled = is_command_enabled(state, "insert.canvas");
    ImGui::BeginDisabled(!canvas_enabled);
    if (ImGui::Selectable(canvas_label.c_str(), false, 0, ImVec2(kRowWidth, 0)) && canvas_enabled) {
        (void)dispatch_command(state, "insert.canvas", json::Value::object());
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndDisabled();
    // The entry is still the last item here, so this is its rectangle.
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    state.widgets.push_back({"menu:insert.canvas:" + canvas_label, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, canvas_enabled, false});
}

}
