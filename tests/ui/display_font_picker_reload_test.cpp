// The font picker's "Load System Installed Fonts…" on a virtual display: a font file dropped in
// while the program runs joins the lists only then.

#include "display_font_picker_fixtures.h"

#include "../fonts/fixtures.h"
#include "base/env.h"

#include "fonts/font_db.h"
#include "ui/chrome/font_picker.h"
#include "ui/chrome/font_reload.h"
#include "ui/frame/app_state.h"
#include "ui/widgets/font_family_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calvera::ui {
namespace {

using font_picker_fixtures::font_rows;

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

}
}
