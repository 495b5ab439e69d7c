/*
 * Draws and runs the dialog that edits the ribbon's tabs, groups and commands and the Quick Access
 * Toolbar. The body is redrawn each frame from two sources: the saved customization, read afresh,
 * and dialog.form, which holds the page, selections, typed text and open prompts. Widgets mostly
 * just note a request while a column is drawn; the column sends it once drawing is done, through
 * customize_ribbon_entry, which dispatches the command and stores any error in dialog.memory.
 * After a successful request the selection is pointed at the row that was added, made or renamed,
 * or at the parent of a removed one.
 */
#include "ui/dialogs/customize/customize_ribbon_dialog.h"

#include "engine/ribbon_model.h"
#include "ui/chrome/command_search.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/customize/customization_store.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace calvera::ui {

namespace {

// Captions and button rows that span two neighbouring pieces add both widths plus ItemSpacing.x,
// so a change here moves them too.
constexpr float kCategoryWidth = 150, kCommandWidth = 230, kListHeight = 300, kTreeWidth = 250;
constexpr float kTransferWidth = 96, kMoveWidth = 56, kRenameWidth = 140;
constexpr std::string_view kCustomizeRibbon = "tools.customizeRibbon";

// A missing key and a value that is not a string both give "", so use optional_text where absence
// has a meaning.
std::string text(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// Keeps absent apart from empty: a path without a "group" key is a tab row, and null also counts
// as absent.
std::optional<std::string> optional_text(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::optional<std::string>(std::string(v->str())) : std::nullopt;
}

// Anything but a stored true reads as false, including a missing key.
bool flag(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_bool() && v->boolean();
}

// Names one tree row. Parts not given are left out rather than stored as null or "", so the keys
// present tell the depth: {"tab": "Home"} is a tab, and adding "group" and then "command" goes one
// level deeper each time.
json::Value make_path(std::string_view tab, std::optional<std::string_view> group = std::nullopt,
                      std::optional<std::string_view> command = std::nullopt)
{
    json::Value path = json::Value::object({{"tab", tab}});
    if (group)
        path.set("group", *group);
    if (command)
        path.set("command", *command);
    return path;
}

// Group and command are compared as optionals, so a tab row never equals one of its own group
// rows. Keys other than the three path parts are ignored.
bool same_path(const json::Value& a, const json::Value& b)
{
    return text(a, "tab") == text(b, "tab") && optional_text(a, "group") == optional_text(b, "group") &&
           optional_text(a, "command") == optional_text(b, "command");
}

// The widget name of a tree row: the tab, group and command joined by "/".
std::string row_key(const json::Value& path)
{
    std::string key = text(path, "tab");
    if (auto group = optional_text(path, "group"))
        key += "/" + *group;
    if (auto command = optional_text(path, "command"))
        key += "/" + *command;
    return key;
}

// Built from the saved customization on each call, so a call made after a request sees its effect.
// Hidden tabs are in the list too, marked by their hidden field.
std::vector<engine::TabCustomization> shown_tabs(const AppState& state)
{
    return engine::ribbon_tabs(saved_ribbon_customization(state));
}

// Takes the rectangle of the last ImGui item, so it must follow the widget it describes before
// another item is submitted.
void record(AppState& state, std::string_view id, bool enabled = true, bool checked = false)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    state.widgets.push_back({"dialog:" + std::string(id), Rect{{min.x, min.y}, {max.x, max.y}}, enabled, checked});
}

// A translated button of a least width, greyed when not enabled; true when clicked.
bool action_button(AppState& state, std::string_view english, std::string_view id, float width, bool enabled,
                   std::string_view disabled_hint = {})
{
    if (!enabled)
        ImGui::BeginDisabled();
    // ImGui takes the widget's identity from "###" onwards, so the id stays the same when the
    // language changes the visible text.
    const std::string label = widget_label(tr(english), dialog_rtl()) + "###" + std::string(id);
    // The last argument leaves the "###" part out of the measurement. The button grows past the
    // least width when a translation needs it, and a width of 0 means just as wide as its text.
    const float text_width = ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(std::max(width, text_width), 28));
    if (!enabled)
        ImGui::EndDisabled();
    // ImGui reports a disabled item as not hovered unless this flag is given, and the hint is for
    // the disabled state alone.
    if (!enabled && !disabled_hint.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        show_tooltip(tr(disabled_hint), dialog_rtl());
    record(state, id, enabled);
    return clicked && enabled;
}

// Pieces of a row drawn side by side, from the right edge in the Arabic interface.

void set_message(Dialog& dialog, std::string text) { dialog.memory.set("message", std::move(text)); }

// The selection kept valid: the first row when the selected one is gone.
void keep_selection(json::Value& form, const std::vector<RibbonTreeRow>& rows)
{
    // Afterwards "selected" is certain to be set, which ribbon_column relies on when it
    // dereferences it. With no rows at all it becomes a path with an empty tab name.
    const json::Value* selected = form.get("selected");
    const bool found = selected && std::any_of(rows.begin(), rows.end(), [&](const RibbonTreeRow& row) {
        return same_path(row.path, *selected);
    });
    if (!found)
        form.set("selected", rows.empty() ? make_path("") : rows.front().path);
}

// Used after a reset, when the selected custom tab or group may no longer exist.
void select_first_tab(AppState& state, json::Value& form)
{
    const std::vector<engine::TabCustomization> tabs = shown_tabs(state);
    form.set("selected", make_path(tabs.empty() ? std::string_view() : std::string_view(tabs.front().name)));
}

void page_row(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // Read once before drawing, so both page labels are judged against the same page even after a
    // click changes the form.
    const bool qat = text(form, "page") == "quickAccess";
    std::vector<std::function<void()>> pieces;
    for (const auto& [english, page] : {std::pair{tr_noop("Ribbon"), "ribbon"},
                                        std::pair{tr_noop("Quick Access Toolbar"), "quickAccess"}}) {
        // The label and page are captured by value because the piece runs from mirrored_row, after
        // the loop variables are gone.
        pieces.push_back([&, english, page] {
            // True for the label of the current page: on the ribbon page qat is false, so "ribbon"
            // gives false == false, and "quickAccess" gives true == false.
            const bool shown = (page == std::string_view("quickAccess")) == qat;
            const std::string label = widget_label(tr(english), dialog_rtl()) + "###rb.page." + page;
            const ImVec2 size(ImGui::CalcTextSize(label.c_str(), nullptr, true).x + 16, 0);
            // A click on the page already shown is ignored, so it does not throw away a rename in
            // progress or a reset prompt.
            if (ImGui::Selectable(label.c_str(), shown, 0, size) && !shown) {
                form.set("page", page);
                form.set("renaming", nullptr);
                form.set("confirmReset", false);
                set_message(dialog, "");
            }
            record(state, std::string("rb.page.") + page, true, shown);
        });
    }
    mirrored_row("rb.pageRow", pieces);
}

void chooser_column(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    section_caption(tr_noop("Choose a command"), kCategoryWidth + kCommandWidth + ImGui::GetStyle().ItemSpacing.x);
    const std::vector<KeyedRow> categories = category_rows(state);
    const std::string category = text(form, "category");
    // Fetched before the category list is drawn, so after a click there this frame still lists the
    // old category and the next one shows the new.
    const std::vector<KeyedRow> commands = commands_of_category(state, category);
    std::vector<std::function<void()>> pieces;
    pieces.push_back([&] {
        if (auto picked = list_box(state, "rb_categories", categories, kCategoryWidth, kListHeight, category)) {
            form.set("category", *picked);
            // The old command need not belong to the picked category, so its first command is
            // chosen instead, or none when the category is empty. The commands fetched above are
            // still those of the old category.
            const std::vector<KeyedRow> now = commands_of_category(state, *picked);
            form.set("command", now.empty() ? std::string() : now.front().key);
        }
    });
    pieces.push_back([&] {
        if (auto picked = list_box(state, "rb_commands", commands, kCommandWidth, kListHeight, text(form, "command")))
            form.set("command", *picked);
    });
    mirrored_row("rb.chooserRow", pieces, 0);
}

// Draws the transfer buttons, the tree with its move buttons, and the rename row. Clicks set
// request and after; the request is sent at the end, and after decides which row is selected next.
// Renaming is the exception and sends its own request.
void ribbon_column(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const std::vector<RibbonTreeRow> rows = ribbon_tree_rows(state);
    keep_selection(form, rows);
    // A copy, so a click in the tree changes the form while the buttons of this frame still act on
    // the row that was selected when the frame began.
    const json::Value selected = *form.get("selected");
    const std::string tab = text(selected, "tab");
    const std::optional<std::string> group = optional_text(selected, "group");
    const std::optional<std::string> command = optional_text(selected, "command");
    const std::vector<engine::TabCustomization> tabs = shown_tabs(state);
    const bool custom_tab = std::any_of(tabs.begin(), tabs.end(), [&](const engine::TabCustomization& t) {
        return t.name == tab && t.custom;
    });
    const std::string chosen = text(form, "command");
    const bool renaming = form.get("renaming") && form.get("renaming")->is_string();

    std::optional<json::Value> request;
    enum class After { Nothing, Added, Removed, NewTab, NewGroup };
    After after = After::Nothing;
    // Pushes the buttons to about the middle of the list, rounded to a 32nd of a unit: a height of
    // 300 gives 300 / 2 - 10 = 140.
    const float gap = std::round((kListHeight / 2 - 10) * 32) / 32;

    std::vector<std::function<void()>> pieces;
    pieces.push_back([&] {
        ImGui::Dummy(ImVec2(0, gap));
        // A command can only go into a group, so a tab row leaves this greyed with the hint. A
        // selected command row also carries its group and is accepted.
        if (action_button(state, tr_noop("Add >>"), "rb.add", kTransferWidth, group && !chosen.empty(),
                          tr_noop("Pick a custom group (New Group makes one)"))) {
            // With a command row selected, that command is passed as "after" to give the place;
            // with the group itself selected no place is given.
            json::Value add = make_path(tab, *group, chosen);
            if (command)
                add.set("after", *command);
            request = json::Value::object({{"add", std::move(add)}});
            after = After::Added;
        }
        // Built-in tabs cannot be removed here, only unticked in the tree; groups, the commands in
        // them and custom tabs can.
        if (action_button(state, tr_noop("<< Remove"), "rb.remove", kTransferWidth, group || custom_tab)) {
            request = json::Value::object({{"remove", selected}});
            after = After::Removed;
        }
    });
    pieces.push_back([&] {
        section_caption(tr_noop("Ribbon tabs"), kTreeWidth + kMoveWidth + ImGui::GetStyle().ItemSpacing.x);
        std::vector<std::function<void()>> tree;
        tree.push_back([&] {
            ImGui::BeginChild("rb_tree", ImVec2(kTreeWidth, kListHeight), true);
            for (const RibbonTreeRow& row : rows) {
                // Tabs start at 0, groups at (1 - 1) * 16 + 24 = 24 and commands at (2 - 1) * 16 +
                // 24 = 40, then rounded to a 32nd.
                const float indent = row.depth == 0 ? 0.0f : std::round(((row.depth - 1) * 16 + 24) * 32.0f) / 32.0f;
                const std::string key = row_key(row.path);
                // Narrows the gap between a check box and its name. It must be popped once per
                // row, below, or ImGui's style stack is left unbalanced.
                ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, ImGui::GetStyle().ItemSpacing.y));
                const bool is_selected = same_path(row.path, selected);
                const std::string label = widget_label(row.label, dialog_rtl()) + "###rb_tree:" + key;
                const auto check_box = [&] {
                    // A check of 1 is ticked, 0 is a hidden tab and 2 means the row has no box.
                    // The checkbox flips this local copy: clicking a ticked tab makes it false and
                    // sends "hide". The box itself follows the saved state, so a refused request
                    // leaves the tick as it was.
                    bool shown = row.check == 1;
                    if (ImGui::Checkbox(("###rb_tree.check:" + key).c_str(), &shown))
                        request = json::Value::object({{shown ? "show" : "hide", text(row.path, "tab")}});
                    record(state, "rb_tree.check:" + key, true, row.check == 1);
                };
                const auto name = [&](float width) {
                    if (ImGui::Selectable(label.c_str(), is_selected, 0, ImVec2(width, 0))) {
                        form.set("selected", row.path);
                        // The rename field belongs to the selected row, so picking a row closes
                        // it.
                        form.set("renaming", nullptr);
                    }
                    // Rows scrolled out of the tree are not recorded, since their rectangles would
                    // lie outside the visible list.
                    if (ImGui::IsItemVisible())
                        record(state, "rb_tree:" + key, true, is_selected);
                };
                if (!dialog_rtl()) {
                    if (indent > 0)
                        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
                    if (row.check != 2) {
                        check_box();
                        ImGui::SameLine();
                    }
                    name(0);
                } else {
                    // Mirrored: indented from the right, the box at the right of its name.
                    const float box = row.check != 2 ? ImGui::GetFrameHeight() + 2 : 0;
                    const float width = ImGui::CalcTextSize(label.c_str(), nullptr, true).x;
                    // The space left of the name that puts the row against the right edge. With
                    // 240 available, an indent of 24, no box and a name 80 wide, it is 240 - 24 -
                    // 0 - 80 - 4 = 132. A name too long for the row gives a negative value, which
                    // is clamped to 0 so it starts at the left.
                    const float room = ImGui::GetContentRegionAvail().x - indent - box - width - 4;
                    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, room));
                    name(width);
                    if (row.check != 2) {
                        ImGui::SameLine();
                        check_box();
                    }
                }
                ImGui::PopStyleVar();
            }
            ImGui::EndChild();
        });
        tree.push_back([&] {
            ImGui::Dummy(ImVec2(0, gap));
            for (const auto& [english, by] : {std::pair{tr_noop("Up"), -1}, std::pair{tr_noop("Down"), 1}}) {
                if (action_button(state, english, by < 0 ? "rb.up" : "rb.down", kMoveWidth, true)) {
                    // The request is the selected path plus a step, such as {"tab": "Home", "by":
                    // -1} for Up.
                    json::Value move = selected;
                    move.set("by", by);
                    request = json::Value::object({{"move", std::move(move)}});
                }
            }
        });
        mirrored_row("rb.treeRow", tree, 0);
        std::vector<std::function<void()>> actions;
        actions.push_back([&] {
            if (action_button(state, tr_noop("New Tab"), "rb.newTab", 0, true)) {
                request = json::Value::object({{"newTab", json::Value::object({{"after", tab}})}});
                after = After::NewTab;
            }
        });
        actions.push_back([&] {
            if (action_button(state, tr_noop("New Group"), "rb.newGroup", 0, true)) {
                request = json::Value::object({{"newGroup", json::Value::object({{"tab", tab}})}});
                after = After::NewGroup;
            }
        });
        actions.push_back([&] {
            // Only groups and custom tabs can be renamed, and not while a rename is open. The
            // field starts with the current name; a string in "renaming" is what keeps the row
            // open.
            if (action_button(state, tr_noop("Rename…"), "rb.rename", 0, !renaming && !command && (group || custom_tab)))
                form.set("renaming", group ? *group : tab);
        });
        mirrored_row("rb.actionsRow", actions, kTreeWidth + kMoveWidth + ImGui::GetStyle().ItemSpacing.x);
        // Read from the form again rather than from renaming above, so the field appears in the
        // same frame as the click on Rename.
        if (form.get("renaming") && form.get("renaming")->is_string()) {
            std::string name(form.get("renaming")->str());
            bool commit = false, cancel = false;
            std::vector<std::function<void()>> rename;
            rename.push_back([&] {
                ImGui::AlignTextToFramePadding();
                column_label(tr_noop("Name:"));
            });
            rename.push_back([&] {
                (void)form_text_field(state, "rb.renameField", name, kRenameWidth);
                // Enter ends the edit, so the field is deactivated in the frame the key goes down.
                // Losing focus through a click elsewhere fails the key test and does not commit.
                // This must directly follow the field, as it asks about the last item.
                if (ImGui::IsItemDeactivated() &&
                    (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)))
                    commit = true;
            });
            // The button is called before the || so it is still drawn when Enter has already set
            // commit.
            rename.push_back([&] { commit = action_button(state, tr_noop("OK"), "rb.renameOk", 0, true) || commit; });
            rename.push_back([&] { cancel = action_button(state, tr_noop("Cancel"), "rb.renameCancel", 0, true); });
            mirrored_row("rb.renameRow", rename, kTreeWidth + kMoveWidth + ImGui::GetStyle().ItemSpacing.x);
            // Keeps the typed text for the next frame. An emptied field is still a string, so the
            // row stays open until the value is set to null.
            form.set("renaming", name);
            if (commit || cancel) {
                // Closed before the request is sent, so a refused name ends the rename as well and
                // leaves its error as the message.
                form.set("renaming", nullptr);
                if (commit) {
                    json::Value params = selected;
                    params.set("to", name);
                    if (auto result = customize_ribbon_entry(state, dialog, json::Value::object({{"rename", params}}))) {
                        // The selection follows the name in the reply, not the typed one. Without
                        // this the old path would match no row and keep_selection would jump to
                        // the first one.
                        const std::string renamed = text(*result, "name");
                        if (!renamed.empty())
                            form.set("selected", group ? make_path(tab, renamed, command) : make_path(renamed));
                    }
                }
            }
        }
    });
    // Runs the pieces, which refer to the locals above, so request and after hold this frame's
    // clicks only from here on.
    mirrored_row("rb.ribbonColumns", pieces, 0);

    if (!request)
        return;
    const std::optional<json::Value> result = customize_ribbon_entry(state, dialog, *request);
    if (!result)
        return;  // the selection stays where it was
    switch (after) {
    case After::Nothing:
        break;
    case After::Added:
        // Selecting the new command makes the next Add pass it as "after", so repeated adds follow
        // one another.
        form.set("selected", make_path(tab, *group, chosen));
        break;
    case After::Removed:
        // A removed command selects its group and a removed group its tab. A removed tab leaves a
        // path that matches no row, which keep_selection replaces with the first row on the next
        // frame.
        form.set("selected", command ? make_path(tab, *group) : make_path(tab));
        break;
    case After::NewTab:
        // The tab name comes from the reply, while the group name is fixed here. If the tree has
        // no such row, keep_selection falls back to the first one.
        if (const std::string made = text(*result, "tab"); !made.empty())
            form.set("selected", make_path(made, "New Group"));
        break;
    case After::NewGroup:
        if (const std::string made = text(*result, "group"); !made.empty())
            form.set("selected", make_path(tab, made));
        break;
    }
}

