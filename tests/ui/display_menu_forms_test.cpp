// The choice submenus' theme lists and typed-value forms in the menu bar, and the Symbol and
// Bullets dropdowns' rows of buttons, in the window's own frames: real pointer events at the
// rectangles the frame reports, in the English and the mirrored Arabic interface.

#include "display_fixtures.h"

#include "engine/executor.h"
#include "ui/dialogs/insert/symbol_dialog.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/ribbon/menu_bar_forms.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/symbol_bullet_menus.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// Drives the window as a user would: a helper looks a widget up by id in the last drawn frame,
// clicks the middle of its rectangle and settles, so that the next lookup reads the frame after
// the click. The tests then check three things: which widgets are drawn, where they stand, and
// what the session's document holds.
class MenuChoices : public RibbonInProcess {
protected:
    // Clicks where the record says the widget was, without looking it up again, so the record must
    // still match what is on the screen.
    void click_at(const WidgetRecord& w)
    {
        control("ui.click", json::Value::object({{"x", (w.rect.min.x + w.rect.max.x) / 2},
                                                 {"y", (w.rect.min.y + w.rect.max.y) / 2}}));
        (void)settle();
    }

    void click(std::string_view id)
    {
        // ASSERT leaves only this helper, not the test that called it: with a missing widget no
        // click is sent and the test runs on to its own checks.
        const auto w = widget(id);
        ASSERT_TRUE(w) << id << " is drawn";
        click_at(*w);
    }

    void close_menus()
    {
        // A fixed point of the window, not a widget, so it only works while no open menu reaches
        // it.
        control("ui.click", json::Value::object({{"x", 720}, {"y", 640}}));
        (void)settle();
    }

    // The text goes to whatever holds the keyboard, so a field must be clicked or reached by keys
    // first.
    void type_text(std::string_view text)
    {
        control("ui.text", json::Value::object({{"text", std::string(text)}}));
        (void)settle();
    }

    void use_menu_layout()
    {
        // The menu bar's widgets exist only once a frame is drawn in the new layout, hence the
        // settle between the command and the check.
        ASSERT_TRUE(dispatch_command(app->state, "ui.layout", json::Value::object({{"value", "menu"}})));
        (void)settle();
        ASSERT_TRUE(widget("menubar:File")) << "the menu bar is drawn";
    }

    void write_text()
    {
        control("ui.focus");
        control("ui.text", json::Value::object({{"text", "Hello world"}}));
        (void)settle();
        // Leaves the whole text selected, so that the size and bullet commands run by the tests
        // have a range to work on.
        ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    }

    // Asks the engine, not the form, so it shows what the selection really has. A failed call, a
    // missing size or one that is not a number all come back as 0.
    double font_size() const
    {
        auto state = engine::execute(app->state.session, "format.state", json::Value::object());
        const json::Value* v = state ? state->get("size") : nullptr;
        return v && v->is_number() ? v->as_f64().value_or(0) : 0;
    }

    // Kept in the build's test output, and where the ribbon's other menus are kept.
    void keep(const CapturedFrame& frame, std::string_view name)
    {
        keep_screenshot_in(frame, "tests/ui/ribbon-screenshots", name);
    }

    // Copies the records in the order the frame reported them. The symbol test relies on that
    // order when it compares a cell with the one before it.
    std::vector<WidgetRecord> widgets_starting(std::string_view prefix) const
    {
        std::vector<WidgetRecord> out;
        for (const WidgetRecord& w : app->state.widgets) {
            if (w.id.starts_with(prefix))
                out.push_back(w);
        }
        return out;
    }
};

