// The title strip on a virtual display: it tops the window with the options bar under it, carries the
// quick access buttons at its start and the account, the language switch and the search box at its
// far end (mirrored in Arabic) around the centred name, renames the document from the name, opens
// the File tab from its File button; Tab walks the controls of the region F6 gave the keyboard,
// and Ctrl+K opens the command search in the workspace layout.

#include "chrome_window_fixtures.h"

#include "base/utf8.h"
#include "ui/chrome/keytips.h"
#include "ui/chrome/keytips_state.h"
#include "ui/chrome/regions.h"
#include "ui/chrome/title_bar.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace calvera::ui {
namespace {

using TitleStripInWindow = ChromeWindow;

float centre_x(const WidgetRecord& w) { return (w.rect.min.x + w.rect.max.x) / 2; }

TEST_F(TitleStripInWindow, TopsTheWindowWithItsGroupsAtBothEndsMirroredInArabic)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        if (arabic) {
            run("ui.language", json::Value::object({{"value", "ar"}}));
            (void)settle();
        }
        const auto strip = widget("title.drag");
        const auto bar = widget("nv_ws_opt_badge");
        const auto app_menu = widget("title.appMenu"), file = widget("title.file"), save = widget("qat:file.save");
        const auto title = widget("title"), search = widget("title.search"), account = widget("title.account");
        ASSERT_TRUE(strip && bar && app_menu && file && save && title && search && account);
        EXPECT_EQ(strip->rect.min.y, 0);
        EXPECT_EQ(strip->rect.height(), kTitleStripHeight);
        EXPECT_GE(bar->rect.min.y, strip->rect.max.y) << "the options bar starts under the strip";
        EXPECT_NEAR(centre_x(*title), centre_x(*strip), 1) << "the name stays centred";
        // From the start edge: the app name, File, the quick access buttons; from the far edge the
        // account, then the search box; the name between them.
        const float sign = arabic ? -1 : 1;
        EXPECT_LT(sign * centre_x(*app_menu), sign * centre_x(*file));
        EXPECT_LT(sign * centre_x(*file), sign * centre_x(*save));
        EXPECT_LT(sign * centre_x(*save), sign * centre_x(*title));
        EXPECT_LT(sign * centre_x(*title), sign * centre_x(*search));
        EXPECT_LT(sign * centre_x(*search), sign * centre_x(*account));
        keep_screenshot(settle(), arabic ? "title-strip-ar" : "title-strip");
        // The window system moves the window from the empty part only.
        const TitleStripHits& hits = app->state.chrome.title_strip;
        EXPECT_FALSE(title_strip_moves_window(hits, Point2{centre_x(*search), 19}));
        EXPECT_FALSE(title_strip_moves_window(hits, Point2{centre_x(*save), 19}));
        const float gap = arabic ? (search->rect.max.x + title->rect.min.x) / 2 : (title->rect.max.x + search->rect.min.x) / 2;
        EXPECT_TRUE(title_strip_moves_window(hits, Point2{gap, 19}));
    }
}

TEST_F(TitleStripInWindow, TheClassicStripHasNoAppButtonsAndSaysWhatItSearches)
{
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    EXPECT_FALSE(widget("title.appMenu"));
    EXPECT_FALSE(widget("title.file"));
    EXPECT_TRUE(drew("Search commands and help"));
    EXPECT_TRUE(app->state.chrome.title_strip.maximises);
    const auto save = widget("qat:file.save"), search = widget("title.search");
    ASSERT_TRUE(save && search);
    EXPECT_LT(save->rect.max.x, search->rect.min.x);
    keep_screenshot(settle(), "title-strip-classic");
    run("ui.layout", json::Value::object({{"value", "workspace"}}));
    (void)settle();
    EXPECT_TRUE(drew("Search commands  Ctrl+K"));
    EXPECT_FALSE(app->state.chrome.title_strip.maximises) << "the workspace strip only moves the window";
}

// One way into the File tab per layout: the workspace strip's File button, or the first tab of the
// ribbon's row in the classic layout, whose title bar has no File button. The key tip F finds it
// either way.
TEST_F(TitleStripInWindow, FileShowsOnceInEveryLayout)
{
    struct Case {
        const char* layout;
        const char* file_widget;
        const char* absent_widget;
        const char* band_widget;  // what stands under the strip
    };
    const Case cases[] = {
        {"workspace", "title.file", "tab:File", "nv_ws_opt_badge"},
        {"classic", "tab:File", "title.file", "tab:Home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        run("ui.layout", json::Value::object({{"value", c.layout}}));
        (void)settle();
        EXPECT_TRUE(widget(c.file_widget));
        EXPECT_FALSE(widget(c.absent_widget));
        EXPECT_TRUE(widget(c.band_widget));
        const std::vector<std::string> texts = drawn();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "File"), 1);
        if (std::string_view(c.layout) == "workspace")
            keep_screenshot(settle(), "file-once-workspace");
        key("alt");
        (void)settle();
        EXPECT_TRUE(widget("keytip:F")) << "the File key tip has a place";
        key("KeyF");
        (void)settle();
        EXPECT_TRUE(app->state.backstage);
        key("Escape");
        (void)settle();
        ASSERT_FALSE(app->state.backstage);
    }
    run("ui.layout", json::Value::object({{"value", "workspace"}}));
    (void)settle();
}

