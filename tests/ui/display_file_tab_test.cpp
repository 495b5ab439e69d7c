// The File tab on a virtual display: the whole program driven through its control channel. Home
// lists the recent documents of the settings folder and opens them into tabs, the New page makes
// a document from each built-in template, Save As and Export write the chosen formats, the Print
// page previews the pages the PDF export draws, Info edits the core properties undoably, and the
// recent list survives a restart. Every page is kept as a screenshot at 1440 px.

#include "display_driven_fixtures.h"
#include "picture_compare.h"

#include "json/value.h"
#include "render/picture.h"
#include "test_paths.h"
#include "ui/frame/desktop_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace calvera::ui {
namespace {

using namespace display_driven_fixtures;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

fs::path shots_folder()
{
    const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_file_tab";
    fs::create_directories(folder);
    return folder;
}

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool enabled = false;
    bool checked = false;
    [[nodiscard]] float cx() const { return x + w / 2; }
    [[nodiscard]] float cy() const { return y + h / 2; }
};

std::vector<std::uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int run_quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class FileTabDesktop : public DrivenDesktop {
protected:
    std::vector<std::pair<std::string, std::string>> more_env() override
    {
        std::string answers;
        for (const std::string& a : dialog_answers())
            answers += (answers.empty() ? "" : "\n") + a;
        // The gallery keeps its favourites in the data folder: the test's own, not the user's.
        std::vector<std::pair<std::string, std::string>> env = {{"XDG_DATA_HOME", (home / "data").string()}};
        if (!answers.empty())
            env.emplace_back(std::string(kScriptedFileDialogsVariable), answers);
        return env;
    }
    virtual std::vector<std::string> dialog_answers() { return {}; }

    void SetUp() override
    {
        DrivenDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        request("ui.resize", json::Value::object({{"width", 1440}, {"height", 900}}));
        poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
            const json::Value* w = r.get("result") ? r.get("result")->get("window") : nullptr;
            return w && w->at(0) && w->at(0)->as_f64() == 1440.0;
        });
    }

    void TearDown() override
    {
        // What the program said before a failure is the first thing to read.
        if (HasFailure() && !home.empty()) {
            const std::string said = testing::read_whole((home / "child.err").string());
            std::cerr << said.substr(said.size() > 6000 ? said.size() - 6000 : 0) << "\n";
        }
        DrivenDesktop::TearDown();
    }

    json::Value inspect() { return request("ui.inspect", json::Value::object({{"texts", true}, {"widgets", true}})); }

    json::Value run(std::string_view command, json::Value params = json::Value::object())
    {
        const json::Value reply = request("engine.execute",
                                          json::Value::object({{"command", std::string(command)}, {"params", std::move(params)}}));
        EXPECT_TRUE(reply.get("result")) << command << ": " << reply.to_compact().substr(0, 300);
        return reply.get("result") ? *reply.get("result") : json::Value();
    }

    json::Value file_tab()
    {
        const json::Value recent = run("ui.recent");
        return recent.get("fileTab") ? *recent.get("fileTab") : json::Value();
    }

    void show_page(std::string_view page)
    {
        run("ui.backstage", json::Value::object({{"value", true}, {"page", std::string(page)}}));
    }

    static bool has_text(const json::Value& report, std::string_view text)
    {
        const json::Value* texts = report.get("result") ? report.get("result")->get("texts") : nullptr;
        if (!texts || !texts->is_array())
            return false;
        const auto& all = *texts->as_array();
        return std::any_of(all.begin(), all.end(), [&](const json::Value& t) { return t.is_string() && t.str() == text; });
    }

    static std::optional<Box> widget(const json::Value& report, std::string_view id)
    {
        const json::Value* widgets = report.get("result") ? report.get("result")->get("widgets") : nullptr;
        if (!widgets || !widgets->is_array())
            return std::nullopt;
        for (const json::Value& w : *widgets->as_array()) {
            if (w.get("id") && w.get("id")->is_string() && w.get("id")->str() == id) {
                const json::Value* r = w.get("rect");
                auto at = [&](std::size_t i) { return static_cast<float>(r->at(i)->as_f64().value_or(0)); };
                return Box{at(0), at(1), at(2), at(3), *w.get("enabled") == json::Value(true),
                           w.get("checked") && *w.get("checked") == json::Value(true)};
            }
        }
        return std::nullopt;
    }

    // Waits for a frame that drew the widget, and returns it.
    std::optional<Box> until_widget(std::string_view id)
    {
        return widget(poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, id).has_value(); }),
                      id);
    }

    json::Value until_drawn(const std::string& text)
    {
        return poll_until([&] { return inspect(); }, [&](const json::Value& r) { return has_text(r, text); });
    }

    void click(const Box& b)
    {
        request("ui.click", json::Value::object({{"x", b.cx()}, {"y", b.cy()}}));
    }

    // A menu is laid out, unseen, in the frame that opens it: its entries answer from the next ones.
    static void settle_popup() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

    // Opens the menu under `trigger` and picks `entry`, again when the pick did not take (a click that
    // came while the menu was still being laid out), until `done` holds for the drawn page.
    template <typename Done>
    json::Value pick_from_menu(std::string_view trigger, std::string_view entry, Done done)
    {
        json::Value page;
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!click_widget(trigger))
                continue;
            settle_popup();
            if (!click_widget(entry))
                continue;
            page = poll_until([&] { return inspect(); }, done);
            if (done(page))
                break;
        }
        return page;
    }

    // Wheels the page back until the widget stands below the title bar.
    void scroll_back_to(std::string_view id)
    {
        for (int turn = 0; turn < 20; ++turn) {
            const auto b = until_widget(id);
            if (!b || b->y > 60)
                return;
            request("ui.wheel", json::Value::object({{"x", b->cx()}, {"y", 450}, {"dy", 120}}));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    }

    // Wheels the page until the widget stands above the status bar.
    void scroll_to(std::string_view id)
    {
        for (int turn = 0; turn < 20; ++turn) {
            const auto b = until_widget(id);
            if (!b || b->y + b->h < 840)
                return;
            request("ui.wheel", json::Value::object({{"x", b->cx()}, {"y", 450}, {"dy", -120}}));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    }

    bool click_widget(std::string_view id)
    {
        const auto b = until_widget(id);
        if (!b)
            return false;
        click(*b);
        return true;
    }

    std::string keep_screenshot(const std::string& name)
    {
        const std::string path = (shots_folder() / (name + ".png")).string();
        EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", path}})).get("result")) << name;
        return path;
    }

    std::size_t open_documents()
    {
        const json::Value tabs = run("ui.documents");
        const json::Value* docs = tabs.get("documents");
        return docs && docs->is_array() ? docs->as_array()->size() : 0;
    }

    bool file_tab_open()
    {
        const json::Value tab = file_tab();
        return tab.get("open") && *tab.get("open") == json::Value(true);
    }

    // Ends the program as a user would, so it writes its settings, and starts it again on the
    // same settings folder; or kills it, as a crash would.
    void restart(bool crash = false)
    {
        if (crash) {
            client.reset();
            ::kill(child->pid(), SIGKILL);
        } else {
            request("app.quit", json::Value::object({{"force", true}}));
        }
        ASSERT_TRUE(child->wait(std::chrono::seconds(30)));
        client.reset();
        child.reset();
        auto env = testing::current_environment();
        env = testing::with_env(env, "DISPLAY", xvfb.display());
        env = testing::with_env(env, "XDG_CONFIG_HOME", home.string());
        env = testing::with_env(env, "LC_ALL", "en_US.UTF-8");
        port = testing::free_port();
        child.emplace(std::vector<std::string>{kBinary, "--control", std::to_string(port)}, env, home.string());
        ASSERT_TRUE(child->started());
        key_file = home / "calvera" / ("control-key.local-" + std::to_string(port));
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(key_file) || fs::file_size(key_file) < 64) {
            ASSERT_FALSE(child->wait(milliseconds(50))) << "calvera ended early";
            ASSERT_LT(std::chrono::steady_clock::now(), give_up);
        }
        client.emplace(port);
        ASSERT_TRUE(client->connected());
        const std::string key = testing::read_whole(key_file.string());
        call(R"({"id": 1, "method": "auth", "params": {"key": ")" + key + "\"}}");
        request("ui.resize", json::Value::object({{"width", 1440}, {"height", 900}}));
    }

    void save_document(std::string_view template_name, const fs::path& path)
    {
        run("file.new", json::Value::object({{"template", std::string(template_name)}}));
        run("file.saveAs", json::Value::object({{"path", path.string()}}));
    }

    // Saves a document of each built-in template under its name in the home folder and waits
    // until Recent work lists them all.
    void save_recent_documents(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            save_document(name, home / (std::string(name) + ".docx"));
        poll_until([&] { return run("ui.recent"); }, [&](const json::Value& r) {
            return r.get("entries") && r.get("entries")->as_array()->size() == names.size();
        });
    }
};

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

