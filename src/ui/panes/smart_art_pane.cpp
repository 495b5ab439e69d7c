/*
 * Draws an editable list of a selected graphic's items and turns what the user does into commands
 * on the document. The graphic's spec is copied at the start of the frame, and the fields, the
 * JSON builders and the buttons work from that copy. Typing and removal send the whole item list
 * back through "smartArt.items", while adding and changing level go through commands that take an
 * index. What must outlast a frame, such as the line that takes the keyboard next, lives in the
 * pane memory.
 */
#include "ui/panes/smart_art_pane.h"

#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/side_panes.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

constexpr float kLevelIndent = 16;
constexpr float kHintSize = 12;

json::Value item_value(std::string_view text, std::uint8_t level)
{
    return json::Value::object({{"text", json::Value(text)}, {"level", json::Value(static_cast<std::uint64_t>(level))}});
}

// Without an index the result is an object with no keys, which is how the buttons send their
// command while no line is current.
json::Value index_params(std::string_view key, std::optional<std::size_t> index)
{
    return index ? json::Value::object({{std::string(key), json::Value(static_cast<std::uint64_t>(*index))}})
                 : json::Value::object();
}

}

// The list is rebuilt in full because the command takes the complete list. An index beyond the end
// matches no item, so the texts go back unchanged.
json::Value smart_art_items_edited(std::span<const doc::SmartArtItem> items, std::size_t index, std::string_view text)
{
    json::Value list = json::Value::array();
    for (std::size_t i = 0; i < items.size(); ++i)
        list.push(item_value(i == index ? text : std::string_view(items[i].text), items[i].level));
    return json::Value::object({{"items", std::move(list)}});
}

json::Value smart_art_items_removed(std::span<const doc::SmartArtItem> items, std::size_t index)
{
    json::Value list = json::Value::array();
    // With levels 0, 1, 2, 0 and index 0 the subtree ends at 3, so the result has levels 0, 1, 0:
    // the two items beneath rise by one and the last keeps its level. For an index beyond the list
    // the end equals the index, so nothing is skipped or raised.
    const std::size_t end = index < items.size() ? smart_art_item_after_subtree(items, index) : index;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i == index)
            continue;
        const bool under = i > index && i < end;
        const std::uint8_t level = under && items[i].level > 0 ? items[i].level - 1 : items[i].level;
        list.push(item_value(items[i].text, level));
    }
    return json::Value::object({{"items", std::move(list)}});
}

// The subtree is the run of deeper items right behind the item. With levels 0, 1, 2, 1 and index
// 1, item 2 is deeper and item 3 is not, so the answer is 3. A subtree that reaches the end gives
// the list's size, and an index beyond the list gives 0.
std::size_t smart_art_item_after_subtree(std::span<const doc::SmartArtItem> items, std::size_t index)
{
    if (index >= items.size())
        return 0;
    for (std::size_t k = index + 1; k < items.size(); ++k) {
        if (items[k].level <= items[index].level)
            return k;
    }
    return items.size();
}

bool smart_art_pane_shown(const AppState& state)
{
    return state.session.smart_art_text_pane && smart_art_is_selected(state.session) &&
           selected_smart_art_spec(state.session);
}

