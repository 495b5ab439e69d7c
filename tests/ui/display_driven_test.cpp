// Tests that open the window on a virtual display: the whole program driven through its control
// channel.

#include "base/env.h"
#include "control_client.h"
#include "formats/flow/pictures.h"
#include "json/value.h"
#include "render/picture.h"
#include "test_process.h"
#include "ui/clipboard.h"
#include "ui/control_dispatch.h"
#include "engine/cmd/export.h"
#include "engine/executor.h"
#include "ui/desktop_app.h"
#include "ui/frame_host.h"
#include "ui/ui_state.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

namespace calvera::ui {
namespace {

using testing::free_port;

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const std::string kBinary = std::string(CALVERA_BINARY_DIR) + "/apps/scribova/calvera";

// Width and height from a PNG's header.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const std::vector<std::uint8_t>& png)
{
    if (png.size() < 24 || png[0] != 0x89 || png[1] != 'P' || png[12] != 'I' || png[15] != 'R')
        return std::nullopt;
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(png[at]) << 24) | (std::uint32_t(png[at + 1]) << 16) | (std::uint32_t(png[at + 2]) << 8) |
               std::uint32_t(png[at + 3]);
    };
    return std::pair{be32(16), be32(20)};
}

// The real program on a virtual display, driven through its control channel after the key.
class DrivenDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "no virtual display: " << xvfb.problem();
        home = fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        port = free_port();
        auto env = testing::current_environment();
        env = testing::with_env(env, "DISPLAY", xvfb.display());
        env = testing::with_env(env, "XDG_CONFIG_HOME", home.string());
        // The first document's paper follows the locale: these cases measure a Letter page.
        env = testing::with_env(env, "LC_ALL", "en_US.UTF-8");
        for (const auto& [name, value] : more_env())
            env = testing::with_env(env, name, value);
        child.emplace(std::vector<std::string>{kBinary, "--control", std::to_string(port)}, env, home.string());
        ASSERT_TRUE(child->started());

        key_file = home / "calvera" / ("control-key.local-" + std::to_string(port));
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(key_file) || fs::file_size(key_file) < 64) {
            if (auto ended = child->wait(milliseconds(50))) {
                if (ended->err.find("Error: ") != std::string::npos)
                    GTEST_SKIP() << "the program cannot open a window here: " << ended->err;
                FAIL() << "calvera ended early with " << ended->status << ": " << ended->err;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << child->err_so_far();
        }
        client.emplace(port);
        ASSERT_TRUE(client->connected());
        const std::string key = testing::read_whole(key_file.string());
        EXPECT_EQ(call(R"({"id": 1, "method": "auth", "params": {"key": ")" + key + "\"}}").to_compact(),
                  R"({"id":1,"ok":true,"result":{}})");
    }
    void TearDown() override
    {
        client.reset();
        child.reset();
        if (!home.empty())
            fs::remove_all(home);
    }

    json::Value call(std::string_view line)
    {
        auto reply = client->call(line);
        EXPECT_TRUE(reply) << line;
        auto parsed = json::parse(reply.value_or("null"));
        EXPECT_TRUE(parsed) << *reply;
        return parsed ? *parsed : json::Value();
    }
    json::Value send(const json::Value& request) { return call(request.to_compact()); }
    json::Value request(std::string_view method, json::Value params = json::Value::object())
    {
        return send(json::Value::object({{"id", ++next_id}, {"method", method}, {"params", std::move(params)}}));
    }
    virtual std::vector<std::pair<std::string, std::string>> more_env() { return {}; }

    int next_id = 100;

    testing::VirtualDisplay xvfb;
    fs::path home;
    std::uint16_t port = 0;
    fs::path key_file;
    std::optional<testing::Child> child;
    std::optional<testing::RawClient> client;
};

