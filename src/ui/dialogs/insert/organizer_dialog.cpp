/*
 * Drives two linked dialogs, one for the document's template and one for moving, deleting and
 * renaming styles. What must last between frames sits in each dialog's form JSON: the open
 * functions fill it, and the body functions read and update it every frame, returning true once
 * they are finished or have put another dialog in its place. A chosen file arrives through
 * `state.picked_template`, which opening clears and a body takes at the start of a frame. The
 * Organizer carries the Templates form under "back", so unsaved edits survive the round trip.
 */
#include "ui/dialogs/insert/organizer_dialog.h"

#include "base/utf8.h"
#include "engine/executor.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/mailings/merge_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <utility>

namespace calvera::ui {

namespace {

constexpr float kListWidth = 200;
constexpr float kListHeight = 220;

std::string trimmed(const json::Value& form, std::string_view key)
{
    return std::string(base::trim_whitespace(json_string_or_empty(form, key)));
}

// Either hook is enough to enable the file buttons. `file_dialog_hooks` itself must be set, as it
// is dereferenced unchecked.
bool can_pick_files(const AppState& state)
{
    return state.file_dialog_hooks->launcher || state.file_dialog_hooks->open_answer;
}

void pick_template_file(AppState& state)
{
    // A chooser that answers at once finds no dialog in the way; its refusal is ignored.
    (void)open_file_dialog(state, OpenFileRequest{"template"}, TemplateFilePurpose{});
}

// The path the template chooser gave since the last frame, taken.
std::optional<std::string> take_picked_template(AppState& state) { return std::exchange(state.picked_template, std::nullopt); }

// Any failure gives an empty array, so callers may dereference `as_array()` without a test.
json::Value document_styles(AppState& state)
{
    const auto answer = engine::execute(state.session, "styles.organizer", json::Value::object());
    const json::Value* list = answer ? answer->get("document") : nullptr;
    return list && list->is_array() ? *list : json::Value::array();
}

// `styles` must hold an array. The result points into it and is valid only while `styles` lives
// unchanged.
const json::Value* entry_with_id(const json::Value& styles, std::string_view id)
{
    for (const json::Value& s : *styles.as_array())
        if (json_string_or_empty(s, "id") == id)
            return &s;
    return nullptr;
}

// Runs an Organizer command: the message becomes its error, or empty.
void organizer_run(AppState& state, json::Value& form, std::string_view id, json::Value params)
{
    const TabResult ran = dispatch_command(state, id, params);
    form.set("message", ran ? std::string() : ran.error());
}

}

// Path and link are stored twice: the plain keys are edited, while "wasPath" and "wasLink" keep
// the opening values that `templates_confirm_command` compares against.
Dialog templates_dialog_open(AppState& state)
{
    // Drops a file picked for an earlier dialog, which the first frame would otherwise take as its
    // own.
    state.picked_template.reset();
    const auto status = engine::execute(state.session, "tools.templates", json::Value::object());
    const std::string path = status ? json_string_or_empty(*status, "template") : std::string();
    const bool link = status && form_flag(*status, "linkStyles", false);
    return Dialog{"templates",
                  json::Value::object({{"path", path}, {"wasPath", path}, {"link", link}, {"wasLink", link}, {"message", ""}}),
                  json::Value::object()};
}

// Chooses the one command that OK should run, or none when nothing needs doing. It only reads the
// form, so the choice does not depend on the application state.
std::optional<json::Value> templates_confirm_command(const json::Value& form)
{
    const std::string path = trimmed(form, "path");
    const bool link = form_flag(form, "link", false);
    const bool was_link = form_flag(form, "wasLink", false);
    if (!path.empty()) {
        // An unchanged path is skipped only when linking is off before and now. With linking on,
        // OK attaches the same template again with "update" set, so the styles are refreshed even
        // though no field changed.
        if (json_string_or_empty(form, "wasPath") == path && link == was_link && !link)
            return std::nullopt;
        return json::Value::object(
            {{"id", "tools.attachTemplate"}, {"params", json::Value::object({{"path", path}, {"linkStyles", link}, {"update", link}})}});
    }
    // The path is now empty. A template that was attached is detached, whatever the link box says;
    // only with no template before or after does a changed link box get its own command.
    if (!trimmed(form, "wasPath").empty())
        return json::Value::object({{"id", "tools.detachTemplate"}, {"params", json::Value::object()}});
    if (link == was_link)
        return std::nullopt;
    return json::Value::object({{"id", "tools.linkStyles"}, {"params", json::Value::object({{"value", link}})}});
}

// Given `back`, the source file is the path as edited in the Templates form, even if it was never
// attached; otherwise it is the document's current template. A failed query just leaves the file
// empty.
Dialog organizer_dialog_open(AppState& state, std::optional<json::Value> back)
{
    state.picked_template.reset();
    std::string file;
    if (back) {
        file = trimmed(*back, "path");
    } else if (const auto status = engine::execute(state.session, "tools.templates", json::Value::object())) {
        file = json_string_or_empty(*status, "template");
    }
    // The path was read from `back` above because this initializer moves the form out of it.
    Dialog dialog{"organizer",
                  json::Value::object({{"file", file},
                                       {"other", json::Value::array()},
                                       {"left", ""},
                                       {"right", ""},
                                       {"message", ""},
                                       {"rename", json::Value()},
                                       {"back", back ? std::move(*back) : json::Value()}}),
                  json::Value::object()};
    // Loading writes into the form, so the dialog has to exist first. If it fails, the dialog
    // still opens, with the error as its message and an empty list.
    if (!file.empty())
        organizer_load_source(state, dialog.form, file);
    return dialog;
}

// Replaces the right-hand list with the styles of `path`. On failure only the message changes, so
// the previous file, list and choice stay usable together.
void organizer_load_source(AppState& state, json::Value& form, const std::string& path)
{
    const auto answer = engine::execute(state.session, "styles.organizer", json::Value::object({{"path", path}}));
    if (!answer) {
        form.set("message", answer.error().message());
        return;
    }
    json::Value other = json::Value::array();
    const json::Value* file = answer->get("file");
    const json::Value* styles = file ? file->get("styles") : nullptr;
    // An answer without a style array is not an error here; it leaves an empty list.
    if (styles && styles->is_array())
        for (const json::Value& s : *styles->as_array())
            other.push(json::Value::object({{"name", json_string_or_empty(s, "name")}, {"type", json_string_or_empty(s, "type")}}));
    form.set("other", std::move(other));
    form.set("file", path);
    // The old choice is a name from the previous file and might not exist in this one.
    form.set("right", "");
    form.set("message", "");
}

bool templates_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // A picked file only fills the field; nothing is attached until OK.
    if (std::optional<std::string> picked = take_picked_template(state))
        form.set("path", *picked);
    section_heading(tr_noop("Document template:"));
    const bool picking = can_pick_files(state);
    mirrored_row("tpl_path", {[&] {
                                  std::string path = json_string_or_empty(form, "path");
                                  if (form_text_field(state, "tpl.path", path, 300))
                                      form.set("path", path);
                              },
                              [&] {
                                  if (merge_button(state, "tpl.attach", tr_noop("Attach…"), picking))
                                      pick_template_file(state);
                              }});
    bool link = form_flag(form, "link", false);
    if (form_checkbox(state, "tpl.link", tr_noop("Automatically update document styles"), link))
        form.set("link", link);
    ImGui::Dummy(ImVec2(0, 6));
    bool organizer = false;
    mirrored_row("tpl_organizer", {[&] { organizer = merge_button(state, "tpl.organizer", tr_noop("Organizer…")); }});
    form_message_label(state, json_string_or_empty(form, "message"));
    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = form_ok_cancel(state, "tpl", true);
    if (organizer) {
        // The form is copied first and not touched after `state.dialog` is assigned, so this holds
        // even if `dialog` is that same object. The message is cleared so that an old error does
        // not reappear on return.
        json::Value back = form;
        back.set("message", "");
        state.dialog = organizer_dialog_open(state, std::move(back));
        return true;
    }
    if (!buttons.confirm)
        return buttons.cancel;
    const std::optional<json::Value> command = templates_confirm_command(form);
    // Nothing to change counts as success: the dialog closes without running a command.
    if (!command)
        return true;
    const TabResult ran = dispatch_command(state, json_string_or_empty(*command, "id"), *command->get("params"));
    if (!ran) {
        // A refusal keeps the dialog and its edits. The message label was already drawn, so the
        // text shows from the next frame.
        form.set("message", ran.error());
        return false;
    }
    return true;
}