std::vector<std::string> selected_keys(const json::Value& recent)
{
    std::vector<std::string> keys;
    if (const json::Value* selected = recent.get("selected"); selected && selected->is_array()) {
        for (const json::Value& k : *selected->as_array())
            keys.emplace_back(k.str());
    }
    return keys;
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

TEST_F(FileTabDesktop, TheTemplateGalleryNarrowsByGroupKeepsFavouritesAndCreates)
{
    show_page("new");
    json::Value page = until_drawn("Choose a template or start with a blank document.");
    // The tree counts the six built-in templates: three in business, two in people, one in finance.
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.gallery.node.super:business").has_value(); });
    ASSERT_TRUE(widget(page, "filetab.gallery.node.all"));
    EXPECT_TRUE(widget(page, "filetab.gallery.node.all")->checked);
    for (const char* id : {"C01-01", "C02-01", "C03-01", "C06-01", "C07-01", "C08-01"})
        EXPECT_TRUE(widget(page, std::string("filetab.gallery.card.") + id)) << id;
    EXPECT_FALSE(widget(page, "filetab.gallery.node.user"));
    EXPECT_FALSE(widget(page, "filetab.gallery.node.cat:C01"));

    // Business opens into its categories and holds its three templates only.
    click(*widget(page, "filetab.gallery.node.super:business"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto c = widget(r, "filetab.gallery.node.cat:C01");
        return c && !widget(r, "filetab.gallery.card.C06-01");
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.node.super:business")->checked);
    EXPECT_TRUE(widget(page, "filetab.gallery.card.C02-01"));
    EXPECT_FALSE(widget(page, "filetab.gallery.card.C08-01"));
    // A category narrows further.
    click(*widget(page, "filetab.gallery.node.cat:C02"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.gallery.card.C01-01"); });
    ASSERT_TRUE(widget(page, "filetab.gallery.card.C02-01"));

    // A card shows its details; the favourite is kept in the gallery's file and listed under Favourites.
    click(*widget(page, "filetab.gallery.card.C02-01"));
    ASSERT_TRUE(click_widget("filetab.gallery.favourite"));
    page = until_drawn("Remove from favourites");
    keep_screenshot("new-gallery");
    const fs::path prefs = home / "data" / "Norvel" / "NorvelCalvera" / "templates" / "template-gallery.json";
    EXPECT_NE(testing::read_whole(prefs.string()).find("C02-01"), std::string::npos);
    ASSERT_TRUE(click_widget("filetab.gallery.node.favourites"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto f = widget(r, "filetab.gallery.node.favourites");
        return f && f->checked && !widget(r, "filetab.gallery.card.C01-01");
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.card.C02-01"));
    EXPECT_FALSE(widget(page, "filetab.gallery.card.C06-01"));

    // In Arabic the tree stands at the right and the Left arrow opens a group.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto tree = widget(r, "filetab.gallery.node.all"), card = widget(r, "filetab.gallery.card.C02-01");
        return tree && card && tree->x > card->x;
    });
    scroll_to("filetab.gallery.node.super:people");  // the rail above the columns takes a row
    ASSERT_TRUE(click_widget("filetab.gallery.node.super:people"));  // opens it
    ASSERT_TRUE(until_widget("filetab.gallery.node.cat:C06"));
    request("ui.key", json::Value::object({{"key", "ArrowRight"}}));  // closes it in Arabic
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.gallery.node.super:people") && !widget(r, "filetab.gallery.node.cat:C06");
    });
    EXPECT_FALSE(widget(page, "filetab.gallery.node.cat:C06"));
    request("ui.key", json::Value::object({{"key", "ArrowLeft"}}));  // and opens it again
    ASSERT_TRUE(until_widget("filetab.gallery.node.cat:C06"));
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("new-gallery-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));

    // Create makes a document from the chosen template and leaves the File tab; with local feedback
    // on, the use is counted in the data folder's store.
    run("ui.feedback.enable", json::Value::object({{"value", true}}));
    const std::size_t before = open_documents();
    ASSERT_TRUE(click_widget("filetab.gallery.card.C06-01"));
    // The button moves with the length of the details: wait for the chosen card's.
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto card = widget(r, "filetab.gallery.card.C06-01");
        return card && card->checked && has_text(r, "Add to favourites");
    });
    ASSERT_TRUE(click_widget("filetab.gallery.create"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_FALSE(file_tab_open());
    EXPECT_GE(open_documents(), before);
    const std::string made = run("document.inspect").to_compact();
    EXPECT_GT(made.size(), 200u);
    EXPECT_NE(testing::read_whole(prefs.string()).find("C06-01"), std::string::npos);  // now a recent template
    const std::string counts = testing::read_whole((home / "data/Norvel/NorvelCalvera/feedback.json").string());
    EXPECT_NE(counts.find(R"("template\tC06-01.en")"), std::string::npos) << counts;
}

// The rail above the gallery narrows the cards as the tree does; the palette is chosen from the
// swatches or from the list beside the options, kept in the user's preference, and mirrored with
// the rest of the page in Arabic.
TEST_F(FileTabDesktop, TheGalleryRailAndPaletteChoosersNarrowAndRecolour)
{
    show_page("new");
    json::Value page = until_drawn("Choose a template or start with a blank document.");
    // Four fixed buttons, then one per group; all templates is lit at first.
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.gallery.rail.4").has_value(); });
    ASSERT_TRUE(widget(page, "filetab.gallery.rail.0"));
    EXPECT_TRUE(widget(page, "filetab.gallery.rail.0")->checked);
    EXPECT_LT(widget(page, "filetab.gallery.rail.0")->x, widget(page, "filetab.gallery.rail.4")->x);
    EXPECT_NEAR(widget(page, "filetab.gallery.rail.0")->w, 32 * 4.0 / 3.0, 1);
    // The fifth button is the business group: its templates only, and the tree follows.
    ASSERT_TRUE(click_widget("filetab.gallery.rail.4"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto b = widget(r, "filetab.gallery.rail.4");
        return b && b->checked && !widget(r, "filetab.gallery.card.C06-01");
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.node.super:business")->checked);
    EXPECT_TRUE(widget(page, "filetab.gallery.card.C03-01"));
    EXPECT_FALSE(widget(page, "filetab.gallery.rail.0")->checked);

    // The report's swatches: the template's own colours are chosen until another is clicked.
    ASSERT_TRUE(click_widget("filetab.gallery.card.C03-01"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto t = widget(r, "filetab.gallery.palette.template");
        return t && t->checked;
    });
    for (const char* id : {"template", "black-white", "ink-saving", "corporate-blue", "green", "burgundy", "teal",
                           "sand-gold", "purple", "slate"})
        EXPECT_TRUE(widget(page, std::string("filetab.gallery.palette.") + id)) << id;
    // The swatches close the details, under the picture.
    EXPECT_GT(widget(page, "filetab.gallery.palette.template")->y, widget(page, "filetab.gallery.preview")->y);
    scroll_to("filetab.gallery.palette.burgundy");
    page = inspect();
    // Two rows of five: burgundy starts the second row under the template swatch.
    const auto first = widget(page, "filetab.gallery.palette.template"), sixth = widget(page, "filetab.gallery.palette.burgundy");
    EXPECT_NEAR(first->x, sixth->x, 1);
    EXPECT_GT(sixth->y, first->y + first->h - 1);
    ASSERT_TRUE(click_widget("filetab.gallery.palette.green"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto g = widget(r, "filetab.gallery.palette.green");
        return g && g->checked && has_text(r, "Green");
    });
    EXPECT_FALSE(widget(page, "filetab.gallery.palette.template")->checked);
    const fs::path palette_file = home / "data" / "Norvel" / "NorvelCalvera" / "templates" / "template-palette.json";
    EXPECT_NE(testing::read_whole(palette_file.string()).find("\"green\""), std::string::npos);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("new-gallery-palette");

    // The list beside the options takes the choice too, and closes.
    scroll_back_to("filetab.gallery.palette");
    page = pick_from_menu("filetab.gallery.palette", "filetab.gallery.paletteMenu.teal", [&](const json::Value& r) {
        const auto t = widget(r, "filetab.gallery.palette.teal");
        return t && t->checked;
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.palette.teal")->checked);
    EXPECT_NE(testing::read_whole(palette_file.string()).find("\"teal\""), std::string::npos);
    ASSERT_TRUE(click_widget("filetab.gallery.palette"));
    settle_popup();
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.gallery.paletteMenu.slate").has_value(); });
    const auto row = widget(page, "filetab.gallery.paletteMenu.teal");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->checked);
    EXPECT_NEAR(row->h, 32 * 4.0 / 3.0, 1);
    EXPECT_GE(row->w, 210 * 4.0 / 3.0 - 1);
    keep_screenshot("new-gallery-palette-menu");
    // Picking the current palette again only closes the list (Escape would leave the File tab).
    ASSERT_TRUE(click_widget("filetab.gallery.paletteMenu.teal"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.gallery.paletteMenu.slate"); });

    // In Arabic the rail starts at the right, the first swatch of a row stands at the right, and
    // the palette's Arabic name shows.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto all = widget(r, "filetab.gallery.rail.0"), group = widget(r, "filetab.gallery.rail.4");
        const auto t = widget(r, "filetab.gallery.palette.template"), g = widget(r, "filetab.gallery.palette.green");
        return all && group && t && g && all->x > group->x && t->x > g->x;
    });
    // The texts of a report are those of the frame before its widgets: wait for the name itself.
    EXPECT_TRUE(has_text(until_drawn("أخضر مزرق"), "أخضر مزرق"));
    ASSERT_TRUE(click_widget("filetab.gallery.palette"));
    settle_popup();
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.gallery.paletteMenu.slate").has_value(); });
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("new-gallery-palette-menu-ar");
    ASSERT_TRUE(click_widget("filetab.gallery.paletteMenu.teal"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.gallery.paletteMenu.slate"); });
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("new-gallery-palette-ar");
    EXPECT_TRUE(file_tab_open());
    run("ui.language", json::Value::object({{"value", "en"}}));
}

// Every template the catalogue installs makes its document from the gallery, in the interface's
// language: the English interface gets the English variant, the Arabic one the Arabic variant.
TEST_F(FileTabDesktop, TheGalleryMakesADocumentFromEachCatalogueTemplateInTheInterfacesLanguage)
{
    std::vector<std::pair<std::string, json::Value>> sources;
    for (const auto& e : fs::directory_iterator(fs::path(CALVERA_SOURCE_DIR) / "data" / "templates")) {
        if (e.path().extension() != ".json")
            continue;
        auto source = json::parse(testing::read_whole(e.path().string()));
        ASSERT_TRUE(source) << e.path();
        sources.emplace_back(std::string(source->get("template")->get("id")->str()), std::move(*source));
    }
    ASSERT_EQ(sources.size(), 6u);
    for (const char* language : {"en", "ar"}) {
        run("ui.language", json::Value::object({{"value", language}}));
        for (const auto& [id, source] : sources) {
            SCOPED_TRACE(id + " " + language);
            show_page("new");
            ASSERT_TRUE(until_widget("filetab.gallery.card." + id));
            ASSERT_TRUE(click_widget("filetab.gallery.card." + id));
            poll_until([&] { return inspect(); }, [&](const json::Value& r) {
                const auto card = widget(r, "filetab.gallery.card." + id);
                return card && card->checked && widget(r, "filetab.gallery.create");
            });
            const std::size_t before = open_documents();
            ASSERT_TRUE(click_widget("filetab.gallery.create"));
            poll_until([&] { return file_tab(); },
                       [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
            EXPECT_EQ(open_documents(), before + 1);
            const std::string text(run("document.text").get("text")->str());
            const std::string first((*(*source.get(language)->as_array())[0].as_array())[1].str());
            EXPECT_TRUE(text.starts_with(first)) << text.substr(0, 80);
        }
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
}

// The command row's choices reach the new document: Letter turned to landscape on the report; the
// language filter narrows the cards to the templates with such a variant.
TEST_F(FileTabDesktop, TheGalleryOptionsChooseThePageAndNarrowTheCardsByLanguage)
{
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C03-01"));
    ASSERT_TRUE(click_widget("filetab.gallery.card.C03-01"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto card = widget(r, "filetab.gallery.card.C03-01");
        return card && card->checked;
    });
    ASSERT_TRUE(click_widget("filetab.gallery.pageSize"));
    ASSERT_TRUE(until_widget("filetab.gallery.pageSize.Letter"));
    settle_popup();
    keep_screenshot("new-gallery-page-size");
    ASSERT_TRUE(click_widget("filetab.gallery.pageSize.Letter"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.gallery.pageSize.Letter"); });
    ASSERT_TRUE(click_widget("filetab.gallery.orientation"));
    until_drawn("Landscape");
    // The built-in templates carry no example documents.
    json::Value page = inspect();
    ASSERT_TRUE(widget(page, "filetab.gallery.example"));
    EXPECT_FALSE(widget(page, "filetab.gallery.example")->enabled);
    ASSERT_TRUE(click_widget("filetab.gallery.create"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    const std::string made = run("document.inspect").to_compact();
    EXPECT_NE(made.find("\"pageW\":792"), std::string::npos) << made.substr(0, 400);
    EXPECT_NE(made.find("\"landscape\":true"), std::string::npos);

    // Every built-in template has an Arabic variant and none a bilingual one.
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C01-01"));
    page = pick_from_menu("filetab.gallery.language", "filetab.gallery.language.bi", [&](const json::Value& r) {
        const auto b = widget(r, "filetab.gallery.language");
        return b && b->checked && !widget(r, "filetab.gallery.card.C01-01");
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.language") && widget(page, "filetab.gallery.language")->checked);
    EXPECT_FALSE(widget(page, "filetab.gallery.card.C01-01"));
    page = pick_from_menu("filetab.gallery.language", "filetab.gallery.language.ar",
                          [&](const json::Value& r) { return widget(r, "filetab.gallery.card.C01-01").has_value(); });
    EXPECT_TRUE(widget(page, "filetab.gallery.card.C01-01"));
    page = pick_from_menu("filetab.gallery.language", "filetab.gallery.language.all", [&](const json::Value& r) {
        const auto b = widget(r, "filetab.gallery.language");
        return b && !b->checked;
    });
    EXPECT_FALSE(widget(page, "filetab.gallery.language")->checked);
}

TEST_F(FileTabDesktop, TheGalleryBrandsALetterAndRefusesATemplateWithoutControls)
{
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C01-01"));
    auto choose = [&](const std::string& id) {
        ASSERT_TRUE(click_widget("filetab.gallery.card." + id));
        poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto card = widget(r, "filetab.gallery.card." + id);
            return card && card->checked;
        });
    };
    choose("C01-01");
    ASSERT_TRUE(click_widget("filetab.gallery.branding"));
    ASSERT_TRUE(until_widget("filetab.template.branding.companyName"));
    auto type_into = [&](std::string_view field, std::string_view text) {
        scroll_to("filetab.template.branding." + std::string(field));
        ASSERT_TRUE(click_widget("filetab.template.branding." + std::string(field)));
        poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto f = widget(r, "filetab.template.branding." + std::string(field));
            return f && f->checked;
        });
        request("ui.text", json::Value::object({{"text", std::string(text)}}));
    };
    type_into("companyName", "Qamar Press");
    type_into("contactDetails", "+966 11 000 0000");
    until_drawn("Branding fields require matching template controls.");
    std::this_thread::sleep_for(milliseconds(100));
    keep_screenshot("new-gallery-branding");
    const std::size_t before = open_documents();
    ASSERT_TRUE(click_widget("filetab.gallery.create"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_EQ(open_documents(), before + 1);
    const std::string text(run("document.text").get("text")->str());
    EXPECT_NE(text.find("Qamar Press"), std::string::npos) << text;
    EXPECT_NE(text.find("+966 11 000 0000"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sender organisation"), std::string::npos) << text;

    // The values stay in the gallery; the report has no control to take them.
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C03-01"));
    choose("C03-01");
    ASSERT_TRUE(click_widget("filetab.gallery.create"));
    json::Value page = until_drawn("Branding fields require matching template controls.");
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_TRUE(file_tab_open());
    EXPECT_EQ(open_documents(), before + 1);
    keep_screenshot("new-gallery-branding-refused");
}

TEST_F(FileTabDesktop, TheGallerySearchNarrowsTheNodesTemplates)
{
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C01-01"));
    auto cards = [](const json::Value& r) {
        std::vector<std::string> out;
        for (const json::Value& w : *r.get("result")->get("widgets")->as_array()) {
            const std::string id(w.get("id")->str());
            if (id.rfind("filetab.gallery.card.", 0) == 0)
                out.push_back(id.substr(21));
        }
        return out;
    };
    // The invoice alone matches.
    ASSERT_TRUE(click_widget("filetab.gallery.search"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto f = widget(r, "filetab.gallery.search");
        return f && f->checked;
    });
    request("ui.text", json::Value::object({{"text", "invoice"}}));
    json::Value page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return cards(r).size() == 1; });
    EXPECT_EQ(cards(page), (std::vector<std::string>{"C08-01"}));
    keep_screenshot("new-gallery-search");
    // The search keeps to the chosen node: Favourites holds none of it.
    ASSERT_TRUE(click_widget("filetab.gallery.node.favourites"));
    EXPECT_TRUE(has_text(until_drawn("No matching templates."), "No matching templates."));
    // An Arabic word finds the same template.
    ASSERT_TRUE(click_widget("filetab.gallery.node.all"));
    ASSERT_TRUE(click_widget("filetab.gallery.search"));
    request("ui.key", json::Value::object({{"key", "End"}}));
    for (int i = 0; i < 7; ++i)
        request("ui.key", json::Value::object({{"key", "Backspace"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return cards(r).size() == 6; });
    EXPECT_EQ(cards(page).size(), 6u);
    request("ui.text", json::Value::object({{"text", "\u0641\u0627\u062a\u0648\u0631\u0629"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return cards(r).size() == 1; });
    EXPECT_EQ(cards(page), (std::vector<std::string>{"C08-01"}));
}

class FileTabSaving : public FileTabDesktop {
protected:
    std::vector<std::string> dialog_answers() override
    {
        return {"path:" + (saving_home() / "saved.odt").string(), "path:" + (saving_home() / "exported.pdf").string(),
                "path:" + (saving_home() / "printed.pdf").string()};
    }
    // The fixture's folder, known before SetUp makes it.
    static fs::path saving_home() { return fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid())); }
};

TEST_F(FileTabSaving, SaveAsWritesTheChosenFormatAndExportWritesACleanPdf)
{
    run("file.new", json::Value::object({{"template", "letter"}}));
    show_page("saveAs");
    until_widget("filetab.saveAs.odt");
    keep_screenshot("save-as");
    ASSERT_TRUE(click_widget("filetab.saveAs.odt"));
    poll_until([&] { return json::Value(fs::exists(home / "saved.odt")); }, [](const json::Value& v) { return v == json::Value(true); });
    ASSERT_TRUE(fs::exists(home / "saved.odt"));
    const std::vector<std::uint8_t> odt = read_bytes(home / "saved.odt");
    const std::string head(odt.begin(), odt.begin() + std::min<std::size_t>(odt.size(), 100));
    EXPECT_TRUE(head.starts_with("PK"));
    EXPECT_NE(head.find("application/vnd.oasis.opendocument.text"), std::string::npos);

    show_page("export");
    until_widget("filetab.export.pdf-bilevel");
    keep_screenshot("export");
    ASSERT_TRUE(click_widget("filetab.export.pdf"));
    poll_until([&] { return json::Value(fs::exists(home / "exported.pdf") && fs::file_size(home / "exported.pdf") > 0); },
               [](const json::Value& v) { return v == json::Value(true); });
    ASSERT_TRUE(fs::exists(home / "exported.pdf"));
    EXPECT_EQ(run_quietly("qpdf --check '" + (home / "exported.pdf").string() + "'"), 0);

    // Printing to a PDF takes the Print page's choices: the odd pages of a two-page document.
    run("file.new", json::Value::object({{"template", "sample"}}));
    show_page("print");
    ASSERT_TRUE(click_widget("filetab.print.parity.1"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const json::Value* widgets = r.get("result") ? r.get("result")->get("widgets") : nullptr;
        return widgets && widgets->to_compact().find(R"("checked":true,"enabled":true,"id":"filetab.print.parity.1")") != std::string::npos;
    });
    ASSERT_TRUE(click_widget("filetab.print.pdf"));
    const fs::path printed = home / "printed.pdf";
    poll_until([&] { return json::Value(fs::exists(printed) && fs::file_size(printed) > 0); },
               [](const json::Value& v) { return v == json::Value(true); });
    ASSERT_TRUE(fs::exists(printed));
    EXPECT_EQ(run_quietly("qpdf --check '" + printed.string() + "'"), 0);
    const json::Value info = run("file.info");
    const std::uint64_t pages = info.get("pages")->as_u64().value_or(0);
    ASSERT_GE(pages, 2u);
    const std::string count_file = (home / "count.txt").string();
    ASSERT_EQ(std::system(("qpdf --show-npages '" + printed.string() + "' > '" + count_file + "'").c_str()), 0);
    EXPECT_EQ(std::stoul(testing::read_whole(count_file)), (pages + 1) / 2);
}

TEST_F(FileTabDesktop, PrintPreviewShowsThePagesThePdfExportDraws)
{
    run("file.new", json::Value::object({{"template", "report"}}));
    const fs::path pdf = home / "print.pdf";
    run("file.exportPdf", json::Value::object({{"path", pdf.string()}}));
    ASSERT_TRUE(fs::exists(pdf));
    show_page("print");
    const json::Value ready = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto page = widget(r, "filetab.print.page1");
        return page && page->enabled;
    });
    const auto page = widget(ready, "filetab.print.page1");
    ASSERT_TRUE(page && page->enabled) << "the preview never arrived";
    std::this_thread::sleep_for(milliseconds(200));
    const std::string shot = keep_screenshot("print");
    const auto screen = render::decode_picture(read_bytes(shot), {});
    ASSERT_TRUE(screen);

    // The first page of the PDF at the preview's pixel size.
    const auto w = static_cast<int>(std::lround(page->w)), h = static_cast<int>(std::lround(page->h));
    const fs::path raster = home / "page";
    ASSERT_EQ(run_quietly("pdftocairo -png -singlefile -f 1 -l 1 -scale-to-x " + std::to_string(w) + " -scale-to-y " +
                          std::to_string(h) + " '" + pdf.string() + "' '" + raster.string() + "'"),
              0);
    const auto expected = render::decode_picture(read_bytes(raster.string() + ".png"), {});
    ASSERT_TRUE(expected);
    EXPECT_LE(std::abs(static_cast<int>(expected->width) - w), 1);
    EXPECT_LE(std::abs(static_cast<int>(expected->height) - h), 1);

    render::DecodedPicture shown;
    shown.width = static_cast<std::uint32_t>(w);
    shown.height = static_cast<std::uint32_t>(h);
    shown.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    const int x0 = static_cast<int>(std::lround(page->x)), y0 = static_cast<int>(std::lround(page->y));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w * 4; ++x)
            shown.rgba[(static_cast<std::size_t>(y) * w) * 4 + x] =
                screen->rgba[(static_cast<std::size_t>(y0 + y) * screen->width + x0) * 4 + x];
    }
    const testing_pictures::Difference d = testing_pictures::compare_within_a_pixel(shown, *expected, 64);
    // Text edges are smoothed a little differently by the two rasterisers; anything more is a
    // different page.
    EXPECT_LT(static_cast<double>(d.off) / static_cast<double>(d.total), 0.005) << d.off << " of " << d.total;
}

// The orientation choice turns the previewed pages as it turns the printed ones, and back.
TEST_F(FileTabDesktop, ThePrintOrientationTurnsThePreviewedPages)
{
    run("file.new", json::Value::object({{"template", "report"}}));
    show_page("print");
    const auto first_page = [&](bool wide) {
        const json::Value r = poll_until([&] { return inspect(); }, [&](const json::Value& report) {
            const auto page = widget(report, "filetab.print.page1");
            return page && page->enabled && (page->w > page->h) == wide;
        });
        return widget(r, "filetab.print.page1");
    };
    const auto upright = first_page(false);
    ASSERT_TRUE(upright);
    EXPECT_LT(upright->w, upright->h);
    EXPECT_TRUE(until_widget("filetab.print.orientation.auto")->checked);

    ASSERT_TRUE(click_widget("filetab.print.orientation.landscape"));
    const auto turned = first_page(true);
    ASSERT_TRUE(turned) << "the preview never turned";
    EXPECT_GT(turned->w, turned->h);
    EXPECT_NEAR(turned->w / turned->h, upright->h / upright->w, 0.02);
    EXPECT_TRUE(until_widget("filetab.print.orientation.landscape")->checked);
    std::this_thread::sleep_for(milliseconds(200));
    keep_screenshot("print-landscape");

    run("ui.language", json::Value::object({{"value", "ar"}}));
    until_drawn("اتجاه تلقائي");
    std::this_thread::sleep_for(milliseconds(200));
    keep_screenshot("print-landscape-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));

    ASSERT_TRUE(click_widget("filetab.print.orientation.portrait"));
    ASSERT_TRUE(first_page(false));
}

// The previewed page is fitted into its pane; Zoom In and Zoom Out step by a tenth from the zoom
// rounded to one decimal, the page growing and shrinking with it, and One Page fits it again.
TEST_F(FileTabDesktop, ThePrintPreviewZoomsInAndOutAndBackToOnePage)
{
    run("file.new", json::Value::object({{"template", "report"}}));
    show_page("print");
    struct Shown {
        int percent = -1;
        Box page;
    };
    const auto shown = [&](const json::Value& r) -> std::optional<Shown> {
        const auto page = widget(r, "filetab.print.page1");
        const json::Value* widgets = r.get("result") ? r.get("result")->get("widgets") : nullptr;
        if (!page || !page->enabled || !widgets || !widgets->is_array())
            return std::nullopt;
        for (const json::Value& w : *widgets->as_array()) {
            const std::string id = w.get("id") && w.get("id")->is_string() ? std::string(w.get("id")->str()) : std::string();
            if (id.starts_with("filetab.print.zoom:"))
                return Shown{std::atoi(id.c_str() + std::strlen("filetab.print.zoom:")), *page};
        }
        return std::nullopt;
    };
    const auto until_shown = [&](const std::function<bool(int)>& accept) {
        return shown(poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto s = shown(r);
            return s && accept(s->percent);
        }));
    };
    const auto fitted = until_shown([](int) { return true; });
    ASSERT_TRUE(fitted) << "the preview never arrived";
    // Fitted: the page stands just above the navigation bar.
    const auto previous = until_widget("filetab.print.previous");
    ASSERT_TRUE(previous);
    const float below = previous->y - (fitted->page.y + fitted->page.h);
    EXPECT_GE(below, 0);
    EXPECT_LE(below, 40);

    ASSERT_TRUE(click_widget("filetab.print.zoomIn"));
    const auto larger = until_shown([&](int p) { return p > fitted->percent; });
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->percent % 10, 0);
    EXPECT_LE(larger->percent, fitted->percent + 15);
    EXPECT_NEAR(larger->page.w / fitted->page.w, double(larger->percent) / fitted->percent, 0.02);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("print-preview-zoomed");

    ASSERT_TRUE(click_widget("filetab.print.onePage"));
    const auto again = until_shown([&](int p) { return p == fitted->percent; });
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->page.w, fitted->page.w, 1);
    ASSERT_TRUE(click_widget("filetab.print.zoomOut"));
    const auto smaller = until_shown([&](int p) { return p < fitted->percent; });
    ASSERT_TRUE(smaller);
    EXPECT_EQ(smaller->percent % 10, 0);
    EXPECT_GE(smaller->percent, fitted->percent - 15);
}

TEST_F(FileTabDesktop, InfoEditsTheCorePropertiesInOneUndoStepPerField)
{
    run("file.new", json::Value::object({{"template", "letter"}}));
    show_page("info");
    const auto title = until_widget("filetab.info.title");
    ASSERT_TRUE(title);
    click(*title);
    for (std::string_view c : {"A", "b", "c"}) {
        request("ui.text", json::Value::object({{"text", std::string(c)}}));
        poll_until([&] { return run("file.info"); }, [&](const json::Value& r) {
            const json::Value* t = r.get("properties") ? r.get("properties")->get("title") : nullptr;
            return t && t->is_string() && t->str().ends_with(c);
        });
    }
    json::Value info = run("file.info");
    ASSERT_TRUE(info.get("properties")) << info.to_compact();
    EXPECT_EQ(*info.get("properties")->get("title"), json::Value("Abc"));
    keep_screenshot("info");

    // The subject field starts a step of its own.
    click(*until_widget("filetab.info.subject"));
    request("ui.text", json::Value::object({{"text", "S"}}));
    poll_until([&] { return run("file.info"); }, [&](const json::Value& r) {
        const json::Value* t = r.get("properties") ? r.get("properties")->get("subject") : nullptr;
        return t && t->is_string() && t->str() == "S";
    });
    run("edit.undo");
    info = run("file.info");
    EXPECT_EQ(*info.get("properties")->get("title"), json::Value("Abc"));
    run("edit.undo");
    info = run("file.info");
    const json::Value* restored = info.get("properties")->get("title");
    EXPECT_TRUE(!restored || restored->is_null() || *restored == json::Value("")) << info.to_compact();
}

TEST_F(FileTabDesktop, SaveAsTemplateWritesAUserTemplateTheGalleryLists)
{
    run("file.new", json::Value::object({{"template", "letter"}}));
    show_page("saveAs");
    ASSERT_TRUE(until_widget("filetab.template.panel"));
    auto type_into = [&](std::string_view field, std::string_view text) {
        ASSERT_TRUE(click_widget("filetab.template." + std::string(field)));
        poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto f = widget(r, "filetab.template." + std::string(field));
            return f && f->checked;
        });
        request("ui.text", json::Value::object({{"text", std::string(text)}}));
    };
    // A name with spaces around it and a keyword list with empty pieces.
    type_into("name", "  Monthly letter  ");
    type_into("subject", "Correspondence");
    type_into("keywords", "invoice, , billing ,,");
    std::this_thread::sleep_for(milliseconds(100));
    keep_screenshot("save-as-template-form");
    ASSERT_TRUE(click_widget("filetab.template.save"));
    json::Value report = until_drawn("Template saved.");
    ASSERT_TRUE(has_text(report, "Template saved."));
    const fs::path user = home / "data" / "Norvel" / "NorvelCalvera" / "templates" / "user";
    ASSERT_TRUE(fs::exists(user / "Monthly letter.dotx"));
    const std::string sidecar = testing::read_whole((user / "Monthly letter.nvtpl.json").string());
    EXPECT_NE(sidecar.find("\"Monthly letter\""), std::string::npos) << sidecar;
    const auto keywords = json::parse(sidecar);
    ASSERT_TRUE(keywords && keywords->get("keywords")) << sidecar;
    EXPECT_EQ(keywords->get("keywords")->to_compact(), R"(["invoice","billing"])");
    // The saved file is a template package the program opens again.
    const auto bytes = read_bytes(user / "Monthly letter.dotx");
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 'P');
    EXPECT_EQ(bytes[1], 'K');
    keep_screenshot("save-as-template-saved");

    // The form starts afresh; a name with a slash is refused and nothing more is written.
    type_into("name", "a/b");
    ASSERT_TRUE(click_widget("filetab.template.save"));
    EXPECT_TRUE(has_text(until_drawn("Choose a simple template name without path separators."),
                         "Choose a simple template name without path separators."));
    // The refused name stays in the field; the same name as before is refused and the first one stays.
    ASSERT_TRUE(click_widget("filetab.template.name"));
    request("ui.key", json::Value::object({{"key", "End"}}));
    for (int i = 0; i < 3; ++i)
        request("ui.key", json::Value::object({{"key", "Backspace"}}));
    request("ui.text", json::Value::object({{"text", "Monthly letter"}}));
    ASSERT_TRUE(click_widget("filetab.template.save"));
    EXPECT_TRUE(has_text(until_drawn("User template or sidecar already exists"), "User template or sidecar already exists"));
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 2);

    // The gallery lists it under My templates and makes a document from it.
    show_page("new");
    ASSERT_TRUE(click_widget("filetab.gallery.node.user"));
    // Only the user's template is left once the node is chosen; its card moves there.
    const json::Value mine = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto node = widget(r, "filetab.gallery.node.user");
        return node && node->checked && widget(r, "filetab.gallery.card.user:Monthly letter.dotx") &&
               !widget(r, "filetab.gallery.card.C01-01");
    });
    ASSERT_TRUE(widget(mine, "filetab.gallery.card.user:Monthly letter.dotx"));
    click(*widget(mine, "filetab.gallery.card.user:Monthly letter.dotx"));
    report = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return has_text(r, "Correspondence"); });
    EXPECT_TRUE(has_text(report, "Correspondence"));
    EXPECT_TRUE(has_text(report, "Monthly letter"));
    // The gallery's own form opens under its heading, below the chosen template's picture.
    scroll_to("filetab.template.section");
    ASSERT_TRUE(click_widget("filetab.template.section"));
    ASSERT_TRUE(until_widget("filetab.template.name"));
    keep_screenshot("new-gallery-user-template");

    // In Arabic the panel stands at the right of the Save As page.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    show_page("saveAs");
    const auto panel = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto p = widget(r, "filetab.template.panel");
        const auto nav = widget(r, "filetab.nav.home");
        return p && nav && nav->x > 1000 && has_text(r, "\u062d\u0641\u0638 \u0643\u0642\u0627\u0644\u0628");
    });
    const auto p = widget(panel, "filetab.template.panel"), name = widget(panel, "filetab.template.name");
    ASSERT_TRUE(p && name);
    EXPECT_GT(name->x + name->w, p->x + p->w - 4);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("save-as-template-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));
}

// One page at a time, stepped through with Previous Page and Next Page beside the settings column,
// mirrored in Arabic; a custom range brings the preview to a page it prints.
// A file dialog, were one asked for, would answer with a PDF in the fixture's folder.
class FileTabNothingToSave : public FileTabDesktop {
protected:
    std::vector<std::string> dialog_answers() override
    {
        const std::string answer = "path:" + nothing_pdf().string();
        return {answer, answer};
    }
    static fs::path nothing_pdf()
    {
        return fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid())) / "nothing.pdf";
    }
};