// Alt shows Q on the search box beside the tabs' letters; Q opens the command search and ends the
// key tips.
TEST_F(TitleStripInWindow, TheSearchBoxAnswersToItsKeyTip)
{
    key("alt");
    const auto search = widget("title.search"), tip = widget("keytip:Q");
    ASSERT_TRUE(search && tip);
    EXPECT_EQ(tip->rect, search->rect);
    keep_screenshot(settle(), "keytips-search");
    key("KeyQ");
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Off);
    EXPECT_TRUE(app->state.chrome.search.open);
    EXPECT_EQ(app->state.chrome.search.query, "");
}

// A letter that no shown tip begins with ends the key tips at either level, and reaches neither
// the page nor anything else.
TEST_F(TitleStripInWindow, ALetterNoTipBeginsWithEndsTheKeyTips)
{
    const auto free_letter = [](const std::vector<std::string>& tips) {
        for (char c = 'A'; c <= 'Z'; ++c) {
            if (std::none_of(tips.begin(), tips.end(), [&](const std::string& t) { return !t.empty() && t[0] == c; }))
                return std::string(1, c);
        }
        return std::string();
    };
    struct Case {
        const char* layout;
        const char* tab;  // the tab whose tips show first; none for the tabs' level
    };
    for (const Case c : {Case{"workspace", nullptr}, Case{"classic", "Insert"}}) {
        SCOPED_TRACE(c.layout);
        run("ui.layout", json::Value::object({{"value", c.layout}}));
        control("ui.focus");
        (void)settle();
        const std::uint64_t revision = app->state.session.revision;
        key("alt");
        ASSERT_EQ(app->state.keytips.phase, KeyTipPhase::Tabs);
        std::vector<std::string> tips;
        if (c.tab) {
            key("Key" + std::string(tab_keytip_letters(c.tab)));
            ASSERT_EQ(app->state.keytips.phase, KeyTipPhase::Commands);
            tips = keytips_letters(*app->state.session.commands, keytip_targets(c.tab));
        } else {
            for (const WidgetRecord& w : app->state.widgets)
                if (w.id.starts_with("keytip:"))
                    tips.push_back(w.id.substr(7));
        }
        const std::string letter = free_letter(tips);
        ASSERT_FALSE(letter.empty());
        // As the window system sends a typed letter: its press, its text, its release.
        const std::optional<Key> typed = resolve_key_name("Key" + letter);
        ASSERT_TRUE(typed);
        app->state.control_input_queue.push_back(KeyEvent{*typed, true, false, {}});
        app->state.control_input_queue.push_back(TextEvent{base::to_ascii_lower(letter)});
        app->state.control_input_queue.push_back(KeyEvent{*typed, false, false, {}});
        (void)settle();
        EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Off);
        EXPECT_EQ(app->state.session.revision, revision) << "the letter reached the page";
        EXPECT_FALSE(app->state.chrome.search.open);
        EXPECT_FALSE(app->state.dialog);
    }
    run("ui.layout", json::Value::object({{"value", "workspace"}}));
}

TEST_F(TitleStripInWindow, ClickingTheNameRenamesTheDocument)
{
    ASSERT_TRUE(drew(" \u2014 Not saved"));
    click("title");
    ASSERT_TRUE(widget("title.renameName")) << "no box asks for the name";
    EXPECT_TRUE(drew("Rename Document"));
    keep_screenshot(settle(), "title-rename");
    // The box opens with the name chosen, so typing replaces it. A name with a path separator is
    // refused and the box stays with it chosen for another try.
    type("a/b");
    key("Enter");
    EXPECT_TRUE(widget("title.renameName"));
    EXPECT_TRUE(app->state.status_notice.has_value());
    EXPECT_EQ(app->state.session.unsaved_name, std::nullopt);
    type("Quarterly report");
    click("title.renameOk");
    EXPECT_FALSE(widget("title.renameName"));
    EXPECT_TRUE(drew("Quarterly report"));
    EXPECT_EQ(app->state.session.unsaved_name, std::optional<std::string>("Quarterly report"));
}

TEST_F(TitleStripInWindow, TheStripsButtonsOpenTheFileTabAndSwitchTheLanguage)
{
    click("title.file");
    EXPECT_TRUE(app->state.backstage);
    // The File tab keeps the strip above it, and the window moves by it there too.
    ASSERT_TRUE(widget("title.file"));
    EXPECT_EQ(widget("title.drag")->rect.height(), kTitleStripHeight);
    EXPECT_TRUE(title_strip_moves_window(app->state.chrome.title_strip,
                                         Point2{(widget("title")->rect.max.x + widget("title.search")->rect.min.x) / 2, 19}));
    keep_screenshot(settle(), "title-strip-file-tab");
    key("Escape");
    ASSERT_FALSE(app->state.backstage);
    click("title.language");
    EXPECT_EQ(app->state.interface_language, "ar");
    click("title.language");
    EXPECT_EQ(app->state.interface_language, "en");
    click("title.account");
    EXPECT_TRUE(app->state.backstage || app->state.chrome.options.open) << "the account leads to Options";
}

