/*
 * Lays out the panes docked beside the canvas, draws the header they can share, and keeps widths
 * and open states in the interface settings. In a frame, draw_side_panes first brings the view's
 * flags and the kept ones into line, then walks kPanes, cuts the width of each open pane from the
 * area, runs its body in a window of its own and returns what is left. A pane's id in that table
 * is also its key in the settings and part of its window and widget names, so changing one loses
 * the kept width.
 */
#include "ui/panes/side_panes.h"

#include "ui/canvas/canvas.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/accessibility_pane.h"
#include "ui/panes/alt_text_pane.h"
#include "ui/panes/clipboard_pane.h"
#include "ui/panes/diacritics_review.h"
#include "ui/panes/comments_pane.h"
#include "ui/panes/language/read_aloud_pane.h"
#include "ui/panes/language/synonyms.h"
#include "ui/panes/navigation_pane.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/irab_colouring.h"
#include "ui/panes/irab_pane.h"
#include "ui/panes/properties_pane.h"
#include "ui/chrome/workspace_chrome.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/selection_pane.h"
#include "ui/panes/smart_art_pane.h"
#include "ui/panes/style_inspector_pane.h"
#include "ui/panes/styles_pane.h"
#include "ui/shell/control_dispatch.h"
#include "engine/executor.h"
#include "ui/dialogs/protect/restrict_pane.h"
#include "ui/theme/appearance.h"
#include "ui/theme/icon_raster.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::ui {
namespace {

using panes_detail::im;

constexpr float kHeaderTitleSize = 15;
constexpr float kCloseButton = 22;
constexpr float kResizeGrip = 6;
constexpr std::string_view kSettingsKey = "panes";

// A pane is governed either by a flag in the document's view or by its shown function. With a null
// flag, shown must be set, because draw_side_panes calls it unchecked. Only panes with a flag have
// their open state kept; the width is kept for both sorts.
struct PaneSlot {
    std::string_view id;
    float default_width;
    bool engine::ViewState::*flag;
    void (*body)(AppState&);
    bool (*shown)(const AppState&) = nullptr;  // for a pane the interface opens rather than the view
};

// In the order they are laid out: each later pane stands further in from the edge.
constexpr std::array<PaneSlot, 16> kPanes = {{
    {"smart_art_pane", 250, nullptr, smart_art_text_pane, smart_art_pane_shown},
    {"nav_pane", 260, &engine::ViewState::navPane, navigation_pane},
    {"clipboard_pane", 250, &engine::ViewState::clipboardPane, clipboard_pane},
    {"styles_pane", 250, &engine::ViewState::stylesPane, styles_pane},
    {"style_inspector", 240, &engine::ViewState::styleInspector, style_inspector_pane},
    {"accessibility_pane", 280, &engine::ViewState::accessibilityPane, accessibility_pane},
    {"alt_text_pane", 260, &engine::ViewState::altTextPane, alt_text_pane},
    {"selection_pane", 250, nullptr, selection_pane, selection_pane_open},
    {"properties_pane", 230, nullptr, properties_pane, properties_pane_beside_page},
    {"irab_pane", 250, nullptr, irab_pane, irab_pane_open},
    {"comments_pane", 290, &engine::ViewState::commentsPane, comments_pane},
    {"restrict_pane", 280, nullptr, restrict_pane_show, restrict_pane_open},
    {"review_pane", 270, nullptr, spell_review_pane, spell_review_pane_open},
    {"diacritics_review_pane", 300, nullptr, diacritics_review_pane, diacritics_review_pane_open},
    {"read_aloud_pane", 290, nullptr, read_aloud_pane, read_aloud_pane_open},
    {"thesaurus_pane", 260, nullptr, thesaurus_pane, thesaurus_pane_open},
}};

}

float stored_pane_width(const UiState& ui, std::string_view id, float fallback)
{
    const json::Value* panes = ui.kept.get(kSettingsKey);
    const json::Value* pane = panes ? panes->get(id) : nullptr;
    const json::Value* width = pane ? pane->get("width") : nullptr;
    const auto value = width ? width->as_f64() : std::nullopt;
    // A width that is missing at any level, or is not finite, gives the fallback. The finite test
    // matters because std::max would hand a NaN straight back as the width.
    if (!value || !std::isfinite(*value))
        return std::max(fallback, kPaneMinWidth);
    return std::max(static_cast<float>(*value), kPaneMinWidth);
}