// Works like ribbon_column on a flat list of command ids: one request per frame at most, sent
// after the pieces have run.
void qat_column(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const std::vector<std::string> ids = quick_access_ids(state);
    std::string selected = text(form, "qatSelected");
    // Covers the first draw, when nothing is selected yet, and a command that has just been
    // removed: the first entry is taken, or "" for an empty toolbar, which greys Remove, Up and
    // Down.
    if (std::find(ids.begin(), ids.end(), selected) == ids.end()) {
        selected = ids.empty() ? std::string() : ids.front();
        form.set("qatSelected", selected);
    }
    const std::string chosen = text(form, "command");
    // Greys Add for a command already there, so the button cannot put it on the toolbar twice.
    const bool on_toolbar = std::find(ids.begin(), ids.end(), chosen) != ids.end();
    const float gap = std::round((kListHeight / 2 - 10) * 32) / 32;
    std::optional<json::Value> request;
    bool added = false;

    std::vector<KeyedRow> rows;
    for (const std::string& id : ids)
        rows.push_back({id, command_label(state, id)});
    std::vector<std::function<void()>> pieces;
    pieces.push_back([&] {
        ImGui::Dummy(ImVec2(0, gap));
        if (action_button(state, tr_noop("Add >>"), "qat.add", kTransferWidth, !chosen.empty() && !on_toolbar)) {
            request = json::Value::object({{"qatAdd", chosen}});
            added = true;
        }
        if (action_button(state, tr_noop("<< Remove"), "qat.remove", kTransferWidth, !selected.empty()))
            request = json::Value::object({{"qatRemove", selected}});
    });
    pieces.push_back([&] {
        section_caption(tr_noop("Quick Access Toolbar"), kTreeWidth + kMoveWidth + ImGui::GetStyle().ItemSpacing.x);
        std::vector<std::function<void()>> list;
        list.push_back([&] {
            if (auto picked = list_box(state, "rb_qat", rows, kTreeWidth, kListHeight, selected))
                form.set("qatSelected", *picked);
        });
        list.push_back([&] {
            ImGui::Dummy(ImVec2(0, gap));
            for (const auto& [english, by] : {std::pair{tr_noop("Up"), -1}, std::pair{tr_noop("Down"), 1}}) {
                if (action_button(state, english, by < 0 ? "qat.up" : "qat.down", kMoveWidth, !selected.empty()))
                    request = json::Value::object(
                        {{"qatMove", json::Value::object({{"command", selected}, {"by", by}})}});
            }
        });
        mirrored_row("rb.qatList", list, 0);
    });
    mirrored_row("rb.qatColumns", pieces, 0);
    // The new command is selected only if the request was an Add and succeeded; after a failure
    // the old selection stays.
    if (request && customize_ribbon_entry(state, dialog, *request) && added)
        form.set("qatSelected", chosen);
}