TEST_F(DrivenDesktop, ServesTheControlChannel)
{
    json::Value report = call(R"({"id": 2, "method": "ui.inspect"})");
    const json::Value* result = report.get("result");
    ASSERT_TRUE(result) << report.to_compact();
    EXPECT_EQ(result->get("window")->to_compact(), "[1440.0,920.0]");
    EXPECT_EQ(result->get("title")->as_string(), "Document1");
    EXPECT_EQ(result->get("dirty")->as_bool(), false);

    const std::string text = "مرحبا بالعالم — Hello";
    json::Value insert = json::Value::object(
        {{"id", 3}, {"method", "engine.execute"},
         {"params", json::Value::object({{"command", "text.insert"}, {"params", json::Value::object({{"text", text}})}})}});
    EXPECT_EQ(call(insert.to_compact()).get("ok")->as_bool(), true);
    EXPECT_EQ(call(R"({"id": 4, "method": "document.text"})").get("result")->get("text")->as_string(), text);
    EXPECT_EQ(call(R"({"id": 5, "method": "ui.inspect"})").get("result")->get("dirty")->as_bool(), true);
    EXPECT_EQ(call(R"({"id": 6, "method": "ui.key", "params": {"key": "Hyper"}})").to_compact(),
              R"({"error":"unknown key","id":6,"ok":false})");
    EXPECT_EQ(call(R"({"id": 7, "method": "ui.click", "params": {"x": 5}})").to_compact(),
              R"({"error":"missing x/y","id":7,"ok":false})");

    const json::Value shot = call(R"({"id": 8, "method": "ui.screenshot"})");
    ASSERT_TRUE(shot.get("result")) << shot.to_compact().substr(0, 200);
    auto png = formats::flow::base64_decode_lenient(*shot.get("result")->get("png")->as_string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png_size(*png), (std::pair<std::uint32_t, std::uint32_t>{1440, 920}));

    const std::string shot_path = (home / "shot.png").string();
    const json::Value saved = call(R"({"id": 9, "method": "ui.screenshot", "params": {"path": ")" + shot_path + "\"}}");
    EXPECT_EQ(saved.get("result")->get("path")->as_string(), shot_path);
    const std::string file = testing::read_whole(shot_path);
    EXPECT_EQ(png_size(std::vector<std::uint8_t>(file.begin(), file.end())),
              (std::pair<std::uint32_t, std::uint32_t>{1440, 920}));

    // The inserted words are unsaved: quitting asks first, and not saving them lets the window close.
    EXPECT_EQ(call(R"({"id": 10, "method": "app.quit"})").to_compact(),
              R"({"id":10,"ok":true,"result":{"pending":"saveChanges"}})");
    EXPECT_EQ(call(R"({"id": 11, "method": "ui.saveChanges", "params": {"answer": "dontSave"}})").to_compact(),
              R"({"id":11,"ok":true,"result":{"done":true}})");
    auto ended = child->wait(std::chrono::seconds(30));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0) << ended->err;
    EXPECT_FALSE(fs::exists(key_file));
    auto state = read_ui_state_file((home / "calvera").string());
    ASSERT_TRUE(state && state->window);
    EXPECT_EQ(state->window->width, 1440);
    EXPECT_EQ(state->window->height, 920);
}


// Requests wait for the frames that take the queued input: ask until the answer comes or a while.
json::Value poll_until(const std::function<json::Value()>& ask, const std::function<bool(const json::Value&)>& done)
{
    json::Value answer;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        answer = ask();
        if (done(answer))
            break;
        std::this_thread::sleep_for(milliseconds(20));
    } while (std::chrono::steady_clock::now() < give_up);
    return answer;
}

float number(const json::Value* value)
{
    return value && value->as_f64() ? static_cast<float>(*value->as_f64()) : std::nanf("");
}

