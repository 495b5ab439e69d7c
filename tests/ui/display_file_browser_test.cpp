// The built-in file browser in the real program on a virtual display: where no system file dialog
// can be shown it takes over Open with its notice; "ui.fileBrowser" opens it for a purpose; a folder
// is entered by a double click, a file picked opens in a tab, Save writes the named file in the
// folder last browsed, and Cancel leaves nothing behind. The windows are kept as screenshots, in
// English and Arabic.

#include "display_driven_fixtures.h"

#include "json/value.h"
#include "test_paths.h"
#include "ui/frame/desktop_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calvera::ui {
namespace {

using namespace display_driven_fixtures;
namespace fs = std::filesystem;

fs::path shots_folder()
{
    const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_file_browser";
    fs::create_directories(folder);
    return folder;
}

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    [[nodiscard]] float cx() const { return x + w / 2; }
    [[nodiscard]] float cy() const { return y + h / 2; }
};

class FileBrowserDesktop : public DrivenDesktop {
protected:
    std::vector<std::pair<std::string, std::string>> more_env() override
    {
        // The first Open finds no system file chooser; the browser starts in this home folder.
        return {{"HOME", home.string()},
                {"XDG_DATA_HOME", (home / "data").string()},
                {std::string(kScriptedFileDialogsVariable), "fail:no file chooser here"}};
    }