// Format › Font › Font Size is a field and a button: a bad value says so under the field and
// changes nothing; a good one sets the size and closes the menus. Format › Themes › Themes lists
// the themes, and a theme chosen there is the document's.
TEST_F(MenuChoices, AFormRunsTheTypedValueAndAThemeListAppliesItsTheme)
{
    write_text();
    // Both languages run in the same window and document, so each turn has to put back what the
    // next one depends on.
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        app->state.interface_language = language;
        use_menu_layout();
        // Read before the form is touched, as the bad value below must leave exactly this size.
        const double before = font_size();
        click("menubar:Format");
        click("submenu:Font");
        // The id ends in the label as it is drawn, so the expected id is built with tr() and fits
        // both languages.
        click("choices:format.size:" + std::string(tr("Font Size")));
        ASSERT_TRUE(widget("form:format.size:field") && widget("form:format.size:apply"));
        const auto field = widget("form:format.size:field");
        const auto apply = widget("form:format.size:apply");
        // The string_view makes == compare the letters; two const char* would compare addresses.
        if (std::string_view(language) == "ar")
            EXPECT_LT(apply->rect.max.x, field->rect.min.x) << "the button stands on the field's left";
        else
            EXPECT_GT(apply->rect.min.x, field->rect.max.x);
        click("form:format.size:field");
        type_text("big");
        // The bad value goes through the button and the good one through Enter, so both ways of
        // running the form are covered.
        click("form:format.size:apply");
        EXPECT_TRUE(widget("form:format.size:message")) << "the bad value is explained";
        EXPECT_TRUE(widget("form:format.size:field")) << "the menu stays open";
        EXPECT_EQ(font_size(), before) << "nothing ran";
        keep(settle(), std::string("menu-bar-size-form-") + language);

        click("form:format.size:field");
        // The rejected "big" is still in the field. Without selecting and deleting it, the number
        // would be typed next to it and be rejected too.
        control("ui.key", json::Value::object({{"key", "KeyA"}, {"ctrl", true}}));
        control("ui.key", json::Value::object({{"key", "Backspace"}}));
        // The Arabic turn types its number in characters outside ASCII, and the check below
        // expects the same size of 18 from both.
        type_text(std::string_view(language) == "ar" ? "\xd9\xa1\xd9\xa8" : "18");
        control("ui.key", json::Value::object({{"key", "Enter"}}));
        (void)settle();
        EXPECT_EQ(font_size(), 18) << "Enter in the field runs the command with the number";
        EXPECT_FALSE(widget("form:format.size:field")) << "the menus closed";
        ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));

        click("menubar:Format");
        click("submenu:Themes");
        click("choices:design.theme:" + std::string(tr("Themes")));
        // The expected entries come from menu_themes() itself, so a theme added there is looked
        // for here without a change to the test.
        for (const MenuTheme& theme : menu_themes())
            EXPECT_TRUE(widget("menu:design.theme:" + std::string(theme.name))) << theme.name;
        keep(settle(), std::string("menu-bar-themes-") + language);
        click("menu:design.theme:Darkroom");
        EXPECT_EQ(app->state.session.document.settings->themeName, "Darkroom");
        // A theme brings its fonts along with its name, so one of them is checked as well.
        EXPECT_EQ(app->state.session.document.settings->majorFont, "Futura");

        click("menubar:Format");
        click("submenu:Themes");
        click("choices:design.themeFonts:" + std::string(tr("Theme Fonts")));
        click("menu:design.themeFonts:Studio (Georgia, Georgia)");
        EXPECT_EQ(app->state.session.document.settings->minorFont, "Georgia");
        // Back to another size than 18: if the Arabic turn began at 18, its check for 18 would
        // pass even when the form ran nothing.
        ASSERT_TRUE(engine::execute(app->state.session, "format.size", json::Value::object({{"size", 11}})));
    }
}

