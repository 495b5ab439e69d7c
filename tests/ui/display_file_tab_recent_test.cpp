// The File tab on a virtual display: Recent work's keys, row menu and batch opening, Home's recovery
// copies and the New page's built-in templates.

#include "display_file_tab_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_tab_fixtures;

TEST_F(FileTabDesktop, RecentWorkKeysSelectRemoveRestoreRefreshAndOpen)
{
    save_recent_documents({"letter", "report", "resume"});
    // A document with an edit to undo: the page's Ctrl+Z must leave it alone.
    run("file.new", json::Value::object({{"template", "blank"}}));
    ASSERT_TRUE(request("document.setText", json::Value::object({{"text", "kept as typed"}})).get("result"));
    const std::string typed = run("document.inspect").to_compact();
    const std::string letter = "file:" + (home / "letter.docx").string();
    const std::string report = "file:" + (home / "report.docx").string();
    const std::string resume = "file:" + (home / "resume.docx").string();
    show_page("recover");
    ASSERT_TRUE(until_widget("filetab.work.row.2"));
    auto key = [&](std::string_view name, bool ctrl = false, bool shift = false) {
        request("ui.key", json::Value::object({{"key", std::string(name)}, {"ctrl", ctrl}, {"shift", shift}}));
    };
    auto selected_count = [&](std::size_t n) {
        return poll_until([&] { return run("ui.recent"); }, [&](const json::Value& r) { return selected_keys(r).size() == n; });
    };

    // Down starts at the first row (the newest, resume); Shift+Down takes report with it.
    key("ArrowDown");
    EXPECT_EQ(selected_keys(selected_count(1)), (std::vector<std::string>{resume}));
    key("ArrowDown", false, true);
    EXPECT_EQ(selected_keys(selected_count(2)), (std::vector<std::string>{report, resume}));
    // Ctrl+A selects every row.
    key("KeyA", true);
    EXPECT_EQ(selected_keys(selected_count(3)), (std::vector<std::string>{letter, report, resume}));
    EXPECT_TRUE(has_text(until_drawn("Selected: 3"), "Selected: 3"));

    // End then Delete hides the last row only; Ctrl+Z brings it back and the document keeps its text.
    key("End");
    EXPECT_EQ(selected_keys(selected_count(1)), (std::vector<std::string>{letter}));
    key("Delete");
    json::Value recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) {
        return r.get("entries") && r.get("entries")->as_array()->size() == 2;
    });
    EXPECT_EQ(recent.get("entries")->as_array()->size(), 2u);
    key("KeyZ", true);
    recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) {
        return r.get("entries") && r.get("entries")->as_array()->size() == 3;
    });
    EXPECT_EQ(recent.get("entries")->as_array()->size(), 3u);
    EXPECT_EQ(run("document.inspect").to_compact(), typed);

    // F5 looks at the files again: one deleted meanwhile is marked unavailable.
    fs::remove(home / "report.docx");
    key("F5");
    const json::Value refreshed = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto gone = widget(r, "filetab.work.preview.1");
        return gone && !gone->enabled && has_text(r, "Preview unavailable");
    });
    EXPECT_TRUE(has_text(refreshed, "Preview unavailable"));

    // Home and Ctrl+O open the newest row in a tab and leave the File tab.
    run("file.new", json::Value::object({{"template", "blank"}}));
    key("Home");
    EXPECT_EQ(selected_keys(selected_count(1)), (std::vector<std::string>{resume}));
    key("KeyO", true);
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_FALSE(file_tab_open());
    const json::Value info = run("file.info");
    ASSERT_TRUE(info.get("path"));
    EXPECT_EQ(*info.get("path"), json::Value((home / "resume.docx").string()));
}

