#include "ui/dialogs/objects/alt_text_dialog.h"

#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/refusal_text.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/shaped_field.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>
#include <utility>

namespace calvera::ui {

namespace {

constexpr std::string_view kPictureCommand = "picture.altText";
constexpr std::string_view kObjectCommand = "object.altText";
constexpr std::string_view kTableCommand = "table.altText";

// The innermost table holding the caret: the caret's path without its row, cell and paragraph.
const doc::Table* table_at_caret(const engine::Session& session)
{
    const doc::Pos& caret = session.selection.focus;
    if (caret.path.size() < 4)
        return nullptr;
    const doc::BlockPath path(caret.path.begin(), caret.path.end() - 3);
    const doc::Block* block = doc::block_at(session.document, caret.story, path);
    return block ? block->table() : nullptr;
}

// A picture's or chart's own text, else its placement's: where the object commands write "text".
std::string object_description(const doc::InlineObject& object)
{
    if (const auto* image = std::get_if<doc::InlineObject::Image>(&object.value))
        return image->alt;
    if (const auto* graphic = std::get_if<doc::InlineObject::Graphic>(&object.value))
        return graphic->alt;
    const doc::Float* placement = engine::placement_of(object);
    return placement ? placement->alt.text : std::string();
}

// The command a bare request means: the selected object's, else the caret's table's.
std::string_view command_for_selection(const engine::Session& session)
{
    if (const auto selected = engine::first_selected_object(session))
        return std::holds_alternative<doc::InlineObject::Image>(selected->object.value) ? kPictureCommand : kObjectCommand;
    return table_at_caret(session) ? kTableCommand : kObjectCommand;
}

std::string current_description(const engine::Session& session, std::string_view command)
{
    if (command == kTableCommand) {
        const doc::Table* table = table_at_caret(session);
        return table ? std::string(*table->props.description) : std::string();
    }
    const auto selected = engine::first_selected_object(session);
    return selected ? object_description(selected->object) : std::string();
}

json::Value* fields_of(Dialog& dialog)
{
    json::Value* fields = dialog.form.get("fields");
    return fields && fields->is_object() ? fields : nullptr;
}

}

Form alt_text_form(const AppState& state, std::string_view command)
{
    const engine::Session& session = state.session;
    AltTextForm fields;
    fields.command = std::string(command == kPictureCommand || command == kObjectCommand || command == kTableCommand
                                     ? command
                                     : command_for_selection(session));
    fields.original = current_description(session, fields.command);
    fields.text = fields.original;
    Form form;
    form.owner = FormOwner{state.workspace.active_tab, session.generation, session.revision, session.selection, nullptr};
    form.fields.kind = std::move(fields);
    form.focus = true;
    return form;
}

Dialog alt_text_dialog_open(AppState& state, std::string_view command)
{
    return Dialog{std::string(kAltTextDialog), form_dialog_to_json(alt_text_form(state, command)), json::Value::object()};
}

bool alt_text_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value* fields = fields_of(dialog);
    if (!fields)
        return true;
    const std::string command = json_string_or_empty(*fields, "command");
    std::string text = json_string_or_empty(*fields, "text");

    form_label(tr_noop("Description:"));
    const float line = ImGui::GetTextLineHeight();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const ImVec2 size(std::max(280.0f, ImGui::GetContentRegionAvail().x), 5 * line + 2 * padding.y);
    // The toolkit's field can neither shape Arabic nor set it right to left: until it has the
    // keyboard the text is drawn shaped, each line from the edge its script reads from. The form
    // opens with the keyboard in the field.
    const json::Value* focus = dialog.form.get("focus");
    const json::Value* editing = dialog.memory.get("editing");
    const bool opening = focus && focus->is_bool() && focus->boolean();
    if (opening || (editing && editing->is_bool() && editing->boolean())) {
        if (opening || !ImGui::IsAnyItemActive())
            ImGui::SetKeyboardFocusHere();
        // Enter is the dialog's OK, as in every other form; Ctrl+Enter starts a new line.
        (void)ImGui::InputTextMultiline("##altText.description", &text, size,
                                        ImGuiInputTextFlags_NoHorizontalScroll | ImGuiInputTextFlags_CtrlEnterForNewLine);
        record_dialog_control(state, "altText.description", tr("Description:"), WidgetRole::TextInput);
        dialog.memory.set("editing", !ImGui::IsItemDeactivated());
    } else {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        if (ImGui::InvisibleButton("##altText.shown", size))
            dialog.memory.set("editing", true);
        record_dialog_control(state, "altText.description", tr("Description:"), WidgetRole::TextInput);
        if (ImGui::IsItemHovered())
            ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
        const ThemePalette palette = current_palette(state);
        draw_shaped_field(palette, Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}}, text, ImGui::GetFontSize(), line, true);
    }
    fields->set("text", text);
    const json::Value* message = dialog.form.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
    ImGui::Dummy(ImVec2(0, 6));

    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    state.widgets.push_back({"dialog:altText.ok", buttons.confirm_rect, true, false});
    state.widgets.push_back({"dialog:altText.cancel", buttons.cancel_rect, true, false});
    dialog.form.set("focus", false);
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    // The object or table may have gone since the form opened: the command's refusal says so and
    // the text stays for another try.
    if (const InterfaceResult done = execute_command(state, command, json::Value::object({{"text", text}})); !done) {
        dialog.form.set("message", refusal_text(state, command, done.error()));
        return false;
    }
    return true;
}

}
