// The typography bar's font picker on a virtual display: the fonts applied last lead its list, then
// for Arabic text the Arabic families, each name drawn in its own face; mirrored in the Arabic
// interface.

#include "display_font_picker_fixtures.h"

#include "fonts/font_db.h"
#include "fonts/matching.h"
#include "ui/chrome/font_picker.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/widgets/font_list_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using font_picker_fixtures::font_rows;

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

}
}
