// The window driven by hand: real key and pointer events through the X server's test extension,
// the program's state through its control channel, and what the display shows read from the
// virtual display's own screen file.

#include "display_driven_fixtures.h"
#include "test_paths.h"
#include "x_input.h"

#include "engine/executor.h"
#include "engine/session.h"
#include "doc/construct.h"
#include "ui/chrome/title_bar.h"
#include "ui/frame/desktop_app.h"
#include "ui/frame/open_prompt.h"
#include "ui/theme/palette.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_layout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui {
namespace {

using namespace display_driven_fixtures;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Screenshots a person looks at: kept with the build's test output.
fs::path shots_folder()
{
    const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_display";
    fs::create_directories(folder);
    return folder;
}

std::string new_screen_folder()
{
    static std::atomic<int> counter{0};
    const fs::path folder =
        fs::temp_directory_path() / ("calvera-screen-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

float number(const json::Value* value)
{
    return value && value->as_f64() ? static_cast<float>(*value->as_f64()) : std::nanf("");
}

struct WidgetBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
};

// The folder of the display's screen file, made before the display starts.
struct ScreenFolder {
    ScreenFolder() : screen_folder(new_screen_folder()) {}
    ~ScreenFolder() { fs::remove_all(screen_folder); }
    std::string screen_folder;
};

class WindowByHand : protected ScreenFolder, public DrivenDesktop {
protected:
    WindowByHand() : DrivenDesktop(screen_folder) {}

    void SetUp() override
    {
        DrivenDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        input.emplace(xvfb.display(), home.string());
        if (!input->available())
            GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
        window = input->window_of(child->pid());
        ASSERT_TRUE(window) << "the program's window was not found on the display";
        ASSERT_TRUE(input->focus(*window));
    }

    std::vector<std::pair<std::string, std::string>> more_env() override { return env; }

    json::Value inspect(bool widgets = false)
    {
        const json::Value reply = request("ui.inspect", json::Value::object({{"widgets", widgets}}));
        const json::Value* result = reply.get("result");
        return result ? *result : json::Value();
    }

    std::optional<WidgetBox> widget(std::string_view id)
    {
        const json::Value state = inspect(true);
        const json::Value* list = state.get("widgets");
        for (std::size_t i = 0; list && list->at(i); ++i) {
            const json::Value* w = list->at(i);
            if (w->get("id") && w->get("id")->is_string() && w->get("id")->str() == id) {
                const json::Value* r = w->get("rect");
                const float x = number(r->at(0)), y = number(r->at(1));
                return WidgetBox{x, y, x + number(r->at(2)), y + number(r->at(3))};
            }
        }
        return std::nullopt;
    }

    json::Value run(std::string_view command, json::Value params = json::Value::object())
    {
        return request("engine.execute", json::Value::object({{"command", command}, {"params", std::move(params)}}));
    }

    std::string text()
    {
        const json::Value reply = request("document.text");
        const json::Value* result = reply.get("result");
        return result && result->get("text") ? std::string(result->get("text")->as_string().value_or("")) : "";
    }

    // Waits for what `check` looks for in the state report, and gives the last report.
    json::Value wait_for(const std::function<bool(const json::Value&)>& check)
    {
        return poll_until([&] { return inspect(); }, check);
    }

    // The splash fades over the workspace for a moment after the control channel opens; pointer
    // input reaches the workspace once it is gone.
    void wait_for_the_workspace() { std::this_thread::sleep_for(milliseconds(1500)); }

    // The ribbon is the classic layout's; the workspace layout has its options bar and tool rail.
    void use_the_ribbon() { run("ui.layout", json::Value::object({{"value", "classic"}})); }

    // The window's top-left corner on the screen.
    std::pair<int, int> window_origin()
    {
        const auto shell = input->run({"getwindowgeometry", "--shell", *window});
        int x = 0, y = 0;
        if (shell) {
            std::istringstream lines(*shell);
            std::string line;
            while (std::getline(lines, line)) {
                if (line.starts_with("X="))
                    x = std::stoi(line.substr(2));
                else if (line.starts_with("Y="))
                    y = std::stoi(line.substr(2));
            }
        }
        return {x, y};
    }

    void keep_screenshot(const std::string& name)
    {
        const std::string path = (shots_folder() / name).string();
        const json::Value saved = request("ui.screenshot", json::Value::object({{"path", path}}));
        EXPECT_TRUE(saved.get("result")) << saved.to_compact();
    }

    std::vector<std::pair<std::string, std::string>> env;
    std::optional<testing::XInput> input;
    std::optional<std::string> window;
};

TEST_F(WindowByHand, TypingRightAfterLaunchGoesIntoTheDocument)
{
    // No click first: the document the window opens with has the keyboard.
    ASSERT_TRUE(input->type("Hello"));
    const json::Value typed =
        poll_until([&] { return request("document.text"); },
                   [](const json::Value& r) { return r.get("result") && *r.get("result")->get("text") == json::Value("Hello"); });
    EXPECT_EQ(*typed.get("result")->get("text"), json::Value("Hello")) << typed.to_compact();
    EXPECT_EQ(*inspect().get("focused"), json::Value(true));
}

TEST_F(WindowByHand, ASizeChosenFromTheListGoesToTheSelectionAndTheListShowsAtOnce)
{
    run("text.insert", json::Value::object({{"text", "Hello world"}}));
    run("caret.docStart");
    run("caret.docEnd", json::Value::object({{"extend", true}}));
    use_the_ribbon();
    wait_for_the_workspace();
    const auto size_box = widget("format.size");
    ASSERT_TRUE(size_box);
    const auto [ox, oy] = window_origin();
    const float arrow_x = size_box->x1 - 7, arrow_y = size_box->cy();
    // The menu opens at the click and runs right and down from it.
    const auto before = testing::read_screen(screen_folder);
    ASSERT_TRUE(before) << "the virtual display keeps no screen file";
    ASSERT_TRUE(input->click(*window, arrow_x, arrow_y));
    // Nothing moves after the click: the list must show all the same.
    std::this_thread::sleep_for(milliseconds(800));
    const auto after = testing::read_screen(screen_folder);
    ASSERT_TRUE(after);
    std::size_t changed = 0;
    for (int y = static_cast<int>(arrow_y) + 14; y < static_cast<int>(arrow_y) + 60; ++y) {
        for (int x = static_cast<int>(arrow_x) + 6; x < static_cast<int>(arrow_x) + 40; ++x)
            changed += before->at(ox + x, oy + y) != after->at(ox + x, oy + y);
    }
    EXPECT_GT(changed, 200u) << "the size list was not drawn until the pointer moved";
    keep_screenshot("size-list-open.png");

    // An entry that lies over the page: a click there picks the size and leaves the page alone.
    const json::Value state = inspect(true);
    const float canvas_top = number(state.get("canvasRect")->at(1));
    std::optional<std::pair<std::string, WidgetBox>> entry;
    const json::Value* list = state.get("widgets");
    for (std::size_t i = 0; list && list->at(i) && !entry; ++i) {
        const std::string id(list->at(i)->get("id")->as_string().value_or(""));
        if (!id.starts_with("format.size:"))
            continue;
        const json::Value* r = list->at(i)->get("rect");
        const WidgetBox box{number(r->at(0)), number(r->at(1)), number(r->at(0)) + number(r->at(2)),
                            number(r->at(1)) + number(r->at(3))};
        if (box.y0 > canvas_top + 4 && box.y1 < arrow_y + 300)
            entry = {id.substr(std::string("format.size:").size()), box};
    }
    ASSERT_TRUE(entry) << "no entry of the list lies over the page";
    ASSERT_TRUE(input->click(*window, entry->second.x0 + 12, entry->second.cy()));
    const double wanted = std::stod(entry->first);
    const json::Value format = poll_until([&] { return run("format.state"); }, [&](const json::Value& r) {
        const json::Value* size = r.get("result") ? r.get("result")->get("size") : nullptr;
        return size && size->as_f64() && std::abs(*size->as_f64() - wanted) < 0.01;
    });
    const json::Value* size = format.get("result") ? format.get("result")->get("size") : nullptr;
    ASSERT_TRUE(size && size->as_f64()) << format.to_compact();
    EXPECT_NEAR(*size->as_f64(), wanted, 0.01);
    const json::Value selection = request("document.selection");
    EXPECT_NE(*selection.get("result")->get("anchor"), *selection.get("result")->get("focus"))
        << "the click went through the list to the page";
}

// The keys of Save, Open and Save As open the file dialogs; Save of a document without a file is
// Save As.
class WindowWithDialogs : public WindowByHand {
protected:
    void SetUp() override
    {
        // The dialogs' answers, in the order the keys ask.
        const fs::path scratch = fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid()));
        env = {{std::string(kScriptedFileDialogsVariable),
                "path:" + (scratch / "first.docx").string() + "\npath:" + (scratch / "note.txt").string() +
                    "\npath:" + (scratch / "copy.docx").string() + "\n"}};
        WindowByHand::SetUp();
    }
};