TEST_F(DrivenDesktop, TypesArabicAndLatinAndPlacesTheCaretByClicks)
{
    int id = 10;
    auto request = [&](std::string_view method, json::Value params = json::Value::object()) {
        return send(json::Value::object({{"id", ++id}, {"method", method}, {"params", std::move(params)}}));
    };
    const std::string arabic = "مرحبا بالعالم";
    EXPECT_EQ(*request("ui.focus").get("ok"), json::Value(true));
    request("ui.text", json::Value::object({{"text", arabic}}));
    request("ui.key", json::Value::object({{"key", "Enter"}}));
    request("ui.text", json::Value::object({{"text", "Hello"}}));
    const json::Value text = poll_until([&] { return request("document.text"); },
                                        [&](const json::Value& r) {
                                            return r.get("result") &&
                                                   *r.get("result")->get("text") == json::Value(arabic + "\nHello");
                                        });
    ASSERT_EQ(*text.get("result")->get("text"), json::Value(arabic + "\nHello")) << text.to_compact();

    // The canvas has the keyboard, and the caret stands on the first page.
    const json::Value inspected = poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
        return r.get("result") && r.get("result")->get("caret") && !r.get("result")->get("caret")->is_null();
    });
    const json::Value* state = inspected.get("result");
    ASSERT_TRUE(state);
    EXPECT_EQ(*state->get("focused"), json::Value(true));
    const json::Value* caret = state->get("caret");
    ASSERT_TRUE(caret && caret->is_object()) << state->to_compact().substr(0, 400);
    const json::Value* page = state->get("pages")->at(0);
    ASSERT_TRUE(page);
    const float left = number(page->at(0)), top = number(page->at(1));
    const float width = number(page->at(2)), height = number(page->at(3));
    const float caret_x = number(caret->get("x")), caret_y = number(caret->get("y"));
    const float length = number(caret->get("h"));
    EXPECT_EQ(caret->as_object()->size(), 3u) << caret->to_compact();
    EXPECT_GT(caret_x, left);
    EXPECT_LT(caret_x, left + width);
    EXPECT_GT(caret_y, top);
    EXPECT_LT(caret_y + length, top + height);
    // A Letter page at 100 %: 816 points wide on screen.
    EXPECT_NEAR(width, 612 * 4.0f / 3.0f, 0.5f);

    // A click inside "Hello" puts the caret in the second paragraph, one on the line above in the first.
    // The click is taken by a later frame: wait for the caret to move.
    auto focus_after_click = [&](float x, float y) {
        const json::Value before = *request("document.selection").get("result")->get("focus");
        request("ui.click", json::Value::object({{"x", x}, {"y", y}}));
        const json::Value selection = poll_until([&] { return request("document.selection"); },
                                                 [&](const json::Value& r) {
                                                     return r.get("result") && *r.get("result")->get("focus") != before;
                                                 });
        return *selection.get("result")->get("focus");
    };
    const json::Value second = focus_after_click(caret_x - 12, caret_y + length / 2);
    EXPECT_EQ(second.get("path")->to_compact(), "[1]") << second.to_compact();
    EXPECT_LT(*second.get("off")->as_u64(), 5u);
    const json::Value first = focus_after_click(caret_x - 12, caret_y - length / 2);
    EXPECT_EQ(first.get("path")->to_compact(), "[0]") << first.to_compact();

    // The page on screen is the picture of the page at the canvas scale, apart from the caret.
    const json::Value rendered = request("ui.render", json::Value::object({{"page", 1}}));
    ASSERT_TRUE(rendered.get("result")) << rendered.to_compact().substr(0, 300);
    const auto picture = render::decode_pixmap(*formats::flow::base64_decode_lenient(
        *rendered.get("result")->get("png")->as_string()));
    const json::Value shot = request("ui.screenshot");
    ASSERT_TRUE(shot.get("result"));
    const auto screen = render::decode_pixmap(*formats::flow::base64_decode_lenient(
        *shot.get("result")->get("png")->as_string()));
    ASSERT_TRUE(picture && screen);
    const json::Value after = request("ui.inspect");
    const json::Value* now_caret = after.get("result")->get("caret");
    const float cx = now_caret->is_object() ? number(now_caret->get("x")) : -100;
    const int ox = static_cast<int>(std::lround(left)), oy = static_cast<int>(std::lround(top));
    std::size_t compared = 0, differing = 0;
    for (std::uint32_t y = 0; y < picture->height; ++y) {
        const int sy = oy + static_cast<int>(y);
        if (sy < 0 || sy >= static_cast<int>(screen->height))
            continue;
        for (std::uint32_t x = 0; x < picture->width; ++x) {
            const int sx = ox + static_cast<int>(x);
            if (sx < 0 || sx >= static_cast<int>(screen->width) || std::abs(static_cast<float>(sx) - cx) <= 3)
                continue;
            const std::size_t a = (static_cast<std::size_t>(y) * picture->width + x) * 4;
            const std::size_t b = (static_cast<std::size_t>(sy) * screen->width + static_cast<std::size_t>(sx)) * 4;
            ++compared;
            for (int c = 0; c < 3; ++c) {
                if (picture->data[a + static_cast<std::size_t>(c)] != screen->data[b + static_cast<std::size_t>(c)]) {
                    ++differing;
                    break;
                }
            }
        }
    }
    EXPECT_GT(compared, 600u * 800u);
    EXPECT_EQ(differing, 0u) << "of " << compared;

    // A zoom of 150 % draws the pages half as wide again.
    request("engine.execute", json::Value::object({{"command", "view.zoom"},
                                                   {"params", json::Value::object({{"value", 150}})}}));
    const json::Value zoomed = poll_until([&] { return request("ui.inspect"); }, [&](const json::Value& r) {
        return r.get("result") && std::abs(number(r.get("result")->get("pages")->at(0)->at(2)) - width * 1.5f) < 1;
    });
    EXPECT_NEAR(number(zoomed.get("result")->get("pages")->at(0)->at(2)), width * 1.5f, 1) << zoomed.to_compact().substr(0, 300);
}

