// The typography bar's font picker on a virtual display: the fonts applied last lead its list, then
// for Arabic text the Arabic families, each name drawn in its own face, the groups parted by rules
// and labelled; mirrored in the Arabic interface. Beside it the SmartArt picker's layout drawings in
// the theme's colours, and the key tips stepping back by Escape whichever key is held with it.

#include "chrome_window_fixtures.h"

#include "../fonts/fixtures.h"
#include "base/env.h"

#include "engine/executor.h"
#include "fonts/font_db.h"
#include "fonts/matching.h"
#include "ui/chrome/font_picker.h"
#include "ui/chrome/font_reload.h"
#include "ui/chrome/keytips_state.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/widgets/font_family_cache.h"
#include "ui/widgets/font_list_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calvera::ui {
namespace {

using FontPickerInWindow = ChromeWindow;

// The rows of the open font list, top to bottom, by the families they show.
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

class FontPickerWindow : public ChromeWindow {
protected:
    // The arrow beside the font box opens the whole list.
    void open_font_list()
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

    void wait_for_scan()
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (font_scan_running() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            (void)settle();
        }
        (void)settle();
    }

    void shot(std::string_view name) { keep_screenshot(settle(), name); }

    // The open list scrolls inside its menu: the wheel over its top row brings its end, the action
    // rows, up.
    void scroll_to_action_rows()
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
};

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

