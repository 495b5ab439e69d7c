// The colour gallery of the ribbon's colour drop-downs and the "Colors" dialog behind "More
// Colors…", in the window's own frames: a custom colour picked with the pointer reaches the text,
// comes back among the recent colours, and Cancel, Escape and a focused field behave.

#include "display_fixtures.h"

#include "doc/document.h"
#include "engine/executor.h"
#include "ui/dialogs/colors/colors_dialog.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/colour_gallery.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// Starts each test with "Colour me" typed and selected, so a colour command has text to act on and
// text_colour() can read the outcome back from the engine. The tests share the steps up to the
// open Colors dialog through open_more_colours().
class ColorsDialogWindow : public RibbonInProcess {
protected:
    void SetUp() override
    {
        RibbonInProcess::SetUp();
        // With no display app stays null; returning here leaves it to the test body to skip before
        // it touches app.
        if (!app)
            return;
        // The text goes in through the window while the selection goes straight to the engine, so
        // the frames must settle in between, or there might be nothing yet to select.
        control("ui.focus");
        control("ui.text", json::Value::object({{"text", "Colour me"}}));
        (void)settle();
        ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
        (void)settle();
    }

    std::string text_colour()
    {
        // A failed command or a colour that isn't a string becomes "(none)", so a comparison fails
        // with a readable value and no null pointer is followed. Otherwise the result is "auto" or
        // six hex digits such as "0070C0".
        auto state = engine::execute(app->state.session, "format.state", json::Value::object());
        const json::Value* v = state ? state->get("color") : nullptr;
        return v && v->is_string() ? std::string(v->str()) : std::string("(none)");
    }

    // The ASSERTs here end this helper and not the calling test, which carries on after a failure
    // with the dialog possibly closed.
    void open_more_colours()
    {
        (void)click_widget("format.color/arrow");
        ASSERT_TRUE(widget("menu:format.color:C00000")) << "the gallery's standard colours";
        // The widget's id holds the colour's hex digits, so the expected tint is computed with the
        // gallery's own function instead of being written out.
        ASSERT_TRUE(widget("menu:format.color:" + colour_hex(theme_gallery_column(doc::kDefaultThemeColors[4])[1])))
            << "a tint of the default theme's first accent";
        (void)click_widget("menu:format.color:" + std::string(tr("More Colors…")));
        ASSERT_TRUE(widget("norvel_colors_dialog")) << "the Colors dialog opened";
        EXPECT_FALSE(widget("menu:format.color:C00000")) << "the menu closed behind it";
    }

    // Takes window coordinates, not ones relative to a widget, and settles so that the next widget
    // lookup sees the effect of the click.
    void click_at(Point2 p)
    {
        control("ui.click", json::Value::object({{"x", p.x}, {"y", p.y}}));
        (void)settle();
    }
};

TEST_F(ColorsDialogWindow, ACustomColourPickedWithThePointerColoursTheText)
{
    if (!app)
        GTEST_SKIP() << "no virtual display";
    open_more_colours();
    (void)click_widget("colors.tab.custom");
    const auto field = widget("colors.field");
    const auto strip = widget("colors.strip");
    ASSERT_TRUE(field && strip);
    // A third of the way across is green; half way down is half saturated; black before the pick
    // becomes lightness one half.
    click_at({field->rect.min.x + field->rect.width() / 3, field->rect.min.y + field->rect.height() / 2});
    // Three quarters down the strip: lightness one quarter.
    click_at({strip->rect.min.x + strip->rect.width() / 2, strip->rect.min.y + strip->rect.height() * 0.75f});
    ASSERT_TRUE(app->state.colors_dialog);
    // A copy, because the dialog is gone after OK while the picked values are still compared
    // further down.
    const CustomColour picked = app->state.colors_dialog->custom;
    // A third of the 360 degrees of hue is 120. The tolerances allow for the click falling on a
    // pixel beside the exact point. Hue 120, saturation 0.5 and lightness 0.25 make a dark green
    // near 206020.
    EXPECT_NEAR(picked.hue, 120, 2);
    EXPECT_NEAR(picked.saturation, 0.5, 0.02);
    EXPECT_NEAR(picked.lightness, 0.25, 0.02);
    keep_screenshot(settle(), "colors-dialog-custom.png");

    (void)click_widget("colors.ok");
    EXPECT_FALSE(widget("norvel_colors_dialog"));
    EXPECT_EQ(text_colour(), picked.text);
    EXPECT_EQ(app->state.last_font_colour, picked.text) << "the split button applies it next";

    // Back in the gallery it stands first among the recent colours, and a click there applies it.
    ASSERT_TRUE(engine::execute(app->state.session, "format.color", *json::parse(R"({"color":"auto"})")));
    (void)click_widget("format.color/arrow");
    keep_screenshot(settle(), "colour-gallery-recent.png");
    const auto recent = widget("menu:format.color:" + picked.text);
    ASSERT_TRUE(recent);
    // Screen y grows downward, so a larger y than the bottom of the standard row means a place
    // below it.
    EXPECT_GT(recent->rect.min.y, widget("menu:format.color:C00000")->rect.max.y) << "below the standard colours";
    (void)click_widget("menu:format.color:" + picked.text);
    // The text was set back to automatic above, so this match can come only from the click on the
    // recent colour.
    EXPECT_EQ(text_colour(), picked.text);
}

