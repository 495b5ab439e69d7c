#include "ui/chrome/chrome_commands.h"

#include "ui/chrome/command_search.h"
#include "ui/chrome/options/options_view.h"
#include "ui/frame/app_state.h"
#include "ui/shell/shell.h"
#include "ui/state/interface_settings.h"

#include <array>
#include <string>
#include <utility>

namespace calvera::ui {

bool is_community_address(std::string_view address)
{
    constexpr std::string_view kScheme = "https://";
    constexpr std::size_t kLongest = 2048;
    if (!address.starts_with(kScheme) || address.size() > kLongest)
        return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return false;
    }
    // The host runs to the first '/', '?' or '#'; an '@' in it would carry a login to the browser.
    const std::string_view rest = address.substr(kScheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    return !authority.empty() && authority.find('@') == std::string_view::npos && authority.front() != ':';
}

std::string community_address(const UiState& ui)
{
    const std::string stored = text_setting(ui, kCommunityAddressKey);
    return is_community_address(stored) ? stored : std::string(kCommunityAddress);
}

namespace {

struct NamedBool {
    std::string_view id;
    const BoolSetting* setting;
};

constexpr std::array<NamedBool, 4> kNamedBools = {{
    {"ui.startScreen", &kStartScreen},
    {"ui.keytips", &kKeytipsEnabled},
    {"ui.caretAnimation", &kCaretAnimation},
    {"ui.alignmentGuides", &kAlignmentGuides},
}};

// {"value"?: bool}: sets it, or turns it over without one; answers {"value"}.
TabResult bool_command(AppState& state, const BoolSetting& s, const json::Value& params)
{
    const json::Value* value = params.get("value");
    if (value && !value->is_bool())
        return tl::make_unexpected(std::string("`value` must be true or false"));
    const bool next = value ? value->boolean() : !setting(state.ui, s);
    set_setting(state.ui, s, next);
    return TabResult(json::Value::object({{"value", next}}));
}

// {"value"?: name} (the ribbon's theme items say "theme"): sets it; answers {"value"}.
TabResult choice_command(AppState& state, const ChoiceSetting& s, const json::Value& params, std::string_view alias)
{
    const json::Value* value = params.get("value");
    if (!value && params.is_object() && !alias.empty())
        value = params.get(alias);
    if (value) {
        if (!value->is_string() || !set_setting(state.ui, s, value->str())) {
            std::string names;
            for (std::string_view n : s.names)
                names += (names.empty() ? "" : ", ") + std::string(n);
            return tl::make_unexpected("`value` must be one of " + names);
        }
    }
    return TabResult(json::Value::object({{"value", std::string(setting(state.ui, s))}}));
}

}

std::optional<TabResult> chrome_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (auto search = command_search_command(state, id, params))
        return search;
    if (auto options = options_command(state, id, params))
        return options;
    if (id == "ui.theme")
        return choice_command(state, kTheme, params, "theme");
    if (id == "ui.animations")
        return choice_command(state, kAnimations, params, {});
    if (id == "ui.discord") {
        // The browser opens at the end of the frame; the answer names where it goes.
        // The window commands carry a view: the checked address stays here until the opener has
        // it at the frame's end (one interface thread; a later press only renews it).
        static std::string opened;
        opened = community_address(state.ui);
        state.window_commands.push_back(OpenWebAddress{opened});
        return TabResult(json::Value::object({{"address", opened}}));
    }
    for (const NamedBool& named : kNamedBools) {
        if (id == named.id)
            return bool_command(state, *named.setting, params);
    }
    return std::nullopt;
}

void draw_chrome_overlays(AppState& state, float width, float height)
{
    draw_options_frame(state, width, height);
    draw_command_search(state);
}

}
