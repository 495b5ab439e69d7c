/*
 * Launches the desktop binary as a child process and drives it with JSON requests over a port
 * chosen for that process. Constructing an Instance already starts the process, but start() must
 * return an empty string before any other request is made, because the connection is opened and
 * authenticated there. Requests then pass through call(), which numbers them and turns a missing
 * or unparsable reply into a null value. For work the program finishes later, poll_until() repeats
 * a question until its answer satisfies the test.
 */
#pragma once

// The real desktop program on a virtual display, more than one at a time when a test needs two,
// each driven through its own control channel.

#include "control_client.h"
#include "json/value.h"
#include "test_paths.h"
#include "test_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace calvera::ui {
namespace system_fixtures {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

inline const std::string kBinary = std::string(CALVERA_BINARY_DIR) + "/apps/scribova/calvera";

// One desktop program on the display, driven through its control channel.
class Instance {
public:
    Instance(const std::string& display, const fs::path& home,
             const std::vector<std::pair<std::string, std::string>>& more_env = {},
             const std::vector<std::string>& files = {})
        : m_home(home)
    {
        // An existing folder is kept with its contents, so a test can put a settings file under
        // home before the program starts.
        fs::create_directories(home);
        m_port = testing::free_port();
        auto env = testing::current_environment();
        env = testing::with_env(env, "DISPLAY", display);
        env = testing::with_env(env, "XDG_CONFIG_HOME", home.string());
        env = testing::with_env(env, "LC_ALL", "en_US.UTF-8");
        // These come last, on top of the display, configuration folder and locale set above.
        for (const auto& [name, value] : more_env)
            env = testing::with_env(env, name, value);
        std::vector<std::string> argv = {kBinary, "--control", std::to_string(m_port)};
        argv.insert(argv.end(), files.begin(), files.end());
        m_child.emplace(argv, env, home.string());
    }

    // Empty when the program runs and answers; else why not.
    std::string start()
    {
        if (!m_child->started())
            return "calvera did not start";
        // The port is part of the name: port 40123 waits for calvera/control-key.local-40123 under
        // home, so a key left by a run on another port is not taken for this one.
        const fs::path key_file = m_home / "calvera" / ("control-key.local-" + std::to_string(m_port));
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The file can exist before its key is complete, so at least 64 bytes are awaited. The 50
        // ms wait on the child is also the pause between looks, and it reports an early exit at
        // once instead of after the full minute.
        while (!fs::exists(key_file) || fs::file_size(key_file) < 64) {
            if (auto ended = m_child->wait(milliseconds(50)))
                return "calvera ended early: " + ended->err;
            if (std::chrono::steady_clock::now() > give_up)
                return "no control key: " + m_child->err_so_far();
        }
        m_client.emplace(m_port);
        if (!m_client->connected())
            return "no control channel";
        const std::string key = testing::read_whole(key_file.string());
        const json::Value auth = call("auth", json::Value::object({{"key", key}}));
        return auth.get("ok") && auth.get("ok")->as_bool() == true ? "" : "refused: " + auth.to_compact();
    }

    // A lost reply marks the test failed without stopping it; the caller then gets null and has to
    // cope with absent members.
    json::Value call(std::string_view method, json::Value params = json::Value::object())
    {
        const json::Value request =
            json::Value::object({{"id", ++m_id}, {"method", method}, {"params", std::move(params)}});
        auto reply = m_client->call(request.to_compact());
        EXPECT_TRUE(reply) << method;
        auto parsed = json::parse(reply.value_or("null"));
        return parsed ? *parsed : json::Value();
    }

    // Wraps an engine command in a control request: "text.pageBreak" travels as the "command"
    // parameter of "engine.execute", with its own parameters nested under "params".
    json::Value command(std::string_view id, json::Value params = json::Value::object())
    {
        return call("engine.execute", json::Value::object({{"command", id}, {"params", std::move(params)}}));
    }

    // The paragraph's runs and properties as the document model writes them.
    std::string paragraph(std::uint64_t index)
    {
        const json::Value reply =
            command("document.paragraph", json::Value::object({{"path", json::Value::array({index})}}));
        const json::Value* result = reply.get("result");
        // Without a paragraph the whole reply is returned, so a failed comparison shows the
        // program's error.
        return result && result->get("paragraph") ? result->get("paragraph")->to_compact() : reply.to_compact();
    }

    std::string text()
    {
        const json::Value reply = call("document.text");
        const json::Value* result = reply.get("result");
        return result ? std::string(*result->get("text")->as_string()) : reply.to_compact();
    }

private:
    fs::path m_home;
    std::uint16_t m_port = 0;
    int m_id = 0;
    std::optional<testing::Child> m_child;
    // Declared after the child, so it is destroyed first and the connection goes before the
    // process object.
    std::optional<testing::RawClient> m_client;
};

// Asks until `done` holds for the answer, or 20 seconds.
inline json::Value poll_until(const std::function<json::Value()>& ask,
                              const std::function<bool(const json::Value&)>& done)
{
    json::Value answer;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Asks at least once. After a timeout the last answer is returned although `done` rejected it,
    // so callers must check it again.
    do {
        answer = ask();
        if (done(answer))
            break;
        std::this_thread::sleep_for(milliseconds(20));
    } while (std::chrono::steady_clock::now() < give_up);
    return answer;
}

inline bool ok(const json::Value& reply) { return reply.get("ok") && reply.get("ok")->as_bool() == true; }

}
}