void smart_art_text_pane(AppState& state)
{
    if (side_pane_header(state, "smart_art_pane", "Text Pane")) {
        (void)dispatch_command(state, "smartArt.textPane", json::Value::object({{"value", false}}));
        // The close command has just run, so the rest of the pane is not drawn in this frame.
        return;
    }
    const doc::SmartArtSpec* spec = selected_smart_art_spec(state.session);
    if (!spec)
        return;
    // A copy: a command of this frame replaces the graphic the pointer reads.
    const std::vector<doc::SmartArtItem> items = spec->items;
    SmartArtPaneState& pane = pane_memory(state).smart_art;
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    const std::string_view hint = tr("One line per item. Enter adds an item.");
    note_drawn_text(hint);
    panes_detail::wrapped_text(hint, kHintSize, ImGui::GetContentRegionAvail().x, palette.text_muted, rtl);
    ImGui::Dummy(ImVec2(1, 4));
    // Taking the request out of the memory makes it good for one frame; left there, it would pull
    // the keyboard back to the same line over and over.
    const std::optional<std::size_t> focus = std::exchange(pane.focus, std::nullopt);

    // Room below the list for two rows of buttons: a narrow pane wraps them.
    const float list_height = std::max(ImGui::GetContentRegionAvail().y - 72, 60.0f);
    ImGui::BeginChild("smart_art_items", ImVec2(0, list_height), false);
    bool changed_any = false;
    // The toolkit reports a field's loss of the keyboard only in the frame after; Enter is seen in
    // the frame it ends the editing, as the field that had the keyboard a frame ago lets it go.
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    const std::optional<std::size_t> was_active = std::exchange(pane.active, std::nullopt);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The fields share one label, so the index is what tells them apart to the toolkit. The
        // identity belongs to the position in the list, not to the item.
        ImGui::PushID(static_cast<int>(i));
        const float indent = std::round(items[i].level * kLevelIndent * 32) / 32;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float width = ImGui::GetContentRegionAvail().x;
        constexpr float bullet_width = 14;
        // In a 200 wide list at level 1, the indent is 16 and the field gets 170. Left to right,
        // the bullet starts at 18 and the field at 30; mirrored, the bullet starts at 172 and the
        // field at 0. Deep levels stop shrinking the field at 40.
        const float field_width = std::max(width - indent - bullet_width, 40.0f);
        const float row_height = ImGui::GetFrameHeight();
        const float bullet_x = rtl ? at.x + width - indent - bullet_width + 2 : at.x + indent + 2;
        const float field_x = rtl ? at.x + width - indent - bullet_width - field_width : at.x + indent + bullet_width;
        // The bullet as a dot of its own, centred on the line, whatever the face's bullet looks like.
        ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(bullet_x + 4, at.y + row_height / 2), 2.5f, palette.text_muted);
        ImGui::SetCursorScreenPos(ImVec2(field_x, at.y));
        ImGui::SetNextItemWidth(field_width);
        if (focus == i)
            ImGui::SetKeyboardFocusHere();
        // The field edits a local copy; the document changes through the command below.
        std::string text = items[i].text;
        const bool changed = ImGui::InputText("##smart_art_item", &text);
        const bool active = ImGui::IsItemActive();
        const ImVec2 max = ImGui::GetItemRectMax();
        state.widgets.push_back({"smartart.item:" + std::to_string(i), Rect{{field_x, at.y}, {max.x, max.y}}, true, active});
        ImGui::PopID();
        if (active) {
            pane.current = i;
            pane.active = i;
        }
        if (changed) {
            changed_any = true;
            // A second change in the same item joins the previous undo step, a change in another
            // item starts a new one. The flag is lowered right after the command so that it does
            // not reach an unrelated one.
            state.session.join_next = pane.last_edit == i;
            if (dispatch_command(state, "smartArt.items", smart_art_items_edited(items, i, text)))
                pane.last_edit = i;
            state.session.join_next = false;
        }
        // Enter counts for the line that held the keyboard last frame and has now let it go.
        // Without the comparison, each idle line would add an item.
        if (enter && !active && was_active == i && items.size() < kSmartArtMaxItems) {
            pane.last_edit.reset();
            if (dispatch_command(state, "smartArt.addShape", index_params("after", i))) {
                // The copy still has the list from before the command, which is what the position
                // is computed from. With levels 0, 1, 0 and Enter on the first line the new item
                // is at 2. Its field does not exist yet in this loop, so the keyboard waits for
                // the next frame.
                const std::size_t added = smart_art_item_after_subtree(items, i);
                pane.current = added;
                pane.focus = added;
            }
        }
    }
    ImGui::EndChild();
    // Once nothing holds the keyboard the run of typing is over, and later typing starts a new
    // undo step.
    if (!changed_any && !ImGui::IsAnyItemActive())
        pane.last_edit.reset();
    ImGui::Separator();

    // The remembered index can be past the end after the list shrinks or another graphic is
    // selected, so it is checked against this frame's items before a button uses it.
    const std::optional<std::size_t> current =
        pane.current && *pane.current < items.size() ? pane.current : std::nullopt;
    const panes_detail::PaneButton buttons[] = {
        {"smartart.add", tr_noop("Add"), items.size() < kSmartArtMaxItems},
        {"smartart.promote", tr_noop("Promote"), true},
        {"smartart.demote", tr_noop("Demote"), true},
        {"smartart.remove", tr_noop("Remove"), current.has_value() && items.size() >= 2},
    };
    const std::optional<std::string_view> pressed = panes_detail::pane_button_row(state, buttons, rtl);
    if (!pressed)
        return;
    // A button press also ends the run of typing, so text typed afterwards does not merge with a
    // step from before it.
    pane.last_edit.reset();
    if (*pressed == "smartart.add") {
        (void)dispatch_command(state, "smartArt.addShape", index_params("after", current));
    } else if (*pressed == "smartart.promote") {
        (void)dispatch_command(state, "smartArt.promote", index_params("index", current));
    } else if (*pressed == "smartart.demote") {
        (void)dispatch_command(state, "smartArt.demote", index_params("index", current));
    } else if (current && dispatch_command(state, "smartArt.items", smart_art_items_removed(items, *current))) {
        // The line above becomes current, so repeated presses remove upwards. After the first line
        // is removed none is current, and "Remove" stays disabled until a line has the keyboard
        // again.
        pane.current = *current > 0 ? std::optional<std::size_t>(*current - 1) : std::nullopt;
    }
}

}
