// The reading colours popup and the language submenus in the window's own frames: real pointer
// events at the rectangles the frame reports, and the document's preference read back after each
// choice.

#include "display_fixtures.h"

#include "doc/document.h"
#include "engine/cmd/view/reading_colours.h"
#include "engine/executor.h"
#include "test_paths.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/colour_gallery.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/ribbon/reading_colours_popup.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>


namespace calvera::ui {
namespace {

using namespace display_fixtures;

class MenuWindow : public RibbonInProcess {
protected:
    void click_at(const WidgetRecord& w)
    {
        control("ui.click", json::Value::object({{"x", (w.rect.min.x + w.rect.max.x) / 2},
                                                 {"y", (w.rect.min.y + w.rect.max.y) / 2}}));
        (void)settle();
    }

    // A click on the canvas, away from the bar and the ribbon, closes whatever menu is open.
    void close_menus()
    {
        control("ui.click", json::Value::object({{"x", 720}, {"y", 640}}));
        (void)settle();
    }

    void click(std::string_view id)
    {
        const auto w = widget(id);
        ASSERT_TRUE(w) << id << " is drawn";
        click_at(*w);
    }

    void open_popup()
    {
        control("ui.tab", json::Value::object({{"tab", "View"}}));
        (void)settle();
        click("Reading\nColours");
        ASSERT_TRUE(widget("reading:tashkeel")) << "the popup opened";
    }

    engine::ReadingColourPref pref() const { return engine::reading_colour_pref(app->state.session.document); }

    std::string mode_id(std::string_view label) const { return "menu:view.readingSet:" + std::string(tr(label)); }

    void keep_screenshot(const CapturedFrame& frame, std::string_view name)
    {
        keep_screenshot_in(frame, "tests/ui/ribbon-screenshots", name);
    }
};

class ReadingColoursPopup : public MenuWindow {};
class MenuBar : public MenuWindow {
protected:
    void use_menu_layout()
    {
        ASSERT_TRUE(dispatch_command(app->state, "ui.layout", json::Value::object({{"value", "menu"}})));
        (void)settle();
        ASSERT_TRUE(widget("menubar:File")) << "the menu bar is drawn";
    }

    std::string entry(std::string_view command, std::string_view label) const
    {
        return "menu:" + std::string(command) + ":" + std::string(tr(label));
    }

