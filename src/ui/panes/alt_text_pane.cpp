#include "ui/panes/alt_text_pane.h"

#include "doc/story.h"
#include "doc/text/char_class.h"
#include "engine/cmd/objects/object_refs.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/shaped_field.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>

namespace calvera::ui {
namespace {

constexpr float kLabelSize = 12;

std::string pos_key(const doc::Pos& pos)
{
    std::string out = std::to_string(static_cast<int>(pos.story.kind)) + ":" + std::to_string(pos.story.id) + "/";
    for (const std::uint32_t index : pos.path)
        out += std::to_string(index) + ".";
    return out + "@" + std::to_string(pos.off);
}

void label(std::string_view english, ImU32 colour, bool rtl)
{
    const std::string_view shown = tr(english);
    note_drawn_text(shown);
    panes_detail::wrapped_text(shown, kLabelSize, ImGui::GetContentRegionAvail().x, colour, rtl);
}

// The field a click asked the keyboard for, and the frame of the click: the field takes the
// keyboard in the frames after it, or the ask lapses, so a field never keeps pulling the keyboard.
struct KeyboardAsk {
    std::string id;
    int frame = 0;
};
thread_local std::optional<KeyboardAsk> t_keyboard_asked;
constexpr int kAskFrames = 3;

// A text field whose edits live in `buffers` under `id` while it has the keyboard. The new text
// when the field has just let go of the keyboard with a text other than `current`; else none.
// A field without the keyboard drops its buffer, so it follows the document, and shows its text
// shaped until a click gives it the keyboard.
std::optional<std::string> text_field_commit(AppState& state, AltTextBuffers& buffers, const std::string& id,
                                             std::string_view widget, std::string_view current, int rows, bool enabled)
{
    const ThemePalette palette = current_palette(state);
    auto kept = buffers.find(id);
    std::string text = kept != buffers.end() ? kept->second : std::string(current);
    const float line = chrome_text_size(kLabelSize, "Ag", false).height;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = static_cast<float>(rows) * line + 2 * ImGui::GetStyle().FramePadding.y;
    if (t_keyboard_asked && ImGui::GetFrameCount() - t_keyboard_asked->frame > kAskFrames)
        t_keyboard_asked.reset();
    const bool asked = t_keyboard_asked && t_keyboard_asked->id == id;
    if (!enabled || (kept == buffers.end() && !asked)) {
        const std::string shown = "##shown" + id;
        if (ImGui::InvisibleButton(shown.c_str(), ImVec2(std::max(width, 1.0f), height)) && enabled)
            t_keyboard_asked = KeyboardAsk{id, ImGui::GetFrameCount()};
        if (enabled && ImGui::IsItemHovered())
            ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
        draw_shaped_field(palette, Rect{{at.x, at.y}, {at.x + width, at.y + height}}, text, kLabelSize, line, enabled);
        state.widgets.push_back({std::string(widget), last_item_rect(), enabled, false});
        if (kept != buffers.end())
            buffers.erase(kept);
        return std::nullopt;
    }
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::ColorConvertU32ToFloat4(palette.input_fill));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(palette.input_border));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
    const ImGuiInputTextFlags flags = ImGuiInputTextFlags_NoHorizontalScroll;
    if (asked)
        ImGui::SetKeyboardFocusHere();
    const std::string field = "##" + id;
    if (rows > 1)
        (void)ImGui::InputTextMultiline(field.c_str(), &text, ImVec2(width, height), flags);
    else {
        ImGui::SetNextItemWidth(width);
        (void)ImGui::InputText(field.c_str(), &text, flags);
    }
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    const bool active = ImGui::IsItemActive();
    const bool let_go = ImGui::IsItemDeactivated();
    const ImVec2 max = ImGui::GetItemRectMax();
    state.widgets.push_back({std::string(widget), Rect{{at.x, at.y}, {max.x, max.y}}, enabled, active});
    if (active) {
        // The keyboard arrived: the ask is answered.
        if (asked)
            t_keyboard_asked.reset();
        buffers.insert_or_assign(id, text);
        return std::nullopt;
    }
    // The ask stands for the frame in which the keyboard is on its way.
    if (asked && !let_go)
        return std::nullopt;
    if (asked)
        t_keyboard_asked.reset();
    if (kept != buffers.end())
        buffers.erase(kept);
    if (let_go && text != current)
        return text;
    return std::nullopt;
}