TEST_F(FileTabDesktop, RecentWorkRowMenuActsOnTheClickedRow)
{
    save_recent_documents({"letter", "report"});
    const std::string letter = "file:" + (home / "letter.docx").string();
    show_page("recover");
    const auto row = until_widget("filetab.work.row.1");
    ASSERT_TRUE(row);
    // A secondary click selects the row it lands on and opens the menu beside it.
    request("ui.click", json::Value::object({{"x", row->cx()}, {"y", row->cy()}, {"button", "right"}}));
    const auto remove = widget(poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto item = widget(r, "filetab.work.menu.delete");
        return item && item->enabled;
    }), "filetab.work.menu.delete");
    ASSERT_TRUE(remove);
    EXPECT_TRUE(remove->enabled);
    json::Value recent = run("ui.recent");
    EXPECT_EQ(selected_keys(recent), (std::vector<std::string>{letter}));
    const json::Value menu = inspect();
    for (const char* item : {"open", "copyPath", "selectAll", "refresh"})
        EXPECT_TRUE(widget(menu, std::string("filetab.work.menu.") + item)) << item;
    EXPECT_TRUE(has_text(menu, "Remove from Recent work"));
    std::this_thread::sleep_for(milliseconds(100));
    keep_screenshot("recent-work-menu");
    // Remove takes the row out of the list; the file stays.
    click(*remove);
    recent = poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) {
        return r.get("entries") && r.get("entries")->as_array()->size() == 1;
    });
    EXPECT_EQ(recent.get("entries")->as_array()->size(), 1u);
    EXPECT_TRUE(fs::exists(home / "letter.docx"));
    EXPECT_FALSE(widget(poll_until([&] { return inspect(); },
                                   [&](const json::Value& r) { return !widget(r, "filetab.work.menu.delete"); }),
                        "filetab.work.menu.delete"));
}

