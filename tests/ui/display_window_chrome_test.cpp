// The window's own frame on a virtual display: the window system draws no decorations, so the title
// strip carries the window's buttons and the open document's chip; and three interface settings,
// each changed in File › Options, kept across a restart and seen at work: the Start screen, the
// printed page colour and the community button.

#include "chrome_window_fixtures.h"

#include "json/value.h"
#include "ui/chrome/chrome_commands.h"
#include "ui/chrome/documents_bar.h"
#include "ui/system/page_background.h"
#include "ui/chrome/title_bar.h"
#include "ui/filetab/file_tab.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/shell.h"
#include "ui/state/interface_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <variant>

namespace calvera::ui {
namespace {

using WindowChrome = ChromeWindow;

std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The saved interface settings as the file holds them.
json::Value saved_settings(const std::filesystem::path& folder)
{
    auto parsed = json::parse(file_text(folder / "ui.json"));
    EXPECT_TRUE(parsed);
    return parsed ? *parsed : json::Value();
}

float centre_x(const WidgetRecord& w) { return (w.rect.min.x + w.rect.max.x) / 2; }

TEST_F(WindowChrome, TheStartScreenSettingOpensTheFileTabAndSurvivesARestart)
{
    // As the user starts the program: the setting's default opens the File tab's home page.
    start_screen = StartScreen::AsSet;
    restart();
    EXPECT_TRUE(app->state.backstage);
    EXPECT_EQ(filetab::file_tab_page(app->state), "home");
    keep_screenshot(settle(), "start-screen");

    run("ui.backstage", json::Value::object({{"value", false}}));
    open_options("general");
    ASSERT_TRUE(widget("options:startScreen"));
    EXPECT_TRUE(widget("options:startScreen")->checked);
    click("options:startScreen");
    EXPECT_FALSE(setting(app->state.ui, kStartScreen));
    restart();
    EXPECT_FALSE(app->state.backstage) << "off: the window opens on its blank document";
    EXPECT_EQ(*saved_settings(settings).get("startScreen"), json::Value(false));
    open_options("general");
    EXPECT_FALSE(widget("options:startScreen")->checked);
}

TEST_F(WindowChrome, ThePrintedPageColourSettingSurvivesARestartAndColoursThePreview)
{
    // The preview's first page, drawn for the Print page, at a point inside its top margin.
    const auto preview_corner = [&]() -> std::optional<std::array<std::uint8_t, 3>> {
        run("ui.backstage", json::Value::object({{"value", true}, {"page", "print"}}));
        const filetab::PrintPreview& preview = filetab::file_tab_state(app->state).preview;
        for (int i = 0; i < 400; ++i) {
            (void)settle();
            const auto& pages = preview.pages();
            if (pages && !preview.busy() && pages->key.revision == app->state.session.revision &&
                pages->key.background == printed_page_background(app->state.ui) && !pages->pages.empty()) {
                const render::Pixmap& page = pages->pages[0];
                const std::size_t at = (std::size_t(6) * page.width + 6) * 4;
                return std::array<std::uint8_t, 3>{page.data[at], page.data[at + 1], page.data[at + 2]};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    };
    const std::array<std::uint8_t, 3> white{255, 255, 255}, amber{0xFF, 0xCC, 0x00};
    run("design.pageColor", json::Value::object({{"color", "FFCC00"}}));
    EXPECT_EQ(preview_corner(), white) << "off by default: paper stays white";
    run("ui.backstage", json::Value::object({{"value", false}}));

    open_options("display");
    click("options:printBackgrounds");
    restart();
    EXPECT_TRUE(setting(app->state.ui, kPrintBackgrounds));
    EXPECT_EQ(*saved_settings(settings).get("printBackgrounds"), json::Value(true));
    run("design.pageColor", json::Value::object({{"color", "FFCC00"}}));
    EXPECT_EQ(preview_corner(), amber) << "on: the page prints in its colour";
    keep_screenshot(settle(), "print-preview-page-colour");
}

TEST_F(WindowChrome, TheCommunityButtonFollowsItsSettingAcrossARestartAndOpensThePage)
{
    const auto button = widget("title.community");
    const auto search = widget("title.search");
    ASSERT_TRUE(button && search) << "on by default";
    EXPECT_GT(centre_x(*button), centre_x(*search)) << "beyond the search box, at the far end";
        EXPECT_FALSE(title_strip_moves_window(app->state.chrome.title_strip, Point2{centre_x(*button), 19}))
        << "the button takes its own presses";

    // The community page goes to the desktop's opener at the end of the frame; the answer says which.
    app->state.window_commands.clear();
    const json::Value opened = run("ui.discord");
    EXPECT_EQ(*opened.get("address"), json::Value(std::string(kCommunityAddress)));
    ASSERT_EQ(app->state.window_commands.size(), 1u);
    EXPECT_TRUE(app->state.window_commands[0] == WindowCommand(OpenWebAddress{kCommunityAddress}));
    app->state.window_commands.clear();

    open_options("general");
    click("options:showDiscord");
    run("ui.options", json::Value::object({{"open", false}}));
    (void)settle();
    EXPECT_FALSE(widget("title.community")) << "off: the bar has no button";
    restart();
    EXPECT_FALSE(setting(app->state.ui, kShowDiscord));
    EXPECT_EQ(*saved_settings(settings).get("showDiscord"), json::Value(false));
    EXPECT_FALSE(widget("title.community"));
    keep_screenshot(settle(), "title-strip-without-community");
}

TEST_F(WindowChrome, TheWindowHasNoSystemFrameAndTheStripCarriesItsButtons)
{
    EXPECT_FALSE(app->state.chrome.window.decorated);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        if (arabic) {
            run("ui.language", json::Value::object({{"value", "ar"}}));
            (void)settle();
        }
        const auto minimize = widget("window.minimize"), maximize = widget("window.maximize"), close = widget("window.close");
        const auto account = widget("title.account");
        ASSERT_TRUE(minimize && maximize && close && account);
        for (const auto& w : {*minimize, *maximize, *close}) {
            EXPECT_LE(w.rect.max.y, kTitleStripHeight);
            EXPECT_FALSE(title_strip_moves_window(app->state.chrome.title_strip, Point2{centre_x(w), 19})) << w.id;
        }
        // At the far edge, the close button outermost: the right in English, the left in Arabic.
        const float sign = arabic ? -1 : 1;
        EXPECT_LT(sign * centre_x(*account), sign * centre_x(*minimize));
        EXPECT_LT(sign * centre_x(*minimize), sign * centre_x(*maximize));
        EXPECT_LT(sign * centre_x(*maximize), sign * centre_x(*close));
        keep_screenshot(settle(), arabic ? "window-buttons-ar" : "window-buttons");
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
    // The classic strip has them too, and a double click on its empty part maximises.
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    EXPECT_TRUE(widget("window.close") && widget("window.maximize") && widget("window.minimize"));
}

TEST_F(WindowChrome, TheWorkspaceStripCarriesTheOpenDocumentsChip)
{
    // The blank start document has no chip: the strip names it in its middle.
    EXPECT_TRUE(widget("title"));
    EXPECT_FALSE(widget("doc.chip"));
    // Once documents are open in tabs, one of them shows as the chip.
    run("file.new");
    run("file.new");
    (void)settle();
    ASSERT_GE(documents_rows(app->state).size(), 2u);
    for (int i = 0; i < 8 && documents_rows(app->state).size() > 1; ++i) {
        run("ui.documents.closeOne", json::Value::object({{"id", documents_rows(app->state).back().id}}));
        (void)settle();
    }
    const auto strip = widget("title.drag"), save = widget("qat:file.save");
    const auto chip = widget("doc.chip"), search = widget("title.search");
    ASSERT_TRUE(strip && save && chip && search);
    EXPECT_LE(chip->rect.max.y, strip->rect.max.y) << "the chip stands in the strip";
    EXPECT_LT(chip->rect.max.x, search->rect.min.x) << "on the near side of the search box";
    EXPECT_LT(save->rect.max.x, chip->rect.min.x);
    EXPECT_FALSE(widget("title")) << "the chip names the document";
    EXPECT_FALSE(widget("doc.new")) << "no documents bar under the strip";
    EXPECT_FALSE(title_strip_moves_window(app->state.chrome.title_strip, Point2{centre_x(*chip), 19}));
    keep_screenshot(settle(), "workspace-strip-chip");

    // Two documents, collapsed: the chip and the count of the others, still in the strip.
    run("file.new");
    app->state.chrome.document_tabs.collapsed = true;
    (void)settle();
    const auto others = widget("doc.others");
    ASSERT_TRUE(others && widget("doc.chip"));
    EXPECT_LE(others->rect.max.y, kTitleStripHeight);
    click("doc.others");
    EXPECT_TRUE(widget("doc.others.tabs"));
    keep_screenshot(settle(), "workspace-strip-others");
    click("doc.others.tabs");
    // Shown apart, the tabs stand in the documents bar under the strip.
    EXPECT_FALSE(widget("doc.chip"));
    EXPECT_TRUE(widget("doc.new"));

    // The classic layouts keep the chip in the documents bar, under the ribbon.
    run("ui.documents.closeOne", json::Value::object({{"id", documents_rows(app->state).back().id}}));
    (void)settle();
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    const auto classic_chip = widget("doc.chip");
    ASSERT_TRUE(classic_chip);
    EXPECT_GE(classic_chip->rect.min.y, kTitleStripHeight);
}

TEST_F(WindowChrome, TheCommunityAddressIsAKeptSettingAndOnlyAPlainHttpsAddressIsOpened)
{
    const auto opened_address = [&] {
        app->state.window_commands.clear();
        const json::Value answer = run("ui.discord");
        EXPECT_EQ(app->state.window_commands.size(), 1u);
        const auto* open = app->state.window_commands.empty()
                               ? nullptr
                               : std::get_if<OpenWebAddress>(&app->state.window_commands[0]);
        const std::string sent = open ? std::string(open->address) : std::string();
        EXPECT_EQ(*answer.get("address"), json::Value(sent)) << "the answer names the page opened";
        app->state.window_commands.clear();
        return sent;
    };
    const std::string forum = "https://forum.example.org/calvera?lang=ar";
    set_text_setting(app->state.ui, kCommunityAddressKey, forum);
    restart();
    EXPECT_EQ(*saved_settings(settings).get(kCommunityAddressKey), json::Value(forum));
    EXPECT_EQ(opened_address(), forum);

    // A hand-edited file naming another scheme falls back to the program's own page.
    set_text_setting(app->state.ui, kCommunityAddressKey, "file:///etc/passwd");
    restart();
    EXPECT_EQ(opened_address(), std::string(kCommunityAddress));
}

TEST_F(WindowChrome, HelpNeverListsTheCommunityEntryWhileTheSettingIsOff)
{
    run("ui.layout", json::Value::object({{"value", "menu"}}));
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "on" : "off");
        run("ui.options", json::Value::object({{"open", false}}));
        set_setting(app->state.ui, kShowDiscord, shown);
        (void)settle();
        click("menubar:Help");
        ASSERT_TRUE(widget("menu:tools.search:" + std::string(tr("Search Commands…"))) ||
                    widget("menu:ui.dialog:" + std::string(tr("Commands…"))))
            << "the Help menu is open";
        bool listed = false;
        for (const WidgetRecord& w : app->state.widgets)
            listed = listed || w.id.starts_with("menu:ui.discord:");
        // The menu model withholds the entry, so it is never there; off, it must not be.
        EXPECT_FALSE(listed);
        keep_screenshot(settle(), shown ? "help-menu-community-on" : "help-menu-community-off");
        key("Escape");
        (void)settle();
    }
}

TEST_F(WindowChrome, TheStripNamesTheProgramWhileTheBlankDocumentStandsInForTheClosedOnes)
{
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    EXPECT_TRUE(title_text(app->state).ends_with(std::string(" \u2014 ") + std::string(tr("Not saved"))))
        << "the start-up's blank document is a document like any other";

    run("file.new");
    (void)settle();
    run("ui.documents.closeAll");
    (void)settle();
    run("ui.backstage", json::Value::object({{"value", false}}));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        if (arabic)
            run("ui.language", json::Value::object({{"value", "ar"}}));
        (void)settle();
        EXPECT_EQ(title_text(app->state), std::string(kProductName)) << "never translated";
        EXPECT_TRUE(widget("title")) << "it keeps the rename target";
        EXPECT_TRUE(drew(kProductName));
        keep_screenshot(settle(), arabic ? "title-strip-start-document-ar" : "title-strip-start-document");
    }
    run("ui.language", json::Value::object({{"value", "en"}}));

    // Once written in, the blank document is the user's work and the strip says so.
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Draft"}}));
    (void)settle();
    EXPECT_TRUE(title_text(app->state).ends_with(std::string(" \u2014 ") + std::string(tr("Edited"))))
        << title_text(app->state);
}

}
}
