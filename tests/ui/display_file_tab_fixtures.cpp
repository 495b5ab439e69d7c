/*
 * Drives the real program on a virtual display for the File tab tests: requests go out over the
 * control channel and the JSON reports that come back are searched for texts and widget boxes.
 * Actions do not wait for their effect to be drawn, so the helpers poll fresh reports until the
 * wanted state shows, then act on the coordinates just read. Scrolling relies on the 1440 by 900
 * window that SetUp and restart ask for. The home folder, client, child process and port come from
 * the base fixture, and restart replaces all but the folder.
 */
#include "display_file_tab_fixtures.h"

#include "ui/frame/desktop_app.h"

#include <signal.h>

namespace calvera::ui {
namespace file_tab_fixtures {

std::vector<std::pair<std::string, std::string>> FileTabDesktop::more_env()
{
    std::string answers;
    // Joined with newlines between answers: "a" and "b" become "a\nb". With no answers the
    // variable is not set at all.
    for (const std::string& a : dialog_answers())
        answers += (answers.empty() ? "" : "\n") + a;
    // The gallery keeps its favourites in the data folder: the test's own, not the user's.
    std::vector<std::pair<std::string, std::string>> env = {{"XDG_DATA_HOME", (home / "data").string()}};
    if (!answers.empty())
        env.emplace_back(std::string(kScriptedFileDialogsVariable), answers);
    return env;
}

void FileTabDesktop::SetUp()
{
    DrivenDesktop::SetUp();
    // A skip or fatal failure in the base only returns from the base's SetUp, so it is checked
    // here before any request is sent.
    if (IsSkipped() || HasFatalFailure())
        return;
    request("ui.resize", json::Value::object({{"width", 1440}, {"height", 900}}));
    // Waits until a report shows the new width, so that no test reads boxes laid out for the old
    // size.
    poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
        const json::Value* w = r.get("result") ? r.get("result")->get("window") : nullptr;
        return w && w->at(0) && w->at(0)->as_f64() == 1440.0;
    });
}

void FileTabDesktop::TearDown()
{
    // What the program said before a failure is the first thing to read.
    if (HasFailure() && !home.empty()) {
        // Read before the base tears down. Only the last 6000 bytes are printed: a 10000-byte log
        // starts at byte 4000, a shorter one at 0.
        const std::string said = testing::read_whole((home / "child.err").string());
        std::cerr << said.substr(said.size() > 6000 ? said.size() - 6000 : 0) << "\n";
    }
    DrivenDesktop::TearDown();
}

json::Value FileTabDesktop::run(std::string_view command, json::Value params)
{
    const json::Value reply = request("engine.execute",
                                      json::Value::object({{"command", std::string(command)}, {"params", std::move(params)}}));
    // A failed command marks the test but does not stop it; the caller gets a default Value, in
    // which lookups must be checked.
    EXPECT_TRUE(reply.get("result")) << command << ": " << reply.to_compact().substr(0, 300);
    return reply.get("result") ? *reply.get("result") : json::Value();
}

json::Value FileTabDesktop::file_tab()
{
    const json::Value recent = run("ui.recent");
    return recent.get("fileTab") ? *recent.get("fileTab") : json::Value();
}

void FileTabDesktop::show_page(std::string_view page)
{
    run("ui.backstage", json::Value::object({{"value", true}, {"page", std::string(page)}}));
}

bool FileTabDesktop::has_text(const json::Value& report, std::string_view text)
{
    const json::Value* texts = report.get("result") ? report.get("result")->get("texts") : nullptr;
    if (!texts || !texts->is_array())
        return false;
    const auto& all = *texts->as_array();
    // The whole text must match; part of a longer drawn string does not count.
    return std::any_of(all.begin(), all.end(), [&](const json::Value& t) { return t.is_string() && t.str() == text; });
}

std::optional<Box> FileTabDesktop::widget(const json::Value& report, std::string_view id)
{
    const json::Value* widgets = report.get("result") ? report.get("result")->get("widgets") : nullptr;
    if (!widgets || !widgets->is_array())
        return std::nullopt;
    for (const json::Value& w : *widgets->as_array()) {
        if (w.get("id") && w.get("id")->is_string() && w.get("id")->str() == id) {
            const json::Value* r = w.get("rect");
            auto at = [&](std::size_t i) { return static_cast<float>(r->at(i)->as_f64().value_or(0)); };
            // The rectangle is x, y, width, height. A record must carry "enabled", while a missing
            // "checked" reads as false.
            return Box{at(0), at(1), at(2), at(3), *w.get("enabled") == json::Value(true),
                       w.get("checked") && *w.get("checked") == json::Value(true)};
        }
    }
    return std::nullopt;
}