// "Save these pages as PDF…" stays pressable when the choices print nothing, and a press says why
// nothing was saved, in the interface's language, rather than asking for a file.
TEST_F(FileTabNothingToSave, SavingAsPdfWithNothingToPrintSaysWhyNothingWasSaved)
{
    run("file.new", json::Value::object({{"template", "blank"}}));
    show_page("print");
    until_drawn("1 of 1 pages will print");
    ASSERT_TRUE(click_widget("filetab.print.parity.2"));
    until_drawn("no pages to print with these settings");
    EXPECT_TRUE(until_widget("filetab.print.pdf")->enabled);
    EXPECT_TRUE(until_widget("filetab.print.print"));
    keep_screenshot("print-nothing");
    const auto notice_of = [](const json::Value& r) -> std::string {
        const json::Value* notice = r.get("result") ? r.get("result")->get("notice") : nullptr;
        return notice && notice->is_string() ? std::string(notice->str()) : std::string();
    };
    for (const auto& [language, said] : {std::pair<const char*, std::string>{"en", "No PDF was saved: no pages to print with these settings"},
                                         {"ar", "لم يُحفَظ أي ملف PDF: لا توجد صفحات للطباعة"}}) {
        SCOPED_TRACE(language);
        run("ui.language", json::Value::object({{"value", language}}));
        if (std::string_view(language) == "ar") {
            std::this_thread::sleep_for(milliseconds(150));
            keep_screenshot("print-nothing-ar");
        }
        ASSERT_TRUE(click_widget("filetab.print.pdf"));
        const json::Value noticed = poll_until([&] { return inspect(); },
                                               [&](const json::Value& r) { return notice_of(r).starts_with(said); });
        EXPECT_TRUE(notice_of(noticed).starts_with(said)) << notice_of(noticed);
        if (std::string_view(language) == "ar") {
            std::this_thread::sleep_for(milliseconds(150));
            keep_screenshot("print-nothing-ar-pressed");
        }
        // No file dialog was asked for, so nothing was written.
        std::this_thread::sleep_for(milliseconds(300));
        EXPECT_FALSE(fs::exists(nothing_pdf()));
        EXPECT_EQ(*file_tab().get("page"), json::Value("print"));
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
}

TEST_F(FileTabDesktop, PrintPageStepsThroughThePagesAndPreviewsTheChosenRange)
{
    run("file.new", json::Value::object({{"template", "sample"}}));
    show_page("print");
    const auto text_from = [](const json::Value& r, std::string_view start) -> std::string {
        const json::Value* texts = r.get("result") ? r.get("result")->get("texts") : nullptr;
        if (texts && texts->is_array()) {
            for (const json::Value& t : *texts->as_array())
                if (t.is_string() && t.str().starts_with(start))
                    return std::string(t.str());
        }
        return {};
    };
    const auto showing = [&](std::size_t page) {
        const std::string id = "filetab.print.page" + std::to_string(page);
        return poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto p = widget(r, id);
            return p && p->enabled;
        });
    };
    // The printer panel's rows keep within the settings column, wrapping where they would run past it.
    const auto outside_the_column = [&](const json::Value& r) {
        std::vector<std::string> out;
        const auto column = widget(r, "filetab.print.settings");
        const json::Value* widgets = r.get("result") ? r.get("result")->get("widgets") : nullptr;
        if (!column || !widgets || !widgets->is_array())
            return std::vector<std::string>{"(no settings column)"};
        for (const json::Value& w : *widgets->as_array()) {
            const std::string id = w.get("id") && w.get("id")->is_string() ? std::string(w.get("id")->str()) : std::string();
            if (!id.starts_with("print.") && !id.starts_with("filetab.print.collate"))
                continue;
            const auto box = widget(r, id);
            if (box && (box->x < column->x - 0.5f || box->x + box->w > column->x + column->w + 0.5f))
                out.push_back(id);
        }
        return out;
    };
    json::Value report = showing(1);
    EXPECT_EQ(outside_the_column(report), std::vector<std::string>{});
    const std::string first = text_from(report, "Page 1 of ");
    ASSERT_FALSE(first.empty());
    const std::size_t pages = std::stoul(first.substr(std::strlen("Page 1 of ")));
    ASSERT_GE(pages, 2u);
    const std::string of = " of " + std::to_string(pages) + " pages will print";
    until_drawn(std::to_string(pages) + of);
    EXPECT_FALSE(widget(report, "filetab.print.previous")->enabled);
    EXPECT_TRUE(widget(report, "filetab.print.next")->enabled);
    // The settings column at the reading start, the page beside it, Previous before Next.
    EXPECT_LT(widget(report, "filetab.print.pdf")->x, widget(report, "filetab.print.page1")->x);
    EXPECT_LT(widget(report, "filetab.print.previous")->x, widget(report, "filetab.print.next")->x);

    ASSERT_TRUE(click_widget("filetab.print.next"));
    (void)showing(2);
    // The drawn texts are a frame behind the widgets.
    report = until_drawn("Page 2 of " + std::to_string(pages));
    EXPECT_TRUE(widget(report, "filetab.print.page2"));
    EXPECT_FALSE(widget(report, "filetab.print.page1"));
    EXPECT_TRUE(widget(report, "filetab.print.previous")->enabled);
    for (std::size_t p = 3; p <= pages; ++p) {
        ASSERT_TRUE(click_widget("filetab.print.next"));
        report = showing(p);
    }
    EXPECT_FALSE(widget(report, "filetab.print.next")->enabled) << "nothing after the last page";

    run("ui.language", json::Value::object({{"value", "ar"}}));
    report = until_drawn("\u0627\u062a\u062c\u0627\u0647 \u062a\u0644\u0642\u0627\u0626\u064a");
    report = showing(pages);
    EXPECT_GT(widget(report, "filetab.print.pdf")->x, widget(report, "filetab.print.page" + std::to_string(pages))->x);
    EXPECT_GT(widget(report, "filetab.print.previous")->x, widget(report, "filetab.print.next")->x);
    EXPECT_EQ(outside_the_column(report), std::vector<std::string>{});
    std::this_thread::sleep_for(milliseconds(200));
    keep_screenshot("print-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));
    until_drawn("Auto orientation");
    while (widget(report, "filetab.print.previous") && widget(report, "filetab.print.previous")->enabled) {
        ASSERT_TRUE(click_widget("filetab.print.previous"));
        std::this_thread::sleep_for(milliseconds(60));
        report = inspect();
    }
    report = showing(1);

    // The second page alone: counted, previewed, printable.
    ASSERT_TRUE(click_widget("filetab.print.range.3"));
    ASSERT_TRUE(click_widget("filetab.print.pages"));
    request("ui.text", json::Value::object({{"text", "2"}}));
    until_drawn("1" + of);
    report = showing(2);
    EXPECT_FALSE(widget(report, "filetab.print.page1"));
    EXPECT_TRUE(widget(report, "filetab.print.pdf")->enabled);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("print-custom-range");

    // Odd pages of that range leave nothing: the count says so, the page stays, and the PDF button
    // stays pressable to say why it saves nothing.
    ASSERT_TRUE(click_widget("filetab.print.parity.1"));
    report = until_drawn("no pages to print with these settings");
    EXPECT_FALSE(widget(report, "filetab.print.count")->enabled);
    EXPECT_TRUE(widget(report, "filetab.print.pdf")->enabled);
    EXPECT_TRUE(widget(report, "filetab.print.page2"));
    ASSERT_TRUE(click_widget("filetab.print.parity.0"));
    until_drawn("1" + of);

    // A piece that is not a page is refused until it is mended.
    ASSERT_TRUE(click_widget("filetab.print.pages"));
    request("ui.key", json::Value::object({{"key", "End"}}));
    request("ui.text", json::Value::object({{"text", "x"}}));
    report = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto count = widget(r, "filetab.print.count");
        return count && !count->enabled;
    });
    EXPECT_FALSE(widget(report, "filetab.print.count")->enabled);
    keep_screenshot("print-custom-range-error");
    request("ui.key", json::Value::object({{"key", "Backspace"}}));
    EXPECT_TRUE(has_text(until_drawn("1" + of), "1" + of));
}

