// The reading colours popup and the language submenus in the window's own frames: real pointer events
// at the rectangles the frame reports, and the document's preference read back after each choice.

#include "display_menu_bar_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace menu_bar_fixtures;

// A document without the property shows the default; each choice runs the command, and only a
// preset closes the popup.
TEST_F(ReadingColoursPopup, ChoicesRunTheCommandAndOnlyAPresetCloses)
{
    open_popup();
    keep_screenshot(settle(), "reading-colours-popup");
    ASSERT_TRUE(widget(mode_id("Automatic")) && widget(mode_id("Off")) && widget(mode_id("Custom")));
    EXPECT_TRUE(widget(mode_id("Automatic"))->checked);
    EXPECT_FALSE(widget(mode_id("Off"))->checked);
    EXPECT_FALSE(widget(mode_id("Custom"))->checked);
    ASSERT_TRUE(widget("reading:tashkeel/follow") && widget("reading:symbols/follow"));
    EXPECT_FALSE(widget("reading:tashkeel/follow")->checked);
    EXPECT_TRUE(widget("reading:symbols/follow")->checked);

    click(mode_id("Custom"));
    EXPECT_EQ(pref().mode, engine::ReadingMode::Custom);
    ASSERT_TRUE(widget(mode_id("Custom"))) << "a mode leaves the popup open";
    EXPECT_TRUE(widget(mode_id("Custom"))->checked);

    click("reading:tashkeel/follow");
    EXPECT_TRUE(pref().tashkeel.follow);
    EXPECT_TRUE(pref().symbols.follow) << "the other channel is left alone";
    ASSERT_TRUE(widget("reading:tashkeel/follow"));
    EXPECT_TRUE(widget("reading:tashkeel/follow")->checked);

    // The channel's button opens the theme colour gallery; a colour sets it and stops following.
    click("reading:tashkeel");
    ASSERT_TRUE(widget("swatch:tashkeel:C00000")) << "the standard colours are offered";
    // The first theme column is dark 1 of the document's theme, with its tints under it.
    const doc::Rgb dark = app->state.session.document.settings->themeColors[0];
    EXPECT_TRUE(widget("swatch:tashkeel:" + colour_hex(dark)));
    keep_screenshot(settle(), "reading-colours-gallery");
    click("swatch:tashkeel:C00000");
    EXPECT_EQ(pref().tashkeel.colour, (doc::Rgb{0xC0, 0x00, 0x00}));
    EXPECT_FALSE(pref().tashkeel.follow);
    EXPECT_FALSE(widget("swatch:tashkeel:C00000")) << "the gallery closed";
    EXPECT_TRUE(widget("reading:tashkeel")) << "the popup stayed";

    click(mode_id("Night reading"));
    EXPECT_EQ(pref().mode, engine::ReadingMode::Custom);
    EXPECT_NE(pref().tashkeel.colour, (doc::Rgb{0xC0, 0x00, 0x00})) << "the preset's colours came";
    EXPECT_FALSE(widget("reading:tashkeel")) << "a preset closes the popup";

    // Undo takes the choice back, and the popup shows the document as it now is.
    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    open_popup();
    EXPECT_EQ(pref().tashkeel.colour, (doc::Rgb{0xC0, 0x00, 0x00}));
    EXPECT_TRUE(widget(mode_id("Custom"))->checked);
}

// A refusal shows its text in the status notice and leaves the popup open, even for a preset.
TEST_F(ReadingColoursPopup, ARefusalIsShownAndThePopupStays)
{
    app->state.session.document.settings.make_mut().protection = std::string("readOnly");
    open_popup();
    click(mode_id("High contrast"));
    ASSERT_TRUE(app->state.status_notice);
    EXPECT_NE(app->state.status_notice->find("read only"), std::string::npos) << *app->state.status_notice;
    EXPECT_TRUE(widget("reading:tashkeel")) << "the popup stays open";
    EXPECT_EQ(pref().mode, engine::ReadingMode::Auto);

    // The gallery closes after a refused colour all the same.
    app->state.status_notice.reset();
    click("reading:symbols");
    click("swatch:symbols:FF0000");
    EXPECT_TRUE(app->state.status_notice);
    EXPECT_FALSE(widget("swatch:symbols:FF0000"));
    EXPECT_TRUE(pref().symbols.follow);
}

