// The documents bar's short form on a virtual display: the active document's chip alone with one
// document, and with the tabs collapsed the chip beside a count of the others, whose list selects,
// closes, and turns the tabs back on, all through real clicks at the rectangles the frame reports.

#include "chrome_window_fixtures.h"

#include "ui/chrome/document_chip.h"
#include "ui/chrome/documents_bar.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using DocumentChipInWindow = ChromeWindow;

std::uint64_t active_id(const AppState& state)
{
    for (const DocumentsRow& row : documents_rows(state)) {
        if (row.active)
            return row.id;
    }
    return 0;
}

// New documents until `count` are open in tabs (the tabs are set up with the first new one).
void open_documents(AppState& state, std::size_t count)
{
    for (int i = 0; i < 8 && documents_rows(state).size() < count; ++i)
        (void)dispatch_command(state, "file.new", json::Value::object());
}

TEST_F(DocumentChipInWindow, OneDocumentShowsItsChipWithoutACount)
{
    open_documents(app->state, 2);
    (void)settle();
    ASSERT_EQ(documents_rows(app->state).size(), 2u);
    EXPECT_FALSE(widget("doc.chip")) << "several documents show their tabs";
    click("doc.close:" + std::to_string(active_id(app->state)));
    ASSERT_EQ(documents_rows(app->state).size(), 1u);
    const auto chip = widget("doc.chip");
    ASSERT_TRUE(chip);
    EXPECT_FALSE(widget("doc.others"));
    EXPECT_FALSE(widget("doc:" + std::to_string(active_id(app->state)))) << "no tab beside the chip";
    EXPECT_GE(chip->rect.width(), 116.0f);
    EXPECT_TRUE(widget("doc.chip.close"));
    run("text.insert", json::Value::object({{"text", "abc"}}));
    keep_screenshot(settle(), "document-chip");
}

TEST_F(DocumentChipInWindow, CollapsedTabsListTheOthersWhichSelectCloseAndComeBackAsTabs)
{
    open_documents(app->state, 3);
    (void)settle();
    const std::vector<DocumentsRow> rows = documents_rows(app->state);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(widget("doc.chip")) << "several documents show their tabs";
    app->state.chrome.document_tabs.collapsed = true;
    (void)settle();
    ASSERT_TRUE(widget("doc.chip"));
    ASSERT_TRUE(widget("doc.others"));
    EXPECT_TRUE(drew("2"));

    click("doc.others");
    const std::vector<DocumentsRow> others = other_open_documents(rows, active_id(app->state));
    ASSERT_EQ(others.size(), 2u);
    std::vector<std::pair<float, std::uint64_t>> listed;
    for (const WidgetRecord& w : app->state.widgets) {
        if (w.id.starts_with("doc.other:"))
            listed.emplace_back(w.rect.min.y, std::stoull(w.id.substr(10)));
    }
    std::sort(listed.begin(), listed.end());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].second, others[0].id);
    EXPECT_EQ(listed[1].second, others[1].id);
    EXPECT_TRUE(drew("Other open documents (2)"));
    keep_screenshot(settle(), "document-chip-others");

    // A close box closes that document and leaves the list open.
    click("doc.other.close:" + std::to_string(others[1].id));
    EXPECT_EQ(documents_rows(app->state).size(), 2u);
    ASSERT_TRUE(widget("doc.other:" + std::to_string(others[0].id)));
    EXPECT_FALSE(widget("doc.other:" + std::to_string(others[1].id)));
    // A row makes its document the active one and closes the list.
    click("doc.other:" + std::to_string(others[0].id));
    EXPECT_EQ(active_id(app->state), others[0].id);
    EXPECT_FALSE(widget("doc.others.tabs"));

    // The chip's close box closes the active document.
    click("doc.chip.close");
    ASSERT_EQ(documents_rows(app->state).size(), 1u);
    EXPECT_FALSE(widget("doc.others"));

    open_documents(app->state, 2);
    (void)settle();
    click("doc.others");
    click("doc.others.tabs");
    EXPECT_FALSE(app->state.chrome.document_tabs.collapsed);
    for (const DocumentsRow& row : documents_rows(app->state))
        EXPECT_TRUE(widget("doc:" + std::to_string(row.id))) << "the tabs are back";
}

TEST_F(DocumentChipInWindow, TheArabicChipStartsAtTheRight)
{
    open_documents(app->state, 2);
    app->state.chrome.document_tabs.collapsed = true;
    run("ui.language", json::Value::object({{"value", "ar"}}));
    (void)settle();
    const CapturedFrame frame = settle();
    const auto chip = widget("doc.chip"), others = widget("doc.others"), close = widget("doc.chip.close");
    ASSERT_TRUE(chip && others && close);
    EXPECT_LT(others->rect.max.x, chip->rect.min.x);
    EXPECT_LT(close->rect.max.x, (chip->rect.min.x + chip->rect.max.x) / 2) << "the close box at the chip's left";
    keep_screenshot(frame, "document-chip-ar");
}

}
}