// The grid: six buttons a row, read from the right in Arabic; a click inserts the symbol, closes
// the popup and puts the symbol first the next time, as the settings file keeps it.
TEST_F(MenuChoices, TheSymbolGridInsertsAndRemembersItsSymbols)
{
    write_text();
    const std::string pi = "\xcf\x80";
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        app->state.interface_language = language;
        control("ui.tab", json::Value::object({{"tab", "Insert"}}));
        (void)settle();
        click("insert.symbol");
        // The prefix picks out the symbol buttons alone; the More Symbols entry has an id of its
        // own and is not counted.
        std::vector<WidgetRecord> cells = widgets_starting("menu:insert.symbol:");
        ASSERT_EQ(cells.size(), kSymbolMenuCells);
        // Each button is compared with the one before it, with one unit of slack for edges that
        // touch: if a button ends at 100, the next may start anywhere above 99.
        for (std::size_t i = 1; i < 6; ++i) {
            EXPECT_FLOAT_EQ(cells[i].rect.min.y, cells[0].rect.min.y) << "one row of six";
            if (std::string_view(language) == "ar")
                EXPECT_LT(cells[i].rect.max.x, cells[i - 1].rect.min.x + 1) << "from the right";
            else
                EXPECT_GT(cells[i].rect.min.x, cells[i - 1].rect.max.x - 1);
        }
        EXPECT_GT(cells[6].rect.min.y, cells[0].rect.max.y - 1) << "the seventh starts the next row";
        // The seventh button has the same left edge as the first, which in Arabic is the rightmost
        // column.
        EXPECT_FLOAT_EQ(cells[6].rect.min.x, cells[0].rect.min.x);
        ASSERT_TRUE(widget("menu:ui.dialog:" + std::string(tr("More Symbols\xe2\x80\xa6"))));
        keep(settle(), std::string("menu-symbol-") + language);

        // Only growth of the revision is checked, so the insertion may raise it by more than one.
        const std::uint64_t revision = app->state.session.revision;
        click("menu:insert.symbol:" + pi);
        EXPECT_GT(app->state.session.revision, revision) << "the symbol went in";
        EXPECT_FALSE(widget("menu:insert.symbol:" + pi)) << "the popup closed";
        ASSERT_FALSE(recent_symbols(app->state).empty());
        EXPECT_EQ(recent_symbols(app->state).front().ch, pi);

        click("insert.symbol");
        cells = widgets_starting("menu:insert.symbol:");
        // The count is the same as before the click: the remembered symbol moves to the front and
        // does not lengthen the grid, and the count below shows that it is not drawn twice.
        ASSERT_EQ(cells.size(), kSymbolMenuCells);
        EXPECT_EQ(cells.front().id, "menu:insert.symbol:" + pi) << "the last one used comes first";
        EXPECT_EQ(std::ranges::count_if(cells, [&](const WidgetRecord& w) { return w.id == "menu:insert.symbol:" + pi; }), 1);
        // The popup was opened again just for these checks, so it is closed before the next turn.
        close_menus();
    }
}

// The library is one row of seven 16-point marks, mirrored in Arabic; the arrowhead is painted,
// and its button sends the arrowhead itself.
TEST_F(MenuChoices, TheBulletLibraryIsOneRowOfButtons)
{
    write_text();
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        app->state.interface_language = language;
        control("ui.tab", json::Value::object({{"tab", "Home"}}));
        (void)settle();
        click("para.bullets/arrow");
        // Filled in the order of bullet_library(), so marks[4] and bullet_library()[4] are the
        // same bullet further down.
        std::vector<WidgetRecord> marks;
        for (std::string_view bullet : bullet_library()) {
            const auto w = widget("menu:para.bullets:" + std::string(bullet));
            ASSERT_TRUE(w) << bullet;
            marks.push_back(*w);
        }
        for (std::size_t i = 1; i < marks.size(); ++i) {
            EXPECT_FLOAT_EQ(marks[i].rect.min.y, marks[0].rect.min.y) << "one row";
            if (std::string_view(language) == "ar")
                EXPECT_LT(marks[i].rect.max.x, marks[i - 1].rect.min.x + 1);
            else
                EXPECT_GT(marks[i].rect.min.x, marks[i - 1].rect.max.x - 1);
        }
        ASSERT_TRUE(widget("menu:para.bullets:" + std::string(tr("None"))));
        const CapturedFrame frame = settle();
        keep(frame, std::string("menu-bullets-") + language);
        // The arrowhead's two triangles are ink at the middle of its button, against the fill at
        // its corner.
        const WidgetRecord& arrow = marks[4];
        // The rectangle's coordinates index the frame's pixels directly, which holds while one
        // window unit is one pixel.
        const int cx = static_cast<int>((arrow.rect.min.x + arrow.rect.max.x) / 2);
        const int cy = static_cast<int>((arrow.rect.min.y + arrow.rect.max.y) / 2);
        // Adds up red, green and blue of one pixel, from 0 for black to 765 for white. There are
        // four bytes a pixel, so in a frame 1000 wide the point (10, 2) starts at byte (2 * 1000 +
        // 10) * 4 = 8040.
        const auto at = [&](int x, int y) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                                   static_cast<std::size_t>(x)) * 4;
            return frame.rgba[i] + frame.rgba[i + 1] + frame.rgba[i + 2];
        };
        // The middle must be darker than the fill by more than 150 of 765: with a white fill, the
        // sum there has to be below 615. The fill is read three units in from the corner, clear of
        // the edge.
        EXPECT_LT(at(cx + 1, cy), at(static_cast<int>(arrow.rect.min.x) + 3, static_cast<int>(arrow.rect.min.y) + 3) - 150)
            << "the arrowhead is painted";

        const std::uint64_t revision = app->state.session.revision;
        click_at(arrow);
        EXPECT_GT(app->state.session.revision, revision) << "the bullets were applied";
        EXPECT_FALSE(widget("menu:para.bullets:" + std::string(bullet_library()[4]))) << "the popup closed";
        // Takes the bullets off again, so that the Arabic turn also applies them to plain text.
        ASSERT_TRUE(engine::execute(app->state.session, "para.bullets", json::Value::object({{"off", true}})));
    }
}