    std::string format_value(std::string_view key) const
    {
        auto state = engine::execute(app->state.session, "format.state", json::Value::object());
        const json::Value* v = state ? state->get(key) : nullptr;
        return v && v->is_string() ? std::string(v->str()) : std::string();
    }
};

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

// Tools › Tashkeel is the tashkeel menu: removing the marks runs on the document, the options
// follow what the engine keeps and flip it, and strengths the engine cannot run yet stay greyed.
// Tools › I'rab offers its entries the same way; the Home tab's Tashkeel dropdown shows that menu.
TEST_F(MenuBar, TheTashkeelAndIrabMenusRunTheirCommands)
{
    const auto text = [&] {
        auto answer = engine::execute(app->state.session, "document.text", json::Value::object());
        return answer ? std::string(*answer->get("text")->as_string()) : std::string();
    };
    const auto policy = [&](std::string_view key) {
        auto answer = engine::execute(app->state.session, "review.tashkeelState", json::Value::object());
        const json::Value* v = answer ? answer->get(key) : nullptr;
        return v && v->is_bool() && v->boolean();
    };
    control("ui.focus");
    // "kataba" with its three fathas, then "qalam" bare.
    control("ui.text", json::Value::object({{"text", "\xd9\x83\xd9\x8e\xd8\xaa\xd9\x8e\xd8\xa8\xd9\x8e \xd9\x82\xd9\x84\xd9\x85"}}));
    (void)settle();
    use_menu_layout();
    click("menubar:Tools");
    click("submenu:Tashkeel");
    const std::string keep = entry("review.tashkeelPolicy", "Keep shadda");
    ASSERT_TRUE(widget(keep)) << "the tashkeel menu is drawn in the Tools menu";
    EXPECT_FALSE(widget(keep)->checked);
    ASSERT_TRUE(widget(entry("review.tashkeelAuto", "Add tashkeel: full")));
    EXPECT_TRUE(widget(entry("review.tashkeelAuto", "Add tashkeel: full"))->enabled);
    keep_screenshot(settle(), "menu-bar-tashkeel");
    // Hovered, an entry says what it does.
    const auto hover = [&](const std::string& id) {
        const auto w = widget(id);
        ASSERT_TRUE(w) << id;
        control("ui.move", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                                {"y", (w->rect.min.y + w->rect.max.y) / 2}}));
        (void)settle();
        (void)settle();
    };
    const auto drew = [&](std::string_view text) {
        const std::vector<std::string> texts = last_drawn_texts();
        return std::ranges::find(texts, text) != texts.end();
    };
    hover(entry("review.tashkeelRemove", "Remove all tashkeel"));
    EXPECT_TRUE(drew("Use Remove all tashkeel.")) << "the hover text of the entry";
    hover(entry("review.tashkeelAuto", "Add tashkeel: full"));
    const std::vector<std::string> texts = last_drawn_texts();
    EXPECT_TRUE(std::ranges::any_of(texts, [](const std::string& t) {
        return t.starts_with("Adds marks on every word. Beta: review the result.\nUse Add tashkeel: full.");
    })) << "the hover text of the full tashkeel entry, its own line first";
    click(keep);
    EXPECT_TRUE(policy("keepShadda"));
    EXPECT_FALSE(widget(keep)) << "the menus closed";
    click("menubar:Tools");
    click("submenu:Tashkeel");
    ASSERT_TRUE(widget(keep));
    EXPECT_TRUE(widget(keep)->checked) << "the mark follows the engine's option";
    click(entry("review.tashkeelRemove", "Remove all tashkeel"));
    EXPECT_EQ(text(), "\xd9\x83\xd8\xaa\xd8\xa8 \xd9\x82\xd9\x84\xd9\x85");

    click("menubar:Tools");
    click("submenu:I'rab");
    ASSERT_TRUE(widget(entry("view.irab", "Grammar roles"))) << "the i'rab menu is drawn";
    EXPECT_EQ(widget(entry("view.irab", "Grammar roles"))->enabled, is_command_enabled(app->state, "view.irab"));
    keep_screenshot(settle(), "menu-bar-irab");
    close_menus();

    // The ribbon's Tashkeel dropdown opens the same menu.
    ASSERT_TRUE(dispatch_command(app->state, "ui.layout", json::Value::object({{"value", "classic"}})));
    control("ui.tab", json::Value::object({{"tab", "Home"}}));
    (void)settle();
    click("Tashkeel");
    ASSERT_TRUE(widget(keep)) << "the dropdown shows the tashkeel menu";
    EXPECT_TRUE(widget(keep)->checked);
    keep_screenshot(settle(), "ribbon-tashkeel-menu");
    click(keep);
    EXPECT_FALSE(policy("keepShadda"));
}

// The tashkeel menu in the Arabic interface, kept for a look.
TEST_F(MenuBar, TheTashkeelMenuInArabic)
{
    app->state.interface_language = "ar";
    use_menu_layout();
    click("menubar:Tools");
    click("submenu:Tashkeel");
    ASSERT_TRUE(widget(entry("review.tashkeelPolicy", "Keep shadda"))) << "the entries go by their Arabic labels";
    keep_screenshot(settle(), "menu-bar-tashkeel-ar");
}