bool same_object(const std::optional<engine::ObjectRef>& now, const doc::Pos& pos)
{
    return now && now->pos == pos;
}

void object_section(AppState& state, AltTextBuffers& buffers, const engine::ObjectRef& ref, bool rtl)
{
    const ThemePalette palette = current_palette(state);
    const doc::Float* placement = engine::placement_of(ref.object);
    const bool decorative = placement && placement->alt.decorative;
    label("Describe what this object shows, for people who can't see it.", palette.text, rtl);
    ImGui::Dummy(ImVec2(1, 4));
    const std::string id = "alt_obj" + pos_key(ref.pos);
    const std::string_view stored = object_description(ref.object);
    if (auto text = text_field_commit(state, buffers, id, "alt.object", stored, 5, !decorative)) {
        // The selection may have moved to another object with the same click that took the
        // keyboard away: the text belongs to the object it was typed for, or to none.
        if (same_object(engine::first_selected_object(state.session), ref.pos))
            (void)dispatch_command(state, "object.altText", json::Value::object({{"text", *text}}));
    }
    ImGui::Dummy(ImVec2(1, 6));
    bool value = decorative;
    if (panes_detail::pane_check_box(state, "alt.decorative", tr("Mark as decorative"), {}, value, rtl))
        (void)dispatch_command(state, "object.altText", json::Value::object({{"decorative", value}}));
    label("Decorative objects only add visual interest: screen readers skip them.", palette.text_muted, rtl);
}

void table_section(AppState& state, AltTextBuffers& buffers, const doc::Table& table, const doc::BlockPath& path,
                   bool rtl)
{
    const ThemePalette palette = current_palette(state);
    std::string key;
    for (const std::uint32_t index : path)
        key += std::to_string(index) + ".";
    label("Describe what this table shows, for people who can't see it.", palette.text, rtl);
    ImGui::Dummy(ImVec2(1, 4));
    label("Title:", palette.text, rtl);
    if (auto title = text_field_commit(state, buffers, "alt_table_title" + key, "alt.tableTitle", *table.props.caption, 1,
                                       true))
        (void)dispatch_command(state, "table.altText", json::Value::object({{"title", *title}}));
    ImGui::Dummy(ImVec2(1, 4));
    label("Description:", palette.text, rtl);
    if (auto text = text_field_commit(state, buffers, "alt_table_text" + key, "alt.tableText", *table.props.description,
                                      5, true))
        (void)dispatch_command(state, "table.altText", json::Value::object({{"text", *text}}));
}

}

std::string_view object_description(const doc::InlineObject& object)
{
    if (const auto* image = std::get_if<doc::InlineObject::Image>(&object.value))
        return image->alt;
    if (const auto* graphic = std::get_if<doc::InlineObject::Graphic>(&object.value))
        return graphic->alt;
    const doc::Float* placement = engine::placement_of(object);
    return placement ? std::string_view(placement->alt.text) : std::string_view();
}

void alt_text_pane(AppState& state)
{
    if (side_pane_header(state, "alt_text_pane", "Alt Text")) {
        (void)dispatch_command(state, "view.altTextPane", json::Value::object({{"value", false}}));
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    AltTextBuffers& buffers = pane_memory(state).alt_text;
    if (const auto selected = engine::first_selected_object(state.session)) {
        object_section(state, buffers, *selected, rtl);
        return;
    }
    // The caret in a table cell: the innermost table, the caret's path without its row, cell and
    // paragraph.
    const doc::Pos& caret = state.session.selection.focus;
    if (caret.path.size() >= 4) {
        const doc::BlockPath table_path(caret.path.begin(), caret.path.end() - 3);
        const doc::Block* block = doc::block_at(state.session.document, caret.story, table_path);
        if (const doc::Table* table = block ? block->table() : nullptr) {
            table_section(state, buffers, *table, table_path, rtl);
            return;
        }
    }
    label("Select a picture, shape, chart or table to describe it.", current_palette(state).text_muted, rtl);
}

}
