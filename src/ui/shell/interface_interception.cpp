#include "ui/shell/interface_interception.h"

#include "engine/executor.h"
#include "ui/dialogs/customize/customization_store.h"
#include "ui/filetab/file_tab.h"
#include "ui/frame/app_state.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

namespace calvera::ui {

namespace {

// The interface's names of the ribbon customisation's keys, and the engine's.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kRibbonKeys{{
    {"addGroup", "newGroup"},
    {"addCommand", "add"},
    {"hideTab", "hide"},
    {"showTab", "show"},
}};

// The document generations the Developer tab is shown for. A generation is renewed whenever the
// session installs a document, so a new document finds its own generation missing and the tab
// hidden, without anything having to forget the old one.
struct DeveloperTabGenerations {
    std::mutex lock;
    std::set<std::uint64_t> shown;
};

DeveloperTabGenerations& developer_generations()
{
    static DeveloperTabGenerations generations;
    return generations;
}

bool names_developer(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.get(key);
    return value && value->is_string() && value->str() == "Developer";
}

void note_developer_tab(const AppState& state, const json::Value& params)
{
    const bool hide = params.get("reset") || names_developer(params, "hide") || names_developer(params, "hideTab");
    const bool show = names_developer(params, "show") || names_developer(params, "showTab");
    if (!hide && !show)
        return;
    DeveloperTabGenerations& generations = developer_generations();
    const std::lock_guard guard(generations.lock);
    // Hiding first: a call that names both ends with the tab shown.
    if (hide)
        generations.shown.erase(state.session.generation);
    if (show)
        generations.shown.insert(state.session.generation);
}

std::optional<TabResult> customize_ribbon(AppState& state, const json::Value& params)
{
    if (!params.is_object())
        return std::nullopt;
    note_developer_tab(state, params);
    bool renamed = false;
    json::Value engine_params = params;
    for (const auto& [ours, theirs] : kRibbonKeys) {
        if (const json::Value* value = params.get(ours)) {
            engine_params.set(std::string(theirs), *value);
            (void)engine_params.as_object()->erase(ours);
            renamed = true;
        }
    }
    if (!renamed)
        return std::nullopt;
    // Through the customisation records, as every other ribbon change goes.
    return customization_command(state, "tools.customizeRibbon", engine_params);
}

}

bool developer_tab_shown(const AppState& state)
{
    DeveloperTabGenerations& generations = developer_generations();
    const std::lock_guard guard(generations.lock);
    return generations.shown.contains(state.session.generation);
}

std::optional<TabResult> intercept_interface_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id == "file.share") {
        state.backstage = true;
        filetab::set_file_tab_page(state, "share");
        return TabResult(json::Value::object({{"backstage", true}, {"page", "share"}}));
    }
    if (id == "headerFooter.editHeader") {
        // Already in a header, footer or another part: the caret stays where it is.
        if (state.session.selection.focus.story.is_part())
            return TabResult(json::Value::object({{"editingHeader", true}}));
        auto result = engine::execute(state.session, "insert.header", params);
        if (!result)
            return TabResult(tl::make_unexpected(result.error().message()));
        return TabResult(std::move(*result));
    }
    if (id == "tools.customizeRibbon")
        return customize_ribbon(state, params);
    return std::nullopt;
}

}