// Tries three ways out, with the dialog opened afresh for each. A swatch is picked before Cancel
// so that there is a pending choice to throw away.
TEST_F(ColorsDialogWindow, CancelEscapeAndTheBackdropChangeNothing)
{
    if (!app)
        GTEST_SKIP() << "no virtual display";
    const std::string before = text_colour();
    open_more_colours();
    (void)click_widget("colors.standard:" + colour_hex(hsl_to_rgb(240, 1, 0.5f)));
    keep_screenshot(settle(), "colors-dialog-standard.png");
    (void)click_widget("colors.cancel");
    EXPECT_FALSE(widget("norvel_colors_dialog"));
    EXPECT_EQ(text_colour(), before);

    open_more_colours();
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    (void)settle();
    EXPECT_FALSE(widget("norvel_colors_dialog")) << "Escape closes it";

    open_more_colours();
    const auto window = widget("norvel_colors_dialog");
    ASSERT_TRUE(window);
    // The point lies 40 left of the dialog and 20 below it, outside its rectangle on both axes but
    // still meant to hit the application's window.
    click_at({window->rect.min.x - 40, window->rect.max.y + 20});
    EXPECT_FALSE(widget("norvel_colors_dialog")) << "a press on the backdrop closes it";
    EXPECT_EQ(text_colour(), before);
    // Pure blue was clicked before Cancel, so an empty list shows that clicking a swatch isn't
    // enough for a colour to be remembered.
    EXPECT_TRUE(recent_colours(app->state).empty()) << "nothing chosen, nothing remembered";
}

// Sends Enter twice: the first goes to the hex field, which gives up the keyboard, and the second
// reaches the dialog and accepts it.
TEST_F(ColorsDialogWindow, EnterAcceptsOnlyWhileNoFieldHasTheKeyboard)
{
    if (!app)
        GTEST_SKIP() << "no virtual display";
    open_more_colours();
    (void)click_widget("colors.tab.custom");
    (void)click_widget("colors.hex");
    control("ui.text", json::Value::object({{"text", "0070C0"}}));
    (void)settle();
    control("ui.key", json::Value::object({{"key", "Enter"}}));
    (void)settle();
    ASSERT_TRUE(widget("norvel_colors_dialog")) << "Enter in the field ends the typing, not the dialog";
    // The dialog is still open here, and the six typed digits are already its custom colour before
    // anything is applied to the text.
    EXPECT_EQ(app->state.colors_dialog->custom.text, "0070C0");
    control("ui.key", json::Value::object({{"key", "Enter"}}));
    (void)settle();
    EXPECT_FALSE(widget("norvel_colors_dialog"));
    EXPECT_EQ(text_colour(), "0070C0");
}


