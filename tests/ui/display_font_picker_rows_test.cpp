// The font picker's action rows on a virtual display: they stand after every family with their
// texts at the reading start in both directions, and adding a font leaves the text's formatting alone.

#include "display_font_picker_fixtures.h"
#include "ui/dialogs/file_dialogs.h"

#include "engine/executor.h"
#include "ui/chrome/font_picker.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using font_picker_fixtures::font_rows;

// The empty space a row leaves before and after its text, in px: the columns of the row's rectangle
// that hold a pixel away from the row's own colour (its most common one) are the text.
std::pair<float, float> text_gaps(const CapturedFrame& frame, const Rect& row)
{
    const auto at = [&](int x, int y) { return (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4; };
    const int x0 = static_cast<int>(row.min.x) + 1, x1 = static_cast<int>(row.max.x) - 1;
    const int y0 = static_cast<int>(row.min.y) + 1, y1 = static_cast<int>(row.max.y) - 1;
    std::map<std::uint32_t, int> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = at(x, y);
            ++counts[frame.rgba[i] | frame.rgba[i + 1] << 8 | frame.rgba[i + 2] << 16];
        }
    const std::uint32_t ground = std::ranges::max_element(counts, {}, &std::pair<const std::uint32_t, int>::second)->first;
    int first = x1, last = x0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = at(x, y);
            const int d = std::abs(int(frame.rgba[i]) - int(ground & 0xFF)) + std::abs(int(frame.rgba[i + 1]) - int(ground >> 8 & 0xFF)) +
                          std::abs(int(frame.rgba[i + 2]) - int(ground >> 16 & 0xFF));
            if (d > 120) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    return {static_cast<float>(first - x0), static_cast<float>(x1 - last)};
}

TEST_F(FontPickerWindow, TheRowsUnderTheFamiliesAddAFontWithoutFormattingTheText)
{
    control("ui.focus");
    type("Some words");
    run("select.all");
    run("format.font", json::Value::object({{"name", "Liberation Serif"}}));
    std::vector<std::string> asked;
    app->state.file_dialog_hooks->host_file_picker = [&](std::string_view kind) { asked.emplace_back(kind); };
    const auto font_now = [&] {
        auto state = engine::execute(app->state.session, "format.state", json::Value::object());
        const json::Value* font = state ? state->get("font") : nullptr;
        return font && font->is_string() ? std::string(font->str()) : std::string();
    };
    const std::string before = font_now();
    ASSERT_FALSE(before.empty());

    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        if (arabic)
            run("ui.language", json::Value::object({{"value", "ar"}}));
        open_font_list();
        std::vector<std::string> rows = font_rows(app->state);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[rows.size() - 2], kAddFontEntry) << "after every family";
        EXPECT_EQ(rows.back(), kLoadSystemFontsEntry);
        scroll_to_action_rows();
        const CapturedFrame frame = settle();
        // Each action row's text stands at the reading start, as the family names above it do.
        for (std::string_view entry : {kAddFontEntry, kLoadSystemFontsEntry}) {
            const auto row = widget("nv_typo_font:" + std::string(entry));
            ASSERT_TRUE(row) << entry;
            const auto [leading_left, trailing_right] = text_gaps(frame, row->rect);
            ASSERT_LT(leading_left + trailing_right, row->rect.width()) << entry << ": the row shows its text";
            if (arabic)
                EXPECT_LT(trailing_right, leading_left) << entry << ": at the right end in Arabic";
            else
                EXPECT_LT(leading_left, trailing_right) << entry << ": at the left end";
            EXPECT_LT(arabic ? trailing_right : leading_left, 16) << entry << ": beside the row's edge";
        }
        keep_screenshot(frame, arabic ? "font-picker-add-font-ar" : "font-picker-add-font");
        click("nv_typo_font:" + std::string(kAddFontEntry));
        for (int i = 0; i < 4; ++i)
            (void)settle();
        ASSERT_EQ(asked.size(), arabic ? 2u : 1u) << "the font chooser was asked for";
        EXPECT_EQ(asked.back(), "font");
        EXPECT_EQ(font_now(), before) << "no family called \"font.add\" reaches the text";
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
    app->state.file_dialog_hooks->host_file_picker = nullptr;
}

}
}