// The keyboard walks Format › Font › Font Size by the arrows; at the form the field takes what it
// types, and Enter runs the command.
TEST_F(MenuChoices, TheKeyboardReachesTheFormAndTypesIntoIt)
{
    write_text();
    use_menu_layout();
    const auto key = [&](std::string_view name, bool alt = false) {
        control("ui.key", json::Value::object({{"key", std::string(name)}, {"alt", alt}}));
        (void)settle();
    };
    // Where an entry stands among the ones its level draws, as the arrows count them.
    const auto position = [](std::string_view heading, std::string_view path, std::string_view label) {
        for (const MenuModelMenu& menu : *menu_bar_model()) {
            if (menu.heading != heading)
                continue;
            // Depth 0 is the heading's own list and 1 a submenu of it; deeper levels are not told
            // apart here.
            const std::size_t depth = path.empty() ? 0 : 1;
            std::size_t at = 0;
            for (const MenuModelItem& item : menu.items) {
                const bool here = item.submenu ? *item.submenu == path : path.empty();
                // Passes over what the arrows do not stop at: entries of another level, hidden
                // ones, and those that neither run a command nor open a submenu. With one such
                // entry and one ordinary entry before it, a label is at position 1.
                if (!here || menu_item_hidden(menu, item, depth) || (!item.command_id && item.kind != MenuItemKind::Submenu))
                    continue;
                if (item.label_en == label)
                    return at;
                ++at;
            }
        }
        // An unknown label fails the test by name, and the 0 only lets the function return.
        ADD_FAILURE() << label;
        return std::size_t{0};
    };
    // Alt hands the keyboard to the menu bar. The four steps to the right count on the place of
    // Format among the headings, so a heading added before it changes the number.
    key("alt");
    for (int i = 0; i < 4; ++i)
        key("right");
    key("down");
    ASSERT_TRUE(widget("submenu:Font")) << "Format is open";
    // The first ArrowDown marks the first entry.
    for (std::size_t i = 0; i <= position("Format", "", "Font"); ++i)
        key("down");
    key("right");
    // One step fewer than in the loop above, since opening a submenu with the right arrow already
    // marks its first entry: position 2 takes three presses there and two here.
    for (std::size_t i = 0; i < position("Format", "Font", "Font Size"); ++i)
        key("down");
    key("right");
    ASSERT_TRUE(widget("form:format.size:field")) << "the form opened";
    // If the bar still held the keyboard, the digit typed next would go to the menus and not into
    // the field.
    EXPECT_FALSE(app->state.chrome.menu_bar.engaged) << "the field has the keyboard";
    type_text("9");
    key("Enter");
    EXPECT_EQ(font_size(), 9);
    EXPECT_FALSE(widget("form:format.size:field")) << "the menus closed";
}

}
}
