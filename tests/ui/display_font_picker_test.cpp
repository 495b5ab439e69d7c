// The typography bar's font picker on a virtual display: the fonts applied last lead its list, then
// for Arabic text the Arabic families, each name drawn in its own face, the groups parted by rules
// and labelled; mirrored in the Arabic interface.

#include "display_font_picker_fixtures.h"


#include "engine/executor.h"
#include "fonts/font_db.h"
#include "fonts/matching.h"
#include "ui/chrome/font_picker.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/widgets/font_list_groups.h"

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

TEST_F(FontPickerWindow, RecentFontsLeadAndArabicTextBringsTheArabicFamilies)
{
    fonts::FontDb& db = fonts::font_db();
    ASSERT_TRUE(fonts::family_is_known(db, "Liberation Serif"));
    ASSERT_TRUE(fonts::family_is_known(db, "Noto Sans Arabic"));
    control("ui.focus");
    type("Some words");
    run("select.all");
    run("format.font", json::Value::object({{"name", "Liberation Serif"}}));
    (void)settle();
    wait_for_scan();
    open_font_list();
    std::vector<std::string> rows = font_rows(app->state);
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows.front(), "Liberation Serif") << "the font applied last comes first";
    EXPECT_EQ(std::ranges::count(rows, "Liberation Serif"), 1) << "and not again among the rest";
    EXPECT_GT(preview_memory(app->state).textures.size(), 0u) << "names drawn as pictures in their faces";
    EXPECT_TRUE(drew("Recent"));
    // Once the scan has read every family, the fonts covering Latin follow under a bare rule and
    // the rest under "Other", further down the list.
    const FontPickerList& latin = font_picker_list(app->state, false);
    EXPECT_TRUE(latin.scan_complete);
    EXPECT_TRUE(std::ranges::any_of(latin.groups.headers, [](const auto& h) { return h.second == FontGroupKind::Other; }));
    shot("font-picker-latin");
    key("Escape");

    // Arabic text: after the recent font, the known Arabic families, under their label.
    control("ui.focus");
    (void)settle();
    run("caret.docEnd");
    key("Enter");
    type("\xD9\x86\xD8\xB5 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xD9\x82\xD8\xB5\xD9\x8A\xD8\xB1");
    (void)settle();
    open_font_list();
    rows = font_rows(app->state);
    shot("font-picker-arabic-text");
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows.front(), "Liberation Serif");
    EXPECT_TRUE(is_arabic_font_family(rows[1])) << rows[1];
    const auto naskh = std::ranges::find(rows, "Noto Sans Arabic");
    ASSERT_NE(naskh, rows.end());
    EXPECT_TRUE(std::all_of(rows.begin() + 1, naskh, [](const std::string& f) { return is_arabic_font_family(f); }))
        << "nothing else stands between the recent font and the Arabic families";
    EXPECT_TRUE(drew("Arabic"));
    key("Escape");

    // The Arabic interface: the rows' names stand at the right.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    (void)settle();
    open_font_list();
    const auto first = widget("nv_typo_font:Liberation Serif");
    const auto box = widget("nv_typo_font");
    ASSERT_TRUE(first && box);
    EXPECT_GT(box->rect.min.x, 720) << "the font box stands at the right";
    EXPECT_GT(first->rect.max.x, 720) << "its list opens under it";
    shot("font-picker-arabic-interface");
    key("Escape");
    run("ui.language", json::Value::object({{"value", "en"}}));
}

TEST_F(FontPickerWindow, TheRowsUnderTheFamiliesAddAFontWithoutFormattingTheText)
{
    control("ui.focus");
    type("Some words");
    run("select.all");
    run("format.font", json::Value::object({{"name", "Liberation Serif"}}));
    std::vector<std::string> asked;
    app->state.file_dialog_hooks.host_file_picker = [&](std::string_view kind) { asked.emplace_back(kind); };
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
    app->state.file_dialog_hooks.host_file_picker = nullptr;
}

}
}