// Tab visits every control of the strip once a round, Shift+Tab goes back, and Space works the one
// it reached; in the ribbon Enter chooses a tab.
TEST_F(TitleStripInWindow, TabWalksTheControlsOfTheRegionWithTheKeyboard)
{
    key("F6");
    key("F6");
    ASSERT_EQ(app->state.chrome.region, ChromeRegion::TitleRow);
    EXPECT_TRUE(app->state.chrome.tab_focus.empty());
    std::set<std::string> visited;
    key("Tab");
    const std::string first = app->state.chrome.tab_focus;
    EXPECT_EQ(first, "title.appMenu");
    for (int i = 0; i < 40 && visited.insert(app->state.chrome.tab_focus).second; ++i)
        key("Tab");
    EXPECT_EQ(app->state.chrome.tab_focus, first) << "the round comes back to the start";
    // Undo and Redo are greyed with nothing to undo, and Tab passes them by.
    for (std::string_view id : {"title.appMenu", "title.file", "qat:file.new", "qat:file.save", "qat_menu_button",
                                "title", "title.search", "title.language", "title.account"})
        EXPECT_TRUE(visited.count(std::string(id))) << id << " is not reachable by Tab";
    EXPECT_FALSE(visited.count("title.drag"));
    EXPECT_FALSE(visited.count("qat:edit.undo"));
    keep_screenshot(settle(), "tab-focus-strip");
    control("ui.key", json::Value::object({{"key", "Tab"}, {"shift", true}}));
    (void)settle();
    EXPECT_EQ(app->state.chrome.tab_focus, "title.account") << "Shift+Tab goes back round";
    control("ui.key", json::Value::object({{"key", "Tab"}, {"shift", true}}));
    (void)settle();
    ASSERT_EQ(app->state.chrome.tab_focus, "title.language");
    key("Space");
    EXPECT_EQ(app->state.interface_language, "ar");
    run("ui.language", json::Value::object({{"value", "en"}}));

    // The workspace's options bar stands where the ribbon would; Enter works its buttons.
    key("F6");
    ASSERT_EQ(app->state.chrome.region, ChromeRegion::Ribbon);
    EXPECT_TRUE(app->state.chrome.tab_focus.empty()) << "a new region starts afresh";
    for (int i = 0; i < 20 && app->state.chrome.tab_focus != "nv_ws_opt_dock_toggle"; ++i)
        key("Tab");
    ASSERT_EQ(app->state.chrome.tab_focus, "nv_ws_opt_dock_toggle");
    EXPECT_NE(app->state.chrome.tab_focus, "nv_ws_opt_badge");
    key("Enter");
    EXPECT_TRUE(widget("nv_ws_opt_dock_toggle")->checked) << "the bar went to the bottom";
    // In the classic layout the same region is the ribbon, whose tabs come first.
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    key("Escape");
    key("F6");
    key("F6");
    key("F6");
    ASSERT_EQ(app->state.chrome.region, ChromeRegion::Ribbon);
    for (int i = 0; i < 10 && app->state.chrome.tab_focus != "tab:Insert"; ++i)
        key("Tab");
    ASSERT_EQ(app->state.chrome.tab_focus, "tab:Insert");
    key("Enter");
    EXPECT_EQ(app->state.ribbon_tab, "Insert");
}

TEST_F(TitleStripInWindow, CtrlKOpensTheCommandSearchInTheWorkspaceOnly)
{
    control("ui.focus");
    control("ui.key", json::Value::object({{"key", "KeyK"}, {"ctrl", true}}));
    (void)settle();
    EXPECT_TRUE(app->state.chrome.search.open);
    EXPECT_FALSE(app->state.dialog) << "the page inserted no link as well";
    run("ui.commandSearch", json::Value::object({{"open", false}}));
    // With a dialog open the key is the dialog's.
    run("ui.dialog", json::Value::object({{"name", "about"}}));
    (void)settle();
    ASSERT_TRUE(app->state.dialog);
    control("ui.key", json::Value::object({{"key", "KeyK"}, {"ctrl", true}}));
    (void)settle();
    EXPECT_FALSE(app->state.chrome.search.open);
    app->state.dialog.reset();
    // The classic layout keeps Ctrl+K for the link.
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    control("ui.focus");
    control("ui.key", json::Value::object({{"key", "KeyK"}, {"ctrl", true}}));
    (void)settle();
    EXPECT_FALSE(app->state.chrome.search.open);
}

}
}