    void SetUp() override
    {
        DrivenDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        request("ui.resize", json::Value::object({{"width", 1280}, {"height", 800}}));
        poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
            const json::Value* w = r.get("result") ? r.get("result")->get("window") : nullptr;
            return w && w->at(0) && w->at(0)->as_f64() == 1280.0;
        });
    }

    void TearDown() override
    {
        if (HasFailure() && !home.empty()) {
            const std::string said = testing::read_whole((home / "child.err").string());
            std::cerr << said.substr(said.size() > 6000 ? said.size() - 6000 : 0) << "\n";
        }
        DrivenDesktop::TearDown();
    }

    json::Value run(std::string_view command, json::Value params = json::Value::object())
    {
        const json::Value reply = request("engine.execute",
                                          json::Value::object({{"command", std::string(command)}, {"params", std::move(params)}}));
        EXPECT_TRUE(reply.get("result")) << command << ": " << reply.to_compact().substr(0, 300);
        return reply.get("result") ? *reply.get("result") : json::Value();
    }

    json::Value inspect() { return request("ui.inspect", json::Value::object({{"texts", true}, {"widgets", true}})); }

    static std::optional<Box> widget(const json::Value& report, std::string_view id)
    {
        const json::Value* widgets = report.get("result") ? report.get("result")->get("widgets") : nullptr;
        if (!widgets || !widgets->is_array())
            return std::nullopt;
        for (const json::Value& w : *widgets->as_array()) {
            if (w.get("id") && w.get("id")->is_string() && w.get("id")->str() == id) {
                const json::Value* r = w.get("rect");
                auto at = [&](std::size_t i) { return static_cast<float>(r->at(i)->as_f64().value_or(0)); };
                return Box{at(0), at(1), at(2), at(3)};
            }
        }
        return std::nullopt;
    }

    static bool has_text(const json::Value& report, std::string_view text)
    {
        const json::Value* texts = report.get("result") ? report.get("result")->get("texts") : nullptr;
        if (!texts || !texts->is_array())
            return false;
        for (const json::Value& t : *texts->as_array())
            if (t.is_string() && t.str().find(text) != std::string_view::npos)
                return true;
        return false;
    }

    std::optional<Box> until_widget(std::string_view id)
    {
        return widget(poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, id).has_value(); }),
                      id);
    }

    bool browser_shown() { return widget(inspect(), "fileBrowser.window").has_value(); }

    // A save under a busy machine (the sanitized build beside a full test run) can take seconds.
    bool until_browser_gone()
    {
        for (int i = 0; i < 400 && browser_shown(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !browser_shown();
    }

    void click(std::string_view id, int count = 1)
    {
        const auto b = until_widget(id);
        ASSERT_TRUE(b) << id;
        request("ui.click", json::Value::object({{"x", b->cx()}, {"y", b->cy()}, {"count", count}}));
    }

    std::string keep_screenshot(const std::string& name)
    {
        const std::string path = (shots_folder() / (name + ".png")).string();
        EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", path}})).get("result")) << name;
        return path;
    }

    bool a_tab_shows(const fs::path& path)
    {
        const json::Value docs = poll_until([&] { return run("ui.documents"); }, [&](const json::Value& r) {
            const json::Value* list = r.get("documents");
            if (!list || !list->is_array())
                return false;
            for (const json::Value& d : *list->as_array())
                if (d.get("path") && d.get("path")->is_string() && fs::path(std::string(d.get("path")->str())) == path)
                    return true;
            return false;
        });
        for (const json::Value& d : *docs.get("documents")->as_array())
            if (d.get("path") && d.get("path")->is_string() && fs::path(std::string(d.get("path")->str())) == path)
                return true;
        return false;
    }
};

TEST_F(FileBrowserDesktop, OpensSavesAndCancelsThroughTheBuiltInBrowser)
{
    const fs::path letters = home / "letters";
    fs::create_directories(letters);
    const fs::path note = letters / "note.docx";
    run("file.exportCopy", json::Value::object({{"path", note.string()}}));
    ASSERT_TRUE(fs::exists(note));

    // No system file chooser: Open shows the browser with the notice that says why.
    run("ui.openFileDialog");
    ASSERT_TRUE(until_widget("fileBrowser.window"));
    poll_until([&] { return inspect(); }, [](const json::Value& r) { return has_text(r, "system file dialog"); });
    ASSERT_TRUE(until_widget("fileBrowser.row.letters"));
    keep_screenshot("fallback-open");

    click("fileBrowser.row.letters", 2);
    ASSERT_TRUE(until_widget("fileBrowser.row.note.docx")) << "a double click enters the folder";
    click("fileBrowser.row.note.docx");
    keep_screenshot("open-file-picked");
    click("fileBrowser.accept");
    EXPECT_TRUE(a_tab_shows(note)) << "the picked document opens in a tab";
    EXPECT_TRUE(until_browser_gone());

    // Save As through the browser: it starts in the folder last browsed, with the suggested name.
    run("ui.fileBrowser", json::Value::object({{"purpose", "save"}}));
    ASSERT_TRUE(until_widget("fileBrowser.row.note.docx")) << "the next browser starts in the last folder";
    // The field takes the keys once it has the keyboard; a click that a busy frame dropped is
    // made again.
    json::Value typed;
    for (int attempt = 0; attempt < 3 && !has_text(typed, "answer"); ++attempt) {
        click("fileBrowser.name");
        request("ui.key", json::Value::object({{"key", "End"}}));
        for (int i = 0; i < 40; ++i)
            request("ui.key", json::Value::object({{"key", "Backspace"}}));
        request("ui.text", json::Value::object({{"text", "answer"}}));
        typed = poll_until([&] { return inspect(); }, [](const json::Value& r) { return has_text(r, "answer"); });
    }
    ASSERT_TRUE(has_text(typed, "answer")) << "the typed name reached the field";
    keep_screenshot("save-as");
    click("fileBrowser.accept");
    const fs::path saved = letters / "answer.docx";
    for (int i = 0; i < 400 && !fs::exists(saved); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(saved)) << "the type's extension is added and the file written";
    EXPECT_TRUE(until_browser_gone());

    // Cancel: nothing is written and the browser is gone.
    const auto before = std::distance(fs::directory_iterator(letters), fs::directory_iterator());
    run("ui.fileBrowser", json::Value::object({{"purpose", "save"}}));
    ASSERT_TRUE(until_widget("fileBrowser.cancel"));
    click("fileBrowser.cancel");
    EXPECT_TRUE(until_browser_gone());
    EXPECT_EQ(std::distance(fs::directory_iterator(letters), fs::directory_iterator()), before);

    // In Arabic.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.fileBrowser");
    ASSERT_TRUE(until_widget("fileBrowser.row.note.docx"));
    keep_screenshot("open-ar");
    click("fileBrowser.cancel");
    EXPECT_TRUE(until_browser_gone());
    run("ui.language", json::Value::object({{"value", "en"}}));
}

}
}
