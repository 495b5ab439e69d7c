/*
 * Reads and sets the switches of the i'rab view and declares the commands for both the view and
 * the learnt picks. Settings are edited on a copy and stored in the session's options at the end,
 * and setting answers with the same JSON as reading. The handlers for picking, forgetting and
 * undoing come from the learning code and are only listed here, with their parameters declared.
 */
#include "engine/cmd/view/irab_view.h"

#include "engine/availability.h"
#include "engine/cmd/view/irab_learning.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <array>

namespace calvera::engine {

namespace {

// The order must follow the enumerators of IrabLayer: `layer_named` casts an index to the enum and
// `irab_prefs_json` uses the enum as an index. A new layer needs its name here at the matching
// place.
constexpr std::array<std::string_view, 3> kLayerNames = {"parts", "roles", "both"};

std::optional<IrabLayer> layer_named(std::string_view name)
{
    for (std::size_t i = 0; i < kLayerNames.size(); ++i) {
        if (kLayerNames[i] == name)
            return static_cast<IrabLayer>(i);
    }
    return std::nullopt;
}

[[nodiscard]] Result<json::Value> irab_state(Session& session, const json::Value&)
{
    return irab_prefs_json(session.options.irab);
}

// Every member is checked before any is kept: a bad member leaves all four settings as they were.
[[nodiscard]] Result<json::Value> irab_set(Session& session, const json::Value& params)
{
    const json::Object* members = params.as_object();
    if (!members)
        return tl::make_unexpected(CommandError::bad_params("I'rab settings must be an object"));
    IrabPrefs next = session.options.irab;
    for (const json::Member& member : *members) {
        // Points into the copy, so writing through it does not touch the session. A null pointer
        // means that the key is no on/off switch and may still be `layer`.
        bool* flag = member.key == "on"       ? &next.on
                     : member.key == "legend" ? &next.legend
                     : member.key == "panel"  ? &next.panel
                                              : nullptr;
        if (flag) {
            if (!member.value.is_bool())
                return tl::make_unexpected(CommandError::bad_params(fmt::format("`{}` must be a bool", member.key)));
            *flag = member.value.boolean();
            continue;
        }
        if (member.key == "layer") {
            // A value that is not a string and a string with no such name end in the same refusal.
            const auto layer = member.value.is_string() ? layer_named(member.value.str()) : std::nullopt;
            if (!layer)
                return tl::make_unexpected(CommandError::bad_params("`layer` must be parts, roles or both"));
            next.layer = *layer;
            continue;
        }
        return tl::make_unexpected(CommandError::bad_params(fmt::format("unknown I'rab setting `{}`", member.key)));
    }
    session.options.irab = next;
    return irab_prefs_json(next);
}

constexpr std::string_view kGroup = "View \u203a I'rab";

// Each setting left out keeps what it is.
constexpr ParamSpec kIrabSetParams[] = {
    {.name = "on", .type = ParamType::Boolean, .description = "show the I'rab marks"},
    {.name = "layer", .type = ParamType::Enum, .choices = kLayerNames, .description = "what the marks show"},
    {.name = "legend", .type = ParamType::Boolean, .description = "show the legend"},
    {.name = "panel", .type = ParamType::Boolean, .description = "show the panel"},
};
// The limit of 1 repeats a check that `irab_pick` makes for itself once it knows the pair.
constexpr ParamSpec kIrabPickParams[] = {
    {.name = "sentence_key", .type = ParamType::String, .required = true, .description = "the analysed sentence's key"},
    {.name = "pair_id", .type = ParamType::String, .required = true, .description = "the open pair in that sentence"},
    {.name = "candidate", .type = ParamType::Count, .required = true, .max = 1,
     .description = "which of the pair's two candidates is the subject, 0 or 1"},
};
constexpr std::array<std::string_view, 2> kForgetScopes = {"sentence", "all"};
// `sentence_key` and `confirmed` are optional here; `irab_forget` itself refuses a key with scope
// "all" and a `confirmed` that is not true, which the declared types alone do not express.
constexpr ParamSpec kIrabForgetParams[] = {
    {.name = "scope", .type = ParamType::Enum, .required = true, .choices = kForgetScopes,
     .description = "forget one sentence's choices or all of them"},
    {.name = "sentence_key", .type = ParamType::String,
     .description = "a lower-case SHA256 sentence key, with scope sentence only; left out, the caret's sentence"},
    {.name = "confirmed", .type = ParamType::Boolean, .description = "true when given"},
};

// All five are available at any time, so a pick without a registered analysis is turned down by
// its handler and not by its availability.
constexpr std::array kIrabViewCommands = {
    CommandSpec{"view.irab", "Show I'rab", kGroup, "",
                R"({"on"?: bool, "layer"?: "parts" | "roles" | "both", "legend"?: bool, "panel"?: bool})",
                always_available, irab_set, false, {}, declare_params(kIrabSetParams)},
    CommandSpec{"view.irabState", "I'rab State", kGroup, "", "{}", always_available, irab_state, false, {}, kNoParams},
    CommandSpec{"irab.pick", "Choose I'rab Roles", kGroup, "", R"({"sentence_key":string,"pair_id":string,"candidate":0|1})",
                always_available, irab_pick, false, {}, declare_params(kIrabPickParams)},
    CommandSpec{"irab.forget", "Forget I'rab Learning", kGroup, "",
                R"({"scope":"sentence"|"all","sentence_key"?:string,"confirmed"?:true})", always_available, irab_forget, false, {},
                declare_params(kIrabForgetParams)},
    CommandSpec{"irab.undoPick", "Undo I'rab Choice", kGroup, "", "{}", always_available, irab_undo_pick, false, {}, kNoParams},
};

}

json::Value irab_prefs_json(const IrabPrefs& prefs)
{
    return json::Value::object({
        {"layer", std::string(kLayerNames[static_cast<std::size_t>(prefs.layer)])},
        {"legend", prefs.legend},
        {"on", prefs.on},
        {"panel", prefs.panel},
    });
}

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const CommandSpec> irab_view_commands() { return kIrabViewCommands; }

}