// Export and Import of the whole customisation through one file.
void file_row(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    std::string path = text(form, "file");
    bool import = false, exported = false;
    std::vector<std::function<void()>> pieces;
    pieces.push_back([&] {
        ImGui::AlignTextToFramePadding();
        column_label(tr_noop("Customization file:"));
    });
    pieces.push_back([&] { (void)form_text_field(state, "rb.file", path, 260); });
    pieces.push_back([&] { import = action_button(state, tr_noop("Import"), "rb.import", 0, true); });
    pieces.push_back([&] { exported = action_button(state, tr_noop("Export"), "rb.export", 0, true); });
    mirrored_row("rb.fileRow", pieces);
    // Stored on every frame, as the text field edits a local copy that would otherwise be lost.
    form.set("file", path);
    if (!import && !exported)
        return;
    const TabResult ran = dispatch_command(state, import ? "ui.customizations.import" : "ui.customizations.export",
                                           json::Value::object({{"path", path}}));
    // The message label is drawn before this row, so the outcome shows from the next frame.
    // Success clears an older error.
    set_message(dialog, ran ? std::string() : ran.error());
}

}

// Any page other than "quickAccess" opens the ribbon page. A null "renaming" means no rename is
// open, and the empty "qatSelected" is filled when the toolbar column is first drawn.
Dialog customize_ribbon_dialog_open(AppState& state, std::string_view page)
{
    Dialog dialog{"customizeRibbon",
                  json::Value::object({{"page", page == "quickAccess" ? "quickAccess" : "ribbon"},
                                       {"category", ""},
                                       {"command", ""},
                                       {"selected", make_path("")},
                                       {"qatSelected", ""},
                                       {"renaming", nullptr},
                                       {"confirmReset", false},
                                       {"file", ""}}),
                  json::Value::object({{"message", ""}})};
    // Replaces the empty path above with the first tab before the first frame is drawn.
    keep_selection(dialog.form, ribbon_tree_rows(state));
    return dialog;
}