// The plain text LibreOffice reads from a file, with a private profile.
std::optional<std::string> soffice_text(const fs::path& soffice, const fs::path& file, const fs::path& scratch)
{
    const fs::path out = scratch / "soffice-out";
    fs::create_directories(out);
    testing::Child office({soffice.string(), "--headless", "-env:UserInstallation=file://" + (scratch / "profile").string(),
                           "--convert-to", "txt:Text", "--outdir", out.string(), file.string()},
                          testing::current_environment(), scratch.string());
    if (!office.started() || !office.wait(std::chrono::seconds(120)))
        return std::nullopt;
    const fs::path text = out / (file.stem().string() + ".txt");
    if (!fs::exists(text))
        return std::nullopt;
    std::string read = testing::read_whole(text.string());
    if (read.starts_with("\xEF\xBB\xBF"))
        read.erase(0, 3);
    std::erase(read, '\r');
    while (!read.empty() && read.back() == '\n')
        read.pop_back();
    return read;
}

// The program with its file dialogs answered from the environment: the Save As dialog picks a
// path in the test's folder.
class DrivenDesktopSaving : public DrivenDesktop {
protected:
    std::vector<std::pair<std::string, std::string>> more_env() override
    {
        return {{std::string(kScriptedFileDialogsVariable), "path:" + (home / "closing.docx").string()}};
    }

    void type_words(const std::string& words)
    {
        request("ui.focus");
        request("ui.text", json::Value::object({{"text", words}}));
        const json::Value text = poll_until([&] { return request("document.text"); }, [&](const json::Value& r) {
            return r.get("result") && *r.get("result")->get("text") == json::Value(words);
        });
        ASSERT_EQ(*text.get("result")->get("text"), json::Value(words)) << text.to_compact();
    }
};

TEST_F(DrivenDesktopSaving, QuittingSavesThroughTheDialogBeforeTheWindowCloses)
{
    const std::string words = "Words written before closing";
    type_words(words);
    EXPECT_EQ(request("app.quit").get("result")->to_compact(), R"({"pending":"saveChanges"})");
    EXPECT_EQ(request("ui.inspect").get("result")->get("dialog")->to_compact(), R"({"dialog":"saveChanges"})");
    const json::Value saved = request("ui.saveChanges", json::Value::object({{"answer", "save"}}));
    EXPECT_TRUE(saved.get("ok") && *saved.get("ok") == json::Value(true)) << saved.to_compact();
    auto ended = child->wait(std::chrono::seconds(60));
    ASSERT_TRUE(ended) << child->err_so_far();
    EXPECT_EQ(ended->status, 0) << ended->err;
    const fs::path file = home / "closing.docx";
    ASSERT_TRUE(fs::exists(file));
    const std::optional<std::string> soffice = testing::find_program("soffice");
    if (!soffice)
        GTEST_SKIP() << "no LibreOffice to read the saved file";
    EXPECT_EQ(soffice_text(*soffice, file, home), words);
}

TEST_F(DrivenDesktopSaving, CancellingTheQuitKeepsTheProgramAndTheWords)
{
    const std::string words = "Words that must stay";
    type_words(words);
    EXPECT_EQ(request("app.quit").get("result")->to_compact(), R"({"pending":"saveChanges"})");
    EXPECT_EQ(request("ui.saveChanges", json::Value::object({{"answer", "cancel"}})).get("result")->to_compact(),
              R"({"done":false})");
    EXPECT_FALSE(child->wait(std::chrono::milliseconds(1500))) << "the program stays";
    EXPECT_EQ(*request("document.text").get("result")->get("text"), json::Value(words));
    EXPECT_EQ(request("ui.inspect").get("result")->get("dialog")->to_compact(), "null");
    EXPECT_FALSE(fs::exists(home / "closing.docx"));
}

}
}
