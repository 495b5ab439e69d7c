/*
 * Draws the pane that lists the document's drawing objects and turns what is pressed in it into
 * engine commands. In a frame, selection_pane takes the list through pane_entries, draws buttons
 * and rows while only noting what was pressed, and dispatches at most one command once the list's
 * child window has ended. The list and a rename in progress sit in pane memory between frames.
 * Objects are addressed by their place in the list, so the indexes noted in a frame belong to the
 * copy that frame drew from.
 */
#include "ui/panes/selection_pane.h"

#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

namespace calvera::ui {
namespace {

constexpr std::string_view kListCommand = "arrange.selectionPane";
constexpr float kRowHeight = 24;
constexpr float kEntrySize = 12.5f;
constexpr float kKindSize = 11;
constexpr float kHintSize = 12;
constexpr float kEyeSize = 16;

// The engine's list, asked for again only when the document changed. The handler only reads.
const json::Value& pane_entries(AppState& state)
{
    SelectionPaneList& kept = pane_memory(state).selection_list;
    // The array is emptied before the engine is asked, so a missing command or a failing handler
    // leaves an empty list, not the previous objects. The result is an array in every case, which
    // selection_pane relies on when it dereferences as_array unchecked.
    if (!kept.stamp.keep(state.session)) {
        kept.entries = json::Value::array();
        if (const engine::CommandSpec* spec = engine::command_spec_by_id(*state.session.commands, kListCommand)) {
            if (auto listed = spec->handler(state.session, json::Value::object()); listed && listed->is_array())
                kept.entries = std::move(*listed);
        }
    }
    return kept.entries;
}

std::string_view entry_name(const json::Value& entry)
{
    const json::Value* name = entry.get("name");
    return name && name->is_string() ? name->str() : std::string_view();
}

bool entry_hidden(const json::Value& entry)
{
    const json::Value* hidden = entry.get("hidden");
    return hidden && hidden->is_bool() && hidden->boolean();
}

// An eye, open while the object shows and struck through while it is hidden.
void paint_eye(ImDrawList* dl, const Rect& box, bool open, ImU32 colour)
{
    const float cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
    const float rx = box.width() / 2 - 1, ry = box.height() / 4;
    // The upper lid is the top of a circle centred below the eye, as negative angles point up on
    // screen; the lower lid mirrors it. In a 16 by 16 box ry is 4, the radius 10.4 and the centre
    // 6.4 down, so the lid peaks 4 above the middle.
    dl->PathArcTo(ImVec2(cx, cy + ry * 1.6f), ry * 2.6f, -2.4f, -0.74f, 12);
    dl->PathStroke(colour, 0, 1.4f);
    dl->PathArcTo(ImVec2(cx, cy - ry * 1.6f), ry * 2.6f, 0.74f, 2.4f, 12);
    dl->PathStroke(colour, 0, 1.4f);
    dl->AddCircleFilled(ImVec2(cx, cy), ry * 0.75f, colour);
    if (!open)
        dl->AddLine(ImVec2(cx - rx, cy + rx * 0.8f), ImVec2(cx + rx, cy - rx * 0.8f), colour, 1.6f);
}

// The field a name is edited in, the height of a row. Its answer: none while editing goes on,
// true when Enter or leaving the field keeps the name, false when Escape drops it.
std::optional<bool> name_field(AppState& state, SelectionRename& rename, const ThemePalette& palette, float height)
{
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float pad = std::max((height - ImGui::GetFontSize()) / 2 - 1, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::ColorConvertU32ToFloat4(palette.input_fill));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(palette.accent));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, pad));
    // The keyboard is asked for once, on the first frame of the edit. Asking on later frames would
    // pull the focus back and the field could never be left.
    if (rename.focus) {
        ImGui::SetKeyboardFocusHere();
        rename.focus = false;
    }
    ImGui::SetNextItemWidth(width);
    const bool entered = ImGui::InputText("##selection_name", &rename.text,
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
    const bool active = ImGui::IsItemActive();
    const bool let_go = ImGui::IsItemDeactivated();
    const ImVec2 max = ImGui::GetItemRectMax();
    state.widgets.push_back({"selection.name", Rect{{at.x, at.y}, {max.x, max.y}}, true, active});
    // Escape is checked again below because the field can let go of the keyboard in the same frame
    // as the key; without that second check, the frame would pass for leaving the field and keep
    // the name.
    if (active && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
        return false;
    if (entered || let_go)
        return !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    return std::nullopt;
}

std::string_view kind_label(std::string_view kind)
{
    if (kind == "picture")
        return tr("Picture");
    if (kind == "graphic")
        return tr("Chart or diagram");
    if (kind == "shape")
        return tr("Shape");
    // Also the answer for an entry without a kind, which arrives here as an empty string.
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
    // Opened first, so the pane stays open when the listing fails. A failure comes back as an
    // error inside the optional, which still marks the command as handled; only an empty optional
    // passes it on.
    set_selection_pane_open(state, true);
    auto listed = engine::execute(state.session, id, params);
    if (!listed)
        return tl::make_unexpected(listed.error().message());
    return std::move(*listed);
}

void selection_pane(AppState& state)
{
    // Closing also drops an edit in progress, or the field would be there again when the pane is
    // next opened.
    if (side_pane_header(state, "selection_pane", "Selection")) {
        set_selection_pane_open(state, false);
        pane_memory(state).selection_rename.reset();
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    // A copy: the commands a click runs change the document, and with it the kept list.
    const json::Value entries = pane_entries(state);
    const std::size_t count = entries.as_array()->size();
    // The selection is a position and the list goes by index, so the position is matched in its
    // JSON form against each entry's "pos". Without a match selected stays empty, which greys the
    // buttons that need an object.
    const auto selected_pos = engine::selected_inline_object(state.session);
    std::optional<std::size_t> selected;
    // One hidden object among three sets both flags and leaves both buttons live; an empty list
    // sets neither and greys both.
    bool any_hidden = false, any_shown = false;
    for (std::size_t i = 0; i < count; ++i) {
        const json::Value& entry = (*entries.as_array())[i];
        const json::Value* pos = entry.get("pos");
        if (selected_pos && pos && engine::pos_value(*selected_pos) == *pos)
            selected = i;
        (entry_hidden(entry) ? any_hidden : any_shown) = true;
    }
    std::optional<SelectionRename>& rename = pane_memory(state).selection_rename;
    // The list may have shrunk since the edit began: with three entries, an edit of index 3 is
    // dropped before the index is used.
    if (rename && rename->index >= count)
        rename.reset();

    // Showing and hiding every object and naming the selected one, then its layer, each row from
    // the start edge; a button greyed while it has nothing to act on.
    const panes_detail::PaneButton all_buttons[] = {{"selection.showAll", tr_noop("Show All"), any_hidden},
                                                    {"selection.hideAll", tr_noop("Hide All"), any_shown},
                                                    {"selection.rename", tr_noop("Rename"), selected.has_value()}};
    std::optional<std::string_view> all = panes_detail::pane_button_row(state, all_buttons, rtl);
    // Rename opens the field and runs no command yet. It must be cleared from all, because the
    // dispatch at the end takes anything other than "selection.showAll" to mean hiding every
    // object.
    if (all && *all == "selection.rename") {
        all.reset();
        if (selected)
            rename = SelectionRename{*selected, std::string(entry_name((*entries.as_array())[*selected]))};
    }
    const panes_detail::PaneButton buttons[] = {{"selection.forward", tr_noop("Bring Forward"), selected.has_value()},
                                                {"selection.backward", tr_noop("Send Backward"), selected.has_value()}};
    const std::optional<std::string_view> pressed = panes_detail::pane_button_row(state, buttons, rtl);
    std::optional<std::string_view> layer;
    if (pressed)
        layer = *pressed == "selection.forward" ? "arrange.bringForward" : "arrange.sendBackward";
    const float width = ImGui::GetContentRegionAvail().x;
    const std::string_view hint = tr(count == 0 ? "This document has no pictures, shapes or charts."
                                                : "Click an object to select it, or its eye to hide it.");
    note_drawn_text(hint);
    panes_detail::wrapped_text(hint, kHintSize, width, palette.text_muted, rtl);
    ImGui::Separator();

    ImGui::BeginChild("selection_list", ImVec2(0, 0), false);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Presses are only noted during the loop. A command run from inside it would change the
    // document while the remaining rows were still being drawn from the older copy.
    std::optional<std::size_t> chosen;
    std::optional<std::size_t> toggled;
    std::optional<std::string> renamed;  // the name to give the object being renamed
    for (std::size_t i = 0; i < count; ++i) {
        const json::Value& entry = (*entries.as_array())[i];
        const json::Value* kind = entry.get("kind");
        const bool is_hidden = entry_hidden(entry);
        const std::string id = "selection.item:" + std::to_string(i);
        const ImVec2 top = ImGui::GetCursorScreenPos();
        if (rename && rename->index == i) {
            // Dropping the name ends the edit at once, but keeping it leaves rename set, as the
            // dispatch after the loop still reads the index from it.
            if (const auto done = name_field(state, *rename, palette, kRowHeight)) {
                if (*done)
                    renamed = rename->text;
                else
                    rename.reset();
            }
            continue;
        }
        Rect row;
        const bool clicked = panes_detail::pane_row(id.c_str(), kRowHeight, selected == i, palette, row);
        const bool double_clicked = ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
        // The eye at the end edge, inside the row: a click on it shows or hides the object and
        // leaves the selection alone.
        const float eye_x = rtl ? row.min.x + 4 : row.max.x - 4 - kEyeSize;
        const Rect eye{{eye_x, top.y + (kRowHeight - kEyeSize) / 2}, {eye_x + kEyeSize, top.y + (kRowHeight + kEyeSize) / 2}};
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        const bool on_eye = mouse.x >= eye.min.x && mouse.x < eye.max.x && mouse.y >= eye.min.y && mouse.y < eye.max.y;
        // A click on the eye is tested first so that it does not select. A double click is tested
        // before a plain one, so a frame that reports both opens the name field instead of
        // selecting.
        if (clicked && on_eye)
            toggled = i;
        else if (double_clicked)
            rename = SelectionRename{i, std::string(entry_name(entry))};
        else if (clicked)
            chosen = i;
        const std::string_view shown = entry_name(entry);
        const bool name_rtl = heading_is_rtl(shown);
        std::string mark(kind_label(kind && kind->is_string() ? kind->str() : ""));
        if (is_hidden)
            mark += std::string(" \u00B7 ") + std::string(tr("Hidden"));
        const ChromeTextSize name_size = chrome_text_size(kEntrySize, shown, name_rtl);
        const ChromeTextSize mark_size = chrome_text_size(kKindSize, mark, rtl);
        // Name and mark start from opposite ends with 6 to spare. In a left to right row from 0 to
        // 200 the name begins at 6 and the mark ends at 174, short of the eye, which starts at
        // 180.
        const float inner_start = rtl ? row.max.x - 6 : row.min.x + 6;
        const float inner_end = rtl ? eye.max.x + 6 : eye.min.x - 6;
        const float name_x = rtl ? inner_start - name_size.width : inner_start;
        const float mark_x = rtl ? inner_end : inner_end - mark_size.width;
        dl->PushClipRect(ImVec2(row.min.x + 2, row.min.y), ImVec2(row.max.x - 2, row.max.y), true);
        chrome_text(dl, kEntrySize, ImVec2(name_x, row.min.y + (row.height() - name_size.height) / 2),
                    is_hidden ? palette.text_muted : palette.text, shown, name_rtl);
        chrome_text(dl, kKindSize, ImVec2(mark_x, row.min.y + (row.height() - mark_size.height) / 2), palette.text_muted,
                    mark, rtl);
        paint_eye(dl, eye, !is_hidden, on_eye && ImGui::IsItemHovered() ? palette.text : palette.text_muted);
        dl->PopClipRect();
        note_drawn_text(shown);
        note_drawn_text(mark);
        state.widgets.push_back({id, row, true, selected == i});
        state.widgets.push_back({"selection.eye:" + std::to_string(i), eye, true, !is_hidden});
    }
    ImGui::EndChild();
    // One command at most, in this order. Leaving the name field by a press elsewhere can coincide
    // with another choice, and then the name wins.
    if (renamed) {
        // The index is copied out before reset destroys it, and the field closes whether or not
        // the engine accepts the name.
        const std::size_t index = rename->index;
        rename.reset();
        const TabResult done = dispatch_command(
            state, "arrange.rename",
            json::Value::object({{"index", static_cast<std::uint64_t>(index)}, {"name", std::move(*renamed)}}));
        if (!done)
            show_notice(state, done.error());
    } else if (toggled) {
        const bool hide = !entry_hidden((*entries.as_array())[*toggled]);
        (void)dispatch_command(state, "arrange.setHidden",
                               json::Value::object({{"index", static_cast<std::uint64_t>(*toggled)}, {"hidden", hide}}));
    } else if (all) {
        (void)dispatch_command(state, *all == "selection.showAll" ? "arrange.showAll" : "arrange.hideAll",
                               json::Value::object());
    } else if (chosen) {
        (void)dispatch_command(state, "select.objects",
                               json::Value::object({{"index", static_cast<std::uint64_t>(*chosen)}}));
        state.canvas_focus_request = true;
    } else if (layer && selected) {
        (void)dispatch_command(state, *layer, json::Value::object());
    }
}

}