TEST_F(WindowWithDialogs, SaveOpenAndSaveAsKeysAskWhere)
{
    {
        std::ofstream note(home / "note.txt");
        note << "Opened text";
    }
    ASSERT_TRUE(input->type("abc"));
    poll_until([&] { return request("document.text"); },
               [](const json::Value& r) { return r.get("result") && *r.get("result")->get("text") == json::Value("abc"); });
    ASSERT_TRUE(input->key("ctrl+s"));
    wait_for([&](const json::Value&) { return fs::exists(home / "first.docx"); });
    EXPECT_TRUE(fs::exists(home / "first.docx")) << "Ctrl+S on a new document saved nothing";
    EXPECT_EQ(inspect().get("title")->as_string(), "first.docx");

    ASSERT_TRUE(input->key("ctrl+o"));
    const json::Value opened = poll_until([&] { return request("document.text"); }, [](const json::Value& r) {
        return r.get("result") && *r.get("result")->get("text") == json::Value("Opened text");
    });
    EXPECT_EQ(*opened.get("result")->get("text"), json::Value("Opened text"));

    ASSERT_TRUE(input->key("F12"));
    wait_for([&](const json::Value&) { return fs::exists(home / "copy.docx"); });
    EXPECT_TRUE(fs::exists(home / "copy.docx")) << "F12 saved nothing";
}