namespace {

// Sets one member of the pane's record under "panes", keeping the others.
void store_pane_member(UiState& ui, std::string_view id, std::string_view key, json::Value value)
{
    // The whole record is copied, changed and put back, so setting "open" for one pane keeps its
    // "width" and the other panes' records. Anything at either level that is not an object is
    // replaced by a fresh one.
    json::Value panes = ui.kept.get(kSettingsKey) && ui.kept.get(kSettingsKey)->is_object() ? *ui.kept.get(kSettingsKey)
                                                                                           : json::Value::object();
    json::Value pane = panes.get(id) && panes.get(id)->is_object() ? *panes.get(id) : json::Value::object();
    pane.set(std::string(key), std::move(value));
    panes.set(std::string(id), std::move(pane));
    ui.kept.set(std::string(kSettingsKey), std::move(panes));
}

}

void store_pane_width(UiState& ui, std::string_view id, float width)
{
    store_pane_member(ui, id, "width", json::Value(static_cast<double>(std::round(std::max(width, kPaneMinWidth)))));
}

bool stored_pane_open(const UiState& ui, std::string_view id)
{
    const json::Value* panes = ui.kept.get(kSettingsKey);
    const json::Value* pane = panes ? panes->get(id) : nullptr;
    const json::Value* open = pane ? pane->get("open") : nullptr;
    return open && open->is_bool() && open->boolean();
}

void store_pane_open(UiState& ui, std::string_view id, bool open)
{
    // follow_kept_open_panes comes here in every frame for each pane with a flag, so an unchanged
    // state must not copy and rewrite the settings. A pane that was never open gets no "open"
    // member, since a missing one already reads as closed.
    if (stored_pane_open(ui, id) != open)
        store_pane_member(ui, id, "open", json::Value(open));
}

void follow_kept_open_panes(AppState& state)
{
    PaneMemory& memory = pane_memory(state);
    // A document this window shows for the first time opens the panes that were open when the
    // settings were last written; after that, what the user opens and closes is written back.
    if (memory.documents_seen.insert({state.workspace.active_tab, state.session.generation}).second) {
        for (const PaneSlot& slot : kPanes) {
            if (slot.flag && stored_pane_open(state.ui, slot.id))
                state.session.view.*slot.flag = true;
        }
    }
    // A pane the interface opens itself (Restrict Editing) belongs to its document and is not kept.
    for (const PaneSlot& slot : kPanes) {
        // This has to come after the restoring above. In the other order, a new document whose
        // navigation pane is still closed would write closed over the kept open state before it
        // was read.
        if (slot.flag)
            store_pane_open(state.ui, slot.id, state.session.view.*slot.flag);
    }
}

std::optional<TabResult> side_pane_command(AppState& state, std::string_view id, const json::Value& params)
{
    // Told of every command that arrives here, handled below or not, so it has to stay ahead of
    // the early returns.
    navigation_before_command(state, id);
    if (auto listed = selection_pane_command(state, id, params))
        return listed;
    if (auto properties = properties_pane_command(state, id, params))
        return properties;
    // The checker run from the ribbon or the menu shows its findings in the pane; with parameters
    // it is the engine's own report, as scripts use it.
    if (id != "file.accessibility" || !(params.is_null() || (params.is_object() && params.as_object()->empty())))
        return std::nullopt;
    (void)engine::execute(state.session, "view.accessibilityPane", json::Value::object({{"value", true}}));
    auto checked = engine::execute(state.session, id, params);
    if (!checked)
        return tl::make_unexpected(checked.error().message());
    return std::move(*checked);
}