// Lists the tree depth first: each tab, then each of its groups followed by that group's commands.
// The first row is therefore a tab, which is what keep_selection falls back to.
std::vector<RibbonTreeRow> ribbon_tree_rows(const AppState& state)
{
    std::vector<RibbonTreeRow> rows;
    for (const engine::TabCustomization& tab : shown_tabs(state)) {
        // Built-in names are translated for display, while a custom name is shown as saved with
        // the marker added. The path keeps the untranslated name, since requests and comparisons
        // use it.
        const std::string label = tab.custom ? tab.name + " " + std::string(tr("(Custom)")) : std::string(tr(tab.name));
        // A hidden tab keeps its row with an empty box, so it can be ticked to show it again.
        rows.push_back({make_path(tab.name), label, tab.hidden ? 0 : 1, 0});
        for (const engine::GroupCustomization& group : tab.groups) {
            rows.push_back({make_path(tab.name, group.name), group.name + " " + std::string(tr("(Custom)")), 2, 1});
            for (const std::string& id : group.commands) {
                // Such a command gets no row and cannot be selected, but it is not taken out of
                // the saved group.
                if (command_is_hidden(id))
                    continue;
                rows.push_back({make_path(tab.name, group.name, id), command_label(state, id), 2, 2});
            }
        }
    }
    return rows;
}

