// An agent working on the window the user sees: `calvera-cli mcp --connect` in front of a real
// `calvera --control` on a virtual display.

#include "../ui/control_client.h"
#include "../ui/test_process.h"
#include "../ui/xvfb.h"
#include "base/env.h"
#include "json/value.h"
#include "process.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace calvera::mcp {
namespace {

namespace fs = std::filesystem;

// The tool result answering request `index` (ids count from 1 with the lines).
json::Value tool_result(const std::vector<std::string>& lines, std::size_t index)
{
    // An index past the end, a line that does not parse and a response without "result" all come
    // back as a null value. Index and id differ by one: index 2 holds the answer to id 3.
    if (index >= lines.size())
        return json::Value();
    // `result` points into the local `response`, so the value has to be copied out before the
    // function returns.
    auto response = json::parse(lines[index]);
    const json::Value* result = response ? response->get("result") : nullptr;
    return result ? *result : json::Value();
}

// The first text item of a tool result, parsed as JSON when it is JSON.
json::Value first_text_json(const json::Value& result)
{
    const json::Value* content = result.get("content");
    if (!content || !content->as_array())
        return json::Value();
    for (const auto& item : *content->as_array()) {
        if (item.get("type") && *item.get("type") == json::Value("text")) {
            // Text that is not JSON comes back as a JSON string, so a plain message can still be
            // compared or printed.
            auto parsed = json::parse(*item.get("text")->as_string());
            return parsed ? *parsed : json::Value(*item.get("text")->as_string());
        }
    }
    return json::Value();
}

// Only an image item with more than 100 characters of data counts, so an image entry with next to
// nothing in it does not pass.
bool has_image(const json::Value& result)
{
    const json::Value* content = result.get("content");
    if (!content || !content->as_array())
        return false;
    for (const auto& item : *content->as_array())
        if (item.get("type") && *item.get("type") == json::Value("image") && item.get("data")->as_string()->size() > 100)
            return true;
    return false;
}

// Sets a variable of this process for the life of the guard.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : m_name(std::move(name)), m_old(base::env::get(m_name))
    {
        (void)base::env::set(m_name, value);
    }
    ~ScopedEnv()
    {
        // A variable that did not exist before is removed again rather than left behind with a
        // value.
        if (m_old)
            (void)base::env::set(m_name, *m_old);
        else
            (void)base::env::unset(m_name);
    }
    // A copy would restore the old value a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Must stay declared before `m_old`: members are initialised in this order, and `m_old` is
    // read through `m_name` because the constructor's `name` has been moved from by then.
    std::string m_name;
    std::optional<std::string> m_old;
};

// The desktop program is started first, then one command-line session sends it all requests, and
// the answers and the saved file are checked last. A machine that lacks a display, a usable window
// or LibreOffice gives a skip instead of a failure.
TEST(DesktopSession, AnAgentTypesScreenshotsInspectsAndSavesInTheWindow)
{
    ui::testing::VirtualDisplay xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    testing::TempFolder home;
    // The same number goes to `--control`, into the name of the key file and to `--connect`; the
    // three must agree.
    const std::uint16_t port = ui::testing::free_port();
    auto env = ui::testing::current_environment();
    env = ui::testing::with_env(env, "DISPLAY", xvfb.display());
    env = ui::testing::with_env(env, "XDG_CONFIG_HOME", home.path());
    // The GL driver keeps its allocations until the process ends.
    env = ui::testing::with_env(env, "ASAN_OPTIONS", "detect_leaks=0");
    ui::testing::Child app({CALVERA_APP_PATH, "--control", std::to_string(port)}, env, home.path());
    ASSERT_TRUE(app.started());

    const fs::path key_file = fs::path(home.path()) / "calvera" / ("control-key.local-" + std::to_string(port));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The existence test comes first because `file_size` throws for a missing file. A file shorter
    // than 64 bytes counts as not yet written, so the client does not start on a partial key.
    while (!fs::exists(key_file) || fs::file_size(key_file) < 64) {
        // This wait both paces the loop at 50 ms a round and notices a program that has already
        // ended, which would otherwise cost the full 60 seconds.
        if (auto ended = app.wait(std::chrono::milliseconds(50))) {
            if (ended->err.find("Error: ") != std::string::npos)
                GTEST_SKIP() << "the program cannot open a window here: " << ended->err;
            FAIL() << "calvera ended early with " << ended->status << ": " << ended->err;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << app.err_so_far();
    }

    const std::string arabic = "مرحبا بالعالم";
    const std::string latin = "Hello world";
    const std::string saved = home.path() + "/agent.docx";
    const std::vector<std::string> requests = {
        R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})",
        testing::tool_call(2, "type_text", json::Value::object({{"text", arabic + "\n" + latin}, {"paragraphs", true}})),
        testing::tool_call(3, "get_text", json::Value()),
        testing::tool_call(4, "screenshot", json::Value()),
        testing::tool_call(5, "ui_inspect", json::Value()),
        testing::tool_call(6, "save_document", json::Value::object({{"path", saved}})),
    };
    // The notification has no id and gets no answer line, so six requests must give exactly six
    // lines.
    std::string input = R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n";
    for (const auto& request : requests)
        input += request + "\n";

    // The command-line program finds the key where the desktop program wrote it.
    const ScopedEnv config("XDG_CONFIG_HOME", home.path());
    // `run_server` hands this process's environment to the child, so `config` has to be alive
    // during the call. The desktop program received its own copy of the setting through `env`.
    const auto run = testing::run_server({"--connect", "127.0.0.1:" + std::to_string(port)}, input);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const auto lines = testing::output_lines(run.out);
    ASSERT_EQ(lines.size(), requests.size()) << run.out << run.err;

    // Index 0 answers "initialize", which is not a tool call and has no "isError", so the checks
    // start at 1.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(tool_result(lines, i).get("isError"), nullptr);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(*tool_result(lines, i).get("isError"), json::Value(false)) << lines[i].substr(0, 300);

    EXPECT_EQ(*first_text_json(tool_result(lines, 2)).get("text"), json::Value(arabic + "\n" + latin));
    const json::Value shot = tool_result(lines, 3);
    EXPECT_TRUE(has_image(shot));
    // The compact text is compared, so the order of the keys counts as well as the numbers.
    EXPECT_EQ(first_text_json(shot).to_compact(), R"({"height":920,"width":1440})");
    const json::Value inspected = first_text_json(tool_result(lines, 4));
    ASSERT_TRUE(inspected.get("window")) << inspected.to_compact().substr(0, 300);
    // The inspected window has the same size as the screenshot, 1440 by 920, here written as
    // floating-point numbers.
    EXPECT_EQ(inspected.get("window")->to_compact(), "[1440.0,920.0]");

    ASSERT_TRUE(fs::exists(saved));
    // None means that soffice could not be started. A failed conversion gives an empty string
    // instead, which makes both searches below fail.
    const auto office = testing::office_text(saved, home.path());
    if (!office)
        GTEST_SKIP() << "LibreOffice is not installed";
    EXPECT_NE(office->find(arabic), std::string::npos) << *office;
    EXPECT_NE(office->find(latin), std::string::npos) << *office;
}

}
}
