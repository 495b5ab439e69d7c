#include "ui/shell/interface_interception.h"

#include "engine/executor.h"
#include "ui/dialogs/customize/customization_store.h"
#include "ui/filetab/file_tab.h"
#include "ui/frame/app_state.h"

#include <array>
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

std::optional<TabResult> customize_ribbon(AppState& state, const json::Value& params)
{
    if (!params.is_object())
        return std::nullopt;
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
