#pragma once

// What the tests of the menu bar and the reading colours popup in the window's own frames share: the
// window in process with the menu bar shown, and its entries found by the rectangles the frame
// reports.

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
namespace menu_bar_fixtures {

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

}
}
