#include "ui/chrome/tab_focus.h"

#include "ui/chrome/regions.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {

namespace {

// The window's own buttons are left to the desktop's keys for windows, as every desktop does.
bool is_control(const WidgetRecord& w)
{
    return w.enabled && w.rect.width() > 0 && w.rect.height() > 0 && w.id != "title.drag" &&
           w.id.rfind("group:", 0) != 0 && w.id.rfind("window.", 0) != 0;
}

const WidgetRecord* find_widget(std::span<const WidgetRecord> widgets, std::string_view id)
{
    const auto it = std::find_if(widgets.begin(), widgets.end(), [&](const WidgetRecord& w) { return w.id == id; });
    return it == widgets.end() ? nullptr : &*it;
}

bool plain_key(const KeyEvent& key, std::string_view name)
{
    return key.key.name == name && !key.modifiers.ctrl && !key.modifiers.alt && !key.modifiers.command &&
           !key.modifiers.mac_command;
}

std::vector<std::string> region_order(const AppState& state)
{
    const ChromeRegion region = state.chrome.region;
    const Rect& band = state.chrome.region_rects[static_cast<std::size_t>(region)];
    // The ribbon's controls stand in groups of columns, and a rail's or a pane's in one column: the
    // order they are laid out in is the reading order. The strips and the status bar are rows.
    const bool row = region != ChromeRegion::Ribbon && !chrome_region_is_column(region, band);
    std::vector<std::string> order = tab_order(state.widgets, band, row, state.interface_language == "ar");
    // The tabs in the title strip are a region of their own, which F6 reaches after the ribbon:
    // the strip's round passes over them.
    if (region == ChromeRegion::TitleRow) {
        const Rect& tabs = state.chrome.region_rects[static_cast<std::size_t>(ChromeRegion::DocumentTabs)];
        const std::vector<std::string> inside =
            tabs.width() > 0 && tabs.height() > 0 ? tab_order(state.widgets, tabs, false, false) : std::vector<std::string>{};
        std::erase_if(order, [&](const std::string& id) { return std::ranges::find(inside, id) != inside.end(); });
    }
    return order;
}

}

std::vector<std::string> tab_order(std::span<const WidgetRecord> widgets, const Rect& band, bool by_position, bool rtl)
{
    struct Stop {
        std::string id;
        float x;
    };
    std::vector<Stop> stops;
    for (const WidgetRecord& w : widgets) {
        const float cx = (w.rect.min.x + w.rect.max.x) / 2, cy = (w.rect.min.y + w.rect.max.y) / 2;
        if (!is_control(w) || cx < band.min.x || cx >= band.max.x || cy < band.min.y || cy >= band.max.y)
            continue;
        if (std::any_of(stops.begin(), stops.end(), [&](const Stop& s) { return s.id == w.id; }))
            continue;
        stops.push_back({w.id, rtl ? -cx : cx});
    }
    if (by_position)
        std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.x < b.x; });
    std::vector<std::string> out;
    out.reserve(stops.size());
    for (Stop& s : stops)
        out.push_back(std::move(s.id));
    return out;
}

std::string next_tab_stop(std::span<const std::string> order, std::string_view current, bool backwards)
{
    if (order.empty())
        return {};
    const auto it = std::find(order.begin(), order.end(), current);
    if (it == order.end())
        return backwards ? order.back() : order.front();
    const auto at = static_cast<std::size_t>(it - order.begin());
    const std::size_t n = order.size();
    return order[(at + (backwards ? n - 1 : 1)) % n];
}

void tab_focus_keys(AppState& state, std::vector<InputEvent>& events)
{
    if (state.chrome.region == ChromeRegion::Document) {
        state.chrome.tab_focus.clear();
        return;
    }
    // An open menu or list has the keys for its own rows.
    if (ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId))
        return;
    const bool rtl = state.interface_language == "ar";
    std::vector<InputEvent> kept;
    kept.reserve(events.size());
    for (InputEvent& event : events) {
        const auto* key = std::get_if<KeyEvent>(&event);
        if (!key) {
            kept.push_back(std::move(event));
            continue;
        }
        std::string& focus = state.chrome.tab_focus;
        const bool walking = !focus.empty();
        std::optional<bool> move;  // backwards or not
        if (plain_key(*key, "Tab"))
            move = key->modifiers.shift;
        else if (walking && (plain_key(*key, "ArrowDown") || plain_key(*key, "ArrowUp")))
            move = key->key.name == "ArrowUp";
        else if (walking && (plain_key(*key, "ArrowRight") || plain_key(*key, "ArrowLeft")))
            move = (key->key.name == "ArrowLeft") != rtl;
        const bool activate = walking && (plain_key(*key, "Enter") || plain_key(*key, "Space"));
        if (!move && !activate) {
            kept.push_back(std::move(event));
            continue;
        }
        if (!key->pressed)
            continue;
        if (move) {
            focus = next_tab_stop(region_order(state), focus, *move);
            // The walk is ours from here: the toolkit's arrows would move a focus of their own.
            ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
            continue;
        }
        if (const WidgetRecord* w = find_widget(state.widgets, focus)) {
            // Worked as the pointer works it, so every control answers as it does to a click.
            const Point2 middle{(w->rect.min.x + w->rect.max.x) / 2, (w->rect.min.y + w->rect.max.y) / 2};
            state.control_input_queue.push_back(PointerMoved{middle});
            state.control_input_queue.push_back(PointerButtonEvent{middle, PointerButton::Primary, true, {}});
            state.control_input_queue.push_back(PointerButtonEvent{middle, PointerButton::Primary, false, {}});
        }
    }
    events = std::move(kept);
}

void draw_tab_focus(const AppState& state)
{
    if (state.chrome.region == ChromeRegion::Document || state.chrome.tab_focus.empty())
        return;
    const WidgetRecord* w = find_widget(state.widgets, state.chrome.tab_focus);
    if (!w)
        return;
    const ImU32 ring = interface_is_dark(state) ? IM_COL32(138, 180, 248, 255) : IM_COL32(24, 90, 189, 255);
    ImGui::GetForegroundDrawList()->AddRect(ImVec2(w->rect.min.x - 1, w->rect.min.y - 1),
                                            ImVec2(w->rect.max.x + 1, w->rect.max.y + 1), ring, 4, 0, 2);
}

}
