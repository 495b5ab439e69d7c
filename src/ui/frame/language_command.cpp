#include "ui/frame/language_command.h"

#include "ui/frame/app_state.h"
#include "ui/frame/desktop_app.h"
#include "ui/i18n/i18n.h"

#include <string>

namespace calvera::ui {

namespace {

std::string unknown_language(std::string_view given)
{
    std::string codes;
    for (const InterfaceLanguage& language : interface_languages()) {
        if (!codes.empty())
            codes += ", ";
        codes += language.code;
    }
    return "unknown language `" + std::string(given) + "`; use auto or one of " + codes;
}

// A setting the program does not know reads as "auto", as the start-up choice treats it.
std::string language_setting(const UiState& ui)
{
    const json::Value* setting = ui.kept.get("language");
    if (setting && setting->is_string()) {
        if (auto known = normalize_language_setting(setting->str()))
            return *known;
    }
    return "auto";
}

json::Value language_reply(const AppState& state)
{
    json::Value available = json::Value::array();
    for (const InterfaceLanguage& language : interface_languages())
        available.push(json::Value::object({{"code", language.code}, {"name", language.name}}));
    return json::Value::object({{"available", std::move(available)},
                                {"effective", state.interface_language},
                                {"language", language_setting(state.ui)}});
}

}

std::optional<TabResult> language_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id != "ui.language")
        return std::nullopt;
    const json::Value* value = params.get("value");
    if (value && !value->is_null()) {
        // Anything but a text names no language; the message shows it as it was sent.
        const std::string given = value->is_string() ? std::string(value->str()) : value->to_compact();
        const std::optional<std::string> setting =
            value->is_string() ? normalize_language_setting(value->str()) : std::nullopt;
        if (!setting)
            return tl::make_unexpected(unknown_language(given));
        // Kept with the other settings and written with them when the program exits.
        state.ui.kept.set("language", json::Value(*setting));
        state.interface_language = std::string(chosen_interface_language(state.ui).code);
    }
    return TabResult(language_reply(state));
}

}