TEST_F(FileTabDesktop, HomeLeadsToPreviousVersionsWhileNoDocumentIsOpen)
{
    show_page("home");
    ASSERT_TRUE(until_widget("filetab.home.previousVersion"));
    // A lost file: the History page with only the documents whose file is gone.
    ASSERT_TRUE(click_widget("filetab.home.lostFile"));
    json::Value page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto box = widget(r, "history.onlyOrphans");
        return box && box->checked;
    });
    EXPECT_TRUE(widget(page, "history.onlyOrphans")->checked);
    EXPECT_EQ(*file_tab().get("page"), json::Value("history"));
    keep_screenshot("home-lost-file");
    // A previous version: every document's revisions.
    show_page("home");
    ASSERT_TRUE(click_widget("filetab.home.previousVersion"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto box = widget(r, "history.onlyOrphans");
        return box && !box->checked;
    });
    EXPECT_FALSE(widget(page, "history.onlyOrphans")->checked);
    // With a document open History has its own entry, and Home leaves the section out.
    run("file.new", json::Value::object({{"template", "sample"}}));
    show_page("home");
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.nav.history").has_value(); });
    EXPECT_FALSE(widget(page, "filetab.home.previousVersion"));
    EXPECT_FALSE(widget(page, "filetab.home.lostFile"));
}

