// The version history on the File tab's History page in a real window: the saved revisions of a
// document listed with their dates and sizes, the missing-files filter, the refusal while the
// document has unsaved changes, and "Restore" opening an older revision as an unsaved copy.

#include "chrome_window_fixtures.h"

#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/version_history_pane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace calvera::ui {
namespace {

TEST(VersionHistoryPane, SizesAndRestoreParameters)
{
    // A window test before may have left the thread in another interface language.
    set_ui_language(language_or_default("en"));
    const std::pair<std::uint64_t, std::string_view> sizes[] = {
        {0, "0 bytes"}, {1023, "1023 bytes"}, {1024, "1.0 KB"}, {15 * 1024 + 300, "15 KB"}, {3 * 1024 * 1024, "3.0 MB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(revision_size_text(bytes), text) << bytes;
    const json::Value seconds(std::uint64_t{1767225600});  // 2026-01-01 00:00 UTC
    EXPECT_EQ(revision_date_text(&seconds), "2026-01-01 00:00");  // the tests run in UTC
    const json::Value text("2026-01-01T08:30:59Z");
    EXPECT_EQ(revision_date_text(&text), "2026-01-01 08:30");
    EXPECT_EQ(revision_date_text(nullptr), "");
    const auto params = restore_params(*json::parse(R"({"root": "/r", "fileId": "f1", "sequence": 3, "date": "x"})"));
    ASSERT_TRUE(params);
    EXPECT_EQ(params->to_compact(), R"({"fileId":"f1","restore":0,"root":"/r","sequence":3})");
    EXPECT_FALSE(restore_params(*json::parse(R"({"root": "/r", "sequence": 3})")));
    EXPECT_FALSE(restore_params(*json::parse(R"({"root": "/r", "fileId": "f1", "sequence": -3})")));
}

class VersionHistoryPage : public ChromeWindow {
protected:
    // A document of its own: the start document, saved and unchanged, would count as the empty
    // start page, which has no History entry.
    void SetUp() override
    {
        ChromeWindow::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            run("file.new", json::Value::object({{"template", "blank"}}));
    }

    std::string text() { return std::string(run("document.text").get("text")->str()); }

    void open_history()
    {
        run("ui.backstage", json::Value::object({{"value", true}}));
        (void)settle();
        click("filetab.nav.history");
        (void)settle();
    }

    std::size_t restore_rows() const
    {
        std::size_t n = 0;
        while (widget("history.restore:" + std::to_string(n)))
            ++n;
        return n;
    }
};

TEST_F(VersionHistoryPage, ListsTheSavedRevisionsAndRestoresAnOlderOne)
{
    const std::string path = (settings / "history-draft.docx").string();
    run("text.insert", json::Value::object({{"text", "First draft"}}));
    run("file.saveAs", json::Value::object({{"path", path}}));
    run("text.insert", json::Value::object({{"text", " and more"}}));
    run("file.save");
    ASSERT_EQ(text(), "First draft and more");

    open_history();
    keep_screenshot(settle(), "panes-history");
    EXPECT_TRUE(drew("Version History"));
    EXPECT_TRUE(drew("Restore opens an unsaved copy. Your original file stays unchanged."));
    EXPECT_TRUE(drew("history-draft.docx")) << "the file's name above its rows";
    ASSERT_EQ(restore_rows(), 2u) << "one row a saved revision";
    ASSERT_TRUE(widget("history.onlyOrphans"));
    EXPECT_FALSE(widget("history.onlyOrphans")->checked);

    // The file is still there: the missing-files filter leaves nothing.
    click("history.onlyOrphans");
    EXPECT_TRUE(app->state.history_only_orphans);
    EXPECT_EQ(restore_rows(), 0u);
    EXPECT_TRUE(drew("No saved revisions found."));
    click("history.onlyOrphans");
    ASSERT_EQ(restore_rows(), 2u);

    // Unsaved changes are never thrown away by a restore.
    run("ui.backstage", json::Value::object({{"value", false}}));
    run("text.insert", json::Value::object({{"text", "!"}}));
    open_history();
    click("history.restore:0");
    EXPECT_EQ(text(), "First draft and more!");
    ASSERT_TRUE(app->state.status_notice);
    EXPECT_EQ(*app->state.status_notice, "Save or close the current document before restoring a revision.");
    run("edit.undo");
    run("file.save");

    // The first revision saved is the older one: the row whose date comes first in the store's
    // order. Restoring it gives its text as an unsaved copy; the file stays as it was.
    const json::Value& documents = *app->state.history_inventory->get("documents");
    ASSERT_TRUE(documents.is_array());
    std::size_t oldest = 0;
    std::uint64_t least = UINT64_MAX;
    for (std::size_t i = 0; i < restore_rows(); ++i) {
        const std::uint64_t sequence = documents.as_array()->at(i).get("sequence")->u64();
        if (sequence < least) {
            least = sequence;
            oldest = i;
        }
    }
    const auto bytes_before = std::filesystem::file_size(path);
    click("history.restore:" + std::to_string(oldest));
    EXPECT_FALSE(app->state.backstage) << "the page gives way to the restored copy";
    EXPECT_EQ(text(), "First draft");
    EXPECT_FALSE(app->state.session.file_path) << "an unsaved copy";
    EXPECT_EQ(std::filesystem::file_size(path), bytes_before);
    keep_screenshot(settle(), "panes-history-restored");
}

TEST_F(VersionHistoryPage, InTheArabicInterfaceThePageMirrors)
{
    const std::string path = (settings / "history-arabic.docx").string();
    run("text.insert", json::Value::object({{"text", "\u0646\u0635"}}));
    run("file.saveAs", json::Value::object({{"path", path}}));
    run("ui.language", json::Value::object({{"value", "ar"}}));
    open_history();
    keep_screenshot(settle(), "panes-history-arabic");
    EXPECT_TRUE(drew("\u0633\u062c\u0644 \u0627\u0644\u0625\u0635\u062f\u0627\u0631\u0627\u062a"));
    const auto restore = widget("history.restore:0");
    const auto check = widget("history.onlyOrphans");
    ASSERT_TRUE(restore && check);
    EXPECT_GT(restore->rect.min.x, app->state.window_size.x / 3) << "rows start at the right";
    EXPECT_GT(check->rect.max.x, restore->rect.max.x - 2);
}

}
}
