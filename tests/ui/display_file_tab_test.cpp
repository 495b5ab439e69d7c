// The File tab on a virtual display: the whole program driven through its control channel. Home lists
// the recent documents of the settings folder and opens them into tabs, the New page makes a document
// from each built-in template, Save As and Export write the chosen formats, the Print page previews
// the pages the PDF export draws, Info edits the core properties undoably, and the recent list
// survives a restart. Every page is kept as a screenshot at 1440 px.

#include "display_file_tab_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_tab_fixtures;

TEST_F(FileTabDesktop, RecentWorkSurvivesARestartAndARowOpensInATab)
{
    save_document("letter", home / "letter.docx");
    save_document("report", home / "report.docx");
    save_document("resume", home / "gone.docx");
    // Each opened or saved file is noted by the frame after it.
    const json::Value recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) {
        return r.get("entries") && r.get("entries")->as_array()->size() == 3;
    });
    ASSERT_TRUE(recent.get("entries")) << recent.to_compact();
    ASSERT_EQ(recent.get("entries")->as_array()->size(), 3u) << recent.to_compact();
    // The newest opening first.
    EXPECT_EQ(*recent.get("entries")->at(0)->get("name"), json::Value("gone.docx"));

    restart();
    if (HasFatalFailure())
        return;
    fs::remove(home / "gone.docx");
    const std::string settings = testing::read_whole((home / "calvera" / "ui.json").string());
    EXPECT_NE(settings.find("\"nvRecent\""), std::string::npos);
    EXPECT_NE(settings.find("letter.docx"), std::string::npos);

    // The File tab over the start document shows Home with the recent documents.
    show_page("home");
    const json::Value home_report = until_drawn("letter.docx");
    EXPECT_TRUE(has_text(home_report, "Your last works"));
    EXPECT_TRUE(has_text(home_report, "report.docx"));
    EXPECT_TRUE(has_text(home_report, "3  Recent files"));
    keep_screenshot("home");

    // The search box finds the recent file by name and the commands by label.
    click(*until_widget("filetab.home.search"));
    request("ui.text", json::Value::object({{"text", "report"}}));
    const json::Value found = until_drawn("Files");
    EXPECT_TRUE(has_text(found, "Files"));
    EXPECT_TRUE(widget(found, "filetab.home.found.0"));
    EXPECT_FALSE(widget(found, "filetab.home.found.1"));
    keep_screenshot("home-search");
    for (int i = 0; i < 6; ++i)
        request("ui.key", json::Value::object({{"key", "Backspace"}}));
    request("ui.text", json::Value::object({{"text", "print"}}));
    const json::Value commands = until_drawn("Commands");
    const std::string drawn = commands.get("result")->get("widgets")->to_compact();
    EXPECT_NE(drawn.find("\"filetab.home.command."), std::string::npos);
    for (int i = 0; i < 5; ++i)
        request("ui.key", json::Value::object({{"key", "Backspace"}}));

    // A file that is gone is still listed; opening it says why and the File tab stays.
    show_page("open");
    until_drawn("Browse in Norvel Calvera\xE2\x80\xA6");
    keep_screenshot("open");
    json::Value report = until_drawn("gone.docx");
    std::optional<Box> gone;
    for (int i = 0; i < 3 && !gone; ++i) {
        const auto b = widget(report, "filetab.recent." + std::to_string(i));
        if (b && has_text(report, "gone.docx"))
            gone = b;
    }
    ASSERT_TRUE(widget(report, "filetab.recent.0"));
    // The rows are drawn newest first: gone, report, letter.
    click(*widget(report, "filetab.recent.0"));
    const json::Value noticed = poll_until([&] { return inspect(); }, [](const json::Value& r) {
        const json::Value* notice = r.get("result") ? r.get("result")->get("notice") : nullptr;
        return notice && notice->is_string();
    });
    EXPECT_TRUE(noticed.get("result")->get("notice")->is_string()) << noticed.to_compact().substr(0, 400);
    EXPECT_TRUE(file_tab_open());
    EXPECT_EQ(*file_tab().get("page"), json::Value("open"));

    // The Recent work page has no picture for the file that is gone, and pictures for the others.
    show_page("recover");
    ASSERT_TRUE(until_widget("filetab.work.row.2"));
    const json::Value work = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto gone_preview = widget(r, "filetab.work.preview.0");
        const auto letter_preview = widget(r, "filetab.work.preview.2");
        return gone_preview && !gone_preview->enabled && letter_preview && letter_preview->checked;
    });
    EXPECT_TRUE(has_text(work, "Preview unavailable"));
    EXPECT_FALSE(widget(work, "filetab.work.preview.0")->checked);
    EXPECT_TRUE(widget(work, "filetab.work.preview.1")->checked);
    keep_screenshot("recent-work");
    show_page("open");

    // Opening the letter's row opens it in a tab and leaves the File tab. The Recent work page
    // names the letter too, so wait for the Open page's row itself.
    const std::optional<Box> letter_row = until_widget("filetab.recent.2");
    ASSERT_TRUE(letter_row);
    click(*letter_row);
    const json::Value opened = poll_until([&] { return run("ui.documents"); }, [&](const json::Value& r) {
        const json::Value* docs = r.get("documents");
        return docs && docs->is_array() && !docs->as_array()->empty() && docs->at(0)->get("path") &&
               docs->at(0)->get("path")->is_string();
    });
    ASSERT_TRUE(opened.get("documents")->at(0)) << opened.to_compact();
    EXPECT_EQ(fs::path(std::string(opened.get("documents")->at(0)->get("path")->str())).filename(), "letter.docx");
    EXPECT_FALSE(file_tab_open());
}