// A font file put into the user's font folder while the program runs joins the font lists only
// once "Load System Installed Fonts…" is pressed, and the status area then counts the families.
TEST_F(FontPickerWindow, LoadingTheSystemFontsAgainFindsAFileDroppedInAfterStartUp)
{
    namespace fs = std::filesystem;
    // The user's data folder is one of this test's own, named only now: the program started
    // without it, so the reload must name the folders again as well as read them.
    const fs::path data = settings / "xdg-data";
    const std::optional<std::string> old_data = base::env::get("XDG_DATA_HOME");
    ASSERT_TRUE(base::env::set("XDG_DATA_HOME", data.string()));
    fs::create_directories(data / "fonts");
    const auto listed = [&](const std::string& family) {
        const std::vector<std::string>& picker = font_picker_list(app->state, false).groups.families;
        // The Home tab's box and the font dialogs read the same family list.
        const std::vector<std::string> home =
            font_family_list(app->state.font_families, fonts::font_db(), app->state.interface_language);
        const bool in_picker = std::ranges::find(picker, family) != picker.end();
        EXPECT_EQ(in_picker, std::ranges::find(home, family) != home.end()) << family;
        return in_picker;
    };
    struct Case {
        const char* language;
        const char* family;
        const char* notice_start;  // the translated "Font families found: {count}" before the count
    };
    // The typography bar shows over text.
    control("ui.focus");
    type("Some words");
    const Case cases[] = {
        {"en", "Calvera Dropped Face", "Font families found: "},
        {"ar", "Calvera Dropped Second", "\xD8\xB9\xD8\xA7\xD8\xA6\xD9\x84\xD8\xA7\xD8\xAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        run("ui.language", json::Value::object({{"value", c.language}}));
        open_font_list();
        ASSERT_FALSE(font_rows(app->state).empty());
        EXPECT_FALSE(listed(c.family));
        const std::vector<std::uint8_t> file = fonts::fixtures::renamed_font(fonts::fixtures::builtin_bytes(0), c.family);
        std::ofstream(data / "fonts" / (std::string(c.family) + ".ttf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        for (int i = 0; i < 4; ++i)
            (void)settle();
        EXPECT_FALSE(listed(c.family)) << "nothing reads the folders before the press";

        scroll_to_action_rows();
        click("nv_typo_font:" + std::string(kLoadSystemFontsEntry));
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (void)settle();
        } while (font_reload_running() && std::chrono::steady_clock::now() < give_up);
        const CapturedFrame frame = settle();
        EXPECT_TRUE(listed(c.family)) << "the press read the folder again";
        EXPECT_TRUE(app->state.session.interface_requests.empty());

        // The notice counts the families the lists offer now.
        ASSERT_TRUE(app->state.status_notice);
        const std::string& notice = *app->state.status_notice;
        ASSERT_TRUE(notice.starts_with(c.notice_start)) << notice;
        const std::string families =
            std::to_string(font_family_list(app->state.font_families, fonts::font_db(), c.language).size());
        EXPECT_TRUE(notice.ends_with(families)) << notice << " (" << families << " families)";
        EXPECT_TRUE(drew(notice)) << "the status area shows it";
        keep_screenshot(frame, std::string("font-reload-notice-") + c.language);
    }
    // Once more without a new file: the same families, none lost.
    const std::size_t before = font_family_list(app->state.font_families, fonts::font_db(), "ar").size();
    run("font.loadSystem");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        (void)settle();
    } while (font_reload_running() && std::chrono::steady_clock::now() < give_up);
    (void)settle();
    EXPECT_EQ(font_family_list(app->state.font_families, fonts::font_db(), "ar").size(), before);
    EXPECT_TRUE(listed("Calvera Dropped Face") && listed("Calvera Dropped Second"));
    run("ui.language", json::Value::object({{"value", "en"}}));
    ASSERT_TRUE(old_data ? base::env::set("XDG_DATA_HOME", *old_data) : base::env::unset("XDG_DATA_HOME"));
}

TEST_F(FontPickerWindow, SmartArtPickerDrawsTheLayoutsInTheThemeColours)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        run("ui.language", json::Value::object({{"value", language}}));
        run("ui.dialog", json::Value::object({{"name", "insertSmartArt"}}));
        (void)settle();
        ASSERT_TRUE(widget("dialog:sa.layout.basicList"));
        ASSERT_TRUE(widget("dialog:sa.layout.venn"));
        click("dialog:sa.layout.hierarchy");
        const CapturedFrame frame = settle();
        // The theme's accent 1 (#156082) fills the chosen layout's boxes in the preview.
        const auto preview = widget("dialog:sa.preview");
        ASSERT_TRUE(preview);
        std::size_t accent = 0;
        for (int y = static_cast<int>(preview->rect.min.y); y < static_cast<int>(preview->rect.max.y); ++y) {
            for (int x = static_cast<int>(preview->rect.min.x); x < static_cast<int>(preview->rect.max.x); ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
                if (at + 2 < frame.rgba.size() && frame.rgba[at] == 0x15 && frame.rgba[at + 1] == 0x60 && frame.rgba[at + 2] == 0x82)
                    ++accent;
            }
        }
        EXPECT_GT(accent, 500u);
        const std::string name = std::string("smartart-picker-") + language;
        keep_screenshot(frame, name);
        key("Escape");
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
}

// Escape steps back one level whichever modifier is held, and the step is the command an
// automation client can run too.
TEST_F(FontPickerWindow, KeyTipsStepBackByEscapeOrByTheCommand)
{
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    control("ui.key", json::Value::object({{"key", "alt"}}));
    (void)settle();
    ASSERT_EQ(app->state.keytips.phase, KeyTipPhase::Tabs);
    control("ui.key", json::Value::object({{"key", "KeyH"}}));
    (void)settle();
    ASSERT_EQ(app->state.keytips.phase, KeyTipPhase::Commands);
    control("ui.key", json::Value::object({{"key", "escape"}, {"ctrl", true}}));
    (void)settle();
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Tabs);
    EXPECT_TRUE(widget("keytip:H")) << "the tabs show their letters again";
    keep_screenshot(settle(), "keytips-back-to-tabs");
    EXPECT_EQ(run("ui.keytips.back").to_compact(), R"({"phase":"off"})");
    (void)settle();
    EXPECT_FALSE(widget("keytip:H"));
    const std::uint64_t revision = app->state.session.revision;
    control("ui.key", json::Value::object({{"key", "escape"}}));
    (void)settle();
    EXPECT_EQ(app->state.session.revision, revision);
}

}
}
