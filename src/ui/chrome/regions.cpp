/*
 * Moves the keyboard between the window's regions by taking F6, Shift+F6 and Escape out of the
 * frame's events. `chrome_region_keys` runs first on the events: it notices when the canvas has
 * taken the keyboard back, turns key presses into calls of `enter`, and hands what is left to
 * `tab_focus_keys`. The current region is kept in `state.chrome.region`, and
 * `state.chrome.region_rects` decides which regions a key press can reach. `enter` changes the
 * region, ImGui's keyboard navigation flag and the canvas focus together, so they stay in step.
 */
#include "ui/chrome/regions.h"

#include "ui/canvas/canvas.h"
#include "ui/chrome/tab_focus.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/menu_bar.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace {

// The walk goes by position in this array, while the rectangles are indexed by the enum's value,
// so the order can change here without touching `region_rects`. If the count grows without an
// entry here, the spare slot is zero and reads as Document.
constexpr std::array<ChromeRegion, kChromeRegionCount> kOrder = {
    ChromeRegion::Document,     ChromeRegion::StatusBar, ChromeRegion::TitleRow,  ChromeRegion::Ribbon,
    ChromeRegion::DocumentTabs, ChromeRegion::Rail,      ChromeRegion::Properties};

// The toolkit's window that holds each region's controls in the current layout.
const char* region_window(const AppState& state, ChromeRegion region)
{
    const bool workspace = window_layout(state) == "workspace";
    const Rect& rect = state.chrome.region_rects[static_cast<std::size_t>(region)];
    switch (region) {
    case ChromeRegion::StatusBar:
        return "norvel_status_bar";
    case ChromeRegion::TitleRow:
        return "norvel_quick_access";
    case ChromeRegion::Ribbon:
        return workspace ? "nv_ws_options" : "calvera_ribbon";
    case ChromeRegion::DocumentTabs:
        // The workspace strip may carry the tabs beside its search box.
        if (workspace && rect.width() > 0 && rect == state.chrome.title_strip.tabs)
            return "norvel_title_strip";
        // The shape tells the layouts apart: a strip at least as wide as it is high is the row, a
        // taller one the side rail.
        return rect.width() >= rect.height() ? "norvel_document_tabs" : "calvera_documents_rail";
    case ChromeRegion::Rail:
        return rect.width() >= rect.height() ? "nv_ws_rail_bar" : "nv_ws_rail";
    case ChromeRegion::Properties:
        return "nv_ws_props";
    case ChromeRegion::Document:
        break;
    }
    // Only the document ends here; `enter` returns before it would ask for the document's window.
    return nullptr;
}

void enter(AppState& state, ChromeRegion region)
{
    state.chrome.region = region;
    state.chrome.tab_focus.clear();
    ImGuiIO& io = ImGui::GetIO();
    if (region == ChromeRegion::Document) {
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
        // A null name takes the focus from every ImGui window; the canvas is given the keyboard
        // through the request flag.
        ImGui::SetWindowFocus(nullptr);
        state.canvas_focus_request = true;
        return;
    }
    // The arrows work the region's controls only while it has the keyboard; on the page they move
    // the caret.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // Needed because `chrome_region_keys` reads a focused canvas as a return to the page and would
    // end the region's turn on the next call.
    state.canvas->has_focus = false;
    ImGui::SetWindowFocus(region_window(state, region));
}

bool is_key(const InputEvent& event, std::string_view name)
{
    // Shift is left out of the test so that Shift+F6 passes too, and both press and release match,
    // so callers check `pressed` themselves.
    const auto* key = std::get_if<KeyEvent>(&event);
    return key && key->key.name == name && !key->modifiers.ctrl && !key->modifiers.alt && !key->modifiers.command;
}

}


std::string_view chrome_region_name(ChromeRegion region)
{
    switch (region) {
    case ChromeRegion::Document:
        return "document";
    case ChromeRegion::StatusBar:
        return "statusBar";
    case ChromeRegion::TitleRow:
        return "titleRow";
    case ChromeRegion::Ribbon:
        return "ribbon";
    case ChromeRegion::DocumentTabs:
        return "documentTabs";
    case ChromeRegion::Rail:
        return "rail";
    case ChromeRegion::Properties:
        return "properties";
    }
    return "document";
}

ChromeRegion next_shown_chrome_region(ChromeRegion from, bool backwards, std::span<const Rect> rects)
{
    ChromeRegion at = from;
    // One full round at most. With an empty title row and an 800 by 90 ribbon, going forwards from
    // StatusBar skips TitleRow and gives Ribbon. A region whose index lies past the end of `rects`
    // counts as not shown.
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        at = next_chrome_region(at, backwards);
        const auto index = static_cast<std::size_t>(at);
        if (at == ChromeRegion::Document || (index < rects.size() && rects[index].width() > 0 && rects[index].height() > 0))
            return at;
    }
    return ChromeRegion::Document;
}

bool chrome_region_is_column(ChromeRegion region, const Rect& rect)
{
    switch (region) {
    case ChromeRegion::Properties:
        return true;
    case ChromeRegion::DocumentTabs:
    case ChromeRegion::Rail:
        return rect.height() > rect.width();
    case ChromeRegion::Document:
    case ChromeRegion::StatusBar:
    case ChromeRegion::TitleRow:
    case ChromeRegion::Ribbon:
        break;
    }
    return false;
}

ChromeRegion next_chrome_region(ChromeRegion from, bool backwards)
{
    const auto at = static_cast<std::size_t>(std::find(kOrder.begin(), kOrder.end(), from) - kOrder.begin());
    const std::size_t n = kOrder.size();
    // Going back adds n - 1 rather than subtracting 1, which would wrap below zero: from Document
    // at 0 with seven regions, (0 + 6) % 7 gives 6, Properties.
    return kOrder[(at + (backwards ? n - 1 : 1)) % n];
}

void chrome_region_keys(AppState& state, std::vector<InputEvent>& events)
{
    // A click on the page (or anything else that gave the canvas the keyboard) ends a region's turn.
    if (state.chrome.region != ChromeRegion::Document && state.canvas->has_focus)
        enter(state, ChromeRegion::Document);
    std::vector<InputEvent> kept;
    kept.reserve(events.size());
    for (InputEvent& event : events) {
        if (is_key(event, "F6")) {
            const auto& key = std::get<KeyEvent>(event);
            if (key.pressed)
                enter(state, next_shown_chrome_region(state.chrome.region, key.modifiers.shift, state.chrome.region_rects));
            // The release is swallowed along with the press, so the canvas does not see half a
            // keystroke.
            continue;
        }
        // While any popup is open Escape stays in the events, so the region keeps the keyboard.
        if (state.chrome.region != ChromeRegion::Document && is_key(event, "Escape") &&
            !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId)) {
            if (std::get<KeyEvent>(event).pressed)
                enter(state, ChromeRegion::Document);
            continue;
        }
        kept.push_back(std::move(event));
    }
    events = std::move(kept);
    // Runs last, so it works with the region just entered and with events that no longer hold F6.
    tab_focus_keys(state, events);
}

}