// What the installed system says a package's version is, or empty.
std::string installed_version(const std::string& package)
{
    const std::string command = "dpkg-query -W -f='${Version}' " + package + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    ::pclose(pipe);
    return out;
}

TEST_F(FileTabDesktop, AboutListsTheComponentsSortsFiltersAndShowsTheirLicences)
{
    show_page("about");
    ASSERT_TRUE(until_widget("filetab.about.overview"));
    EXPECT_TRUE(has_text(until_drawn("Build date: 2026-11-28"), "Build date: 2026-11-28"));
    // The summary lists the versions the system provides.
    const std::string hunspell = installed_version("hunspell");
    if (!hunspell.empty()) {
        EXPECT_TRUE(has_text(until_drawn(hunspell), hunspell)) << hunspell;
    }
    EXPECT_TRUE(until_widget("filetab.about.versions"));
    keep_screenshot("about");

    ASSERT_TRUE(click_widget("filetab.about.components"));
    json::Value page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.about.row.HarfBuzz").has_value();
    });
    // The version shown is the one the system installed.
    const std::string harfbuzz = installed_version("libharfbuzz-dev");
    if (!harfbuzz.empty()) {
        EXPECT_TRUE(has_text(until_drawn(harfbuzz), harfbuzz)) << harfbuzz;
    }
    // Name order by default; the size column puts the rows without a size first, then reverses.
    auto y_of = [&](const json::Value& r, std::string_view name) {
        const auto b = widget(r, "filetab.about.row." + std::string(name));
        return b ? b->y : -1.0f;
    };
    EXPECT_LT(y_of(page, "Amiri"), y_of(page, "HarfBuzz"));
    EXPECT_LT(y_of(page, "HarfBuzz"), y_of(page, "Hunspell"));
    keep_screenshot("about-components");
    ASSERT_TRUE(click_widget("filetab.about.header.3"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto h = widget(r, "filetab.about.header.3");
        return h && h->checked;
    });
    // A development package has no size of its own; a dictionary package has one.
    EXPECT_LT(y_of(page, "HarfBuzz"), y_of(page, "Hunspell"));
    ASSERT_TRUE(click_widget("filetab.about.header.3"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return y_of(r, "Hunspell") >= 0 && y_of(r, "Hunspell") < y_of(r, "HarfBuzz");
    });
    EXPECT_LT(y_of(page, "Hunspell"), y_of(page, "HarfBuzz"));
    ASSERT_TRUE(click_widget("filetab.about.header.0"));

    // The filter narrows the rows at once.
    ASSERT_TRUE(click_widget("filetab.about.filter"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto f = widget(r, "filetab.about.filter");
        return f && f->checked;
    });
    request("ui.text", json::Value::object({{"text", "hunspell"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return !widget(r, "filetab.about.row.HarfBuzz") && widget(r, "filetab.about.row.Hunspell");
    });
    EXPECT_TRUE(widget(page, "filetab.about.row.Hunspell"));
    EXPECT_FALSE(widget(page, "filetab.about.row.HarfBuzz"));
    keep_screenshot("about-components-filter");

    // A row's licence button opens the text its package installed.
    ASSERT_TRUE(click_widget("filetab.about.licence.Hunspell"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.about.licenceWindow").has_value();
    });
    EXPECT_TRUE(widget(page, "filetab.about.licenceText.hunspell/copyright"));
    keep_screenshot("about-licence");
    ASSERT_TRUE(click_widget("filetab.about.licenceClose"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.about.licenceWindow"); });

    // "Copy all" reaches the clipboard.
    ASSERT_TRUE(click_widget("filetab.about.copyAll"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto b = widget(r, "filetab.about.copyAll");
        return b && b->checked;
    });
    EXPECT_TRUE(widget(page, "filetab.about.copyAll")->checked);

    // The licences page keeps the tab for its way back. It lists the licence texts and the notice
    // of the data the synonyms database was built from, opens one as selectable text, and copies all.
    ASSERT_TRUE(click_widget("filetab.about.licences"));
    ASSERT_TRUE(until_widget("filetab.about.licences.LICENCES.md"));
    ASSERT_TRUE(until_widget("filetab.about.licences.Arabic synonyms of the dictionary senses, written by hand"));
    until_drawn("Select text to copy.");
    ASSERT_TRUE(click_widget("filetab.about.licences.LICENCES.md"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto d = widget(r, "filetab.about.licences.LICENCES.md");
        return d && d->checked;
    });
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("about-licences");
    ASSERT_TRUE(click_widget("filetab.about.licencesCopyAll"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto b = widget(r, "filetab.about.licencesCopyAll");
        return b && b->checked;
    });
    EXPECT_TRUE(widget(page, "filetab.about.licencesCopyAll")->checked);
    ASSERT_TRUE(click_widget("filetab.about.back"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto tab = widget(r, "filetab.about.components");
        return tab && tab->checked;
    });
    EXPECT_TRUE(widget(page, "filetab.about.components")->checked);

    // In Arabic the first column stands at the right.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto first = widget(r, "filetab.about.header.0"), last = widget(r, "filetab.about.header.7");
        return first && last && first->x > last->x;
    });
    EXPECT_GT(widget(page, "filetab.about.header.0")->x, widget(page, "filetab.about.header.7")->x);
    // ... and the table opens scrolled to it.
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto first = widget(r, "filetab.about.header.0"), table = widget(r, "filetab.about.table");
        return first && table && first->x + first->w <= table->x + table->w;
    });
    const auto first = widget(page, "filetab.about.header.0"), table = widget(page, "filetab.about.table");
    ASSERT_TRUE(first && table);
    EXPECT_LE(first->x + first->w, table->x + table->w);
    keep_screenshot("about-components-ar");
    // An Arabic query finds the rows with that Arabic name.
    ASSERT_TRUE(click_widget("filetab.about.filter"));
    request("ui.key", json::Value::object({{"key", "End"}}));
    for (std::size_t i = 0; i < std::string_view("hunspell").size(); ++i)
        request("ui.key", json::Value::object({{"key", "Backspace"}}));
    request("ui.text", json::Value::object({{"text", "\u0647\u0646\u0633\u0628\u0644"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.about.row.Hunspell") && !widget(r, "filetab.about.row.Hyphenation library");
    });
    EXPECT_TRUE(widget(page, "filetab.about.row.Hunspell"));
    EXPECT_FALSE(widget(page, "filetab.about.row.Hyphenation library"));
    keep_screenshot("about-components-ar-filter");
    run("ui.language", json::Value::object({{"value", "en"}}));
}

TEST_F(FileTabDesktop, EveryPageIsKeptAsAScreenshot)
{
    // Over the start document the document entries are gone and a stored document page is Home.
    show_page("saveAs");
    const json::Value report = until_drawn("Your last works");
    EXPECT_FALSE(widget(report, "filetab.nav.saveAs"));
    EXPECT_TRUE(widget(report, "filetab.nav.home"));
    EXPECT_EQ(*file_tab().get("page"), json::Value("home"));
    keep_screenshot("home-start-document");

    run("file.new", json::Value::object({{"template", "sample"}}));
    for (std::string_view page : {"share", "about", "prefs", "history", "recover", "import"}) {
        SCOPED_TRACE(std::string(page));
        show_page(page);
        until_widget("filetab.nav.home");
        std::this_thread::sleep_for(milliseconds(150));
        keep_screenshot(std::string(page));
    }
    // The Arabic interface puts the navigation at the right and lays the pages out from there.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    for (std::string_view page : {"home", "info"}) {
        show_page(page);
        until_widget("filetab.nav.home");
        std::this_thread::sleep_for(milliseconds(150));
        keep_screenshot(std::string(page) + "-ar");
    }
    const auto nav = until_widget("filetab.nav.home");
    ASSERT_TRUE(nav);
    EXPECT_GT(nav->x, 1000);
    run("ui.language", json::Value::object({{"value", "en"}}));
    // Escape goes back to the document.
    request("ui.key", json::Value::object({{"key", "Escape"}}));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_FALSE(file_tab_open());
}