// The bar from the keyboard alone: Alt engages it, the arrows walk the buttons (wrapping round),
// the entries and their submenus, Enter runs the entry and hands the keyboard back to the page,
// Escape walks back a level; Alt with a heading's letter opens that menu.
TEST_F(MenuBar, TheKeyboardWalksTheBarItsMenusAndSubmenus)
{
    ASSERT_TRUE(dispatch_command(app->state, "ui.accent", json::Value::object({{"value", "amber"}})));
    use_menu_layout();
    const MenuBarNavigation& nav = app->state.chrome.menu_bar;
    const auto key = [&](std::string_view name, bool alt = false) {
        control("ui.key", json::Value::object({{"key", std::string(name)}, {"alt", alt}}));
        (void)settle();
    };
    key("alt");
    ASSERT_TRUE(nav.engaged) << "a tap of Alt engages the bar";
    EXPECT_EQ(nav.button, 0u);
    EXPECT_FALSE(nav.open);
    key("left");
    EXPECT_EQ(nav.button, 8u) << "from File to Help, wrapping round";
    key("down");
    ASSERT_TRUE(widget(entry("tools.search", "Search Commands\xe2\x80\xa6"))) << "ArrowDown opens Help";
    key("right");
    EXPECT_EQ(nav.button, 0u);
    ASSERT_TRUE(widget("menubar:File") && widget("menubar:File")->checked) << "the next menu opens in its place";
    key("right");
    key("right");
    ASSERT_TRUE(widget("submenu:Appearance")) << "the View menu is open";

    // View › Appearance › Accent › Blue, by the arrows.
    key("down");
    key("right");
    ASSERT_TRUE(widget("submenu:Appearance > Colour theme")) << "the submenu opened";
    key("down");
    key("right");
    ASSERT_TRUE(widget(entry("ui.accent", "Blue"))) << "Accent opened";
    key("down");
    keep_screenshot(settle(), "menu-bar-keyboard");
    EXPECT_EQ(nav.chain, (std::vector<std::size_t>{0, 1, 1}));
    key("escape");
    EXPECT_FALSE(widget(entry("ui.accent", "Blue"))) << "Escape closed the innermost submenu";
    ASSERT_TRUE(widget("submenu:Appearance > Accent"));
    key("right");
    key("down");
    key("enter");
    EXPECT_TRUE(menu_check_state(app->state, "ui.accent", json::Value::object({{"value", "blue"}})));
    EXPECT_FALSE(nav.engaged) << "the keyboard went back to the page";
    EXPECT_FALSE(widget("submenu:Appearance")) << "every menu closed";

    // Alt with T opens Tools; Escape closes it, then lets the bar go.
    key("KeyT", true);
    ASSERT_TRUE(widget("submenu:Tashkeel")) << "Alt+T opened Tools";
    key("escape");
    EXPECT_FALSE(widget("submenu:Tashkeel"));
    EXPECT_TRUE(nav.engaged);
    key("escape");
    EXPECT_FALSE(nav.engaged);
}

// In the Arabic interface ArrowLeft is the next menu.
TEST_F(MenuBar, TheKeyboardMirrorsInTheArabicInterface)
{
    app->state.interface_language = "ar";
    use_menu_layout();
    const MenuBarNavigation& nav = app->state.chrome.menu_bar;
    control("ui.key", json::Value::object({{"key", "alt"}}));
    (void)settle();
    control("ui.key", json::Value::object({{"key", "left"}}));
    (void)settle();
    EXPECT_EQ(nav.button, 1u);
    control("ui.key", json::Value::object({{"key", "enter"}}));
    (void)settle();
    ASSERT_TRUE(widget("menubar:Edit") && widget("menubar:Edit")->checked) << "Enter opened Edit";
    keep_screenshot(settle(), "menu-bar-keyboard-ar");
}

