/*
 * Runs the customising commands and moves the ribbon and key records between the window, the
 * active session and a file. A change takes one path: lend_records copies the window's records
 * into the session, the change is made there, and keep_records copies them back. A failure returns
 * before that last step, so the settings and the key map stay as they were. Import joins the path
 * once it has its JSON, while export reads the window's records and changes neither.
 */
#include "ui/dialogs/customize/customization_store.h"

#include "base/files.h"
#include "engine/executor.h"
#include "engine/keyboard_customization.h"
#include "ui/frame/app_state.h"

#include <string>

namespace calvera::ui {

namespace {

// The session of the active document holds whatever an earlier document left in it; before a
// customising command it takes the window's records, so the change starts from what the user sees.
void lend_records(AppState& state)
{
    state.session.ribbon = saved_ribbon_customization(state);
    state.session.keyboard = state.keymap;
}

// Call it only after the change has succeeded. The key map has to follow the settings, because
// lend_records and the export read the keys from there; left behind, it would make the next
// command start from the old keys and undo this change.
void keep_records(AppState& state)
{
    state.ui.kept.set(std::string(kRibbonSettingsKey), engine::ribbon_customization_to_json(state.session.ribbon));
    state.ui.kept.set(std::string(kKeyboardSettingsKey), engine::keyboard_customization_to_json(state.session.keyboard));
    state.keymap = state.session.keyboard;
}

const json::Value* member(const json::Value& params, std::string_view key)
{
    return params.get(key);
}

// A missing path and one that is not a string look the same to the caller, which refuses both as
// it does an empty one.
std::optional<std::string> path_param(const json::Value& params)
{
    const json::Value* path = member(params, "path");
    if (!path || !path->is_string())
        return std::nullopt;
    return std::string(path->str());
}

TabResult export_to(const AppState& state, const json::Value& params)
{
    json::Value record = customization_export_json(state);
    const json::Value* path = member(params, "path");
    if (!path)
        return record;
    // A path that is present but unusable is an error, not a request for the record itself.
    if (!path->is_string() || path->str().empty())
        return tl::make_unexpected(std::string("a file name is needed to export the customisation"));
    // The text has to be made here, because the record is moved into the answer below.
    std::string text = record.to_pretty();
    text.push_back('\n');
    if (auto written = base::atomic_write(path->str(), text, base::kDocumentSave); !written)
        return tl::make_unexpected(std::string(path->str()) + ": " + written.error().message());
    return json::Value::object({{"path", path->str()}, {"customization", std::move(record)}});
}

TabResult import_from(AppState& state, const json::Value& params)
{
    // "data" wins when both members are given, and no file is read then.
    if (const json::Value* data = member(params, "data"))
        return import_customization(state, *data);
    const std::optional<std::string> path = path_param(params);
    if (!path || path->empty())
        return tl::make_unexpected(std::string("a file name is needed to import a customisation"));
    auto bytes = base::read_file_limited(*path, kMaxCustomizationFileBytes, "customisation file");
    if (!bytes)
        return tl::make_unexpected(bytes.error().message());
    // The view borrows the bytes that were read, so they must stay alive until the parse is done.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto parsed = json::parse(text);
    if (!parsed)
        return tl::make_unexpected(*path + ": not a customisation file (" + parsed.error().message() + ")");
    return import_customization(state, *parsed);
}

}

engine::RibbonCustomization saved_ribbon_customization(const AppState& state)
{
    const json::Value* value = state.ui.kept.get(kRibbonSettingsKey);
    return value ? engine::ribbon_customize(*value) : engine::RibbonCustomization{};
}

json::Value customization_export_json(const AppState& state)
{
    return json::Value::object({{std::string(kRibbonSettingsKey),
                                 engine::ribbon_customization_to_json(saved_ribbon_customization(state))},
                                {std::string(kKeyboardSettingsKey), engine::keyboard_customization_to_json(state.keymap)}});
}

TabResult import_customization(AppState& state, const json::Value& data)
{
    const json::Value* ribbon = member(data, kRibbonSettingsKey);
    const json::Value* keyboard = member(data, kKeyboardSettingsKey);
    if (!ribbon && !keyboard)
        return tl::make_unexpected(std::string("the file holds no ribbon or keyboard customisation"));
    // Lending first is what makes a partial import work: a record the data lacks stays in the
    // session as the window had it, and keep_records writes it back unchanged.
    lend_records(state);
    if (ribbon) {
        // Through the command's own reader, which drops what does not fit and ids no command has.
        auto taken = engine::execute(state.session, "tools.customizeRibbon", json::Value::object({{"layout", *ribbon}}));
        if (!taken)
            return tl::make_unexpected(taken.error().message());
    }
    // Reached only when the ribbon was absent or accepted, so a refused ribbon keeps the imported
    // keys out as well. Without a command table the keys are taken as read, with no pruning.
    if (keyboard) {
        engine::KeyboardCustomization custom = engine::read_keyboard_customization(*keyboard);
        if (state.session.commands)
            engine::prune_keyboard_customization(custom, *state.session.commands);
        state.session.keyboard = std::move(custom);
    }
    keep_records(state);
    // Answers with the records as now kept, which can hold less than the data did.
    return customization_export_json(state);
}

std::optional<TabResult> customization_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id == "ui.customizations.export")
        return export_to(state, params);
    if (id == "ui.customizations.import")
        return import_from(state, params);
    // No value means that the id belongs to someone else; a command that ran and failed comes back
    // as a value holding the error.
    if (id != "tools.customizeRibbon" && id != "tools.customizeKeyboard")
        return std::nullopt;
    lend_records(state);
    auto result = engine::execute(state.session, id, params);
    if (!result)
        return TabResult(tl::make_unexpected(result.error().message()));
    keep_records(state);
    return TabResult(std::move(*result));
}

}