std::vector<std::string> quick_access_ids(const AppState& state)
{
    return engine::qat_commands(saved_ribbon_customization(state));
}

// Sends one change and returns the command's reply. On failure the error becomes the dialog's
// message and the result is empty, so callers leave the selection alone; success clears the
// previous message.
std::optional<json::Value> customize_ribbon_entry(AppState& state, Dialog& dialog, json::Value params)
{
    TabResult ran = dispatch_command(state, kCustomizeRibbon, params);
    if (!ran) {
        set_message(dialog, ran.error());
        return std::nullopt;
    }
    set_message(dialog, "");
    return std::move(*ran);
}

// Draws one frame and returns true when the dialog should close.
bool customize_ribbon_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // Read before the page labels, so the rest of the frame stays on one page even if a label is
    // clicked; the other page appears on the next frame.
    const bool qat = text(form, "page") == "quickAccess";
    page_row(state, dialog);
    ImGui::Separator();
    std::vector<std::function<void()>> columns;
    columns.push_back([&] { chooser_column(state, dialog); });
    columns.push_back([&] { ImGui::Dummy(ImVec2(4, 0)); });
    columns.push_back([&] {
        if (qat)
            qat_column(state, dialog);
        else
            ribbon_column(state, dialog);
    });
    mirrored_row("rb.columns", columns);

    if (const std::string location = command_location_line(state, text(form, "command")); !location.empty())
        form_text(location);
    const json::Value* message = dialog.memory.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
    ImGui::Dummy(ImVec2(0, 6));

    // Read after the columns have sent their request, so Reset is enabled or greyed according to
    // this frame's change.
    const engine::RibbonCustomization record = saved_ribbon_customization(state);
    bool close = false;
    // While the question is open, Yes and No take the place of the Reset and Close buttons.
    if (flag(form, "confirmReset")) {
        form_label(qat ? tr_noop("Put the default commands back on the Quick Access Toolbar?")
                       : tr_noop("Remove every custom tab and group and show all tabs again?"));
        bool yes = false, no = false;
        mirrored_row("rb.resetRow", {[&] { yes = action_button(state, tr_noop("Yes"), "rb.resetYes", 72, true); },
                  [&] { no = action_button(state, tr_noop("No"), "rb.resetNo", 72, true); }});
        if (yes) {
            (void)customize_ribbon_entry(state, dialog, json::Value::object({{"reset", qat ? "qat" : "ribbon"}}));
            select_first_tab(state, form);
        }
        if (yes || no)
            form.set("confirmReset", false);
    } else {
        // The toolbar counts as customized as soon as a list is saved, even an empty one; the
        // ribbon needs at least one saved tab entry.
        const bool can_reset = qat ? record.qat.has_value() : !record.tabs.empty();
        bool reset = false;
        // "Reset…" at the leading edge, "Close" at the trailing one.
        const float start = ImGui::GetCursorPosX();
        // The trailing button's position, leaving room for its width of 84: from a start of 8 with
        // 700 available, it is 8 + 616 = 624. In a narrower window it does not go left of the
        // start.
        const float far = start + std::max(0.0f, ImGui::GetContentRegionAvail().x - 84);
        if (!dialog_rtl()) {
            reset = action_button(state, tr_noop("Reset…"), "rb.reset", 84, can_reset);
            ImGui::SameLine(far);
            close = action_button(state, tr_noop("Close"), "rb.close", 84, true);
        } else {
            close = action_button(state, tr_noop("Close"), "rb.close", 84, true);
            ImGui::SameLine(far);
            reset = action_button(state, tr_noop("Reset…"), "rb.reset", 84, can_reset);
        }
        if (reset)
            form.set("confirmReset", true);
    }
    ImGui::Separator();
    file_row(state, dialog);
    // Read again because the rename may have been opened or closed this frame. Escape closes the
    // dialog only when no rename is open and no item is active, so pressing it inside a text field
    // does not discard the whole dialog.
    const bool renaming = form.get("renaming") && form.get("renaming")->is_string();
    return close || (!renaming && !ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false));
}

}