// Follows a colour through two stacked dialogs: OK in Colors hands it to the font dialog's field,
// and the text changes when the font dialog itself is accepted. The first round leaves with
// Escape, the second with OK.
TEST_F(ColorsDialogWindow, ADialogsColourFieldTakesTheColourChosenThere)
{
    if (!app)
        GTEST_SKIP() << "no virtual display";
    control("engine.execute", json::Value::object({{"command", "ui.dialog"},
                                                   {"params", json::Value::object({{"name", "font"}})}}));
    (void)settle();
    (void)click_widget("dialog:font.color");
    (void)click_widget("dialog:font.color.more");
    ASSERT_TRUE(widget("norvel_colors_dialog")) << "More Colors… in the field's menu opens the Colors dialog";
    (void)click_widget("colors.tab.custom");
    (void)click_widget("colors.hex");
    control("ui.text", json::Value::object({{"text", "7030A0"}}));
    (void)settle();
    // Escape here belongs to the Colors dialog alone: the font dialog under it stays open.
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    (void)settle();
    EXPECT_FALSE(widget("norvel_colors_dialog"));
    ASSERT_TRUE(widget("dialog:font.color")) << "the font dialog is still open";
    EXPECT_EQ(text_colour(), "auto");

    (void)click_widget("dialog:font.color");
    (void)click_widget("dialog:font.color.more");
    (void)click_widget("colors.tab.custom");
    (void)click_widget("colors.hex");
    // No Enter follows this time, so the click on OK has to take the digits while the field still
    // has the keyboard.
    control("ui.text", json::Value::object({{"text", "7030A0"}}));
    (void)settle();
    (void)click_widget("colors.ok");
    (void)settle();
    EXPECT_FALSE(widget("norvel_colors_dialog"));
    keep_screenshot(settle(), "font-dialog-more-colours.png");
    ASSERT_TRUE(widget("dialog:font.color")) << "OK there leaves the font dialog open";
    EXPECT_EQ(text_colour(), "auto") << "nothing is applied before the font dialog's own OK";
    // With the Colors dialog closed, Enter now reaches the font dialog and acts as its OK.
    control("ui.key", json::Value::object({{"key", "Enter"}}));
    (void)settle();
    EXPECT_EQ(text_colour(), "7030A0");
    // The newest colour stands at the front, and its three bytes are the pairs of the typed
    // "7030A0".
    EXPECT_EQ(recent_colours(app->state).front(), (doc::Rgb{0x70, 0x30, 0xA0}));
}

TEST_F(ColorsDialogWindow, MirroredInTheArabicInterface)
{
    if (!app)
        GTEST_SKIP() << "no virtual display";
    // The language changes before the menu opens, because the id of the "More Colors…" entry below
    // is built with tr() and follows the language.
    control("engine.execute", json::Value::object({{"command", "ui.language"},
                                                   {"params", json::Value::object({{"value", "ar"}})}}));
    (void)settle();
    (void)click_widget("format.color/arrow");
    (void)click_widget("menu:format.color:" + std::string(tr("More Colors…")));
    ASSERT_TRUE(widget("norvel_colors_dialog"));
    keep_screenshot(settle(), "colors-dialog-standard-ar.png");
    const auto standard = widget("colors.tab.standard"), custom = widget("colors.tab.custom");
    ASSERT_TRUE(standard && custom);
    EXPECT_GT(standard->rect.min.x, custom->rect.min.x) << "the first tab at the right";
    EXPECT_LT(widget("colors.new")->rect.min.x, standard->rect.min.x) << "the new and current colours at the left";
    // Grey and red share hue 0 and lightness one half and differ in saturation alone, so their x
    // positions show which way a row runs.
    const auto grey = widget("colors.standard:" + colour_hex(hsl_to_rgb(0, 0, 0.5f)));
    const auto red = widget("colors.standard:" + colour_hex(hsl_to_rgb(0, 1, 0.5f)));
    ASSERT_TRUE(grey && red);
    EXPECT_LT(grey->rect.min.x, red->rect.min.x) << "the rows read from the right";
    (void)click_widget("colors.tab.custom");
    keep_screenshot(settle(), "colors-dialog-custom-ar.png");
    // If tr() fell back to English, the lookups above would still match their own labels, so the
    // translation is checked by itself.
    EXPECT_NE(tr("More Colors…"), "More Colors…");
}

}
}
