/*
 * Lists the document's styles for applying, editing and deleting, beneath a line naming the
 * current style and a few command buttons. Each frame the current style is asked from the engine,
 * the buttons are drawn and may run a command, and then the list is built from the sheet and drawn
 * row by row. Clicking a row applies its style once the list is closed, while a row's menu acts at
 * once. Dialogs are opened by replacing the one held in the application state.
 */
#include "ui/panes/styles_pane.h"

#include "base/utf8.h"
#include "engine/executor.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace calvera::ui {
namespace {

constexpr float kLabelSize = 12;
constexpr float kEntrySize = 12.5f;
constexpr float kRowHeight = 24;

// The id decides which row is marked as selected, and the name fills the line at the top. "Normal"
// stays as the id when the engine reports no style.
struct CurrentStyle {
    std::string id = "Normal";
    std::string name;
};

CurrentStyle current_style(AppState& state)
{
    CurrentStyle out;
    // A failed query is treated like an answer without a style: the lookups below then see null
    // and the default id is used.
    auto format = engine::execute(state.session, "format.state", json::Value::object());
    const json::Value* style = format ? format->get("style") : nullptr;
    if (style && style->is_string())
        out.id = style->str();
    const auto& styles = state.session.document.styles->styles;
    // The sheet's name wins, translated for a built-in style. The reported "styleName" is used for
    // an id the sheet lacks, and without that the name stays empty.
    const auto found = std::find_if(styles.begin(), styles.end(), [&](const doc::Style& s) { return s.id == out.id; });
    if (found != styles.end()) {
        out.name = found->builtin ? tr_placeholders(found->name) : found->name;
    } else if (const json::Value* name = format ? format->get("styleName") : nullptr; name && name->is_string()) {
        out.name = name->str();
    }
    return out;
}

// A button of the pane's own look that records its widget under the command it runs.
bool pane_button(AppState& state, std::string_view command, std::string_view label, bool selected)
{
    const std::string shown = widget_label(tr(label), false);
    // The colour is pushed and popped on the same unchanged flag, which keeps the toolkit's style
    // stack balanced.
    if (selected)
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    const bool clicked = ImGui::Button(shown.c_str());
    if (selected)
        ImGui::PopStyleColor();
    note_drawn_text(tr(label));
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    state.widgets.push_back({std::string(command), Rect{{min.x, min.y}, {max.x, max.y}}, true, selected});
    return clicked;
}

// Opens the dialog the registry has under `name` in place of any dialog open; nothing where this
// window has no such dialog.
void open_dialog(AppState& state, std::string_view name, const std::optional<std::string>& style)
{
    std::optional<Dialog> dialog = dialog_for_name(state, name);
    if (!dialog)
        return;
    // The style is written into the form before the dialog is shown, so it opens for the row it
    // was called from. Without a style, or with a form that is not an object, the form stays as it
    // came.
    if (style && dialog->form.is_object())
        dialog->form.set("style", *style);
    state.dialog = std::move(*dialog);
}

// Keeps the next button on the row while it fits, else starts the next row.
void next_in_row(std::string_view label)
{
    // Must be called right after the previous button, whose rectangle it reads, and with the label
    // of the button to come. With text 60 wide, padding 4 and spacing 8 it needs 76; after a
    // button ending at 100 that makes 176, so a content edge at 170 sends the button to the next
    // row.
    const float needed = ImGui::CalcTextSize(widget_label(tr(label), false).c_str()).x +
                         2 * ImGui::GetStyle().FramePadding.x + ImGui::GetStyle().ItemSpacing.x;
    const float right = ImGui::GetItemRectMax().x + needed;
    ImGui::SameLine();
    if (right > ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x)
        ImGui::NewLine();
}

// "New Style…", "Update to Match" and "Clear" in a row, then "Manage Styles…" and the inspector's
// switch.
void styles_pane_buttons(AppState& state)
{
    // Holds the chosen command until the buttons are all drawn, so they show one state within the
    // frame. "New Style…" needs no such wait, as it just sets the dialog.
    std::optional<std::pair<std::string_view, json::Value>> command;
    if (pane_button(state, "styles.newStyle", "New Style…", false))
        open_dialog(state, "newStyle", std::nullopt);
    next_in_row("Update to Match");
    if (pane_button(state, "styles.updateToMatch", "Update to Match", false))
        command = {"styles.updateToMatch", json::Value::object()};
    next_in_row("Clear");
    if (pane_button(state, "format.clear", "Clear", false))
        command = {"format.clear", json::Value::object()};
    // No next_in_row before this button, so it starts a second row whatever room is left.
    if (pane_button(state, "styles.manage", "Manage Styles…", false))
        command = {"styles.manage", json::Value::object()};
    next_in_row("Style Inspector");
    if (pane_button(state, "styles.inspector", "Style Inspector", state.session.view.styleInspector))
        command = {"styles.inspector", json::Value::object()};
    ImGui::Dummy(ImVec2(1, 2));
    if (command)
        (void)dispatch_command(state, command->first, command->second);
}

// The row's menu: "Modify…", "Update to Match Selection", "Delete"; each closes the menu. Records
// "styles.menu.modify", "styles.menu.update" and "styles.menu.delete" while it is open.
void style_row_menu(AppState& state, const std::string& id, bool rtl)
{
    const std::pair<std::string_view, std::string_view> items[] = {
        {"styles.menu.modify", tr_noop("Modify…")},
        {"styles.menu.update", tr_noop("Update to Match Selection")},
        {"styles.menu.delete", tr_noop("Delete")},
    };
    // Runs inside the open popup of one row, which CloseCurrentPopup depends on. The choice is
    // carried out immediately, with the row's style id as its target and not the style at the
    // selection.
    for (const auto& [key, label] : items) {
        note_drawn_text(tr(label));
        const bool chosen = ImGui::Selectable(widget_label(tr(label), rtl).c_str());
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        state.widgets.push_back({std::string(key), Rect{{min.x, min.y}, {max.x, max.y}}, true, false});
        if (!chosen)
            continue;
        if (key == "styles.menu.modify")
            open_dialog(state, "modifyStyle", id);
        else if (key == "styles.menu.update")
            (void)dispatch_command(state, "styles.updateToMatch", json::Value::object({{"style", id}}));
        else
            (void)dispatch_command(state, "styles.delete", json::Value::object({{"style", id}}));
        ImGui::CloseCurrentPopup();
    }
}

}