// Answers true when the close button was pressed and closes nothing itself: the caller has to
// clear its own open state, as selection_pane does. The cursor is left below the header, ready for
// the pane's content.
bool side_pane_header(AppState& state, std::string_view id, std::string_view title, const PaneClose& look)
{
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const std::string_view shown = tr(title);
    note_drawn_text(shown);
    // The pane is read by the title at its head.
    if (AccessContainer* pane = current_access_container(state.widget_access); pane && pane->name.empty())
        pane->name = std::string(shown);
    const ChromeTextSize extent = chrome_text_size(kHeaderTitleSize, shown, rtl);
    const float row = std::max(kCloseButton, extent.height);
    const float title_x = rtl ? origin.x + width - extent.width : origin.x;
    panes_detail::semibold_text(dl, kHeaderTitleSize, ImVec2(title_x, origin.y + (row - extent.height) / 2), palette.text,
                                shown, rtl);

    const float close_x = rtl ? origin.x : origin.x + width - kCloseButton;
    const Rect close{{close_x, origin.y + (row - kCloseButton) / 2},
                     {close_x + kCloseButton, origin.y + (row + kCloseButton) / 2}};
    ImGui::SetCursorScreenPos(im(close.min));
    const std::string button_id = std::string(id) + ".close";
    bool clicked = ImGui::InvisibleButton(button_id.c_str(), ImVec2(kCloseButton, kCloseButton));
    const std::string widget = "pane:" + button_id;
    (void)widget_access_info(state.widget_access, widget, close, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::Button;
        entry.record.name = std::string(tr(look.hover));
    });
    // The access press is asked for first on purpose. With clicked on the left, a pointer click
    // would short-circuit the test and the press would not be taken in that frame.
    clicked = take_access_press(state.widget_access, widget) || clicked;
    if (ImGui::IsItemHovered()) {
        dl->AddRectFilled(im(close.min), im(close.max), palette.hover_fill, 3);
        show_tooltip(tr(look.hover), rtl);
    }
    const Rect glyph{{close.min.x + 4, close.min.y + 4}, {close.max.x - 4, close.max.y - 4}};
    if (look.look == PaneCloseLook::Chevron) {
        // Toward the edge the pane is docked at: the right one, the left one in the Arabic interface.
        const float cx = (glyph.min.x + glyph.max.x) / 2, cy = (glyph.min.y + glyph.max.y) / 2;
        // The close button is 22 wide and the glyph 14, so d is 3.5: the arms start 7 above and
        // below the middle, and the tip lies 5.25 to the side of it.
        const float d = glyph.width() / 4;
        const ImVec2 points[] = {ImVec2(rtl ? cx + d / 2 : cx - d / 2, cy - 2 * d), ImVec2(rtl ? cx - 1.5f * d : cx + 1.5f * d, cy),
                                 ImVec2(rtl ? cx + d / 2 : cx - d / 2, cy + 2 * d)};
        dl->AddPolyline(points, 3, palette.text_muted, ImDrawFlags_None, 1.6f);
    } else if (!paint_icon_texture(dl, glyph, "close", palette.text_muted, rtl)) {
        dl->AddLine(im(glyph.min), im(glyph.max), palette.text_muted, 1.5f);
        dl->AddLine(ImVec2(glyph.min.x, glyph.max.y), ImVec2(glyph.max.x, glyph.min.y), palette.text_muted, 1.5f);
    }
    state.widgets.push_back({widget, close, true, false});
    // The button left the cursor at its own place, so it is set back to the start of the line
    // under the row. The dummy item then claims the full width and a gap of 4.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + row));
    ImGui::Dummy(ImVec2(width, 4));
    return clicked;
}