// Opening says why a file did not open, and a document protected with a password asks for it.
class WindowOpening : public WindowByHand {
protected:
    void SetUp() override
    {
        const fs::path scratch = fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid()));
        env = {{std::string(kScriptedFileDialogsVariable),
                "path:" + (scratch / "broken.docx").string() + "\npath:" + (scratch / "locked.docx").string() + "\n"}};
        WindowByHand::SetUp();
    }
};

TEST_F(WindowOpening, ABrokenFileSaysWhyAndAProtectedOneAsksForItsPassword)
{
    {
        std::ofstream broken(home / "broken.docx", std::ios::binary);
        broken << "PK\x03\x04 this is no zip archive";
    }
    {
        engine::Session session = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", "Locked words"}})));
        auto saved = engine::execute(session, "file.save",
                                     json::Value::object({{"path", (home / "locked.docx").string()}, {"password", "secret"}}));
        ASSERT_TRUE(saved) << saved.error().message();
    }
    // What the command-line program says about the broken file.
    const testing::ProcessResult cli =
        testing::run_process({CALVERA_CLI_PATH, "text", (home / "broken.docx").string()}, testing::current_environment(),
                             home.string());
    ASSERT_NE(cli.status, 0);
    std::string cli_error = cli.err;
    while (!cli_error.empty() && (cli_error.back() == '\n' || cli_error.back() == '.'))
        cli_error.pop_back();
    // The program's name leads the line; the reason follows it.
    if (const std::size_t colon = cli_error.find(": "); cli_error.starts_with("calvera-cli") && colon != std::string::npos)
        cli_error.erase(0, colon + 2);

    ASSERT_TRUE(input->key("ctrl+o"));
    const json::Value refused = wait_for([](const json::Value& r) { return r.get("notice") && r.get("notice")->is_string(); });
    ASSERT_TRUE(refused.get("notice") && refused.get("notice")->is_string()) << refused.to_compact().substr(0, 300);
    EXPECT_NE(refused.get("notice")->str().find(cli_error), std::string::npos)
        << "notice: " << refused.get("notice")->str() << "\ncli: " << cli_error;
    EXPECT_EQ(inspect().get("title")->as_string(), "Document1") << "the broken file took the window";

    ASSERT_TRUE(input->key("ctrl+o"));
    const json::Value asking = wait_for([](const json::Value& r) {
        return r.get("dialog") && r.get("dialog")->is_object() && *r.get("dialog")->get("dialog") == json::Value("password");
    });
    ASSERT_TRUE(asking.get("dialog") && asking.get("dialog")->is_object()) << asking.to_compact().substr(0, 300);
    EXPECT_EQ(*asking.get("dialog")->get("name"), json::Value("locked.docx"));
    EXPECT_EQ(*asking.get("dialog")->get("message"), json::Value(""));
    EXPECT_EQ(asking.get("dialog")->to_compact().find("secret"), std::string::npos);
    wait_for_the_workspace();
    keep_screenshot("password-prompt.png");

    // The field has the keyboard: a wrong password is typed and entered.
    ASSERT_TRUE(input->type("guess"));
    ASSERT_TRUE(input->key("Return"));
    const json::Value wrong = wait_for([](const json::Value& r) {
        return r.get("dialog") && r.get("dialog")->is_object() && r.get("dialog")->get("message") &&
               *r.get("dialog")->get("message") != json::Value("");
    });
    EXPECT_EQ(*wrong.get("dialog")->get("message"), json::Value(std::string(kWrongPasswordText)))
        << wrong.to_compact().substr(0, 300);

    // The person reads the message; the emptied field takes the keyboard again meanwhile.
    std::this_thread::sleep_for(milliseconds(500));
    // The field was emptied: the right password alone opens the document.
    ASSERT_TRUE(input->type("secret"));
    const auto ok = widget("password.ok");
    ASSERT_TRUE(ok);
    ASSERT_TRUE(input->click(*window, ok->cx(), ok->cy()));
    const json::Value opened = wait_for([](const json::Value& r) { return r.get("dialog") && r.get("dialog")->is_null(); });
    EXPECT_TRUE(opened.get("dialog")->is_null()) << opened.get("dialog")->to_compact();
    EXPECT_EQ(text(), "Locked words");
    EXPECT_EQ(inspect().get("title")->as_string(), "locked.docx");
}