// The Arabic interface starts the bar at the right.
// Submenu headings carry their icon in the room on the start side of the label, and hovered they
// say what they open; a greyed one adds that it cannot be used now.
TEST_F(MenuBar, SubmenuHeadingsShowTheirIconAndSayWhatTheyOpen)
{
    use_menu_layout();
    const auto ink_near = [](const CapturedFrame& frame, const Rect& row, bool rtl) {
        // The 16-point square 13 points inside the start edge, against the row's own ground.
        const int cx = static_cast<int>(rtl ? row.max.x - 13 : row.min.x + 13);
        const int cy = static_cast<int>((row.min.y + row.max.y) / 2);
        const auto pixel = [&](int x, int y) {
            const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
            return std::uint32_t{frame.rgba[at]} << 16 | std::uint32_t{frame.rgba[at + 1]} << 8 | frame.rgba[at + 2];
        };
        const std::uint32_t ground = pixel(static_cast<int>((row.min.x + row.max.x) / 2), static_cast<int>(row.max.y) - 2);
        std::size_t inked = 0;
        for (int y = cy - 8; y < cy + 8; ++y) {
            for (int x = cx - 8; x < cx + 8; ++x)
                inked += pixel(x, y) != ground;
        }
        return inked;
    };
    struct Case {
        const char* menu;
        const char* heading;  // the submenu's path
        const char* label;
        bool enabled;
    };
    // Format › Picture waits for a picture; the others stand open to the plain text document.
    const Case cases[] = {
        {"View", "submenu:Appearance", "Appearance", true},
        {"Insert", "submenu:References", "References", true},
        {"Format", "submenu:Picture", "Picture", false},
        {"Tools", "submenu:Tashkeel", "Tashkeel", true},
    };
    for (const bool rtl : {false, true}) {
        app->state.interface_language = rtl ? "ar" : "en";
        (void)settle();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.heading) + (rtl ? " ar" : ""));
            click(std::string("menubar:") + c.menu);
            const auto row = widget(c.heading);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->enabled, c.enabled);
            const CapturedFrame frame = settle();
            EXPECT_GT(ink_near(frame, row->rect, rtl), 12u) << "the heading's icon is drawn";
            if (!rtl && c.enabled && std::string_view(c.label) == "Appearance")
                keep_screenshot(frame, "menu-bar-heading-icons");
            control("ui.move", json::Value::object({{"x", (row->rect.min.x + row->rect.max.x) / 2},
                                                    {"y", (row->rect.min.y + row->rect.max.y) / 2}}));
            (void)settle();
            const CapturedFrame hovered = settle();
            std::string expected(tr("Open {action}."));
            expected.replace(expected.find("{action}"), 8, tr(c.label));
            if (!c.enabled)
                expected += "\n" + std::string(tr("Not available right now"));
            const std::vector<std::string> texts = last_drawn_texts();
            EXPECT_NE(std::ranges::find(texts, expected), texts.end()) << "the hover text: " << expected;
            if (!rtl && !c.enabled)
                keep_screenshot(hovered, "menu-bar-hover-text");
            close_menus();
        }
    }
}

TEST_F(MenuBar, MirroredInTheArabicInterface)
{
    app->state.interface_language = "ar";
    use_menu_layout();
    const auto file = widget("menubar:File"), help = widget("menubar:Help");
    ASSERT_TRUE(file && help);
    EXPECT_GT(file->rect.min.x, help->rect.max.x);
    keep_screenshot(settle(), "menu-bar-ar");
}

// The tabs that do not fit the strip are offered behind its "»" button; one chosen there becomes
// the ribbon's tab and the menu closes.
TEST_F(MenuWindow, TheTabOverflowMenuOpensATabThatDidNotFit)
{
    // The table tabs join the strip while the caret is in a cell, and at the narrowest window the
    // last of the main tabs give way to them.
    ASSERT_TRUE(engine::execute(app->state.session, "insert.table", json::Value::object({{"rows", 2}, {"cols", 2}})));
    control("ui.resize", json::Value::object({{"width", 760}, {"height", 800}}));
    for (int i = 0; i < 20; ++i)
        (void)settle();
    ASSERT_TRUE(widget("tab:\xc2\xbb")) << "the strip overflows";
    ASSERT_TRUE(widget("tab:Table Design")) << "a contextual tab stays in the strip";
    ASSERT_FALSE(widget("tab:Help")) << "the last tab does not fit";
    keep_screenshot(settle(), "tab-overflow-strip");
    const auto save = widget("qat:file.save");
    ASSERT_TRUE(save);
    // The quick access buttons sit in the title strip above the tab row, clear of the button.
    EXPECT_GE(widget("tab:\xc2\xbb")->rect.min.y, save->rect.max.y) << "the button is under the quick access";
    EXPECT_LE(widget("tab:\xc2\xbb")->rect.max.x, 760);
    click("tab:\xc2\xbb");
    ASSERT_TRUE(widget("overflow:Help"));
    EXPECT_FALSE(widget("overflow:Home")) << "only the tabs left out are listed";
    keep_screenshot(settle(), "tab-overflow-menu");
    click("overflow:Help");
    EXPECT_EQ(app->state.ribbon_tab, "Help");
    EXPECT_FALSE(widget("overflow:Help")) << "the menu closed";
}

}
}