TEST_F(FileTabDesktop, TheClassicLayoutShowsItsColumnGreetingAndShare)
{
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    // Over the start document a page that needs a document goes back to Home.
    show_page("print");
    json::Value page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.classic.exit").has_value();
    });
    EXPECT_EQ(*file_tab().get("page"), json::Value("home"));
    EXPECT_FALSE(widget(page, "filetab.nav.home")) << "the full-window column is drawn too";
    const auto home = widget(page, "filetab.classic.home");
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->checked);
    EXPECT_NEAR(home->x, 0, 0.5f);
    EXPECT_NEAR(home->w, 200, 0.5f);
    EXPECT_NEAR(home->h, 38, 0.5f);
    // Thirteen rows one under the other, the document pages dimmed.
    float y = home->y;
    for (std::string_view id : {"home", "new", "open", "info", "recover", "save", "saveAs", "saveTemplate", "print",
                                "export", "close", "options", "exit"}) {
        SCOPED_TRACE(std::string(id));
        const auto row = widget(page, "filetab.classic." + std::string(id));
        ASSERT_TRUE(row);
        EXPECT_NEAR(row->y, y, 0.5f);
        y += 38;
        const bool usable = id == "home" || id == "new" || id == "open" || id == "recover" || id == "options" || id == "exit";
        EXPECT_EQ(row->enabled, usable);
    }
    // Home shows the templates, as New does.
    until_drawn("Choose a template or start with a blank document.");
    keep_screenshot("classic-home");
    click(*widget(page, "filetab.classic.print"));
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(*file_tab().get("page"), json::Value("home"));

    // With a document open, an id without a page of its own shows the greeting page, with the
    // greeting of the UTC hour.
    run("file.new", json::Value::object({{"template", "blank"}}));
    show_page("about");
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    const std::string greeting = utc.tm_hour < 12 ? "Good morning" : utc.tm_hour < 18 ? "Good afternoon" : "Good evening";
    page = until_drawn("More templates \xE2\x86\x92");
    EXPECT_TRUE(has_text(page, greeting) || utc.tm_min == 59) << greeting;
    EXPECT_TRUE(has_text(page, "Studio handbook (sample)"));
    EXPECT_EQ(*file_tab().get("page"), json::Value("about"));
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("classic-greeting");
    ASSERT_TRUE(click_widget("filetab.classic.moreTemplates"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return *t.get("page") == json::Value("new"); });

    // A starting point makes its document and leaves the File tab.
    show_page("about");
    const std::size_t before = open_documents();
    ASSERT_TRUE(click_widget("filetab.classic.card.letter"));
    poll_until([&] { return json::Value(static_cast<std::uint64_t>(open_documents())); },
               [&](const json::Value& n) { return n.as_u64() == before + 1; });
    EXPECT_FALSE(file_tab_open());
    EXPECT_NE(run("document.text").get("text")->str(), "");

    // With a document open every entry works; Share leads to Export.
    show_page("share");
    page = until_drawn("Online sharing is not available. Export a copy to share it yourself.");
    EXPECT_TRUE(widget(page, "filetab.classic.print")->enabled);
    EXPECT_FALSE(widget(page, "filetab.classic.home")->checked);
    keep_screenshot("classic-share");
    ASSERT_TRUE(click_widget("filetab.classic.share.export"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return *t.get("page") == json::Value("export"); });
    ASSERT_TRUE(click_widget("filetab.classic.info"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return *t.get("page") == json::Value("info"); });

    // The column stays at the left in the Arabic interface.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    show_page("about");
    page = until_drawn("\xD9\x85\xD8\xB2\xD9\x8A\xD8\xAF \xD9\x85\xD9\x86 \xD8\xA7\xD9\x84\xD9\x82\xD9\x88\xD8\xA7\xD9\x84\xD8\xA8 \xE2\x86\x90");
    EXPECT_NEAR(widget(page, "filetab.classic.home")->x, 0, 0.5f);
    // The starting points run from the right.
    EXPECT_GT(widget(page, "filetab.classic.card.blank")->x, widget(page, "filetab.classic.card.resume")->x);
    EXPECT_TRUE(has_text(page, "\xD8\xB1\xD8\xB3\xD8\xA7\xD9\x84\xD8\xA9")) << "the letter as a template, not as a paper size";
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("classic-greeting-ar");
    show_page("home");
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto blank = widget(r, "filetab.new.blank"), report = widget(r, "filetab.new.report");
        return blank && report && blank->x > report->x;
    });
    EXPECT_GT(widget(page, "filetab.new.blank")->x, widget(page, "filetab.new.report")->x);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("classic-home-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));

    // Escape on a page other than Options only closes the File tab.
    show_page("open");
    until_widget("filetab.classic.exit");
    const std::size_t documents = open_documents();
    request("ui.key", json::Value::object({{"key", "Escape"}}));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return *t.get("open") == json::Value(false); });
    EXPECT_EQ(open_documents(), documents);
}

}
}