// In the Arabic interface the popup opens from the button's right edge and the gallery's first
// column stands at the right.
TEST_F(ReadingColoursPopup, MirroredInTheArabicInterface)
{
    app->state.interface_language = "ar";
    open_popup();
    const auto button = widget("Reading\nColours");
    const auto entry = widget("reading:tashkeel");
    ASSERT_TRUE(button && entry);
    EXPECT_LE(entry->rect.max.x, button->rect.max.x + 12);
    click("reading:tashkeel");
    const auto& theme = app->state.session.document.settings->themeColors;
    const auto first = widget("swatch:tashkeel:" + colour_hex(theme[0]));
    const auto accent = widget("swatch:tashkeel:" + colour_hex(theme[4]));
    ASSERT_TRUE(first && accent);
    EXPECT_GT(first->rect.min.x, accent->rect.max.x);
    keep_screenshot(settle(), "reading-colours-gallery-ar");
}

// The menu layout shows the bar instead of the ribbon; entries run their commands, toggles show
// their state, the Format menu's object submenus wait for their objects, and a choice submenu runs
// its command with the value chosen.
TEST_F(MenuBar, EntriesRunTheirCommandsAndTogglesShowTheirState)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    use_menu_layout();
    EXPECT_FALSE(widget("tab:Home")) << "no ribbon in the menu layout";
    const char* headings[] = {"File", "Edit", "View", "Insert", "Format", "Tools", "Table", "Window", "Help"};
    float last = 0;
    for (const char* heading : headings) {
        const auto button = widget("menubar:" + std::string(heading));
        ASSERT_TRUE(button) << heading;
        EXPECT_GT(button->rect.min.x, last) << "in model order from the left";
        last = button->rect.min.x;
    }
    keep_screenshot(settle(), "menu-bar");

    // View › Show › Ruler turns the ruler over, and the mark follows.
    const bool ruler = app->state.session.view.ruler;
    click("menubar:View");
    click("submenu:Show");
    ASSERT_TRUE(widget(entry("view.ruler", "Ruler")));
    EXPECT_EQ(widget(entry("view.ruler", "Ruler"))->checked, ruler);
    keep_screenshot(settle(), "menu-bar-view-show");
    click(entry("view.ruler", "Ruler"));
    EXPECT_NE(app->state.session.view.ruler, ruler);
    EXPECT_FALSE(widget(entry("view.ruler", "Ruler"))) << "the menu closed";
    click("menubar:View");
    click("submenu:Show");
    ASSERT_TRUE(widget(entry("view.ruler", "Ruler")));
    EXPECT_EQ(widget(entry("view.ruler", "Ruler"))->checked, app->state.session.view.ruler);
    close_menus();

    // Format › Picture is greyed without a picture; Format › Font › Highlight offers the colours.
    click("menubar:Format");
    ASSERT_TRUE(widget("submenu:Picture") && widget("submenu:Font"));
    EXPECT_FALSE(widget("submenu:Picture")->enabled);
    EXPECT_TRUE(widget("submenu:Font")->enabled);
    click("submenu:Font");
    click("choices:format.highlight:" + std::string(tr("Highlight")));
    click(entry("format.highlight", "Yellow"));
    EXPECT_EQ(format_value("highlight"), "FFFF00") << "the state gives the highlight as its colour";

    // Insert › Custom Table of Contents… opens its dialog: an entry of "ui.dialog" is judged by the
    // dialog it names, not greyed for its id.
    click("menubar:Insert");
    const std::optional<WidgetRecord> contents = widget(entry("ui.dialog", "Custom Table of Contents…"));
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->enabled);
    click(entry("ui.dialog", "Custom Table of Contents…"));
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, "refs");
    app->state.dialog.reset();
    (void)settle();

    // The withheld entries of the Window menu are not drawn.
    click("menubar:Window");
    EXPECT_FALSE(widget(entry("view.newWindow", "New Window")));
    EXPECT_FALSE(widget(entry("view.split", "Split")));
    close_menus();
}

// The I'rab menu's "Properties panel" opens the properties pane beside the page and shows it open.
TEST_F(MenuBar, TheIrabMenuOpensAndClosesThePropertiesPane)
{
    use_menu_layout();
    const std::string panel = entry("ui.propertiesPane", "Properties panel");
    click("menubar:Tools");
    click("submenu:I'rab");
    ASSERT_TRUE(widget(panel));
    EXPECT_FALSE(widget(panel)->checked);
    click(panel);
    (void)settle();
    EXPECT_TRUE(widget("pane:properties_pane"));
    click("menubar:Tools");
    click("submenu:I'rab");
    ASSERT_TRUE(widget(panel));
    EXPECT_TRUE(widget(panel)->checked);
    keep_screenshot(settle(), "menu-bar-irab-properties");
    click(panel);
    (void)settle();
    EXPECT_FALSE(widget("pane:properties_pane"));
}