std::optional<Box> FileTabDesktop::until_widget(std::string_view id)
{
    // The id is looked up again in the report that ended the polling, so one without the widget
    // gives nullopt.
    return widget(poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, id).has_value(); }),
                  id);
}

json::Value FileTabDesktop::until_drawn(const std::string& text)
{
    return poll_until([&] { return inspect(); }, [&](const json::Value& r) { return has_text(r, text); });
}

void FileTabDesktop::click(const Box& b)
{
    request("ui.click", json::Value::object({{"x", b.cx()}, {"y", b.cy()}}));
}

void FileTabDesktop::scroll_back_to(std::string_view id)
{
    for (int turn = 0; turn < 20; ++turn) {
        const auto b = until_widget(id);
        // A positive dy moves the content down, raising y, until the widget's top is past 60.
        // After 20 turns it gives up silently.
        if (!b || b->y > 60)
            return;
        request("ui.wheel", json::Value::object({{"x", b->cx()}, {"y", 450}, {"dy", 120}}));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

void FileTabDesktop::scroll_to(std::string_view id)
{
    for (int turn = 0; turn < 20; ++turn) {
        const auto b = until_widget(id);
        // The bottom edge must be above 840 of the window's 900: a widget at y 820, 30 high, ends
        // at 850 and gets another turn.
        if (!b || b->y + b->h < 840)
            return;
        request("ui.wheel", json::Value::object({{"x", b->cx()}, {"y", 450}, {"dy", -120}}));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

bool FileTabDesktop::click_widget(std::string_view id)
{
    const auto b = until_widget(id);
    if (!b)
        return false;
    click(*b);
    return true;
}

std::string FileTabDesktop::keep_screenshot(const std::string& name)
{
    const std::string path = (shots_folder() / (name + ".png")).string();
    EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", path}})).get("result")) << name;
    return path;
}

std::size_t FileTabDesktop::open_documents()
{
    const json::Value tabs = run("ui.documents");
    const json::Value* docs = tabs.get("documents");
    return docs && docs->is_array() ? docs->as_array()->size() : 0;
}

bool FileTabDesktop::file_tab_open()
{
    const json::Value tab = file_tab();
    // A missing "open" counts as closed, so a failed query also gives false.
    return tab.get("open") && *tab.get("open") == json::Value(true);
}

void FileTabDesktop::restart(bool crash)
{
    if (crash) {
        // SIGKILL cannot be caught, so the program gets no chance to write anything on the way
        // out.
        client.reset();
        ::kill(child->pid(), SIGKILL);
    } else {
        request("app.quit", json::Value::object({{"force", true}}));
    }
    // The old process must have ended before its successor starts on the same folder. A failed
    // ASSERT leaves only this function, not the calling test.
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
    // The key file's name carries the port, so a file left by the previous run is not mistaken for
    // the new one.
    key_file = home / "calvera" / ("control-key.local-" + std::to_string(port));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The file may exist before its key is fully written, hence the size check. The 50 ms wait on
    // the child both paces the loop and notices an early exit.
    while (!fs::exists(key_file) || fs::file_size(key_file) < 64) {
        ASSERT_FALSE(child->wait(milliseconds(50))) << "calvera ended early";
        ASSERT_LT(std::chrono::steady_clock::now(), give_up);
    }
    client.emplace(port);
    ASSERT_TRUE(client->connected());
    const std::string key = testing::read_whole(key_file.string());
    // The new process knows nothing of the earlier session: authentication comes first, then the
    // window size again.
    call(R"({"id": 1, "method": "auth", "params": {"key": ")" + key + "\"}}");
    request("ui.resize", json::Value::object({{"width", 1440}, {"height", 900}}));
}

void FileTabDesktop::save_document(std::string_view template_name, const fs::path& path)
{
    run("file.new", json::Value::object({{"template", std::string(template_name)}}));
    run("file.saveAs", json::Value::object({{"path", path.string()}}));
}

void FileTabDesktop::save_recent_documents(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        save_document(name, home / (std::string(name) + ".docx"));
    poll_until([&] { return run("ui.recent"); }, [&](const json::Value& r) {
        // The count must match exactly, so Recent has to start empty and the names must differ; a
        // repeated name saves to the same path.
        return r.get("entries") && r.get("entries")->as_array()->size() == names.size();
    });
}

}
}