TEST_F(FileTabDesktop, RecentWorkOpensRowsAsABatchAndShowsARowCard)
{
    save_recent_documents({"letter", "report", "resume"});
    // After a restart none of them is open: the batch has to load each one.
    restart();
    if (HasFatalFailure())
        return;
    show_page("recover");
    const auto row = until_widget("filetab.work.row.1");
    ASSERT_TRUE(row);
    // The pointer resting on a row shows its card: name, kind, folder and the drag hint.
    request("ui.move", json::Value::object({{"x", row->cx()}, {"y", row->cy()}}));
    json::Value page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.hoverCard").has_value() && has_text(r, "Drag to another folder to save a copy.");
    });
    ASSERT_TRUE(widget(page, "filetab.hoverCard"));
    EXPECT_TRUE(has_text(page, "report.docx"));
    EXPECT_TRUE(has_text(page, home.string()));
    EXPECT_GE(widget(page, "filetab.hoverCard")->w, 420 * 4 / 3.0f);
    std::this_thread::sleep_for(milliseconds(100));
    keep_screenshot("recent-work-card");
    run("ui.language", json::Value::object({{"value", "ar"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.hoverCard").has_value() && has_text(r, "\xD9\x85\xD9\x84\xD9\x81\x20\xD9\x85\xD8\xAD\xD9\x81\xD9\x88\xD8\xB8");
    });
    std::this_thread::sleep_for(milliseconds(100));
    keep_screenshot("recent-work-card-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));
    request("ui.move", json::Value::object({{"x", 4}, {"y", 890}}));

    // Open all: the rows load on their workers, the first row's tab is shown at the end.
    const json::Value started = run("ui.recent", json::Value::object({{"action", "openAll"}}));
    ASSERT_TRUE(started.get("progress") && started.get("progress")->is_object()) << started.to_compact();
    EXPECT_EQ(*started.get("progress")->get("total"), json::Value(std::uint64_t{3}));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_FALSE(file_tab_open());
    const json::Value docs = run("ui.documents");
    std::vector<std::string> names;
    for (const json::Value& d : *docs.get("documents")->as_array()) {
        if (d.get("path") && d.get("path")->is_string())
            names.push_back(fs::path(std::string(d.get("path")->str())).filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"letter.docx", "report.docx", "resume.docx"})) << docs.to_compact();
    // The newest opening is the first row, and its tab is the one shown.
    const json::Value* active = docs.get("active");
    ASSERT_TRUE(active) << docs.to_compact();
    bool shown = false;
    for (const json::Value& d : *docs.get("documents")->as_array()) {
        if (d.get("id") && *d.get("id") == *active && d.get("path"))
            shown = fs::path(std::string(d.get("path")->str())).filename() == "resume.docx";
    }
    EXPECT_TRUE(shown) << docs.to_compact();
    const json::Value after = run("ui.recent");
    EXPECT_EQ(after.get("preferences")->get("lastGroup")->as_array()->size(), 3u);
    EXPECT_EQ(after.get("message")->str(), "Completed: 3. Unavailable: 0.");
}

TEST_F(FileTabDesktop, HomeListsRecoveryCopiesAndMakesABlankArabicDocument)
{
    // Two unsaved documents kept for later, then a crash: the next start finds their copies.
    ASSERT_TRUE(request("document.setText", json::Value::object({{"text", "first kept"}})).get("result"));
    run("file.new");
    ASSERT_TRUE(request("document.setText", json::Value::object({{"text", "second kept"}})).get("result"));
    const json::Value review = request("ui.documents.closeGroup", json::Value::object({{"scope", "all"}}));
    ASSERT_TRUE(review.get("result")) << review.to_compact();
    const json::Value later = request("ui.documents.choice", json::Value::object({{"choice", "later"}}));
    ASSERT_TRUE(later.get("result")) << later.to_compact();
    restart(true);
    if (HasFatalFailure())
        return;
    show_page("home");
    const json::Value counted = until_drawn("2  Recovery copies");
    ASSERT_TRUE(has_text(counted, "2  Recovery copies")) << counted.to_compact().substr(0, 600);
    ASSERT_TRUE(click_widget("filetab.home.tab2"));
    json::Value listed = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.home.entry.1").has_value() && has_text(r, "Recovered");
    });
    EXPECT_TRUE(widget(listed, "filetab.home.entry.0"));
    EXPECT_FALSE(widget(listed, "filetab.home.entry.2"));
    keep_screenshot("home-recovery");

    // Recent work lists the two copies too; removing one there takes it off Home, Ctrl+Z brings it back.
    show_page("recover");
    json::Value work = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.work.row.1").has_value() && has_text(r, "Recovery copy");
    });
    ASSERT_TRUE(widget(work, "filetab.work.row.1"));
    EXPECT_FALSE(widget(work, "filetab.work.row.2"));
    click(*widget(work, "filetab.work.row.0"));
    poll_until([&] { return run("ui.recent"); }, [](const json::Value& r) { return selected_keys(r).size() == 1; });
    keep_screenshot("recent-work-recovery");
    request("ui.key", json::Value::object({{"key", "Delete"}}));
    work = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.work.row.1"); });
    EXPECT_FALSE(widget(work, "filetab.work.row.1"));
    show_page("home");
    EXPECT_TRUE(has_text(until_drawn("1  Recovery copies"), "1  Recovery copies"));
    show_page("recover");
    ASSERT_TRUE(until_widget("filetab.work.row.0"));
    request("ui.key", json::Value::object({{"key", "KeyZ"}, {"ctrl", true}}));
    ASSERT_TRUE(until_widget("filetab.work.row.1"));
    show_page("home");
    EXPECT_TRUE(has_text(until_drawn("2  Recovery copies"), "2  Recovery copies"));
    ASSERT_TRUE(click_widget("filetab.home.tab2"));
    listed = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.home.entry.1").has_value() && has_text(r, "Recovered");
    });
    ASSERT_TRUE(widget(listed, "filetab.home.entry.0"));

    // A copy's row restores it into a tab.
    const std::size_t before = open_documents();
    click(*widget(listed, "filetab.home.entry.0"));
    const json::Value restored = poll_until([&] { return run("ui.documents"); }, [&](const json::Value& r) {
        const json::Value* docs = r.get("documents");
        return docs && docs->is_array() && docs->as_array()->size() > before;
    });
    EXPECT_GT(restored.get("documents")->as_array()->size(), before) << restored.to_compact();
    // The copy is read on the recovery worker and arrives a few frames later.
    const std::string text = poll_until([&] { return run("document.inspect"); }, [](const json::Value& r) {
                                 const std::string t = r.to_compact();
                                 return t.find("first kept") != std::string::npos || t.find("second kept") != std::string::npos;
                             }).to_compact();
    EXPECT_TRUE(text.find("first kept") != std::string::npos || text.find("second kept") != std::string::npos)
        << text.substr(0, 400);

    // The blank Arabic document: right to left, in Arabic, and the File tab closes.
    show_page("home");
    ASSERT_TRUE(click_widget("filetab.home.blankArabic"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_FALSE(file_tab_open());
    const std::string state = run("format.state").to_compact();
    EXPECT_NE(state.find("ar-SA"), std::string::npos) << state.substr(0, 600);
}

TEST_F(FileTabDesktop, NewMakesADocumentFromEachBuiltInTemplate)
{
    show_page("new");
    until_widget("filetab.new.blank");
    keep_screenshot("new");
    std::size_t expected = open_documents();
    for (std::string_view name : {"blank", "sample", "letter", "resume", "report"}) {
        SCOPED_TRACE(std::string(name));
        show_page("new");
        ASSERT_TRUE(click_widget("filetab.new." + std::string(name)));
        ++expected;
        poll_until([&] { return json::Value(static_cast<std::uint64_t>(open_documents())); },
                   [&](const json::Value& n) { return n.as_u64() == expected; });
        EXPECT_EQ(open_documents(), expected);
        EXPECT_FALSE(file_tab_open());
        const json::Value text = run("document.text");
        if (name == "blank")
            EXPECT_EQ(*text.get("text"), json::Value(""));
        else
            EXPECT_FALSE(text.get("text")->str().empty());
    }
}

}
}
