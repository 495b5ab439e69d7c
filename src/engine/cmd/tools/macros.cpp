/*
 * Stores named lists of command steps in the session and replays them through `execute`. A macro
 * gets into `session.macros` either when `record_macro_handler` ends a recording or when
 * `macros_handler` is given a definition in JSON. The two functions that convert a step to and
 * from JSON fix the shape used for both defining and listing. A recording in progress lives in
 * `session.macro`, apart from the finished ones, until the call that stops it.
 */
#include "engine/cmd/tools/macros.h"

#include "engine/executor.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <array>

namespace calvera::engine {

namespace {

// A macro is replayed at most this far, so a defined macro of millions of steps cannot hold the
// session for long.
constexpr std::size_t kMaxMacroRunSteps = 10000;

// Each name maps to its array of steps in the form `define` reads, so a listed macro can be passed
// back unchanged.
json::Value macro_list(const Session& session)
{
    json::Value all = json::Value::object();
    for (const auto& [name, steps] : session.macros) {
        json::Value list = json::Value::array();
        for (const MacroStep& step : steps)
            list.push(macro_step_to_json(step));
        all.set(name, std::move(list));
    }
    return all;
}

// Define, delete and run are taken in that order, so one call can define a macro and run it. A run
// answers with its own result; everything else ends with the list of macros.
[[nodiscard]] Result<json::Value> macros_handler(Session& session, const json::Value& params)
{
    if (!params.is_object())
        return macro_list(session);
    if (const json::Value* define = params.get("define")) {
        // Incomplete input is accepted: without a name the macro is called "Macro", and elements
        // that are not valid steps are left out. Of five elements, two without a `command`, three
        // are stored.
        std::string name = "Macro";
        std::vector<MacroStep> steps;
        if (define->is_object()) {
            if (const json::Value* given = define->get("name"); given && given->is_string())
                name = std::string(given->str());
            if (const json::Value* list = define->get("steps"); list && list->is_array()) {
                for (const json::Value& element : *list->as_array()) {
                    if (auto step = macro_step_from_json(element))
                        steps.push_back(*std::move(step));
                }
            }
        }
        // An existing macro of the same name is replaced, not extended.
        session.macros.insert_or_assign(std::move(name), std::move(steps));
    }
    if (const json::Value* name = params.get("delete"); name && name->is_string()) {
        if (const auto it = session.macros.find(name->str()); it != session.macros.end())
            session.macros.erase(it);
    }
    if (const json::Value* run = params.get("run"); run && run->is_string()) {
        const auto it = session.macros.find(run->str());
        if (it == session.macros.end())
            return tl::make_unexpected(CommandError::bad_params(fmt::format("no macro `{}`", run->str())));
        // A copy: a step may define or delete macros, this one included.
        const std::vector<MacroStep> steps = it->second;
        std::size_t count = 0;
        for (const MacroStep& step : steps) {
            // The count is compared before it is raised, so 10000 steps pass and the next one ends
            // the loop. Skipped steps count as well.
            if (count++ == kMaxMacroRunSteps)
                break;
            // No macro runs another, so a macro cannot call itself round in a loop.
            if (step.id == "tools.macros")
                continue;
            // The first failing step ends the replay with its error; the steps before it are not
            // taken back here.
            auto result = execute(session, step.id, step.params);
            if (!result)
                return tl::make_unexpected(std::move(result.error()));
        }
        return json::Value::object({{"ran", std::string(run->str())},
                                    {"steps", json::Value(static_cast<std::uint64_t>(steps.size()))}});
    }
    return macro_list(session);
}

// One command both starts and stops: a call during a recording saves it and ignores any name
// given, and the next call starts a new one.
[[nodiscard]] Result<json::Value> record_macro_handler(Session& session, const json::Value& params)
{
    std::optional<MacroRecording> recording = std::move(session.macro);
    // Moving out of an optional leaves it holding a value, so without the reset the next call
    // would take the session as still recording.
    session.macro.reset();
    if (recording) {
        // The count and a copy of the name are taken first, because the next call moves both out
        // of the recording.
        const auto steps = static_cast<std::uint64_t>(recording->steps.size());
        std::string name = recording->name;
        session.macros.insert_or_assign(std::move(recording->name), std::move(recording->steps));
        return json::Value::object({{"recording", false}, {"saved", std::move(name)}, {"steps", json::Value(steps)}});
    }
    // The default name is fixed, so a second unnamed recording replaces the first when it is
    // saved.
    std::string name = "Macro1";
    if (const json::Value* given = params.get("name"); given && given->is_string())
        name = std::string(given->str());
    session.macro = MacroRecording{name, {}};
    return json::Value::object({{"recording", true}, {"name", std::move(name)}});
}

constexpr CommandTraits kMacroTraits{.repeatable = false, .macro = MacroRule::Never, .protection = ProtectionClass::Exempt};

constexpr ParamSpec kRecordParams[] = {
    {.name = "name", .type = ParamType::String, .description = "the macro's name; while recording, a second call stops"}};
constexpr ParamSpec kMacrosParams[] = {
    {.name = "run", .type = ParamType::String, .description = "the name of a macro to run"},
    {.name = "define", .type = ParamType::Object, .description = "{\"name\", \"steps\": [{\"command\", \"params\"}]}"},
    {.name = "delete", .type = ParamType::String, .description = "the name of a macro to remove"},
};

constexpr std::array kMacroCommands = {
    CommandSpec{"tools.recordMacro", "Record Macro", "View › Macros", "", R"({"name"?: string} (call again to stop))",
                always_available, record_macro_handler, false, kMacroTraits, declare_params(kRecordParams)},
    CommandSpec{"tools.macros", "Macros", "View › Macros", "Alt+F8",
                R"({"run"?: name, "define"?: {"name": string, "steps": [{"command", "params"}]}, "delete"?: name})",
                always_available, macros_handler, false, kMacroTraits, declare_params(kMacrosParams)},
};

}

// A step without a text `command` gives no value, and the caller decides what to do about it.
// `params` is copied whatever its type; checking it is left to the command that runs.
std::optional<MacroStep> macro_step_from_json(const json::Value& value)
{
    const json::Value* command = value.get("command");
    if (!command || !command->is_string())
        return std::nullopt;
    const json::Value* params = value.get("params");
    return MacroStep{std::string(command->str()), params ? *params : json::Value::object()};
}

json::Value macro_step_to_json(const MacroStep& step)
{
    return json::Value::object({{"command", step.id}, {"params", step.params}});
}

std::span<const CommandSpec> macro_commands() { return kMacroCommands; }

}
