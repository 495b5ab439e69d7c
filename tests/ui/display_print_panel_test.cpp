// The printer panel on the File tab's Print page, in the window's own frames: its rows keep within
// the settings column in both reading directions and at a narrow window, and "Collate copies" is
// greyed while the printers are being looked for. Screenshots are kept in the test output.

#include "display_fixtures.h"

#include "base/chan.h"
#include "json/value.h"
#include "ui/frame/app_state.h"
#include "ui/system/print_panel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// The test hands the printers over when it chooses.
std::optional<base::chan::Sender<std::vector<Printer>>> g_discovery;

// Stands in for the printer search. The hook hands the panel the receiving end of a channel and
// keeps the sending end in g_discovery, so a search stays unanswered until a test sends a list.
PrintHooks held_discovery()
{
    PrintHooks hooks;
    hooks.discover = [] {
        auto channel = base::chan::unbounded<std::vector<Printer>>();
        // A second search replaces the sender of the first, so g_discovery belongs to the latest
        // search.
        g_discovery.emplace(std::move(channel.sender));
        return std::move(channel.receiver);
    };
    return hooks;
}

class PrintPanelWindow : public RibbonInProcess {
protected:
    void SetUp() override
    {
        // The base class creates the app, and the hooks go in before any test opens the Print
        // page, so the real search is not used there. They are set after the state is reset,
        // because assigning a fresh PrintPanelState would wipe them.
        RibbonInProcess::SetUp();
        if (!app)
            return;
        *app->state.print = PrintPanelState{};
        app->state.print->hooks = held_discovery();
    }
    void TearDown() override
    {
        // The first test ends on an Arabic case, so English is put back while the app is still
        // there to take the command.
        if (app)
            control("ui.language", json::Value::object({{"value", "en"}}));
        // The sender is a global that outlives the fixture. Clearing it means the next test's
        // check of g_discovery passes only if its own panel has started a search.
        g_discovery.reset();
        RibbonInProcess::TearDown();
    }
    // Opens a sample document, then the backstage, then its Print entry, waiting at each step for
    // the widget that the next step needs.
    void show_print_page()
    {
        control("engine.execute", json::Value::object({{"command", "file.new"}, {"params", json::Value::object({{"template", "sample"}})}}));
        (void)settle();
        control("ui.backstage", json::Value::object({{"value", true}}));
        (void)settle_until([&] { return widget("filetab.classic.print").has_value(); });
        (void)click_widget("filetab.classic.print");
        (void)settle_until([&] { return widget("print.printer").has_value(); });
    }
    // The panel's widgets that stand outside the settings column, by id.
    std::vector<std::string> outside_the_column() const
    {
        std::vector<std::string> out;
        const std::optional<WidgetRecord> column = widget("filetab.print.settings");
        // A missing column is reported as an entry, since an empty list would read as success.
        if (!column)
            return {"(no settings column)"};
        for (const WidgetRecord& w : app->state.widgets) {
            // The collate box carries the File tab's prefix rather than the panel's, so it is
            // named on its own.
            if (!w.id.starts_with("print.") && w.id != "filetab.print.collate")
                continue;
            // Only the left and right edges are compared, with half a pixel allowed for rounding:
            // in a column starting at 300, a row at 299.6 passes and one at 299.4 is listed.
            if (w.rect.min.x < column->rect.min.x - 0.5f || w.rect.max.x > column->rect.max.x + 0.5f)
                out.push_back(w.id + " [" + std::to_string(w.rect.min.x) + ", " + std::to_string(w.rect.max.x) + "] in [" +
                              std::to_string(column->rect.min.x) + ", " + std::to_string(column->rect.max.x) + "]");
        }
        return out;
    }
};

TEST_F(PrintPanelWindow, ThePrinterPanelKeepsWithinTheSettingsColumn)
{
    struct Case {
        const char* language;
        int width;
        const char* shot;
    };
    const Case cases[] = {
        {"en", 1440, "print-panel"},
        {"ar", 1440, "print-panel-ar"},
        {"en", 1024, "print-panel-narrow"},
        {"ar", 1024, "print-panel-narrow-ar"},
    };
    show_print_page();
    ASSERT_TRUE(g_discovery);
    // One answer serves all four cases, as the same panel stays open throughout.
    ASSERT_TRUE(g_discovery->send({{"Office_Laser_on_the_second_floor", true}, {"Draft", false}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " at " + std::to_string(c.width));
        control("ui.resize", json::Value::object({{"width", c.width}, {"height", 900}}));
        control("ui.language", json::Value::object({{"value", c.language}}));
        // From the second case on, the previous case may already satisfy this condition, so the
        // further settle lets the new size and language be drawn before anything is measured.
        CapturedFrame frame = settle_until([&] { return widget("print.grayscale") && app->state.print->printers.size() == 2; });
        frame = settle();
        ASSERT_TRUE(widget("print.duplex"));
        EXPECT_EQ(outside_the_column(), std::vector<std::string>{});
        // The rows start at the reading start of the column: its right edge in Arabic.
        const Rect column = widget("filetab.print.settings")->rect;
        const float middle = (column.min.x + column.max.x) / 2;
        for (const char* id : {"print.printer", "print.copies"}) {
            const Rect r = widget(id)->rect;
            // The language is a C string, and comparing it through string_view compares the text
            // rather than the pointers.
            if (std::string_view(c.language) == "ar")
                EXPECT_GT(r.max.x, middle) << id;
            else
                EXPECT_LT(r.min.x, middle) << id;
        }
        keep_screenshot(frame, std::string(c.shot) + ".png");
    }
}

TEST_F(PrintPanelWindow, CollateIsGreyedWhileThePrintersAreBeingLookedFor)
{
    show_print_page();
    ASSERT_TRUE(g_discovery);
    app->state.print->copies = 2;
    (void)settle_until([&] { return widget("filetab.print.collate").has_value(); });
    ASSERT_TRUE(widget("filetab.print.collate"));
    EXPECT_FALSE(widget("filetab.print.collate")->enabled) << "the printer list is still busy";
    // The starting state is read rather than assumed, so the checks hold whichever way the box is
    // set by default.
    const bool collate = widget("filetab.print.collate")->checked;
    const Point2 at = centre(widget("filetab.print.collate")->rect);
    control("ui.click", json::Value::object({{"x", at.x}, {"y", at.y}}));
    (void)settle();
    EXPECT_EQ(widget("filetab.print.collate")->checked, collate) << "a greyed box does not change";

    ASSERT_TRUE(g_discovery->send({{"Office", true}}));
    (void)settle_until([&] { return widget("filetab.print.collate") && widget("filetab.print.collate")->enabled; });
    ASSERT_TRUE(widget("filetab.print.collate"));
    EXPECT_TRUE(widget("filetab.print.collate")->enabled);
    (void)click_widget("filetab.print.collate");
    // The greyed click left the box as it was, so this single click must give the opposite of the
    // first reading.
    EXPECT_NE(widget("filetab.print.collate")->checked, collate);

    // A new look for printers greys it again.
    (void)click_widget("print.refresh");
    (void)settle();
    // Nothing is sent after the refresh, so the new search is still open when the box is checked.
    EXPECT_FALSE(widget("filetab.print.collate")->enabled);
}

}
}
