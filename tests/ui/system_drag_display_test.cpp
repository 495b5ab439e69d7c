// Dragging documents out of the window with the real program on a virtual display: a Recent work
// row and a document tab each leave a private copy in the staging folder of the settings folder,
// the desktop shell answers the drag, and the window says what became of it.

#include "system_fixtures.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;

constexpr std::string_view kUnavailableHere = "Drag out is unavailable here. Use Save As.";

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SystemDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "no virtual display: " << xvfb.problem();
        scratch = fs::temp_directory_path() / ("calvera-drag-test-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        program.emplace(xvfb.display(), scratch / "home");
        ASSERT_EQ(program->start(), "");
    }
    void TearDown() override
    {
        program.reset();
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    json::Value inspect()
    {
        const json::Value reply = program->call("ui.inspect", json::Value::object({{"widgets", true}, {"texts", true}}));
        return reply.get("result") ? *reply.get("result") : json::Value();
    }

    static std::optional<Box> widget(const json::Value& report, std::string_view id)
    {
        const json::Value* widgets = report.get("widgets");
        if (!widgets || !widgets->is_array())
            return std::nullopt;
        for (const json::Value& w : *widgets->as_array()) {
            if (w.get("id")->str() != id)
                continue;
            const json::Array& r = *w.get("rect")->as_array();
            return Box{*r[0].as_f64(), *r[1].as_f64(), *r[2].as_f64(), *r[3].as_f64()};
        }
        return std::nullopt;
    }

    static bool has_text(const json::Value& report, std::string_view text)
    {
        const json::Value* texts = report.get("texts");
        if (!texts || !texts->is_array())
            return false;
        for (const json::Value& t : *texts->as_array()) {
            if (t.is_string() && t.str() == text)
                return true;
        }
        return false;
    }

    std::optional<Box> until_widget(std::string_view id)
    {
        return widget(poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, id).has_value(); }),
                      id);
    }

    void pointer(std::string_view method, double x, double y)
    {
        EXPECT_TRUE(ok(program->call(method, json::Value::object({{"x", x}, {"y", y}})))) << method;
    }

    void save(const std::string& text, const fs::path& path)
    {
        ASSERT_TRUE(ok(program->command("text.insert", json::Value::object({{"text", text}}))));
        ASSERT_TRUE(ok(program->command("file.saveAs", json::Value::object({{"path", path.string()}}))));
    }

    // The copies the staging folder holds, by folder and file name.
    std::vector<fs::path> staged() const
    {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(scratch / "home" / "calvera" / "recent-drag", error)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    void screenshot(std::string_view name)
    {
        const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_system";
        fs::create_directories(folder);
        std::this_thread::sleep_for(milliseconds(300));
        EXPECT_TRUE(ok(program->call("ui.screenshot", json::Value::object({{"path", (folder / name).string()}})))) << name;
    }

    testing::VirtualDisplay xvfb;
    fs::path scratch;
    std::optional<Instance> program;
};

TEST_F(SystemDrag, ARecentWorkRowDraggedOutLeavesAPrivateCopyAndAdvisesSaveAs)
{
    const fs::path report = scratch / "report.docx";
    save("Quarterly figures, الأرقام الفصلية", report);
    ASSERT_TRUE(ok(program->command("ui.backstage", json::Value::object({{"value", true}, {"page", "recover"}}))));
    const std::optional<Box> row = until_widget("filetab.work.row.0");
    ASSERT_TRUE(row);

    // The button stays down while the copy is made and the desktop shell answers.
    pointer("ui.press", row->cx(), row->cy());
    pointer("ui.move", row->cx() + 20, row->cy() + 4);
    pointer("ui.move", row->cx() + 60, row->cy() + 10);
    const json::Value answered =
        poll_until([&] { return inspect(); }, [&](const json::Value& r) { return has_text(r, kUnavailableHere); });
    EXPECT_TRUE(has_text(answered, kUnavailableHere));
    screenshot("drag-out-recent-work.png");
    pointer("ui.release", row->cx() + 60, row->cy() + 10);

    // The copy stands in a folder of its own and holds the file's bytes; the file itself is as it was.
    const std::vector<fs::path> copies = staged();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].filename(), "report.docx");
    EXPECT_EQ(read_file(copies[0]), read_file(report));
    EXPECT_TRUE(fs::exists(report));

    // In Arabic the page's tooltips are drawn with the interface fonts, as its buttons are.
    ASSERT_TRUE(ok(program->call("ui.language", json::Value::object({{"value", "ar"}}))));
    const json::Value arabic = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return has_text(r, "\xD8\xA7\xD9\x84\xD8\xA3\xD8\xB9\xD9\x85\xD8\xA7\xD9\x84 \xD8\xA7\xD9\x84\xD8\xA3\xD8\xAE\xD9\x8A\xD8\xB1\xD8\xA9");
    });
    const std::optional<Box> refresh = widget(arabic, "filetab.work.refresh");
    ASSERT_TRUE(refresh);
    pointer("ui.move", refresh->cx(), refresh->cy());
    std::this_thread::sleep_for(milliseconds(900));
    pointer("ui.move", refresh->cx() + 1, refresh->cy());
    screenshot("drag-out-recent-work-tooltip-ar.png");
}