TEST_F(WindowByHand, AKeyThatProtectionRefusesSaysWhy)
{
    run("text.insert", json::Value::object({{"text", "Fixed"}}));
    const json::Value protect = run("file.protect", json::Value::object({{"mode", "readOnly"}}));
    ASSERT_EQ(*protect.get("ok"), json::Value(true)) << protect.to_compact();
    ASSERT_TRUE(input->type("x"));
    const json::Value refused = wait_for([](const json::Value& r) { return r.get("notice") && r.get("notice")->is_string(); });
    ASSERT_TRUE(refused.get("notice") && refused.get("notice")->is_string()) << "the refused key vanished";
    // The executor's own reason, which names the command it refused.
    EXPECT_NE(refused.get("notice")->str().find("text.insert: "), std::string::npos) << refused.get("notice")->str();
    EXPECT_EQ(text(), "Fixed");
}

TEST_F(WindowByHand, AForcedQuitEndsAtOnceAndTakesTheKeyFile)
{
    ASSERT_TRUE(input->type("unsaved"));
    poll_until([&] { return request("document.text"); },
               [](const json::Value& r) { return r.get("result") && *r.get("result")->get("text") == json::Value("unsaved"); });
    const json::Value reply = request("app.quit", json::Value::object({{"force", true}}));
    EXPECT_EQ(*reply.get("ok"), json::Value(true)) << reply.to_compact();
    const auto ended = child->wait(std::chrono::seconds(10));
    ASSERT_TRUE(ended) << "still running 10 s after a forced quit";
    EXPECT_EQ(ended->status, 0) << ended->err;
    EXPECT_FALSE(fs::exists(key_file));
}

