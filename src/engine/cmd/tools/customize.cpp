/*
 * Applies ribbon, Quick Access Toolbar and keyboard customizations to the session and answers each
 * successful command with the state after it. `customize_commands` hands out the two command
 * specs, and each spec leads to its handler, which takes a JSON object holding any mix of actions.
 * A handler runs its actions in a fixed order in the code, not in the order of the JSON, and
 * writes each one straight into `session.ribbon` or `session.keyboard`. Later actions therefore
 * see the earlier ones, and nothing here takes those back when a later one is refused. A call in
 * which no action is recognised asks the interface for the matching dialog instead.
 */
#include "engine/cmd/tools/customize.h"

#include "base/try.h"
#include "engine/keyboard_customization.h"
#include "engine/params.h"
#include "engine/ribbon_model.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <array>
#include <limits>

namespace calvera::engine {

namespace {

// The ribbon operations refuse with the user's text; this command gives every refusal as a
// parameter error, the text unchanged.
CommandError as_bad_params(const CommandError& error) { return CommandError::bad_params(error.text()); }

// Shared by `move` and `qatMove`, so both take an offset by the same rule: a missing `by`, or one
// that is not an integer fitting a signed 64-bit number, is refused before anything is moved.
[[nodiscard]] Result<std::int64_t> required_offset(const json::Value& action)
{
    const json::Value* by = action.get("by");
    if (by && by->is_i64())
        return by->i64();
    // The JSON value may hold an integer as unsigned. The bound comes before the cast because a
    // larger number would turn negative and reverse the move: 9223372036854775807 still passes,
    // 9223372036854775808 is refused.
    if (by && by->is_u64() && by->u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(by->u64());
    return tl::make_unexpected(CommandError::bad_params("`by` (integer, e.g. -1 or 1) is required"));
}

// Null means that the action was not asked for. The type of what is found is not checked here, so
// a caller that needs a string or a boolean tests for it.
const json::Value* member(const json::Value& params, std::string_view key)
{
    return params.get(key);
}

// A layout comes from outside and may name commands this table does not have. Only the ids are
// dropped: a group or tab left without commands stays in the record, and the remaining ids keep
// their order.
void drop_unknown_commands(RibbonCustomization& record, const CommandTable& table)
{
    auto known = [&](const std::string& id) { return command_spec_by_id(table, id) != nullptr; };
    for (TabCustomization& tab : record.tabs) {
        for (GroupCustomization& group : tab.groups)
            std::erase_if(group.commands, [&](const std::string& id) { return !known(id); });
    }
    // An unset `qat` is left unset. A list whose ids are all unknown becomes an empty list, which
    // is a different state from an unset one.
    if (record.qat)
        std::erase_if(*record.qat, [&](const std::string& id) { return !known(id); });
}

// The order is layout, reset, hide, show, newTab, newGroup, add, remove, rename, move and then the
// three toolbar actions. One call can thus make a tab, put a group in it and add a command to that
// group, as each step works on the record the step before has left. A refusal returns at once,
// without the answer built so far.
[[nodiscard]] Result<json::Value> customize_ribbon(Session& session, const json::Value& params)
{
    // A reference, not a copy: every change below reaches the session immediately.
    RibbonCustomization& record = session.ribbon;
    const CommandTable& table = *session.commands;
    json::Value result = json::Value::object();
    // Set by each action that was recognised and went through, even if the record ends up as it
    // was. An action of the wrong type, such as a number for `hide`, leaves it false.
    bool took_effect = false;

    // The layout replaces the whole record, so it has to come before the other actions, which then
    // adjust the new arrangement. With `reset` set to "qat" in the same call, the layout's tabs
    // stay and its toolbar goes.
    if (const json::Value* layout = member(params, "layout")) {
        record = ribbon_customize(*layout);
        drop_unknown_commands(record, table);
        took_effect = true;
    }
    if (const json::Value* reset = member(params, "reset")) {
        // Empty for a value that is not a string, and an empty optional equals neither word below.
        // So `false`, a number and an unknown word all end in the refusal; `false` does not count
        // as "no reset".
        const std::optional<std::string_view> text = reset->as_string();
        if (reset->is_bool() && reset->boolean()) {
            record = {};
        } else if (text == "ribbon") {
            record.tabs.clear();
        } else if (text == "qat") {
            // Unset rather than emptied: an empty list would be a toolbar customized to hold
            // nothing.
            record.qat.reset();
        } else {
            return tl::make_unexpected(CommandError::bad_params(R"(`reset` is true, "ribbon" or "qat")"));
        }
        took_effect = true;
    }
    // Hide runs before show, so a tab named in both has its hidden flag written as false last.
    for (const auto& [key, hidden] : {std::pair{"hide", true}, std::pair{"show", false}}) {
        if (const json::Value* tab = member(params, key); tab && tab->is_string()) {
            if (auto done = set_tab_hidden(record, tab->str(), hidden); !done)
                return tl::make_unexpected(as_bad_params(done.error()));
            took_effect = true;
        }
    }
    // Both `name` and `after` may be left out. The name the tab really got is answered, since the
    // caller needs it to address the tab in a later call.
    if (const json::Value* tab = member(params, "newTab")) {
        auto name = new_custom_tab(record, param_str(*tab, "name"), param_str(*tab, "after"));
        if (!name)
            return tl::make_unexpected(as_bad_params(name.error()));
        result.set("tab", json::Value(*name));
        took_effect = true;
    }
    // The parent tab is required and is looked up after `newTab` has run, so it may be the one
    // just made.
    if (const json::Value* group = member(params, "newGroup")) {
        const auto tab = TRY(param_str_required(*group, "tab"));
        auto name = new_custom_group(record, tab, param_str(*group, "name"));
        if (!name)
            return tl::make_unexpected(as_bad_params(name.error()));
        result.set("group", json::Value(*name));
        took_effect = true;
    }
    // `TRY` leaves the function with the error when a required member is missing, so all three
    // names are known before the record is touched.
    if (const json::Value* add = member(params, "add")) {
        const auto tab = TRY(param_str_required(*add, "tab"));
        const auto group = TRY(param_str_required(*add, "group"));
        const auto command = TRY(param_str_required(*add, "command"));
        auto added = add_group_command(record, table, tab, group, command, param_str(*add, "after"));
        if (!added)
            return tl::make_unexpected(as_bad_params(added.error()));
        result.set("added", json::Value(*added));
        took_effect = true;
    }
    // Group and command are passed on as optionals, and what is left out decides how much is
    // meant: a tab alone, a group in it, or one command in that group.
    if (const json::Value* remove = member(params, "remove")) {
        const auto tab = TRY(param_str_required(*remove, "tab"));
        if (auto done = remove_ribbon_item(record, tab, param_str(*remove, "group"),
                                           param_str(*remove, "command"));
            !done)
            return tl::make_unexpected(as_bad_params(done.error()));
        took_effect = true;
    }
    // Without `group` the tab itself is renamed. The resulting name is taken from the operation,
    // not from `to`, so the answer shows what was stored.
    if (const json::Value* rename = member(params, "rename")) {
        const auto tab = TRY(param_str_required(*rename, "tab"));
        const auto group = param_str(*rename, "group");
        const auto to = TRY(param_str_required(*rename, "to"));
        auto name = rename_ribbon_item(record, tab, group, to);
        if (!name)
            return tl::make_unexpected(as_bad_params(name.error()));
        result.set("name", json::Value(*name));
        took_effect = true;
    }
    // Takes the same tab, group and command addressing as `remove`, with the offset checked before
    // the record is changed.
    if (const json::Value* move = member(params, "move")) {
        const auto tab = TRY(param_str_required(*move, "tab"));
        const auto by = TRY(required_offset(*move));
        if (auto done = move_ribbon_item(record, tab, param_str(*move, "group"),
                                         param_str(*move, "command"), by);
            !done)
            return tl::make_unexpected(as_bad_params(done.error()));
        took_effect = true;
    }
    if (const json::Value* command = member(params, "qatAdd"); command && command->is_string()) {
        auto added = qat_add(record, table, command->str());
        if (!added)
            return tl::make_unexpected(as_bad_params(added.error()));
        result.set("added", json::Value(*added));
        took_effect = true;
    }
    // Has no refusal of its own: whatever `qat_remove` reports is answered as `removed`.
    if (const json::Value* command = member(params, "qatRemove"); command && command->is_string()) {
        result.set("removed", json::Value(qat_remove(record, command->str())));
        took_effect = true;
    }
    if (const json::Value* move = member(params, "qatMove")) {
        const auto command = TRY(param_str_required(*move, "command"));
        const auto by = TRY(required_offset(*move));
        if (auto done = qat_move(record, command, by); !done)
            return tl::make_unexpected(as_bad_params(done.error()));
        took_effect = true;
    }

    // Built after all the actions and for dialog requests too, so a caller can always redraw from
    // the answer without asking again.
    json::Value tabs = json::Value::array();
    for (const TabCustomization& tab : ribbon_tabs(record))
        tabs.push(tab_customization_to_json(tab));
    json::Value qat = json::Value::array();
    for (const std::string& id : qat_commands(record))
        qat.push(json::Value(id));
    result.set("tabs", std::move(tabs));
    result.set("qat", std::move(qat));
    // The engine opens no window itself; it queues a request for the interface to pick up.
    if (!took_effect)
        session.interface_requests.push_back(json::Value::object({{"open", "customizeRibbon"}}));
    return result;
}

// Keeps the key in the answer when there is no id, holding an empty JSON value instead of a text.
json::Value optional_id(const std::optional<std::string>& id) { return id ? json::Value(*id) : json::Value(); }

// Changes come first (reset, assign, remove) and the two questions after them, so `command` and
// `key` are answered from the new state. With `reset` and `assign` together, the new assignment
// survives, because the reset has already run.
[[nodiscard]] Result<json::Value> customize_keyboard(Session& session, const json::Value& params)
{
    KeyboardCustomization& custom = session.keyboard;
    const CommandTable& table = *session.commands;
    json::Value result = json::Value::object();
    bool took_effect = false;

    // Only `true` counts. Unlike the ribbon's `reset`, a `false` is passed over, and on its own it
    // leads to the dialog.
    if (const json::Value* reset = member(params, "reset"); reset && reset->is_bool() && reset->boolean()) {
        custom = {};
        took_effect = true;
    }
    if (const json::Value* assign = member(params, "assign")) {
        const auto command = TRY(param_str_required(*assign, "command"));
        const auto key = TRY(param_str_required(*assign, "key"));
        // Errors from the shortcut functions are returned as they are, without the conversion the
        // ribbon actions use.
        const auto replaced = TRY(assign_shortcut(custom, table, command, key));
        result.set("replaced", optional_id(replaced));
        took_effect = true;
    }
    if (const json::Value* remove = member(params, "remove")) {
        const auto command = TRY(param_str_required(*remove, "command"));
        const auto key = TRY(param_str_required(*remove, "key"));
        result.set("removed", json::Value(TRY(remove_shortcut(custom, table, command, key))));
        took_effect = true;
    }
    // An unknown id is refused, so an empty `keys` list can only mean a known command for which no
    // key is shown.
    if (const json::Value* command = member(params, "command"); command && command->is_string()) {
        if (!command_spec_by_id(table, command->str()))
            return tl::make_unexpected(
                CommandError::bad_params(fmt::format("unknown command `{}`", command->str())));
        json::Value keys = json::Value::array();
        for (const std::string& key : shortcut_display(custom, table, command->str()))
            keys.push(json::Value(key));
        result.set("keys", std::move(keys));
        took_effect = true;
    }
    if (const json::Value* key = member(params, "key"); key && key->is_string()) {
        // The key is brought to one spelling before the lookup, and that spelling is answered, so
        // different ways of writing a key give the same result.
        const auto canonical = canonical_shortcut(key->str());
        if (!canonical)
            return tl::make_unexpected(CommandError::bad_params(
                fmt::format("`{}` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)", key->str())));
        // Null when no command has the key; the answer then carries an empty value, which tells a
        // free key from an invalid one.
        const CommandSpec* owner = lookup_command_shortcut(custom, table, *canonical);
        result.set("assignedTo", owner ? json::Value(std::string(owner->id)) : json::Value());
        result.set("key", json::Value(*canonical));
        took_effect = true;
    }
    result.set("custom", keyboard_customization_to_json(custom));
    if (!took_effect)
        session.interface_requests.push_back(json::Value::object({{"open", "customizeKeyboard"}}));
    return result;
}

// With none of these given, the command opens its dialog.
constexpr ParamSpec kCustomizeKeyboardParams[] = {
    {.name = "command", .type = ParamType::String, .description = "a command id: its keys are answered"},
    {.name = "key", .type = ParamType::String, .description = "a key such as Mod+Shift+K: the command it runs is answered"},
    {.name = "assign", .type = ParamType::Object, .description = "{command, key}: the key runs the command"},
    {.name = "remove", .type = ParamType::Object, .description = "{command, key}: the key no longer runs the command"},
    {.name = "reset", .type = ParamType::Boolean, .description = "true: back to the built-in keys only"},
};
// `reset` is declared as any type because it takes either a boolean or a word; the handler does
// the checking.
constexpr ParamSpec kCustomizeRibbonParams[] = {
    {.name = "hide", .type = ParamType::String, .description = "a tab to hide"},
    {.name = "show", .type = ParamType::String, .description = "a tab to show again"},
    {.name = "newTab", .type = ParamType::Object, .description = "{name?, after?: tab}: a custom tab"},
    {.name = "newGroup", .type = ParamType::Object, .description = "{tab, name?}: a custom group"},
    {.name = "add", .type = ParamType::Object, .description = "{tab, group, command, after?: id}: a command into a custom group"},
    {.name = "remove", .type = ParamType::Object,
     .description = "{tab, group?, command?}: of custom tabs and groups only"},
    {.name = "rename", .type = ParamType::Object, .description = "{tab, group?, to}: a custom tab or group"},
    {.name = "move", .type = ParamType::Object, .description = "{tab, group?, command?, by: whole number}"},
    {.name = "qatAdd", .type = ParamType::String, .description = "a command id for the Quick Access Toolbar"},
    {.name = "qatRemove", .type = ParamType::String, .description = "a command id off the Quick Access Toolbar"},
    {.name = "qatMove", .type = ParamType::Object, .description = "{command, by: whole number}"},
    {.name = "reset", .type = ParamType::Any, .description = "true: everything; \"ribbon\" or \"qat\": that part only"},
    {.name = "layout", .type = ParamType::Object, .description = "a whole customization to take in place of the current one"},
};

// Neither command changes the document: they take no undo step and protection never stops them.
constexpr CommandTraits kCustomizeTraits{.repeatable = false, .protection = ProtectionClass::Exempt};

// The signature texts here, the parameter tables above and the handlers describe the same actions,
// so a new action has to be added to all three.
constexpr std::array kCustomizeCommands = {
    CommandSpec{"tools.customizeKeyboard", "Customize Keyboard", "File › Options", "",
                R"({"command"?: id (its keys), "key"?: "Mod+Shift+K" (the command it runs), "assign"?: {"command": id, "key": string}, "remove"?: {"command": id, "key": string}, "reset"?: true (built-in keys only)} → {custom: {assigned: {key: id}, removed: [key]}, …}; no params opens the dialog)",
                always_available, customize_keyboard, false, kCustomizeTraits, declare_params(kCustomizeKeyboardParams)},
    CommandSpec{"tools.customizeRibbon", "Customize Ribbon", "File › Options", "",
                R"({"hide"?: tab, "show"?: tab, "newTab"?: {"name"?, "after"?: tab}, "newGroup"?: {"tab", "name"?}, "add"?: {"tab", "group", "command", "after"?: id}, "remove"?: {"tab", "group"?, "command"?}, "rename"?: {"tab", "group"?, "to"}, "move"?: {"tab", "group"?, "command"?, "by": int}, "qatAdd"?: id, "qatRemove"?: id, "qatMove"?: {"command", "by": int}, "reset"?: true | "ribbon" | "qat", "layout"?: object} → {tabs: [{name, custom?, hidden?, groups?: [{name, commands}]}], qat: [id]}; only custom tabs and groups can be renamed or removed (built-in tabs can be hidden and moved); no params opens the dialog)",
                always_available, customize_ribbon, false, kCustomizeTraits, declare_params(kCustomizeRibbonParams)},
};

}

// The span points into a constant array of static lifetime, so it stays valid for the whole run.
std::span<const CommandSpec> customize_commands() { return kCustomizeCommands; }

}