TEST_F(FileTabDesktop, RecentWorkPageSelectsPreviewsSortsAndOpens)
{
    save_recent_documents({"letter", "report", "resume"});
    const std::string letter = "file:" + (home / "letter.docx").string();
    const std::string report = "file:" + (home / "report.docx").string();
    const std::string resume = "file:" + (home / "resume.docx").string();
    show_page("recover");
    // Thumbnails, newest opening first: resume, report, letter.
    ASSERT_TRUE(until_widget("filetab.work.row.2"));
    json::Value page = until_drawn("Select a document to preview its pages and properties.");
    const auto list = widget(page, "filetab.work.list");
    const auto inspector = widget(page, "filetab.work.inspector");
    ASSERT_TRUE(list && inspector);
    EXPECT_LT(list->x, inspector->x);
    // The first pages arrive from their worker without any input.
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        for (int i = 0; i < 3; ++i) {
            const auto p = widget(r, "filetab.work.preview." + std::to_string(i));
            if (!p || !p->checked)
                return false;
        }
        return true;
    });
    EXPECT_TRUE(widget(page, "filetab.work.preview.2")->checked);

    // A click selects one row and the inspector previews it with its properties.
    click(*widget(page, "filetab.work.row.1"));
    json::Value recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) { return !selected_keys(r).empty(); });
    EXPECT_EQ(selected_keys(recent), (std::vector<std::string>{report}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto p = widget(r, "filetab.work.inspector.preview");
        return p && p->checked && has_text(r, "Word Document");
    });
    const auto big = widget(page, "filetab.work.inspector.preview");
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->checked);
    EXPECT_GT(big->x, inspector->x - 1);
    EXPECT_TRUE(has_text(page, "Preview and properties"));
    EXPECT_TRUE(has_text(page, "Saved file"));
    EXPECT_TRUE(has_text(page, home.string()));
    EXPECT_TRUE(has_text(page, "Selected: 1"));
    EXPECT_FALSE(has_text(page, "Previewing the focused document in your selection."));
    keep_screenshot("recent-work-inspector");

    // Ctrl adds a row, Shift takes the range from the anchor.
    request("ui.click", json::Value::object({{"x", widget(page, "filetab.work.row.0")->cx()},
                                             {"y", widget(page, "filetab.work.row.0")->cy()}, {"ctrl", true}}));
    recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) { return selected_keys(r).size() == 2; });
    EXPECT_EQ(selected_keys(recent), (std::vector<std::string>{report, resume}));
    EXPECT_EQ(*recent.get("focus"), json::Value(resume));
    until_drawn("Previewing the focused document in your selection.");
    request("ui.click", json::Value::object({{"x", widget(page, "filetab.work.row.2")->cx()},
                                             {"y", widget(page, "filetab.work.row.2")->cy()}, {"shift", true}}));
    recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) { return selected_keys(r).size() == 3; });
    EXPECT_EQ(selected_keys(recent), (std::vector<std::string>{letter, report, resume}));

    // Details: the Name heading sorts by name, a second click reverses it.
    ASSERT_TRUE(click_widget("filetab.work.view.details"));
    ASSERT_TRUE(click_widget("filetab.work.heading.name"));
    recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) {
        return *r.get("preferences")->get("sort") == json::Value("name");
    });
    EXPECT_EQ(*recent.get("preferences")->get("view"), json::Value("details"));
    const bool descending = *recent.get("preferences")->get("descending") == json::Value(true);
    page = until_drawn("Last opened");
    EXPECT_TRUE(has_text(page, "Pages"));
    keep_screenshot("recent-work-details");
    click(*widget(page, "filetab.work.heading.name"));
    poll_until([&] { return run("ui.recent"); }, [&](const json::Value& r) {
        return *r.get("preferences")->get("descending") == json::Value(!descending);
    });
    // Descending is the record's default, so the second click leaves the names ascending.
    EXPECT_TRUE(descending);

    // Dragging the divider to the left edge narrows the list to its least share.
    ASSERT_TRUE(click_widget("filetab.work.view.list"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.work.split").has_value(); });
    const auto handle = widget(page, "filetab.work.split");
    ASSERT_TRUE(handle);
    const float split_width = widget(page, "filetab.work.inspector")->x + widget(page, "filetab.work.inspector")->w - list->x;
    request("ui.drag", json::Value::object({{"x", handle->cx()}, {"y", handle->cy()}, {"toX", list->x + 20}, {"toY", handle->cy()}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto l = widget(r, "filetab.work.list");
        return l && l->w < std::max(split_width * 0.3f, 270 * 4 / 3.0f) + 2;
    });
    // 0.3 of the split, but never under 270 points.
    EXPECT_NEAR(widget(page, "filetab.work.list")->w, std::max(split_width * 0.3f, 270 * 4 / 3.0f), 2.0f);
    keep_screenshot("recent-work-list");

    // Delete takes the selection off the list, not off the disk; Undo brings it back.
    click(*widget(page, "filetab.work.row.0"));
    poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) { return selected_keys(r).size() == 1; });
    ASSERT_TRUE(click_widget("filetab.work.delete"));
    recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) { return r.get("entries")->as_array()->size() == 2; });
    EXPECT_EQ(recent.get("entries")->as_array()->size(), 2u);
    EXPECT_TRUE(fs::exists(home / "letter.docx") && fs::exists(home / "report.docx") && fs::exists(home / "resume.docx"));
    until_drawn("Removed from Recent work. Original files and recovery copies are kept. Use Undo to restore.");
    ASSERT_TRUE(click_widget("filetab.work.undo"));
    recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) { return r.get("entries")->as_array()->size() == 3; });
    EXPECT_EQ(recent.get("entries")->as_array()->size(), 3u);

    // The Arabic interface keeps the list at the left and lays the texts out from the right. The
    // divider dragged far to the right leaves the inspector its least width, 276 points.
    const auto narrow_handle = until_widget("filetab.work.split");
    request("ui.drag", json::Value::object({{"x", narrow_handle->cx()}, {"y", narrow_handle->cy()},
                                            {"toX", list->x + split_width + 50}, {"toY", narrow_handle->cy()}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto i = widget(r, "filetab.work.inspector");
        return i && i->w < 260 * 4 / 3.0f + 2;
    });
    EXPECT_NEAR(widget(page, "filetab.work.inspector")->w, 260 * 4 / 3.0f, 2.0f);
    run("ui.language", json::Value::object({{"value", "ar"}}));
    // The buttons move to the right edge once the page is drawn in Arabic: click them there.
    const json::Value arabic = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto b = widget(r, "filetab.work.view.thumbnails");
        return b && b->x > list->x + split_width / 2;
    });
    ASSERT_TRUE(widget(arabic, "filetab.work.view.thumbnails"));
    click(*widget(arabic, "filetab.work.view.thumbnails"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto first = widget(r, "filetab.work.row.0"), second = widget(r, "filetab.work.row.1");
        return first && second && first->x > second->x;
    });
    EXPECT_LT(widget(page, "filetab.work.list")->x, widget(page, "filetab.work.inspector")->x);
    // The first tile stands at the right of its line.
    EXPECT_GT(widget(page, "filetab.work.row.0")->x, widget(page, "filetab.work.row.1")->x);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("recent-work-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));

    // A double click opens the row in a tab and leaves the File tab.
    // Back in English the first tile stands at the left again: wait for that frame.
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto first = widget(r, "filetab.work.row.0"), second = widget(r, "filetab.work.row.1");
        return first && second && first->x < second->x;
    });
    const auto row = widget(page, "filetab.work.row.0");  // ascending by name: the letter
    request("ui.click", json::Value::object({{"x", row->cx()}, {"y", row->cy()}, {"count", 2}}));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_FALSE(file_tab_open());
    const json::Value docs = run("ui.documents");
    bool letter_open = false;
    for (const json::Value& d : *docs.get("documents")->as_array())
        letter_open = letter_open || (d.get("path") && d.get("path")->is_string() && fs::path(std::string(d.get("path")->str())).filename() == "letter.docx");
    EXPECT_TRUE(letter_open) << docs.to_compact();
}

}
}