bool organizer_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    if (std::optional<std::string> picked = take_picked_template(state))
        organizer_load_source(state, form, *picked);
    // Fetched anew each frame, so the list follows copies, deletions and renames without a refresh
    // step. `chosen` below points into this value, which must outlive its uses.
    const json::Value styles = document_styles(state);
    // The chosen style may have vanished since the last frame; an id that no longer matches is
    // cleared before anything uses it.
    if (!entry_with_id(styles, json_string_or_empty(form, "left")))
        form.set("left", "");
    const std::string left = json_string_or_empty(form, "left");
    const json::Value* chosen = entry_with_id(styles, left);
    const json::Value* built_in = chosen ? chosen->get("builtIn") : nullptr;
    // Delete and Rename need an explicit "builtIn" of false. No selection, a missing flag or a
    // flag of another type all count as locked.
    const bool locked = !built_in || !built_in->is_bool() || built_in->boolean();
    const std::string right = json_string_or_empty(form, "right");

    std::vector<KeyedRow> mine;
    for (const json::Value& s : *styles.as_array())
        mine.push_back({json_string_or_empty(s, "id"), json_string_or_empty(s, "name")});
    // These rows are keyed by name, since "styles.copyFrom" is given names; the document's rows
    // use the id that delete and rename pass on.
    std::vector<KeyedRow> theirs;
    if (const json::Value* other = form.get("other"); other && other->is_array())
        for (const json::Value& s : *other->as_array())
            theirs.push_back({json_string_or_empty(s, "name"), json_string_or_empty(s, "name")});
    enum class Action { None, Copy, Delete, Rename, Browse } action = Action::None;
    mirrored_row("org_columns",
                 {[&] {
                      ImGui::BeginGroup();
                      section_caption(tr_noop("In this document:"), kListWidth);
                      if (auto key = list_box(state, "org.mine", mine, kListWidth, kListHeight, left))
                          form.set("left", *key);
                      ImGui::EndGroup();
                  },
                  [&] {
                      ImGui::BeginGroup();
                      ImGui::Dummy(ImVec2(0, 40));
                      if (merge_button(state, "org.copy", tr_noop("Copy"), !right.empty()))
                          action = Action::Copy;
                      if (merge_button(state, "org.delete", tr_noop("Delete"), !locked))
                          action = Action::Delete;
                      if (merge_button(state, "org.rename", tr_noop("Rename…"), !locked))
                          action = Action::Rename;
                      ImGui::EndGroup();
                  },
                  [&] {
                      ImGui::BeginGroup();
                      const std::string file = json_string_or_empty(form, "file");
                      section_caption(file.empty() ? tr_noop("In another file:") : tr_noop("In the other file:"), kListWidth);
                      if (auto key = list_box(state, "org.theirs", theirs, kListWidth, kListHeight, right))
                          form.set("right", *key);
                      if (merge_button(state, "org.browse", tr_noop("Browse…"), can_pick_files(state)))
                          action = Action::Browse;
                      ImGui::EndGroup();
                  }});
    // Clicks are only noted while the columns are drawn and carried out here, after the row is
    // complete. `left` and `right` still hold the values from the start of the frame, the same
    // ones that decided which buttons were enabled.
    switch (action) {
    case Action::Copy:
        organizer_run(state, form, "styles.copyFrom",
                      json::Value::object({{"path", json_string_or_empty(form, "file")}, {"styles", json::Value::array({right})}}));
        break;
    case Action::Delete:
        organizer_run(state, form, "styles.delete", json::Value::object({{"style", left}}));
        // The selection is dropped even if the deletion was refused; the refusal stays readable in
        // the message.
        form.set("left", "");
        break;
    case Action::Rename:
        // A string in "rename" is what switches the rename row on, and null switches it off. It is
        // read after this switch, so the row appears in the same frame, starting with the current
        // name.
        if (chosen)
            form.set("rename", json_string_or_empty(*chosen, "name"));
        break;
    case Action::Browse:
        // The answer is not used here; `take_picked_template` collects it at the top of a later
        // frame.
        pick_template_file(state);
        break;
    case Action::None:
        break;
    }
    const json::Value* rename = form.get("rename");
    const bool renaming = rename && rename->is_string();
    // While a field is being edited, Escape belongs to that field and does not reach the dialog.
    const bool escape = !ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (renaming) {
        ImGui::Dummy(ImVec2(0, 6));
        bool confirm = false;
        mirrored_row("org_rename", {[&] {
                                        ImGui::AlignTextToFramePadding();
                                        column_label(tr_noop("Name:"));
                                    },
                                    [&] {
                                        std::string name(rename->str());
                                        if (form_text_field(state, "org.name", name, 220))
                                            form.set("rename", name);
                                        // Must directly follow the field, since ImGui answers for
                                        // the last item drawn. Requiring Enter as well keeps a
                                        // click elsewhere or Tab from confirming the name.
                                        confirm = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
                                    },
                                    [&] { confirm = merge_button(state, "org.renameOk", tr_noop("OK")) || confirm; }});
        if (confirm) {
            const std::string name = json_string_or_empty(form, "rename");
            // The row is closed before the command runs, so a refused name also ends the renaming;
            // the reason appears in the message label drawn below.
            form.set("rename", json::Value());
            organizer_run(state, form, "styles.rename", json::Value::object({{"style", left}, {"name", name}}));
        } else if (escape) {
            form.set("rename", json::Value());
            // Escape leaves only the renaming here. Returning early keeps the same key press from
            // reaching the close test further down.
            return false;
        }
    }
    form_message_label(state, json_string_or_empty(form, "message"));
    // The Close button is left out while renaming, including the frame that confirms the name, and
    // comes back on the next one.
    if (renaming)
        return false;
    ImGui::Dummy(ImVec2(0, 8));
    bool close = false;
    mirrored_row("org_close", {[&] { close = merge_button(state, "org.close", tr_noop("Close")); }});
    if (!close && !escape)
        return false;
    // Opened from Templates, closing rebuilds that dialog from the saved form with its edits
    // intact. Otherwise "back" is null and the Organizer simply ends.
    if (const json::Value* back = form.get("back"); back && back->is_object())
        state.dialog = Dialog{"templates", *back, json::Value::object()};
    return true;
}

}