Rect draw_side_panes(AppState& state, Rect area)
{
    // Runs before the loop reads the flags, so a pane restored for a new document is already laid
    // out in this frame.
    follow_kept_open_panes(state);
    // Analyses for the i'rab view's colours come from a worker, which wakes no frame.
    if (irab_page_waiting())
        state.canvas->proofing_unsettled = true;
    // These three stand outside the loop, which skips closed panes, so they run whether or not
    // their panes are showing.
    spell_review_frame(state);
    tashkeel_review_upkeep(state);
    pump_read_aloud(state);
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    for (const PaneSlot& slot : kPanes) {
        if (!(slot.flag ? state.session.view.*slot.flag : slot.shown(state)))
            continue;
        // Worked out anew for each pane, since the area shrinks as panes are placed. If the canvas
        // minimum were 400, an area of 1000 would leave room for 600, and after a pane of 250 only
        // 350.
        const float room = area.width() - kCanvasMinWidth;
        // Leaving the loop is enough, because the room cannot grow again for later panes. They
        // stay open in their own state and are only not drawn.
        if (room < kPaneMinWidth)
            break;
        // Lack of room narrows the pane only on screen. The stored width is untouched, so the pane
        // widens again when the window does.
        const float width = std::min(stored_pane_width(state.ui, slot.id, slot.default_width), room);
        const Rect pane = rtl ? Rect{area.min, {area.min.x + width, area.max.y}}
                              : Rect{{area.max.x - width, area.min.y}, area.max};
        if (rtl)
            area.min.x += width;
        else
            area.max.x -= width;

        const std::string window_id = "norvel_pane_" + std::string(slot.id);
        ImGui::SetNextWindowPos(im(pane.min));
        ImGui::SetNextWindowSize(ImVec2(pane.width(), pane.height()));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPanePadding, kPanePadding));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, palette.panel_fill);
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoScrollWithMouse;
        if (ImGui::Begin(window_id.c_str(), nullptr, flags)) {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            // The inner edge, toward the canvas: a line, and the grip that resizes the pane.
            const float edge = rtl ? pane.max.x : pane.min.x;
            const float line_x = rtl ? edge - 0.5f : edge + 0.5f;
            // Both lie in the window's padding, which the content's clipping leaves out.
            ImGui::PushClipRect(im(pane.min), im(pane.max), false);
            dl->AddLine(ImVec2(line_x, pane.min.y), ImVec2(line_x, pane.max.y), palette.border_strong);
            const Rect grip = rtl ? Rect{{edge - kResizeGrip, pane.min.y}, {edge, pane.max.y}}
                                  : Rect{{edge, pane.min.y}, {edge + kResizeGrip, pane.max.y}};
            // The grip is placed over the edge and the cursor put back afterwards, so that it does
            // not push the pane's content down.
            const ImVec2 cursor = ImGui::GetCursorScreenPos();
            ImGui::SetCursorScreenPos(im(grip.min));
            const std::string grip_id = std::string(slot.id) + ".resize";
            ImGui::InvisibleButton(grip_id.c_str(), ImVec2(grip.width(), grip.height()));
            ImGui::PopClipRect();
            if (ImGui::IsItemHovered() || ImGui::IsItemActive())
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
            // The edge follows the pointer by as much as it moved since the press, wherever in
            // the grip the press was.
            ImGuiStorage* storage = ImGui::GetStateStorage();
            const ImGuiID start_id = ImGui::GetID("resize_start");
            // The width at the press is kept because the stored width changes during the drag
            // while the movement is counted from the press. From 250, a pointer 30 to the left
            // gives 280 in a right-docked pane and still 280 a frame later; adding to the current
            // width would give 310.
            if (ImGui::IsItemActivated())
                storage->SetFloat(start_id, width);
            if (ImGui::IsItemActive()) {
                const float moved = ImGui::GetIO().MousePos.x - ImGui::GetIO().MouseClickedPos[0].x;
                const float dragged = storage->GetFloat(start_id, width) + (rtl ? moved : -moved);
                // Limited to the room so that a drag cannot eat into the canvas minimum. The new
                // width shows from the next frame, as this frame's rectangle is already fixed.
                store_pane_width(state.ui, slot.id, std::clamp(dragged, kPaneMinWidth, std::max(room, kPaneMinWidth)));
            }
            state.widgets.push_back({"pane:" + grip_id, grip, true, false});
            state.widgets.push_back({"pane:" + std::string(slot.id), pane, true, false});
            ImGui::SetCursorScreenPos(cursor);
            // Opened without a name: side_pane_header, called from the body, fills in the title.
            // The scope therefore has to last until the body returns.
            const AccessContainerScope described(state.widget_access, "pane:" + std::string(slot.id),
                                                 ContainerRole::Panel, "", pane);
            slot.body(state);
        }
        // ImGui wants End even when Begin answers false, so it stands outside the branch. The pops
        // match the one colour and three style variables pushed above.
        ImGui::End();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(3);
    }
    return area;
}

}
