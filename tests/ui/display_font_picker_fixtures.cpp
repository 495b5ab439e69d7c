#include "display_font_picker_fixtures.h"

#include "json/value.h"
#include "ui/chrome/font_picker.h"
#include "ui/widgets/font_list_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace calvera::ui {
namespace font_picker_fixtures {

std::vector<std::string> font_rows(const AppState& state)
{
    std::vector<std::pair<float, std::string>> rows;
    constexpr std::string_view prefix = "nv_typo_font:";
    for (const WidgetRecord& w : state.widgets) {
        if (w.id.starts_with(prefix))
            rows.emplace_back(w.rect.min.y, w.id.substr(prefix.size()));
    }
    std::ranges::stable_sort(rows, {}, &std::pair<float, std::string>::first);
    std::vector<std::string> out;
    for (auto& [y, name] : rows)
        out.push_back(std::move(name));
    return out;
}

}

using font_picker_fixtures::font_rows;

void FontPickerWindow::open_font_list()
{
    // A click on the page closes a list still open from before.
    control("ui.click", json::Value::object({{"x", 700}, {"y", 700}}));
    (void)settle();
    ASSERT_TRUE(font_rows(app->state).empty());
    ASSERT_TRUE(widget("nv_typo_font"));
    // The arrow stands at the box's trailing end: the right one, the left one in Arabic.
    const std::optional<Rect> arrow = app->state.combos["nv_typo_font"].arrow_area;
    ASSERT_TRUE(arrow);
    // A click the toolkit took for the popup's closing (it had the keyboard a frame ago) is made
    // again, as a person would.
    for (int attempt = 0; attempt < 3 && font_rows(app->state).empty(); ++attempt) {
        control("ui.click", json::Value::object({{"x", (arrow->min.x + arrow->max.x) / 2}, {"y", (arrow->min.y + arrow->max.y) / 2}}));
        // The names' pictures are made a few a frame.
        for (int i = 0; i < 8; ++i)
            (void)settle();
    }
}

void FontPickerWindow::wait_for_scan()
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (font_scan_running() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)settle();
    }
    (void)settle();
}

void FontPickerWindow::scroll_to_action_rows()
{
    const std::vector<std::string> rows = font_rows(app->state);
    ASSERT_FALSE(rows.empty());
    const auto top = widget("nv_typo_font:" + rows.front());
    ASSERT_TRUE(top);
    for (int turn = 0; turn < 60; ++turn) {
        const auto row = widget("nv_typo_font:" + std::string(kAddFontEntry));
        ASSERT_TRUE(row);
        control("ui.wheel", json::Value::object({{"x", (top->rect.min.x + top->rect.max.x) / 2},
                                                 {"y", (top->rect.min.y + top->rect.max.y) / 2 + 30},
                                                 {"dy", -20}}));
        (void)settle();
        const auto moved = widget("nv_typo_font:" + std::string(kAddFontEntry));
        if (!moved || moved->rect.min.y == row->rect.min.y)
            break;
    }
}

}
