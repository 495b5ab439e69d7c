#include "ui/panes/selection_pane.h"

#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <string>

namespace calvera::ui {
namespace {

constexpr std::string_view kListCommand = "arrange.selectionPane";
constexpr float kRowHeight = 24;
constexpr float kEntrySize = 12.5f;
constexpr float kKindSize = 11;
constexpr float kHintSize = 12;

// The engine's list, asked for again only when the document changed. The handler only reads.
const json::Value& pane_entries(AppState& state)
{
    SelectionPaneList& kept = pane_memory(state).selection_list;
    if (!kept.stamp.keep(state.session)) {
        kept.entries = json::Value::array();
        if (const engine::CommandSpec* spec = engine::command_spec_by_id(*state.session.commands, kListCommand)) {
            if (auto listed = spec->handler(state.session, json::Value::object()); listed && listed->is_array())
                kept.entries = std::move(*listed);
        }
    }
    return kept.entries;
}

std::string_view kind_label(std::string_view kind)
{
    if (kind == "picture")
        return tr("Picture");
    if (kind == "graphic")
        return tr("Chart or diagram");
    if (kind == "shape")
        return tr("Shape");
    return tr("Group");
}

}

bool selection_pane_open(const AppState& state)
{
    return state.panes && state.panes->selection_pane;
}

void set_selection_pane_open(AppState& state, bool open) { pane_memory(state).selection_pane = open; }

std::optional<TabResult> selection_pane_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id != kListCommand)
        return std::nullopt;
    set_selection_pane_open(state, true);
    auto listed = engine::execute(state.session, id, params);
    if (!listed)
        return tl::make_unexpected(listed.error().message());
    return std::move(*listed);
}

void selection_pane(AppState& state)
{
    if (side_pane_header(state, "selection_pane", "Selection")) {
        set_selection_pane_open(state, false);
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    // A copy: the commands a click runs change the document, and with it the kept list.
    const json::Value entries = pane_entries(state);
    const auto selected_pos = engine::selected_inline_object(state.session);
    std::optional<std::size_t> selected;
    for (std::size_t i = 0; i < entries.as_array()->size(); ++i) {
        const json::Value* pos = (*entries.as_array())[i].get("pos");
        if (selected_pos && pos && engine::pos_value(*selected_pos) == *pos)
            selected = i;
    }

    // The two layer buttons from the start edge, greyed until a listed object is selected.
    const panes_detail::PaneButton buttons[] = {{"selection.forward", tr_noop("Bring Forward"), selected.has_value()},
                                                {"selection.backward", tr_noop("Send Backward"), selected.has_value()}};
    const std::optional<std::string_view> pressed = panes_detail::pane_button_row(state, buttons, rtl);
    std::optional<std::string_view> layer;
    if (pressed)
        layer = *pressed == "selection.forward" ? "arrange.bringForward" : "arrange.sendBackward";
    const float width = ImGui::GetContentRegionAvail().x;
    const std::string_view hint = tr(entries.as_array()->empty()
                                         ? "This document has no pictures, shapes or charts."
                                         : "Click an object to select it.");
    note_drawn_text(hint);
    panes_detail::wrapped_text(hint, kHintSize, width, palette.text_muted, rtl);
    ImGui::Separator();

    ImGui::BeginChild("selection_list", ImVec2(0, 0), false);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < entries.as_array()->size(); ++i) {
        const json::Value& entry = (*entries.as_array())[i];
        const json::Value* name = entry.get("name");
        const json::Value* kind = entry.get("kind");
        const json::Value* hidden = entry.get("hidden");
        const bool is_hidden = hidden && hidden->is_bool() && hidden->boolean();
        const std::string id = "selection.item:" + std::to_string(i);
        Rect row;
        if (panes_detail::pane_row(id.c_str(), kRowHeight, selected == i, palette, row))
            chosen = i;
        const std::string_view shown = name && name->is_string() ? name->str() : std::string_view();
        const bool name_rtl = heading_is_rtl(shown);
        std::string mark(kind_label(kind && kind->is_string() ? kind->str() : ""));
        if (is_hidden)
            mark += std::string(" \u00B7 ") + std::string(tr("Hidden"));
        const ChromeTextSize name_size = chrome_text_size(kEntrySize, shown, name_rtl);
        const ChromeTextSize mark_size = chrome_text_size(kKindSize, mark, rtl);
        const float name_x = rtl ? row.max.x - 6 - name_size.width : row.min.x + 6;
        const float mark_x = rtl ? row.min.x + 6 : row.max.x - 6 - mark_size.width;
        dl->PushClipRect(ImVec2(row.min.x + 2, row.min.y), ImVec2(row.max.x - 2, row.max.y), true);
        chrome_text(dl, kEntrySize, ImVec2(name_x, row.min.y + (row.height() - name_size.height) / 2),
                    is_hidden ? palette.text_muted : palette.text, shown, name_rtl);
        chrome_text(dl, kKindSize, ImVec2(mark_x, row.min.y + (row.height() - mark_size.height) / 2), palette.text_muted,
                    mark, rtl);
        dl->PopClipRect();
        note_drawn_text(shown);
        note_drawn_text(mark);
        state.widgets.push_back({id, row, true, selected == i});
    }
    ImGui::EndChild();
    if (chosen) {
        (void)dispatch_command(state, "select.objects",
                               json::Value::object({{"index", static_cast<std::uint64_t>(*chosen)}}));
        state.canvas_focus_request = true;
    } else if (layer && selected) {
        (void)dispatch_command(state, *layer, json::Value::object());
    }
}

}