// Table styles and hidden ones are left out. Sorting uses the shown name, so the order can change
// with the interface language. Case is folded for ASCII letters, which puts "body" between "Alpha"
// and "Zed" and not after both; names equal under that folding keep their order in the sheet.
std::vector<StyleListEntry> style_list_entries(const doc::StyleSheet& sheet)
{
    std::vector<StyleListEntry> out;
    for (const doc::Style& style : sheet.styles) {
        if (style.hidden || style.kind == doc::StyleKind::Table)
            continue;
        out.push_back({style.id, style.builtin ? tr_placeholders(style.name) : style.name, style.kind});
    }
    std::stable_sort(out.begin(), out.end(), [](const StyleListEntry& a, const StyleListEntry& b) {
        return base::to_ascii_lower(a.name) < base::to_ascii_lower(b.name);
    });
    return out;
}

void styles_pane(AppState& state)
{
    if (side_pane_header(state, "styles_pane", "Styles")) {
        (void)dispatch_command(state, "view.stylesPane", json::Value::object({{"value", false}}));
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    // Read before the buttons run, so a command from them shows in this line and in the selected
    // row from the next frame on.
    const CurrentStyle current = current_style(state);
    const std::array<FillArgument, 1> args{FillArgument{"style", current.name}};
    const std::string label = tr_fill(tr("Current style: {style}"), args);
    note_drawn_text(label);
    panes_detail::wrapped_text(label, kLabelSize, ImGui::GetContentRegionAvail().x, palette.text_muted, rtl);
    ImGui::Dummy(ImVec2(1, 4));
    styles_pane_buttons(state);
    ImGui::Separator();

    // Built after the buttons, so it includes what their command changed. The loop walks this list
    // and not the sheet's own, which lets a row's menu delete a style without disturbing the
    // iteration.
    const std::vector<StyleListEntry> entries = style_list_entries(*state.session.document.styles);
    ImGui::BeginChild("styles_list", ImVec2(0, 0), false);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    std::optional<std::string> apply;
    for (const StyleListEntry& entry : entries) {
        // Based on the style's id, so a row keeps its identity when the list is sorted differently
        // or a style is added above it.
        const std::string id = "styles.entry:" + entry.id;
        const bool selected = entry.id == current.id;
        Rect row;
        if (panes_detail::pane_row(id.c_str(), kRowHeight, selected, palette, row))
            apply = entry.id;
        // Attaches to the item submitted last, so it has to follow the row directly; an item in
        // between would take over the right click.
        if (ImGui::BeginPopupContextItem(("menu:" + entry.id).c_str())) {
            style_row_menu(state, entry.id, rtl);
            ImGui::EndPopup();
        }
        // The kind mark stands at the far edge: "¶" for a paragraph style, "a" for the others.
        const std::string_view mark = entry.kind == doc::StyleKind::Paragraph ? "\u00B6" : "a";
        const ChromeTextSize mark_size = chrome_text_size(kEntrySize, mark, false);
        const ChromeTextSize name_size = chrome_text_size(kEntrySize, entry.name, rtl);
        // Centres the name in the row: at a height of 14 it starts 5 below the top of a 24 high
        // row. The mark shares this position so both sit on one line.
        const float text_y = row.min.y + (row.height() - name_size.height) / 2;
        const float mark_x = rtl ? row.min.x + 6 : row.max.x - 6 - mark_size.width;
        const float name_x = rtl ? row.max.x - 6 - name_size.width : row.min.x + 6;
        // Cuts a long name off 2 inside the row's edges, within the list's own clipping, so it
        // cannot run out of the pane.
        dl->PushClipRect(ImVec2(row.min.x + 2, row.min.y), ImVec2(row.max.x - 2, row.max.y), true);
        chrome_text(dl, kEntrySize, ImVec2(name_x, text_y), palette.text, entry.name, rtl);
        chrome_text(dl, kEntrySize, ImVec2(mark_x, text_y), palette.text_muted, mark, false);
        dl->PopClipRect();
        note_drawn_text(entry.name);
        state.widgets.push_back({id, row, true, selected});
    }
    ImGui::EndChild();
    // Applied after the list has ended, so the rows of one frame agree on which style is selected.
    // The keyboard then returns to the canvas, which the row's menu does not ask for.
    if (apply) {
        (void)dispatch_command(state, "para.style", json::Value::object({{"style", *apply}}));
        state.canvas_focus_request = true;
    }
}

}