// Pages longer than the window scroll by the bar: its thumb drags the view, a press beside the
// thumb turns a view's length.
TEST_F(WindowByHand, TheScrollBarDragsAndPagesThroughTheDocument)
{
    std::string long_text;
    for (int i = 0; i < 150; ++i)
        long_text += "Line " + std::to_string(i) + " of a document that runs over several pages.\n";
    run("text.insert", json::Value::object({{"text", long_text}}));
    run("caret.docStart");
    wait_for_the_workspace();
    const json::Value start = wait_for([](const json::Value& r) { return r.get("pages") && r.get("pages")->at(2); });
    const float first_top = number(start.get("pages")->at(0)->at(1));
    const auto track = widget("scroll.vertical");
    const auto thumb = widget("scroll.vertical.thumb");
    ASSERT_TRUE(track && thumb) << "no vertical scroll bar";
    EXPECT_FALSE(widget("scroll.horizontal")) << "the page fits across: no horizontal bar";
    EXPECT_LT(thumb->y1 - thumb->y0, (track->y1 - track->y0) / 2);
    keep_screenshot("canvas-scroll-bar-top.png");

    // A press under the thumb moves the view down by about its height.
    const float view_height = number(start.get("canvasRect")->at(3));
    ASSERT_TRUE(input->click(*window, track->cx(), track->y1 - 10));
    const json::Value paged = wait_for([&](const json::Value& r) {
        return r.get("pages") && number(r.get("pages")->at(0)->at(1)) < first_top - 10;
    });
    const float moved = first_top - number(paged.get("pages")->at(0)->at(1));
    EXPECT_GT(moved, view_height * 0.5f);
    EXPECT_LT(moved, view_height * 1.01f);
    const json::Value caret_before = request("document.selection").get("result")->get("focus") ? *request("document.selection").get("result")->get("focus") : json::Value();

    // Dragging the thumb to the bottom of the track shows the end of the document.
    const auto thumb_now = widget("scroll.vertical.thumb");
    ASSERT_TRUE(thumb_now);
    ASSERT_TRUE(input->move(*window, thumb_now->cx(), thumb_now->cy()));
    ASSERT_TRUE(input->run({"mousedown", "1"}));
    for (int step = 1; step <= 8; ++step)
        ASSERT_TRUE(input->move(*window, thumb_now->cx(), thumb_now->cy() + (track->y1 - thumb_now->cy()) * step / 8 + 40));
    ASSERT_TRUE(input->run({"mouseup", "1"}));
    const json::Value end = wait_for([&](const json::Value& r) {
        const json::Value* pages = r.get("pages");
        std::size_t n = 0;
        while (pages && pages->at(n))
            ++n;
        return n > 0 && number(pages->at(n - 1)->at(1)) + number(pages->at(n - 1)->at(3)) <
                            number(r.get("canvasRect")->at(1)) + number(r.get("canvasRect")->at(3));
    });
    const json::Value* pages = end.get("pages");
    std::size_t n = 0;
    while (pages && pages->at(n))
        ++n;
    ASSERT_GT(n, 0u);
    EXPECT_LT(number(pages->at(n - 1)->at(1)) + number(pages->at(n - 1)->at(3)),
              number(end.get("canvasRect")->at(1)) + number(end.get("canvasRect")->at(3)))
        << "the end of the last page is not in view";
    // Neither the press nor the drag moved the caret.
    EXPECT_EQ(*request("document.selection").get("result")->get("focus"), caret_before);
    keep_screenshot("canvas-scroll-bar-end.png");
}