// What opens a dialog by its name is enabled and opens it, from the ribbon and from the menus; a
// name that no dialog answers yet stays greyed with its reason.
TEST_F(MenuBar, DialogEntriesOpenTheDialogTheyName)
{
    control("ui.tab", json::Value::object({{"tab", "Home"}}));
    (void)settle();
    const auto replace = widget(R"(ui.dialog{"name":"replace"})");
    ASSERT_TRUE(replace) << "Home › Editing › Replace is drawn";
    EXPECT_TRUE(replace->enabled);
    click_at(*replace);
    ASSERT_TRUE(app->state.dialog) << "the ribbon's Replace opens its dialog";
    EXPECT_EQ(dialog_name(*app->state.dialog), "replace");
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    (void)settle();
    ASSERT_FALSE(app->state.dialog);

    use_menu_layout();
    click("menubar:Insert");
    const auto toc = widget(entry("ui.dialog", "Custom Table of Contents\u2026"));
    ASSERT_TRUE(toc) << "Insert › Custom Table of Contents… is drawn";
    EXPECT_TRUE(toc->enabled);
    keep_screenshot(settle(), "menu-bar-insert");
    click_at(*toc);
    ASSERT_TRUE(app->state.dialog) << "the entry opens its dialog";
    EXPECT_EQ(dialog_name(*app->state.dialog), "toc");
    keep_screenshot(settle(), "menu-bar-custom-toc");
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    (void)settle();

    click("menubar:Help");
    const auto commands = widget(entry("ui.dialog", "Commands\u2026"));
    ASSERT_TRUE(commands);
    EXPECT_TRUE(commands->enabled) << "the command search answers to its name";
    EXPECT_TRUE(widget(entry("ui.dialog", "About Norvel Calvera\u2026"))->enabled);
    EXPECT_EQ(unavailable_reason(app->state, "ui.dialog", json::Value::object({{"name", "dictionaries"}})),
              "Not available in this version")
        << "a name no dialog answers yet";
    close_menus();
}

// Inside a menu the reading colours' channels are submenus; a colour there sets the channel and
// closes the menus.
TEST_F(MenuBar, ReadingColoursInTheToolsMenu)
{
    use_menu_layout();
    click("menubar:Tools");
    click("submenu:Reading Colours");
    ASSERT_TRUE(widget("reading:symbols")) << "the reading colours are drawn in the menu";
    click("reading:symbols");
    ASSERT_TRUE(widget("swatch:symbols:0070C0"));
    keep_screenshot(settle(), "menu-bar-reading-colours");
    click("swatch:symbols:0070C0");
    EXPECT_EQ(engine::reading_colour_pref(app->state.session.document).symbols.colour, (doc::Rgb{0x00, 0x70, 0xC0}));
    EXPECT_FALSE(widget("reading:symbols")) << "the menus closed";
}

// Tools › Pin language offers the varieties of the language at the selection, the current pin
// checked; a variety chosen pins it, and "Automatic" unpins with an empty text.
TEST_F(MenuBar, PinLanguageOffersTheVarietiesOfTheLanguage)
{
    use_menu_layout();
    const auto pin = [&] {
        auto state = engine::execute(app->state.session, "language.state", json::Value::object());
        const json::Value* v = state ? state->get("pin") : nullptr;
        return v && v->is_string() ? std::string(v->str()) : std::string();
    };
    const std::string choices = "choices:language.pin:" + std::string(tr("Pin language"));
    click("menubar:Tools");
    click(choices);
    ASSERT_TRUE(widget(entry("language.pin", "English (UK)"))) << "the English varieties";
    EXPECT_FALSE(widget(entry("language.pin", "Fusha")));
    EXPECT_TRUE(widget(entry("language.pin", "Automatic"))->checked) << "nothing is pinned";
    click(entry("language.pin", "English (UK)"));
    EXPECT_EQ(pin(), "en-GB");
    click("menubar:Tools");
    click(choices);
    ASSERT_TRUE(widget(entry("language.pin", "English (UK)")));
    EXPECT_TRUE(widget(entry("language.pin", "English (UK)"))->checked);
    EXPECT_FALSE(widget(entry("language.pin", "Automatic"))->checked);
    click(entry("language.pin", "Automatic"));
    EXPECT_EQ(pin(), "");
}

}
}
