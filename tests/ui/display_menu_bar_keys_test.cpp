// The menu bar in the window's own frames: the Tashkeel and I'rab menus, the keyboard walking the bar
// and its submenus, the submenus' headings, the Arabic interface, and the tab overflow menu.

#include "display_menu_bar_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace menu_bar_fixtures;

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