// The page lies on the sunken canvas with its outline and shadow; the ribbon's icons and captions
// as they are drawn. The screenshots are kept for a person to look at.
TEST_F(WindowByHand, ThePageHasItsFrameOnTheCanvas)
{
    wait_for_the_workspace();
    const json::Value state = wait_for([](const json::Value& r) { return r.get("pages") && r.get("pages")->at(0); });
    const json::Value* page = state.get("pages")->at(0);
    const int left = static_cast<int>(std::lround(number(page->at(0))));
    const int top = static_cast<int>(std::lround(number(page->at(1))));
    const int right = static_cast<int>(std::lround(number(page->at(0)) + number(page->at(2))));
    const auto [ox, oy] = window_origin();
    keep_screenshot("page-frame.png");
    // The ribbon's letter icons and group captions are in the same picture, for a person to see.
    const auto screen = testing::read_screen(screen_folder);
    ASSERT_TRUE(screen);
    const UiPalette palette = ui_palette(false);
    auto rgb = [](std::uint32_t c) {
        return std::array<int, 3>{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                  static_cast<int>((c >> 16) & 0xFF)};
    };
    auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
        return std::abs(a[0] - b[0]) <= 3 && std::abs(a[1] - b[1]) <= 3 && std::abs(a[2] - b[2]) <= 3;
    };
    const int y = top + 200;
    // Outside the page the canvas's backdrop; the outline just outside the page's edge; the
    // shadow past the right edge; inside, the white page.
    EXPECT_TRUE(near(screen->at(ox + left - 12, oy + y), rgb(palette.sunken)));
    EXPECT_TRUE(near(screen->at(ox + left - 1, oy + y), rgb(palette.border_strong)));
    EXPECT_TRUE(near(screen->at(ox + right, oy + y), rgb(palette.border_strong)));
    const std::array<int, 3> shadow = screen->at(ox + right + 1, oy + y);
    const std::array<int, 3> backdrop = rgb(palette.sunken);
    EXPECT_LT(shadow[0], backdrop[0] - 5) << "no shadow right of the page";
    EXPECT_TRUE(near(screen->at(ox + left + 3, oy + y), {255, 255, 255}));
}


// The group captions as drawn on the screen: their darkest ink stands 4.5:1 against the ribbon.
TEST_F(WindowByHand, TheRibbonCaptionsReadOnScreen)
{
    use_the_ribbon();
    wait_for_the_workspace();
    (void)inspect();
    std::this_thread::sleep_for(milliseconds(200));
    const auto [ox, oy] = window_origin();
    const auto screen = testing::read_screen(screen_folder);
    ASSERT_TRUE(screen);
    const int line = static_cast<int>(kTitleStripHeight + kTabRowHeight + kGroupCaptionY);
    std::uint32_t darkest = 0xFFFFFFFFu;
    int darkest_sum = 3 * 255 + 1;
    for (int y = line - 6; y <= line + 6; ++y) {
        for (int x = 0; x < 700; ++x) {
            const auto p = screen->at(ox + x, oy + y);
            if (p[0] + p[1] + p[2] < darkest_sum) {
                darkest_sum = p[0] + p[1] + p[2];
                darkest = 0xFF000000u | static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16);
            }
        }
    }
    EXPECT_GE(contrast_ratio(darkest, ribbon_fill(false)), 4.5) << "the captions are too pale to read";
}

// With an Arabic locale and no language chosen, the interface is Arabic, and its layout runs
// right to left: the first tab of the ribbon stands at the right.
class WindowInArabic : public WindowByHand {
protected:
    void SetUp() override
    {
        env = {{"LC_ALL", "ar_EG.UTF-8"}, {"LANGUAGE", ""}, {"LC_MESSAGES", ""}, {"LANG", "ar_EG.UTF-8"}};
        WindowByHand::SetUp();
    }
};

TEST_F(WindowInArabic, TheInterfaceFollowsTheLocale)
{
    use_the_ribbon();
    wait_for_the_workspace();
    const auto home_tab = widget("tab:Home");
    const auto insert_tab = widget("tab:Insert");
    ASSERT_TRUE(home_tab && insert_tab);
    const float width = number(inspect().get("window")->at(0));
    EXPECT_GT(home_tab->x0, width / 2) << "the tab row does not run right to left";
    EXPECT_LT(insert_tab->x1, home_tab->x0);
    keep_screenshot("arabic-locale.png");
}

}
}