TEST_F(SystemDrag, ADocumentTabDraggedOutOfTheWindowGivesACopyOfItsDocument)
{
    save("The first document", scratch / "first.docx");
    // Unsaved edits go with the copy: it is the document as the tab holds it, not its file.
    ASSERT_TRUE(ok(program->command("text.insert", json::Value::object({{"text", " with an unsaved line"}}))));
    ASSERT_TRUE(ok(program->command("file.new")));
    // Both documents' tabs in the strip, where the single document's chip stood.
    const auto tab_ids = [](const json::Value& r) {
        std::vector<std::string> ids;
        if (const json::Value* w = r.get("widgets"); w && w->is_array()) {
            for (const json::Value& one : *w->as_array()) {
                if (one.get("id")->str().starts_with("doc:"))
                    ids.emplace_back(one.get("id")->str());
            }
        }
        return ids;
    };
    const json::Value tabs =
        poll_until([&] { return inspect(); }, [&](const json::Value& r) { return tab_ids(r).size() == 2; });
    // The first tab is the saved document.
    ASSERT_EQ(tab_ids(tabs).size(), 2u) << tabs.to_compact().substr(0, 400);
    const std::optional<Box> tab = widget(tabs, tab_ids(tabs).front());
    ASSERT_TRUE(tab);

    pointer("ui.press", tab->cx(), tab->cy());
    pointer("ui.move", tab->cx() + 30, tab->cy());
    // Past the window's leading edge, nudged until the frames have seen the drag leave.
    json::Value answered;
    for (int i = 0; i < 100; ++i) {
        pointer("ui.move", -20.0 - i % 2, tab->cy());
        answered = inspect();
        const json::Value* notice = answered.get("notice");
        if (notice && notice->is_string() && notice->str() == kUnavailableHere)
            break;
        std::this_thread::sleep_for(milliseconds(100));
    }
    ASSERT_TRUE(answered.get("notice") && answered.get("notice")->is_string()) << answered.to_compact().substr(0, 300);
    EXPECT_EQ(answered.get("notice")->str(), kUnavailableHere);
    pointer("ui.release", -20, tab->cy());
    screenshot("drag-out-document-tab.png");

    const std::vector<fs::path> copies = staged();
    std::string listed;
    for (const fs::path& copy : copies)
        listed += copy.string() + "\n";
    ASSERT_EQ(copies.size(), 1u) << listed;
    EXPECT_EQ(copies[0].filename(), "first.docx");
    // A Word document of its own, not the saved file's bytes under another name.
    EXPECT_TRUE(read_file(copies[0]).starts_with("PK"));
    EXPECT_NE(read_file(copies[0]), read_file(scratch / "first.docx"));
    ASSERT_TRUE(ok(program->command("file.open", json::Value::object({{"path", copies[0].string()}}))));
    EXPECT_EQ(program->text(), "The first document with an unsaved line");
}

// A copy local recovery kept of an unsaved document, left by a program that was killed: the next
// start lists it in Recent work, and dragged out it becomes a document of its own in the staging
// folder, never touching the recovery folder's copy.
TEST_F(SystemDrag, ARecoveryCopyDraggedOutOfRecentWorkIsStagedAsADocumentOfItsOwn)
{
    program.reset();
    const fs::path home = scratch / "home";
    // Copies every second, so the first run leaves one soon.
    std::ofstream(home / "calvera" / "ui.json") << R"({"norvelSave": {"recoverySeconds": 1}})";
    program.emplace(xvfb.display(), home);
    ASSERT_EQ(program->start(), "");
    ASSERT_TRUE(ok(program->call("document.setText", json::Value::object({{"text", "Recovered draft, مسودة"}}))));
    const auto committed = [&] {
        std::error_code error;
        for (const auto& record : fs::directory_iterator(home / "calvera" / "recovery", error)) {
            for (const auto& file : fs::directory_iterator(record.path(), error)) {
                if (file.path().filename().string().starts_with("snapshot-"))
                    return true;
            }
        }
        return false;
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!committed() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(milliseconds(50));
    ASSERT_TRUE(committed());
    program.reset();  // killed without warning: the copy stays for the next start

    program.emplace(xvfb.display(), home);
    ASSERT_EQ(program->start(), "");
    ASSERT_TRUE(ok(program->command("ui.backstage", json::Value::object({{"value", true}, {"page", "recover"}}))));
    const std::optional<Box> row = until_widget("filetab.work.row.0");
    ASSERT_TRUE(row);
    pointer("ui.press", row->cx(), row->cy());
    pointer("ui.move", row->cx() + 20, row->cy() + 4);
    pointer("ui.move", row->cx() + 60, row->cy() + 10);
    const json::Value answered = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return has_text(r, kUnavailableHere) || has_text(r, "Completed: 0. Unavailable: 1.");
    });
    EXPECT_TRUE(has_text(answered, kUnavailableHere));
    screenshot("drag-out-recovery-copy.png");
    pointer("ui.release", row->cx() + 60, row->cy() + 10);

    const std::vector<fs::path> copies = staged();
    std::string listed;
    for (const fs::path& copy : copies)
        listed += copy.string() + "\n";
    ASSERT_EQ(copies.size(), 1u) << listed;
    EXPECT_EQ(copies[0].extension(), ".docx");
    EXPECT_TRUE(read_file(copies[0]).starts_with("PK"));
    EXPECT_TRUE(committed()) << "the recovery copy itself stays";
    ASSERT_TRUE(ok(program->command("file.open", json::Value::object({{"path", copies[0].string()}}))));
    EXPECT_EQ(program->text(), "Recovered draft, مسودة");
}

}
}
